// The distortable image element: a 1024 x 1024 image rotated by 0.5 rad and scaled by 1.3,
// resampled into a target that covers it, printed as target pixels per second beside a memcpy
// of as many pixels in the same run (the best of several passes each). The colour preparation
// runs once before the passes, as it does for transform changes.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/application/Appl.h"
#include "core/bench/BenchAppl.h"
#include "core/imaging/Image.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/spool/SpoolSys.h"
#include "elements/kinds/DistortElement.h"

namespace {

const unsigned long kSide = 1024;
const int kPasses = 15;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// An application with a spool environment, which the element's scratch images need.
unsigned long g_seed = 12345;
unsigned long Next() {
  g_seed = g_seed * 1664525UL + 1013904223UL;
  return g_seed;
}

}  // namespace

int main() {
  CBenchAppl appl(CApplParms("distort_bench", 4 << 20, 4 << 20, 64 << 20));
  if (!appl.IsValid() || !appl.SpoolEnv()) {
    std::fprintf(stderr, "the application could not start\n");
    return 1;
  }
  CImage* image = new CImage(CImCreation(appl.SpoolEnv(), kSide, kSide));
  {
    CImNavigator writer(image, nullptr, 1);
    for (unsigned long y = 0; y < kSide; ++y)
      for (unsigned long x = 0; x < kSide; ++x) writer.Row(y)[x].Word = Next() | 0xFF000000;
  }
  CDiElement element(CElemCreate(CiRect(0, 0, 10, 10), 1, 1));
  element.SetImage(image, 0, 1, 0);
  element.SetImRotation(0.5f, 0);
  element.SetImScaling(1.3f, 0);
  element.SetImLocation(C2Vector(1000, 1000), 0);
  const CiRect area = element.Location();
  CImage target(CImCreation(appl.SpoolEnv(), (unsigned long)area.Width(), (unsigned long)area.Height()));
  target.SetLogicalOrigin(element.ParentToLocal(area.TopLeft()));
  if (element.Render(1, &target)) {  // prepares the image once
    std::fprintf(stderr, "the rendering failed\n");
    return 1;
  }

  const size_t count = (size_t)area.Width() * (size_t)area.Height();
  std::vector<unsigned long> from(count, 7), to(count);
  double copy = 1e9, render = 1e9;
  for (int pass = 0; pass < kPasses; ++pass) {
    Clock::time_point start = Clock::now();
    std::memcpy(to.data(), from.data(), count * 4);
    const double c = Seconds(start);
    if (c < copy) copy = c;
    start = Clock::now();
    element.Render(1, &target);
    const double r = Seconds(start);
    if (r < render) render = r;
  }
  const double copyRate = (double)count / copy;
  const double targetPixels = (double)area.Width() * area.Height();
  std::printf("%-40s %9.1f Mpixel/s\n", "memcpy of the target's pixels", copyRate / 1e6);
  std::printf("%-40s %9.1f Mpixel/s %7.1f%% of memcpy (%ld x %ld target)\n", "distortable image, rotated and scaled",
              targetPixels / render / 1e6, 100.0 * targetPixels / render / copyRate, area.Width(), area.Height());
  const double sourcePixels = (double)kSide * kSide;
  std::printf("%-40s %9.1f Mpixel/s %7.1f%% of memcpy\n", "  counted in source pixels", sourcePixels / render / 1e6,
              100.0 * sourcePixels / render / copyRate);
  return 0;
}
