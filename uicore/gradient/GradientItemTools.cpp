// The gradient editor's range brackets, its tools and the z slider that the tools drive.
#include <cstdio>

#include "core/geometry/Positioner.h"
#include "core/imaging/Gradient.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/gradient/GradientItem.h"
#include "uicore/gradient/GradientTools.h"
#include "uicore/gradient/ToolDrag.h"
#include "uicore/gradient/ToolRows.h"

// The tools' z-slider ranges; a number is the gradient operation that the tool applies.
const zCSliderRange zCGradientItem::sliderdata[kTools] = {
    zCSliderRange(0, 360, 1, "\xA1", "tool 0", CSpGradient::kHueRotate),
    zCSliderRange(-100, 100, 1, "%", "tool 1", CSpGradient::kSaturate),
    zCSliderRange(-100, 100, 1, "%", "tool 2", CSpGradient::kBrightness),
    zCSliderRange(-100, 100, 1, "%", "tool 3", CSpGradient::kContrast),
    zCSliderRange(0, 100, 1, "%", "tool 4", CSpGradient::kBlurWrap),
    zCSliderRange(-100, 100, 1, "%", "tool 5", CSpGradient::kSqueeze),
    zCSliderRange(-50, 50, 0.1f, "%", "tool 6", CSpGradient::kRotate),
    zCSliderRange(0, 10, 1, "x", "tool 7", CSpGradient::kRepeat),
};
// Tool 7 while disabled: a slider whose value the effect interprets.
const zCSliderRange zCGradientItem::externalsdata(0.1f, 1000, 0.01f, "x", "tool 7", CSpGradient::kRepeat);

namespace {
// The three element kinds a bracket may be; both SetupBrackets and BracketImButton check it before
// the cast to CImElement.
unsigned char IsImageKind(const CElement* e) {
  const long kind = e->Identity();
  return kind == 'imel' || kind == 'txel' || kind == 'diel';
}

// The tool number is stored in user data 1 by SetupTools. The disabled flag is stored in user data
// 2 by SetToolEnable; nonzero means disabled.
long ToolNumber(const CElement* tool) { return (long)tool->UserData(CExObject::kUserData1); }
unsigned char ToolDisabled(const CElement* tool) { return tool->UserData(CExObject::kUserData2) != 0; }
}  // namespace

// What a tool drag asks of the panel: the z slider follows the tool, the bar the gradient.
class zCGradientItem::CToolView : public CToolDragView {
 public:
  explicit CToolView(zCGradientItem& item) : item(item) {}
  // A disabled tool 7 gets the external range, starts at externalZ, and shows externalShown with 2
  // decimals without updating. Any other tool starts at 0.5 when its range is centred and at 0
  // otherwise. The panel then expands.
  void ToolChosen(long tool, unsigned char disabled) override {
    CElement* element = item.tools[tool];
    if (tool == CGradientTools::kExternalTool && disabled) {
      item.ZSliderInit(element, externalsdata, item.externalZ, 0);
      item.ZSliderValueText(item.externalShown, 2, 0);
      if (item.ExtContent()) item.ExtContent()->Invalidated(1);
    } else {
      const zCSliderRange& data = sliderdata[tool];
      item.ZSliderInit(element, data, data.Centred() ? 0.5f : 0.0f, 1);
    }
    item.SetPanelExpandState(kExpanded, 1, 1);
  }
  void Applied(float z) override {
    // The bar is redrawn first, then the slider arrow moves to z with an update.
    item.RedrawBar(1);
    item.ZSliderSetValue(z, 1);
  }

 private:
  zCGradientItem& item;
};

