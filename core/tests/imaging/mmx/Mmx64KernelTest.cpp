// The line kernels: the plain form against a per-channel reference of the bilinear sample, and
// the EMX and MMX forms against the plain form, bit for bit, on seeded random inputs and the
// boundary rows (weights 0, 255 and 256, negative steps); the documented differences of
// TransLineBlend and LiquidBlend; the dispatchers follow DisableMMX / EnableMMX.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/imaging/mmx/Mmx64.h"

namespace {

typedef std::vector<unsigned long> Pixels;

long FloorDiv256(long v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); }

// S(p00, p01, p10, p11; fx, fy), one channel at a time.
unsigned long ReferenceSample(unsigned long p00, unsigned long p01, unsigned long p10, unsigned long p11,
                              unsigned long fx, unsigned long fy) {
  unsigned long result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const long a = (p00 >> shift) & 255, b = (p01 >> shift) & 255;
    const long c = (p10 >> shift) & 255, d = (p11 >> shift) & 255;
    const long top = a + FloorDiv256((b - a) * long(fx));
    const long bottom = c + FloorDiv256((d - c) * long(fx));
    result |= static_cast<unsigned long>(top + FloorDiv256((bottom - top) * long(fy))) << shift;
  }
  return result;
}

Pixels RandomPixels(std::mt19937& random, size_t n) {
  Pixels p(n);
  for (unsigned long& v : p) v = static_cast<unsigned long>(random());
  return p;
}

// Restores the MMX flag and ends the MMX state after a test.
struct MmxScope {
  unsigned char saved = mmx64::hasmmx;
  CMMXContext context;
  ~MmxScope() { mmx64::hasmmx = saved; }
};

typedef void (*BiLineFn)(unsigned long*, unsigned long*, unsigned long, unsigned long, unsigned long, unsigned long*,
                         unsigned long);
typedef void (*TransLineFn)(unsigned long*, char* const, unsigned long, unsigned long, unsigned long, long, long,
                            unsigned long);
typedef void (*LiquidTileFn)(unsigned long, unsigned long*, unsigned long*, unsigned long, unsigned long,
                             unsigned long, long*, unsigned long);
typedef void (*LiquidBlendFn)(C2iVector*, C2iVector*, C2iVector*, C2iVector*, C2iVector*, long, long, long, long,
                              unsigned long);

template <class Fn>
struct Form {
  const char* name;
  Fn fn;
};

// The forms under test; the MMX form only where the processor has MMX.
template <class Fn>
std::vector<Form<Fn>> Forms(Fn mmx, Fn emx, Fn cpp) {
  std::vector<Form<Fn>> forms = {{"CPP", cpp}, {"EMX", emx}};
  if (mmx64::hasmmx_) forms.push_back({"MMX", mmx});
  return forms;
}

// ---- BiLine ----

struct BiLineCase {
  unsigned long wy, x, dx, count;
};

TEST(Mmx64Kernels, BiLineFormsMatchTheReference) {
  MmxScope scope;
  const unsigned long kRow = 64;
  std::mt19937 random(1);
  const Pixels row0 = RandomPixels(random, kRow + 1), row1 = RandomPixels(random, kRow + 1);
  std::vector<BiLineCase> cases = {
      {0, 0, 0x10000, 20},              // fx = fy = 0: copies of row0
      {256, 0x8000, 0x10000, 20},       // wy = 256: the lower row's horizontal blend
      {255, 0xFF00, 0x10000, 20},       // fx = 255
      {128, 40u << 16, 0xFFFF0000u, 30}, // a negative step, modulo 2^32
      {77, 0x3FFFFF, 0xFFFFE123u, 60},
  };
  for (int i = 0; i < 40; ++i) {
    const unsigned long count = 1 + random() % 30;
    const unsigned long dx = random() % 0x20000;
    cases.push_back({random() % 257, static_cast<unsigned long>(random() % ((kRow - 1 - (dx * count >> 16)) << 16)),
                     dx, count});
  }
  for (const BiLineCase& c : cases) {
    Pixels expected(c.count);
    for (unsigned long i = 0, x = c.x; i < c.count; ++i, x += c.dx) {
      const unsigned long ix = x >> 16;
      expected[i] = ReferenceSample(row0[ix], row0[ix + 1], row1[ix], row1[ix + 1], (x >> 8) & 255, c.wy);
    }
    for (const auto& form : Forms<BiLineFn>(mmx64::BiLineMMX_, mmx64::BiLineEMX_, mmx64::BiLineCPP_)) {
      SCOPED_TRACE(testing::Message() << form.name << " wy " << c.wy << " x " << c.x << " dx " << c.dx);
      Pixels r0 = row0, r1 = row1, out(c.count + 1, 0xDEADBEEF);
      form.fn(r0.data(), r1.data(), c.wy, c.x, c.dx, out.data(), c.count);
      EXPECT_EQ(expected, Pixels(out.begin(), out.begin() + c.count));
      EXPECT_EQ(0xDEADBEEFu, out[c.count]) << "nothing written after the count";
    }
  }
  EXPECT_EQ(row0[0], ReferenceSample(row0[0], row0[1], row1[0], row1[1], 0, 0));
}

