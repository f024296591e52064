/*
 * Builds and runs a pop-up menu as a container element whose children are the entries. Each entry
 * is created from a resource record or handed in by the caller, and is added at the container's
 * priority plus the current count. A CMenuItemData record hangs on the entry's user word 1, and
 * every per-entry operation reaches its data through that word, treating an entry without a record
 * as missing. Texts are drawn once into image elements inside the entry; the container only widens
 * through WidenFor, and ResizeContainer restacks the entries through CMenuLayout. Entries are
 * created from resourceEnv, and Destroy undoes everything, keeping caller-owned entries alive.
 */
#include "uicore/menus/PopUpMenu.h"

#include <cstdio>
#include <vector>

#include "core/application/Appl.h"
#include "core/geometry/FloatVector.h"
#include "core/geometry/Positioner.h"
#include "core/imaging/FontStyle.h"
#include "core/imaging/Image.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElSystem.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"
#include "uicore/menus/MenuLayout.h"
#include "uicore/panels/UIPanel.h"

namespace {
// The priority at which text images, arrows and check marks are added inside an entry.
const long kChildPriority = 0x6000;
// The starting rectangle for elements that are sized later: the container, the text styles and the
// indicators.
const CiRect kSmallRect(0, 0, 10, 10);

// Builds the positioner shared by the second text (sx = -18, with sy and dy 0) and the sub-menu
// arrow (sx = -22, sy = arrowY, dy = 0.5). Only these three arguments vary.
CPositioner RightEdgePositioner(float sx, float sy, float dy) {
  return CPositioner(C2Vector(1.0f, dy), C2Vector(sx, sy), C2Vector(1.0f, 1.0f), C2Vector(0.0f, 0.0f),
                     C2Vector(1.0f, 0.0f), 0, 0, 1, 1);
}

// Places a child by its positioner: its location is set again to its own top-left corner. A
// child that the entry could not take is deleted and the status answered.
long AddPositioned(CElement* entry, CElement* child, const CPositioner& positioner) {
  // A heap copy is made because callers pass temporaries.
  CPositioner* own = new CPositioner(positioner);
  if (own) child->SetPositioner(own, 1);
  long status = entry->AddDescendent(child, kChildPriority);
  if (status) {
    // A child that already has a host is not deleted here.
    if (!child->Host()) delete child;
    return status;
  }
  child->SetLocation(child->Location().TopLeft(), 0);
  return 0;
}
}  // namespace

// --- CMenuItemData ---------------------------------------------------------------------------

CMenuItemData::CMenuItemData(CPopUpMenu* menu)
    : menu(menu),
      subMenu(nullptr),
      textImage(nullptr),
      secondTextImage(nullptr),
      indicator(nullptr),
      action(nullptr),
      highlight(nullptr),
      unhighlight(nullptr),
      hitTest(nullptr),
      armed(0),
      enabled(1),
      checked(0),
      callerOwned(0),
      beepWhenDisabled(1),
      userData0(0),
      userData1(0),
      userData2(0),
      userDataUser(0) {}

// --- life ------------------------------------------------------------------------------------

CPopUpMenu::CPopUpMenu(CElement* parent, long priority)
    : valid(0),
      persistent(0),
      active(1),
      parent(parent),
      subParent(nullptr),
      subParentEntry(nullptr),
      currentSubMenu(nullptr),
      currentSelection(nullptr),
      textColour(0x7E7E7E),
      highlightColour(0xFFFFFF),
      checkedColour(0x00FFFF),
      textOpacity(0.4f),
      highlightOpacity(0.8f),
      maxWidth(480),
      minWidth(30),
      maxHeight(600),
      popUpTime(250),
      hideTime(1500),
      bottomSpace(6),
      subMenuOffset(10, 10),
      doesFade(0),
      fadeTime(1.0f),
      textStyle(nullptr),
      secondTextStyle(nullptr),
      shadowPad(0),
      resourceEnv(nullptr),
      userData{0, 0, 0},
      modality(0),
      menuClose(nullptr),
      loadedStyles{nullptr, nullptr, nullptr, nullptr},
      container(nullptr) {
  // The container must be created and valid and the parent must be non-null. On any failure the
  // container ends up null and valid stays 0, so every method that checks the container does
  // nothing.
  container = new CCoElement(CElemCreate(kSmallRect, 0, 1, 0));
  if (!container) return;
  if (!container->IsValid() || !parent) {
    delete container;
    container = nullptr;
    return;
  }
  // User word 3 of the container holds the menu, so code that has only the container element can
  // get back to the menu.
  container->SetUserData(CExObject::kUserData3, reinterpret_cast<intptr_t>(this));
  container->SetWanted(kWantsButton | kWantsPointer | kWantsHeartbeat, 1);
  // Presses on the background are the menu's own, so they do not reach what lies below.
  container->SetButtonProcedure(zCUIPanel::EatsHitButton);
  container->SetHeartbeat(BackgroundDefaultHearbeatCbk);
  if (parent->AddDescendent(container, priority, 0, nullptr, CExSysCreation()) != 0) {
    delete container;
    container = nullptr;
    return;
  }
  // valid is set only after every step above has succeeded.
  valid = 1;
}

