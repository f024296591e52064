// The behaviour of CPopUpMenu: highlight, sub-menu timing, choosing, showing, hiding and closing.
// A chosen entry blinks and its menu closes before the entry's action runs, and nothing of the
// menu is touched after the action: an action may delete the menu or its owner.
#include "core/application/Appl.h"
#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixSys.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/ImageElement.h"
#include "uicore/menus/MenuLayout.h"
#include "uicore/menus/PopUpMenu.h"

namespace {
// A press arms an entry only once the menu has been open longer than this, so the press that
// opened the menu does not choose on its release. Held at 300 ms nothing is armed; held at 600 ms
// the entry under the pointer is armed and the release chooses it.
const unsigned long kArmAfterMilliSeconds = 500;

// Reads 0 when there is no application object, so callbacks then behave as if no button were down.
unsigned char EitherButtonDown() {
  CAppl* appl = CAppl::Appl();
  return appl ? appl->EitherButtonDown() : 0;
}

unsigned char AnyButtonHeld() {
  CAppl* appl = CAppl::Appl();
  return appl ? appl->ButtonStillDown() : 0;
}

// The colour reaches only an element that has an image, but the opacity is set whenever the
// element exists.
void Recolour(CImElement* image, CImVector colour, float opacity) {
  if (!image) return;
  if (image->Image()) image->Image()->SetIVsRGB(colour.Word);
  image->SetImOpacity(opacity, 0);
}
}  // namespace

// A menu reacts only while its container is shown and the application lets its modality level take
// input.
unsigned char CPopUpMenu::CanReact() const {
  if (!container || !container->Visible()) return 0;
  CAppl* appl = CAppl::Appl();
  return appl && appl->CanActivate(modality);
}

void CPopUpMenu::RecolourTexts(CMenuItemData* record, CImVector colour, float opacity) {
  Recolour(record->textImage, colour, opacity);
  Recolour(record->secondTextImage, colour, opacity);
}

// CheckForPopup runs before currentSelection changes, so for a newly entered entry it sees a
// different selection and restarts the sub-menu timer. Later heartbeats on the same entry then
// measure how long it has stayed highlighted. The old selection is cleared through its own
// unhighlight hook when it has one.
long CPopUpMenu::DoHighlight(CElement* entry) {
  if (!entry) return 0;
  CheckForPopup(entry);
  if (entry == currentSelection) return 0;
  if (currentSelection) {
    CMenuItemData* current = GetMenuItemData(currentSelection);
    if (current && current->unhighlight)
      current->unhighlight(currentSelection);
    else
      UnHighlight(currentSelection);
  }
  if (CMenuItemData* record = GetMenuItemData(entry)) RecolourTexts(record, highlightColour, highlightOpacity);
  currentSelection = entry;
  entry->Invalidated(1);
  return 0;
}

long CPopUpMenu::UnHighlight(CElement* entry) {
  if (!entry) return 0;
  if (CMenuItemData* record = GetMenuItemData(entry)) RecolourTexts(record, textColour, textOpacity);
  if (currentSelection == entry) currentSelection = nullptr;
  entry->Invalidated(1);
  return 0;
}

// An open sub-menu that belongs to this entry is kept alive by resetting its hide timer instead of
// being reopened.
void CPopUpMenu::CheckForPopup(CElement* entry) {
  CMenuItemData* record = GetMenuItemData(entry);
  if (!record) return;
  if (currentSubMenu && currentSubMenu == record->subMenu) {
    currentSubMenu->ResetHideTimer();
    return;
  }
  if (!record->subMenu) return;
  if (entry != currentSelection) {
    popTimer.Restart();
    return;
  }
  // With popUpTime 200, the sub-menu opens on the first heartbeat after the entry has been current
  // for more than 200 ms. Any other open sub-menu is hidden at once first.
  if (popTimer.AgeMilliSeconds() <= popUpTime) return;
  if (currentSubMenu) currentSubMenu->SetVisible(0, 1);
  SetSubMenuLocation(entry);
  record->subMenu->SetVisible(1, 0);
  currentSubMenu = record->subMenu;
}

// Gives every entry the same armed value.
void CPopUpMenu::ClearButtonDowns(unsigned char v) {
  for (unsigned long i = 0; i < Entries(); ++i)
    if (CMenuItemData* record = RecordAt(i)) record->armed = v;
}

