/*
 * Drives a pop-up button's menu. Each zCPopupItem counts itself as a user of one shared resource
 * file, which the first Setup opens, and builds a CPopUpScrollMenu from fixed record names in it.
 * Setup loads four text styles, SetupContents sorts each text into a separator, a preset or a
 * plain entry, and BuildMenu assembles the menu and frees the styles. Plain entries can therefore
 * be added only between Setup and BuildMenu. HandleMenu opens the menu by the button, and a chosen
 * entry hides it and reports the entry's id to the button.
 */
#include "uicore/menus/PopupItem.h"

#include "core/imaging/Image.h"
#include "core/runtime/resources/IxImage.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/TextElement.h"
#include "uicore/menus/MenuButtonSupport.h"
#include "uicore/menus/MenuTextKind.h"
#include "uicore/menus/PopUpMenu.h"
#include "uicore/menus/PopUpScrollMenu.h"
#include "uicore/messages/UIMsg.h"

CResourceEnv* zCPopupItem::popmenures = nullptr;
unsigned long zCPopupItem::usercount = 0;

zCPopupItem::zCPopupItem()
    : scrollMenu(nullptr),
      button(nullptr),
      valid(1),
      setUp(0),
      checkedTopStyle(nullptr),
      checkedMiddleStyle(nullptr),
      presetTopStyle(nullptr),
      presetMiddleStyle(nullptr) {
  ++usercount;
}

// The user count is given up last, after the menu that used the shared file is gone.
zCPopupItem::~zCPopupItem() {
  DeleteStyles();
  delete scrollMenu;
  scrollMenu = nullptr;
  setUp = 0;
  valid = 0;
  CMenuButtonSupport::ReleaseSharedFile(popmenures, usercount);
}

void zCPopupItem::DeleteStyles() {
  CMenuButtonSupport::DeleteStyles({&checkedTopStyle, &checkedMiddleStyle, &presetTopStyle, &presetMiddleStyle});
}

long zCPopupItem::Setup(CElement* b, CIxText* texts, unsigned long unused) {
  return Setup(b, b ? b->Parent() : nullptr, texts, unused);
}

// A second call only replaces the button and keeps the existing menu. Without texts the menu is
// left empty and unbuilt. With texts, the contents are added and the menu is built at once.
long zCPopupItem::Setup(CElement* b, CElement* parent, CIxText* texts, unsigned long) {
  if (!popmenures) {
    // A file that does not open is not kept: the next Setup tries again.
    err_ = CMenuButtonSupport::OpenSharedFile(popmenures);
    if (err_) return err_;
  }
  button = b;
  if (scrollMenu) return 0;
  scrollMenu = new CPopUpScrollMenu(parent, kMenuPriority, popmenures, kMaxWindowHeight,
                                    const_cast<char*>("Solid Menu Top Container Sm"),
                                    const_cast<char*>("Solid Menu Middle Container"),
                                    const_cast<char*>("Solid Menu Top Container"),
                                    const_cast<char*>("Solid Menu Middle Container"),
                                    const_cast<char*>("Solid Menu Bottom Container"), const_cast<char*>("up arrow"),
                                    const_cast<char*>("down arrow"));
  if (!scrollMenu) return kErrOutOfMemory;
  CPopUpMenu* inner = scrollMenu->InnerMenu();
  if (!inner || !inner->IsValid()) {
    delete scrollMenu;
    scrollMenu = nullptr;
    return kErrOutOfMemory;
  }
  inner->SetTextOpacity(1.0f);
  inner->SetTextHighlightColor(CImVector(0xFFFFFFul));
  inner->SetTextHighlightOpacity(1.0f);
  inner->SetMinWidth(64);
  inner->SetMaxWidth(300);
  setUp = 1;
  checkedTopStyle = CPopUpMenu::LoadTxEl(const_cast<char*>("checkedTopText"), popmenures);
  checkedMiddleStyle = CPopUpMenu::LoadTxEl(const_cast<char*>("checkedMiddleText"), popmenures);
  presetTopStyle = CPopUpMenu::LoadTxEl(const_cast<char*>("presetTopText"), popmenures);
  presetMiddleStyle = CPopUpMenu::LoadTxEl(const_cast<char*>("presetMiddleText"), popmenures);
  if (!texts) return 0;
  long status = SetupContents(texts);
  if (status) return status;
  return BuildMenu();
}

