// Tinted and tiled blends of CImage, the operations that build the destination from two other
// images, composition and fades.
#include "core/imaging/Image.h"
#include "core/imaging/ImageMMXHooks.h"
#include "core/imaging/ImageWalk.h"

using imwalk::Pixel;

namespace {

// The tint of the source channels by one tint colour, as three tables of 256 bytes: the tint
// channel T gives the weight t = T (+1 from 128 on); a channel c below 128 becomes c t >> 7,
// others (2c - 255) + ((255 - c) t >> 7). Black and white stay; a middle gray takes the tint.
class CTintTables {
 public:
  // Builds the three tables once, so tinting a pixel later costs only three lookups.
  explicit CTintTables(const CImVector& tint) {
    Fill(red, imwalk::R(tint.Word));
    Fill(green, imwalk::G(tint.Word));
    Fill(blue, imwalk::B(tint.Word));
  }
  // The tinted pixel, with the source's alpha.
  Pixel operator()(Pixel s) const {
    // The source's alpha byte passes through unchanged; only red, green and blue go through the
    // tables.
    return (s & 0xFF000000) | (static_cast<Pixel>(red[imwalk::R(s)]) << 16) |
           (static_cast<Pixel>(green[imwalk::G(s)]) << 8) | blue[imwalk::B(s)];
  }

 private:
  static void Fill(unsigned char* table, unsigned long tint) {
    // The weight t lifts tints of 128 and up by one, so tint 255 gives t = 256. With tint 255, c =
    // 64 gives 64 x 256 >> 7 = 128. With tint 100 (t = 100), c = 64 gives 6400 >> 7 = 50. Every
    // tint sends c = 0 to 0 and c = 255 to 255.
    const unsigned long t = tint + (tint >> 7);
    for (unsigned long c = 0; c < 256; ++c)
      table[c] = static_cast<unsigned char>(c < 128 ? (c * t) >> 7 : (2 * c - 255) + (((255 - c) * t) >> 7));
  }

  unsigned char red[256];
  unsigned char green[256];
  unsigned char blue[256];
};

// Floor division for the tile walk.
long long FloorMod(long long a, long long m) {
  // C++ remainder keeps the sign of a, so a negative remainder is lifted into 0..m-1. For example,
  // a = -7 and m = 8 give r = -1, which becomes 7. m must not be 0.
  const long long r = a % m;
  return r < 0 ? r + m : r;
}

// b over a by b's alpha scaled by k (a weight of 0 gives a), mixed by mix.
unsigned char ScaledAlphaOver(CImage* image, unsigned long k, CImage* a, CImage* b, Pixel (*mix)(Pixel, Pixel, unsigned long)) {
  return imwalk::ForPixels3(image, a, b, [k, mix](Pixel pa, Pixel pb) {
    // The weight is b's alpha times k over 256. For example, alpha 255 and k = 128 give 127. A
    // weight of 0 returns a's pixel untouched, without calling mix.
    const unsigned long w = (imwalk::A(pb) * k) >> 8;
    return w == 0 ? pa : mix(pa, pb, w);
  });
}

}  // namespace

// --- Tinted blends ---

unsigned char CImage::BlendTintedIVs(unsigned long k, CImage* src, const CImVector& tint) {
  // A weight of 0 changes nothing and succeeds before the tables are built. At full weight the
  // tinted source goes over by its own alpha; otherwise it is mixed with k.
  if (k == 0) return 1;
  const CTintTables tinted(tint);
  if (k == 256) return imwalk::ForPixels2(this, src, [&tinted](Pixel d, Pixel s) { return imwalk::Over(d, tinted(s)); });
  return imwalk::ForPixels2(this, src, [&tinted, k](Pixel d, Pixel s) { return imwalk::MixRGB(d, tinted(s), k); });
}

