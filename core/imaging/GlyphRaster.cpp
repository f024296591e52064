// The scan converter of outline fonts. Each contour of a glyph is cut against the pixel-centre
// lines of a coverage mask, along rows and along columns; coverage comes from the sorted
// crossings with a one-pixel box window at 1/256-pixel resolution (the row pass fills spans, the
// column pass refines edges that cross pixels vertically). The mask (255 uncovered, 0 covered)
// is then blended into the image in a colour or written into its alpha channel. The buffers are
// class-level purgeable blocks that only grow.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include <emmintrin.h>

#include "core/application/Appl.h"
#include "core/imaging/GlyphBlast.h"
#include "core/imaging/Image.h"
#include "core/imaging/OutlineFont.h"

CSubscriber* COutlineFont::dalpha = nullptr;
CSubscriber* COutlineFont::dnumsox = nullptr;
CSubscriber* COutlineFont::dsolnsx = nullptr;
CSubscriber* COutlineFont::dsolnpx = nullptr;
CSubscriber* COutlineFont::dnumsoy = nullptr;
CSubscriber* COutlineFont::dsolnsy = nullptr;
CSubscriber* COutlineFont::dsolnpy = nullptr;

namespace {

const unsigned long kSlotBytes = COutlineFont::kMaxCrossings * sizeof(float);

CSubscriber** const kBuffers[7] = {&COutlineFont::dalpha,  &COutlineFont::dnumsox, &COutlineFont::dsolnsx,
                                   &COutlineFont::dsolnpx, &COutlineFont::dnumsoy, &COutlineFont::dsolnsy,
                                   &COutlineFont::dsolnpy};

// A line keeps at most kMaxCrossings; further crossings are dropped, never spilled.
inline void AddCrossing(unsigned char* counts, float** slots, long line, float value) {
  unsigned char& n = counts[line];
  if (n < COutlineFont::kMaxCrossings) slots[line][n++] = value;
}

float Nudge(float v) { return (long)(v + 1.0f / 256) != (long)(v - 1.0f / 256) ? v + 0.015625f : v; }

// Floor and ceiling of values well inside the range of long, without a library call.
long FloorOf(float v) {
  long i = (long)v;
  return i - (v < (float)i);
}
long CeilOf(float v) {
  long i = (long)v;
  return i + (v > (float)i);
}

// Lines [first, last] of those 0 .. count - 1 that an extent from lo to hi can cross (a line
// is crossed strictly inside the extent; the bounds are taken outward, so rounding loses none).
bool LineSpan(float lo, float hi, unsigned long count, long& first, long& last) {
  if (!(hi >= 0.0f) || !(lo <= (float)count)) return false;
  first = std::max(0L, FloorOf(lo));
  last = std::min((long)count - 1, CeilOf(hi));
  return first <= last;
}

// Four lines are solved at once (SSE2, which both builds require); each lane does the scalar
// arithmetic of its line, so the crossings are the same to the bit. The lanes' results are
// appended in line order, and within a line in the order of their slots.
__m128 LaneLines(long first) {
  return _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32((int)first), _mm_setr_epi32(0, 1, 2, 3)));
}

// Lanes 0 .. 3 that lie within the last line.
int LanesUpTo(long first, long last) { return last - first >= 3 ? 15 : (1 << (last - first + 1)) - 1; }

// The bits of a four-lane mask moved to the even bits of eight.
unsigned SpreadLanes(int lanes) {
  static const unsigned char spread[16] = {0x00, 0x01, 0x04, 0x05, 0x10, 0x11, 0x14, 0x15,
                                           0x40, 0x41, 0x44, 0x45, 0x50, 0x51, 0x54, 0x55};
  return spread[lanes];
}

// values[k] goes to line first + (k >> shift) for each set bit k, lowest first.
void AppendLanes(unsigned bits, const float* values, long first, int shift, unsigned char* counts, float** slots) {
  for (; bits; bits &= bits - 1) {
    const int k = __builtin_ctz(bits);
    AddCrossing(counts, slots, first + (k >> shift), values[k]);
  }
}