CPopUpMenu::~CPopUpMenu() { Destroy(); }

// Destroy can run twice, once called directly and once from the destructor. After the first run
// the container is null, so a second run only clears the styles, which are already null.
long CPopUpMenu::Destroy() {
  valid = 0;
  DumpTextStyles();
  if (!container) return 0;
  // Entries are taken from the front one at a time, so detaching a caller-owned entry shifts
  // nothing that is still to be visited.
  for (unsigned long n = Entries(); n > 0; --n) {
    CElement* entry = MenuEntry(0);
    if (!entry) break;
    CMenuItemData* record = GetMenuItemData(entry);
    // A caller-owned entry is detached without being destroyed (second argument 0), so the
    // caller's element outlives the menu.
    unsigned char keep = record && record->callerOwned;
    // The user word is cleared before the record is freed, so a surviving caller-owned entry never
    // points at freed memory.
    entry->SetUserData(CExObject::kUserData1, 0);
    delete record;
    if (keep)
      container->DestroyDescendent(entry, 0, 0);
    else
      container->DestroyDescendent(entry, 1, 0);
  }
  // An attached container is removed through its owner; one that never got an owner is deleted
  // directly.
  CElement* owner = container->Parent();
  if (owner)
    owner->DestroyDescendent(container, 1, 0);
  else
    delete container;
  container = nullptr;
  // The selected entry is gone, so a stale pointer must not remain.
  currentSelection = nullptr;
  return 0;
}

unsigned char CPopUpMenu::Visible() const { return container && container->Visible(); }

// --- entries ---------------------------------------------------------------------------------

CElement* CPopUpMenu::MenuEntry(long index) const {
  // An index that is negative or not below the element system's Used count gives null, and every
  // caller treats null as a missing entry.
  if (!container || index < 0) return nullptr;
  CElSystem* system = container->Descendency();
  if (!system || static_cast<unsigned long>(index) >= system->Used()) return nullptr;
  CElement* entry = nullptr;
  system->Element(static_cast<unsigned long>(index), entry);
  return entry;
}

unsigned long CPopUpMenu::Entries() const {
  // All children are counted, including a caller's entry whose record could not be made.
  CElSystem* system = container ? container->Descendency() : nullptr;
  return system ? system->Used() : 0;
}

CMenuItemData* CPopUpMenu::GetMenuItemData(CElement* entry) {
  // A null entry gives a null record, so MenuEntry's null passes straight through.
  return entry ? reinterpret_cast<CMenuItemData*>(entry->UserData(CExObject::kUserData1)) : nullptr;
}

CMenuItemData* CPopUpMenu::RecordAt(unsigned long index) const {
  return GetMenuItemData(MenuEntry(static_cast<long>(index)));
}

long CPopUpMenu::AddMenuItemData(CElement* entry) {
  // Any record already on the entry's user word 1 is overwritten, not freed.
  CMenuItemData* record = new CMenuItemData(this);
  if (!record) return kErrOutOfMemory;
  entry->SetUserData(CExObject::kUserData1, reinterpret_cast<intptr_t>(record));
  return 0;
}

