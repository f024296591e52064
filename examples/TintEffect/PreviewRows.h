#pragma once
// The place of an effect in its preview level, a band of rows a step. The canvas hands every run
// of steps (one heartbeat) a record whose progress word is 0 again, so a level that takes longer
// than one heartbeat must keep its place here, or it starts over at every heartbeat and a large
// preview never finishes. The place goes back to the top when the level starts again (a new
// preview level, changed parameters) and after the level's last band.
#include "core/geometry/IntRect.h"

class CPreviewRows {
 public:
  // The next band of rowsPerStep rows (fewer at the bottom) of an image height rows high and
  // width wide; false when the image has no rows.
  bool Next(long width, long height, long rowsPerStep, CiRect& band) {
    if (height <= 0 || rowsPerStep <= 0) return false;
    if (next >= height) next = 0;
    const long bottom = next + rowsPerStep < height ? next + rowsPerStep : height;
    band = CiRect(next, 0, bottom, width);
    next = bottom;
    return true;
  }
  // Whether the last band handed out finished the level; the next band starts at the top.
  bool Finished(long height) const { return next >= height; }
  void Restart() { next = 0; }

 private:
  long next = 0;
};
