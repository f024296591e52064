// ARLE throughput: compresses and expands a photo-like image of 4096 x 4096 pixels (64 MB, out of
// every cache) and prints pixels per second beside a plain memcpy of the same bytes in the same
// run, with the compressed size.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/imaging/Image.h"
#include "core/runtime/memory/MemPool.h"
#include "core/runtime/spool/SpoolSys.h"

namespace {

const unsigned long kWidth = 4096;
const unsigned long kRows = 4096;
const int kPasses = 5;  // the best of these counts
const unsigned long kPoolSize = 1024ul * 1024 * 1024;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Smooth shading with a little grain of its own in every channel, opaque: a photograph as a
// run-length coder sees it (sensor grain is not the same in the three channels). With
// sameGrain the three channels share their grain, so that green and blue less red are smooth.
void FillPhoto(CImage* image, bool sameGrain) {
  CImNavigator navigator(image, nullptr, 1);
  unsigned long seed = 987654321;
  auto grain = [&seed]() {
    seed = seed * 1664525UL + 1013904223UL;
    return (long)((seed >> 24) & 7) - 3;
  };
  for (unsigned long y = 0; y < navigator.Rows(); ++y) {
    CImVector* row = navigator.Row(y);
    for (unsigned long x = 0; x < navigator.Width(); ++x) {
      const double shade = std::sin(x / 310.0) * std::cos(y / 170.0);
      const long shared = grain();
      auto channel = [&](double base, double swing) {
        const long v = (long)(base + swing * shade) + (sameGrain ? shared : grain());
        return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
      };
      const unsigned char red = channel(120, 90), green = channel(110, 70), blue = channel(90, 60);
      row[x] = CImVector(255, red, green, blue);
    }
  }
}

double Rate(double seconds) { return (double)kWidth * kRows / seconds; }

// Compresses and expands the photo, best of kPasses each, beside memcpy; false on a failure.
bool Measure(CImage& photo, CImage& copy, const char* name) {
  CImNavigator holdPhoto(&photo);
  CImNavigator holdCopy(&copy);
  const size_t bytes = (size_t)kWidth * kRows * 4;
  std::vector<unsigned char> stream(CImage::ARLEMaxBytes((unsigned long long)kWidth * kRows));
  double memcpyBest = 1e30, compressBest = 1e30, expandBest = 1e30;
  unsigned long size = 0;
  bool ok = true;
  for (int pass = 0; pass < kPasses; ++pass) {
    Clock::time_point start = Clock::now();
    std::memcpy(holdCopy.Pixels(), holdPhoto.Pixels(), bytes);
    memcpyBest = std::fmin(memcpyBest, Seconds(start));

    start = Clock::now();
    ok = ok && CImage::ARLECompress(&photo, stream.data(), size) == 0;
    compressBest = std::fmin(compressBest, Seconds(start));

    start = Clock::now();
    ok = ok && CImage::ARLEExpand(&copy, stream.data(), size) == 0;
    expandBest = std::fmin(expandBest, Seconds(start));
  }
  if (!ok || std::memcmp(holdCopy.Pixels(), holdPhoto.Pixels(), bytes) != 0) {
    std::printf("%s: compression failed or the expanded image differs\n", name);
    return false;
  }
  const double memcpyRate = Rate(memcpyBest);
  std::printf("%s, %lu x %lu, best of %d\n", name, kWidth, kRows, kPasses);
  std::printf("  %-16s %9.1f Mpixel/s\n", "memcpy", memcpyRate / 1e6);
  std::printf("  %-16s %9.1f Mpixel/s %6.1f%% of memcpy\n", "ARLE compress", Rate(compressBest) / 1e6,
              100.0 * Rate(compressBest) / memcpyRate);
  std::printf("  %-16s %9.1f Mpixel/s %6.1f%% of memcpy\n", "ARLE expand", Rate(expandBest) / 1e6,
              100.0 * Rate(expandBest) / memcpyRate);
  std::printf("  compressed size  %lu bytes of %lu (%.1f%%)\n", size, (unsigned long)bytes,
              100.0 * size / (double)bytes);
  return true;
}

}  // namespace

int main() {
  if (!CMemPool::Initialize(kPoolSize, kPoolSize, kPoolSize)) {
    std::printf("no memory pool\n");
    return 1;
  }
  bool ok = true;
  {
    CDiscardEnv env;
    CImage photo(CImCreation(&env, kWidth, kRows));
    CImage copy(CImCreation(&env, kWidth, kRows));
    FillPhoto(&photo, false);
    ok = Measure(photo, copy, "photo, grain per channel") && ok;
    FillPhoto(&photo, true);
    ok = Measure(photo, copy, "photo, one grain for all channels") && ok;
  }
  CMemPool::Terminate();
  return ok ? 0 : 1;
}