CElement* CPopUpMenu::AppendEntryFromRecord(char* const record) {
  if (!container || !resourceEnv || !record) return nullptr;
  CElement* entry = nullptr;
  if (CElement::CreateFromRes(entry, *resourceEnv, record) != 0 || !entry) return nullptr;
  if (!entry->IsValid()) {
    delete entry;
    return nullptr;
  }
  long priority = 0;
  container->Priority(priority);
  // Each new entry's priority is the container's priority plus the count so far. For example, with
  // a container priority of 0x100 and 3 entries, the new entry gets 0x103.
  if (container->AddDescendent(entry, priority + static_cast<long>(Entries())) != 0) {
    delete entry;
    return nullptr;
  }
  AddMenuItemData(entry);
  return entry;
}

CElement* CPopUpMenu::AppendTextMenuItem(char* const record, char* text, char* text2, unsigned char fit) {
  CElement* entry = AppendEntryFromRecord(record);
  if (!entry) return nullptr;
  // Entries() - 1 is the entry just appended, since AppendEntryFromRecord adds it last.
  SetText(static_cast<long>(Entries()) - 1, text, text2, fit);
  SetDefaultCallbackState(static_cast<long>(Entries()) - 1, 1);
  // The entries are restacked and the container's height and width are reset after every text
  // entry.
  ResizeContainer();
  return entry;
}

long CPopUpMenu::AppendCustomMenuItem(char* const record) {
  // The answer is 0 whether or not an entry was made.
  AppendEntryFromRecord(record);
  return 0;
}

long CPopUpMenu::AppendCustomMenuItem(CElement* entry, long) {
  if (!container || !entry) return 0;
  long priority = 0;
  container->Priority(priority);
  if (container->AddDescendent(entry, priority + static_cast<long>(Entries())) != 0) return 0;
  // An entry without a record is treated as missing by every per-entry operation; the caller
  // still gets it back from Destroy, since only records mark entries as the menu's own.
  if (AddMenuItemData(entry) == 0) GetMenuItemData(entry)->callerOwned = 1;
  CiRect c = container->Location();
  // The margin is 8 pixels. For example, with a container left of 100 and an entry 150 wide, the
  // wanted right edge is 258.
  WidenFor(entry, c.left + entry->Location().Width() + 8);
  return 0;
}

long CPopUpMenu::AppendCustomItem(char* const record, char* text, CTxElement* style) {
  // A null or empty record name appends nothing and answers 0.
  if (!record || !*record) return 0;
  long status = AppendCustomMenuItem(record);
  if (status) return status;
  CElement* entry = MenuEntry(static_cast<long>(Entries()) - 1);
  CMenuItemData* data = GetMenuItemData(entry);
  if (!data) return 0;
  if (text && style) {
    // The given style is handed to SetTextStyles before SetText draws with the menu's textStyle.
    SetTextStyles(style, nullptr);
    SetText(static_cast<long>(Entries()) - 1, text, nullptr, 1);
    SetDefaultCallbackState(static_cast<long>(Entries()) - 1, 1);
  }
  // userData2 of the record points back to this menu, for both text and non-text custom items.
  data->userData2 = reinterpret_cast<intptr_t>(this);
  return 0;
}

void CPopUpMenu::DetachEntry(CElement* entry, unsigned char destroy) {
  // The selection is cleared first, so the menu never keeps a pointer to a removed entry. The
  // entry must be one the container holds.
  if (entry == currentSelection) currentSelection = nullptr;
  delete GetMenuItemData(entry);
  entry->SetUserData(CExObject::kUserData1, 0);
  container->DestroyDescendent(entry, destroy, 0);
}

void CPopUpMenu::RemoveAll(unsigned char destroy) {
  // Entry 0 is always taken, because each removal shifts the others forward; n only bounds the
  // loop.
  for (unsigned long n = Entries(); n > 0; --n) {
    CElement* entry = MenuEntry(0);
    if (!entry) break;
    DetachEntry(entry, destroy);
  }
}

void CPopUpMenu::RemoveEntry(long index, unsigned char destroy) {
  // An out-of-range index removes nothing.
  CElement* entry = MenuEntry(index);
  if (entry) DetachEntry(entry, destroy);
}

