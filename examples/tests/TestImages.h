#pragma once
// Small pictures for the tests of the test host: every byte a different value.
#include "examples/TestHost/HostEditor.h"

inline SHostImage PatternImage(long width, long height, long channels, unsigned step = 17) {
  SHostImage image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  for (long i = 0; i < width * height * channels; ++i) image.pixels.push_back((unsigned char)(i * (long)step));
  return image;
}
