#pragma once
// CPopUpScrollMenu: the scrolling menu built in one constructor from named element records of a
// resource file: the arrow strips with their arrows, the text entry records and a closing
// bottom piece. The pop-up button menu (zCPopupItem) uses it.
#include "uicore/menus/ScrollMenuCore.h"

class CResourceEnv;
class CTxElement;

class UICORE_API CPopUpScrollMenu : public CScrollMenuCore {
 public:
  enum : unsigned long { kNameSize = 512 };

  CPopUpScrollMenu(CElement* parent, long priority, CResourceEnv* env, long maxHeight, char* const topStrip,
                   char* const bottomStrip, char* const topEntry, char* const middleEntry, char* const bottomPiece,
                   char* const upArrow, char* const downArrow);
  ~CPopUpScrollMenu() override;

  long AppendTextItem(CTxElement* topStyle, CTxElement* middleStyle, char* text, long pad);
  long AppendContainerItem(char* const record, char* text, CTxElement* style);
  long Assemble(unsigned char withBottom);
  long Dissassemble();
  static long BackgroundDefaultHearbeatCbk(CCoElement* container, const C2iVector& point) {
    return CScrollMenuCore::BackgroundDefaultHearbeatCbk(container, point);
  }

 private:
  CElement* MakeStrip(char* const record, char* const arrow, float arrowY, CImElement*& arrowElement);

  CResourceEnv* resourceEnv;
  CElement* bottomPiece;
  char topEntry[kNameSize];
  char middleEntry[kNameSize];
};