// --- texts -----------------------------------------------------------------------------------

CImElement* CPopUpMenu::CreateTextImel(char* const text, CiRect& r, C2Vector origin, CFoStyle* style,
                                       CImVector& colour, float opacity) {
  // The image has r's width and height. Both the element and the image are deleted on any failure,
  // so the answer is either complete or null.
  CImElement* element = new CImElement(CElemCreate(r, 1, 1, 0));
  if (!element) return nullptr;
  if (!element->IsValid()) {
    delete element;
    return nullptr;
  }
  CAppl* appl = CAppl::Appl();
  CImage* image = new CImage(CImCreation(appl ? appl->SpObjectsEnv() : nullptr, r.Width(), r.Height()),
                             CImParms(0, CImResRef(0l, 0), CSmRef(), CImage::StorageP, CSpoolSys::SSCFProc, 0x3FFFFFFF));
  if (!image || !image->IsValid()) {
    delete image;
    delete element;
    return nullptr;
  }
  element->SetImage(image, 0, 1, 1, 1, 0);
  element->SetImUseAlpha(1, 0);
  if (style && text) {
    CImVector saved = style->Color();
    unsigned char savedAlpha = style->Alpha();
    // The style is set to black, with opacity * 255 in the top byte, so the drawn pixels carry
    // only coverage. For example, 0.4 gives 102, which is 0x66000000; the colour is applied
    // afterwards by SetIVsRGB.
    style->SetColor(CImVector(static_cast<unsigned long>(static_cast<unsigned long>(opacity * 255.0f) << 24)));
    style->SetAlpha(1);
    style->Draw(text, origin, image);
    // The style's colour and alpha are restored, because the style object is shared with the other
    // entries.
    style->SetColor(saved);
    style->SetAlpha(savedAlpha);
  }
  image->SetIVsRGB(colour.Word);
  element->SetUserData(CExObject::kUserData3, 1);
  return element;
}

CImElement* CPopUpMenu::MakeEntryText(CElement* entry, char* const text, CTxElement* style, const CiRect& r,
                                      C2Vector& origin) {
  CiRect rect = r;
  // origin is an out-parameter, set to the style's logical origin (or 0, 0) so the caller can lay
  // out with the same origin the text was drawn at.
  origin = style ? style->TxLogicalOrigin() : C2Vector(0.0f, 0.0f);
  CImElement* image = CreateTextImel(text, rect, origin, style ? style->TxStyle() : nullptr, textColour, textOpacity);
  if (!image) return nullptr;
  if (entry->AddDescendent(image, kChildPriority) != 0) {
    delete image;
    return nullptr;
  }
  return image;
}

void CPopUpMenu::WidenFor(CElement*, long wantedRight) {
  // The container only ever grows here; a narrower wanted edge leaves it unchanged. The entry
  // argument is not used.
  CiRect c = container->Location();
  if (wantedRight <= c.right) return;
  c.right = wantedRight;
  container->SetLocation(c, 1);
}

