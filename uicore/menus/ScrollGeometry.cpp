/*
 * Pure functions over plain numbers with no shared state; the scrolling menu passes in its list
 * edges, step and delays and applies what comes back.
 */
#include "uicore/menus/ScrollGeometry.h"

unsigned char CScrollGeometry::Scroll(long window, long& top, long& bottom, long delta) {
  if (delta < 0) {
    if (bottom <= window) return 0;
    // Clamped so the bottom never rises above the window: window 100, bottom 200, delta -150 gives
    // bottom 100 and moves top by -100.
    long newBottom = bottom + delta < window ? window : bottom + delta;
    top += newBottom - bottom;
    bottom = newBottom;
    return 1;
  }
  if (top >= 0) return 0;
  long newTop = top + delta > 0 ? 0 : top + delta;
  bottom += newTop - top;
  top = newTop;
  return 1;
}

long CScrollGeometry::SnapOffset(long top, long step, unsigned char lastScrollUp) {
  if (top == 0 || step <= 0) return 0;
  long remainder = (-top) % step;
  if (remainder <= 0) return 0;
  return lastScrollUp ? remainder : remainder - step;
}

unsigned long CScrollGeometry::NextDelay(unsigned long delay, unsigned long minDelay) {
  if (delay <= minDelay) return minDelay;
  unsigned long next = static_cast<unsigned long>(0.75 * delay);
  return next < minDelay ? minDelay : next;
}

long CScrollGeometry::BeyondStep(long farEdge, long pointerY) {
  return static_cast<long>(0.25 * (farEdge - pointerY));
}
