// The emulated (EMX) forms of the line kernels: the instruction sequences of the MMX forms, run
// on the software registers, so that MMX-style code runs on any processor.
#include "core/imaging/mmx/MmxKernelLoops.h"

namespace {

typedef mmx64 M;

// Register d's four words <- d + floor((s - d) w / 256), where w holds 64 w (w in 0..256): the
// high word of the signed product 4 (s - d) x 64 w. Uses s as scratch.
void Lerp(M::EReg d, M::EReg s, M::EReg w64) {
  M::psubw(s, d);
  M::psllw(s, 2);
  M::pmulhw(s, w64);
  M::paddw(d, s);
}

// Register r <- the pixel's four channels as 16-bit words; mm7 holds zero.
void Widen(M::EReg r, const unsigned long* pixel) {
  M::movd(r, pixel);
  M::punpcklbw(r, M::mm7);
}

// Register r <- the weight in all four words.
void Spread(M::EReg r, unsigned long weight) {
  M::movd(r, weight);
  M::punpcklwd(r, r);
  M::punpckldq(r, r);
}

struct EmulatedSampler {
  static unsigned long Sample(const unsigned long* top, const unsigned long* bottom, unsigned long fx,
                              unsigned long fy) {
    M::pxor(M::mm7, M::mm7);
    Widen(M::mm0, top);
    Widen(M::mm1, top + 1);
    Widen(M::mm2, bottom);
    Widen(M::mm3, bottom + 1);
    Spread(M::mm5, fx << 6);
    Spread(M::mm6, fy << 6);
    Lerp(M::mm0, M::mm1, M::mm5);
    Lerp(M::mm2, M::mm3, M::mm5);
    Lerp(M::mm0, M::mm2, M::mm6);
    M::packuswb(M::mm0, M::mm7);
    unsigned long result;
    M::movd(result, M::mm0);
    return result;
  }
};

// Register r <- the (x, y) of v, each reduced to the low 16 bits of v >> 6, in words 0 and 2
// (high = false) or 1 and 3 (high = true).
void Reduce(M::EReg r, const C2iVector& v, bool high) {
  static const mmx64 lowWords(0x0000FFFF, 0x0000FFFF);
  const mmx64 value(static_cast<unsigned long>(v.y), static_cast<unsigned long>(v.x));
  M::movq(r, &value);
  M::psrad(r, 6);
  if (high) {
    M::pslld(r, 16);
  } else {
    M::pand(r, &lowWords);
  }
}

mmx64 WeightPair(long low, long high) {
  const unsigned long pair = (static_cast<unsigned long>(high) << 16) | (static_cast<unsigned long>(low) & 0xFFFF);
  return mmx64(pair, pair);
}

}  // namespace

unsigned long mmx64::AlphaBlendEMX_(CImVector* p, unsigned long stride, unsigned long wx, unsigned long wy) {
  const unsigned long* top = &p->Word;
  return EmulatedSampler::Sample(top, mmxkernel::PixelAt(reinterpret_cast<const char*>(top), stride), wx, wy);
}

void mmx64::BiLineEMX_(unsigned long* row0, unsigned long* row1, unsigned long wy, unsigned long x, unsigned long dx,
                       unsigned long* out, unsigned long count) {
  mmxkernel::BiLineWalk<EmulatedSampler>(row0, row1, wy, x, dx, out, count);
}

void mmx64::TransLineEMX_(unsigned long* out, char* const source, unsigned long stride, unsigned long x,
                          unsigned long y, long dx, long dy, unsigned long last) {
  mmxkernel::TransLineWalk<EmulatedSampler>(out, source, stride, x, y, dx, dy, last);
}

void mmx64::LiquidTileEMX_(unsigned long width, unsigned long* out, unsigned long* source, unsigned long tileRow,
                           unsigned long tileColumn, unsigned long height, long* grid, unsigned long gridPitch) {
  mmxkernel::LiquidTileWalk<EmulatedSampler>(width, out, source, tileRow, tileColumn, height, grid, gridPitch);
}

void mmx64::LiquidBlendEMX_(C2iVector* a, C2iVector* b, C2iVector* c, C2iVector* d, C2iVector* out, long wa, long wb,
                            long wc, long wd, unsigned long count) {
  const mmx64 weightsAB = WeightPair(wa, wb), weightsCD = WeightPair(wc, wd);
  for (unsigned long i = 0; i < count; ++i) {
    Reduce(mm0, a[i], false);
    Reduce(mm1, b[i], true);
    por(mm0, mm1);
    pmaddwd(mm0, &weightsAB);
    Reduce(mm2, c[i], false);
    Reduce(mm3, d[i], true);
    por(mm2, mm3);
    pmaddwd(mm2, &weightsCD);
    paddd(mm0, mm2);
    psrad(mm0, 2);
    mmx64 sum;
    movq(&sum, mm0);
    out[i].x = static_cast<long>(sum.lo);
    out[i].y = static_cast<long>(sum.hi);
  }
}