long CPopUpMenu::SetText(long index, char* const text, char* const text2, unsigned char fit) {
  CElement* entry = MenuEntry(index);
  CMenuItemData* record = GetMenuItemData(entry);
  // A missing entry or record answers kErrOutOfMemory, the same code used for allocation failures.
  // A null text changes nothing and answers 0.
  if (!entry || !record) return kErrOutOfMemory;
  if (!text) return 0;
  if (record->textImage) entry->DestroyDescendent(record->textImage, 1, 0);
  record->textImage = nullptr;
  CFoStyle* font = textStyle ? textStyle->TxStyle() : nullptr;
  // The text is measured with the font at (10, 0); without a text style the bounds are empty, with
  // width 0.
  CiRect bounds = font ? font->Bounds(text, C2Vector(10.0f, 0.0f)) : CiRect(0);
  CiRect e = entry->Location();
  C2Vector origin = textStyle ? textStyle->TxLogicalOrigin() : C2Vector(0.0f, 0.0f);
  // The rectangle has top 0 and left 0, a bottom of the entry height plus origin.y, and a right of
  // the text width plus origin.x.
  CiRect r(0, 0, static_cast<long>(e.Height() + origin.y), static_cast<long>(bounds.Width() + origin.x));
  record->textImage = MakeEntryText(entry, text, textStyle, r, origin);
  if (!record->textImage) return kErrOutOfMemory;
  record->textImage->SetImOpacity(textOpacity, 0);
  long reserve = 0;
  if (text2) {
    if (record->secondTextImage) entry->DestroyDescendent(record->secondTextImage, 1, 0);
    record->secondTextImage = nullptr;
    C2Vector origin2 = secondTextStyle ? secondTextStyle->TxLogicalOrigin() : C2Vector(0.0f, 0.0f);
    // The second text gets a fixed box of origin2.x + 40 pixels, and those 40 pixels are reserved
    // in the wanted width below.
    CiRect r2(0, 0, e.Height(), static_cast<long>(origin2.x + 40.0f));
    CTxElement* saved = textStyle;
    record->secondTextImage = MakeEntryText(entry, text2, secondTextStyle, r2, origin2);
    textStyle = saved;
    if (!record->secondTextImage) return kErrOutOfMemory;
    CPositioner* positioner = new CPositioner(RightEdgePositioner(-18.0f, 0.0f, 0.0f));
    if (positioner) record->secondTextImage->SetPositioner(positioner, 1);
    record->secondTextImage->SetLocation(record->secondTextImage->Location().TopLeft(), 0);
    record->secondTextImage->SetImOpacity(textOpacity, 1);
    reserve = 40;
  }
  CiRect c = container->Location();
  // With fit, the width follows the text. For example, a left of 0, origin.x 12, shadowPad 2, a
  // text width of 100 and a reserve of 40 give 0 + 12 + 2 + 100 + 40 + 8 = 162. Without fit, the
  // width follows the entry's own width.
  long wanted = fit ? c.left + static_cast<long>(origin.x) + static_cast<long>(shadowPad) + bounds.Width() + reserve + 8
                    : c.left + e.Width() + 8;
  WidenFor(entry, wanted);
  return 0;
}

long CPopUpMenu::LoadTextStyles(char* const a, char* const b, char* const c, char* const d) {
  // A null name leaves that slot as it was. Loading stops at the first failure, leaving that slot
  // null and the later slots untouched.
  char* const names[4] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) {
    if (!names[i]) continue;
    delete loadedStyles[i];
    loadedStyles[i] = LoadTxEl(names[i], resourceEnv);
    if (!loadedStyles[i]) return kErrOutOfMemory;
  }
  return 0;
}

long CPopUpMenu::DumpTextStyles() {
  // All four loaded styles are freed; Destroy calls this first.
  for (CTxElement*& style : loadedStyles) {
    delete style;
    style = nullptr;
  }
  return 0;
}

CTxElement* CPopUpMenu::LoadTxEl(char* const name, CResourceEnv* env) {
  if (!name || !env) return nullptr;
  CTxElement* style = new CTxElement(CElemCreate(kSmallRect, 1, 1, 0));
  if (!style) return nullptr;
  // Validity is checked both before and after SetupFromRes, since reading the record can leave the
  // element invalid.
  if (!style->IsValid() || style->SetupFromRes(*env, name) != 0 || !style->IsValid()) {
    delete style;
    return nullptr;
  }
  return style;
}

// --- indicators ------------------------------------------------------------------------------

CImElement* CPopUpMenu::MakeIndicator(CElement*, const char* record) {
  // Without a resource environment no indicator can be read, and the answer is null.
  if (!resourceEnv) return nullptr;
  CImElement* image = new CImElement(CElemCreate(kSmallRect, 1, 1, 0));
  if (!image) return nullptr;
  if (!image->IsValid() || image->SetupFromRes(*resourceEnv, record) != 0 || !image->IsValid()) {
    delete image;
    return nullptr;
  }
  return image;
}