// ---- TransLine and TransLineBlend ----

struct TransCase {
  unsigned long x, y;
  long dx, dy;
  unsigned long last;
};

const unsigned long kSourceWidth = 24, kSourceHeight = 20;
const unsigned long kStride = (kSourceWidth + 3) * 4;  // rows padded beyond the pixels

unsigned long SourcePixel(const Pixels& source, unsigned long x, unsigned long y) {
  return source[y * (kStride / 4) + x];
}

unsigned long ReferenceTransSample(const Pixels& source, unsigned long x, unsigned long y) {
  const unsigned long px = x >> 12, py = y >> 12;
  return ReferenceSample(SourcePixel(source, px, py), SourcePixel(source, px + 1, py), SourcePixel(source, px, py + 1),
                         SourcePixel(source, px + 1, py + 1), (x >> 4) & 255, (y >> 4) & 255);
}

std::vector<TransCase> TransCases(std::mt19937& random) {
  std::vector<TransCase> cases = {
      {0, 0, 0, 0, 0},                            // one pixel, fx = fy = 0
      {5 << 12 | 0x7F0, 3 << 12 | 0xFF0, 0, 0, 7}, // dx = dy = 0: eight copies of one sample
      {20u << 12, 2u << 12, -0x1234, 0x800, 15},  // leftwards and down
      {1u << 12, 17u << 12, 0x1000, -0x0FFF, 12},
  };
  for (int i = 0; i < 40; ++i) {
    const unsigned long last = random() % 10;
    const long dx = static_cast<long>(random() % 0x1800) - 0xC00, dy = static_cast<long>(random() % 0x1800) - 0xC00;
    // Start where the whole line stays inside the source.
    const unsigned long x = (11u << 12) + random() % 0x1000, y = (9u << 12) + random() % 0x1000;
    cases.push_back({x, y, dx, dy, last});
  }
  return cases;
}

TEST(Mmx64Kernels, TransLineFormsMatchTheReference) {
  MmxScope scope;
  std::mt19937 random(2);
  Pixels source = RandomPixels(random, (kStride / 4) * (kSourceHeight + 1));
  for (const TransCase& c : TransCases(random)) {
    Pixels expected(c.last + 1);
    for (unsigned long i = 0; i <= c.last; ++i) {
      expected[i] = ReferenceTransSample(source, c.x + i * static_cast<unsigned long>(c.dx),
                                         c.y + i * static_cast<unsigned long>(c.dy));
    }
    for (const auto& form : Forms<TransLineFn>(mmx64::TransLineMMX_, mmx64::TransLineEMX_, mmx64::TransLineCPP_)) {
      SCOPED_TRACE(testing::Message() << form.name << " x " << c.x << " y " << c.y << " last " << c.last);
      Pixels out(c.last + 2, 0xDEADBEEF);
      form.fn(out.data(), reinterpret_cast<char*>(source.data()), kStride, c.x, c.y, c.dx, c.dy, c.last);
      EXPECT_EQ(expected, Pixels(out.begin(), out.begin() + c.last + 1));
      EXPECT_EQ(0xDEADBEEFu, out[c.last + 1]) << "last + 1 pixels, no more";
    }
  }
}

