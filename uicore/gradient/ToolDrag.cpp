/*
 * Runs one tool drag as a polling loop on zCUIInput. The gradient is snapshotted with BeginTool,
 * and the pointer is put back at the start after each movement, so every pass reads only the new
 * offset. Each nonzero offset advances the amount, applies the operation through the edit, and
 * tells the view. EndTool closes the snapshot when the button is released.
 */
#include "uicore/gradient/ToolDrag.h"

#include "core/geometry/FloatVector.h"
#include "elements/element/Element.h"
#include "uicore/gradient/DragPointer.h"
#include "uicore/gradient/GradientEdit.h"
#include "uicore/gradient/GradientTools.h"
#include "uicore/input/UIInput.h"
#include "uicore/messages/UIMsg.h"

namespace {
void Raise(CElement* tools, zCUIMsg::EUIMsgType type, zCUIMsg::EMsgFlag flags, long xy, intptr_t par4, float v) {
  zCUIMsg message(type, tools, C2iVector(xy, xy), C2iVector(xy, xy), flags);
  message.SetPar4(par4);
  message.SetRealXY(C2Vector(v, v));
  tools->Notification(message, tools);
}
}  // namespace

long CToolDrag::Track(long tool, const C2iVector& start, unsigned char disabled, float externalZ, CElement* tools,
                      CGradientEdit& edit, CToolDragView* view) {
  if (!edit.Gradient() || !tools || tool < 0 || tool >= CGradientTools::kTools) return 0;
  CDragPointer pointer;
  float a = CGradientTools::StartAmount(tool, disabled, externalZ);
  long status = edit.BeginTool();
  // A failed snapshot returns before any message is raised or the view is told.
  if (status) return status;
  Raise(tools, zCUIMsg::kBeginTrack, zCUIMsg::kToEveryCanvas, 0, tool, 0.0f);
  if (view) view->ToolChosen(tool, disabled);
  // When the button is already released, the drag ends here without Tracking or EndTrack messages.
  if (!zCUIInput::ButtonStillDown()) {
    edit.EndTool();
    return 0;
  }
  const unsigned char external = tool == CGradientTools::kExternalTool && disabled;
  while (zCUIInput::ButtonStillDown()) {
    zCUIInput::Idle();
    long dx = zCUIInput::PointerLoc().x - start.x;
    if (!dx) {
      // A pass with no movement still raises Tracking, with xy 0, par4 0 and value 0.
      Raise(tools, zCUIMsg::kTracking, zCUIMsg::kNoFlags, 0, 0, 0.0f);
      continue;
    }
    // Putting the pointer back at the start keeps dx a per-step delta and keeps the pointer from
    // leaving the tool.
    zCUIInput::SetPointerLoc(start);
    a = CGradientTools::Advance(tool, disabled, a, dx);
    float v = CGradientTools::ValueFromAmount(tool, disabled, a);
    // The view hears of a change only when ApplyTool answers 0 and the tool is enabled.
    if (edit.ApplyTool(CGradientTools::Operation(tool), v, !disabled) == 0 && !disabled && view)
      view->Applied(external ? v : CGradientTools::ZFromValue(tool, v));
    Raise(tools, zCUIMsg::kTracking, zCUIMsg::kNoFlags, 1, tool, v);
  }
  zCUIInput::SetPointerLoc(start);
  Raise(tools, zCUIMsg::kEndTrack, zCUIMsg::kToEveryCanvas, 0, tool, 0.0f);
  edit.EndTool();
  return 0;
}