long CPopUpMenu::AttachSubmenu(CPopUpMenu* sub, unsigned long index, char* const arrow, long arrowY) {
  CElement* entry = MenuEntry(static_cast<long>(index));
  CMenuItemData* record = GetMenuItemData(entry);
  if (!record) return kErrOutOfMemory;
  record->subMenu = sub;
  if (sub) {
    // The link goes both ways, so the sub-menu knows its parent menu and the entry it hangs from.
    sub->subParent = this;
    sub->subParentEntry = entry;
  }
  // An entry has one indicator slot, shared by the arrow and SetChecked's check mark, so an
  // existing one is replaced.
  if (record->indicator) entry->DestroyDescendent(record->indicator, 1, 0);
  record->indicator = MakeIndicator(entry, arrow ? arrow : "right arrow");
  if (!record->indicator) return kErrOutOfMemory;
  long status = AddPositioned(entry, record->indicator, RightEdgePositioner(-22.0f, static_cast<float>(arrowY), 0.5f));
  // On failure the arrow has already been deleted or hosted by AddPositioned, so only the record's
  // pointer is cleared.
  if (status) record->indicator = nullptr;
  return status;
}

unsigned char CPopUpMenu::IsChecked(long index) const {
  // An index out of range or an entry without a record reads as unchecked.
  if (index < 0 || static_cast<unsigned long>(index) >= Entries()) return 0;
  CMenuItemData* record = RecordAt(static_cast<unsigned long>(index));
  return record ? record->checked : 0;
}

void CPopUpMenu::SetChecked(long index, unsigned char on) {
  if (index < 0 || static_cast<unsigned long>(index) >= Entries()) return;
  CElement* entry = MenuEntry(index);
  CMenuItemData* record = GetMenuItemData(entry);
  // A disabled entry ignores the call and keeps its mark as it was.
  if (!record || !record->enabled) return;
  // The check mark is made once, on first use, and later calls only show or hide it. When the slot
  // already holds a sub-menu arrow, that arrow is shown or hidden instead.
  if (!record->indicator) {
    CImElement* check = MakeIndicator(entry, "check");
    if (!check) return;
    if (entry->AddDescendent(check, kChildPriority) != 0) {
      delete check;
      return;
    }
    CiRect placed = check->Location();
    long height = placed.Height();
    long bottom = entry->LocalLocation().bottom;
    // The mark is moved 5 pixels right of its resource position, ending at the entry's bottom in
    // the entry's local coordinates.
    check->SetLocation(CiRect(bottom - height - 3, placed.left + 5, bottom, placed.left + 5 + placed.Width()), 0);
    record->indicator = check;
  }
  record->checked = on;
  if (on)
    record->indicator->Show(0);
  else
    record->indicator->Hide(0);
}

// --- per entry -------------------------------------------------------------------------------

void CPopUpMenu::SetDefaultCallbackState(long index, unsigned char on) {
  CElement* entry = MenuEntry(index);
  if (!entry) return;
  // Switching off clears both procedures but leaves the wanted flags set.
  entry->SetHeartbeatProcedure(on ? MenuDefaultHeartbeatCbk : nullptr);
  entry->SetButtonProcedure(on ? MenuDefaultButtonDownCbk : nullptr);
  if (on) entry->SetWanted(kWantsButton | kWantsHeartbeat, 1);
}

long CPopUpMenu::SetButton(long index, long (*proc)(CElement*, CElement*&, const C2iVector&, CPlatformData&)) {
  CElement* entry = MenuEntry(index);
  // A bad index answers kErrOutOfMemory, and the procedure is installed without any check.
  if (!entry) return kErrOutOfMemory;
  entry->SetButtonProcedure(proc);
  return 0;
}

long CPopUpMenu::SetHeartbeat(long index, long (*proc)(CElement*, const C2iVector&)) {
  CElement* entry = MenuEntry(index);
  if (!entry) return kErrOutOfMemory;
  entry->SetHeartbeatProcedure(proc);
  return 0;
}

void CPopUpMenu::SetEntryVisible(long index, unsigned char show) {
  CElement* entry = MenuEntry(index);
  if (!entry) return;
  if (show)
    entry->Show(1);
  else
    entry->Hide(1);
}

