#include "examples/TintEffect/TintCanvas.h"

#include <cstdio>
#include <cstring>

#include "components/zPlatformUtils/ResEnvUtils.h"
#include "core/application/Appl.h"
#include "core/imaging/Image.h"
#include "elements/kinds/ImageElement.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "examples/TintEffect/TintEffect.h"
#include "filtershell/preview/zCPSPreview.h"
#include "elements/kinds/TextElement.h"
#include "uicore/panels/BasePanel.h"
#include "uicore/panels/SliderRange.h"

const char zCTintCanvas::kResourceFile[] = "QelvTint.dat";
const char zCTintCanvas::kSlidersName[] = "tint sliders";

namespace {
const char* const kSliderTexts[zCTintCanvas::kSliderCount] = {"Blue", "Green", "Red", "Amount"};
const char* const kSliderUnits[zCTintCanvas::kSliderCount] = {"", "", "", " %"};
const long kSliderMaximum[zCTintCanvas::kSliderCount] = {255, 255, 255, 100};
const char kSliderPrefix[] = "slider ";

// The ranges that the z slider shows for the current slider: whole steps of each parameter.
const zCSliderRange& Range(zCTintCanvas::ESlider slider) {
  static const zCSliderRange ranges[zCTintCanvas::kSliderCount] = {
      zCSliderRange(0, 255, 1, "", "Blue"), zCSliderRange(0, 255, 1, "", "Green"),
      zCSliderRange(0, 255, 1, "", "Red"), zCSliderRange(0, 100, 1, "%", "Amount")};
  return ranges[slider];
}
}  // namespace

zCTintCanvas::~zCTintCanvas() {
  // The panel's elements belong to the tree, which the canvas's own end deletes later; the
  // preview element lets go of the view first.
  if (Preview() && Preview()->Preview() && view) Preview()->Preview()->SetImage(Preview()->DstPreview(), 0, 0, 0, 0, 0);
  delete view;
  delete sliders;
  delete dialogEnv;
}

CImage* zCTintCanvas::NewImage(const CiRect& size) {
  CAppl* appl = CAppl::Appl();
  CImage* image =
      new CImage(CImCreation(appl ? appl->SpoolEnv() : nullptr, (unsigned long)size.Width(), (unsigned long)size.Height()),
                 CImParms(0, CImResRef(0l, 0), CSmRef(), CImage::StorageP, CSpoolSys::SSCFProc, 0x3FFFFFFF));
  if (image && !image->IsValid()) {
    delete image;
    image = nullptr;
  }
  return image;
}

long zCTintCanvas::ValueAt(ESlider slider, float position) {
  if (position < 0) position = 0;
  if (position > 1) position = 1;
  return (long)(position * (float)kSliderMaximum[slider] + 0.5f);
}

float zCTintCanvas::PositionOf(ESlider slider, long value) { return (float)value / (float)kSliderMaximum[slider]; }

long zCTintCanvas::ParameterOf(ESlider slider) const {
  switch (slider) {
    case kAmount: return tint->amount;
    case kRed: return (long)((tint->color >> 16) & 0xFF);
    case kGreen: return (long)((tint->color >> 8) & 0xFF);
    default: return (long)(tint->color & 0xFF);
  }
}

// The effect changes at once; the preview starts again from the effect's first level.
long zCTintCanvas::SetParameter(ESlider slider, long value) {
  if (!tint) return kErrNotFound;
  if (slider == kAmount) {
    tint->amount = value;
  } else {
    int shift = slider == kRed ? 16 : slider == kGreen ? 8 : 0;
    tint->color = (tint->color & ~(0xFFul << shift)) | ((unsigned long)value << shift);
  }
  long status = SetEffectPrevLevel(tint->InitialPreviewLevel());
  tint->SetFlags(tint->Flags() | zCPSEffect::kPreviewDirty);
  ShowValue(slider, 1);
  return status;
}

