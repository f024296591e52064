/*
 * Pointer-tracking procedures for dial elements ('diel'): a vertical knob sliding inside its
 * parent track, the horizontal one handed to the panel sliders' procedure, and a dial whose
 * rotation follows horizontal motion. Each raises kBeginTrack, where a kErrCancelled reply aborts,
 * then loops while the button is held and ends with kEndTrack. The pointer is warped back to a
 * fixed point after each change, so the next pass measures fresh motion; values travel in the
 * message's real pair.
 */
#include "uicore/procs/DiElement.h"

#include <cmath>

#include "core/application/Appl.h"
#include "core/application/Modality.h"
#include "core/application/ReceiverData.h"
#include "core/runtime/status/CorvixStatus.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/input/UIInput.h"
#include "uicore/panels/BasePanel.h"

namespace {

// The message names sender and goes to from's Notification; the reply is returned so callers can
// see kErrCancelled.
long Raise(CElement* from, CElement* sender, zCUIMsg::EUIMsgType type, const C2iVector& xy0, const C2iVector& xy1,
           const C2Vector& real) {
  zCUIMsg msg(type, sender, xy0, xy1, zCUIMsg::kNoFlags);
  msg.SetRealXY(real);
  return from->Notification(msg, from);
}

float Clamp(float v, float high) { return v < 0.0f ? 0.0f : (v > high ? high : v); }

// The reported pair for a knob top-left: x over the horizontal travel, y from the bottom.
C2Vector Report(const C2Vector& topLeft, float travelX, float travelY) {
  // E.g. travelY 80, top 20 gives (20 - 80) / -80 = 0.75: 1 at the top of the travel, 0 at the
  // bottom; zero travel reports 0.
  return C2Vector(travelX != 0.0f ? topLeft.x / travelX : 0.0f,
                  travelY != 0.0f ? (topLeft.y - travelY) / -travelY : 0.0f);
}

}  // namespace

long zCDiElement::SubPixelXButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd) {
  return SubPixelButton(0, el, target, local, pd);
}

long zCDiElement::SubPixelYButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd) {
  return SubPixelButton(1, el, target, local, pd);
}