long CPopUpMenu::SetMenuAction(unsigned long index, MenuActionProc action, unsigned char all) {
  if (!container || !container->Descendency()) return kErrOutOfMemory;
  if (all) {
    // With all set, index is ignored and every entry that has a record gets the action.
    for (unsigned long i = 0; i < Entries(); ++i)
      if (CMenuItemData* record = RecordAt(i)) record->action = action;
    return 0;
  }
  CMenuItemData* record = RecordAt(index);
  if (!record) return kErrOutOfMemory;
  record->action = action;
  return 0;
}

long CPopUpMenu::SetCustomHighlighting(unsigned long index, MenuHighlightProc highlight,
                                       MenuHighlightProc unhighlight, MenuHitTestProc hitTest, unsigned char all) {
  if (!container || !container->Descendency()) return kErrOutOfMemory;
  // With all set, the range is every entry; otherwise it is just index.
  unsigned long first = all ? 0 : index, last = all ? Entries() : index + 1;
  if (!all && !RecordAt(index)) return kErrOutOfMemory;
  for (unsigned long i = first; i < last; ++i) {
    CMenuItemData* record = RecordAt(i);
    if (!record) continue;
    // A null procedure keeps the existing one, so this call can add or replace procedures but
    // never clear them.
    if (highlight) record->highlight = highlight;
    if (unhighlight) record->unhighlight = unhighlight;
    if (hitTest) record->hitTest = hitTest;
  }
  return 0;
}

void CPopUpMenu::SetEnabled(unsigned long index, unsigned char on) {
  CMenuItemData* record = RecordAt(index);
  if (!record) return;
  record->enabled = on;
  // A disabled entry shows its texts at half the text opacity; for example, 0.4 becomes 0.2.
  float opacity = on ? textOpacity : textOpacity * 0.5f;
  if (record->textImage) record->textImage->SetImOpacity(opacity, 1);
  if (record->secondTextImage) record->secondTextImage->SetImOpacity(opacity, 1);
}

void CPopUpMenu::SetTextColor(unsigned long index, CImVector colour) {
  CMenuItemData* record = RecordAt(index);
  if (!record || !record->textImage) return;
  // Only the first text is recoloured; the second text keeps its colour. The entry is invalidated
  // so it redraws.
  if (record->textImage->Image()) record->textImage->Image()->SetIVsRGB(colour.Word);
  MenuEntry(static_cast<long>(index))->Invalidated(1);
}

void CPopUpMenu::SetTextOpacity(unsigned long index, float opacity) {
  CMenuItemData* record = RecordAt(index);
  if (!record || !record->textImage) return;
  // Only the first text's opacity is changed.
  record->textImage->SetImOpacity(opacity, 0);
  MenuEntry(static_cast<long>(index))->Invalidated(1);
}

// The setters ignore an out-of-range index, and the getters below answer 0 for one, so a stored 0
// cannot be told apart from a missing entry.
void CPopUpMenu::SetUserData0(unsigned long index, intptr_t v) { if (CMenuItemData* r = RecordAt(index)) r->userData0 = v; }
void CPopUpMenu::SetUserData1(unsigned long index, intptr_t v) { if (CMenuItemData* r = RecordAt(index)) r->userData1 = v; }
void CPopUpMenu::SetUserData2(unsigned long index, intptr_t v) { if (CMenuItemData* r = RecordAt(index)) r->userData2 = v; }
void CPopUpMenu::SetUserDataUser(unsigned long index, intptr_t v) {
  if (CMenuItemData* r = RecordAt(index)) r->userDataUser = v;
}
intptr_t CPopUpMenu::UserData0(unsigned long index) const { CMenuItemData* r = RecordAt(index); return r ? r->userData0 : 0; }
intptr_t CPopUpMenu::UserData1(unsigned long index) const { CMenuItemData* r = RecordAt(index); return r ? r->userData1 : 0; }
intptr_t CPopUpMenu::UserData2(unsigned long index) const { CMenuItemData* r = RecordAt(index); return r ? r->userData2 : 0; }
intptr_t CPopUpMenu::UserDataUser(unsigned long index) const {
  CMenuItemData* r = RecordAt(index);
  return r ? r->userDataUser : 0;
}

// --- layout and placement --------------------------------------------------------------------

