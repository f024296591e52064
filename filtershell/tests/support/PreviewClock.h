#pragma once
// A clock for the progressive preview that a test moves by hand: installed while the guard
// lives; its time in ticks is CPreviewClock::now, which effects under test may advance. And an
// effect whose steps take time on it.
#include <vector>

#include "filtershell/tests/support/ShellFixtures.h"
#include "filtershell/preview/zCProgressivePreview.h"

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

// Every step takes stepTicks on the clock and changes one row; a level is done after
// stepsPerLevel steps. The record of the last step and the levels it is told are written down.
class CSteppingEffect : public CValueEffect {
 public:
  long RenderPreviewStep(SPreviewParms* parms) override {
    ++steps;
    seen = *parms;
    CPreviewClock::now += stepTicks;
    if (failWith) return failWith;
    if (long status = ChangeRow(parms, done)) return status;
    if (++done < stepsPerLevel) return 0;
    done = 0;
    return 25;
  }
  long MessageProc(zCCompMsg& message) override {
    if (message.msgCode == kMsgSetAttribute && message.msgType == kMsgPreviewLevel) levels.push_back(message.msgData);
    return 0;
  }
  unsigned long InitialPreviewLevel() override { return 2; }
  bool Dirty() const { return flags & kPreviewDirty; }

  int steps = 0;
  long done = 0, stepsPerLevel = 1;  // steps of the level done, and needed
  unsigned long stepTicks = 1;
  long failWith = 0;
  SPreviewParms seen = {};
  std::vector<intptr_t> levels;

 protected:
  // Reports row (10 pixels wide) as changed; an effect may also change the destination.
  virtual long ChangeRow(SPreviewParms* parms, long row) {
    parms->dirty = CiRect(row, 0, row + 1, 10);
    return 0;
  }
};