long zCDiElement::SubPixelButton(unsigned long axis, CElement* el, CElement*& target, const C2iVector& local,
                                 CPlatformData& pd) {
  if (!el || el->Identity() != 'diel') return kErrUnexpectedType;
  // One horizontal knob procedure: the panel sliders' (without a panel it neither snaps nor
  // knows a value 0).
  if (axis == 0) return zCBasePanel::SubPixelXButton(el, target, local, pd);
  CDiElement* knob = static_cast<CDiElement*>(el);
  CElement* track = knob->Parent();
  if (!track) return kErrNotFound;
  CPointerHider hider;
  if (CAppl::Appl()) CAppl::Appl()->PointerHeart(0);
  target = el;
  if (Raise(el, track, zCUIMsg::kBeginTrack, pd.PointerLoc(), local, C2Vector(0.0f, 0.0f)) == kErrCancelled) return 0;
  const C2iVector start = knob->LocalToParent(local);
  const float width = (float)knob->Location().Width(), height = (float)knob->Location().Height();
  // Travel is the track's size less the knob's: the range of the knob's top-left.
  const float travelX = (float)track->Location().Width() - width;
  const float travelY = (float)track->Location().Height() - height;
  const C2Vector half(width * 0.5f, height * 0.5f);
  // Positioning is the knob's centre, so offset is its top-left; place converts back by adding
  // half.
  C2Vector offset(knob->Positioning().x - half.x, knob->Positioning().y - half.y);
  float last = 0.0f;
  auto place = [&](const C2Vector& topLeft) {
    const C2Vector centre(topLeft.x + half.x, topLeft.y + half.y);
    knob->SetPositioning(centre, 0);
    knob->SetImLocation(centre, 1);
  };
  if (zCUIInput::OptionDown()) {
    // Reset: position 0 of the travel.
    const C2Vector zero(axis == 0 ? 0.0f : offset.x, axis == 0 ? offset.y : travelY);
    Raise(el, track, zCUIMsg::kTracking, C2iVector(1, 1), local, C2Vector(0.0f, 0.0f));
    place(zero);
    Raise(el, track, zCUIMsg::kEndTrack, pd.PointerLoc(), local, C2Vector(0.0f, 0.0f));
    return 0;
  }
  while (zCUIInput::ButtonStillDown()) {
    const C2iVector cur = track->CorvixDesktopToLocal(zCUIInput::PointerLoc());
    // Motion is measured from start in track coordinates.
    const long moved = axis == 0 ? cur.x - start.x : cur.y - start.y;
    // An unmoved pointer still sends a tracking message with the last value on every pass.
    if (moved == 0) {
      Raise(el, track, zCUIMsg::kTracking, C2iVector(0, 0), C2iVector(0, 0), C2Vector(last, last));
      zCUIInput::Idle();
      continue;
    }
    // Shift gives one fifth of the motion; the knob's Scaling multiplies it either way.
    const float fine = zCUIInput::ShiftDown() ? 0.2f : 1.0f;
    const C2Vector d(axis == 0 ? moved * knob->Scaling().x * fine : 0.0f,
                     axis == 1 ? moved * knob->Scaling().y * fine : 0.0f);
    // Only the placed position is clamped; offset below takes the unclamped sum.
    const C2Vector topLeft(Clamp(offset.x + d.x, travelX), Clamp(offset.y + d.y, travelY));
    const C2Vector reported = Report(topLeft, travelX, travelY);
    const float p = axis == 0 ? reported.x : reported.y;
    // Only a change of the reported value warps the pointer back to start, moves the knob and
    // commits d; otherwise motion keeps adding up against start.
    if (p != last) {
      last = p;
      Raise(el, track, zCUIMsg::kTracking, C2iVector(1, 1), C2iVector(0, 0), reported);
      zCUIInput::SetPointerLoc(track->LocalToCorvixDesktop(start));
      place(topLeft);
      offset = C2Vector(offset.x + d.x, offset.y + d.y);
    }
    zCUIInput::Idle();
  }
  // Leaves the pointer over the grab point at the knob's new place.
  zCUIInput::SetPointerLoc(knob->LocalToCorvixDesktop(local));
  Raise(el, track, zCUIMsg::kEndTrack, pd.PointerLoc(), local, C2Vector(last, last));
  return 0;
}

// The angle grows by the horizontal pointer motion times Scaling().x (a fifth with Shift); target
// is left as it was.
long zCUICanvas::DiAngleButton(CElement* el, CElement*&, const C2iVector& local, CPlatformData& pd) {
  if (!el || el->Identity() != 'diel') return kErrUnexpectedType;
  CDiElement* dial = static_cast<CDiElement*>(el);
  CPointerHider hider;
  if (CAppl::Appl()) CAppl::Appl()->PointerHeart(0);
  if (Raise(el, el, zCUIMsg::kBeginTrack, pd.PointerLoc(), local, C2Vector(0.0f, 0.0f)) == kErrCancelled) return 0;
  const C2iVector press = dial->LocalToCorvixDesktop(local);
  float angle = dial->ImRotationDeg();
  while (zCUIInput::ButtonStillDown()) {
    const C2iVector cur = zCUIInput::PointerLoc();
    const float fine = zCUIInput::ShiftDown() ? 0.2f : 1.0f;
    angle += (float)(cur.x - press.x) * dial->Scaling().x * fine;
    dial->SetImRotationDeg(angle, 1);
    // Warping back to the press point makes each pass add only the motion since the last one.
    zCUIInput::SetPointerLoc(press);
    // The real pair carries the angle in degrees and in radians; a tracking message goes out every
    // pass, moved or not.
    Raise(el, el, zCUIMsg::kTracking, C2iVector(0, 0), C2iVector(0, 0), C2Vector(angle, angle * CDiElement::kDeg2Rad));
    zCUIInput::Idle();
  }
  zCUIInput::SetPointerLoc(press);
  Raise(el, el, zCUIMsg::kEndTrack, pd.PointerLoc(), local, C2Vector(angle, angle * CDiElement::kDeg2Rad));
  return 0;
}