// Crossings of a straight segment from u0 to u1 with the lines 0 .. count - 1 of one axis; the
// other coordinate (v0 to v1) is stored at each crossing.
void LinearCrossings(float u0, float v0, float u1, float v1, unsigned long count, unsigned char* counts,
                     float** slots) {
  long first, last;
  if (u1 == u0 || !LineSpan(std::min(u0, u1), std::max(u0, u1), count, first, last)) return;
  const float step = 1.0f / (u1 - u0), base = -u0 * step, dv = v1 - v0;
  const __m128 vStep = _mm_set1_ps(step), vBase = _mm_set1_ps(base), vDv = _mm_set1_ps(dv), vV0 = _mm_set1_ps(v0);
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  for (long line = first; line <= last; line += 4) {
    const __m128 t = _mm_add_ps(vBase, _mm_mul_ps(LaneLines(line), vStep));
    const int lanes = _mm_movemask_ps(_mm_and_ps(_mm_cmpgt_ps(t, zero), _mm_cmplt_ps(t, one))) & LanesUpTo(line, last);
    if (!lanes) continue;
    alignas(16) float values[4];
    _mm_store_ps(values, _mm_add_ps(_mm_mul_ps(vDv, t), vV0));
    AppendLanes((unsigned)lanes, values, line, 0, counts, slots);
  }
}

// The second-order coefficient of a quadratic in one coordinate.
float Bend(float u0, float u1, float u2) { return u0 + u2 - 2.0f * u1; }
bool Straight(float u0, float u1, float u2) { return std::fabs(Bend(u0, u1, u2)) < 0.01f; }

// One axis of a quadratic u(t) = a t^2 + b t + u0 (ending at u2) against the lines 0 .. count - 1;
// the other coordinate v(t) is stored at each crossing. An axis that is nearly straight
// (|a| < 0.01) is solved linearly, and the curve keeps its bend in the other axis.
void QuadCrossings(float a, float b, float u0, float u2, float va, float vb, float v0, unsigned long count,
                   bool acceptOne, unsigned char* counts, float** slots) {
  const bool curved = std::fabs(a) >= 0.01f;
  const float inverse = curved ? 1.0f / a : 0.0f;
  float lo = std::min(u0, u2), hi = std::max(u0, u2);
  if (curved) {
    float t = -0.5f * b * inverse;
    if (t > 0.0f && t < 1.0f) {
      float vertex = (a * t + b) * t + u0;
      lo = std::min(lo, vertex);
      hi = std::max(hi, vertex);
    }
  }
  long first, last;
  if (!LineSpan(lo, hi, count, first, last)) return;
  auto accept = [acceptOne](float t) { return t > 0.0f && (acceptOne ? t <= 1.0f : t < 1.0f); };
  auto store = [&](long line, float t) { AddCrossing(counts, slots, line, (va * t + vb) * t + v0); };
  if (!curved) {
    if (b == 0.0f) return;
    const float step = 1.0f / b;
    for (long line = first; line <= last; ++line) {
      float t = ((float)line - u0) * step;
      if (accept(t)) store(line, t);
    }
    return;
  }
  const float B = b * inverse, C = u0 * inverse, BB = B * B;
  const __m128 vInverse = _mm_set1_ps(inverse), vB = _mm_set1_ps(B), vMinusB = _mm_set1_ps(-B);
  const __m128 vC = _mm_set1_ps(C), vBB = _mm_set1_ps(BB), four = _mm_set1_ps(4.0f), half = _mm_set1_ps(0.5f);
  const __m128 vVa = _mm_set1_ps(va), vVb = _mm_set1_ps(vb), vV0 = _mm_set1_ps(v0);
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  for (long line = first; line <= last; line += 4) {
    const __m128 c = _mm_sub_ps(vC, _mm_mul_ps(LaneLines(line), vInverse));
    const __m128 D = _mm_sub_ps(vBB, _mm_mul_ps(four, c));
    const int real = _mm_movemask_ps(_mm_cmpgt_ps(D, zero)) & LanesUpTo(line, last);
    if (!real) continue;
    const __m128 root = _mm_sqrt_ps(D);
    const __m128 t1 = _mm_mul_ps(_mm_sub_ps(vMinusB, root), half), t2 = _mm_mul_ps(_mm_sub_ps(root, vB), half);
    const __m128 upper1 = acceptOne ? _mm_cmple_ps(t1, one) : _mm_cmplt_ps(t1, one);
    const __m128 upper2 = acceptOne ? _mm_cmple_ps(t2, one) : _mm_cmplt_ps(t2, one);
    const int in1 = _mm_movemask_ps(_mm_and_ps(_mm_cmpgt_ps(t1, zero), upper1)) & real;
    const int in2 = _mm_movemask_ps(_mm_and_ps(_mm_cmpgt_ps(t2, zero), upper2)) & real;
    if (!(in1 | in2)) continue;
    const __m128 v1 = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(vVa, t1), vVb), t1), vV0);
    const __m128 v2 = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(vVa, t2), vVb), t2), vV0);
    alignas(16) float values[8];  // t1 then t2 of each line
    _mm_store_ps(values, _mm_unpacklo_ps(v1, v2));
    _mm_store_ps(values + 4, _mm_unpackhi_ps(v1, v2));
    AppendLanes(SpreadLanes(in1) | SpreadLanes(in2) << 1, values, line, 1, counts, slots);
  }
}

