// zCBasePanel: the z slider in the ext panel, which shows the current slider's value with its
// label, limits, value text and a ghost marker at the previous value.
#include <cstdio>

#include "core/application/Appl.h"
#include "core/runtime/resources/IxImage.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/DistortElement.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/panels/BasePanel.h"
#include "uicore/panels/PanelSlidersSupport.h"

namespace {

// A text element, or null when e is null or is not of the 'txel' kind.
CTxElement* AsText(CElement* e) { return e && e->Identity() == 'txel' ? static_cast<CTxElement*>(e) : nullptr; }

}  // namespace

float zCBasePanel::ZSliderValue_() {
  if (!zSliderArrow || zEnd == zHalf) return 0.0f;
  // Inverts ZArrowY: y at zEnd reads as 0 and y at zHalf as 1; with zHalf 10 and zEnd 110, y 35
  // gives 1 - 25 / 100 = 0.75.
  return 1.0f - (zSliderArrow->Positioning().y - zHalf) / (zEnd - zHalf);
}

float zCBasePanel::ZSliderValue() {
  // Maps the position linearly onto the range, as sliderData.Value does for the ghost.
  return ZSliderValue_() * (sliderData.Maximum() - sliderData.Minimum()) + sliderData.Minimum();
}

// The ghost's own place, read as the arrow's is.
float zCBasePanel::ZSliderGhostValue_() {
  if (!zSliderGhost || zEnd == zHalf) return 0.0f;
  return 1.0f - (zSliderGhost->Positioning().y - zHalf) / (zEnd - zHalf);
}

float zCBasePanel::ZSliderGhostValue() { return sliderData.Value(ZSliderGhostValue_()); }

long zCBasePanel::NormalizeValue(float value, float& position) { return sliderData.NormalizeValue(value, position); }

long zCBasePanel::SetZSliderValue(float value, unsigned char showText, unsigned char update) {
  if (!zSliderArrow) return 0;
  float position = 0.0f;
  // The position is clamped into the range; a range with no span returns its status and leaves the
  // arrow where it was.
  if (long status = sliderData.Position(value, position)) return status;
  return SetZSliderValue_(position, showText, update);
}

long zCBasePanel::SetZSliderValue_(float position, unsigned char showText, unsigned char update) {
  if (!zSliderArrow) return 0;
  // The arrow lands on a resolution step, while the value text is written from the unsnapped
  // position.
  const float snapped = sliderData.Snap(position, true);
  zCSliderMsgs::PlaceKnobY(zSliderArrow, zCSliderRange::ZArrowY(snapped, zHalf, zEnd), 0);
  if (update && zSliderBase) zSliderBase->Invalidated_(1);
  if (showText) SetZSliderValueText(position, 1, decimals - 1);
  return 0;
}

long zCBasePanel::SetZSliderGhost(unsigned char update) {
  if (!zSliderArrow || !zSliderGhost) return 0;
  // Copies the arrow's current y to the ghost; when done before the arrow moves, the ghost marks
  // the previous value.
  zCSliderMsgs::PlaceKnobY(zSliderGhost, zCSliderMsgs::KnobImageY(zSliderArrow), 0);
  if (update && zSliderBase) zSliderBase->Invalidated_(1);
  return 0;
}

long zCBasePanel::SetTxNumeric(CTxElement* e, float value, unsigned char withUnit, long digits, unsigned char update) {
  if (!e) return 0;
  char text[zCSliderRange::kTextSize];
  sliderData.ValueText(text, sizeof text, value, digits, withUnit != 0);
  return zCUICanvas::SetTxLocalString(e, text, update, 1, -1);
}

long zCBasePanel::SetZSliderValueText(float position, unsigned char update, long digits) {
  CTxElement* e = AsText(zSliderValue);
  if (!e) return 0;
  // A negative digit count means the panel's own decimals.
  return SetTxNumeric(e, sliderData.Value(position), 1, digits < 0 ? decimals : digits, update);
}

long zCBasePanel::SetZSliderMin(float value, unsigned char showText, unsigned char update) {
  if (!zSliderMin) return 0;
  const SPanelSliderData& d = sliderData;
  // The record is rebuilt with a new minimum and the rest kept; d refers to sliderData itself, and
  // its fields are read as arguments before the assignment.
  sliderData = SPanelSliderData(value, d.Maximum(), d.Resolution(), d.Unit(), d.Name(), d.Number());
  if (!showText) return 0;
  char text[zCSliderRange::kTextSize];
  sliderData.LimitText(text, sizeof text, value, decimals);
  zCUICanvas::SetTxLocalString(zSliderMin, text, update, 1, -1);
  return 0;
}