void zCTintCanvas::ShowValue(ESlider slider, unsigned char update) {
  if (!sliders || !tint) return;
  char text[48];
  std::snprintf(text, sizeof text, "%s  %ld%s", kSliderTexts[slider], ParameterOf(slider), kSliderUnits[slider]);
  sliders->SetSliderText((unsigned long)slider, text, update);
}

long zCTintCanvas::SliderIndex(const zCUIMsg* msg) {
  if (!msg->ClassEqual(kSlidersName)) return -1;
  const char* name = msg->IDName();
  size_t prefix = sizeof kSliderPrefix - 1;
  if (std::strncmp(name, kSliderPrefix, prefix) != 0) return -1;
  long index = std::strtol(name + prefix, nullptr, 10);
  return index >= 0 && index < kSliderCount ? index : -1;
}

long zCTintCanvas::SetupSliders() {
  CElement* panelRoot = nullptr;
  CElement* container = nullptr;
  long status = HoElement()->FindByPathName((char*)"tint sliders|panel", panelRoot);
  if (status == 0) status = HoElement()->FindByPathName((char*)kSlidersName, container);
  if (status) return status;
  sliders = new zCBasePanel;
  if (!sliders) return kErrOutOfMemory;
  sliders->SetMessageParms((char*)CanvasName(), (char*)kSlidersName);
  status = sliders->Setup(panelRoot, 0, 0);  // the sliders come next, at their offset
  // The panel's element holds it and grows around the z slider when the panel opens to it.
  sliders->SetContainer(container);
  if (status == 0) status = sliders->AddSliders(dialogEnv, kSliderCount, kSliderOffset);
  if (status) return status;
  sliders->SetPanelTitle((char*)"Tint", 0);
  for (long i = 0; i < kSliderCount; ++i) {
    ShowValue((ESlider)i, 0);
    CElement* arrow = nullptr;
    CTxElement* slider = sliders->Slider((unsigned long)i);
    // Every label starts in the colour of a slider that is not the current one.
    zCBasePanel::SelectSlider(slider, 0, 0);
    if (slider && static_cast<CElement*>(slider)->FindByPathName("slider arrow", arrow) == 0 && arrow)
      arrow->SetButtonProcedure(zCBasePanel::SubPixelXButton);
  }
  return AddToActivatable(sliders);
}

long zCTintCanvas::Build(zCTintEffect* effect, zCComponent* filterSystem) {
  tint = effect;
  long status = zCResEnvUtils::Create(dialogEnv, (char*)"", (char*)kResourceFile, CFile::kPermRead);
  if (status) return status;
  SetEffect(effect);
  SetMsgTarget(filterSystem);
  status = SetupFromRes(*dialogEnv, kCanvasRecord, nullptr);
  if (status == 0) status = SetupSliders();
  if (status == 0)
    status = SetupPreview((char*)"pspreview", zCPSPreviewLook::kFullSize, (zCPSPreviewLook::EFlags)0);
  if (status == 0) status = SetupView();
  if (status) return status;
  BindButtons();
  Setup(dialogEnv);
  status = SetupNavigator();
  if (status) return status;
  UpdateAllControls(0);
  CentreOnFirstUse();
  effect->SetFlags(effect->Flags() | zCPSEffect::kPreviewDirty);
  return 0;
}

// The canvas covers the work area unless the user's last placement was restored; then the dialog
// takes its own size, in the middle of the work area, instead of filling the screen's corner.
void zCTintCanvas::CentreOnFirstUse() {
  CAppl* appl = CAppl::Appl();
  CElement* background = nullptr;
  if (!appl || !HoElement() || HoElement()->FindByPathName((char*)"background", background) != 0 || !background) return;
  const CiRect work = appl->CorvixDesktop();
  const CiRect now = Destination();
  if (now.top != work.top || now.left != work.left || now.bottom != work.bottom || now.right != work.right) return;
  const long width = background->Location().Width(), height = background->Location().Height();
  if (width <= 0 || height <= 0 || width > work.Width() || height > work.Height()) return;
  const long top = work.top + (work.Height() - height) / 2, left = work.left + (work.Width() - width) / 2;
  HoElement()->SetLocation(CiRect(0, 0, height, width), 0);
  SetLocation(CiRect(top, left, top + height, left + width), 0, nullptr, C2Vector(1.0f, 1.0f), C2Vector(0.0f, 0.0f));
  HoElement()->Invalidated(0);
}