long CPopUpMenu::ResizeContainer() {
  if (!container) return 0;
  std::vector<CElement*> entries;
  std::vector<long> heights;
  for (unsigned long i = 0; i < Entries(); ++i) {
    CElement* entry = MenuEntry(static_cast<long>(i));
    if (!entry) continue;
    entries.push_back(entry);
    heights.push_back(entry->Location().Height());
  }
  std::vector<long> tops(entries.size());
  // Using the heights 20, 700 and 20 from StackEntries, with maxHeight 600 and bottomSpace 6, the
  // bottom is the top plus 654.
  long y = CMenuLayout::StackEntries(heights.data(), static_cast<unsigned long>(entries.size()), maxHeight, tops.data());
  // Each entry is moved to x = 0 at its stacked top.
  for (size_t i = 0; i < entries.size(); ++i) entries[i]->SetLocation(C2iVector(0, tops[i]), 0);
  CiRect c = container->Location();
  c.bottom = c.top + y + static_cast<long>(bottomSpace);
  // The width is clamped between minWidth and maxWidth, so text entries wider than maxWidth are
  // cut.
  c.SetWidth(CMenuLayout::ClampWidth(c.Width(), minWidth, maxWidth));
  container->SetLocation(c, 0);
  return 0;
}

// A menu without a container reports an empty rectangle.
void CPopUpMenu::Location(CiRect& r) const { r = container ? container->Location() : CiRect(0); }

void CPopUpMenu::SetLocation(C2iVector p, unsigned char keepInside, unsigned char flip) {
  if (!container) return;
  CiRect c = container->Location();
  if (!keepInside) {
    // Without keepInside, p moves the menu by an offset rather than setting its position.
    c.Offset(p);
    container->SetLocation(c, 1);
    return;
  }
  CAppl* appl = CAppl::Appl();
  // The bounds are the parent's location, falling back to the desktop when there is no parent and
  // to an empty rectangle when there is no application.
  CiRect bounds = parent ? parent->Location() : (appl ? appl->CorvixDesktop() : CiRect(0));
  container->SetLocation(CMenuLayout::PlaceMenu(p, c.Diagonal(), bounds, flip), 1);
}

long CPopUpMenu::SetSubMenuLocation(CElement* entry) {
  CMenuItemData* record = GetMenuItemData(entry);
  CPopUpMenu* sub = record ? record->subMenu : nullptr;
  if (!sub || !sub->container || !container) return 0;
  // The entry is taken to desktop coordinates through the container. The placed rectangle is then
  // converted into the sub-menu's parent coordinates.
  CiRect entryOnDesktop = container->LocalToCorvixDesktop(entry->Location());
  CAppl* appl = CAppl::Appl();
  CiRect bounds = parent ? parent->Location() : (appl ? appl->CorvixDesktop() : CiRect(0));
  CiRect placed = CMenuLayout::PlaceSubMenu(entryOnDesktop, sub->container->Location().Diagonal(),
                                            sub->subMenuOffset, bounds);
  CElement* subParentElement = sub->container->Parent();
  if (subParentElement) placed = subParentElement->CorvixDesktopToLocal(placed);
  sub->container->SetLocation(placed, 1);
  return 0;
}

long CPopUpMenu::OpenResFile(char* const folder, char* const file, CResourceEnv*& env) {
  env = nullptr;
  char path[128];
  // The path is folder followed by file; a missing part counts as empty.
  int length = std::snprintf(path, sizeof path, "%s%s", folder ? folder : "", file ? file : "");
  // A path longer than 127 characters fails rather than being cut short.
  if (length < 0 || length >= static_cast<int>(sizeof path)) return kErrFailedCreation;
  CAppl* appl = CAppl::Appl();
  if (!appl) return kErrFailedCreation;
  CFileSp fsp;
  // The path is resolved relative to the application, and a failure status is passed on with env
  // left null.
  long status = appl->ResolveApplRelative(path, fsp);
  if (status) return status;
  env = new CResourceEnv(fsp, CFile::kPermRead, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                         CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 1, CSpoolSys::MRCFProc,
                         0x3FFFFFFF, 0);
  if (env && env->IsValid()) return 0;
  // An environment that did not open is not handed out: callers keep it in shared statics.
  delete env;
  env = nullptr;
  return kErrFailedCreation;
}
