// Blend throughput: blends a source image into a destination image of 4096 x 4096 32-bit pixels
// (64 MB each), line by line, in every blend mode, and prints pixels per second beside a plain
// memcpy of the same bytes in the same run.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/imaging/BlendModes.h"
#include "core/imaging/Pixel.h"

// A per-pixel operation as a lambda, so that it is inlined into the line loop.
#define PIXEL_OP(expr) [](unsigned long s, unsigned long d) { return expr; }

namespace {

const unsigned long kWidth = 4096;
const unsigned long kRows = 4096;
const int kPasses = 5;  // the best of these counts

using Clock = std::chrono::steady_clock;

struct Images {
  std::vector<unsigned long> src;
  std::vector<unsigned long> dst;
  std::vector<unsigned long> dstStart;
};

// Pixels with a mix of transparent, opaque and partly transparent alphas, so that every path
// of the modes with shortcuts is taken.
void FillImages(Images& images) {
  const size_t n = static_cast<size_t>(kWidth) * kRows;
  images.src.resize(n);
  images.dst.resize(n);
  unsigned long seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1664525UL + 1013904223UL;
    return seed;
  };
  for (size_t i = 0; i < n; ++i) {
    unsigned long s = next();
    const unsigned long pick = (s >> 5) & 7;
    if (pick == 0) s &= 0x00FFFFFF;
    if (pick == 1) s |= 0xFF000000;
    images.src[i] = s;
    images.dst[i] = next();
  }
  images.dstStart = images.dst;
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Best time of a pass over all lines; the destination starts from the same pixels each pass.
// Kept out of line so that each mode's loop is compiled on its own, with its kernel inlined.
template <class LinePass>
[[gnu::noinline]] double TimePasses(Images& images, LinePass pass) {
  double best = 1e30;
  for (int p = 0; p < kPasses; ++p) {
    std::memcpy(images.dst.data(), images.dstStart.data(), images.dst.size() * sizeof(unsigned long));
    const Clock::time_point start = Clock::now();
    for (unsigned long y = 0; y < kRows; ++y) {
      const unsigned long* s = images.src.data() + static_cast<size_t>(y) * kWidth;
      unsigned long* d = images.dst.data() + static_cast<size_t>(y) * kWidth;
      pass(s, d);
    }
    const double t = Seconds(start);
    if (t < best) best = t;
  }
  return best;
}

double g_memcpyRate = 0;
unsigned long g_checksum = 0;  // keeps the results alive

void Report(const char* name, double seconds, const Images& images) {
  const double rate = static_cast<double>(kWidth) * kRows / seconds;
  g_checksum += images.dst[12345] ^ images.dst[images.dst.size() / 2];
  std::printf("%-24s %9.1f Mpixel/s %6.1f%% of memcpy\n", name, rate / 1e6, 100.0 * rate / g_memcpyRate);
}

// A per-pixel mode d = op(s, d) applied to each line.
template <class Op>
void BenchMode(Images& images, const char* name, Op op) {
  const double t = TimePasses(images, [op](const unsigned long* s, unsigned long* d) {
    for (unsigned long x = 0; x < kWidth; ++x) d[x] = op(s[x], d[x]);
  });
  Report(name, t, images);
}

// A CImVector member blend applied to each pixel of the line.
template <class Op>
void BenchMember(Images& images, const char* name, Op op) {
  const double t = TimePasses(images, [op](const unsigned long* s, unsigned long* d) {
    const CImVector* sv = reinterpret_cast<const CImVector*>(s);
    CImVector* dv = reinterpret_cast<CImVector*>(d);
    for (unsigned long x = 0; x < kWidth; ++x) op(dv[x], sv[x]);
  });
  Report(name, t, images);
}

// A combine mode of 16-bit pixels: each line widened, combined in place and narrowed back.
void BenchGlue(Images& images, unsigned long mode, const char* name) {
  const CImVector64::GlueProc glue = CImVector64::GlueFn(mode);
  std::vector<CImVector64> s64(kWidth), d64(kWidth);
  const double t = TimePasses(images, [&](const unsigned long* s, unsigned long* d) {
    for (unsigned long x = 0; x < kWidth; ++x) {
      s64[x] = CImVector64(CImVector(s[x]));
      d64[x] = CImVector64(CImVector(d[x]));
    }
    glue(s64.data(), d64.data(), d64.data(), kWidth);
    for (unsigned long x = 0; x < kWidth; ++x) d[x] = static_cast<CImVector>(d64[x]).Word;
  });
  Report(name, t, images);
}

}  // namespace

