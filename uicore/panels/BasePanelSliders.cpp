// zCBasePanel: the column of small sliders in the base content (adding them from resources, their
// positions, images and texts, selection and hover) and the keyboard control of the sliders.
#include <cstdio>

#include "core/application/ReceiverData.h"
#include "core/imaging/FontStyle.h"
#include "core/runtime/resources/IxImage.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/DistortElement.h"
#include "elements/kinds/TextElement.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/input/UIInput.h"
#include "uicore/panels/BasePanel.h"
#include "uicore/panels/PanelSlidersSupport.h"

namespace {

const char kSliderBase[] = "slider base";
// Each slider's arrow is found by this path name below the slider; the value getters and setters,
// the press handler and the keyboard stepping all look it up again on every call.
const char kSliderArrow[] = "slider arrow";

// Key codes compared with the platform data's key code in HandleKeyDown.
enum : unsigned long { kTab = 9, kLeft = 37, kUp = 38, kRight = 39, kDown = 40 };

// When low exceeds high, low wins for any v below low and high for any v above it.
float Clamp(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

// Only a text element can lead to a panel: anything else, including an arrow, gives null; user
// word 1 holds the panel pointer that AddSliders stores.
zCBasePanel* zCBasePanel::PanelOfSlider(CElement* slider) {
  if (!slider || slider->Identity() != 'txel') return nullptr;
  return reinterpret_cast<zCBasePanel*>(slider->UserData1());
}

// Null when the search fails, finds nothing, or finds something that is not a distort element.
CDiElement* zCBasePanel::ArrowOf(CTxElement* slider) const {
  CElement* arrow = nullptr;
  if (!slider || static_cast<CElement*>(slider)->FindByPathName(kSliderArrow, arrow)) return nullptr;
  if (!arrow || arrow->Identity() != 'diel') return nullptr;
  return static_cast<CDiElement*>(arrow);
}

// Numbering continues from the sliders already held, so names "slider N" and user word 0 stay
// unique across calls and match each slider's table index.
long zCBasePanel::AddSliders(CResourceEnv* env, long count, long xOffset) {
  // A count of zero or less answers 0 before env or base content is checked.
  if (count <= 0) return 0;
  if (!env || !baseContent) return kErrNotFound;
  const CiRect bc = baseContent->LocalLocation();
  const long first = (long)sliders.Count();
  for (long i = first; i < first + count; ++i) {
    CTxElement* slider = nullptr;
    long status = CTxElement::CreateFromRes(slider, *env, kSliderBase);
    if (status) return status;
    if (!slider) return kErrNotFound;
    char name[32];
    std::snprintf(name, sizeof name, "slider %ld", i);
    slider->SetName(name);
    slider->SetClass(msgClass);
    slider->SetGroup(msgGroup);
    slider->SetButtonProcedure(BeginTrackNotify);
    slider->SetHeartbeatProcedure(SliderHeartbeat);
    slider->SetUserData0(i);
    slider->SetUserData1(reinterpret_cast<intptr_t>(this));
    const long k = i - first + 1;
    const long h = slider->Location().Height();
    const C2iVector u = slider->PhDeltaUpper(), l = slider->PhDeltaLower();
    // The k-th new slider sits k heights up from the base content's bottom, each overlapping the
    // one below by u.y. For example, with bottom 200, height 20, u.y 2 and l.y 1, k = 1 gives y
    // 181 and k = 2 gives 163.
    slider->SetLocation(C2iVector(bc.left - u.x + xOffset, bc.bottom - k * (h - u.y) - l.y), 0);
    // Not yet in the tree, so a failed add deletes the slider here.
    if ((status = baseContent->AddDescendent(slider, kSliderPriority, 0))) {
      delete slider;
      return status;
    }
    // Once in the tree, the slider is removed through the base content instead.
    if (!sliders.InsertEntries(&slider, 1)) {
      baseContent->DestroyDescendent(slider, 1, 0);
      return kErrOutOfMemory;
    }
    // All sliders share sliderHalf and sliderEnd, and each new slider with an arrow overwrites
    // them. For example, an arrow width of 10 and a slider width of 110 give 5 and 105.
    if (CDiElement* arrow = ArrowOf(slider)) {
      sliderHalf = arrow->Location().Width() * 0.5f;
      sliderEnd = slider->Location().Width() - sliderHalf;
      arrow->SetUserData1(reinterpret_cast<intptr_t>(this));
    }
  }
  return 0;
}

CTxElement* zCBasePanel::Slider(unsigned long index) { return index < sliders.Count() ? *sliders.Entry(index) : nullptr; }

// position stays 0 on every failure path.
long zCBasePanel::SliderValue_(CTxElement* slider, float& position) {
  position = 0.0f;
  CElement* arrow = nullptr;
  if (!slider) return kErrNotFound;
  long status = static_cast<CElement*>(slider)->FindByPathName(kSliderArrow, arrow);
  if (status) return status;
  if (!arrow) return kErrUnexpectedType;
  position = zCSliderRange::PositionOfArrowX(arrow->Positioning().x, sliderHalf, sliderEnd);
  return 0;
}

// A missing index answers 0, not an error.
long zCBasePanel::SliderValue_(unsigned long index, float& position) {
  position = 0.0f;
  CTxElement* slider = Slider(index);
  return slider ? SliderValue_(slider, position) : 0;
}

long zCBasePanel::SetSliderValue_(CTxElement* slider, float position, unsigned char update) {
  CElement* arrow = nullptr;
  if (!slider) return kErrNotFound;
  long status = static_cast<CElement*>(slider)->FindByPathName(kSliderArrow, arrow);
  if (status) return status;
  if (!arrow) return kErrUnexpectedType;
  const float x = zCSliderRange::ArrowX(position, sliderHalf, sliderEnd);
  // A distort arrow also has its image location moved, with its y kept, so the drawn image follows
  // the positioning.
  if (arrow->Identity() == 'diel') {
    CDiElement* di = static_cast<CDiElement*>(arrow);
    di->SetImLocation(C2Vector(x, di->ImLocation().y), 0);
  }
  arrow->SetPositioning(C2Vector(x, arrow->Positioning().y), 0);
  if (update) slider->Invalidated(1);
  return 0;
}

long zCBasePanel::SetSliderValue_(unsigned long index, float position, unsigned char update) {
  CTxElement* slider = Slider(index);
  return slider ? SetSliderValue_(slider, position, update) : 0;
}

long zCBasePanel::SetSliderResolution(CTxElement* slider, float min, float max, float) {
  if (!slider || !slider->IxImage()) return 0;
  // resolution is ignored. Image index 1 is chosen for a range symmetric about 0, such as -5 to 5,
  // and also for 0 to 0.
  slider->IxImage()->SetIndex(min == -max ? 1ul : 0ul);
  slider->SetImage((unsigned char)0, 0, 0, 0);
  return 0;
}

long zCBasePanel::SetSliderText(unsigned long index, char* text, unsigned char update) {
  CTxElement* slider = Slider(index);
  return slider ? zCUICanvas::SetTxLocalString(slider, text, update, -1, -1) : 0;
}

// User word 3 records the selection; SliderHeartbeat skips the hover highlight for a selected
// slider.
long zCBasePanel::SelectSlider(CTxElement* slider, unsigned char select, unsigned char update) {
  if (!slider) return 0;
  slider->SetTxColor(select ? CImVector(0xFF, 0xFF, 0xFF) : CImVector(0x40, 0x40, 0x40), 0);
  slider->SetUserData3(select);
  if (update) slider->Invalidated(1);
  return 0;
}

// pt is local to the slider. The answer is kErrHandled while the pointer is inside and 0 outside,
// where this slider's highlight is dropped if it held it.
long zCBasePanel::SliderHeartbeat(CElement* el, const C2iVector& pt) {
  if (!el || el->Identity() != 'txel') return kErrUnexpectedType;
  CTxElement* slider = static_cast<CTxElement*>(el);
  const CiRect r = slider->LocalLocation();
  const bool inside = pt.x >= 0 && pt.x < r.Width() && pt.y >= 0 && pt.y < r.Height();
  if (!inside) {
    if (LastHilited() == slider) {
      slider->Invalidated(1);
      SetLastHilited(nullptr);
    }
    return 0;
  }
  if (LastHilited() != slider) {
    // The previously highlighted element redraws in its own colour.
    if (LastHilited()) LastHilited()->Invalidated(1);
    SetLastHilited(slider);
    if (slider->UserData3() == 0) {
      // Drawn once in grey; the stored colour comes back without a redraw, so the highlight
      // stays on screen until the slider is next drawn and costs nothing per heartbeat.
      const CImVector own = slider->TxStyle() ? slider->TxStyle()->Color() : CImVector(0x40, 0x40, 0x40);
      slider->SetTxColor(CImVector(200, 200, 200), 1);
      slider->SetTxColor(own, 0);
    }
  }
  return kErrHandled;
}

// target is always the slider. The begin-track message goes out first; only a press below the
// image's logical origin then moves the arrow.
long zCBasePanel::BeginTrackNotify(CElement* el, CElement*& target, const C2iVector& pt, CPlatformData& pd) {
  target = el;
  const long answer = zCSliderMsgs::Raise(el, el, zCUIMsg::kBeginTrack, pd.PointerLoc(), pt, C2Vector(0.0f, 0.0f));
  if (el->Identity() != 'txel') return answer;
  CTxElement* slider = static_cast<CTxElement*>(el);
  if (pt.y < slider->ImLogicalOrigin().y) return answer;  // the label band only selects
  CElement* arrow = nullptr;
  if (static_cast<CElement*>(slider)->FindByPathName(kSliderArrow, arrow) || !arrow) return answer;
  const float h = arrow->Location().Width() * 0.5f;
  const float t = slider->Location().Width() - 2.0f * h;
  // The press is mapped onto the arrow's travel. With an arrow width of 10 and a slider width of
  // 110, t is 100, and a press at x 55 gives p 0.5. A zero travel gives 0.
  float p = t != 0.0f ? Clamp((pt.x - h) / t, 0.0f, 1.0f) : 0.0f;
  // Snapping needs the panel's range, and Shift is passed to Snap. Without a panel, p stays
  // unsnapped.
  if (zCBasePanel* panel = PanelOfSlider(slider)) p = panel->sliderData.Snap(p, zCUIInput::ShiftDown() != 0);
  zCSliderMsgs::PlaceArrowX(arrow, p * t + h);
  zCSliderMsgs::Raise(el, el, zCUIMsg::kTracking, C2iVector(1, 1), pt, C2Vector(p, 0.0f));
  CElement* arrowTarget = nullptr;
  // Forwarding the press in the arrow's own coordinates lets the arrow's button procedure carry on
  // the drag.
  arrow->Button(arrowTarget, arrow->ParentToLocal(pt), pd);
  target = el;
  return answer;
}

long zCBasePanel::IncrementCurrentSlider(long steps, unsigned char viaZ) {
  if (!currentSlider || !currentSlider->Visible()) return 0;
  CElement* arrow = nullptr;
  if (static_cast<CElement*>(currentSlider)->FindByPathName(kSliderArrow, arrow) || !arrow) return 0;
  // The step is in pixels, scaled by the arrow's x scaling.
  float step = steps * arrow->Scaling().x;
  if (viaZ) {
    if (!zSliderArrow || zEnd == zHalf) return 0;
    // Via z, the step is scaled from the z slider's travel to the small slider's. For example, 10
    // steps at scaling 1 with travels of 100 and 200 give 5 pixels. Equal zEnd and zHalf answer 0
    // rather than divide by zero.
    step = steps * zSliderArrow->Scaling().y * (sliderEnd - sliderHalf) / (zEnd - zHalf);
  }
  const float x = Clamp(arrow->Positioning().x + step, sliderHalf, sliderEnd);
  zCSliderMsgs::PlaceArrowX(arrow, x);
  const float p = zCSliderRange::PositionOfArrowX(x, sliderHalf, sliderEnd);
  zCSliderMsgs::Raise(currentSlider, currentSlider, zCUIMsg::kTracking, C2iVector(1, 1), C2iVector(0, 0),
                      C2Vector(p, p));
  // The end-track message goes to every canvas, so owners treat each key step as a finished
  // change.
  zCSliderMsgs::Raise(currentSlider, currentSlider, zCUIMsg::kEndTrack, C2iVector(1, 1), C2iVector(0, 0),
                      C2Vector(p, p), zCUIMsg::kToEveryCanvas);
  return 0;
}

// Only the front panel with a visible container takes keys. Shift gives single steps, otherwise
// 10.
long zCBasePanel::HandleKeyDown(CPlatformData* pd) {
  if (!pd || !front || !container || !container->Visible()) return 0;
  zCTextEdit* field = ZValueField();
  // Answering 0 leaves the key to the active text field.
  if (field && field->Active() && field->ActiveFlag()) return 0;  // the z value is being typed
  const unsigned long key = pd->KeyCode();
  const bool shift = zCUIInput::ShiftDown() != 0;
  const long steps = shift ? 1 : 10;
  switch (key) {
    case kTab: {
      if (!currentSlider || !currentSlider->Visible()) return 0;
      const long count = (long)sliders.Count();
      if (count <= 1) return kErrHandled;
      // Tab without Shift goes to the previous slider and with Shift to the next, wrapping around.
      // For example, index 0 of 3 without Shift goes to 2.
      long index = (long)currentSlider->UserData0() + (shift ? 1 : -1);
      if (index < 0) index = count - 1;
      if (index >= count) index = 0;
      CTxElement* old = currentSlider;
      CTxElement* chosen = Slider((unsigned long)index);
      // A press at (0, 0) falls in the label band: the owner selects it, its value stays.
      CPlatformData empty(nullptr, 0, 0, 0, 0);
      CElement* target = nullptr;
      chosen->Button(target, C2iVector(0, 0), empty);
      // The old slider gets a heartbeat at the pointer so its hover highlight follows the real
      // pointer again.
      old->Heartbeat(old->CorvixDesktopToLocal(zCUIInput::PointerLoc()));
      return kErrHandled;
    }
    case kLeft:
    case kRight:
      if (!currentSlider || !currentSlider->Visible()) return 0;
      IncrementCurrentSlider(key == kRight ? steps : -steps, 0);
      return kErrHandled;
    case kUp:
    case kDown:
      // Up and down need a visible z slider base; IncrementCurrentSlider itself checks that the
      // current slider is visible.
      if (!currentSlider || !zSliderBase || !zSliderBase->Visible()) return 0;
      IncrementCurrentSlider(key == kUp ? steps : -steps, 1);
      return kErrHandled;
    default: return 0;
  }
}
