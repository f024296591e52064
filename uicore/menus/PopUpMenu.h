/*
 * Declares the menu object and the record that each of its entries carries. The wrapper
 * zCPopUpMenu2 shows the order of use: construct under a parent with a priority, set the resource
 * environment and text styles, append entries, install actions with SetMenuAction, then call
 * SetLocation and SetVisible to show the menu. Each record is reached from its entry through
 * GetMenuItemData. It holds the entry's callbacks, flags and four user words.
 */
#pragma once
// CPopUpMenu: a vertical list of entries that pops up inside a canvas, built entirely of
// elements: one container (owned) below a parent element that the caller names, every entry an
// element inside it. Entries are text entries (one or two texts drawn into images once), entries
// built from element records, or caller elements. An entry may carry a check mark or a sub-menu.
// The menu has no window and no loop: the element procedures of its entries and container give
// it its behaviour (highlight, sub-menu timing, choosing with a blink, closing when the pointer
// stays away).
//
// CMenuItemData: the record that each entry carries in its user word 1.
#include <cstdint>

#include "core/geometry/IntRect.h"
#include "core/geometry/IntVector.h"
#include "core/imaging/Pixel.h"
#include "core/runtime/memory/MemPool.h"
#include "uicore/menus/MenuClock.h"
#include "uicore/uicore_export.h"

class CCoElement;
class CElement;
class CImElement;
class CFoStyle;
class CPlatformData;
class CPopUpMenu;
class CResourceEnv;
class CTxElement;
class C2Vector;

// Callbacks receive entries and containers as untyped pointers; the wrapper's SelectProc and
// CloseProc cast them back to CElement before use.
typedef void (*MenuActionProc)(void* entry);
typedef long (*MenuHighlightProc)(CElement* entry);
typedef unsigned char (*MenuHitTestProc)(CElement* entry, const C2iVector& point);
typedef void (*MenuCloseProc)(void* container);

// Copy and assignment are deleted, so there is one record per entry, reached through that entry
// with GetMenuItemData rather than duplicated.
class UICORE_API CMenuItemData : public CBaseObject {
 public:
  explicit CMenuItemData(CPopUpMenu* menu);
  CMenuItemData(const CMenuItemData&) = delete;
  CMenuItemData& operator=(const CMenuItemData&) = delete;

  CPopUpMenu* menu;
  CPopUpMenu* subMenu;
  CImElement* textImage;
  CImElement* secondTextImage;
  CImElement* indicator;  // the sub-menu arrow or the check mark
  MenuActionProc action;
  MenuHighlightProc highlight;
  MenuHighlightProc unhighlight;
  MenuHitTestProc hitTest;
  unsigned char armed;
  // The wrapper clears enabled and callerOwned directly on separator and arrow-strip rows. The
  // title row is disabled through SetEnabled instead, and then has beepWhenDisabled cleared.
  unsigned char enabled;
  unsigned char checked;
  unsigned char callerOwned;
  unsigned char beepWhenDisabled;
  // Free words for callers. The wrapper stores the choice id in userData1 and a pointer to itself
  // in userDataUser, and SelectProc reads both back to post the choice.
  intptr_t userData0, userData1, userData2, userDataUser;
};

class UICORE_API CPopUpMenu : public CBaseObject {
 public:
  // The wrapper passes the button's parent unless it is given another parent, and it tests
  // Container for null before styling it.
  CPopUpMenu(CElement* parent, long priority);
  CPopUpMenu(const CPopUpMenu&) = delete;
  CPopUpMenu& operator=(const CPopUpMenu&) = delete;
  ~CPopUpMenu() override;

  virtual unsigned char CloseIfOutside(const C2iVector& point);
  virtual void SetVisible(unsigned char show, unsigned char now);

  long Destroy();
  unsigned char IsValid() const { return valid; }
  unsigned char Visible() const;

  // --- building ---
  CElement* AppendTextMenuItem(char* const record, char* text, char* text2, unsigned char fit);
  long AppendCustomMenuItem(char* const record);
  // Takes an element already set up by the caller. The wrapper deletes the element itself when its
  // resource setup fails, so only valid elements reach this call.
  long AppendCustomMenuItem(CElement* entry, long unused);
  // Appends at the end: the wrapper finds the new row as MenuEntry(Entries() - 1) right after the
  // call.
  long AppendCustomItem(char* const record, char* text, CTxElement* style);
  // The wrapper calls SetTextStyles first and passes an empty string rather than a null text.
  long SetText(long index, char* const text, char* const text2, unsigned char fit);
  long AttachSubmenu(CPopUpMenu* sub, unsigned long index, char* const arrow, long arrowY);
  void RemoveAll(unsigned char destroy);
  void RemoveEntry(long index, unsigned char destroy);
  long ResizeContainer();
  void Location(CiRect& r) const;
  void SetLocation(C2iVector p, unsigned char keepInside, unsigned char flip);
  long SetSubMenuLocation(CElement* entry);

