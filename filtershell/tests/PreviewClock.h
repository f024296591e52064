#pragma once
// A clock for the progressive preview that a test moves by hand: installed while the guard
// lives; its time in ticks is CPreviewClock::now, which effects under test may advance.
#include "filtershell/zCProgressivePreview.h"

class CPreviewClock {
 public:
  explicit CPreviewClock(unsigned long start) {
    now = start;
    zCProgressivePreview::SetTickSource(Ticks);
  }
  ~CPreviewClock() { zCProgressivePreview::SetTickSource(nullptr); }
  CPreviewClock(const CPreviewClock&) = delete;
  CPreviewClock& operator=(const CPreviewClock&) = delete;

  static inline unsigned long now = 0;

 private:
  static unsigned long Ticks() { return now; }
};
