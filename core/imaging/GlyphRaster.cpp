// The scan converter of outline fonts. Each contour of a glyph is cut against the pixel-centre
// lines of a coverage mask, along rows and along columns; coverage comes from the sorted
// crossings with a one-pixel box window at 1/256-pixel resolution (the row pass fills spans, the
// column pass refines edges that cross pixels vertically). The mask (255 uncovered, 0 covered)
// is then blended into the image in a colour or written into its alpha channel. The buffers are
// class-level purgeable blocks that only grow.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/application/Appl.h"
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

// The held buffers of one glyph: the mask and, per line, a crossing count and a slot of floats.
struct SScan {
  unsigned char* mask;
  unsigned long width, height;
  unsigned char* columnCounts;
  float** columnSlots;
  unsigned char* rowCounts;
  float** rowSlots;

  void AddColumn(long c, float y) { Add(columnCounts, columnSlots, c, y); }
  void AddRow(long r, float x) { Add(rowCounts, rowSlots, r, x); }

  // A line keeps at most kMaxCrossings; further crossings are dropped, never spilled.
  static void Add(unsigned char* counts, float** slots, long line, float value) {
    if (counts[line] < COutlineFont::kMaxCrossings) slots[line][counts[line]++] = value;
  }
};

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

void AddLineUnnudged(SScan& s, float x0, float y0, float x1, float y1) {
  long first, last;
  if (x1 != x0 && LineSpan(std::min(x0, x1), std::max(x0, x1), s.width, first, last)) {
    const float step = 1.0f / (x1 - x0), base = -x0 * step, dy = y1 - y0;
    for (long c = first; c <= last; ++c) {
      float t = base + (float)c * step;
      if (t > 0.0f && t < 1.0f) s.AddColumn(c, dy * t + y0);
    }
  }
  if (y1 != y0 && LineSpan(std::min(y0, y1), std::max(y0, y1), s.height, first, last)) {
    const float step = 1.0f / (y1 - y0), base = -y0 * step, dx = x1 - x0;
    for (long r = first; r <= last; ++r) {
      float t = base + (float)r * step;
      if (t > 0.0f && t < 1.0f) s.AddRow(r, dx * t + x0);
    }
  }
}

void AddLine(SScan& s, float x0, float y0, float x1, float y1) {
  AddLineUnnudged(s, Nudge(x0), Nudge(y0), Nudge(x1), Nudge(y1));
}

// One axis of a quadratic u(t) = a t^2 + b t + u0 against the lines 0 .. count - 1; the other
// coordinate v(t) is stored at each crossing. An axis that is nearly straight (|a| < 0.01) is
// solved linearly, and the curve keeps its bend in the other axis.
template <class TAdd>
void QuadCrossings(float a, float b, float u0, float u2, float va, float vb, float v0, unsigned long count,
                   bool acceptOne, TAdd add) {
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
  auto accept = [&](float t) { return t > 0.0f && (acceptOne ? t <= 1.0f : t < 1.0f); };
  auto store = [&](long line, float t) { add(line, (va * t + vb) * t + v0); };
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
  for (long line = first; line <= last; ++line) {
    float c = C - (float)line * inverse;
    float D = BB - 4.0f * c;
    if (!(D > 0.0f)) continue;
    float root = std::sqrt(D);
    float t1 = (-B - root) * 0.5f, t2 = (root - B) * 0.5f;
    if (accept(t1)) store(line, t1);
    if (accept(t2)) store(line, t2);
  }
}

void AddQuad(SScan& s, float x0, float y0, float x1, float y1, float x2, float y2) {
  x0 = Nudge(x0), y0 = Nudge(y0), x2 = Nudge(x2), y2 = Nudge(y2);
  float ax = x0 + x2 - 2.0f * x1, bx = 2.0f * (x1 - x0);
  float ay = y0 + y2 - 2.0f * y1, by = 2.0f * (y1 - y0);
  if (std::fabs(ax) < 0.01f && std::fabs(ay) < 0.01f) {
    AddLineUnnudged(s, x0, y0, x2, y2);
    return;
  }
  QuadCrossings(ax, bx, x0, x2, ay, by, y0, s.width, true, [&](long c, float y) { s.AddColumn(c, y); });
  QuadCrossings(ay, by, y0, y2, ax, bx, x0, s.height, false, [&](long r, float x) { s.AddRow(r, x); });
}