// TransLineBlend: a transparent sample leaves the pixel, an opaque one replaces it, a partly
// transparent one mixes the colours by its alpha and leaves alpha 0.
TEST(Mmx64Kernels, TransLineBlendRules) {
  MmxScope scope;
  // Positions at whole pixels, so each sample is its source pixel.
  Pixels source(kStride / 4 * 2, 0);
  source[0] = 0x00FFFFFF;  // transparent
  source[1] = 0xFF102030;  // opaque
  source[2] = 0x80FF0000;  // half
  source[3] = 0x01FFFFFF;  // nearly transparent
  const Pixels before = {0xC0406080, 0xC0406080, 0xC0406080, 0xC0406080};
  const Pixels expected = {0xC0406080, 0xFF102030, 0x009F3040, 0x00406080};
  const TransLineFn forms[] = {mmx64::TransLineBlendCPP_, mmx64::TransLineBlendEMX_, mmx64::TransLineBlendMMX_,
                               mmx64::TransLineBlend};
  for (TransLineFn fn : forms) {
    Pixels out = before;
    fn(out.data(), reinterpret_cast<char*>(source.data()), kStride, 0, 0, 0x1000, 0, 3);
    EXPECT_EQ(expected, out);
  }
}

// ---- LiquidTile ----

const unsigned long kTileImage = 16;  // 16 x 16 pixels, 4 x 4 tiles, a 5 x 5 grid

struct Grid {
  std::vector<long> points = std::vector<long>(5 * 5 * 2, 0);
  static const unsigned long kPitch = 10;
  long* At(unsigned long row, unsigned long column) { return &points[row * kPitch + column * 2]; }
};

Pixels ReferenceTile(const Pixels& source, Grid& grid, unsigned long tileRow, unsigned long tileColumn) {
  auto clamp = [](long long v, long long limit) { return v < 0 ? 0 : (v > limit ? limit : v); };
  const long long xLimit = kTileImage * 256 - 257, yLimit = xLimit;
  long long cx[4], cy[4];
  for (int corner = 0; corner < 4; ++corner) {
    const unsigned long r = tileRow + corner / 2, c = tileColumn + corner % 2;
    cx[corner] = clamp(grid.At(r, c)[0] + static_cast<long long>(c) * 1024, xLimit);
    cy[corner] = clamp(grid.At(r, c)[1] + static_cast<long long>(r) * 1024, yLimit);
  }
  Pixels tile(16);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // The bilinear blend of the corners, in 1/4096 pixel.
      const long long x = (cx[0] * (4 - r) * (4 - c) + cx[1] * (4 - r) * c + cx[2] * r * (4 - c) + cx[3] * r * c);
      const long long y = (cy[0] * (4 - r) * (4 - c) + cy[1] * (4 - r) * c + cy[2] * r * (4 - c) + cy[3] * r * c);
      const unsigned long px = x >> 12, py = y >> 12;
      const unsigned long* p = &source[py * kTileImage + px];
      tile[r * 4 + c] = ReferenceSample(p[0], p[1], p[kTileImage], p[kTileImage + 1], (x >> 4) & 255, (y >> 4) & 255);
    }
  }
  return tile;
}

Pixels RunTile(LiquidTileFn fn, Pixels& source, Grid& grid, unsigned long tileRow, unsigned long tileColumn) {
  Pixels out(kTileImage * kTileImage, 0xDEADBEEF);
  fn(kTileImage, &out[tileRow * 4 * kTileImage + tileColumn * 4], source.data(), tileRow, tileColumn, kTileImage,
     grid.At(tileRow, tileColumn), Grid::kPitch);
  Pixels tile(16);
  for (unsigned long r = 0; r < 4; ++r) {
    for (unsigned long c = 0; c < 4; ++c) tile[r * 4 + c] = out[(tileRow * 4 + r) * kTileImage + tileColumn * 4 + c];
  }
  return tile;
}

TEST(Mmx64Kernels, LiquidTileFormsMatchTheReference) {
  MmxScope scope;
  std::mt19937 random(3);
  Pixels source = RandomPixels(random, kTileImage * kTileImage);
  for (int round = 0; round < 12; ++round) {
    Grid grid;
    if (round > 0) {  // round 0: the zero grid
      const long spread = round < 6 ? 600 : 4000;  // the later rounds push corners past the edges
      for (long& v : grid.points) v = static_cast<long>(random() % (2 * spread)) - spread;
    }
    for (unsigned long tileRow = 0; tileRow < 4; ++tileRow) {
      for (unsigned long tileColumn = 0; tileColumn < 4; ++tileColumn) {
        const Pixels expected = ReferenceTile(source, grid, tileRow, tileColumn);
        for (const auto& form :
             Forms<LiquidTileFn>(mmx64::LiquidTileMMX_, mmx64::LiquidTileEMX_, mmx64::LiquidTileCPP_)) {
          SCOPED_TRACE(testing::Message() << form.name << " round " << round << " tile " << tileRow << ","
                                          << tileColumn);
          EXPECT_EQ(expected, RunTile(form.fn, source, grid, tileRow, tileColumn));
        }
      }
    }
  }
}