unsigned char CImage::BlendTintedScaledAlphaIVs(unsigned long k, CImage* src, const CImVector& tint) {
  if (k == 0) return 1;
  // At k = 256, (A x 256) >> 8 equals A, so the plain tinted blend gives the same result.
  if (k == 256) return BlendTintedIVs(k, src, tint);
  const CTintTables tinted(tint);
  return imwalk::ForPixels2(this, src, [&tinted, k](Pixel d, Pixel s) {
    // The tinted pixel's alpha is replaced by the scaled one. For example, A = 200 and k = 128
    // give 100.
    const Pixel alpha = (imwalk::A(s) * k) >> 8;
    return imwalk::Over(d, (tinted(s) & 0x00FFFFFF) | (alpha << 24));
  });
}

// --- Tiles ---

unsigned char CImage::BlendTiledIVs(unsigned long k, CImage* tile, const CImVector* tint, unsigned char scaledAlpha) {
  // A null tile fails. An empty destination or tile succeeds with nothing blended.
  if (!tile) return 0;
  const CiRect mine = LogicalActiveArea();
  if (mine.Empty() || tile->LogicalActiveArea().Empty()) return 1;
  CSgStSaver saver(tile, tile->LogicalOrigin(), 0);
  const CiRect area = tile->ActiveArea();
  const long long periodX = area.Width(), periodY = area.Height();
  // Whole periods that bring the tile over the destination's top-left corner.
  const CiRect start = tile->LogicalActiveArea();
  const long long gapX = (long long)mine.left - start.left, gapY = (long long)mine.top - start.top;
  // Subtracting the floor remainder leaves the largest multiple of the period not past the gap.
  // For example, tile left 10, period 8 and destination left 3 give gap -7, remainder 1 and shift
  // -8, so the tile starts at 2, at or before 3.
  const long long shiftX = gapX - FloorMod(gapX, periodX), shiftY = gapY - FloorMod(gapY, periodY);
  const C2iVector rowStart(static_cast<long>(tile->LogicalOrigin().x + shiftX),
                           static_cast<long>(tile->LogicalOrigin().y + shiftY));
  // Picks one of the four two-image blends from tint and scaledAlpha. It blends the tile at
  // whatever origin it holds at the time of the call.
  auto blendOnce = [&]() -> unsigned char {
    if (tint && scaledAlpha) return BlendTintedScaledAlphaIVs(k, tile, *tint);
    if (tint) return BlendTintedIVs(k, tile, *tint);
    if (scaledAlpha) return BlendScaledAlphaIVs(k, tile);
    return BlendIVs(k, tile);
  };
  auto meets = [&]() { return CiRect::Intersection(tile->LogicalActiveArea(), mine).NotEmpty(); };
  // Each row starts at rowStart.x and moves down one period. The first row whose leftmost tile
  // misses the destination ends the walk with success. Within a row, the tile is blended and then
  // moved right one period until it no longer meets the destination.
  for (long y = rowStart.y;; y = static_cast<long>(y + periodY)) {
    tile->SetLogicalOrigin(C2iVector(rowStart.x, y));
    if (!meets()) return 1;
    for (long x = rowStart.x; meets(); x = static_cast<long>(x + periodX)) {
      if (!blendOnce()) return 0;
      tile->SetLogicalOrigin(C2iVector(static_cast<long>(x + periodX), y));
    }
  }
}

unsigned char CImage::BlendTiledScaledAlphaIVs(unsigned long k, CImage* tile, const CImVector* tint) {
  // Passes scaledAlpha = 1, so each tile is blended with its alpha scaled by k.
  return BlendTiledIVs(k, tile, tint, 1);
}

// --- Three images: this image receives f(a, b) ---

unsigned char CImage::ScaleIVs(CImage* a, CImage* b) {
  // Only the blue byte of b's pixel is used as the factor for a's pixel.
  return imwalk::ForPixels3(this, a, b, [](Pixel pa, Pixel pb) { return imwalk::Scaled255(pa, imwalk::B(pb)); });
}

unsigned char CImage::ScaleIVsRGB(CImage* a, CImage* b) {
  return imwalk::ForPixels3(
      this, a, b, [](Pixel pa, Pixel pb) { return imwalk::KeepA(pa, imwalk::Scaled255(pa, imwalk::B(pb))); });
}

