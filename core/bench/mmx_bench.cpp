// MMX throughput over 4096 x 4096 images of 32-bit pixels, with a memcpy of the same lines as the
// yardstick: the line kernels in their MMX, plain (CPP) and emulated (EMX) forms, and the image
// blends of CImage through the MMX blenders (EnableMMX) beside their plain path (DisableMMX);
// then alpha compositing from 512 x 512 to 8192 x 8192, each size beside its own memcpy.
// Prints pixels per second and the ratios.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <functional>
#include <memory>

#include "core/imaging/Image.h"
#include "core/imaging/mmx/Mmx64.h"
#include "core/runtime/memory/MemPool.h"
#include "core/runtime/spool/SpoolSys.h"

namespace {

const unsigned long kWidth = 4096;
const unsigned long kRows = 4096;
const int kPasses = 5;  // the best of these counts

using Clock = std::chrono::steady_clock;

struct Images {
  std::vector<unsigned long> src, dst, dstStart, third;
};

// Sources with transparent, opaque and partial alphas.
void FillImages(Images& images) {
  const size_t n = static_cast<size_t>(kWidth) * kRows;
  images.src.resize(n);
  images.dst.resize(n);
  images.third.resize(n);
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
    images.third[i] = next();
  }
  images.dstStart = images.dst;
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Best time of a pass over all rows y (of rows); the destination starts from the same pixels.
template <class RowPass>
[[gnu::noinline]] double TimePasses(Images& images, unsigned long rows, RowPass pass) {
  double best = 1e30;
  for (int p = 0; p < kPasses; ++p) {
    std::memcpy(images.dst.data(), images.dstStart.data(), images.dst.size() * sizeof(unsigned long));
    const Clock::time_point start = Clock::now();
    {
      CMMXContext context;
      for (unsigned long y = 0; y < rows; ++y) pass(y);
    }
    const double t = Seconds(start);
    if (t < best) best = t;
  }
  return best;
}

double g_memcpyRate = 0;
unsigned long g_checksum = 0;  // keeps the results alive

double Report(const char* name, double pixels, double seconds, const Images& images) {
  const double rate = pixels / seconds;
  g_checksum += images.dst[12345] ^ images.dst[images.dst.size() / 2];
  std::printf("%-34s %9.1f Mpixel/s %6.1f%% of memcpy\n", name, rate / 1e6, 100.0 * rate / g_memcpyRate);
  return rate;
}

void Ratio(const char* name, double fast, double slow) { std::printf("%-34s %9.2fx\n", name, fast / slow); }

unsigned long* Row(std::vector<unsigned long>& image, unsigned long y) { return image.data() + size_t(y) * kWidth; }

typedef void (*BiLineFn)(unsigned long*, unsigned long*, unsigned long, unsigned long, unsigned long, unsigned long*,
                         unsigned long);
typedef void (*TransLineFn)(unsigned long*, char* const, unsigned long, unsigned long, unsigned long, long, long,
                            unsigned long);
typedef void (*LiquidTileFn)(unsigned long, unsigned long*, unsigned long*, unsigned long, unsigned long,
                             unsigned long, long*, unsigned long);

// Upscaling between two rows: x steps just under one pixel.
double BenchBiLine(Images& images, const char* name, BiLineFn fn) {
  const unsigned long count = kWidth - 2;
  const double t = TimePasses(images, kRows - 1, [&](unsigned long y) {
    fn(Row(images.src, y), Row(images.src, y + 1), (y * 37) & 255, 0x8000, 0xFFF0, Row(images.dst, y), count);
  });
  return Report(name, double(count) * (kRows - 1), t, images);
}

// A walk through the source in 20.12 steps: slightly rotated (dy = 0x31, 0.7 degrees, about 48
// source rows per output row) or only scaled (dy = 0).
double BenchTransLine(Images& images, const char* name, TransLineFn fn, long dy) {
  const unsigned long rows = kRows - 60, last = kWidth - 40;
  const double t = TimePasses(images, rows, [&](unsigned long y) {
    fn(Row(images.dst, y), reinterpret_cast<char*>(images.src.data()), kWidth * 4, 0x8123, (y << 12) + 0x0456, 0x0FE7,
       dy, last);
  });
  return Report(name, double(last + 1) * rows, t, images);
}

// A mesh warp: every 4 x 4 tile of the image from a grid displaced by up to +-2 pixels.
double BenchLiquidTile(Images& images, const char* name, LiquidTileFn fn, std::vector<long>& grid) {
  const unsigned long tiles = kWidth / 4, pitch = (tiles + 1) * 2;
  const double t = TimePasses(images, kRows / 4, [&](unsigned long tileRow) {
    for (unsigned long tileColumn = 0; tileColumn < tiles; ++tileColumn) {
      fn(kWidth, Row(images.dst, tileRow * 4) + tileColumn * 4, images.src.data(), tileRow, tileColumn, kRows,
         grid.data() + tileRow * pitch + tileColumn * 2, pitch);
    }
  });
  return Report(name, double(kWidth) * kRows, t, images);
}

// ---- Image blends: the same call with the MMX blenders and on the plain path ----

struct BlendImages {
  std::unique_ptr<CImage> destination, start, source, third;
};

std::unique_ptr<CImage> NewImage(CSpoolSys* system, const std::vector<unsigned long>& pixels) {
  std::unique_ptr<CImage> image(new CImage(CImCreation(system, kWidth, kRows)));
  CImNavigator navigator(image.get(), nullptr, 1);
  if (!navigator.IsValid()) return nullptr;
  for (unsigned long y = 0; y < kRows; ++y) {
    std::memcpy(static_cast<void*>(navigator.Row(y)), &pixels[size_t(y) * kWidth], kWidth * 4);
  }
  return image;
}

typedef std::function<unsigned char(CImage* d, CImage* s, CImage* third)> ImageBlend;

// Best time of the blend over the whole image, with MMX on or off; the destination starts from
// the same pixels each pass.
double TimeImageBlend(BlendImages& images, const ImageBlend& blend, unsigned char mmx) {
  double best = 1e30;
  for (int p = 0; p < kPasses; ++p) {
    images.destination->CopyIVs(images.start.get());
    if (mmx) {
      mmx64::EnableMMX();
    } else {
      mmx64::DisableMMX();
    }
    const Clock::time_point start = Clock::now();
    blend(images.destination.get(), images.source.get(), images.third.get());
    const double t = Seconds(start);
    if (t < best) best = t;
  }
  mmx64::EnableMMX();
  CImNavigator navigator(images.destination.get());
  g_checksum += navigator.Row(1234)[567].Word;
  return best;
}

void BenchImageBlend(BlendImages& images, const char* name, const ImageBlend& blend) {
  const double pixels = double(kWidth) * kRows;
  const double mmx = pixels / TimeImageBlend(images, blend, 1), plain = pixels / TimeImageBlend(images, blend, 0);
  std::printf("%-30s MMX %8.1f Mpixel/s %5.1f%% of memcpy | plain %8.1f Mpixel/s %5.1f%% | MMX / plain %5.2fx\n",
              name, mmx / 1e6, 100.0 * mmx / g_memcpyRate, plain / 1e6, 100.0 * plain / g_memcpyRate, mmx / plain);
}

// ---- Alpha compositing over sizes: BlendIVs (src) beside a memcpy of the same pixels ----

// Best seconds of one call of op, over passes of enough calls to move some 256 MB.
double BestOfCalls(double pixels, const std::function<void()>& op) {
  const int calls = pixels >= 64e6 ? 1 : static_cast<int>(64e6 / pixels);
  double best = 1e30;
  for (int p = 0; p < kPasses; ++p) {
    const Clock::time_point start = Clock::now();
    for (int c = 0; c < calls; ++c) op();
    const double t = Seconds(start) / calls;
    if (t < best) best = t;
  }
  return best;
}

// A side x side destination and source (the source's alphas mixed as above): the memcpy of the
// source's pixels into the destination's, and the blend with the MMX blenders and on the plain
// path. A blend repeated over its own result does the same work, so the passes need no restore.
void BenchCompositingAt(CSpoolSys* system, unsigned long side) {
  std::unique_ptr<CImage> destination(new CImage(CImCreation(system, side, side)));
  std::unique_ptr<CImage> source(new CImage(CImCreation(system, side, side)));
  CImNavigator d(destination.get(), nullptr, 1), s(source.get(), nullptr, 1);
  if (!d.IsValid() || !s.IsValid()) {
    std::printf("%5lu^2: the images cannot be made\n", side);
    return;
  }
  const size_t count = size_t(side) * side;
  unsigned long seed = 777;
  for (size_t i = 0; i < count; ++i) {
    seed = seed * 1664525UL + 1013904223UL;
    unsigned long v = seed;
    const unsigned long pick = (v >> 5) & 7;
    if (pick == 0) v &= 0x00FFFFFF;
    if (pick == 1) v |= 0xFF000000;
    s.Pixels()[i].Word = v;
    d.Pixels()[i].Word = seed ^ 0x5A5A5A5A;
  }
  const double pixels = double(count);
  CImVector* to = d.Pixels();
  const CImVector* from = s.Pixels();
  const double copy = pixels / BestOfCalls(pixels, [&] { std::memcpy(static_cast<void*>(to), from, count * 4); });
  const auto blend = [&](unsigned char mmx) {
    mmx ? mmx64::EnableMMX() : mmx64::DisableMMX();
    const double rate = pixels / BestOfCalls(pixels, [&] { destination->BlendIVs(source.get()); });
    mmx64::EnableMMX();
    return rate;
  };
  const double mmx = blend(1), plain = blend(0);
  g_checksum += d.Row(side / 2)[side / 3].Word;
  std::printf("%5lu^2  memcpy %8.1f | MMX %8.1f Mpixel/s %5.1f%% of memcpy (goal >= 60%%: %s) | plain %8.1f %5.1f%% "
              "| MMX / plain %5.2fx\n",
              side, copy / 1e6, mmx / 1e6, 100 * mmx / copy, mmx >= 0.6 * copy ? "met" : "NOT met", plain / 1e6,
              100 * plain / copy, mmx / plain);
}

// Alpha compositing over the sizes alone.
int CompositingOnly() {
  if (!CMemPool::Initialize(1024ul * 1024 * 1024, 1024ul * 1024 * 1024, 1024ul * 1024 * 1024)) return 1;
  {
    CDiscardEnv env;
    std::printf("-- alpha compositing BlendIVs (src) by size, best of %d passes for the blends and memcpy alike\n",
                kPasses);
    for (unsigned long side = 512; side <= 8192; side *= 2) BenchCompositingAt(&env, side);
  }
  CMemPool::Terminate();
  return 0;
}

}  // namespace

