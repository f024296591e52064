#pragma once
// The arithmetic of scrolling menus: moving the inner list inside its window, snapping it to
// whole entries, the accelerating repeat and the speed of scrolling beyond an arrow strip.
#include "uicore/uicore_export.h"

class UICORE_API CScrollGeometry {
 public:
  // top and bottom are the inner list's edges in the window (top 0 when unscrolled), window the
  // window's height, delta > 0 towards the start of the list. Answers 1 and moves top and bottom
  // when something was hidden in that direction; 0 and nothing moved otherwise.
  static unsigned char Scroll(long window, long& top, long& bottom, long delta);
  // The amount to move the list by so that its top lies on a multiple of step: towards the
  // start when the last scroll went up, else towards the end. 0 when it lies on one already.
  static long SnapOffset(long top, long step, unsigned char lastScrollUp);
  // The next repeat delay: three quarters of the current one, never below the minimum.
  static unsigned long NextDelay(unsigned long delay, unsigned long minDelay);
  // The step of scrolling while the pointer is beyond a strip: a quarter of its distance from
  // the strip's far edge (bottom edge of the up strip, top edge of the down strip).
  static long BeyondStep(long farEdge, long pointerY);
};
