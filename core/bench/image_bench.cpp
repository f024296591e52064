// Image operations on 4096 x 4096 images (64 MB each, beyond every cache), printed as pixels
// per second beside a memcpy of the same bytes in the same run: alpha compositing, weighted
// blend, copy, bilinear resampling up by 3/2 and down by 2/3, blur at radius 2, 16 and 64; and
// on 1024 x 1024 images the median of radius 3 and a shadow of radius 8.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/imaging/Image.h"
#include "core/imaging/ShadowData.h"
#include "core/runtime/memory/MemPool.h"
#include "core/runtime/spool/SpoolSys.h"

namespace {

const unsigned long kSide = 4096;
const unsigned long kSmallSide = 1024;
const int kPasses = 5;  // the best of these counts (other work on the machine makes single runs noisy)

using Clock = std::chrono::steady_clock;

double g_memcpyRate = 0;  // pixels per second

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

unsigned long g_seed = 12345;
unsigned long Next() {
  g_seed = g_seed * 1664525UL + 1013904223UL;
  return g_seed;
}

// A third transparent, a third opaque, a third partly transparent, at random.
unsigned long MixedAlphaPixel() {
  const unsigned long v = Next();
  switch ((v >> 7) % 3) {
    case 0: return v & 0x00FFFFFF;
    case 1: return v | 0xFF000000;
    default: return (v & 0x00FFFFFF) | ((1 + (v >> 24) % 254) << 24);
  }
}

std::unique_ptr<CImage> NewImage(CSpoolSys* system, unsigned long width, unsigned long rows) {
  return std::unique_ptr<CImage>(new CImage(CImCreation(system, width, rows)));
}

// The image's pixels as one run (bytes per row = 4 x width).
unsigned long* PixelsOf(CImNavigator& nav) { return reinterpret_cast<unsigned long*>(nav.Pixels()); }

void Fill(CImage* image, const std::function<unsigned long()>& pixel) {
  CImNavigator nav(image, nullptr, 1);
  unsigned long* p = PixelsOf(nav);
  const size_t n = static_cast<size_t>(nav.Width()) * nav.Rows();
  for (size_t i = 0; i < n; ++i) p[i] = pixel();
}

// Best time of an operation; restore runs untimed before each pass.
double Best(const std::function<void()>& restore, const std::function<unsigned char()>& op) {
  double best = 1e30;
  for (int p = 0; p < kPasses; ++p) {
    restore();
    const Clock::time_point start = Clock::now();
    if (!op()) std::printf("  (the operation failed)\n");
    const double t = Seconds(start);
    if (t < best) best = t;
  }
  return best;
}

void Report(const char* name, double pixels, double seconds, const char* goal = nullptr, double goalShare = 0) {
  const double rate = pixels / seconds;
  const double share = 100.0 * rate / g_memcpyRate;
  std::printf("%-34s %9.1f Mpixel/s %7.1f%% of memcpy", name, rate / 1e6, share);
  if (goal) std::printf("   goal %s %.0f%%: %s", goal, goalShare, share >= goalShare ? "met" : "NOT met");
  std::printf("\n");
}

}  // namespace

// Usage: image_bench [resample]   (resample: only the copy and the bilinear resampling)
int main(int argc, char** argv) {
  const bool all = !(argc > 1 && std::strcmp(argv[1], "resample") == 0);
  if (!CMemPool::Initialize(0xC0000000ul, 0xC0000000ul, 0xC0000000ul)) {
    std::fprintf(stderr, "the memory pool could not start\n");
    return 1;
  }
  int status = 0;
  {
    CDiscardEnv env;
    auto src = NewImage(&env, kSide, kSide);
    auto dst = NewImage(&env, kSide, kSide);
    Fill(src.get(), MixedAlphaPixel);
    Fill(dst.get(), Next);
    const size_t count = static_cast<size_t>(kSide) * kSide;
    std::vector<unsigned long> start(count), copy(count);
    {
      CImNavigator nav(dst.get());
      std::memcpy(start.data(), PixelsOf(nav), count * 4);
    }
    auto restoreDst = [&]() {
      CImNavigator nav(dst.get(), nullptr, 1);
      std::memcpy(PixelsOf(nav), start.data(), count * 4);
    };
    const double pixels = static_cast<double>(count);

    const double copySeconds = Best([] {}, [&]() {
      std::memcpy(copy.data(), start.data(), count * 4);
      return static_cast<unsigned char>(1);
    });
    g_memcpyRate = pixels / copySeconds;
    std::printf("%lu x %lu pixels, best of %d passes\n", kSide, kSide, kPasses);
    std::printf("%-34s %9.1f Mpixel/s (%.2f GB/s copied)\n", "memcpy", g_memcpyRate / 1e6, g_memcpyRate * 4 / 1e9);

    if (all) {
      Report("BlendIVs (src), alpha compositing", pixels,
             Best(restoreDst, [&]() { return dst->BlendIVs(src.get()); }), ">=", 35);
      Report("BlendIVs (k = 100, src)", pixels, Best(restoreDst, [&]() { return dst->BlendIVs(100, src.get()); }));
    }
    Report("CopyIVs", pixels, Best(restoreDst, [&]() { return dst->CopyIVs(src.get()); }));

    {
      auto up = NewImage(&env, kSide * 3 / 2, kSide * 3 / 2);
      Report("Resample bilinear up 3/2 (written)", static_cast<double>(up->Width()) * up->Rows(),
             Best([] {}, [&]() { return up->Resample(src.get(), CImage::kBilinear); }), ">=", 20);
    }
    {
      auto down = NewImage(&env, kSide * 2 / 3, kSide * 2 / 3);
      Report("Resample bilinear down 2/3 (written)", static_cast<double>(down->Width()) * down->Rows(),
             Best([] {}, [&]() { return down->Resample(src.get(), CImage::kBilinear); }));
    }
    if (all) {
      for (unsigned long radius : {2ul, 16ul, 64ul}) {
        char name[64];
        std::snprintf(name, sizeof name, "BlurIVs radius %lu", radius);
        Report(name, pixels, Best(restoreDst, [&]() { return dst->BlurIVs(radius, 0); }), radius == 16 ? ">=" : nullptr,
               5);
      }

      auto small = NewImage(&env, kSmallSide, kSmallSide);
      auto smallOut = NewImage(&env, kSmallSide, kSmallSide);
      Fill(small.get(), MixedAlphaPixel);
      const double smallPixels = static_cast<double>(kSmallSide) * kSmallSide;
      Report("Median radius 3 (1024 x 1024)", smallPixels,
             Best([] {}, [&]() { return smallOut->Median(small.get(), 3.0f, nullptr); }));
      Report("MakeShadow radius 8 (1024 x 1024)", smallPixels, Best([] {}, [&]() {
               CImCreation creation(&env, 0, 0);
               CImage* shadow =
                   small->MakeShadow(creation, CImParms(), CShadowData(C2iVector(4, 4), 8, 0.8f, CiRect(), 0,
                                                                       CShadowData::kPacked));
               const unsigned char made = shadow ? 1 : 0;
               delete shadow;
               return made;
             }));
    }
  }
  CMemPool::Terminate();
  return status;
}
