#pragma once
// zCUIInput: where the polling loops of the UI library (drags, sliders, panels, menus, double
// clicks) read the clock, the pointer, the buttons and the modifier keys. By default the
// application and the system timer answer; a test installs a scripted source.
#include "core/geometry/IntVector.h"
#include "uicore/uicore_export.h"

class UICORE_API zCUIInputSource {
 public:
  virtual ~zCUIInputSource() = default;
  virtual unsigned long Ticks() = 0;         // 1/60 s
  virtual unsigned long Milliseconds() = 0;
  virtual C2iVector PointerLoc() = 0;        // desktop
  virtual void SetPointerLoc(const C2iVector& p) = 0;
  virtual unsigned char ButtonStillDown() = 0;
  virtual unsigned char ShiftDown() = 0;
  virtual unsigned char OptionDown() = 0;
  virtual unsigned char CommandDown() = 0;
  virtual unsigned char SpaceDown() = 0;
  // One pass of a loop that waits (a scripted source advances its script here).
  virtual void Idle() {}
};

class UICORE_API zCUIInput {
 public:
  zCUIInput() = delete;

  static unsigned long Ticks();
  static unsigned long Milliseconds();
  static C2iVector PointerLoc();
  static void SetPointerLoc(const C2iVector& p);
  static unsigned char ButtonStillDown();
  static unsigned char ShiftDown();
  static unsigned char OptionDown();
  static unsigned char CommandDown();
  static unsigned char SpaceDown();
  static void Idle();

  // Installs a source (null: the system again); answers the previous one.
  static zCUIInputSource* SetSource(zCUIInputSource* source);

 private:
  static zCUIInputSource* source;
};
