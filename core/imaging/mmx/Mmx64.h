#pragma once
// mmx64: the library's MMX layer.
//  - a 64-bit value type (two 32-bit words, low word first, the layout of a little-endian
//    quadword);
//  - a software emulator of the MMX instruction set on eight static registers, so that kernels
//    written once in MMX style run on any processor (the EMX kernel forms);
//  - the processor test and the flag that says whether real MMX kernels may be used;
//  - the pixel line kernels in three forms: MMX_ (real MMX instructions), EMX_ (the same
//    instruction sequence on the emulator) and CPP_ (plain integer code, the reference), and the
//    dispatchers that pick the MMX or the plain form per call.
//
// Each emulated instruction computes exactly what the MMX instruction of that name computes.
// It exists in these forms, where op is the instruction's name:
//   op(EReg d, EReg s)            register d <- d op s
//   op(EReg d, const mmx64* s)    memory operand (the three low unpacks read 32 bits instead)
//   v.op_(const mmx64& s)         on any value: v <- v op s
//   op(EReg d, unsigned char n)   shifts; v.op_(unsigned char n) on a value
//
// Pixels are CImVector words 0xAARRGGBB; all four channels are sampled alike. Every kernel
// computes the bilinear sample S(p00, p01, p10, p11; fx, fy) per channel as
//   top    = p00 + floor((p01 - p00) * fx / 256)
//   bottom = p10 + floor((p11 - p10) * fx / 256)
//   S      = top + floor((bottom - top) * fy / 256)
// and the three forms give bit-identical results, except LiquidBlend (see there).
//
// The MMX forms of BiLine, LiquidTile and LiquidBlend leave the processor in MMX state: callers
// end it with EMMS (or a CMMXContext) before floating-point work. TransLineMMX_ ends it itself.
// The kernels do not check bounds: the rows, grid and source must cover every pixel sampled.
#include "core/imaging/Pixel.h"
#include "core/geometry/IntVector.h"

class QELCORVIX_API mmx64 {
 public:
  unsigned long lo;  // low word first
  unsigned long hi;

  enum EReg { mm0 = 0, mm1, mm2, mm3, mm4, mm5, mm6, mm7 };

  mmx64() {}  // the value is left unset, like a register
  mmx64(unsigned long high, unsigned long low) : lo(low), hi(high) {}
  void Set(unsigned long high, unsigned long low) {
    lo = low;
    hi = high;
  }

  // The emulated register file: register i is words 2i (low) and 2i + 1 (high). The registers
  // keep their values between calls, like real ones; single-threaded use only.
  static unsigned long regmem[16];
  static mmx64* const mmx;  // regmem seen as eight mmx64 values

  // Capability. hasmmx_ is the processor's answer, probed once at load; hasmmx says whether the
  // MMX kernels are used and starts as hasmmx_.
  static unsigned char hasmmx_;
  static unsigned char hasmmx;
  static unsigned char HasMMX() { return hasmmx; }
  static void DisableMMX() { hasmmx = 0; }
  static void EnableMMX() { hasmmx = hasmmx_; }
  static unsigned char HasMMX_();  // the processor test, answered afresh (CPUID 1, EDX bit 23)
  // Ends the MMX state (the processor's EMMS) when hasmmx is set; otherwise does nothing.
  static void EMMS();
  // How many times EMMS has executed the instruction; a diagnostic for tests and profiling.
  static unsigned long emmsExecuted;

  // ---- The emulated instruction set ----
#define MMX64_BINARY_OP(op)              \
  void op##_(const mmx64& s);            \
  static void op(EReg d, EReg s);        \
  static void op(EReg d, const mmx64* s);
#define MMX64_UNPACK_LOW_OP(op)          \
  void op##_(const mmx64& s);            \
  static void op(EReg d, EReg s);        \
  static void op(EReg d, const unsigned long* s);
#define MMX64_SHIFT_OP(op)               \
  void op##_(unsigned char count);       \
  static void op(EReg d, unsigned char count);