// A point of the outline in mask coordinates.
struct SPoint {
  float x, y;
};

// The points of a glyph under a matrix, and their extent.
struct SGlyphExtent {
  unsigned long count = 0;
  float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
};

void MapPoints(const C2Vector* stored, const C22Matrix& m, SPoint* mapped, SGlyphExtent& extent) {
  for (unsigned long i = 0; i < extent.count; ++i) {
    C2Vector p;
    std::memcpy(&p, stored + i, sizeof p);
    const float x = m.m00 * p.x + m.m01 * p.y, y = m.m10 * p.x + m.m11 * p.y;
    mapped[i] = SPoint{x, y};
    if (i == 0) {
      extent.minX = extent.maxX = x, extent.minY = extent.maxY = y;
    } else {
      extent.minX = std::min(extent.minX, x), extent.maxX = std::max(extent.maxX, x);
      extent.minY = std::min(extent.minY, y), extent.maxY = std::max(extent.maxY, y);
    }
  }
}

SPoint Midpoint(const SPoint& a, const SPoint& b) { return SPoint{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

// The outline of a glyph, contour by contour, with implied on-curve points between two
// control points: line(from, to) and quad(from, control, to) for each segment.
template <class TLine, class TQuad>
void WalkOutline(const unsigned char* flags, const SPoint* points, unsigned long count, TLine line, TQuad quad) {
  unsigned long i = 0;
  while (i < count) {
    unsigned long last = i;
    while (last < count - 1 && !(flags[last] & COutlineFont::kLastOfContour) &&
           !(flags[last] & COutlineFont::kLastOfGlyph))
      ++last;
    SPoint start = points[i];
    unsigned long k = i + 1;
    if (!(flags[i] & COutlineFont::kOnCurve)) {
      start = Midpoint(points[i], points[last]);
      k = i;
    }
    SPoint current = start;
    for (; k <= last; ++k) {
      const SPoint& p = points[k];
      if (flags[k] & COutlineFont::kOnCurve) {
        line(current, p);
        current = p;
        continue;
      }
      if (k == last) {
        quad(current, p, start);
        current = start;
        break;
      }
      const SPoint& next = points[k + 1];
      if (flags[k + 1] & COutlineFont::kOnCurve) {
        quad(current, p, next);
        current = next;
        ++k;
      } else {
        SPoint mid = Midpoint(p, next);
        quad(current, p, mid);
        current = mid;
      }
    }
    if (current.x != start.x || current.y != start.y) line(current, start);
    if (flags[last] & COutlineFont::kLastOfGlyph) break;
    i = last + 1;
  }
}

long Fixed256(float v) { return (long)(256.0f * v); }

// A byte value over n bytes, sixteen at a time: the runs are short, and a library call would
// cost more than the stores.
void FillBytes(unsigned char* to, unsigned char value, size_t n) {
  if (n >= 16) {
    const __m128i v = _mm_set1_epi8((char)value);
    for (size_t i = 0; i + 16 <= n; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 16), v);
    return;
  }
  const uint64_t v8 = 0x0101010101010101ull * value;
  if (n >= 8) {
    std::memcpy(to, &v8, 8);
    std::memcpy(to + n - 8, &v8, 8);
  } else if (n >= 4) {
    std::memcpy(to, &v8, 4);
    std::memcpy(to + n - 4, &v8, 4);
  } else {
    for (size_t i = 0; i < n; ++i) to[i] = value;
  }
}

// Takes the smaller (the larger) of a pixel and a value; pixels outside the line are left alone.
inline void MinAt(unsigned char* line, long stride, long count, long k, long v) {
  if ((unsigned long)k < (unsigned long)count) {
    unsigned char& m = line[k * stride];
    m = (unsigned char)std::min<long>(m, v);
  }
}
inline void MaxAt(unsigned char* line, long stride, long count, long k, long v) {
  if ((unsigned long)k < (unsigned long)count) {
    unsigned char& m = line[k * stride];
    m = (unsigned char)std::max<long>(m, v);
  }
}

// The crossings of one line in pairs (entering, leaving), in 1/256 pixel and clamped to just
// outside the line; a pair wholly outside it is skipped, an odd last crossing ignored.
template <class TPair>
void ForEachSpan(const float* crossings, unsigned long n, long count, TPair pair) {
  const long limit = 256 * count;
  for (unsigned long i = 0; i + 1 < n; i += 2) {
    long p0 = Fixed256(crossings[i]), p1 = Fixed256(crossings[i + 1]);
    if (p1 < 0 || p0 > limit - 1) continue;
    p0 = std::max(p0, -256L);
    p1 = std::min(p1, limit + 255);
    pair(p0 & 255, p1 & 255, p0 >> 8, p1 >> 8);
  }
}

// A row: the pixels inside a span become covered, the two on each edge take their fractions.
void CoverRow(unsigned char* row, long count, const float* crossings, unsigned long n) {
  ForEachSpan(crossings, n, count, [&](long f0, long f1, long k0, long k1) {
    MinAt(row, 1, count, k0, std::min(f0 + 128, 255L));
    if (k1 > k0) {
      MinAt(row, 1, count, k0 + 1, std::max(f0 - 128, 0L));
      const long from = std::max(k0 + 2, 0L), to = std::min(k1, count);
      if (from < to) FillBytes(row + from, 0, (size_t)(to - from));
      MinAt(row, 1, count, k1, std::max(127 - f1, 0L));
    }
    MinAt(row, 1, count, k1 + 1, std::min(383 - f1, 255L));
  });
}

// A column: only the edge pixels of each span; the maxima take back coverage that the rows gave
// to pixels whose window an edge crosses vertically.
void CoverColumn(unsigned char* column, long stride, long count, const float* crossings, unsigned long n) {
  ForEachSpan(crossings, n, count, [&](long f0, long f1, long k0, long k1) {
    MinAt(column, stride, count, k0, std::min(f0 + 128, 255L));
    MaxAt(column, stride, count, k0 + 1, std::max(f0 - 128, 0L));
    MaxAt(column, stride, count, k1, std::max(127 - f1, 0L));
    MinAt(column, stride, count, k1 + 1, std::min(383 - f1, 255L));
  });
}

// A one-pixel-wide line from each crossing alone.
void OutlineLine(unsigned char* line, long stride, long count, const float* crossings, unsigned long n) {
  const long limit = 256 * count - 257;
  for (unsigned long i = 0; i < n; ++i) {
    long p = Fixed256(crossings[i]);
    if (p < 0 || p > limit) continue;
    MinAt(line, stride, count, p >> 8, p & 255);
    MinAt(line, stride, count, (p >> 8) + 1, 255 - (p & 255));
  }
}

unsigned char* MaskAt(const CSmNavigator& mask, unsigned long x, unsigned long y) {
  return reinterpret_cast<unsigned char*>(mask.AtAbs(x, y));
}

// Applies a line operation to every row (along x) or every column (along y) of the mask that
// holds at least `minimum` crossings; lines with fewer leave the mask as it is.
template <class TLine>
void EachRow(const CSmNavigator& mask, const unsigned char* counts, float** slots, unsigned long minimum, TLine line) {
  const long width = (long)mask.TotalX();
  for (unsigned long r = 0; r < mask.TotalY(); ++r)
    if (counts[r] >= minimum) line(MaskAt(mask, 0, r), 1L, width, slots[r], counts[r]);
}
template <class TLine>
void EachColumn(const CSmNavigator& mask, const unsigned char* counts, float** slots, unsigned long minimum,
                TLine line) {
  const long height = (long)mask.TotalY(), stride = (long)mask.BytesPerRow();
  for (unsigned long c = 0; c < mask.TotalX(); ++c)
    if (counts[c] >= minimum) line(MaskAt(mask, c, 0), stride, height, slots[c], counts[c]);
}
// Lines hold few crossings (mostly two), so an insertion sort.
inline void SortLine(float* v, unsigned long n) {
  if (n == 2) {
    const float a = v[0], b = v[1];
    if (a > b) v[0] = b, v[1] = a;
    return;
  }
  for (unsigned long i = 1; i < n; ++i) {
    float x = v[i];
    unsigned long j = i;
    for (; j > 0 && v[j - 1] > x; --j) v[j] = v[j - 1];
    v[j] = x;
  }
}

bool TooSmall(const CSmNavigator& mask) { return mask.TotalX() < 2 || mask.TotalY() < 2; }

// The image rows under a glyph are fetched while its outline is converted, so that blending
// seldom waits for memory. Large areas are left to the processor.
void PrefetchArea(const CImNavigator& image) {
  const unsigned long bytes = image.Width() * (unsigned long)sizeof(CImVector);
  if (!bytes || bytes * image.Rows() > 256 * 1024) return;
  for (unsigned long r = 0; r < image.Rows(); ++r) {
    const char* row = reinterpret_cast<const char*>(image.Row(r));
    for (unsigned long b = 0; b < bytes; b += 64) __builtin_prefetch(row + b, 1);
    __builtin_prefetch(row + bytes - 1, 1);
  }
}

bool GrowAndHold(CSubscriber* buffer, unsigned long long bytes) {
  if (bytes > 0x7FFFFFFFull) return false;
  if (buffer->Size() < bytes && !buffer->Resize((unsigned long)bytes, 0, 0)) return false;
  return buffer->CSpoolMem::Hold();
}

}  // namespace

