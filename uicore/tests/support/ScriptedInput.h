#pragma once
// A scripted clock and input for the polling loops: each Idle (one pass of a loop) takes the
// next step of the script; the button is down while steps remain.
#include <vector>

#include "uicore/input/UIInput.h"

class CScriptedInput : public zCUIInputSource {
 public:
  struct Step {
    C2iVector pointer;
    unsigned long milliseconds;  // time passed in this step
  };

  CScriptedInput() { previous = zCUIInput::SetSource(this); }
  ~CScriptedInput() override { zCUIInput::SetSource(previous); }
  CScriptedInput(const CScriptedInput&) = delete;
  CScriptedInput& operator=(const CScriptedInput&) = delete;

  unsigned long Ticks() override { return ms * 3 / 50; }
  unsigned long Milliseconds() override { return ms; }
  C2iVector PointerLoc() override { return pointer; }
  void SetPointerLoc(const C2iVector& p) override { pointer = p; }
  unsigned char ButtonStillDown() override { return next < steps.size() || holdButton; }
  unsigned char ShiftDown() override { return shift; }
  unsigned char OptionDown() override { return option; }
  unsigned char CommandDown() override { return command; }
  unsigned char SpaceDown() override { return space; }
  void Idle() override {
    if (next >= steps.size()) {
      ms += 17;  // a waiting loop without script: time goes on, a tick per pass
      return;
    }
    pointer = steps[next].pointer;
    ms += steps[next].milliseconds;
    ++next;
  }

  std::vector<Step> steps;
  size_t next = 0;
  C2iVector pointer;
  unsigned long ms = 100000;
  bool holdButton = false;
  unsigned char shift = 0, option = 0, command = 0, space = 0;

 private:
  zCUIInputSource* previous;
};
