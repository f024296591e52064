// zCBasePanel::SubPixelXButton: dragging a slider arrow with sub-pixel precision. The pointer is
// hidden and put back to the press point after every reported move, so that it never reaches the
// screen's edge; the arrow follows the accumulated motion. The arrow's x is half the arrow plus
// the position times the travel, as everywhere else in the panel.
#include "core/application/Appl.h"
#include "core/application/Modality.h"
#include "core/application/ReceiverData.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/DistortElement.h"
#include "elements/kinds/TextElement.h"
#include "uicore/input/UIInput.h"
#include "uicore/panels/BasePanel.h"
#include "uicore/panels/PanelSlidersSupport.h"

namespace {

float Clamp(float v, float high) { return v < 0.0f ? 0.0f : (v > high ? high : v); }

// The panel of an arrow: the slider (its parent) and the arrow both name it in user word 1.
zCBasePanel* PanelOfArrow(CElement* arrow, CElement* slider) {
  zCBasePanel* panel = zCBasePanel::PanelOfSlider(slider);
  return panel && arrow->UserData1() == slider->UserData1() ? panel : nullptr;
}

}  // namespace

long zCBasePanel::SubPixelXButton(CElement* el, CElement*& target, const C2iVector& pt, CPlatformData& pd) {
  if (!el || el->Identity() != 'diel') return kErrUnexpectedType;
  CDiElement* arrow = static_cast<CDiElement*>(el);
  CElement* slider = arrow->Parent();
  if (!slider) return kErrNotFound;
  CPointerHider hider;
  if (CAppl::Appl()) CAppl::Appl()->PointerHeart(0);
  target = el;
  zCBasePanel* panel = PanelOfArrow(arrow, slider);
  const long begin = zCSliderMsgs::Raise(el, slider, zCUIMsg::kBeginTrack, pd.PointerLoc(), pt, C2Vector(0.0f, 0.0f));
  if (begin == kErrCancelled) return 0;

  const C2iVector startInSlider = arrow->LocalToParent(pt);
  const C2Vector start((float)startInSlider.x, (float)startInSlider.y);
  const float width = (float)arrow->Location().Width(), height = (float)arrow->Location().Height();
  const float travelX = (float)slider->Location().Width() - width;
  const float travelY = (float)slider->Location().Height() - height;
  const C2Vector half(width * 0.5f, height * 0.5f);
  C2Vector offset(arrow->Positioning().x - half.x, arrow->Positioning().y - half.y);
  float last = 0.0f;
  if (panel) panel->SliderValue_(static_cast<CTxElement*>(slider), last);

  if (zCUIInput::OptionDown()) {
    // Reset to the position of the value 0 (the range end nearest to it when 0 lies outside).
    float p0 = 0.0f;
    if (panel) panel->SliderData().Position(0.0f, p0);
    zCSliderMsgs::Raise(el, slider, zCUIMsg::kTracking, C2iVector(1, 1), pt, C2Vector(p0, p0));
    zCSliderMsgs::PlaceArrowX(arrow, half.x + p0 * travelX);
    zCSliderMsgs::Raise(el, slider, zCUIMsg::kEndTrack, pd.PointerLoc(), pt, C2Vector(p0, p0));
    return 0;
  }

  while (zCUIInput::ButtonStillDown()) {
    const C2iVector cur = slider->CorvixDesktopToLocal(zCUIInput::PointerLoc());
    if ((float)cur.x == start.x) {
      zCSliderMsgs::Raise(el, slider, zCUIMsg::kTracking, C2iVector(0, 0), C2iVector(0, 0), C2Vector(last, last));
      zCUIInput::Idle();
      continue;
    }
    const float fine = zCUIInput::ShiftDown() ? 0.2f : 1.0f;
    const C2Vector d(((float)cur.x - start.x) * arrow->Scaling().x * fine, 0.0f);
    const C2Vector moved(Clamp(offset.x + d.x, travelX), Clamp(offset.y + d.y, travelY));
    float p = travelX != 0.0f ? moved.x / travelX : 0.0f;
    const float py = travelY != 0.0f ? (moved.y - travelY) / -travelY : 0.0f;
    if (panel) p = panel->SliderData().Snap(p, zCUIInput::ShiftDown() != 0);
    if (p != last) {
      last = p;
      zCSliderMsgs::Raise(el, slider, zCUIMsg::kTracking, C2iVector(1, 1), C2iVector(0, 0), C2Vector(p, py));
      zCUIInput::SetPointerLoc(slider->LocalToCorvixDesktop(startInSlider));
      zCSliderMsgs::PlaceArrowX(arrow, half.x + p * travelX);
      offset = C2Vector(offset.x + d.x, offset.y + d.y);
    }
    zCUIInput::Idle();
  }
  zCUIInput::SetPointerLoc(arrow->LocalToCorvixDesktop(pt));
  zCSliderMsgs::Raise(el, slider, zCUIMsg::kEndTrack, pd.PointerLoc(), pt, C2Vector(last, last));
  return 0;
}
