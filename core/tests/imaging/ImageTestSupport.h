#pragma once
// Small helpers of the image tests: images in a discard environment, filled and read back as
// vectors of 0xAARRGGBB words in row order (the whole grid).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/imaging/Image.h"
#include "core/runtime/spool/SpoolSys.h"

typedef std::vector<unsigned long> CPixelWords;

inline std::unique_ptr<CImage> NewTestImage(CSpoolSys* system, unsigned long width, unsigned long rows) {
  return std::unique_ptr<CImage>(new CImage(CImCreation(system, width, rows)));
}

// Sets every pixel of the grid to pixel(x, y).
inline bool FillImage(CImage* image, const std::function<unsigned long(unsigned long, unsigned long)>& pixel) {
  const CiRect whole = image->TotalArea();
  CImNavigator navigator(image, &whole, 1);
  if (!navigator.IsValid()) return false;
  for (unsigned long y = 0; y < navigator.Rows(); ++y)
    for (unsigned long x = 0; x < navigator.Width(); ++x) navigator.Row(y)[x].Word = pixel(x, y);
  return true;
}

inline CPixelWords ImageWords(CImage* image) {
  CPixelWords words;
  const CiRect whole = image->TotalArea();
  CImNavigator navigator(image, &whole);
  if (!navigator.IsValid()) return words;
  for (unsigned long y = 0; y < navigator.Rows(); ++y)
    for (unsigned long x = 0; x < navigator.Width(); ++x) words.push_back(navigator.Row(y)[x].Word);
  return words;
}

// A reproducible pseudo-random word (no generator state shared with the library).
inline unsigned long TestNoise(unsigned long x, unsigned long y, unsigned long seed) {
  unsigned long v = x * 0x9E3779B1ul ^ (y + seed) * 0x85EBCA77ul;
  v ^= v >> 15;
  v *= 0xC2B2AE3Dul;
  return v ^ (v >> 13);
}
