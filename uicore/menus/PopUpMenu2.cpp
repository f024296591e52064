/*
 * Wraps a CPopUpMenu as an options menu tied to a button. Setup creates the menu under the
 * button's parent, styles its container from the shared resource file, and loads four text styles
 * by option flags. It then fills the menu from a text list, and BuildMenu installs SelectProc on
 * the entries and drops the styles. Each entry's record carries its choice id and a pointer back
 * to the wrapper, so the static SelectProc can post that id to the button, while closing posts -1.
 * HandleMenu places the menu at a point taken from the button and shows it.
 */
#include "uicore/menus/PopUpMenu2.h"

#include "core/geometry/FloatVector.h"
#include "core/imaging/Image.h"
#include "core/imaging/ShadowData.h"
#include "core/runtime/resources/IxColor.h"
#include "core/runtime/resources/IxImage.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"
#include "uicore/menus/MenuButtonSupport.h"
#include "uicore/menus/MenuTextKind.h"
#include "uicore/menus/OptionsMenuStyle.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/menus/PopUpMenu.h"
#include "uicore/panels/UIPanel.h"

// Shared by all instances: one resource environment and the count of constructed wrappers, which
// is handed to ReleaseSharedFile on destruction.
CResourceEnv* zCPopUpMenu2::popmenures = nullptr;
unsigned long zCPopUpMenu2::usercount = 0;

namespace {
// Priority given to every menu this wrapper creates.
const long kMenuPriority = 0x7FFFFC06;
// Text colour forced on the first entry when the title option flag is set.
const unsigned long kTitleColour = 0xFF000000;

// The physical deltas of a shadow: offset -/+ twice the radius, component by component.
void ApplyShadow(CCoElement* container, const CShadowData& shadow) {
  container->SetShadowData(shadow, 1);
  C2iVector upper, lower;
  // The deltas are computed from the same shadow just stored on the container, so shadow and
  // deltas always agree.
  zCUIPanel::ShadowPhDeltas(shadow, upper, lower);
  container->SetPhDelta(upper, lower, 1);
}

}  // namespace

// Starts valid and with the title entry kept; Setup may clear titleEntry by style row.
zCPopUpMenu2::zCPopUpMenu2()
    : optionFlags(0),
      menu(nullptr),
      button(nullptr),
      valid(1),
      setUp(0),
      titleEntry(1),
      topStyle(nullptr),
      middleStyle(nullptr),
      presetTopStyle(nullptr),
      presetMiddleStyle(nullptr) {
  // A file that failed to open is not kept, so every later object tries again and sees the failure.
  if (!popmenures && CMenuButtonSupport::OpenSharedFile(popmenures) != 0) valid = 0;
  // Counted even when the open failed, so each destruction has a matching construction in
  // usercount.
  ++usercount;
}

zCPopUpMenu2::~zCPopUpMenu2() {
  // Styles go before the menu, and setUp is cleared so the object no longer reports a built menu.
  DeleteStyles();
  delete menu;
  menu = nullptr;
  setUp = 0;
  CMenuButtonSupport::ReleaseSharedFile(popmenures, usercount);
}

void zCPopUpMenu2::DeleteStyles() {
  CMenuButtonSupport::DeleteStyles({&topStyle, &middleStyle, &presetTopStyle, &presetMiddleStyle});
}

long zCPopUpMenu2::Setup(CElement* b, CIxText* texts, unsigned long flags) {
  // The parent defaults to the button's parent; a null button gives a null parent.
  return Setup(b, b ? b->Parent() : nullptr, texts, flags);
}

long zCPopUpMenu2::Setup(CElement* b, CElement* parent, CIxText* texts, unsigned long flags) {
  button = b;
  optionFlags = flags;
  // button and flags are stored before this check, so PopupButton and CloseNotify still reach the
  // button after a failed Setup.
  if (!valid || !popmenures) return kErrFailedCreation;
  // A second Setup keeps the existing menu and returns 0 without reloading styles or contents.
  if (menu) return 0;
  menu = new CPopUpMenu(parent, kMenuPriority);
  if (!menu) return kErrOutOfMemory;
  menu->SetResourceEnv(popmenures);
  SetAttributes(*popmenures, const_cast<char*>("default coel"));
  // Drawn as a panel: scaling x the corner radius, user words 0 and 1 title band and frame.
  if (menu->Container()) menu->Container()->SetRenderProcedure(zCUICanvas::PanelRender);
  // Defaults used when the resource file has no valid "text colors" list.
  menu->SetTextHighlightColor(CImVector(0xFFFFFFul));
  menu->SetTextHighlightOpacity(1.0f);
  menu->SetTextOpacity(1.0f);
  menu->SetTextColor(CImVector(0x404040ul));
  menu->SetMinWidth(30);
  menu->SetMaxWidth(300);
  setUp = 1;
  CIxColor colours(*popmenures, "text colors", 0);
  if (colours.IsValid()) {
    // Colour 0 becomes normal text and colour 1 highlighted text.
    menu->SetTextColor(colours.Color(0));
    menu->SetTextHighlightColor(colours.Color(1));
  }
  // The style row picks the four style names and whether the title entry and the title bar are
  // kept.
  SOptionsMenuStyle row = SOptionsMenuStyle::ForFlags(flags);
  LoadTextStyles(const_cast<char*>(row.topStyle), const_cast<char*>(row.middleStyle),
                 const_cast<char*>(row.presetTopStyle), const_cast<char*>(row.presetMiddleStyle));
  if (!row.keepsTitleEntry) titleEntry = 0;
  if (!row.keepsTitleBar) SetTitleBarHeight(0);
  // Without texts the menu stays empty and BuildMenu is not run, so no action is installed yet.
  if (!texts) return 0;
  long status = SetupContents(texts);
  if (status) return status;
  return BuildMenu();
}