// --- glyphs under the last matrix ---

// A glyph's record in the cache: the generation of the matrix it was mapped under (0: never),
// its extent and where its points lie among the font's.
struct COutlineFont::SMappedGlyph {
  unsigned long generation;
  unsigned long first;
  SGlyphExtent extent;
};

namespace {

// The points follow the G records.
template <class TRecord>
SPoint* MappedPoints(CMemBlock* block, unsigned long glyphs) {
  return reinterpret_cast<SPoint*>(block->Get() + glyphs * sizeof(TRecord));
}

}  // namespace

const COutlineFont::SMappedGlyph* COutlineFont::MappedGlyph(unsigned short glyph, const C22Matrix& m) const {
  if (twoByte || numGlyphs == 0 || !Get()) return nullptr;
  if (glyph >= numGlyphs) glyph = 0;
  if (!mappedGlyphs) {
    const unsigned long long bytes = numGlyphs * (unsigned long long)sizeof(SMappedGlyph) + numPoints * 8ull;
    if (bytes > 0x7FFFFFFFull) return nullptr;
    mappedGlyphs = new CMemBlock((unsigned long)bytes, CMemPool::Data());
    mappedGeneration = 0;
  }
  if (!mappedGlyphs || !mappedGlyphs->IsValid()) return nullptr;
  SMappedGlyph* records = reinterpret_cast<SMappedGlyph*>(mappedGlyphs->Get());
  // A new matrix (compared bit for bit) makes every record stale; the count starts over (from 0
  // after the font's data were read again) with a cleared cache.
  if (mappedGeneration == 0 || std::memcmp(&m, &mappedMatrix, sizeof m) != 0) {
    if (++mappedGeneration <= 1) {
      mappedGeneration = 1;
      for (unsigned long g = 0; g < numGlyphs; ++g) records[g].generation = 0;
    }
    std::memcpy(&mappedMatrix, &m, sizeof m);
  }
  SMappedGlyph& record = records[glyph];
  if (record.generation == mappedGeneration) return &record;
  const unsigned char* flags = Flag(glyph);
  const C2Vector* stored = Glyf(glyph);
  if (!flags || !stored) return nullptr;
  record.first = Loca(glyph);
  record.extent = SGlyphExtent();
  record.extent.count = GlyphPointCount(flags, numPoints - record.first);
  MapPoints(stored, m, MappedPoints<SMappedGlyph>(mappedGlyphs, numGlyphs) + record.first, record.extent);
  record.generation = mappedGeneration;
  return &record;
}