  MMX64_BINARY_OP(paddb)
  MMX64_BINARY_OP(paddw)
  MMX64_BINARY_OP(paddd)
  MMX64_BINARY_OP(psubb)
  MMX64_BINARY_OP(psubw)
  MMX64_BINARY_OP(psubd)
  MMX64_BINARY_OP(paddsb)
  MMX64_BINARY_OP(paddsw)
  MMX64_BINARY_OP(psubsb)
  MMX64_BINARY_OP(psubsw)
  MMX64_BINARY_OP(paddusb)
  MMX64_BINARY_OP(paddusw)
  MMX64_BINARY_OP(psubusb)
  MMX64_BINARY_OP(psubusw)
  MMX64_BINARY_OP(pmullw)
  MMX64_BINARY_OP(pmulhw)
  MMX64_BINARY_OP(pmaddwd)
  MMX64_BINARY_OP(pand)
  MMX64_BINARY_OP(pandn)
  MMX64_BINARY_OP(por)
  MMX64_BINARY_OP(pxor)
  MMX64_BINARY_OP(pcmpeqb)
  MMX64_BINARY_OP(pcmpeqw)
  MMX64_BINARY_OP(pcmpeqd)
  MMX64_BINARY_OP(pcmpgtb)
  MMX64_BINARY_OP(pcmpgtw)
  MMX64_BINARY_OP(pcmpgtd)
  MMX64_BINARY_OP(packsswb)
  MMX64_BINARY_OP(packssdw)
  MMX64_BINARY_OP(packuswb)
  MMX64_UNPACK_LOW_OP(punpcklbw)
  MMX64_UNPACK_LOW_OP(punpcklwd)
  MMX64_UNPACK_LOW_OP(punpckldq)
  MMX64_BINARY_OP(punpckhbw)
  MMX64_BINARY_OP(punpckhwd)
  MMX64_BINARY_OP(punpckhdq)
  MMX64_SHIFT_OP(psllw)
  MMX64_SHIFT_OP(pslld)
  MMX64_SHIFT_OP(psllq)
  MMX64_SHIFT_OP(psrlw)
  MMX64_SHIFT_OP(psrld)
  MMX64_SHIFT_OP(psrlq)
  MMX64_SHIFT_OP(psraw)
  MMX64_SHIFT_OP(psrad)

#undef MMX64_BINARY_OP
#undef MMX64_UNPACK_LOW_OP
#undef MMX64_SHIFT_OP

  // Moves. movd into a register zero-extends the 32-bit value; movd out of a register stores
  // its low word; movq copies 64 bits.
  static void movd(EReg d, const unsigned long& v);
  static void movd(EReg d, const unsigned long* v);
  static void movd(unsigned long& v, EReg s);
  static void movd(unsigned long* v, EReg s);
  static void movq(EReg d, EReg s);
  static void movq(EReg d, const mmx64* s);
  static void movq(mmx64* d, EReg s);
  static void emms() {}  // the emulator has no MMX state to end

  // ---- Kernel dispatchers: the MMX form when hasmmx is set, the plain form otherwise ----
  static void BiLine(unsigned long* row0, unsigned long* row1, unsigned long wy, unsigned long x, unsigned long dx,
                     unsigned long* out, unsigned long count);
  static void TransLine(unsigned long* out, char* const source, unsigned long stride, unsigned long x,
                        unsigned long y, long dx, long dy, unsigned long last);
  static void TransLineBlend(unsigned long* out, char* const source, unsigned long stride, unsigned long x,
                             unsigned long y, long dx, long dy, unsigned long last);
  static void LiquidTileAAI(unsigned long width, unsigned long* out, unsigned long* source, unsigned long tileRow,
                            unsigned long tileColumn, unsigned long height, long* grid, unsigned long gridPitch);
  static void LiquidBlend(C2iVector* a, C2iVector* b, C2iVector* c, C2iVector* d, C2iVector* out, long wa, long wb,
                          long wc, long wd, unsigned long count);
  // One bilinear sample; always the emulated form, on any processor.
  static unsigned long AlphaBlend(CImVector* p, unsigned long stride, unsigned long wx, unsigned long wy) {
    return AlphaBlendEMX_(p, stride, wx, wy);
  }

  // ---- The kernel forms; callers that need one form call it directly ----

  // S(p[0], p[1], the pixel stride bytes after p[0], the one after it; wx, wy), weights 0..256.
  static unsigned long AlphaBlendEMX_(CImVector* p, unsigned long stride, unsigned long wx, unsigned long wy);

  // count samples between two rows: xi = x + i dx (16.16, modulo 2^32), ix = xi >> 16,
  // fx = (xi >> 8) & 255; out[i] = S(row0[ix], row0[ix + 1], row1[ix], row1[ix + 1]; fx, wy),
  // wy 0..256.
  static void BiLineMMX_(unsigned long* row0, unsigned long* row1, unsigned long wy, unsigned long x,
                         unsigned long dx, unsigned long* out, unsigned long count);
  static void BiLineEMX_(unsigned long* row0, unsigned long* row1, unsigned long wy, unsigned long x,
                         unsigned long dx, unsigned long* out, unsigned long count);
  static void BiLineCPP_(unsigned long* row0, unsigned long* row1, unsigned long wy, unsigned long x,
                         unsigned long dx, unsigned long* out, unsigned long count);

