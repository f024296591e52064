/*
 * Pure arithmetic for menus, working on plain numbers and rectangles with no elements involved.
 */
#include "uicore/menus/MenuLayout.h"

long CMenuLayout::StackEntries(const long* heights, unsigned long count, unsigned long maxHeight, long* tops) {
  long y = kFirstEntryTop;
  for (unsigned long i = 0; i < count; ++i) {
    if (tops) tops[i] = y;
    long advance = heights[i];
    // Every entry except the last advances by at most maxHeight. With heights 20, 700, 20 and a
    // maxHeight of 600, the tops are 8, 28 and 628, and the answer is 648.
    if (i + 1 < count && advance > static_cast<long>(maxHeight)) advance = static_cast<long>(maxHeight);
    y += advance;
  }
  return y;
}

long CMenuLayout::ClampWidth(long width, unsigned long minWidth, unsigned long maxWidth) {
  if (width < static_cast<long>(minWidth)) width = static_cast<long>(minWidth);
  if (width > static_cast<long>(maxWidth)) width = static_cast<long>(maxWidth);
  return width;
}

static void EndAboveBottom(CiRect& r, long wantedBottom, long height, const CiRect& bounds) {
  // The bottom is capped at the bounds' bottom, and the top is then worked out from the full
  // height, which moves the menu up rather than shrinking it.
  r.bottom = wantedBottom > bounds.bottom ? bounds.bottom : wantedBottom;
  r.top = r.bottom - height;
}

CiRect CMenuLayout::PlaceMenu(const C2iVector& p, const C2iVector& size, const CiRect& bounds, unsigned char flip) {
  CiRect r;
  // With p.x = 900, a width of 200 and a right edge of 1000, 1101 crosses the edge. Flipping gives
  // right = 899 and left = 699; without flip, right = 1000 and left = 800.
  if (p.x + 1 + size.x > bounds.right) {
    r.right = flip ? p.x - 1 : bounds.right;
    r.left = r.right - size.x;
  } else {
    r.left = p.x + 1;
    r.right = r.left + size.x;
  }
  EndAboveBottom(r, p.y + 1 + size.y, size.y, bounds);
  return r;
}

CiRect CMenuLayout::PlaceSubMenu(const CiRect& entry, const C2iVector& size, const C2iVector& offset,
                                 const CiRect& bounds) {
  CiRect r;
  if (entry.right + offset.x + size.x <= bounds.right) {
    r.left = entry.right + offset.x;
    r.right = r.left + size.x;
  } else {
    r.right = entry.left - offset.x;
    r.left = r.right - size.x;
  }
  EndAboveBottom(r, entry.top + offset.y + size.y, size.y, bounds);
  return r;
}

long CMenuLayout::BlinkLevel(float seconds, long highlightLevel, long textLevel) {
  // With a highlight level of 128 at 0.0625 s, the level is 128 + 127 * 8 * 0.0625 = 191.5,
  // truncated to 191. With a text level of 126 at 0.375 s, it is 255 - 0.5 * 129 = 190.5,
  // truncated to 190, and the text level is reached at 0.625 s.
  if (seconds < 0.125f) return static_cast<long>(highlightLevel + (255 - highlightLevel) * 8.0f * seconds);
  return static_cast<long>(255 + 2.0f * (seconds - 0.125f) * (textLevel - 255));
}
