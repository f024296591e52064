#pragma once
// zCChopsItem: the chop selector, a button ("chops button") that opens a pop-up list of choices
// (the texts "chops popup" of the button's resource file) and keeps a check mark on the current
// one. The choice is reported by the pop-up item's EndTrack message; the client decides what it
// means and moves the check mark with SetCurrentChop. Copying a selector ends the program.
#include "core/runtime/memory/MemPool.h"
#include "uicore/uicore_export.h"

class CElement;
class CImElement;
class CPlatformData;
class C2iVector;
class zCPopupItem;

class UICORE_API zCChopsItem : public CBaseObject {
 public:
  zCChopsItem();
  zCChopsItem(const zCChopsItem& other);
  zCChopsItem& operator=(const zCChopsItem& other);
  ~zCChopsItem() override;

  long Setup(CElement* element);
  long DoChops(CImElement* unused);
  void SetCurrentChop(unsigned long index);
  unsigned long CurrentChop() const { return currentChop; }
  unsigned char IsValid() const { return valid; }
  unsigned char IsSetup() const { return setUp; }
  zCPopupItem* PopupItem() const { return popupItem; }

  static long ChopsButton(CElement* button, CElement*& target, const C2iVector& point, CPlatformData& data);
  static void ChopsSelectProc(void* entry);
  static long TranslateChopsPopup(long n) { return n; }
  static const char* Name() { return "chops item"; }

 private:
  // Selectors alive: a button's user word is trusted only while its selector is one of them.
  static unsigned char IsAlive(const zCChopsItem* selector);

  CElement* element;
  zCPopupItem* popupItem;
  unsigned char valid;
  unsigned char setUp;
  unsigned long currentChop;
};