long zCPopUpMenu2::SetAttributes(CResourceEnv& env, char* name) {
  CCoElement* container = menu ? menu->Container() : nullptr;
  if (!container) return kErrOutOfMemory;
  // A temporary 10 by 10 element only carries the named look from the resource file. Its
  // attributes are copied onto the container and it is deleted.
  CCoElement* look = new CCoElement(CElemCreate(CiRect(0, 0, 10, 10), 0, 1, 0));
  if (!look) return kErrOutOfMemory;
  // Validity is tested both before and after loading the record. Every failure here, including a
  // missing record, returns kErrOutOfMemory.
  if (!look->IsValid() || look->SetupFromRes(env, name) != 0 || !look->IsValid()) {
    delete look;
    return kErrOutOfMemory;
  }
  container->SetSolidFill(1, 0);
  container->SetScaling(look->Scaling(), 0);
  container->SetUserData(CExObject::kUserData0, look->UserData(CExObject::kUserData0));
  container->SetUserData(CExObject::kUserData1, look->UserData(CExObject::kUserData1));
  container->SetGlowColor(look->GlowColor(), 0);
  container->SetFillColor(look->FillColor(), 0);
  ApplyShadow(container, look->ShadowData());
  delete look;
  return 0;
}

long zCPopUpMenu2::SetBevel(C2Vector& v) {
  if (!menu || !menu->Container()) return kErrOutOfMemory;
  menu->Container()->SetScaling(v, 1);
  return 0;
}

long zCPopUpMenu2::SetTitleBarHeight(long h) {
  if (!menu || !menu->Container()) return kErrOutOfMemory;
  menu->Container()->SetUserData(CExObject::kUserData0, h);
  return 0;
}

long zCPopUpMenu2::SetBorderWidth(long w) {
  if (!menu || !menu->Container()) return kErrOutOfMemory;
  menu->Container()->SetUserData(CExObject::kUserData1, w);
  return 0;
}

long zCPopUpMenu2::SetBorderColor(CImVector& c) {
  if (!menu || !menu->Container()) return kErrOutOfMemory;
  menu->Container()->SetGlowColor(c, 1);
  return 0;
}

long zCPopUpMenu2::SetFillColor(CImVector& c) {
  if (!menu || !menu->Container()) return kErrOutOfMemory;
  menu->Container()->SetFillColor(c, 1);
  return 0;
}

long zCPopUpMenu2::SetShadowData(C2iVector offset, long radius, float opacity) {
  if (!menu || !menu->Container()) return kErrOutOfMemory;
  ApplyShadow(menu->Container(), CShadowData(offset, static_cast<unsigned long>(radius), opacity, CiRect(0, 0, 0, 0)));
  return 0;
}

// Always returns 0; any style that fails to load stays null, and AppendMenuItem then refuses plain
// text rows.
long zCPopUpMenu2::LoadTextStyles(char* a, char* b, char* c, char* d) {
  DeleteStyles();
  topStyle = CPopUpMenu::LoadTxEl(a, popmenures);
  middleStyle = CPopUpMenu::LoadTxEl(b, popmenures);
  presetTopStyle = CPopUpMenu::LoadTxEl(c, popmenures);
  presetMiddleStyle = CPopUpMenu::LoadTxEl(d, popmenures);
  return 0;
}

// Adapter for ForEachText: the text's position is used both as the row position and as its choice
// id.
void zCPopUpMenu2::AppendText(void* self, unsigned long index, char* text) {
  static_cast<zCPopUpMenu2*>(self)->AppendMenuItem(index, text, static_cast<long>(index));
}

