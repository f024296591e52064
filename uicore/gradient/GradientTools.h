#pragma once
// The eight tools of the gradient editor as numbers: which gradient operation each applies, how
// a drag's running amount a advances, wraps or clamps, and how a maps to the operation's value v
// and to the z slider's value z (and z back to v).
#include "core/imaging/Gradient.h"
#include "uicore/uicore_export.h"

class UICORE_API CGradientTools {
 public:
  enum : long { kTools = 8, kExternalTool = 7 };

  static CSpGradient::EWidgetOp Operation(long tool);
  // The amount at which a drag starts; a disabled tool 7 starts at 100 x the external z value.
  static float StartAmount(long tool, unsigned char disabled, float externalZ);
  // a after a pointer movement of dx pixels (2 pixels per unit), wrapped or clamped.
  static float Advance(long tool, unsigned char disabled, float a, long dx);
  static float ValueFromAmount(long tool, unsigned char disabled, float a);
  static float ZFromValue(long tool, float v);
  // The inverse of ZFromValue; Rotate answers the drag's convention (0 <= v < 1).
  static float ValueFromZ(long tool, float z);
  // Where the z slider stands when a drag of the tool begins.
  static float StartZ(long tool);
};