long zCBasePanel::SetZSliderMax(float value, unsigned char showText, unsigned char update) {
  if (!zSliderMax) return 0;
  const SPanelSliderData& d = sliderData;
  sliderData = SPanelSliderData(d.Minimum(), value, d.Resolution(), d.Unit(), d.Name(), d.Number());
  if (!showText) return 0;
  char text[zCSliderRange::kTextSize];
  sliderData.LimitText(text, sizeof text, value, decimals);
  zCUICanvas::SetTxLocalString(zSliderMax, text, update, 1, -1);
  return 0;
}

long zCBasePanel::SetZSliderLabel(char* text, unsigned char update) {
  if (!zSliderLabel) return 0;
  return zCUICanvas::SetTxLocalString(zSliderLabel, text, update, 1, -1);
}

long zCBasePanel::SetZSliderData(char* label, const SPanelSliderData* data, float value, unsigned char update) {
  if (!isSetup || !data) return 0;
  // The record, resolution and decimals are set before any text, since the limit and value texts
  // use decimals.
  sliderData = *data;
  SetZSliderResolution(data->Minimum(), data->Maximum(), data->Resolution());
  decimals = zCSliderRange::Decimals(data->Resolution());
  SetZSliderLabel(label, 0);
  SetZSliderMin(data->Minimum(), 1, 0);
  SetZSliderMax(data->Maximum(), 1, 0);
  SetZSliderValue(value, 1, 0);
  // Image 1 is for a range centred on 0, image 0 for others, and only when the base has an indexed
  // image.
  if (zSliderBase && zSliderBase->IxImage()) zSliderBase->SetImage(data->Centred() ? 1ul : 0ul, 0, 0, 0, 0);
  if (update && extPanel) extPanel->Invalidated(1);
  return 0;
}

long zCBasePanel::InitZSlider(CTxElement* slider, const SPanelSliderData* data, float position,
                              unsigned char ghostRedraw, unsigned char refresh) {
  if (!slider || !data) return 0;
  // Picking a slider opens the panel to expanded only in mode 0 when it is not expanded already.
  const bool opens = panelMode == 0 && state != kExpanded;
  // Picking the current slider again without refresh only moves the ghost, or opens the panel, and
  // answers kErrHandled.
  if (slider == currentSlider && !refresh) {
    if (opens) {
      SetZSliderGhost(0);
      SetPanelExpandState(kExpanded, 0, 1);
    } else {
      SetZSliderGhost(ghostRedraw);
    }
    return kErrHandled;
  }
  SetZSliderData(slider->TxString(), data, data->Value(position), 0);
  // The ghost starts at the new value, so no marker from the previous slider remains.
  SetZSliderGhost(0);
  SelectSlider(currentSlider, 0, refresh);
  // The old slider is deselected before the new one is selected and stored.
  SelectSlider(slider, 1, refresh);
  currentSlider = slider;
  if (opens)
    SetPanelExpandState(kExpanded, 0, 1);
  else if (refresh && extContent)
    extContent->Invalidated(1);
  return 0;
}

long zCBasePanel::SetupSmallZSlider(unsigned char update) {
  CResourceEnv* env = nullptr;
  // Does nothing without the panel, the base or a resource environment; returns 1 when the image
  // fails to load or attach.
  if (!extPanel || !zSliderBase || extPanel->LastSetupResEnv(env) || !env) return 0;
  CIxImage* table = new CIxImage(*env, "z slider base sm", 0);
  if (!table) return 1;
  if (!table->IsValid() || zSliderBase->SetIxImage(table, 1)) {
    delete table;
    return 1;
  }
  zSliderBase->SetImage(0ul, 0, 0, 0, 0);
  zSliderBase->ResizeAroundIm(0, 0, update, C2iVector(0, 0), C2iVector(0, 0));
  const long arrowWidth = zSliderArrow ? zSliderArrow->Location().Width() : 0;
  const C2iVector upper = zSliderBase->PhDeltaUpper();
  // The upper physical delta shrinks by the arrow's width.
  zSliderBase->SetPhDelta(C2iVector(upper.x - arrowWidth, upper.y), zSliderBase->PhDeltaLower(), 0);
  zSliderBase->SetPhysicalHits(1);
  // zEnd follows the new base height, keeping a margin of zHalf below the lowest arrow place.
  zEnd = (float)zSliderBase->Location().Height() - zHalf;
  return 0;
}