TEST(Mmx64Kernels, LiquidTileZeroGridCopiesAndEdgesClamp) {
  MmxScope scope;
  std::mt19937 random(4);
  Pixels source = RandomPixels(random, kTileImage * kTileImage);
  Grid zero;
  const Pixels copied = RunTile(mmx64::LiquidTileCPP_, source, zero, 1, 2);
  for (unsigned long r = 0; r < 4; ++r) {
    for (unsigned long c = 0; c < 4; ++c) EXPECT_EQ(source[(4 + r) * kTileImage + 8 + c], copied[r * 4 + c]);
  }
  // Every corner of the last tile pushed far right and down: all samples use the last pixel
  // pair of the row and column, with weights 255.
  Grid pushed;
  for (long& v : pushed.points) v = 100000;
  const unsigned long last = kTileImage - 2;
  const unsigned long* p = &source[last * kTileImage + last];
  const unsigned long corner = ReferenceSample(p[0], p[1], p[kTileImage], p[kTileImage + 1], 255, 255);
  for (unsigned long v : RunTile(mmx64::LiquidTileCPP_, source, pushed, 3, 3)) EXPECT_EQ(corner, v);
  // Pushed far left and up (negative positions): the first pixel.
  Grid negative;
  for (long& v : negative.points) v = -100000;
  for (unsigned long v : RunTile(mmx64::LiquidTileCPP_, source, negative, 0, 0)) EXPECT_EQ(source[0], v);
}

// ---- LiquidBlend ----

struct BlendInputs {
  std::vector<C2iVector> a, b, c, d;
  long wa, wb, wc, wd;
};

// Inputs whose plain weighted sums stay within 32 bits (the forms can only agree then):
// components within +-2^20 and weights within +-256, or, in every fourth set, small components
// with a weight up to +-32767.
BlendInputs RandomBlendInputs(std::mt19937& random, size_t n, bool multiplesOf64) {
  BlendInputs in;
  const bool largeWeight = random() % 4 == 0;
  const long range = largeWeight ? 1 << 12 : 1 << 20;
  auto component = [&]() {
    long v = static_cast<long>(random() % (2 * range)) - range;
    return multiplesOf64 ? v & ~63L : v;
  };
  for (auto* list : {&in.a, &in.b, &in.c, &in.d}) {
    for (size_t i = 0; i < n; ++i) list->push_back(C2iVector(component(), component()));
  }
  in.wa = largeWeight ? static_cast<long>(random() % 65535) - 32767 : static_cast<long>(random() % 513) - 256;
  in.wb = static_cast<long>(random() % 513) - 256;
  in.wc = static_cast<long>(random() % 257);
  in.wd = 256 - in.wc;
  return in;
}

std::vector<C2iVector> RunBlend(LiquidBlendFn fn, BlendInputs& in) {
  std::vector<C2iVector> out(in.a.size());
  fn(in.a.data(), in.b.data(), in.c.data(), in.d.data(), out.data(), in.wa, in.wb, in.wc, in.wd, in.a.size());
  return out;
}

// Components that differ are reported as (i, x or y).
void ExpectSameVectors(const std::vector<C2iVector>& expected, const std::vector<C2iVector>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].x, actual[i].x) << "x of " << i;
    EXPECT_EQ(expected[i].y, actual[i].y) << "y of " << i;
  }
}

TEST(Mmx64Kernels, LiquidBlendFormsAgreeOnQuarterPixels) {
  MmxScope scope;
  std::mt19937 random(5);
  for (int round = 0; round < 20; ++round) {
    BlendInputs in = RandomBlendInputs(random, 9, true);
    const std::vector<C2iVector> plain = RunBlend(mmx64::LiquidBlendCPP_, in);
    for (size_t i = 0; i < plain.size(); ++i) {  // the plain form is the 32-bit weighted sum >> 8
      const long long x = (long long)in.a[i].x * in.wa + (long long)in.b[i].x * in.wb +
                          (long long)in.c[i].x * in.wc + (long long)in.d[i].x * in.wd;
      EXPECT_EQ(static_cast<long>(static_cast<unsigned long>(x)) >> 8, plain[i].x);
    }
    ExpectSameVectors(plain, RunBlend(mmx64::LiquidBlendEMX_, in));
    if (mmx64::hasmmx_) ExpectSameVectors(plain, RunBlend(mmx64::LiquidBlendMMX_, in));
  }
}