// The buttons report a Selected message to the canvas when pressed. The resource names their
// procedure too; binding it here keeps them working where the UI library's fragment is not on
// the fragment search path.
void zCTintCanvas::BindButtons() {
  static const char* const buttons[] = {
      "background|OK", "background|Cancel", "background|favorites", "background|web link", "background|filter name",
      "background|qel logo", "pspreview|panel|base panel|base content|preview tools|preview zoom in",
      "pspreview|panel|base panel|base content|preview tools|preview zoom out",
      "pspreview|panel|base panel|base content|preview tools|preview pan"};
  for (const char* path : buttons) {
    CElement* button = nullptr;
    if (HoElement()->FindByPathName(path, button) == 0 && button)
      button->SetButtonProcedure(zCUICanvas::LocalNotifyButton);
  }
}

// The view is an image of the preview element's size that the preview panel renders zoomed and
// panned from the effect's output; the element shows it instead of the output itself.
long zCTintCanvas::SetupView() {
  zCPSPreview* panel = Preview();
  if (!panel || !panel->Preview()) return kErrNotFound;
  panel->ResizePreview((unsigned long)0, 0);
  view = NewImage(panel->Preview()->Location());
  if (!view) return kErrOutOfMemory;
  panel->CalcInitialZoom();
  return panel->Preview()->SetImage(view, 0, 0, 0, 0, 0);
}

CImElement* zCTintCanvas::ImageElement(const char* path) {
  CElement* found = nullptr;
  if (HoElement()->FindByPathName(path, found) != 0 || !found || found->Identity() != 'imel') return nullptr;
  return static_cast<CImElement*>(found);
}

// The overview shows the preview's source (the picture as the editor handed it) at the
// overview's size; detail and overview own their images. The navigator reads the framed part
// into detail and tints it at once, also while the frame is dragged.
long zCTintCanvas::SetupNavigator() {
  CImElement* overview = ImageElement("overview");
  CImElement* detail = ImageElement("detail");
  zCPSPreview* panel = Preview();
  if (!overview || !detail || !panel) return kErrNotFound;
  for (CImElement* element : {overview, detail}) {
    CImage* image = NewImage(element->Location());
    if (!image) return kErrOutOfMemory;
    element->SetImAutoDestroy(1);
    long status = element->SetImage(image, 0, 1, 0, 0, 0);
    if (status) {
      delete image;
      return status;
    }
  }
  overview->Image()->Resample(panel->SrcPreview(), CImage::kBilinear);
  long status = navigator.Setup(overview, detail, CanvasName(), 1);
  if (status) return status;
  navigator.SetProcess(TintDetail, this);
  navigator.SetRealtime(1);
  RefreshDetail();
  overview->Invalidated(1);  // with its frame: the canvas was drawn before
  return 0;
}

void zCTintCanvas::TintDetail(CImage* image, void* canvas, const CiRect&) {
  zCTintCanvas* self = static_cast<zCTintCanvas*>(canvas);
  if (self && self->tint) self->tint->TintImage(image);
}

// The detail follows the effect's settings, whatever changed them (a slider, undo, recall or a
// preset).
void zCTintCanvas::RefreshDetail() {
  if (!tint || !navigator.IsValid()) return;
  if (detailShown.amount == tint->amount && detailShown.color == tint->color) return;
  detailShown = {tint->amount, tint->color};
  navigator.Invalidate(1);
}