// Usage: mmx_bench [sizes]   (sizes: only the alpha compositing from 512 to 8192 pixels square)
int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "sizes") == 0) return CompositingOnly();
  if (!mmx64::hasmmx_) std::printf("(the processor has no MMX: the MMX forms are not measured)\n");
  Images images;
  FillImages(images);

  const double copySeconds = TimePasses(images, kRows, [&](unsigned long y) {
    std::memcpy(Row(images.dst, y), Row(images.src, y), kWidth * sizeof(unsigned long));
  });
  g_memcpyRate = double(kWidth) * kRows / copySeconds;
  std::printf("%lu x %lu pixels, best of %d passes, line by line\n", kWidth, kRows, kPasses);
  std::printf("%-34s %9.1f Mpixel/s (%.2f GB/s copied)\n", "memcpy", g_memcpyRate / 1e6, g_memcpyRate * 4 / 1e9);
  if (!mmx64::hasmmx_) return 0;

  std::printf("-- line kernels: MMX, plain (CPP), emulated (EMX)\n");
  const double biMmx = BenchBiLine(images, "BiLineMMX_", mmx64::BiLineMMX_);
  const double biCpp = BenchBiLine(images, "BiLineCPP_", mmx64::BiLineCPP_);
  BenchBiLine(images, "BiLineEMX_", mmx64::BiLineEMX_);
  const double trMmx = BenchTransLine(images, "TransLineMMX_ (rotated)", mmx64::TransLineMMX_, 0x31);
  const double trCpp = BenchTransLine(images, "TransLineCPP_ (rotated)", mmx64::TransLineCPP_, 0x31);
  BenchTransLine(images, "TransLineEMX_ (rotated)", mmx64::TransLineEMX_, 0x31);
  BenchTransLine(images, "TransLineBlendCPP_ (rotated)", mmx64::TransLineBlendCPP_, 0x31);
  const double scMmx = BenchTransLine(images, "TransLineMMX_ (scaled)", mmx64::TransLineMMX_, 0);
  const double scCpp = BenchTransLine(images, "TransLineCPP_ (scaled)", mmx64::TransLineCPP_, 0);
  std::vector<long> grid((kWidth / 4 + 1) * (kRows / 4 + 1) * 2);
  unsigned long seed = 99;
  for (long& v : grid) {
    seed = seed * 1664525UL + 1013904223UL;
    v = static_cast<long>((seed >> 8) % 1025) - 512;
  }
  const double lqMmx = BenchLiquidTile(images, "LiquidTileMMX_", mmx64::LiquidTileMMX_, grid);
  const double lqCpp = BenchLiquidTile(images, "LiquidTileCPP_", mmx64::LiquidTileCPP_, grid);
  BenchLiquidTile(images, "LiquidTileEMX_", mmx64::LiquidTileEMX_, grid);
  Ratio("BiLine MMX / CPP", biMmx, biCpp);
  Ratio("TransLine MMX / CPP (rotated)", trMmx, trCpp);
  Ratio("TransLine MMX / CPP (scaled)", scMmx, scCpp);
  Ratio("LiquidTile MMX / CPP", lqMmx, lqCpp);

  std::printf("-- image blends of CImage: MMX blenders and the plain path\n");
  if (!CMemPool::Initialize(1024ul * 1024 * 1024, 1024ul * 1024 * 1024, 1024ul * 1024 * 1024)) return 1;
  {
    CDiscardEnv env;
    BlendImages blendImages;
    blendImages.destination = NewImage(&env, images.dstStart);
    blendImages.start = NewImage(&env, images.dstStart);
    blendImages.source = NewImage(&env, images.src);
    blendImages.third = NewImage(&env, images.third);
    if (!blendImages.destination || !blendImages.start || !blendImages.source || !blendImages.third) return 1;
    const CImVector colour(0x80C03010);
    BenchImageBlend(blendImages, "BlendIVs (100, colour)",
                    [&](CImage* d, CImage*, CImage*) { return d->BlendIVs(100, colour); });
    BenchImageBlend(blendImages, "BlendIVs (src)", [](CImage* d, CImage* s, CImage*) { return d->BlendIVs(s); });
    BenchImageBlend(blendImages, "BlendIVs (100, src)",
                    [](CImage* d, CImage* s, CImage*) { return d->BlendIVs(100, s); });
    BenchImageBlend(blendImages, "BlendIVs (100, a, b)",
                    [](CImage* d, CImage* s, CImage* t) { return d->BlendIVs(100, t, s); });
    BenchImageBlend(blendImages, "BlendScaledAlphaIVs (200, src)",
                    [](CImage* d, CImage* s, CImage*) { return d->BlendScaledAlphaIVs(200, s); });
    BenchImageBlend(blendImages, "BlendScaledIVs (200, src)",
                    [](CImage* d, CImage* s, CImage*) { return d->BlendScaledIVs(200, s); });
  }
  std::printf("-- alpha compositing BlendIVs (src) by size, best of %d passes for the blends and memcpy alike\n",
              kPasses);
  {
    CDiscardEnv env;
    for (unsigned long side = 512; side <= 8192; side *= 2) BenchCompositingAt(&env, side);
  }
  CMemPool::Terminate();

  std::printf("(checksum %08lx)\n", g_checksum);
  return 0;
}