unsigned char CImage::MultiplyIVs(CImage* a, CImage* b) { return imwalk::ForPixels3(this, a, b, imwalk::Product); }

unsigned char CImage::MultiplyIVsRGB(CImage* a, CImage* b) {
  return imwalk::ForPixels3(this, a, b,
                            [](Pixel pa, Pixel pb) { return imwalk::KeepA(pa, imwalk::Product(pa, pb)); });
}

unsigned char CImage::BlendIVs(CImage* a, CImage* b) { return imwalk::ForPixels3(this, a, b, imwalk::Over); }

unsigned char CImage::BlendIVsRGB(CImage* a, CImage* b) { return imwalk::ForPixels3(this, a, b, imwalk::OverRGB); }

// Weights 0 and 256 are exact copies of a or b. Otherwise the MMX hook is tried first: when it
// returns true it has done the work and left its status in result, and when it returns false the
// portable per-pixel mix runs.
unsigned char CImage::BlendIVs(unsigned long k, CImage* a, CImage* b) {
  if (k == 0) return CopyIVs(a);
  if (k == 256) return CopyIVs(b);
  unsigned char result = 0;
  if (immmx::BlendWeighted3(k, this, a, b, result)) return result;
  return imwalk::ForPixels3(this, a, b, [k](Pixel pa, Pixel pb) { return imwalk::MixRGB(pa, pb, k); });
}

unsigned char CImage::BlendIVsRGB(unsigned long k, CImage* a, CImage* b) {
  if (k == 0) return CopyIVsRGB(a);
  return imwalk::ForPixels3(this, a, b, [k](Pixel pa, Pixel pb) { return imwalk::MixRGBKeepA(pa, pb, k); });
}

unsigned char CImage::BlendScaledIVs(unsigned long k, CImage* a, CImage* b) {
  if (k == 256) return BlendIVs(a, b);
  return imwalk::ForPixels3(this, a, b, [k](Pixel pa, Pixel pb) { return imwalk::Over(pa, imwalk::ScaledRGB(pb, k)); });
}

unsigned char CImage::BlendScaledIVsRGB(unsigned long k, CImage* a, CImage* b) {
  if (k == 256) return BlendIVsRGB(a, b);
  return imwalk::ForPixels3(this, a, b, [k](Pixel pa, Pixel pb) { return imwalk::OverRGB(pa, imwalk::ScaledRGB(pb, k)); });
}

unsigned char CImage::BlendScaledAlphaIVs(unsigned long k, CImage* a, CImage* b) {
  // At k = 0 every weight would be 0, so a copy of a is the same result. At k = 256 the weight is
  // b's own alpha, so the plain over blend is used.
  if (k == 0) return CopyIVs(a);
  if (k == 256) return BlendIVs(a, b);
  return ScaledAlphaOver(this, k, a, b, imwalk::MixRGB);
}

unsigned char CImage::BlendScaledAlphaIVsRGB(unsigned long k, CImage* a, CImage* b) {
  if (k == 0) return CopyIVs(a);
  if (k == 256) return BlendIVsRGB(a, b);
  return ScaledAlphaOver(this, k, a, b, imwalk::MixRGBKeepA);
}

// --- Composition and fade ---

unsigned char CImage::ComposeIVs(CImage* a, CImage* b) {
  // Each pair is composed through CImVector, and its Word becomes this image's pixel.
  return imwalk::ForPixels3(this, a, b, [](Pixel pa, Pixel pb) {
    CImVector v;
    v.Compose(CImVector(pa), CImVector(pb));
    return v.Word;
  });
}

unsigned char CImage::FadeIVs(unsigned long k, CImage* a, CImage* b) {
  // CImVector::AlphaFade combines each pair by k.
  return imwalk::ForPixels3(this, a, b, [k](Pixel pa, Pixel pb) {
    CImVector v;
    v.AlphaFade(k, CImVector(pa), CImVector(pb));
    return v.Word;
  });
}
