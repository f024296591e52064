#pragma once
// zCPopupItem: the menu behind a pop-up button. The button opens a scrolling menu built from a
// text list right under it; a choice, or a value pushed from outside through PopupButton, is
// reported by an EndTrack UI message from the button carrying the entry's id. Texts may be
// ordinary entries, separators or preset entries with a picture. The parts come from the shared
// "popupmenu.dat", opened by the first object set up and closed with the last object.
#include "core/runtime/memory/MemPool.h"
#include "uicore/uicore_export.h"

class CElement;
class CImage;
class CIxImage;
class CIxText;
class CPopUpScrollMenu;
class CResourceEnv;
class CTxElement;

class UICORE_API zCPopupItem : public CBaseObject {
 public:
  enum : unsigned long { kScrollableAbove = 15 };
  enum : long { kMenuPriority = 0x7FFFFFEE, kMaxWindowHeight = 270, kShadowPad = 42 };

  zCPopupItem();
  zCPopupItem(const zCPopupItem&) = delete;
  zCPopupItem& operator=(const zCPopupItem&) = delete;
  ~zCPopupItem() override;

  long Setup(CElement* button, CIxText* texts, unsigned long unused);
  long Setup(CElement* button, CElement* parent, CIxText* texts, unsigned long unused);
  long SetupContents(CIxText* texts);
  long AppendMenuItem(unsigned long index, char* text, long id);
  long SetPresetEntries(CIxImage* images);
  long SetPresetEntry(long index, CImage* image, char* text);
  long BuildMenu();
  long SetActionProc(void (*proc)(void*), long unused);
  long HandleMenu();
  void PopupButton(unsigned long value);
  static void SelectProc(void* entry);
  long SetEnabled(unsigned long index, unsigned char on);
  unsigned char IsChecked(unsigned long index);
  long SetChecked(unsigned long index, unsigned char on);
  unsigned long Entries();
  long DestroyMenu();

  unsigned char IsValid() const { return valid; }
  unsigned char IsSetup() const { return setUp; }
  CPopUpScrollMenu* ScrollMenu() const { return scrollMenu; }
  CElement* Button() const { return button; }
  static CResourceEnv* ResEnv() { return popmenures; }
  static const char* Name() { return "popup item"; }
  // The item that a chosen entry belongs to (its record's user word), or null.
  static zCPopupItem* OfEntry(void* entry);
  static long EntryId(void* entry);

 private:
  void DeleteStyles();
  static void AppendText(void* self, unsigned long index, char* text);

  CPopUpScrollMenu* scrollMenu;
  CElement* button;
  unsigned char valid;
  unsigned char setUp;
  CTxElement* checkedTopStyle;
  CTxElement* checkedMiddleStyle;
  CTxElement* presetTopStyle;
  CTxElement* presetMiddleStyle;

  static CResourceEnv* popmenures;
  static unsigned long usercount;
};
