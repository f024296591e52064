/*
 * Helpers for the base panel's slider code, which send a slider's UI messages and move its knobs.
 */
#include "uicore/panels/PanelSlidersSupport.h"

#include "elements/kinds/DistortElement.h"

long zCSliderMsgs::Raise(CElement* from, CElement* sender, zCUIMsg::EUIMsgType type, const C2iVector& xy0,
                         const C2iVector& xy1, const C2Vector& real, zCUIMsg::EMsgFlag flags) {
  // A null source sends nothing and answers 0.
  if (!from) return 0;
  zCUIMsg msg(type, sender, xy0, xy1, flags);
  msg.SetRealXY(real);
  return from->Notification(msg, from);
}

void zCSliderMsgs::PlaceArrowX(CElement* knob, float x) {
  if (!knob) return;
  knob->SetPositioning(C2Vector(x, knob->Positioning().y), 0);
  // A distortable knob's image moves with redraw; any other knob is only invalidated.
  if (knob->Identity() == 'diel') {
    CDiElement* di = static_cast<CDiElement*>(knob);
    di->SetImLocation(C2Vector(x, di->ImLocation().y), 1);
  } else {
    knob->Invalidated(1);
  }
}

void zCSliderMsgs::PlaceKnobY(CElement* knob, float y, unsigned char redraw) {
  if (!knob) return;
  // Here the image moves without redraw, and redraw alone decides whether the knob is invalidated.
  if (knob->Identity() == 'diel') {
    CDiElement* di = static_cast<CDiElement*>(knob);
    di->SetImLocation(C2Vector(di->ImLocation().x, y), 0);
  }
  knob->SetPositioning(C2Vector(knob->Positioning().x, y), 0);
  if (redraw) knob->Invalidated(1);
}

float zCSliderMsgs::KnobImageY(const CElement* knob) {
  if (!knob) return 0.0f;
  if (knob->Identity() == 'diel') return static_cast<const CDiElement*>(knob)->ImLocation().y;
  return knob->Positioning().y;
}