long zCPopUpMenu2::SetupContents(CIxText* texts) {
  if (!menu || !popmenures) return kErrUnexpectedStatus;
  return CMenuButtonSupport::ForEachText(texts, this, AppendText);
}

// Separator and arrow rows pass ownedDisabled, which clears enabled and callerOwned on their
// record. Every row gets the id and the wrapper pointer.
void zCPopUpMenu2::MarkRecord(CElement* entry, long id, unsigned char ownedDisabled) {
  CMenuItemData* record = CPopUpMenu::GetMenuItemData(entry);
  if (!record) return;
  record->userData1 = id;
  record->userDataUser = reinterpret_cast<intptr_t>(this);
  if (ownedDisabled) {
    record->enabled = 0;
    record->callerOwned = 0;
  }
}

CElement* zCPopUpMenu2::AppendFramedEntry(const char* record, long height, unsigned char solid) {
  // Rows span the container's current width, so they should be appended after the container is
  // sized.
  long width = menu->Container()->Location().Width();
  CElement* entry = solid ? static_cast<CElement*>(new CCoElement(CElemCreate(CiRect(0, 0, height, width), 1, 1, 0)))
                          : new CElement(CElemCreate(CiRect(0, 0, height, width), 1, 1, 0));
  if (!entry) return nullptr;
  long status = solid ? static_cast<CCoElement*>(entry)->SetupFromRes(*popmenures, record)
                      : entry->SetupFromRes(*popmenures, record);
  if (status != 0 || !entry->IsValid()) {
    delete entry;
    return nullptr;
  }
  // The row is filled only after it is appended; elements whose setup failed were already deleted
  // above.
  menu->AppendCustomMenuItem(entry, 0x1000);
  if (solid) {
    static_cast<CCoElement*>(entry)->SetSolidFill(1, 0);
    static_cast<CCoElement*>(entry)->SetFillColor(CImVector(0xFFC8C8C8ul), 0);
  }
  return entry;
}

CElement* zCPopUpMenu2::AppendMenuItem(unsigned long index, char* text, long id) {
  if (!menu || !popmenures || !text) return nullptr;
  CElement* entry = nullptr;
  // Classify sorts the text into separator, arrow strip, preset or plain text; only plain text
  // falls through to the code below.
  switch (CMenuTextKind::Classify(text, 1)) {
    case CMenuTextKind::kSeparator:
      entry = AppendFramedEntry("Bevel 0", 1, 1);
      MarkRecord(entry, id, 1);
      return entry;
    case CMenuTextKind::kArrowStrip:
      entry = AppendFramedEntry("arrow container", 20, 0);
      MarkRecord(entry, id, 1);
      return entry;
    case CMenuTextKind::kPreset: {
      char* label = const_cast<char*>(CMenuTextKind::Label(text));
      if (index == 0)
        menu->AppendCustomItem(const_cast<char*>("Solid Menu Preset Top Container"), label, presetTopStyle);
      else
        menu->AppendCustomItem(const_cast<char*>("Solid Menu Preset Container"), label, presetMiddleStyle);
      // Preset rows return null even when added, so callers cannot use the result; the new row is
      // found as the last entry.
      MarkRecord(menu->MenuEntry(static_cast<long>(menu->Entries()) - 1), id, 0);
      return nullptr;
    }
    case CMenuTextKind::kText:
      break;
  }
  if (!topStyle || !middleStyle) return nullptr;
  // Only row 0 with the title entry kept uses the top style and "Top 0". For example, a style row
  // without a title entry puts row 0 in "Middle 0" with the middle style.
  unsigned char first = index == 0 && titleEntry;
  menu->SetTextStyles(first ? topStyle : middleStyle, nullptr);
  entry = menu->AppendTextMenuItem(const_cast<char*>(first ? "Top 0" : "Middle 0"), text, nullptr, 1);
  if (!entry) return nullptr;
  MarkRecord(entry, id, 0);
  // The title handling tests index 0 and the flag, not titleEntry. The row is disabled without a
  // beep, its text kept fully opaque and recoloured.
  if (index == 0 && (optionFlags & SOptionsMenuStyle::kTitle)) {
    CMenuItemData* record = CPopUpMenu::GetMenuItemData(entry);
    long last = static_cast<long>(menu->Entries()) - 1;
    menu->SetEnabled(static_cast<unsigned long>(last), 0);
    if (record) {
      record->beepWhenDisabled = 0;
      if (record->textImage) record->textImage->SetImOpacity(1.0f, 0);
    }
    menu->SetTextColor(static_cast<unsigned long>(last), CImVector(kTitleColour));
  }
  return entry;
}