  // last + 1 samples along a line: xi = x + i dx, yi = y + i dy (20.12, modulo 2^32); p is the
  // pixel at source + (yi >> 12) stride + (xi >> 12) 4; out[i] = S(p, p + 1, p + stride bytes,
  // the one after; (xi >> 4) & 255, (yi >> 4) & 255).
  static void TransLineMMX_(unsigned long* out, char* const source, unsigned long stride, unsigned long x,
                            unsigned long y, long dx, long dy, unsigned long last);
  static void TransLineEMX_(unsigned long* out, char* const source, unsigned long stride, unsigned long x,
                            unsigned long y, long dx, long dy, unsigned long last);
  static void TransLineCPP_(unsigned long* out, char* const source, unsigned long stride, unsigned long x,
                            unsigned long y, long dx, long dy, unsigned long last);

  // The TransLine samples s blended into out[i]: s.A = 0 leaves out[i]; s.A = 255 stores s;
  // otherwise red, green and blue become out.c + floor((s.c - out.c) s.A / 256) and alpha
  // becomes 0 - the destination's alpha is dropped under a partly transparent sample, as the
  // callers of this kernel expect. The MMX and EMX forms call the plain form.
  static void TransLineBlendMMX_(unsigned long* out, char* const source, unsigned long stride, unsigned long x,
                                 unsigned long y, long dx, long dy, unsigned long last);
  static void TransLineBlendEMX_(unsigned long* out, char* const source, unsigned long stride, unsigned long x,
                                 unsigned long y, long dx, long dy, unsigned long last);
  static void TransLineBlendCPP_(unsigned long* out, char* const source, unsigned long stride, unsigned long x,
                                 unsigned long y, long dx, long dy, unsigned long last);

  // One 4 x 4 tile (tileRow, tileColumn) of a mesh warp over an image of width x height pixels.
  // out is the tile's top-left output pixel (rows width pixels apart), source the image's first
  // pixel; grid the tile's top-left grid point, a pair (dx, dy) in 1/256 pixel, the next point
  // to the right two longs on, the one below gridPitch longs on. The corners (24.8) are clamped
  // to x in 0..width * 256 - 257 and y in 0..height * 256 - 257 (negative values to 0), so every
  // sample's right and lower neighbours lie inside the image.
  static void LiquidTileMMX_(unsigned long width, unsigned long* out, unsigned long* source, unsigned long tileRow,
                             unsigned long tileColumn, unsigned long height, long* grid, unsigned long gridPitch);
  static void LiquidTileEMX_(unsigned long width, unsigned long* out, unsigned long* source, unsigned long tileRow,
                             unsigned long tileColumn, unsigned long height, long* grid, unsigned long gridPitch);
  static void LiquidTileCPP_(unsigned long width, unsigned long* out, unsigned long* source, unsigned long tileRow,
                             unsigned long tileColumn, unsigned long height, long* grid, unsigned long gridPitch);

  // count weighted sums of four displacement vectors, x and y alike.
  // Plain form: out = (a wa + b wb + c wc + d wd) >> 8 in 32-bit arithmetic, flooring shift.
  // MMX and EMX forms work on reduced inputs: every component v becomes the low 16 bits of
  // v >> 6 (signed), every weight its low 16 bits (signed), and
  // out = ((a >> 6) wa + (b >> 6) wb + (c >> 6) wc + (d >> 6) wd) >> 2 in 32 bits. The forms
  // agree for components that are multiples of 64 within +-2^21 and weights within +-32767;
  // otherwise the MMX result is the plain result of the inputs rounded down to multiples of 64
  // (a quarter pixel in 24.8 positions).
  static void LiquidBlendMMX_(C2iVector* a, C2iVector* b, C2iVector* c, C2iVector* d, C2iVector* out, long wa,
                              long wb, long wc, long wd, unsigned long count);
  static void LiquidBlendEMX_(C2iVector* a, C2iVector* b, C2iVector* c, C2iVector* d, C2iVector* out, long wa,
                              long wb, long wc, long wd, unsigned long count);
  static void LiquidBlendCPP_(C2iVector* a, C2iVector* b, C2iVector* c, C2iVector* d, C2iVector* out, long wa,
                              long wb, long wc, long wd, unsigned long count);
};

static_assert(sizeof(mmx64) == 8, "mmx64 is one quadword");

// Brackets MMX work: nested guards end the MMX state once, when the outermost one ends (and
// only when hasmmx is set).
class QELCORVIX_API CMMXContext {
 public:
  static long refcount;  // nesting depth of open guards

  CMMXContext() { ++refcount; }
  ~CMMXContext() {
    if (--refcount == 0 && mmx64::hasmmx) mmx64::EMMS();
  }
  CMMXContext(const CMMXContext&) = delete;
  CMMXContext& operator=(const CMMXContext&) { return *this; }
};