// Callback for ForEachText: self is the item, and each text's index doubles as its id.
void zCPopupItem::AppendText(void* self, unsigned long index, char* text) {
  static_cast<zCPopupItem*>(self)->AppendMenuItem(index, text, static_cast<long>(index));
}

long zCPopupItem::SetupContents(CIxText* texts) {
  if (!scrollMenu || !popmenures) return kErrUnexpectedStatus;
  if (!texts) return kErrInvalidParameter;
  // The arrow strips appear only when there are more than kScrollableAbove texts.
  scrollMenu->SetScrollable(texts->Entries() > kScrollableAbove);
  scrollMenu->SetOutsideScroll(1);
  return CMenuButtonSupport::ForEachText(texts, this, AppendText);
}

// Fails with kErrUnexpectedStatus for a null text, and for plain text once BuildMenu has freed the
// checked styles. A preset with index 0 takes the top record and top style. The id goes into the
// first user slot and the item into the slot that OfEntry reads; an append that added no entry is
// left untagged.
long zCPopupItem::AppendMenuItem(unsigned long index, char* text, long id) {
  if (!scrollMenu || !popmenures || !text) return kErrUnexpectedStatus;
  CPopUpMenu* inner = scrollMenu->InnerMenu();
  unsigned long before = inner->Entries();
  switch (CMenuTextKind::Classify(text, 0)) {
    case CMenuTextKind::kSeparator:
      scrollMenu->AppendContainerItem(const_cast<char*>("Solid Menu Bevel Container"), nullptr, nullptr);
      break;
    case CMenuTextKind::kPreset: {
      char* label = const_cast<char*>(CMenuTextKind::Label(text));
      if (index == 0)
        scrollMenu->AppendContainerItem(const_cast<char*>("Solid Menu Preset Top Container"), label, presetTopStyle);
      else
        scrollMenu->AppendContainerItem(const_cast<char*>("Solid Menu Preset Container"), label, presetMiddleStyle);
      break;
    }
    default:
      if (!checkedTopStyle || !checkedMiddleStyle) return kErrUnexpectedStatus;
      scrollMenu->AppendTextItem(checkedTopStyle, checkedMiddleStyle, text, kShadowPad);
      break;
  }
  if (inner->Entries() == before) return 0;
  inner->SetUserData1(before, id);
  inner->SetUserDataUser(before, reinterpret_cast<intptr_t>(this));
  return 0;
}

// Image i goes to entry i. Missing entries or images are skipped, and the first failing resample
// stops the loop with its status.
long zCPopupItem::SetPresetEntries(CIxImage* images) {
  if (!scrollMenu || !images) return 0;
  CPopUpMenu* inner = scrollMenu->InnerMenu();
  for (unsigned long i = 0; i < images->Entries(); ++i) {
    CElement* entry = inner->MenuEntry(static_cast<long>(i));
    CImage* image = images->Image(i);
    if (!entry || !image) continue;
    long status = CMenuButtonSupport::ResamplePreset(entry, image);
    if (status) return status;
  }
  return 0;
}

// A null text is shown as an empty label. Without a preset style, as after BuildMenu, only the
// image changes.
long zCPopupItem::SetPresetEntry(long index, CImage* image, char* text) {
  CElement* entry = scrollMenu ? scrollMenu->InnerMenu()->MenuEntry(index) : nullptr;
  if (!image || !entry) return 0;
  long status = CMenuButtonSupport::ResamplePreset(entry, image);
  if (status) return status;
  CTxElement* style = index == 0 ? presetTopStyle : presetMiddleStyle;
  if (style) {
    scrollMenu->InnerMenu()->SetTextStyles(style, nullptr);
    scrollMenu->InnerMenu()->SetText(index, text ? text : const_cast<char*>(""), nullptr, 1);
  }
  return 0;
}