// Off the quarter-pixel grid the MMX and EMX forms give the plain result of the inputs rounded
// down to multiples of 64, and agree with each other on any input.
TEST(Mmx64Kernels, LiquidBlendReducedFormsRoundInputsDown) {
  MmxScope scope;
  std::mt19937 random(6);
  for (int round = 0; round < 20; ++round) {
    BlendInputs in = RandomBlendInputs(random, 9, false);
    BlendInputs rounded = in;
    for (auto* list : {&rounded.a, &rounded.b, &rounded.c, &rounded.d}) {
      for (C2iVector& v : *list) v = C2iVector(v.x & ~63L, v.y & ~63L);
    }
    const std::vector<C2iVector> emulated = RunBlend(mmx64::LiquidBlendEMX_, in);
    ExpectSameVectors(RunBlend(mmx64::LiquidBlendCPP_, rounded), emulated);
    if (mmx64::hasmmx_) ExpectSameVectors(emulated, RunBlend(mmx64::LiquidBlendMMX_, in));
  }
  // Beyond 16 bits after the reduction, and with weights beyond 16 bits, the MMX form still
  // matches the emulator (both keep the low 16 bits).
  BlendInputs wide;
  wide.a = {C2iVector(0x7FFFFFC0, -0x7FFFFFC0)};
  wide.b = {C2iVector(1 << 22, -(1 << 22))};
  wide.c = {C2iVector(-1, 63)};
  wide.d = {C2iVector(0x12345678, 0x0ABCDEF0)};
  wide.wa = 0x10100;
  wide.wb = -32768;
  wide.wc = 70000;
  wide.wd = 256;
  if (mmx64::hasmmx_) ExpectSameVectors(RunBlend(mmx64::LiquidBlendEMX_, wide), RunBlend(mmx64::LiquidBlendMMX_, wide));
}

// ---- Dispatch ----

// (63, 63) with wa = 256 tells the forms apart: 63 from the plain form, 0 from the MMX form.
TEST(Mmx64Kernels, DispatchersFollowTheFlag) {
  MmxScope scope;
  C2iVector a(63, 63), zero(0, 0), out;
  mmx64::DisableMMX();
  mmx64::LiquidBlend(&a, &zero, &zero, &zero, &out, 256, 0, 0, 0, 1);
  EXPECT_EQ(63, out.x);
  EXPECT_EQ(63, out.y);
  mmx64::EnableMMX();
  mmx64::LiquidBlend(&a, &zero, &zero, &zero, &out, 256, 0, 0, 0, 1);
  EXPECT_EQ(mmx64::hasmmx_ ? 0 : 63, out.x);
  mmx64::LiquidBlendEMX_(&a, &zero, &zero, &zero, &out, 256, 0, 0, 0, 1);
  EXPECT_EQ(0, out.y);

  // The other dispatchers give the plain results either way.
  std::mt19937 random(8);
  Pixels row0 = RandomPixels(random, 9), row1 = RandomPixels(random, 9);
  Pixels expected(6), actual(6);
  mmx64::BiLineCPP_(row0.data(), row1.data(), 99, 0x1234, 0x13579, expected.data(), 6);
  for (unsigned char flag : {0, 1}) {
    mmx64::hasmmx = flag && mmx64::hasmmx_;
    mmx64::BiLine(row0.data(), row1.data(), 99, 0x1234, 0x13579, actual.data(), 6);
    EXPECT_EQ(expected, actual);
  }
}

TEST(Mmx64Kernels, AlphaBlendSamplesTwoRows) {
  // Two rows of two pixels, 12 bytes apart.
  CImVector pixels[5] = {0xFF000000, 0xFFFFFFFF, 0x12345678, 0x80402010, 0x10203040};
  const unsigned long stride = 12;
  struct Case {
    unsigned long wx, wy;
  } cases[] = {{0, 0}, {256, 0}, {0, 256}, {256, 256}, {128, 128}, {255, 1}, {37, 200}};
  for (const Case& c : cases) {
    EXPECT_EQ(ReferenceSample(pixels[0].Word, pixels[1].Word, pixels[3].Word, pixels[4].Word, c.wx, c.wy),
              mmx64::AlphaBlend(pixels, stride, c.wx, c.wy))
        << c.wx << "," << c.wy;
  }
  EXPECT_EQ(0xFFFFFFFFu, mmx64::AlphaBlend(pixels, stride, 256, 0));
}

}  // namespace
