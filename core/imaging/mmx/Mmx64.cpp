// The MMX flags, probed while the library loads, and the kernel dispatchers.
#include "core/imaging/mmx/Mmx64.h"

// Two initialisers in this order: the processor's answer, then the flag in use.
unsigned char mmx64::hasmmx_ = mmx64::HasMMX_();
// Within one translation unit, dynamic initialisation follows the order of definition. If this
// line came before hasmmx_'s, it would copy the zero-initialised value instead of the probe's
// answer.
unsigned char mmx64::hasmmx = mmx64::hasmmx_;
unsigned long mmx64::emmsExecuted = 0;
long CMMXContext::refcount = 0;

void mmx64::BiLine(unsigned long* row0, unsigned long* row1, unsigned long wy, unsigned long x, unsigned long dx,
                   unsigned long* out, unsigned long count) {
  // hasmmx is read afresh on each call, so DisableMMX or EnableMMX takes effect from the next
  // call. These dispatchers open no CMMXContext, so after the MMX forms the caller must end the
  // MMX state.
  if (hasmmx) {
    BiLineMMX_(row0, row1, wy, x, dx, out, count);
  } else {
    BiLineCPP_(row0, row1, wy, x, dx, out, count);
  }
}

void mmx64::TransLine(unsigned long* out, char* const source, unsigned long stride, unsigned long x, unsigned long y,
                      long dx, long dy, unsigned long last) {
  if (hasmmx) {
    TransLineMMX_(out, source, stride, x, y, dx, dy, last);
  } else {
    TransLineCPP_(out, source, stride, x, y, dx, dy, last);
  }
}

void mmx64::TransLineBlend(unsigned long* out, char* const source, unsigned long stride, unsigned long x,
                           unsigned long y, long dx, long dy, unsigned long last) {
  if (hasmmx) {
    TransLineBlendMMX_(out, source, stride, x, y, dx, dy, last);
  } else {
    TransLineBlendCPP_(out, source, stride, x, y, dx, dy, last);
  }
}

void mmx64::LiquidTileAAI(unsigned long width, unsigned long* out, unsigned long* source, unsigned long tileRow,
                          unsigned long tileColumn, unsigned long height, long* grid, unsigned long gridPitch) {
  if (hasmmx) {
    LiquidTileMMX_(width, out, source, tileRow, tileColumn, height, grid, gridPitch);
  } else {
    LiquidTileCPP_(width, out, source, tileRow, tileColumn, height, grid, gridPitch);
  }
}

void mmx64::LiquidBlend(C2iVector* a, C2iVector* b, C2iVector* c, C2iVector* d, C2iVector* out, long wa, long wb,
                        long wc, long wd, unsigned long count) {
  // Unlike the other dispatchers, this choice changes results: the MMX form works on inputs
  // reduced to multiples of 64, and the plain form does not.
  if (hasmmx) {
    LiquidBlendMMX_(a, b, c, d, out, wa, wb, wc, wd, count);
  } else {
    LiquidBlendCPP_(a, b, c, d, out, wa, wb, wc, wd, count);
  }
}
