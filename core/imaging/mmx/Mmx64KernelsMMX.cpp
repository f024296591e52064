// The MMX forms of the line kernels, the processor test and the end of the MMX state, written
// with the compiler's MMX intrinsics (64-bit and 32-bit builds alike).
#include <cpuid.h>
#include <mmintrin.h>

#include <cstring>

#include "core/imaging/mmx/Mmx64.h"

// Everything below may use MMX instructions (the 32-bit build does not assume them otherwise).
#pragma GCC target("mmx")

#include "core/imaging/mmx/MmxKernelLoops.h"

namespace {

// d + floor((s - d) w / 256) on four words, with w64 = 64 w (w in 0..256): the high word of the
// signed product 4 (s - d) x 64 w is floor((s - d) w / 256), and both factors fit 16 bits.
inline __m64 Lerp(__m64 d, __m64 s, __m64 w64) {
  return _mm_add_pi16(d, _mm_mulhi_pi16(_mm_slli_pi16(_mm_sub_pi16(s, d), 2), w64));
}

inline __m64 LoadPair(const unsigned long* p) {
  __m64 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Samples ahead whose source rows TransLineMMX_ asks for.
const unsigned long kTransAhead = 32;

struct MmxSampler {
  static unsigned long Sample(const unsigned long* top, const unsigned long* bottom, unsigned long fx,
                              unsigned long fy) {
    const __m64 zero = _mm_setzero_si64();
    const __m64 weightX = _mm_set1_pi16(static_cast<short>(fx << 6));
    const __m64 weightY = _mm_set1_pi16(static_cast<short>(fy << 6));
    const __m64 t = LoadPair(top), b = LoadPair(bottom);
    const __m64 upper = Lerp(_mm_unpacklo_pi8(t, zero), _mm_unpackhi_pi8(t, zero), weightX);
    const __m64 lower = Lerp(_mm_unpacklo_pi8(b, zero), _mm_unpackhi_pi8(b, zero), weightX);
    return static_cast<unsigned long>(_mm_cvtsi64_si32(_mm_packs_pu16(Lerp(upper, lower, weightY), zero)));
  }
};

// The (x, y) of v, each reduced to the low 16 bits of v >> 6, in words 0 and 2 (high = false)
// or 1 and 3 (high = true).
inline __m64 Reduce(const C2iVector& v, bool high) {
  const __m64 shifted = _mm_srai_pi32(_mm_set_pi32(static_cast<int>(v.y), static_cast<int>(v.x)), 6);
  if (high) return _mm_slli_pi32(shifted, 16);
  return _mm_and_si64(shifted, _mm_set_pi32(0xFFFF, 0xFFFF));
}

inline __m64 WeightPair(long low, long high) {
  return _mm_set_pi16(static_cast<short>(high), static_cast<short>(low), static_cast<short>(high),
                      static_cast<short>(low));
}

}  // namespace

unsigned char mmx64::HasMMX_() {
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  // On 32-bit processors __get_cpuid first tries to flip the ID flag (bit 21 of EFLAGS) and
  // answers 0 when it cannot: no CPUID instruction. Every x86-64 processor has CPUID.
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
  return (edx & 0x800000) ? 1 : 0;
}

void mmx64::EMMS() {
  if (!hasmmx) return;
  _mm_empty();
  ++emmsExecuted;
}

void mmx64::BiLineMMX_(unsigned long* row0, unsigned long* row1, unsigned long wy, unsigned long x, unsigned long dx,
                       unsigned long* out, unsigned long count) {
  mmxkernel::BiLineWalk<MmxSampler>(row0, row1, wy, x, dx, out, count);
}

void mmx64::TransLineMMX_(unsigned long* out, char* const source, unsigned long stride, unsigned long x,
                          unsigned long y, long dx, long dy, unsigned long last) {
  mmxkernel::TransLineWalk<MmxSampler, kTransAhead>(out, source, stride, x, y, dx, dy, last);
  _mm_empty();
}

void mmx64::LiquidTileMMX_(unsigned long width, unsigned long* out, unsigned long* source, unsigned long tileRow,
                           unsigned long tileColumn, unsigned long height, long* grid, unsigned long gridPitch) {
  mmxkernel::LiquidTileWalk<MmxSampler>(width, out, source, tileRow, tileColumn, height, grid, gridPitch);
}

void mmx64::LiquidBlendMMX_(C2iVector* a, C2iVector* b, C2iVector* c, C2iVector* d, C2iVector* out, long wa, long wb,
                            long wc, long wd, unsigned long count) {
  const __m64 weightsAB = WeightPair(wa, wb), weightsCD = WeightPair(wc, wd);
  for (unsigned long i = 0; i < count; ++i) {
    const __m64 ab = _mm_madd_pi16(_mm_or_si64(Reduce(a[i], false), Reduce(b[i], true)), weightsAB);
    const __m64 cd = _mm_madd_pi16(_mm_or_si64(Reduce(c[i], false), Reduce(d[i], true)), weightsCD);
    const __m64 sum = _mm_srai_pi32(_mm_add_pi32(ab, cd), 2);
    out[i].x = _mm_cvtsi64_si32(sum);
    out[i].y = _mm_cvtsi64_si32(_mm_srli_si64(sum, 32));
  }
}