// The outline of a glyph, contour by contour, with implied on-curve points between two
// control points. Points are in mask coordinates already.
void WalkOutline(SScan& s, const unsigned char* flags, const C2Vector* points, unsigned long count) {
  unsigned long i = 0;
  while (i < count) {
    unsigned long last = i;
    while (last < count - 1 && !(flags[last] & COutlineFont::kLastOfContour) &&
           !(flags[last] & COutlineFont::kLastOfGlyph))
      ++last;
    C2Vector start = points[i];
    unsigned long k = i + 1;
    if (!(flags[i] & COutlineFont::kOnCurve)) {
      start = C2Vector((points[i].x + points[last].x) * 0.5f, (points[i].y + points[last].y) * 0.5f);
      k = i;
    }
    C2Vector current = start;
    for (; k <= last; ++k) {
      const C2Vector& p = points[k];
      if (flags[k] & COutlineFont::kOnCurve) {
        AddLine(s, current.x, current.y, p.x, p.y);
        current = p;
        continue;
      }
      if (k == last) {
        AddQuad(s, current.x, current.y, p.x, p.y, start.x, start.y);
        current = start;
        break;
      }
      const C2Vector& next = points[k + 1];
      if (flags[k + 1] & COutlineFont::kOnCurve) {
        AddQuad(s, current.x, current.y, p.x, p.y, next.x, next.y);
        current = next;
        ++k;
      } else {
        C2Vector mid((p.x + next.x) * 0.5f, (p.y + next.y) * 0.5f);
        AddQuad(s, current.x, current.y, p.x, p.y, mid.x, mid.y);
        current = mid;
      }
    }
    if (current.x != start.x || current.y != start.y) AddLine(s, current.x, current.y, start.x, start.y);
    if (flags[last] & COutlineFont::kLastOfGlyph) break;
    i = last + 1;
  }
}

// Crossings of each line in ascending order; lines hold few, so an insertion sort.
void SortSolns(unsigned char* counts, float** slots, unsigned long lines) {
  for (unsigned long l = 0; l < lines; ++l) {
    float* v = slots[l];
    for (unsigned long i = 1; i < counts[l]; ++i) {
      float x = v[i];
      unsigned long j = i;
      for (; j > 0 && v[j - 1] > x; --j) v[j] = v[j - 1];
      v[j] = x;
    }
  }
}

// The pixels of one line of the mask, reached with a stride (1 along rows, the width along
// columns); pixels outside the line are left alone.
struct SLine {
  unsigned char* first;
  long stride;
  long count;
  void Min(long k, long v) {
    if (k >= 0 && k < count) {
      unsigned char& m = first[k * stride];
      if (v < m) m = (unsigned char)v;
    }
  }
  void Max(long k, long v) {
    if (k >= 0 && k < count) {
      unsigned char& m = first[k * stride];
      if (v > m) m = (unsigned char)v;
    }
  }
};

long Fixed256(float v) { return (long)(256.0f * v); }

