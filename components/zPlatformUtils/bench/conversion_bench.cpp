// Pixel-layout conversion throughput: every zCGridNav conversion between 4096 x 4096 images
// (64 MB of 4-byte pixels) beside a plain memcpy of the destination's bytes in the same run,
// best of five passes, in megapixels per second and as a share of memcpy's pixel rate.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "components/zPlatformUtils/GridNav.h"

namespace {

// One 4096 x 4096 image of 4-byte pixels is 67,108,864 bytes per buffer.
const unsigned long kWidth = 4096;
const unsigned long kRows = 4096;
const int kPasses = 5;

using Clock = std::chrono::steady_clock;

template <class Run>
double BestSeconds(Run run) {
  // Starting this high means the first pass always becomes the best.
  double best = 1e30;
  for (int pass = 0; pass < kPasses; ++pass) {
    Clock::time_point start = Clock::now();
    run();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (seconds < best) best = seconds;
  }
  return best;
}

template <class S, class D>
void Measure(const char* name, void (*copy)(const zTNav<S>&, zTNav<D>&), std::vector<char>& from,
             std::vector<char>& to, double memcpyPixelRate) {
  // Rows are packed without padding, each row being kWidth times the pixel type's size.
  zTNav<S> source(kWidth, kRows, from.data(), kWidth * sizeof(S));
  zTNav<D> target(kWidth, kRows, to.data(), kWidth * sizeof(D));
  double seconds = BestSeconds([&] { copy(source, target); });
  // 16,777,216 pixels in 0.05 s gives about 335.5 Mpixel/s.
  double rate = kWidth * (double)kRows / seconds;
  std::printf("%-22s %9.1f Mpixel/s  %5.0f%% of memcpy\n", name, rate / 1e6, 100.0 * rate / memcpyPixelRate);
}

void MeasureInPlace(const char* name, void (*operation)(zCNav&), std::vector<char>& data, double memcpyPixelRate) {
  zCNav nav(kWidth, kRows, data.data(), kWidth * 4);
  double seconds = BestSeconds([&] { operation(nav); });
  double rate = kWidth * (double)kRows / seconds;
  std::printf("%-22s %9.1f Mpixel/s  %5.0f%% of memcpy\n", name, rate / 1e6, 100.0 * rate / memcpyPixelRate);
}

}  // namespace

int main() {
  const size_t bytes = (size_t)kWidth * kRows * 4;
  std::vector<char> a(bytes), b(bytes);
  // A varied fill keeps the source from being uniform.
  for (size_t i = 0; i < bytes; ++i) a[i] = (char)(i * 7 + i / 4096);
  // memcpy's pixel rate is the baseline that every percentage below divides by.
  double memcpySeconds = BestSeconds([&] { std::memcpy(b.data(), a.data(), bytes); });
  double memcpyRate = kWidth * (double)kRows / memcpySeconds;
  std::printf("memcpy of 4-byte pixels %7.1f Mpixel/s (%.0f MB/s)\n", memcpyRate / 1e6, bytes / memcpySeconds / 1e6);
  Measure<c1BGRA, c1BGRA>("BGRA > BGRA", zCGridNav::Copy, a, b, memcpyRate);
  Measure<c1BGRA, c1ARGB>("BGRA > ARGB", zCGridNav::Copy, a, b, memcpyRate);
  Measure<c1ARGB, c1BGRA>("ARGB > BGRA", zCGridNav::Copy, a, b, memcpyRate);
  Measure<c1BGRA, c1RGB>("BGRA > RGB", zCGridNav::Copy, a, b, memcpyRate);
  Measure<c1RGB, c1BGRA>("RGB > BGRA", zCGridNav::Copy, a, b, memcpyRate);
  Measure<c1BGRA, unsigned char>("BGRA > grey", zCGridNav::Copy, a, b, memcpyRate);
  Measure<unsigned char, c1BGRA>("grey > BGRA", zCGridNav::Copy, a, b, memcpyRate);
  Measure<c1BGRA, unsigned char>("BGRA > R plane", zCGridNav::CopyR, a, b, memcpyRate);
  // The in-place operations work on b, which holds the last conversion's output, and each pass
  // transforms the previous pass's result.
  MeasureInPlace("Flip in place", zCGridNav::Flip, b, memcpyRate);
  MeasureInPlace("Swap0and2 in place", zCGridNav::Swap0and2, b, memcpyRate);
  MeasureInPlace("RotateLeft8 in place", zCGridNav::RotateLeft8, b, memcpyRate);
  return 0;
}