// The styles are freed whether or not a menu exists.
long zCPopupItem::BuildMenu() {
  if (scrollMenu) {
    scrollMenu->InnerMenu()->SetMenuAction(SelectProc, 0, 1);
    scrollMenu->Assemble(1);
  }
  DeleteStyles();
  return 0;
}

// A null procedure restores SelectProc.
long zCPopupItem::SetActionProc(void (*proc)(void*), long) {
  if (!scrollMenu) return kErrUnexpectedStatus;
  scrollMenu->InnerMenu()->SetMenuAction(proc ? proc : SelectProc, 0, 1);
  return 0;
}

// Does nothing while the menu is already shown. The opening point is computed in the coordinates
// of the frame menu's parent.
long zCPopupItem::HandleMenu() {
  if (!scrollMenu || !button || scrollMenu->Visible()) return 0;
  C2iVector p = CMenuButtonSupport::OpenPoint(button, scrollMenu->FrameMenu()->Parent());
  CMenuButtonSupport::WaitBeforeOpening();
  scrollMenu->SetLocation(p);
  scrollMenu->SetVisible(1, 0);
  return 0;
}

// Unlike SelectProc, this sends the end-track message straight to the button, with the value as
// Par4.
void zCPopupItem::PopupButton(unsigned long value) {
  if (scrollMenu) scrollMenu->SetVisible(0, 1);
  if (!button) return;
  zCUIMsg message(zCUIMsg::kEndTrack, button, zCUIMsg::kToEveryCanvas);
  message.SetPar4(static_cast<intptr_t>(value));
  button->Notification(message, button);
}

// An item whose valid flag is 0 is not returned.
zCPopupItem* zCPopupItem::OfEntry(void* entry) {
  CMenuItemData* record = CPopUpMenu::GetMenuItemData(static_cast<CElement*>(entry));
  zCPopupItem* item = record ? reinterpret_cast<zCPopupItem*>(record->userDataUser) : nullptr;
  return item && item->valid ? item : nullptr;
}

// An entry without a record reports id 0.
long zCPopupItem::EntryId(void* entry) {
  CMenuItemData* record = CPopUpMenu::GetMenuItemData(static_cast<CElement*>(entry));
  return record ? static_cast<long>(record->userData1) : 0;
}

// A choice made in the menu is posted, so that its receivers run after the menu has finished
// with the entry and may delete the item.
void zCPopupItem::SelectProc(void* entry) {
  zCPopupItem* item = OfEntry(entry);
  if (!item) return;
  if (item->scrollMenu) item->scrollMenu->SetVisible(0, 1);
  if (item->button) CMenuButtonSupport::PostChoice(item->button, EntryId(entry));
}

long zCPopupItem::SetEnabled(unsigned long index, unsigned char on) {
  if (!scrollMenu) return kErrOutOfMemory;
  scrollMenu->InnerMenu()->SetEnabled(index, on);
  return 0;
}

unsigned char zCPopupItem::IsChecked(unsigned long index) {
  return scrollMenu ? scrollMenu->InnerMenu()->IsChecked(static_cast<long>(index)) : 0;
}

long zCPopupItem::SetChecked(unsigned long index, unsigned char on) {
  if (!scrollMenu) return kErrUnexpectedStatus;
  scrollMenu->InnerMenu()->SetChecked(static_cast<long>(index), on);
  return 0;
}

unsigned long zCPopupItem::Entries() { return scrollMenu ? scrollMenu->InnerMenu()->Entries() : 0; }

// Takes the menu apart but keeps the scroll menu object itself.
long zCPopupItem::DestroyMenu() {
  if (!scrollMenu) return kErrUnexpectedStatus;
  return scrollMenu->Dissassemble();
}