// --- the buffers ---

unsigned char COutlineFont::Initialize() {
  CAppl* appl = CAppl::Appl();
  CSpoolSys* env = appl ? appl->DiscardEnv() : nullptr;
  if (!env) return 0;
  unsigned char ok = 1;
  for (CSubscriber** buffer : kBuffers) {
    if (!*buffer) *buffer = new CSubscriber(CSuCreation(env, 0, 0), CSuParms());
    ok = ok && *buffer && (*buffer)->IsValid();
  }
  return ok;
}

void COutlineFont::Terminate() {
  for (CSubscriber** buffer : kBuffers) {
    delete *buffer;
    *buffer = nullptr;
  }
}

unsigned char COutlineFont::HoldBuffers(unsigned long width, unsigned long height) {
  for (CSubscriber** buffer : kBuffers)
    if (!*buffer || !(*buffer)->IsValid()) return 0;
  const unsigned long long w = width, h = height;
  const unsigned long long sizes[7] = {w * h,        w, (w + 3) * kSlotBytes, w * sizeof(float*),
                                       h, (h + 3) * kSlotBytes, h * sizeof(float*)};
  for (int i = 0; i < 7; ++i) {
    if (!GrowAndHold(*kBuffers[i], sizes[i])) {
      ReleaseBuffers();
      return 0;
    }
  }
  std::memset(dalpha->Get(), 255, (size_t)(w * h));
  std::memset(dnumsox->Get(), 0, (size_t)w);
  std::memset(dnumsoy->Get(), 0, (size_t)h);
  float** columns = reinterpret_cast<float**>(dsolnpx->Get());
  float** rows = reinterpret_cast<float**>(dsolnpy->Get());
  for (unsigned long k = 0; k < width; ++k) columns[k] = reinterpret_cast<float*>(dsolnsx->Get() + k * kSlotBytes);
  for (unsigned long k = 0; k < height; ++k) rows[k] = reinterpret_cast<float*>(dsolnsy->Get() + k * kSlotBytes);
  return 1;
}