// Busy-waits for kBlinkMicroSeconds, writing a grey level from BlinkLevel into the three low
// colour bytes. Only the R components of the highlight and text colours feed it. The normal text
// colour is restored afterwards.
void CPopUpMenu::BlinkThatMother(CMenuItemData* record) {
  CImElement* text = record ? record->textImage : nullptr;
  if (!text || !text->Image()) return;
  long hi = static_cast<long>(highlightColour.R_()), lo = static_cast<long>(textColour.R_());
  unsigned long start = CMenuClock::MicroSeconds();
  for (;;) {
    unsigned long elapsed = CMenuClock::MicroSeconds() - start;
    if (elapsed >= CMenuLayout::kBlinkMicroSeconds) break;
    long level = CMenuLayout::BlinkLevel(elapsed * 0.000001f, hi, lo);
    text->Image()->SetIVsRGB(0xFF000000ul + static_cast<unsigned long>(level) * 0x010101ul);
    text->Invalidated(1);
  }
  text->Image()->SetIVsRGB(textColour.Word);
  text->Invalidated(1);
}

// A choice in a sub-menu hides the chain from its parent down, since hiding a menu also hides its
// current sub-menu.
void CPopUpMenu::HideMenuOrSubParent() {
  if (subParent)
    subParent->SetVisible(0, 1);
  else
    SetVisible(0, 1);
}

// A disabled entry with an action only hides its menu, beeping when asked. A disabled entry
// without an action still blinks and hides but runs nothing. The action is read before the menu is
// hidden.
void CPopUpMenu::Choose(CElement* entry, CMenuItemData* record) {
  if (!record->enabled) {
    if (record->action && record->beepWhenDisabled) CorvixBeep_();
    if (record->action) {
      SetVisible(0, 1);
      return;
    }
  }
  MenuActionProc action = record->enabled ? record->action : nullptr;
  BlinkThatMother(record);
  HideMenuOrSubParent();
  // Last: the action may delete this menu.
  if (action) action(entry);
}

// The sub-menu's location is in its parent's coordinates, so both that location and the point are
// moved to desktop coordinates before the test.
unsigned char CPopUpMenu::InsideOpenSubMenu(CPopUpMenu* menu, CElement* entry, const C2iVector& point) {
  CPopUpMenu* sub = menu->currentSubMenu;
  if (!sub || !sub->container) return 0;
  CElement* subParentElement = sub->container->Parent();
  CiRect subArea = subParentElement ? subParentElement->LocalToCorvixDesktop(sub->container->Location())
                                    : sub->container->Location();
  return subArea.InOpenR(entry->LocalToCorvixDesktop(point));
}

long CPopUpMenu::MenuDefaultHeartbeatCbk(CElement* entry, const C2iVector& point) {
  CMenuItemData* record = GetMenuItemData(entry);
  CPopUpMenu* menu = record ? record->menu : nullptr;
  if (!menu || !menu->CanReact()) return 0;
  if (!menu->active) {
    menu->SetVisible(0, 1);
    return 0;
  }
  unsigned char inside = entry->LocalLocation().InOpenR(point);
  if (record->hitTest) inside = inside && record->hitTest(entry, point);
  // Tested before the outside case, so that moving from an entry into its open sub-menu keeps the
  // entry highlighted and armed.
  if (InsideOpenSubMenu(menu, entry, point)) return 0;
  if (!inside) {
    record->armed = 0;
    if (menu->currentSelection == entry) {
      if (record->unhighlight)
        record->unhighlight(entry);
      else
        menu->UnHighlight(entry);
    }
    return 0;
  }
  unsigned char buttonDown = EitherButtonDown();
  if (buttonDown && menu->openTimer.AgeMilliSeconds() > kArmAfterMilliSeconds) record->armed = 1;
  if (record->enabled) {
    if (record->highlight)
      record->highlight(entry);
    else
      menu->DoHighlight(entry);
  }
  // Choosing happens on release: a heartbeat with no button down over an armed entry chooses it,
  // and a disabled one goes through Choose's disabled path.
  if (buttonDown || !record->armed) return 0;
  menu->Choose(entry, record);
  return 0;
}