// Coverage of one line from its crossings taken in pairs; the column pass touches only the edge
// pixels of each pair.
void ScanLine(SLine line, const float* crossings, unsigned long n, bool rows) {
  const long limit = 256 * line.count;
  for (unsigned long i = 0; i + 1 < n; i += 2) {
    long p0 = Fixed256(crossings[i]), p1 = Fixed256(crossings[i + 1]);
    if (p1 < 0 || p0 > limit - 1) continue;
    p0 = std::max(p0, -256L);
    p1 = std::min(p1, limit + 255);
    long f0 = p0 & 255, f1 = p1 & 255, k0 = p0 >> 8, k1 = p1 >> 8;
    if (!rows) {
      line.Min(k0, std::min(f0 + 128, 255L));
      line.Max(k0 + 1, std::max(f0 - 128, 0L));
      line.Max(k1, std::max(127 - f1, 0L));
      line.Min(k1 + 1, std::min(383 - f1, 255L));
      continue;
    }
    line.Min(k0, std::min(f0 + 128, 255L));
    if (k1 > k0) {
      line.Min(k0 + 1, std::max(f0 - 128, 0L));
      for (long k = std::max(k0 + 2, 0L); k < std::min(k1, line.count); ++k) line.first[k * line.stride] = 0;
      line.Min(k1, std::max(127 - f1, 0L));
    }
    line.Min(k1 + 1, std::min(383 - f1, 255L));
  }
}

// One-pixel-wide outline from each crossing alone.
void MultLine(SLine line, const float* crossings, unsigned long n) {
  const long limit = 256 * line.count - 257;
  for (unsigned long i = 0; i < n; ++i) {
    long p = Fixed256(crossings[i]);
    if (p < 0 || p > limit) continue;
    line.Min(p >> 8, p & 255);
    line.Min((p >> 8) + 1, 255 - (p & 255));
  }
}

void Cover(SScan& s, unsigned char outline) {
  if (s.width < 2 || s.height < 2) return;
  for (unsigned long r = 0; r < s.height; ++r) {
    SLine line{s.mask + r * s.width, 1, (long)s.width};
    if (outline) {
      MultLine(line, s.rowSlots[r], s.rowCounts[r]);
    } else {
      ScanLine(line, s.rowSlots[r], s.rowCounts[r], true);
    }
  }
  for (unsigned long c = 0; c < s.width; ++c) {
    SLine line{s.mask + c, (long)s.width, (long)s.height};
    if (outline) {
      MultLine(line, s.columnSlots[c], s.columnCounts[c]);
    } else {
      ScanLine(line, s.columnSlots[c], s.columnCounts[c], false);
    }
  }
}

void BlastColor(const SScan& s, CImNavigator& image, const CImVector& colour) {
  const long sr = colour.R_(), sg = colour.G_(), sb = colour.B_();
  const unsigned long alphaPlus = colour.A_() + 1;
  for (unsigned long r = 0; r + 2 < s.height; ++r) {
    const unsigned char* m = s.mask + (r + 1) * s.width + 1;
    CImVector* d = image.Row(r);
    for (unsigned long c = 0; c + 2 < s.width; ++c) {
      if (m[c] == 255) continue;
      // |s - d| <= 255 and w <= 65535: the products fit 32 bits.
      const long w = (long)((((258ul * m[c]) ^ 0xFFFFul) * alphaPlus) >> 8);
      const unsigned long word = d[c].Word;
      const long dr = (word >> 16) & 255, dg = (word >> 8) & 255, db = word & 255;
      const unsigned long nr = (unsigned long)(dr + (((sr - dr) * w) >> 16)) & 255;
      const unsigned long ng = (unsigned long)(dg + (((sg - dg) * w) >> 16)) & 255;
      const unsigned long nb = (unsigned long)(db + (((sb - db) * w) >> 16)) & 255;
      d[c].Word = (word & 0xFF000000ul) | (nr << 16) | (ng << 8) | nb;
    }
  }
}

void BlastAlpha(const SScan& s, CImNavigator& image) {
  for (unsigned long r = 0; r + 2 < s.height; ++r) {
    const unsigned char* m = s.mask + (r + 1) * s.width + 1;
    CImVector* d = image.Row(r);
    for (unsigned long c = 0; c + 2 < s.width; ++c) {
      unsigned long a = 255ul - m[c];
      if (a > d[c].A_()) d[c] = CImVector((d[c].Word & 0x00FFFFFF) | (a << 24));
    }
  }
}

