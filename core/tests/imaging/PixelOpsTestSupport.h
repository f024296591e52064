#pragma once
// Helpers of the tests of the pixel operations: per-channel reference arithmetic written from
// the definitions, and layouts of two or three images with origins and narrowed active areas,
// so that each operation can be checked pixel by pixel against its reference.
#include <functional>
#include <memory>
#include <vector>

#include "core/tests/imaging/ImageTestSupport.h"

namespace pxref {

inline long Ch(unsigned long p, int shift) { return static_cast<long>((p >> shift) & 0xFF); }
inline unsigned long A(unsigned long p) { return p >> 24; }
inline unsigned long Make(long a, long r, long g, long b) {
  return (static_cast<unsigned long>(a & 0xFF) << 24) | (static_cast<unsigned long>(r & 0xFF) << 16) |
         (static_cast<unsigned long>(g & 0xFF) << 8) | static_cast<unsigned long>(b & 0xFF);
}
// bl(d, s, w) = d + floor((s - d) w / 256)
inline long Bl(long d, long s, long w) {
  const long p = (s - d) * w;
  return d + (p >= 0 ? p / 256 : -((-p + 255) / 256));
}
// bl on red, green and blue with the given alpha, and on all four channels.
inline unsigned long BlRGB(unsigned long d, unsigned long s, long w, unsigned long alpha) {
  return Make(static_cast<long>(alpha), Bl(Ch(d, 16), Ch(s, 16), w), Bl(Ch(d, 8), Ch(s, 8), w), Bl(Ch(d, 0), Ch(s, 0), w));
}
inline unsigned long BlARGB(unsigned long d, unsigned long s, long w) {
  return BlRGB(d, s, w, static_cast<unsigned long>(Bl(Ch(d, 24), Ch(s, 24), w)));
}
// Each colour channel through f, with the given alpha.
inline unsigned long MapRGB(unsigned long p, unsigned long alpha, const std::function<long(long)>& f) {
  return Make(static_cast<long>(alpha), f(Ch(p, 16)), f(Ch(p, 8)), f(Ch(p, 0)));
}

}  // namespace pxref

// Pixels with every kind of alpha: transparent, opaque and in between, and some equal words.
inline unsigned long MixedPixel(unsigned long x, unsigned long y, unsigned long seed) {
  unsigned long v = TestNoise(x, y, seed);
  switch ((v >> 3) % 5) {
    case 0: return v & 0x00FFFFFF;
    case 1: return v | 0xFF000000;
    case 2: return (v & 0x00FFFFFF) | 0x80000000;
    default: return v;
  }
}

// Where images stand: width, rows, logical origin and active area (empty: the whole grid).
struct CImageLayout {
  unsigned long width, rows;
  C2iVector origin;
  CiRect active;
};

// Images made from layouts, filled with mixed pixels.
struct CImageSet {
  CImageSet(CSpoolSys* system, const std::vector<CImageLayout>& layouts) {
    unsigned long seed = 1;
    for (const CImageLayout& l : layouts) {
      images.push_back(NewTestImage(system, l.width, l.rows));
      CImage* image = images.back().get();
      FillImage(image, [seed](unsigned long x, unsigned long y) { return MixedPixel(x, y, seed); });
      image->SetLogicalOrigin(l.origin);
      if (l.active.NotEmpty()) image->SetActiveArea(l.active);
      seed += 7;
    }
  }
  CImage* operator[](size_t i) const { return images[i].get(); }

  std::vector<std::unique_ptr<CImage>> images;
};

// Does the logical position lie in the image's logical active area?
inline bool Covers(CImage* image, long lx, long ly) {
  const CiRect a = image->LogicalActiveArea();
  return lx >= a.left && lx < a.right && ly >= a.top && ly < a.bottom;
}

// The destination's expected words: reference(destination, sources...) where every image
// covers the position, the old word elsewhere.
inline CPixelWords ExpectedWords(const CPixelWords& before, CImage* dst, const std::vector<CImage*>& sources,
                                 const std::vector<CPixelWords>& sourceWords,
                                 const std::function<unsigned long(unsigned long, const std::vector<unsigned long>&)>& ref) {
  CPixelWords out = before;
  const C2iVector o = dst->LogicalOrigin();
  for (unsigned long y = 0; y < dst->Rows(); ++y)
    for (unsigned long x = 0; x < dst->Width(); ++x) {
      const long lx = static_cast<long>(x) + o.x, ly = static_cast<long>(y) + o.y;
      if (!Covers(dst, lx, ly)) continue;
      std::vector<unsigned long> s;
      bool all = true;
      for (size_t i = 0; i < sources.size(); ++i) {
        if (!Covers(sources[i], lx, ly)) {
          all = false;
          break;
        }
        const C2iVector so = sources[i]->LogicalOrigin();
        s.push_back(sourceWords[i][(ly - so.y) * sources[i]->Width() + (lx - so.x)]);
      }
      if (all) out[y * dst->Width() + x] = ref(before[y * dst->Width() + x], s);
    }
  return out;
}