void COutlineFont::ReleaseBuffers() {
  for (CSubscriber** buffer : kBuffers)
    if (*buffer && (*buffer)->IsHeld()) (*buffer)->CSpoolMem::Release(0, 0);
}

// --- crossings ---

void COutlineFont::AddLine(const CSmNavigator& mask, unsigned char* numsox, float** solnpx, unsigned char* numsoy,
                           float** solnpy, float x0, float y0, float x1, float y1) {
  AddLine_(mask, numsox, solnpx, numsoy, solnpy, Nudge(x0), Nudge(y0), Nudge(x1), Nudge(y1));
}

void COutlineFont::AddLine_(const CSmNavigator& mask, unsigned char* numsox, float** solnpx, unsigned char* numsoy,
                            float** solnpy, float x0, float y0, float x1, float y1) {
  LinearCrossings(x0, y0, x1, y1, mask.TotalX(), numsox, solnpx);
  LinearCrossings(y0, x0, y1, x1, mask.TotalY(), numsoy, solnpy);
}

void COutlineFont::AddQuad(const CSmNavigator& mask, unsigned char* numsox, float** solnpx, unsigned char* numsoy,
                           float** solnpy, float x0, float y0, float x1, float y1, float x2, float y2) {
  x0 = Nudge(x0), y0 = Nudge(y0), x2 = Nudge(x2), y2 = Nudge(y2);
  if (Straight(x0, x1, x2) && Straight(y0, y1, y2)) {
    AddLine_(mask, numsox, solnpx, numsoy, solnpy, x0, y0, x2, y2);
    return;
  }
  CalcXSects2(mask, numsox, solnpx, x0, y0, x1, y1, x2, y2);
  CalcYSects2(mask, numsoy, solnpy, x0, y0, x1, y1, x2, y2);
}

// Roots up to and including t = 1 count for the columns, below it for the rows.
void COutlineFont::CalcXSects2(const CSmNavigator& mask, unsigned char* numsox, float** solnpx, float x0, float y0,
                               float x1, float y1, float x2, float y2) {
  QuadCrossings(Bend(x0, x1, x2), 2.0f * (x1 - x0), x0, x2, Bend(y0, y1, y2), 2.0f * (y1 - y0), y0, mask.TotalX(),
                true, numsox, solnpx);
}