long zCGradientItem::SetupBrackets(CElement* element) {
  CElement* container = nullptr;
  // A failed lookup of the container means an editor without brackets, which is not an error.
  if (Find(element, grbracketname, container)) return 0;  // an editor without brackets
  const char* const names[3] = {bracketlname, bracketmname, bracketrname};
  CImElement* found[3] = {};
  CElement* e = nullptr;
  long status;
  for (int i = 0; i < 3; ++i) {
    if ((status = Find(container, names[i], e))) return status;
    // A part of the wrong kind fails with err_ set to kErrUnexpectedType. The members are only
    // assigned after all four parts are found, so a failure leaves them as they were.
    if (!IsImageKind(e)) return err_ = kErrUnexpectedType;
    found[i] = static_cast<CImElement*>(e);
    e->SetGroup(msgGroup);
    // User data 0 carries the editor, which the button procedures read back.
    e->SetUserData(CExObject::kUserData0, reinterpret_cast<intptr_t>(this));
    e->SetButtonProcedure(BracketImButton);
  }
  // The fill needs no kind check; it is only handed to the brackets and its button procedure.
  if ((status = Find(container, bracketfname, e))) return status;
  e->SetGroup(msgGroup);
  e->SetUserData(CExObject::kUserData0, reinterpret_cast<intptr_t>(this));
  e->SetButtonProcedure(BracketFillButton);
  bracketContainer = container;
  bracketL = found[0];
  bracketM = found[1];
  bracketR = found[2];
  bracketFill = e;
  brackets.SetParts(bracketContainer, bracketL, bracketM, bracketR, bracketFill);
  return 0;
}

long zCGradientItem::SetupTools(CElement* element) {
  CElement* container = nullptr;
  // Tools are optional, like the brackets. Note that the container's group is set before its tools
  // are checked.
  if (Find(element, grtoolsname, container)) return 0;  // an editor without tools
  container->SetGroup(msgGroup);
  CTxElement* found[kTools] = {};
  for (long n = 0; n < kTools; ++n) {
    char name[32];
    // Tool names come from the format with the tool number; snprintf truncates to the buffer
    // instead of overflowing.
    std::snprintf(name, sizeof name, toolformatname, n);
    CElement* e = nullptr;
    long status = Find(container, name, e);
    if (status) return status;
    if (e->Identity() != 'txel') return err_ = kErrUnexpectedType;
    found[n] = static_cast<CTxElement*>(e);
    e->SetGroup(msgGroup);
    e->SetButtonProcedure(ToolButton);
    // The sliders' hover procedure joins here once the base panel has one.
    e->SetUserData(CExObject::kUserData0, reinterpret_cast<intptr_t>(this));
    e->SetUserData(CExObject::kUserData1, n);
  }
  toolsContainer = container;
  // tools[] is filled only after all eight tools are found and are text elements.
  for (long n = 0; n < kTools; ++n) tools[n] = found[n];
  return 0;
}

// --- Brackets.

long zCGradientItem::BracketImButton(CElement* bracket, CElement*& target, const C2iVector& point, CPlatformData&) {
  zCGradientItem* item = FromElement(bracket);
  // Presses with no editor in user data, or on a non-image element, are ignored.
  if (!item || !IsImageKind(bracket)) return 0;
  target = bracket;
  return item->TrackImBracket(static_cast<CImElement*>(bracket), point);
}

long zCGradientItem::BracketFillButton(CElement* fill, CElement*& target, const C2iVector& point, CPlatformData&) {
  zCGradientItem* item = FromElement(fill);
  if (!item) return 0;
  target = fill;
  // The point goes from the fill's coordinates to the container's. TrackBracketFill then takes it
  // into the middle bracket's coordinates, so a press on the fill drags the middle bracket.
  return item->TrackBracketFill(fill->LocalToParent(point));
}

long zCGradientItem::TrackImBracket(CImElement* bracket, const C2iVector& point) {
  if (!Gradient() || !bracketContainer) return 0;
  // The brackets are handed the current gradient on every press, since SetGradient can replace it.
  brackets.SetGradient(Gradient());
  return brackets.Track(bracket, point);
}

long zCGradientItem::TrackBracketFill(const C2iVector& point) {
  if (!bracketM) return 0;
  return TrackImBracket(bracketM, bracketM->ParentToLocal(point));
}

