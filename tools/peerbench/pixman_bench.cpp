// The peer baseline of the compositing benchmarks, built natively with the distribution's pixman:
// OVER and ADD of 32-bit pixels from 512 x 512 to 8192 x 8192, and a bilinear shrink to 2/3, each
// printed beside a memcpy of the same bytes in the same run, best of several passes for both.
//
//   pixman_bench
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

const int kPasses = 7;
using Clock = std::chrono::steady_clock;

// Best seconds of one call of op, over passes of enough calls to run for a while.
double Best(const std::function<void()>& op, double pixelsPerCall) {
  const int calls = std::max(1, static_cast<int>(64e6 / pixelsPerCall));
  double best = 1e30;
  for (int p = 0; p < kPasses; ++p) {
    const Clock::time_point start = Clock::now();
    for (int c = 0; c < calls; ++c) op();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / calls);
  }
  return best;
}

uint32_t g_seed = 12345;
uint32_t Next() {
  g_seed = g_seed * 1664525u + 1013904223u;
  return g_seed;
}

// As the system's benchmarks: an eighth transparent, an eighth opaque, the rest in between.
void FillMixed(std::vector<uint32_t>& pixels) {
  for (uint32_t& p : pixels) {
    uint32_t s = Next();
    const uint32_t pick = (s >> 5) & 7;
    if (pick == 0) s &= 0x00FFFFFF;
    if (pick == 1) s |= 0xFF000000;
    p = s;
  }
}

pixman_image_t* Wrap(std::vector<uint32_t>& pixels, int width, int height) {
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, pixels.data(), width * 4);
}

}  // namespace

int main() {
  std::printf("peer (pixman %s), best of %d passes, each beside a memcpy of the same bytes\n",
              pixman_version_string(), kPasses);
  for (int side : {512, 1024, 2048, 4096, 8192}) {
    const size_t count = static_cast<size_t>(side) * side;
    std::vector<uint32_t> src(count), dst(count);
    FillMixed(src);
    for (uint32_t& p : dst) p = Next();
    pixman_image_t* s = Wrap(src, side, side);
    pixman_image_t* d = Wrap(dst, side, side);
    const double pixels = static_cast<double>(count);
    const double copy = pixels / Best([&] { std::memcpy(dst.data(), src.data(), count * 4); }, pixels);
    const double over = pixels / Best([&] {
      pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, side, side);
    }, pixels);
    const double add = pixels / Best([&] {
      pixman_image_composite32(PIXMAN_OP_ADD, s, nullptr, d, 0, 0, 0, 0, 0, 0, side, side);
    }, pixels);
    std::printf("%5d^2  memcpy %7.1f Mpixel/s | OVER %7.1f Mpixel/s %5.1f%% | ADD %7.1f Mpixel/s %5.1f%%\n", side,
                copy / 1e6, over / 1e6, 100 * over / copy, add / 1e6, 100 * add / copy);
    if (side == 4096) {
      // Bilinear shrink to 2/3 (written pixels per second), as the system's resampling benchmark.
      const int out = side * 2 / 3;
      std::vector<uint32_t> small(static_cast<size_t>(out) * out);
      pixman_image_t* o = Wrap(small, out, out);
      pixman_transform_t scale;
      pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(side) / out),
                                  pixman_double_to_fixed(double(side) / out));
      pixman_image_set_transform(s, &scale);
      pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
      const double outPixels = double(out) * out;
      const double shrink = outPixels / Best([&] {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, o, 0, 0, 0, 0, 0, 0, out, out);
      }, outPixels);
      std::printf("4096^2 bilinear shrink 2/3: %7.1f Mpixel/s written\n", shrink / 1e6);
      pixman_image_unref(o);
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
  }
  return 0;
}