void COutlineFont::CalcYSects2(const CSmNavigator& mask, unsigned char* numsoy, float** solnpy, float x0, float y0,
                               float x1, float y1, float x2, float y2) {
  QuadCrossings(Bend(y0, y1, y2), 2.0f * (y1 - y0), y0, y2, Bend(x0, x1, x2), 2.0f * (x1 - x0), x0, mask.TotalY(),
                false, numsoy, solnpy);
}

void COutlineFont::SortSolns(unsigned char* nums, float** solnp, unsigned long lines) {
  for (unsigned long l = 0; l < lines; ++l) SortLine(solnp[l], nums[l]);
}

unsigned char COutlineFont::SolveQuadN(const float* bc, float* roots) {
  const float b = bc[0], c = bc[1];
  const float D = b * b - 4.0f * c;
  if (!(D > 0.0f)) return 0;
  const float root = std::sqrt(D);
  roots[0] = (-b - root) * 0.5f;
  roots[1] = (root - b) * 0.5f;
  return 1;
}

void COutlineFont::CalcXSects1(const float* cubic, float c, float step, unsigned long n, unsigned char* nums,
                               float** solnp) {
  for (unsigned long k = 0; k < n; ++k) {
    const float t = -c + (float)k * step;
    if (t > 0.0f && t < 1.0f) AddCrossing(nums, solnp, (long)k, ((t * cubic[0] + cubic[1]) * t + cubic[2]) * t + cubic[3]);
  }
}

void COutlineFont::CalcYSects1(const float* cubic, float c, float step, unsigned long n, unsigned char* nums,
                               float** solnp) {
  CalcXSects1(cubic, c, step, n, nums, solnp);
}

// --- coverage ---

void COutlineFont::ScanAGlyphH(const CSmNavigator& mask, const unsigned char* numsoy, float** solnpy) {
  if (TooSmall(mask)) return;
  EachRow(mask, numsoy, solnpy, 2, [](unsigned char* row, long, long count, const float* crossings, unsigned long n) {
    CoverRow(row, count, crossings, n);
  });
}

void COutlineFont::ScanAGlyphV(const CSmNavigator& mask, const unsigned char* numsox, float** solnpx) {
  if (TooSmall(mask)) return;
  EachColumn(mask, numsox, solnpx, 2, CoverColumn);
}

void COutlineFont::MultAGlyphH(const CSmNavigator& mask, const unsigned char* numsoy, float** solnpy) {
  if (TooSmall(mask)) return;
  EachRow(mask, numsoy, solnpy, 1, OutlineLine);
}

void COutlineFont::MultAGlyphV(const CSmNavigator& mask, const unsigned char* numsox, float** solnpx) {
  if (TooSmall(mask)) return;
  EachColumn(mask, numsox, solnpx, 1, OutlineLine);
}

// --- compositing ---

void COutlineFont::BlastColor(const CSmNavigator& mask, CImNavigator& image, const CImVector& color) {
  const CGlyphBlender blender(color);
  for (unsigned long r = 0; r + 2 < mask.TotalY(); ++r)
    blender.BlendRow(MaskAt(mask, 1, r + 1), image.Row(r), mask.TotalX() - 2);
}

void COutlineFont::BlastAlpha(const CSmNavigator& mask, CImNavigator& image) {
  for (unsigned long r = 0; r + 2 < mask.TotalY(); ++r)
    CGlyphBlender::RaiseAlphaRow(MaskAt(mask, 1, r + 1), image.Row(r), mask.TotalX() - 2);
}

// --- rendering ---

unsigned char COutlineFont::RasterizeChar(unsigned short code, const C2Vector& origin, const C22Matrix& m,
                                          CImage* image, const CImVector* color, unsigned char outline) const {
  return RasterizeGlyph(CMap(code), origin, m, image, color, outline);
}

