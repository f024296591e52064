/*
 * Holds one slider's range and converts between values, positions in [0, 1] and texts. Position
 * clamps a value and scales it, Snap rounds a position to steps of the resolution, and
 * NormalizeValue chains the two. Span is the shared check: a zero span makes Position and
 * NormalizeValue answer kErrInvalidParameter and makes Snap hand its input back unchanged.
 */
#include "uicore/panels/SliderRange.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/runtime/status/CorvixStatus.h"

zCSliderRange::zCSliderRange(float minimum, float maximum, float resolution, const char* unitText, const char* name,
                             long number)
    : name(name), minimum(minimum), maximum(maximum), resolution(resolution), unit(), number(number), extra(0) {
  // A null unit becomes empty; a longer unit is cut to fit the 16-byte array.
  std::snprintf(unit, sizeof unit, "%s", unitText ? unitText : "");
}

long zCSliderRange::Span(float& m) const {
  m = maximum - minimum;
  return m == 0.0f ? (long)kErrInvalidParameter : 0;
}

float zCSliderRange::Snap(float p, bool fine) const {
  float m = 0.0f;
  const float step = fine ? resolution : std::fmin(10.0f * resolution, 1.0f);
  if (Span(m) || step == 0.0f) return p;  // continuous
  const float steps = m / step;
  // Rounds to the nearest whole step: range 0 to 100, resolution 1, p 0.374 gives steps 100, n =
  // trunc(37.9) = 37, result 0.37.
  const float n = std::trunc(p * steps + 0.5f);
  return n * (step / m);
}

long zCSliderRange::Position(float value, float& position) const {
  float m = 0.0f;
  position = 0.0f;
  if (long status = Span(m)) return status;
  // Low and high are ordered so a reversed range still clamps, while position keeps minimum at 0:
  // minimum 10, maximum -10, value 5 gives (5 - 10) / -20 = 0.25.
  const float low = std::fmin(minimum, maximum), high = std::fmax(minimum, maximum);
  const float clamped = value < low ? low : (value > high ? high : value);
  position = (clamped - minimum) / m;
  return 0;
}

long zCSliderRange::NormalizeValue(float value, float& position) const {
  long status = Position(value, position);
  if (!status) position = Snap(position, true);
  return status;
}

float zCSliderRange::PositionOfArrowX(float x, float half, float end) {
  return end == half ? 0.0f : (x - half) / (end - half);
}

long zCSliderRange::Decimals(float r) {
  // The 0.00001 lifts a float stored just under its digit; 0.25 yields digits 2 and 5, so 2
  // places, and 0.1 yields 1.
  double a = std::fabs((double)r) + 0.00001;
  if (a >= 1.0) return 0;
  long last = 0;
  for (long place = 1; place <= 4; ++place) {
    a *= 10.0;
    const double digit = std::trunc(a);
    a -= digit;
    if (digit != 0.0) last = place;
  }
  return last < 1 ? 1 : last;
}

void zCSliderRange::ValueText(char* out, unsigned long size, float value, long decimals, bool withUnit) const {
  if (!out || size == 0) return;
  if (decimals < 0) decimals = 0;
  char number[kTextSize];
  std::snprintf(number, sizeof number, "%.*f", (int)decimals, (double)value);
  for (char* p = number; *p; ++p)  // a point whatever the C locale says
    if (*p == ',') *p = '.';
  std::snprintf(out, size, "%s%s", number, withUnit ? unit : "");
}

void zCSliderRange::LimitText(char* out, unsigned long size, float value, long decimals) const {
  const float whole = std::trunc(value);
  // Values within 0.005 of a whole number are written with no decimals, such as 100.002 as "100".
  const bool isWhole = whole > value - 0.005f && whole < value + 0.005f;
  ValueText(out, size, value, isWhole ? 0 : decimals, std::strlen(unit) <= 2);
}