void zCTintCanvas::RefreshView() {
  zCPSPreview* panel = Preview();
  if (!panel || !view || !tint) return;
  SViewState now = {panel->ZoomLevel(), panel->PanOffset(), tint->previewSteps};
  if (now.zoom == shown.zoom && now.pan.x == shown.pan.x && now.pan.y == shown.pan.y && now.steps == shown.steps) return;
  if (panel->RenderZoomPan(view, panel->DstPreview()) != 0) return;
  shown = now;
  panel->Preview()->Invalidated(1);
}

long zCTintCanvas::Heartbeat() {
  long answer = zCPSCanvas::Heartbeat();
  RefreshView();
  RefreshDetail();
  return answer;
}

long zCTintCanvas::UpdateAllControls(unsigned char unused) {
  if (sliders && tint)
    for (long i = 0; i < kSliderCount; ++i) {
      sliders->SetSliderValue_((unsigned long)i, PositionOf((ESlider)i, ParameterOf((ESlider)i)), 1);
      ShowValue((ESlider)i, 1);
    }
  return zCPSCanvas::UpdateAllControls(unused);
}

// A press on a slider makes it the current one: the z slider takes its range, which also sets
// the steps that the slider snaps to.
long zCTintCanvas::DispatchBeginTrack(zCUIMsg* msg, unsigned char gate) {
  long index = gate ? SliderIndex(msg) : -1;
  if (index < 0 || !sliders || !tint) return zCPSCanvas::DispatchBeginTrack(msg, gate);
  ESlider slider = (ESlider)index;
  sliders->InitZSlider(sliders->Slider((unsigned long)index), &Range(slider), PositionOf(slider, ParameterOf(slider)), 1, 1);
  // The z slider's label names the parameter; the value stands below it.
  sliders->SetZSliderLabel((char*)kSliderTexts[slider], 1);
  return 0;
}

long zCTintCanvas::DispatchTracking(zCUIMsg* msg, unsigned char gate) {
  long index = gate ? SliderIndex(msg) : -1;
  if (index < 0) return zCPSCanvas::DispatchTracking(msg, gate);
  SetParameter((ESlider)index, ValueAt((ESlider)index, msg->RealXY().x));
  return kErrHandled;
}

// The value where the slider was let go is kept, and the change becomes one undo step.
long zCTintCanvas::DispatchEndTrack(zCUIMsg* msg, unsigned char gate) {
  long index = gate ? SliderIndex(msg) : -1;
  if (index < 0) return zCPSCanvas::DispatchEndTrack(msg, gate);
  float position = 0;
  if (sliders && sliders->SliderValue_((unsigned long)index, position) == 0)
    SetParameter((ESlider)index, ValueAt((ESlider)index, position));
  PushUndo();
  return kErrHandled;
}

// The zoom and pan tools of the preview; OK and Cancel end the run, since nothing else stops
// the application's loop.
long zCTintCanvas::DispatchSelected(zCUIMsg* msg, unsigned char gate) {
  if (!gate) return 0;
  zCPSPreview* panel = Preview();
  if (panel && msg->NameEqual(zCPSPreview::PreviewZoomInName())) return panel->DoZoomStep(0, nullptr), kErrHandled;
  if (panel && msg->NameEqual(zCPSPreview::PreviewZoomOutName())) return panel->DoZoomStep(1, nullptr), kErrHandled;
  if (panel && msg->NameEqual(zCPSPreview::PreviewPanName())) return panel->DoPan(msg->XY0()), kErrHandled;
  if (msg->ClassEqual("navigator")) return navigator.DragNavigator(msg->XY0()), kErrHandled;
  bool ends = msg->NameEqual(OKName()) || msg->NameEqual(CancelName());
  long answer = zCPSCanvas::DispatchSelected(msg, gate);
  if (ends && CAppl::Appl()) CAppl::Appl()->Stop();
  return answer;
}