// A press chooses at once, except on entries with a sub-menu, which are only armed. A press on a
// disabled entry closes the menu.
long CPopUpMenu::MenuDefaultButtonDownCbk(CElement* entry, CElement*& target, const C2iVector&, CPlatformData&) {
  CMenuItemData* record = GetMenuItemData(entry);
  CPopUpMenu* menu = record ? record->menu : nullptr;
  if (!menu) return 0;
  if (!menu->active) {
    if (menu->Visible()) menu->SetVisible(0, 1);
    return 0;
  }
  target = entry;
  if (!record->enabled) {
    if (record->beepWhenDisabled) CorvixBeep_();
    menu->SetVisible(0, 1);
    return 0;
  }
  record->armed = 1;
  if (record->subMenu) return 0;
  menu->Choose(entry, record);
  return 0;
}

long CPopUpMenu::BackgroundDefaultHearbeatCbk(CCoElement* container, const C2iVector& point) {
  // The container's third user slot holds the menu it belongs to.
  CPopUpMenu* menu = reinterpret_cast<CPopUpMenu*>(container->UserData(CExObject::kUserData3));
  if (!menu || !menu->CanReact()) return 0;
  if (!menu->active) {
    menu->SetVisible(0, 1);
    return 0;
  }
  // A button held over a top-level menu keeps it from timing out.
  if (EitherButtonDown() && !menu->subParent) menu->ResetHideTimer();
  unsigned char inside = container->LocalLocation().InOpenR(point);
  // While the pointer is inside a sub-menu, the parent entry that opened it stays highlighted.
  if (inside && menu->subParent) menu->subParent->DoHighlight(menu->subParentEntry);
  menu->CloseIfOutside(point);
  return 0;
}

// Returns 1 when it hid something. A top-level menu also closes when no button is down and it has
// been open longer than hideTime; otherwise closing waits until the pointer has been outside for
// longer than hideTime. A sub-menu whose pointer is back over its parent hides only itself;
// anywhere else the parent is hidden, which takes the sub-menu with it.
unsigned char CPopUpMenu::CloseIfOutside(const C2iVector& point) {
  if (!container) return 0;
  if (container->LocalLocation().InOpenR(point) || currentSubMenu) {
    hideTimer.Restart();
    return 0;
  }
  CAppl* appl = CAppl::Appl();
  unsigned char buttonDown = appl ? appl->ButtonDown() : 0;
  unsigned char openTooLong = !buttonDown && !subParent && openTimer.AgeMilliSeconds() > hideTime;
  if (!openTooLong && hideTimer.AgeMilliSeconds() <= hideTime) return 0;
  if (!subParent) {
    SetVisible(0, 1);
    return 1;
  }
  CElement* subParentElement = subParent->container ? subParent->container->Parent() : nullptr;
  CiRect parentArea = subParent->container ? subParent->container->Location() : CiRect(0);
  if (subParentElement) parentArea = subParentElement->LocalToCorvixDesktop(parentArea);
  if (parentArea.InOpenR(container->LocalToCorvixDesktop(point)))
    SetVisible(0, 1);
  else
    subParent->SetVisible(0, 1);
  return 1;
}

// Showing arms every entry only when no button is held. Hiding with now 0 waits until the hide
// timer passes hideTime. A persistent menu drops its selection and sub-menu but stays shown and
// active. Otherwise the menu becomes inactive, and with doesFade the container is not hidden here
// and only menuClose is called.
void CPopUpMenu::SetVisible(unsigned char show, unsigned char now) {
  if (!container) return;
  if (show) {
    active = 1;
    if (!container->Visible()) container->Show(1);
    ClearButtonDowns(AnyButtonHeld() ? 0 : 1);
    hideTimer.Restart();
    openTimer.Restart();
    return;
  }
  if (!now && hideTimer.AgeMilliSeconds() <= hideTime) return;
  if (currentSubMenu) currentSubMenu->SetVisible(0, 1);
  currentSubMenu = nullptr;
  if (currentSelection) UnHighlight(currentSelection);
  currentSelection = nullptr;
  // Detaches from the parent, so the parent no longer treats this menu as its open sub-menu.
  if (subParent && subParent->currentSubMenu == this) subParent->currentSubMenu = nullptr;
  if (persistent) {
    ClearButtonDowns(0);
    hideTimer.Restart();
    openTimer.Restart();
    return;
  }
  active = 0;
  if (!container->Visible()) return;
  if (!doesFade) container->Hide(1);
  if (menuClose) menuClose(container);
}
