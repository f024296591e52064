#pragma once
// A test application whose pointer and button follow a script, for loops that ask the
// application itself: the first read is the start, then one point per pass; the button is held
// while points remain.
#include <utility>
#include <vector>

#include "testsupport/SpoolAppl.h"

class CScriptedPointerAppl : public CSpoolTestAppl {
 public:
  unsigned char ButtonStillDown() override { return next < points.size(); }
  C2iVector PointerLoc() override {
    if (points.empty()) return C2iVector(0, 0);
    C2iVector p = points[next < points.size() ? next : points.size() - 1];
    if (reads++ > 0 && next < points.size()) ++next;
    return p;
  }
  // A new script, from its start.
  void Script(std::vector<C2iVector> p) {
    points = std::move(p);
    next = 0;
    reads = 0;
  }

  std::vector<C2iVector> points;
  size_t next = 0;
  unsigned long reads = 0;
};