bool GrowAndHold(CSubscriber* buffer, unsigned long long bytes) {
  if (bytes > 0x7FFFFFFFull) return false;
  if (buffer->Size() < bytes && !buffer->Resize((unsigned long)bytes, 0, 0)) return false;
  return buffer->CSpoolMem::Hold();
}

}  // namespace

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

// --- rendering ---

unsigned char COutlineFont::RasterizeChar(unsigned short code, const C2Vector& origin, const C22Matrix& m,
                                          CImage* image, const CImVector* color, unsigned char outline) const {
  return RasterizeGlyph(CMap(code), origin, m, image, color, outline);
}

unsigned char COutlineFont::RasterizeGlyph(unsigned short glyph, const C2Vector& origin, const C22Matrix& m,
                                           CImage* image, const CImVector* color, unsigned char outline) const {
  if (!image) return 0;
  const unsigned char* flags = Flag(glyph);
  const C2Vector* stored = Glyf(glyph);
  if (!flags || !stored) return 0;
  unsigned long count = GlyphPointCount(flags, twoByte ? kCachePoints : numPoints - Loca(glyph));
  // Glyphs of one-byte fonts may have more points than the local buffer holds.
  C2Vector points[kCachePoints];
  CMemBlock many(count > kCachePoints ? count * (unsigned long)sizeof(C2Vector) : 0, CMemPool::Data());
  C2Vector* mapped = count > kCachePoints ? reinterpret_cast<C2Vector*>(many.Get()) : points;
  if (!mapped || !count) return 0;
  if (flags[0] & kLastOfGlyph) return 1;  // a glyph without ink (a space) draws nothing
  // The points transformed once; their extent at the origin is the glyph's bounds.
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (unsigned long i = 0; i < count; ++i) {
    C2Vector p;
    std::memcpy(&p, stored + i, sizeof p);
    const float x = m.m00 * p.x + m.m01 * p.y, y = m.m10 * p.x + m.m11 * p.y;
    mapped[i] = C2Vector(x, y);
    if (i == 0) {
      minX = maxX = x, minY = maxY = y;
    } else {
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  const CiRect reach((long)(minY + origin.y - 2.0f), (long)(minX + origin.x - 2.0f), (long)(maxY + origin.y + 2.0f),
                     (long)(maxX + origin.x + 2.0f));

  CiRect clipped = CiRect::Intersection(reach, image->LogicalActiveArea());
  if (clipped.Empty()) return 1;
  CSgAcSaver saver(image, clipped);
  CImNavigator navigator(image, nullptr, 1);
  if (!navigator.IsValid()) return 0;
  SScan s;
  s.width = navigator.Width() + 2;
  s.height = navigator.Rows() + 2;
  if (!HoldBuffers(s.width, s.height)) return 0;
  s.mask = reinterpret_cast<unsigned char*>(dalpha->Get());
  s.columnCounts = reinterpret_cast<unsigned char*>(dnumsox->Get());
  s.columnSlots = reinterpret_cast<float**>(dsolnpx->Get());
  s.rowCounts = reinterpret_cast<unsigned char*>(dnumsoy->Get());
  s.rowSlots = reinterpret_cast<float**>(dsolnpy->Get());

  // Points in mask coordinates: the image pixel at logical (x, y) is sampled around (x, y).
  const float ox = origin.x - (float)clipped.left + 1.0f, oy = origin.y - (float)clipped.top + 1.0f;
  for (unsigned long i = 0; i < count; ++i) mapped[i] = C2Vector(mapped[i].x + ox, mapped[i].y + oy);
  WalkOutline(s, flags, mapped, count);
  SortSolns(s.columnCounts, s.columnSlots, s.width);
  SortSolns(s.rowCounts, s.rowSlots, s.height);
  Cover(s, outline);
  if (color) {
    BlastColor(s, navigator, *color);
  } else {
    BlastAlpha(s, navigator);
  }
  ReleaseBuffers();
  return 1;
}