long zCPopUpMenu2::SetPresetEntries(CIxImage* images) {
  if (!menu || !images) return 0;
  // With the title flag, image i goes to entry i + 1. For example, three images fill entries 1, 2
  // and 3, leaving the title alone.
  unsigned long shift = (optionFlags & SOptionsMenuStyle::kTitle) ? 1 : 0;
  for (unsigned long i = 0; i < images->Entries(); ++i) {
    CElement* entry = menu->MenuEntry(static_cast<long>(i + shift));
    CImage* image = images->Image(i);
    if (entry && image) CMenuButtonSupport::ResamplePreset(entry, image);
  }
  return 0;
}

// Unlike SetPresetEntries, index is used directly with no title shift. The text is set only when
// the matching preset style is still loaded.
long zCPopUpMenu2::SetPresetEntry(long index, CImage* image, char* text) {
  CElement* entry = menu ? menu->MenuEntry(index) : nullptr;
  if (!image || !entry) return 0;
  long status = CMenuButtonSupport::ResamplePreset(entry, image);
  if (status) return status;
  CTxElement* style = index == 0 ? presetTopStyle : presetMiddleStyle;
  if (style) {
    menu->SetTextStyles(style, nullptr);
    menu->SetText(index, text ? text : const_cast<char*>(""), nullptr, 1);
  }
  return 0;
}

long zCPopUpMenu2::BuildMenu() {
  // All set to 1 with SelectProc, so each row posts its id; the styles are then released since
  // rows are already drawn.
  if (menu) menu->SetMenuAction(SelectProc, 0, 1);
  DeleteStyles();
  return 0;
}

// A null proc restores SelectProc; the second argument is ignored.
long zCPopUpMenu2::SetActionProc(void (*proc)(void*), long) {
  if (!menu) return kErrUnexpectedStatus;
  menu->SetMenuAction(proc ? proc : SelectProc, 0, 1);
  return 0;
}

long zCPopUpMenu2::HandleMenu() {
  // Does nothing while the menu is already shown, so repeated presses do not move it.
  if (!menu || !button || menu->Visible()) return 0;
  C2iVector p = CMenuButtonSupport::OpenPoint(button, menu->Parent());
  // The point is computed first, then the wait, then placement with both keepInside and flip set,
  // then showing.
  CMenuButtonSupport::WaitBeforeOpening();
  menu->SetLocation(p, 1, 1);
  menu->SetVisible(1, 0);
  return 0;
}

void zCPopUpMenu2::PopupButton(unsigned long value) {
  if (button) CMenuButtonSupport::PostChoice(button, static_cast<intptr_t>(value));
}

void zCPopUpMenu2::SelectProc(void* entry) {
  CMenuItemData* record = CPopUpMenu::GetMenuItemData(static_cast<CElement*>(entry));
  // The wrapper pointer comes from the record's userDataUser, set by MarkRecord; rows without a
  // record post nothing.
  zCPopUpMenu2* self = record ? reinterpret_cast<zCPopUpMenu2*>(record->userDataUser) : nullptr;
  if (self && self->valid && self->button) CMenuButtonSupport::PostChoice(self->button, record->userData1);
}

void zCPopUpMenu2::CloseNotify() {
  if (button) CMenuButtonSupport::PostChoice(button, -1);
}

void zCPopUpMenu2::CloseProc(void* container) {
  CElement* element = static_cast<CElement*>(container);
  // Reads the wrapper from the element's user word 2 rather than from a record, then posts -1 like
  // CloseNotify.
  zCPopUpMenu2* self = element ? reinterpret_cast<zCPopUpMenu2*>(element->UserData(CExObject::kUserData2)) : nullptr;
  if (self && self->valid && self->button) CMenuButtonSupport::PostChoice(self->button, -1);
}

long zCPopUpMenu2::SetEnabled(unsigned long index, unsigned char on) {
  // A missing menu yields kErrOutOfMemory here, but kErrUnexpectedStatus in SetChecked.
  if (!menu) return kErrOutOfMemory;
  menu->SetEnabled(index, on);
  return 0;
}

unsigned char zCPopUpMenu2::IsChecked(unsigned long index) { return menu ? menu->IsChecked(static_cast<long>(index)) : 0; }

long zCPopUpMenu2::SetChecked(unsigned long index, unsigned char on) {
  if (!menu) return kErrUnexpectedStatus;
  menu->SetChecked(static_cast<long>(index), on);
  return 0;
}

unsigned long zCPopUpMenu2::Entries() { return menu ? menu->Entries() : 0; }

long zCPopUpMenu2::DestroyMenu() {
  if (!menu) return kErrUnexpectedStatus;
  // Only Destroy is called; the CPopUpMenu object stays allocated until the destructor deletes it.
  return menu->Destroy();
}
