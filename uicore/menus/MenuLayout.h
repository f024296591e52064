#pragma once
// The arithmetic of pop-up menus, kept apart from the elements so that it can be checked alone:
// stacking entries, clamping widths, placing a menu or a sub-menu inside bounds, and the
// brightness of the selection blink.
#include "core/geometry/IntRect.h"
#include "core/geometry/IntVector.h"
#include "uicore/uicore_export.h"

class UICORE_API CMenuLayout {
 public:
  enum : long { kFirstEntryTop = 8 };

  // Fills tops[i] with the top of entry i stacked from y = 8; every entry but the last advances
  // by at most maxHeight. Answers the y below the last entry.
  static long StackEntries(const long* heights, unsigned long count, unsigned long maxHeight, long* tops);
  // Raised to the minimum first, then lowered to the maximum.
  static long ClampWidth(long width, unsigned long minWidth, unsigned long maxWidth);
  // A menu of the given size opened at p: right of p, or left of it (flip) or against the right
  // edge when it would cross the bounds' right edge; moved up to end at the bounds' bottom.
  static CiRect PlaceMenu(const C2iVector& p, const C2iVector& size, const CiRect& bounds, unsigned char flip);
  // A sub-menu beside its entry (all in one coordinate system): right of the entry by the offset
  // when it fits, else left of it; its top at the entry's top plus the offset, moved up to end
  // at the bounds' bottom.
  static CiRect PlaceSubMenu(const CiRect& entry, const C2iVector& size, const C2iVector& offset,
                             const CiRect& bounds);
  // The grey level of the blink seconds after it began: from the highlight level up to white
  // in the first eighth of a second, then down towards the text level until half a second.
  static long BlinkLevel(float seconds, long highlightLevel, long textLevel);
  enum : unsigned long { kBlinkRiseMicroSeconds = 125000, kBlinkMicroSeconds = 500000 };
};
