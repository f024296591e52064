#pragma once
// zCPopUpMenu2: the options menu. Turns a text list into a finished pop-up menu with the look of
// the library's panels; the parts (entry records, styles, colours, frame template, separators,
// arrow strips, preset frames) come from the shared "popupmenu.dat". A chosen entry is posted as
// an EndTrack UI message from the button that opened the menu, Par4 the entry's id.
#include <cstdint>

#include "core/geometry/IntVector.h"
#include "core/imaging/Pixel.h"
#include "core/runtime/memory/MemPool.h"
#include "uicore/uicore_export.h"

class CElement;
class CImage;
class CIxImage;
class CIxText;
class CPopUpMenu;
class CResourceEnv;
class CTxElement;
class C2Vector;

class UICORE_API zCPopUpMenu2 : public CBaseObject {
 public:
  zCPopUpMenu2();
  zCPopUpMenu2(const zCPopUpMenu2&) = delete;
  zCPopUpMenu2& operator=(const zCPopUpMenu2&) = delete;
  ~zCPopUpMenu2() override;

  long Setup(CElement* button, CIxText* texts, unsigned long flags);
  long Setup(CElement* button, CElement* parent, CIxText* texts, unsigned long flags);
  long SetAttributes(CResourceEnv& env, char* name);
  long SetBevel(C2Vector& v);
  long SetTitleBarHeight(long h);
  long SetBorderWidth(long w);
  long SetBorderColor(CImVector& c);
  long SetFillColor(CImVector& c);
  long SetShadowData(C2iVector offset, long radius, float opacity);
  long LoadTextStyles(char* a, char* b, char* c, char* d);
  long SetupContents(CIxText* texts);
  CElement* AppendMenuItem(unsigned long index, char* text, long id);
  long SetPresetEntries(CIxImage* images);
  long SetPresetEntry(long index, CImage* image, char* text);
  long BuildMenu();
  long SetActionProc(void (*proc)(void*), long unused);
  long HandleMenu();
  void PopupButton(unsigned long value);
  static void SelectProc(void* entry);
  void CloseNotify();
  static void CloseProc(void* container);
  long SetEnabled(unsigned long index, unsigned char on);
  unsigned char IsChecked(unsigned long index);
  long SetChecked(unsigned long index, unsigned char on);
  unsigned long Entries();
  long DestroyMenu();

  unsigned char IsValid() const { return valid; }
  unsigned char IsSetup() const { return setUp; }
  CPopUpMenu* Menu() const { return menu; }
  CElement* Button() const { return button; }
  static CResourceEnv* ResEnv() { return popmenures; }
  static unsigned long UserCount() { return usercount; }

 private:
  long StyleFor(unsigned long index, CTxElement*& style, const char*& record) const;
  CElement* AppendFramedEntry(const char* record, long height, unsigned char solid);
  void MarkRecord(CElement* entry, long id, unsigned char ownedDisabled);
  void DeleteStyles();
  static void AppendText(void* self, unsigned long index, char* text);

  unsigned long optionFlags;
  CPopUpMenu* menu;
  CElement* button;
  unsigned char valid;
  unsigned char setUp;
  unsigned char titleEntry;
  CTxElement* topStyle;
  CTxElement* middleStyle;
  CTxElement* presetTopStyle;
  CTxElement* presetMiddleStyle;

  static CResourceEnv* popmenures;
  static unsigned long usercount;
};