// Flattened: the steps are inlined here, where they run per segment and per line, and keep their
// exported bodies for other callers.
__attribute__((flatten)) unsigned char COutlineFont::RasterizeGlyph(unsigned short glyph, const C2Vector& origin,
                                                                    const C22Matrix& m, CImage* image,
                                                                    const CImVector* color,
                                                                    unsigned char outline) const {
  if (!image) return 0;
  const unsigned char* flags = Flag(glyph);
  if (!flags) return 0;
  // The points under the matrix, from the font's cache or transformed here; their extent at the
  // origin is the glyph's bounds.
  SGlyphExtent extent;
  const SPoint* atOrigin = nullptr;
  const SMappedGlyph* cached = twoByte ? nullptr : MappedGlyph(glyph, m);
  const C2Vector* stored = cached ? nullptr : Glyf(glyph);
  if (cached) {
    extent = cached->extent;
    atOrigin = MappedPoints<SMappedGlyph>(mappedGlyphs, numGlyphs) + cached->first;
  } else {
    if (!stored) return 0;
    extent.count = GlyphPointCount(flags, twoByte ? kCachePoints : numPoints - Loca(glyph));
  }
  const unsigned long count = extent.count;
  if (!count) return 0;
  if (flags[0] & kLastOfGlyph) return 1;  // a glyph without ink (a space) draws nothing
  // Glyphs of one-byte fonts may have more points than the local buffer holds.
  SPoint local[kCachePoints];
  std::unique_ptr<CMemBlock> many;
  if (count > kCachePoints) many.reset(new CMemBlock(count * (unsigned long)sizeof(SPoint), CMemPool::Data()));
  SPoint* mapped = many ? (many->IsValid() ? reinterpret_cast<SPoint*>(many->Get()) : nullptr) : local;
  if (!mapped) return 0;
  if (!atOrigin) {
    MapPoints(stored, m, mapped, extent);
    atOrigin = mapped;
  }
  const float minX = extent.minX, minY = extent.minY, maxX = extent.maxX, maxY = extent.maxY;
  const CiRect reach((long)(minY + origin.y - 2.0f), (long)(minX + origin.x - 2.0f), (long)(maxY + origin.y + 2.0f),
                     (long)(maxX + origin.x + 2.0f));

  CiRect clipped = CiRect::Intersection(reach, image->LogicalActiveArea());
  if (clipped.Empty()) return 1;
  CSgAcSaver saver(image, clipped);
  CImNavigator navigator(image, nullptr, 1);
  if (!navigator.IsValid()) return 0;
  PrefetchArea(navigator);
  const unsigned long width = navigator.Width() + 2, height = navigator.Rows() + 2;
  if (!HoldBuffers(width, height)) return 0;
  unsigned char drawn = 0;
  {
    const CiRect area(0, 0, (long)height, (long)width);
    const CSmNavigator mask(dalpha, 1, width, &area, width);
    if (mask.IsValid()) {
      unsigned char* numsox = reinterpret_cast<unsigned char*>(dnumsox->Get());
      unsigned char* numsoy = reinterpret_cast<unsigned char*>(dnumsoy->Get());
      float** solnpx = reinterpret_cast<float**>(dsolnpx->Get());
      float** solnpy = reinterpret_cast<float**>(dsolnpy->Get());
      // Points in mask coordinates: the image pixel at logical (x, y) is sampled around (x, y).
      const float ox = origin.x - (float)clipped.left + 1.0f, oy = origin.y - (float)clipped.top + 1.0f;
      for (unsigned long i = 0; i < count; ++i) mapped[i] = SPoint{atOrigin[i].x + ox, atOrigin[i].y + oy};
      WalkOutline(
          flags, mapped, count,
          [&](const SPoint& a, const SPoint& b) { AddLine(mask, numsox, solnpx, numsoy, solnpy, a.x, a.y, b.x, b.y); },
          [&](const SPoint& a, const SPoint& c, const SPoint& b) {
            AddQuad(mask, numsox, solnpx, numsoy, solnpy, a.x, a.y, c.x, c.y, b.x, b.y);
          });
      SortSolns(numsox, solnpx, width);
      SortSolns(numsoy, solnpy, height);
      if (outline) {
        MultAGlyphH(mask, numsoy, solnpy);
        MultAGlyphV(mask, numsox, solnpx);
      } else {
        ScanAGlyphH(mask, numsoy, solnpy);
        ScanAGlyphV(mask, numsox, solnpx);
      }
      if (color) {
        BlastColor(mask, navigator, *color);
      } else {
        BlastAlpha(mask, navigator);
      }
      drawn = 1;
    }
  }
  ReleaseBuffers();
  return drawn;
}
