/*
 * Maps each of the eight tools to its gradient operation and converts between three scales: a
 * drag's running amount a (degrees, percent or rotate steps), the operation's value v, and the z
 * slider's value z in 0..1. A drag moves a with Advance, turns it into v with ValueFromAmount, and
 * reports ZFromValue(v) to the slider. ValueFromZ goes back from the slider to v. The rows table
 * holds each tool's start amount and range. Advance reads only the ranges of the tools that clamp.
 * Tools 0 and 6 wrap instead of clamping.
 */
#include "uicore/gradient/GradientTools.h"

#include <cmath>

#include "core/geometry/MathTables.h"

namespace {
struct SToolRow {
  CSpGradient::EWidgetOp op;
  float startAmount;
  float low, high;  // the amount's range
  unsigned char wraps;
};

const SToolRow kToolRows[CGradientTools::kTools] = {
    {CSpGradient::kHueRotate, 0, 0, 360, 1},    {CSpGradient::kSaturate, 100, 0, 200, 0},
    {CSpGradient::kBrightness, 0, -100, 100, 0}, {CSpGradient::kContrast, 100, 0, 200, 0},
    {CSpGradient::kBlurWrap, 0, 0, 100, 0},      {CSpGradient::kSqueeze, 0, -100, 100, 0},
    {CSpGradient::kRotate, 0, -256, 256, 1},     {CSpGradient::kRepeat, 0, 0, 100, 0},
};

const float kPi = CMath::pir_;

float Clamp(float a, float low, float high) { return a < low ? low : (a > high ? high : a); }

float WrapRotate(float a) {
  // Shifts a into -256..256 while keeping the period 512; fmod can answer a negative value, so it
  // is moved up. Example: a = 300 gives fmod(556, 512) = 44, and 44 - 256 = -212.
  float w = std::fmod(a + 256.0f, 512.0f);
  if (w < 0) w += 512.0f;
  return w - 256.0f;
}

float WrapHue(float a) {
  // Wraps by a single 360 only, so an amount is expected to be at most one turn outside 0..360.
  if (a > 360.0f) return a - 360.0f;
  if (a < 0.0f) return a + 360.0f;
  return a;
}

unsigned char IsExternal(long tool, unsigned char disabled) { return tool == CGradientTools::kExternalTool && disabled; }
}  // namespace

CSpGradient::EWidgetOp CGradientTools::Operation(long tool) { return kToolRows[tool].op; }

float CGradientTools::StartAmount(long tool, unsigned char disabled, float externalZ) {
  if (IsExternal(tool, disabled)) return 100.0f * externalZ;
  return kToolRows[tool].startAmount;
}

float CGradientTools::Advance(long tool, unsigned char disabled, float a, long dx) {
  // Half a unit per pixel: a move of 10 pixels adds 5.
  a += 0.5f * dx;
  if (IsExternal(tool, disabled)) return Clamp(a, 0, 100);
  if (tool == 0) return WrapHue(a);
  if (tool == 6) return WrapRotate(a);
  return Clamp(a, kToolRows[tool].low, kToolRows[tool].high);
}

float CGradientTools::ValueFromAmount(long tool, unsigned char disabled, float a) {
  if (IsExternal(tool, disabled)) return a / 100.0f;
  switch (tool) {
    case 0: return a * kPi / 180.0f;
    // Negative rotate amounts map into 0.5..1, so v always lies in 0..1. Example: -128 gives 0.75
    // and 128 gives 0.25.
    case 6: return a < 0 ? a / 512.0f + 1.0f : a / 512.0f;
    default: return a / 100.0f;
  }
}

float CGradientTools::ZFromValue(long tool, float v) {
  switch (tool) {
    // Hue: a in degrees becomes v in radians, so z = a / 360.
    case 0: return v / (2.0f * kPi);
    case 1: case 3: return v / 2.0f;
    case 2: case 5: return (v + 1.0f) / 2.0f;
    case 6: return v >= 0.5f ? v - 0.5f : v + 0.5f;  // a / 512 + 0.5 for the drag's v
    default: return v;
  }
}

float CGradientTools::ValueFromZ(long tool, float z) {
  switch (tool) {
    case 0: return 2.0f * kPi * z;
    case 1: case 3: return 2.0f * z;
    case 2: case 5: return 2.0f * z - 1.0f;
    case 6: {
      float v = z - 0.5f;
      return v < 0 ? v + 1.0f : v;
    }
    default: return z;
  }
}

// Hue, blur and repeat start at 0; the others start mid-slider, matching their neutral amounts.
float CGradientTools::StartZ(long tool) {
  return (tool == 0 || tool == 4 || tool == 7) ? 0.0f : 0.5f;
}
