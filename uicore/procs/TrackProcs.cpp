// Element procedures without an element kind: notify buttons, tracking, dragging, links, pop-up
// buttons and the pointer procedure that keeps heartbeats to the element under the pointer.
#include "core/application/Appl.h"
#include "core/application/Modality.h"
#include "core/application/ReceiverData.h"
#include "core/runtime/status/CorvixStatus.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/input/UIInput.h"

namespace {

// The axis values are bits: kBoth covers both movement components.
enum EAxes { kHorizontal = 1, kVertical = 2, kBoth = 3 };

long Raise(CElement* el, zCUIMsg::EUIMsgType type, const C2iVector& xy0, const C2iVector& xy1) {
  zCUIMsg msg(type, el, xy0, xy1, zCUIMsg::kNoFlags);
  return el->Notification(msg, el);
}

void PointerHeart() {
  if (CAppl::Appl()) CAppl::Appl()->PointerHeart(0);
}

// The pointer is hidden and put back at the start after every move. Each tracking delta is the
// motion since the last reset, and tracking is sent on every idle pass, zero when nothing moved.
long TrackVirtual(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd, int axes,
                  bool honourCancel) {
  const C2iVector start = pd.PointerLoc();
  CPointerHider hider;
  PointerHeart();
  // Only HTrackVirtual passes honourCancel, so the other two keep tracking after a cancel.
  if (Raise(el, zCUIMsg::kBeginTrack, start, local) == kErrCancelled && honourCancel) return 0;
  while (zCUIInput::ButtonStillDown()) {
    const C2iVector p = zCUIInput::PointerLoc();
    const C2iVector d((axes & kHorizontal) ? p.x - start.x : 0, (axes & kVertical) ? p.y - start.y : 0);
    if (d.x || d.y) {
      zCUIInput::SetPointerLoc(start);
      Raise(el, zCUIMsg::kTracking, C2iVector(0, 0), d);
    } else {
      Raise(el, zCUIMsg::kTracking, C2iVector(0, 0), C2iVector(0, 0));
    }
    zCUIInput::Idle();
  }
  Raise(el, zCUIMsg::kEndTrack, start, local);
  // The pointer reappears at the press point of the element, wherever it went while hidden.
  zCUIInput::SetPointerLoc(el->LocalToCorvixDesktop(local));
  PointerHeart();
  target = el;
  return 0;
}

}  // namespace

// The selected message goes straight to the element's own Notification, and its result is
// returned. Local uses kNoFlags, Global kToEveryCanvas.
long zCUICanvas::LocalNotifyButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd) {
  target = el;
  zCUIMsg msg(zCUIMsg::kSelected, el, pd.PointerLoc(), local, zCUIMsg::kNoFlags);
  return el->Notification(msg, el);
}

long zCUICanvas::GlobalNotifyButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd) {
  target = el;
  zCUIMsg msg(zCUIMsg::kSelected, el, pd.PointerLoc(), local, zCUIMsg::kToEveryCanvas);
  return el->Notification(msg, el);
}

long zCUICanvas::HTrackVirtual(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd) {
  return TrackVirtual(el, target, local, pd, kHorizontal, true);
}

long zCUICanvas::VTrackVirtual(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd) {
  return TrackVirtual(el, target, local, pd, kVertical, false);
}

long zCUICanvas::HVTrackVirtual(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd) {
  return TrackVirtual(el, target, local, pd, kBoth, false);
}

long zCUICanvas::DragButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd) {
  C2iVector last = pd.PointerLoc();
  CPointerHider hider;
  PointerHeart();
  Raise(el, zCUIMsg::kBeginTrack, last, local);
  while (zCUIInput::ButtonStillDown()) {
    const C2iVector p = zCUIInput::PointerLoc();
    if (p.x != last.x || p.y != last.y) {
      const C2iVector inParent = el->Parent() ? el->Parent()->CorvixDesktopToLocal(p) : p;
      // The grabbed point stays under the pointer. Example: pointer at (50, 40) in the parent,
      // grabbed at local (5, 3), gives a location of (45, 37).
      el->SetLocation_d(0, C2iVector(inParent.x - local.x, inParent.y - local.y), 1);
      Raise(el, zCUIMsg::kTracking, C2iVector(0, 0), C2iVector(p.x - last.x, p.y - last.y));
      last = p;
    }
    zCUIInput::Idle();
  }
  Raise(el, zCUIMsg::kEndTrack, last, local);
  PointerHeart();
  target = el;
  return 0;
}

// A hidden link is shown only for its own Button call and hidden again afterwards. The link's
// target is not passed back.
long zCUICanvas::ShowLinkButton(CElement* el, CElement*&, const C2iVector&, CPlatformData& pd) {
  CElement* link = nullptr;
  if (el->LinkTarget(link) || !link) return kErrNotFound;
  const unsigned char wasVisible = link->Visible();
  link->Show(1);
  CElement* linkTarget = nullptr;
  long answer = link->Button(linkTarget, link->CorvixDesktopToLocal(pd.PointerLoc()), pd);
  if (!wasVisible) link->Hide(1);
  return answer;
}

long zCUICanvas::PopupButton(CElement* el, CElement*& target, const C2iVector&, CPlatformData& pd) {
  // Clearing it first means only an element highlighted by heartbeats during this press is chosen
  // on release.
  lasthilited = nullptr;
  while (zCUIInput::ButtonStillDown()) {
    el->Heartbeat(el->CorvixDesktopToLocal(zCUIInput::PointerLoc()));
    if (CAppl::Appl()) CAppl::Appl()->PointerHeart(1);
    zCUIInput::Idle();
  }
  if (lasthilited) {
    CElement* chosen = lasthilited;
    lasthilited = nullptr;
    CElement* none = nullptr;
    return chosen->Button(none, C2iVector(0, 0), pd);
  }
  target = el;
  PostSelected(el);
  return 0;
}

// One element at a time wants heartbeats. The one left behind gets a (-1, -1) heartbeat before it
// stops wanting them.
long zCUICanvas::KillerPointerProc(CElement* el, CElement*& target, const C2iVector& local, CPlatformData&) {
  if (el->LocalLocation().InOpenR(local)) {
    if (lastpointed && lastpointed != el) {
      lastpointed->Heartbeat(C2iVector(-1, -1));
      lastpointed->SetWanted(kWantsHeartbeat, 0);
    }
    lastpointed = el;
    el->SetWanted(kWantsHeartbeat, 1);
    target = el;
    return kErrHandled;
  }
  if (lastpointed == el) lastpointed = nullptr;
  el->Heartbeat(C2iVector(-1, -1));
  el->SetWanted(kWantsHeartbeat, 0);
  return 0;
}

// The unsigned difference keeps the wait correct across a tick wrap.
void zCUICanvas::WaitTicks(unsigned long ticks) {
  const unsigned long start = zCUIInput::Ticks();
  while (zCUIInput::Ticks() - start < ticks) zCUIInput::Idle();
}

void zCUICanvas::WaitRelease() {
  while (zCUIInput::ButtonStillDown()) zCUIInput::Idle();
}