  // --- per entry ---
  void SetDefaultCallbackState(long index, unsigned char on);
  long SetButton(long index, long (*proc)(CElement*, CElement*&, const C2iVector&, CPlatformData&));
  long SetHeartbeat(long index, long (*proc)(CElement*, const C2iVector&));
  void SetEntryVisible(long index, unsigned char show);
  // Indices run from 0 to Entries() - 1 in append order; callers test the result for null.
  CElement* MenuEntry(long index) const;
  unsigned long Entries() const;
  long SetMenuAction(unsigned long index, MenuActionProc action, unsigned char all);
  // Same call as the index-first form, with the first two arguments swapped. The wrapper passes
  // index 0 and all set to 1 when it installs SelectProc.
  long SetMenuAction(MenuActionProc action, unsigned long index, unsigned char all) {
    return SetMenuAction(index, action, all);
  }
  long SetCustomHighlighting(unsigned long index, MenuHighlightProc highlight, MenuHighlightProc unhighlight,
                             MenuHitTestProc hitTest, unsigned char all);
  void SetEnabled(unsigned long index, unsigned char on);
  unsigned char IsChecked(long index) const;
  void SetChecked(long index, unsigned char on);
  void SetTextColor(unsigned long index, CImVector colour);
  void SetTextOpacity(unsigned long index, float opacity);
  void SetUserData0(unsigned long index, intptr_t v);
  void SetUserData1(unsigned long index, intptr_t v);
  void SetUserData2(unsigned long index, intptr_t v);
  void SetUserDataUser(unsigned long index, intptr_t v);
  intptr_t UserData0(unsigned long index) const;
  intptr_t UserData1(unsigned long index) const;
  intptr_t UserData2(unsigned long index) const;
  intptr_t UserDataUser(unsigned long index) const;

  // --- text styles ---
  void SetTextStyles(CTxElement* style, CTxElement* style2) { textStyle = style; secondTextStyle = style2; }
  long LoadTextStyles(char* const a, char* const b, char* const c, char* const d);
  long DumpTextStyles();
  // Indices 0 to 3 read loadedStyles; any larger index yields null instead of reading past the
  // four slots.
  CTxElement* LoadedStyle(unsigned long i) const { return i < 4 ? loadedStyles[i] : nullptr; }
  // Static, so styles can be loaded from any environment. The wrapper passes its shared resource
  // environment and keeps whatever comes back, null included.
  static CTxElement* LoadTxEl(char* const name, CResourceEnv* env);
  static CImElement* CreateTextImel(char* const text, CiRect& r, C2Vector origin, CFoStyle* style, CImVector& colour,
                                    float opacity);

  // --- behaviour ---
  long DoHighlight(CElement* entry);
  long UnHighlight(CElement* entry);
  void CheckForPopup(CElement* entry);
  // Restarts only hideTimer; openTimer and popTimer are untouched.
  void ResetHideTimer() { hideTimer.Restart(); }
  void ClearButtonDowns(unsigned char v);
  void BlinkThatMother(CMenuItemData* record);
  static long MenuDefaultHeartbeatCbk(CElement* entry, const C2iVector& point);
  static long MenuDefaultButtonDownCbk(CElement* entry, CElement*& target, const C2iVector& point,
                                       CPlatformData& data);
  static long BackgroundDefaultHearbeatCbk(CCoElement* container, const C2iVector& point);

  // --- records ---
  long AddMenuItemData(CElement* entry);
  // Static: the record is found from the entry alone, so static callbacks such as SelectProc can
  // reach an entry's data. Callers test the result for null.
  static CMenuItemData* GetMenuItemData(CElement* entry);
  // The shared resource file: folder and file joined (at most 127 characters) and resolved
  // against the application. kErrFailedCreation when it cannot be opened; env is then null.
  static long OpenResFile(char* const folder, char* const file, CResourceEnv*& env);

