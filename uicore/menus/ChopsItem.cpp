/*
 * Manages the chops selector: a button in a group element that opens a pop-up menu of chops and
 * keeps one entry checked. Each live selector is listed in a registry. The button's procedure
 * reads the selector pointer from the button's user data and checks it against the registry before
 * use, so a press after the selector is deleted does nothing. Setup must run before the button or
 * DoChops act.
 */
#include "uicore/menus/ChopsItem.h"

#include <algorithm>
#include <vector>

#include "core/runtime/resources/IxText.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/Element.h"
#include "uicore/menus/PopupItem.h"

namespace {
std::vector<const zCChopsItem*>& LiveSelectors() {
  // Function-local static, so the registry exists before any selector registers.
  static std::vector<const zCChopsItem*> live;
  return live;
}
}  // namespace

zCChopsItem::zCChopsItem() : element(nullptr), popupItem(nullptr), valid(1), setUp(0), currentChop(0) {
  LiveSelectors().push_back(this);
}

zCChopsItem::zCChopsItem(const zCChopsItem& other) : CBaseObject(other) { CORVIX_ILLEGAL_COPY(zCChopsItem); }

zCChopsItem& zCChopsItem::operator=(const zCChopsItem&) {
  CORVIX_ILLEGAL_ASSIGN(zCChopsItem);
  return *this;
}

zCChopsItem::~zCChopsItem() {
  std::vector<const zCChopsItem*>& live = LiveSelectors();
  // Removing the selector from the registry first makes IsAlive reject this pointer, which the
  // button may still hold.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  delete popupItem;
  popupItem = nullptr;
  valid = 0;
  setUp = 0;
}

unsigned char zCChopsItem::IsAlive(const zCChopsItem* selector) {
  const std::vector<const zCChopsItem*>& live = LiveSelectors();
  return selector && std::find(live.begin(), live.end(), selector) != live.end();
}

long zCChopsItem::Setup(CElement* group) {
  if (!group) return kErrInvalidParameter;
  // A group without descendants has them built before the button is searched for.
  if (!group->Descendency()) {
    long status = group->ConstructDescendents(1, 1);
    if (status) return status;
  }
  element = group;
  CElement* button = nullptr;
  err_ = group->FindByPathName("chops button", button);
  // A lookup that succeeds but finds nothing is reported as a wrong type.
  if (!err_ && !button) err_ = kErrUnexpectedType;
  if (err_) return err_;
  button->SetButtonProcedure(ChopsButton);
  button->SetUserData(CExObject::kUserData0, reinterpret_cast<intptr_t>(this));
  // Running Setup again replaces the previous pop-up.
  delete popupItem;
  popupItem = new zCPopupItem();
  CResourceEnv* env = nullptr;
  // The pop-up gets its entries and action only when the button's resource environment has valid
  // "chops popup" texts; otherwise Setup still marks the selector set up and answers 0.
  if (popupItem && button->LastSetupResEnv(env) == 0 && env) {
    CIxText texts(*env, "chops popup", 0);
    if (texts.IsValid()) {
      popupItem->Setup(button, group->Parent(), &texts, 0);
      popupItem->SetActionProc(ChopsSelectProc, 0);
    }
  }
  setUp = 1;
  return 0;
}

long zCChopsItem::ChopsButton(CElement* button, CElement*& target, const C2iVector&, CPlatformData&) {
  zCChopsItem* selector = reinterpret_cast<zCChopsItem*>(button->UserData(CExObject::kUserData0));
  if (!IsAlive(selector) || !selector->valid) return 0;
  target = button;
  if (selector->setUp && selector->popupItem) selector->popupItem->HandleMenu();
  return 0;
}

long zCChopsItem::DoChops(CImElement*) {
  if (!setUp || !popupItem) return kErrUnexpectedStatus;
  popupItem->HandleMenu();
  return 0;
}

void zCChopsItem::SetCurrentChop(unsigned long index) {
  if (!popupItem) return;
  // Unchecks the previous entry before checking the new one, so at most one entry is checked when
  // indices differ.
  popupItem->SetChecked(currentChop, 0);
  popupItem->SetChecked(index, 1);
  currentChop = index;
}

// The choice is posted as the pop-up item's own choices are: its receiver may delete the
// selector, and with it the menu whose entry is still being handled.
void zCChopsItem::ChopsSelectProc(void* entry) { zCPopupItem::SelectProc(entry); }