long zCGradientItem::SetBracketLocation(unsigned char relayout, unsigned char redraw) {
  if (!Gradient()) return 0;
  if (relayout && basePanel && gradientBar && panelElement) {
    // The base panel's rect in the bar's parent coordinates; user data 0 of the base panel gives
    // the offset below its top at which the bar region starts.
    const CiRect base = panelElement->LocalToParent(basePanel->Location());
    const long u0 = (long)basePanel->UserData(CExObject::kUserData0);
    const long left = base.left - gradientBar->PhDeltaUpper().x;
    const long right = base.right - gradientBar->PhDeltaLower().x;
    // Without brackets the bar stands below the title, where the normal layout puts it.
    long barTop = base.top + u0 + 1;
    if (bracketContainer) {
      const long height = bracketL ? bracketL->Location().Height() : bracketContainer->Location().Height();
      // Example: base.top 10, offset 20 and brackets 8 high put the container at 30..38 and the
      // bar top at 39.
      bracketContainer->SetLocation(CiRect(base.top + u0, left, base.top + u0 + height, right), 0);
      barTop = bracketContainer->Location().bottom + 1;
    }
    const long barHeight = gradientBar->Location().Height();
    gradientBar->SetLocation(CiRect(barTop, left, barTop + barHeight, right), 0);
    // The background frames the bar by one pixel on each side.
    if (barBackground)
      barBackground->SetLocation(CiRect(barTop - 1, left - 1, barTop + barHeight + 1, right + 1), 0);
  }
  // The brackets are placed again even when no relayout was asked for.
  if (!bracketContainer) return 0;
  brackets.SetGradient(Gradient());
  return brackets.Place(redraw);
}

long zCGradientItem::SetBracketFill(unsigned char redraw) {
  if (!bracketContainer) return 0;
  return brackets.Fill(redraw);
}

// --- Tools.

long zCGradientItem::ToolButton(CElement* tool, CElement*& target, const C2iVector& point, CPlatformData&) {
  zCGradientItem* item = FromElement(tool);
  if (!item) return 0;
  target = tool;
  // The press point becomes a desktop point, the coordinates that CToolDrag compares with
  // zCUIInput's pointer.
  return item->TrackTool(ToolNumber(tool), tool->LocalToCorvixDesktop(point), ToolDisabled(tool));
}

long zCGradientItem::TrackTool(long tool, const C2iVector& point, unsigned char disabled) {
  if (!Gradient() || !toolsContainer || tool < 0 || tool >= kTools) return 0;
  // The view lives on the stack for the whole drag, which CToolDrag::Track runs to completion
  // before returning.
  CToolView view(*this);
  return CToolDrag::Track(tool, point, disabled, externalZ, toolsContainer, edit, &view);
}

void zCGradientItem::RaiseToolMessage(zCUIMsg::EUIMsgType type, intptr_t par4, float v) {
  if (!toolsContainer) return;
  // The message goes from the tools container to itself, with position (1, 1), par4, and the value
  // as both real coordinates.
  zCUIMsg message(type, toolsContainer, C2iVector(1, 1), C2iVector(1, 1), zCUIMsg::kNoFlags);
  message.SetPar4(par4);
  message.SetRealXY(C2Vector(v, v));
  toolsContainer->Notification(message, toolsContainer);
}

long zCGradientItem::HandleZSlider(float z) {
  // zTool is the tool last chosen through ZSliderInit; the slider does nothing before a tool is
  // chosen.
  if (!zTool) return 0;
  const long tool = ToolNumber(zTool);
  if (tool < 0 || tool >= kTools) return 0;
  // Example: tool 2 at z 0.75 gives v = 2 x 0.75 - 1 = 0.5.
  const float v = CGradientTools::ValueFromZ(tool, z);
  const CSpGradient::EWidgetOp op = CGradientTools::Operation(tool);
  // For a disabled tool, only a Tracking message carries the operation and value; the gradient is
  // untouched.
  if (ToolDisabled(zTool)) {
    RaiseToolMessage(zCUIMsg::kTracking, op, v);
    return 0;
  }
  // The operation is applied to the live gradient. The bar, the stored z and the text change only
  // when WidgetOp answers nonzero.
  if (Gradient() && Gradient()->WidgetOp(op, v)) {
    RedrawBar(1);
    zValue = z;
    ZSliderValueText(zData ? zData->Value(z) : z, -1, 1);
  }
  return 0;
}

long zCGradientItem::SetToolEnable(unsigned long tool, unsigned char enable) {
  if (tool >= (unsigned long)kTools) return kErrInvalidParameter;
  if (!tools[tool]) return kErrUnexpectedStatus;
  // Takes effect at the tool's next press, when ToolButton reads the flag.
  tools[tool]->SetUserData(CExObject::kUserData2, enable ? 0 : 1);
  return 0;
}

