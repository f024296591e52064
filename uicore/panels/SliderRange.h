#pragma once
// zCSliderRange: the range of a panel slider (the record its owner passes in) and the arithmetic
// of sliders: positions in [0, 1], snapping to the resolution, arrow placement and value texts.
// A resolution of 0 is continuous: positions move freely. A range whose minimum equals its maximum
// has no positions: the operations that need its span answer a status.
#include <cstdint>

#include "uicore/uicore_export.h"

class UICORE_API zCSliderRange {
 public:
  enum : unsigned long { kUnitSize = 16, kTextSize = 64 };

  zCSliderRange(float minimum = -100.0f, float maximum = 100.0f, float resolution = 0.0f, const char* unit = "",
                const char* name = nullptr, long number = 0);

  float Minimum() const { return minimum; }
  float Maximum() const { return maximum; }
  float Resolution() const { return resolution; }
  const char* Unit() const { return unit; }
  const char* Name() const { return name; }
  long Number() const { return number; }

  // M = maximum - minimum: 0, or kErrInvalidParameter when it is 0 (no positions).
  long Span(float& m) const;
  // p snapped: finely to the resolution, or coarsely to min(10 x resolution, 1.0) units.
  float Snap(float p, bool fine) const;
  // The value clamped into the range as a snapped position: 0, or kErrInvalidParameter for an empty
  // range.
  long NormalizeValue(float value, float& position) const;
  // The position (unsnapped) of a value clamped into the range: 0, or kErrInvalidParameter for an
  // empty range.
  long Position(float value, float& position) const;
  float Value(float position) const { return minimum + position * (maximum - minimum); }
  // Whether the range is centred on 0 (its image marks the centre).
  bool Centred() const { return minimum == -maximum; }

  // Digits after the point that the resolution asks for (0 from 1 up; 1 to 4 below).
  static long Decimals(float resolution);
  // value with decimals digits and the unit: a bounded write.
  void ValueText(char* out, unsigned long size, float value, long decimals, bool withUnit) const;
  // The minimum or maximum text: whole numbers without decimals, a unit of at most 2 characters.
  void LimitText(char* out, unsigned long size, float value, long decimals) const;

  // Arrow placement: horizontal sliders put the arrow's x at half + p x (end - half); the z
  // slider puts its y at zEnd - p x (zEnd - zHalf) (position 1 at the top).
  static float ArrowX(float p, float half, float end) { return half + p * (end - half); }
  static float ZArrowY(float p, float zHalf, float zEnd) { return zEnd - p * (zEnd - zHalf); }
  static float PositionOfArrowX(float x, float half, float end);

 private:
  const char* name;
  float minimum;
  float maximum;
  float resolution;
  char unit[kUnitSize];
  long number;
  uint32_t extra;
};