int main() {
  Images images;
  FillImages(images);

  const double copySeconds = TimePasses(images, [](const unsigned long* s, unsigned long* d) {
    std::memcpy(d, s, kWidth * sizeof(unsigned long));
  });
  g_memcpyRate = static_cast<double>(kWidth) * kRows / copySeconds;
  std::printf("%lu x %lu pixels, best of %d passes, line by line\n", kWidth, kRows, kPasses);
  std::printf("%-24s %9.1f Mpixel/s (%.2f GB/s copied)\n", "memcpy", g_memcpyRate / 1e6,
              g_memcpyRate * 4 / 1e9);

  std::printf("-- common modes\n");
  BenchMode(images, "IVBlend", PIXEL_OP(IVBlend(s, d)));
  BenchMode(images, "IVMultiply", PIXEL_OP(IVMultiply(s, d)));
  BenchMode(images, "IVScreen", PIXEL_OP(IVScreen(s, d)));
  BenchMode(images, "PixelBlend k=100", PIXEL_OP(PixelBlend(s, d, 100, 0x00FF00FF)));
  BenchMode(images, "AlphaBlend k=100", PIXEL_OP(AlphaBlend(s, d, 100, 0x00FF00FF)));
  BenchMember(images, "CImVector::Blend(k=100)", [](CImVector& d, const CImVector& s) { d.Blend(100, s); });
  BenchMember(images, "CImVector::BlendARGB", [](CImVector& d, const CImVector& s) { d.BlendARGB(100, s); });
  BenchMember(images, "CImVector::Blend(src)", [](CImVector& d, const CImVector& s) { d.Blend(s); });

  std::printf("-- blend-mode family: full strength, underscore, plain\n");
#define BENCH_FAMILY(mode)                                  \
  BenchMode(images, #mode "FS", PIXEL_OP(mode##FS(s, d))); \
  BenchMode(images, #mode "_", PIXEL_OP(mode##_(s, d)));   \
  BenchMode(images, #mode, PIXEL_OP(mode(s, d)))
  BenchMode(images, "IVBlendFS", PIXEL_OP(IVBlendFS(s, d)));
  BenchMode(images, "IVBlend_", PIXEL_OP(IVBlend_(s, d, 0x00FF00FF)));
  BENCH_FAMILY(IVMultiply);
  BENCH_FAMILY(IVScreen);
  BENCH_FAMILY(IVAdd);
  BENCH_FAMILY(IVSub);
  BENCH_FAMILY(IVAddNorm);
  BENCH_FAMILY(IVSubNorm);
  BENCH_FAMILY(IVLighten);
  BENCH_FAMILY(IVDarken);
  BENCH_FAMILY(IVProcedural);
  BENCH_FAMILY(IVReverse);
  BENCH_FAMILY(IVDifference);
  BENCH_FAMILY(IVDifference2);
  BENCH_FAMILY(IVExtrapolate);
  BENCH_FAMILY(IVSimilarity);
  BENCH_FAMILY(IVColorOnly);
  BENCH_FAMILY(IVLuminosity);
#undef BENCH_FAMILY

  std::printf("-- channel masks: full strength, plain\n");
#define BENCH_MASK(mode)                                  \
  BenchMode(images, #mode "FS", PIXEL_OP(mode##FS(s, d))); \
  BenchMode(images, #mode, PIXEL_OP(mode(s, d)))
  BENCH_MASK(IVRedMask);
  BENCH_MASK(IVGreenMask);
  BENCH_MASK(IVBlueMask);
  BENCH_MASK(IVCyanMask);
  BENCH_MASK(IVMagentaMask);
  BENCH_MASK(IVYellowMask);
#undef BENCH_MASK

  std::printf("-- pixel helpers and CImVector blends\n");
  BenchMode(images, "PixMult", PIXEL_OP(PixMult(s, d & 0xFF)));
  BenchMode(images, "PixScreen", PIXEL_OP(PixScreen(s, d & 0xFF)));
  BenchMode(images, "PixFade", PIXEL_OP(PixFade(s, d & 0xFF)));
  BenchMember(images, "CImVector::BlendRGB(src)", [](CImVector& d, const CImVector& s) { d.BlendRGB(s); });
  BenchMember(images, "CImVector::BlendRGB(k)", [](CImVector& d, const CImVector& s) { d.BlendRGB(100, s); });
  BenchMember(images, "CImVector::Blend255", [](CImVector& d, const CImVector& s) { d.Blend255(100, s); });
  BenchMember(images, "CImVector::Blend50", [](CImVector& d, const CImVector& s) { d.Blend50(s); });
  BenchMember(images, "CImVector::Blend37", [](CImVector& d, const CImVector& s) { d.Blend37(s); });
  BenchMember(images, "CImVector::Multiply", [](CImVector& d, const CImVector& s) { d.Multiply(&s); });
  BenchMember(images, "CImVector::Compose", [](CImVector& d, const CImVector& s) { d.Compose(s, d); });

  std::printf("-- combine modes of 16-bit pixels (lines widened, combined, narrowed)\n");
  static const char* const kGlueNames[16] = {"",           "None",        "Blend",      "Add",
                                             "Subtract",   "Multiply",    "Screen",     "Lighten",
                                             "Darken",     "Procedural",  "Reverse",    "Difference",
                                             "Similarity", "Difference2", "Overlay",    "BlendInto"};
  for (unsigned long mode = 1; mode < CImVector64::NumGlueFns(); ++mode) BenchGlue(images, mode, kGlueNames[mode]);

  std::printf("(checksum %08lx)\n", g_checksum);
  return 0;
}