  // --- fields ---
  unsigned char Persistent() const { return persistent; }
  void SetPersistent(unsigned char v) { persistent = v; }
  unsigned char Active() const { return active; }
  void SetActive(unsigned char v) { active = v; }
  CElement* Parent() const { return parent; }
  CPopUpMenu* SubParent() const { return subParent; }
  CElement* SubParentMenuItem() const { return subParentEntry; }
  CPopUpMenu* CurrentSubMenu() const { return currentSubMenu; }
  CElement* CurrentSelected() const { return currentSelection; }
  void SetSelected(CElement* e) { currentSelection = e; }
  CImVector TextColor() const { return textColour; }
  void SetTextColor(CImVector c) { textColour = c; }
  CImVector TextHighlightColor() const { return highlightColour; }
  void SetTextHighlightColor(CImVector c) { highlightColour = c; }
  void SetCheckedColor(CImVector c) { checkedColour = c; }
  float TextOpacity() const { return textOpacity; }
  void SetTextOpacity(float v) { textOpacity = v; }
  float TextHighlightOpacity() const { return highlightOpacity; }
  void SetTextHighlightOpacity(float v) { highlightOpacity = v; }
  unsigned long MaxWidth() const { return maxWidth; }
  void SetMaxWidth(unsigned long v) { maxWidth = v; }
  unsigned long MinWidth() const { return minWidth; }
  void SetMinWidth(unsigned long v) { minWidth = v; }
  void SetMaxHeight(unsigned long v) { maxHeight = v; }
  unsigned long PopUpTime() const { return popUpTime; }
  void SetSubMenuPopTime(unsigned long v) { popUpTime = v; }
  unsigned long HideTime() const { return hideTime; }
  void SetHideTime(unsigned long v) { hideTime = v; }
  void SetBottomSpace(unsigned long v) { bottomSpace = v; }
  void SetSubmenuOffset(const C2iVector& v) { subMenuOffset = v; }
  unsigned char DoesFade() const { return doesFade; }
  void SetDoesFade(unsigned char v) { doesFade = v; }
  float FadeTime() const { return fadeTime; }
  void SetFadeTime(float v) { fadeTime = v; }
  void SetShadowPad(unsigned long v) { shadowPad = v; }
  CResourceEnv* ResourceEnv() const { return resourceEnv; }
  void SetResourceEnv(CResourceEnv* env) { resourceEnv = env; }
  // Menu-wide user words, kept apart from the four per-entry words in each record.
  intptr_t UserData0() const { return userData[0]; }
  intptr_t UserData1() const { return userData[1]; }
  intptr_t UserData2() const { return userData[2]; }
  void SetUserData0(intptr_t v) { userData[0] = v; }
  void SetUserData1(intptr_t v) { userData[1] = v; }
  void SetUserData2(intptr_t v) { userData[2] = v; }
  unsigned long Modality() const { return modality; }
  void SetModality(unsigned long v) { modality = v; }
  void SetMenuClose(MenuCloseProc proc) { menuClose = proc; }
  // The wrapper stores the title bar height in the container's user word 0 and the border width in
  // user word 1, and gives it a panel render procedure.
  CCoElement* Container() const { return container; }

 private:
  CMenuItemData* RecordAt(unsigned long index) const;
  CElement* AppendEntryFromRecord(char* const record);
  CImElement* MakeEntryText(CElement* entry, char* const text, CTxElement* style, const CiRect& r, C2Vector& origin);
  CImElement* MakeIndicator(CElement* entry, const char* record);
  void WidenFor(CElement* entry, long wantedRight);
  void DetachEntry(CElement* entry, unsigned char destroy);
  void RecolourTexts(CMenuItemData* record, CImVector colour, float opacity);
  void HideMenuOrSubParent();
  void Choose(CElement* entry, CMenuItemData* record);
  unsigned char CanReact() const;
  static unsigned char InsideOpenSubMenu(CPopUpMenu* menu, CElement* entry, const C2iVector& point);

  unsigned char valid;
  unsigned char persistent;
  unsigned char active;
  CElement* parent;
  CPopUpMenu* subParent;
  CElement* subParentEntry;
  CPopUpMenu* currentSubMenu;
  CElement* currentSelection;
  CImVector textColour;
  CImVector highlightColour;
  CImVector checkedColour;
  float textOpacity;
  float highlightOpacity;
  unsigned long maxWidth;
  unsigned long minWidth;
  unsigned long maxHeight;
  CMenuTimer openTimer;
  CMenuTimer popTimer;
  unsigned long popUpTime;
  unsigned long hideTime;
  unsigned long bottomSpace;
  C2iVector subMenuOffset;
  unsigned char doesFade;
  float fadeTime;
  CTxElement* textStyle;
  CTxElement* secondTextStyle;
  unsigned long shadowPad;
  CResourceEnv* resourceEnv;
  intptr_t userData[3];
  unsigned long modality;
  MenuCloseProc menuClose;
  // Four slots, matching the four names LoadTextStyles takes and the bound checked in LoadedStyle.
  CTxElement* loadedStyles[4];
  // Restarted by ResetHideTimer.
  CMenuTimer hideTimer;
  CCoElement* container;
};
