#pragma once
// CToolDrag: one drag on a tool of the gradient editor. The pointer is held at the start; every
// step of movement advances the tool's amount, the gradient is taken again from the snapshot of
// the drag's start and the tool's operation applied with the new value (a disabled tool only
// reports it). The tools container raises BeginTrack, Tracking and EndTrack messages.
#include "core/geometry/IntVector.h"
#include "uicore/uicore_export.h"

class CElement;
class CGradientEdit;

// What the panel does around a tool drag: its z slider and the bar.
class UICORE_API CToolDragView {
 public:
  virtual ~CToolDragView() = default;
  virtual void ToolChosen(long tool, unsigned char disabled) = 0;
  virtual void Applied(float z) = 0;  // the gradient changed: redraw the bar, move the slider
};

class UICORE_API CToolDrag {
 public:
  // 0, or kErrOutOfMemory when the snapshot cannot be made (then nothing is raised).
  static long Track(long tool, const C2iVector& start, unsigned char disabled, float externalZ, CElement* tools,
                    CGradientEdit& edit, CToolDragView* view);
};