long zCGradientItem::JustifyTools(unsigned char redraw) {
  if (!toolsContainer || !gradientBar || !basePanel || !panelElement) return 0;
  const CiRect bar = gradientBar->Location();
  const long baseBottom = panelElement->LocalToParent(basePanel->Location()).bottom;
  // The tools area runs from 8 pixels below the bar to 8 above the base's bottom, inset 16 from
  // each side of the bar.
  toolsContainer->SetLocation(CiRect(bar.bottom + 8, bar.left + 16, baseBottom - 8, bar.right - 16), 0);
  const long area = toolsContainer->Location().Width();
  // The container has already moved when this returns nonzero; the tools have not.
  if (area <= 0) return 1;
  long widths[kTools];
  for (long n = 0; n < kTools; ++n) {
    // Each tool is resized with zero margins first, so the layout works with its current width.
    tools[n]->ResizeAroundTx(0, 0, 0, C2iVector(0, 0), C2iVector(0, 0));
    widths[n] = tools[n]->Location().Width();
  }
  SToolPlacement placements[kTools];
  CToolRows::Layout(widths, kTools, area, placements);
  for (long n = 0; n < kTools; ++n) {
    const SToolPlacement& p = placements[n];
    // A tool that follows a positioner keeps following it to the new place.
    if (CPositioner* positioner = tools[n]->Positioner()) {
      // The horizontal dynamic offset is zeroed and the horizontal alignment follows the
      // placement; the vertical ones are kept.
      positioner->SetDPos(C2Vector(0.0f, positioner->DPos().y));
      positioner->SetSPos(C2iVector(p.x, p.y));
      positioner->SetAlign(C2Vector(p.alignRight ? 1.0f : 0.0f, positioner->Align().y));
    }
    // A right-aligned placement gives the right edge, so the left edge is x minus the width.
    tools[n]->SetLocation(C2iVector(p.alignRight ? p.x - widths[n] : p.x, p.y), 0);
  }
  if (redraw) toolsContainer->Invalidated(1);
  return 0;
}

long zCGradientItem::ExtInitZSlider(float z, float shown) {
  // Stored only; read at the next ToolChosen of a disabled tool 7 and as that tool's start amount
  // (100 x externalZ).
  externalZ = z;
  externalShown = shown;
  return 0;
}

long zCGradientItem::ExtSetZSliderValueText(float value, unsigned char update, long decimals) {
  return ZSliderValueText(value, decimals, update);
}

// --- The z slider as far as the editor drives it. The base panel's slider elements show the
// value; the tool it stands for is the one last chosen.

long zCGradientItem::ZSliderInit(CElement* tool, const zCSliderRange& data, float z, unsigned char update) {
  // The range must outlive the selection; the editor only passes its static tables.
  zTool = tool;
  zData = &data;
  return ZSliderSetValue(z, update);
}

long zCGradientItem::ZSliderSetValue(float z, unsigned char update) {
  // z is clamped to 0..1 before the arrow is centred on the position ZArrowY computes; the arrow
  // keeps its left edge.
  zValue = z < 0.0f ? 0.0f : (z > 1.0f ? 1.0f : z);
  if (!zSliderArrow) return 0;
  const CiRect arrow = zSliderArrow->Location();
  const long centre = (long)zCSliderRange::ZArrowY(zValue, zHalf, zEnd);
  zSliderArrow->SetLocation(C2iVector(arrow.left, centre - arrow.Height() / 2), update);
  return 0;
}

long zCGradientItem::ZSliderValueText(float value, long decimals, unsigned char update) {
  if (!zSliderValue || zSliderValue->Identity() != 'txel') return 0;
  // A negative count takes the digits from the range's resolution, or 1 without a range.
  if (decimals < 0) decimals = zData ? zCSliderRange::Decimals(zData->Resolution()) : 1;
  char text[64];
  // Example: 12.345 with 1 decimal shows "12.3".
  std::snprintf(text, sizeof text, "%.*f", (int)decimals, value);
  return zCUICanvas::SetTxLocalString(static_cast<CTxElement*>(zSliderValue), text, update, -1, -1);
}
