#pragma once
// zCPopUpScrollMenu2: the scrolling menu built by Setup from two options menus (the frame and the
// inner one) and a text list; its arrow strips are "(a)" entries of the frame menu. Offered to
// effect modules; the library itself does not use it.
#include "core/geometry/IntRect.h"
#include "uicore/menus/ScrollMenuCore.h"

class CIxText;
class zCPopUpMenu2;

class UICORE_API zCPopUpScrollMenu2 : public CScrollMenuCore {
 public:
  enum : long { kVisibleEntries = 10 };

  zCPopUpScrollMenu2();
  ~zCPopUpScrollMenu2() override;

  long Setup(CElement* button, CIxText* texts, unsigned long flags);
  long Setup(CElement* button, CElement* parent, CIxText* texts, unsigned long flags);
  long Assemble(long visibleEntries);
  long Dissassemble();
  void Location(CiRect& r) const;
  void SetPersistent(unsigned char v);
  zCPopUpMenu2* Menu() const { return innerOptions; }
  zCPopUpMenu2* Holder() const { return frameOptions; }
  static long BackgroundDefaultHearbeatCbk(CCoElement* container, const C2iVector& point) {
    return CScrollMenuCore::BackgroundDefaultHearbeatCbk(container, point);
  }

 private:
  long MakeStrip(unsigned long index, const char* arrowRecord, CElement*& strip, CImElement*& arrow);
  void DropStrips();

  zCPopUpMenu2* frameOptions;
  zCPopUpMenu2* innerOptions;
};
