#pragma once
// CFrImNavigator: an image navigator that reads its area at fractional positions. A position
// (u, v) runs from 0 to 1 across the navigated area; it is mapped to pixel coordinates and
// sampled by the nearest pixel or bilinearly, with tiling, clamping or a constant colour
// outside. The samplers take the row base and bytes per row (the navigator's own B_() and R_())
// and a constant p that callers pass as 1.0, so that the pixel path makes no call.
//
// Notation: wrap(t) is the fractional part of t in [0, p) (a value that rounds to p is taken as
// 0); floorp(t) is trunc(t) for t >= 0, else trunc(t - p). Linear samples into a CImVector mix
// red, green and blue in 8 bits and have alpha 0; into a CImVector64 they mix all four channels
// and keep 8 fractional bits (an exact pixel gives c x 256).
#include "core/imaging/Image.h"
#include "core/qelcorvix_export.h"

class QELCORVIX_API CFrImNavigator : public CImNavigator {
 public:
  CFrImNavigator(CImage* image, const CiRect* area = nullptr, unsigned char changed = 0,
                 unsigned char writeOnRelease = 0, CHolder::CErrorProc errorProc = nullptr);
  CFrImNavigator(const CFrImNavigator&) = delete;  // a copy would release the hold twice
  CFrImNavigator& operator=(const CFrImNavigator&) = delete;
  ~CFrImNavigator() override;

  float PosU() const { return posU; }
  float PosV() const { return posV; }
  void GoRelU(float du) { posU += du; }
  void GoRelV(float dv) { posV += dv; }
  const CImVector& ConstantIV() const { return constant; }
  void SetConstantIV(const CImVector& colour) { constant = colour; }

  // Fractions to pixel coordinates: soft over w (h), hard over w - 1 (h - 1); '_f' unwrapped.
  float MapUSoft(float u, float p) const { return norm_(u, p) * width; }
  float MapVSoft(float v, float p) const { return norm_(v, p) * height; }
  float MapUSoft_f(float u) const { return u * width; }
  float MapVSoft_f(float v) const { return v * height; }
  float MapUHard(float u, float p) const { return norm_(u, p) * lastX; }
  float MapVHard(float v, float p) const { return norm_(v, p) * lastY; }
  float MapUHard_f(float u) const { return u * lastX; }
  float MapVHard_f(float v) const { return v * lastY; }
  // Pixel coordinates to fractions.
  float MapXSoft(long x, float p) const { return norm_(x * inverseWidth, p); }
  float MapYSoft(long y, float p) const { return norm_(y * inverseHeight, p); }
  float MapXSoft_f(long x) const { return x * inverseWidth; }
  float MapYSoft_f(long y) const { return y * inverseHeight; }
  float MapXHard(long x, float p) const { return norm_(x * inverseLastX, p); }
  float MapYHard(long y, float p) const { return norm_(y * inverseLastY, p); }
  float MapXHard_f(long x) const { return x * inverseLastX; }
  float MapYHard_f(long y) const { return y * inverseLastY; }

  // Nearest pixel: S tiles, R clamps, C answers the constant colour outside [0, 1).
  void NearestS_(CImVector& out, float u, float v, const char* base, unsigned long rowBytes, float p) const;
  void NearestR_(CImVector& out, float u, float v, const char* base, unsigned long rowBytes, float p) const;
  void NearestC_(CImVector& out, float u, float v, const char* base, unsigned long rowBytes, float p) const;
  void NearestS_(CImVector& out, const char* base, unsigned long rowBytes, float p) const {
    NearestS_(out, posU, posV, base, rowBytes, p);
  }
  void NearestR_(CImVector& out, const char* base, unsigned long rowBytes, float p) const {
    NearestR_(out, posU, posV, base, rowBytes, p);
  }
  void NearestC_(CImVector& out, const char* base, unsigned long rowBytes, float p) const {
    NearestC_(out, posU, posV, base, rowBytes, p);
  }

  // Bilinear: S tiles softly (the last column blends with the first), H tiles over the hard
  // extent, R clamps, CS fades into the constant colour over one pixel, CH answers the constant
  // outside the cells that have four pixels.
  enum ELinear { kSoft, kHard, kClamped, kConstantSoft, kConstantHard };
  template <class Out>
  void Linear(ELinear form, Out& out, float u, float v, const char* base, unsigned long rowBytes, float p) const;

  template <class Out>
  void LinearS_(Out& out, float u, float v, const char* base, unsigned long rowBytes, float p) const {
    Linear(kSoft, out, u, v, base, rowBytes, p);
  }
  template <class Out>
  void LinearH_(Out& out, float u, float v, const char* base, unsigned long rowBytes, float p) const {
    Linear(kHard, out, u, v, base, rowBytes, p);
  }
  template <class Out>
  void LinearR_(Out& out, float u, float v, const char* base, unsigned long rowBytes, float p) const {
    Linear(kClamped, out, u, v, base, rowBytes, p);
  }
  template <class Out>
  void LinearCS(Out& out, float u, float v, const char* base, unsigned long rowBytes, float p) const {
    Linear(kConstantSoft, out, u, v, base, rowBytes, p);
  }
  template <class Out>
  void LinearCH(Out& out, float u, float v, const char* base, unsigned long rowBytes, float p) const {
    Linear(kConstantHard, out, u, v, base, rowBytes, p);
  }
  template <class Out>
  void LinearS_(Out& out, const char* base, unsigned long rowBytes, float p) const {
    Linear(kSoft, out, posU, posV, base, rowBytes, p);
  }
  template <class Out>
  void LinearH_(Out& out, const char* base, unsigned long rowBytes, float p) const {
    Linear(kHard, out, posU, posV, base, rowBytes, p);
  }
  template <class Out>
  void LinearR_(Out& out, const char* base, unsigned long rowBytes, float p) const {
    Linear(kClamped, out, posU, posV, base, rowBytes, p);
  }
  template <class Out>
  void LinearCS(Out& out, const char* base, unsigned long rowBytes, float p) const {
    Linear(kConstantSoft, out, posU, posV, base, rowBytes, p);
  }
  template <class Out>
  void LinearCH(Out& out, const char* base, unsigned long rowBytes, float p) const {
    Linear(kConstantHard, out, posU, posV, base, rowBytes, p);
  }

 protected:
  static unsigned long uint32_(float t);
  static long flor_(float t, float p);
  static float frem_(float t);
  static float norm_(float t, float p);

 private:
  // The cell of a linear sample: four pixel positions (x0, x1, y0, y1) and 8-bit weights.
  struct CCell {
    long x0, x1, y0, y1;
    unsigned long fx, fy;
    bool outside;  // CH: the constant colour
  };
  CCell CellOf(ELinear form, float u, float v, float p) const;
  static CImVector PixelAt(const char* base, unsigned long rowBytes, long x, long y);
  // The pixel, or the constant colour where the cell's form puts it outside the area.
  CImVector CellPixel(ELinear form, const char* base, unsigned long rowBytes, long x, long y) const;
  void Mix(const CImVector quad[4], unsigned long fx, unsigned long fy, CImVector& out) const;
  void Mix(const CImVector quad[4], unsigned long fx, unsigned long fy, CImVector64& out) const;
  void Outside(CImVector& out) const { out = constant; }
  void Outside(CImVector64& out) const { out = CImVector64(constant); }

  float posU;
  float posV;
  float width;
  float height;
  float inverseWidth;
  float inverseHeight;
  float lastX;
  float lastY;
  float inverseLastX;
  float inverseLastY;
  CImVector constant;
};

template <class Out>
void CFrImNavigator::Linear(ELinear form, Out& out, float u, float v, const char* base, unsigned long rowBytes,
                            float p) const {
  const CCell c = CellOf(form, u, v, p);
  if (c.outside) {
    Outside(out);
    return;
  }
  const CImVector quad[4] = {CellPixel(form, base, rowBytes, c.x0, c.y0), CellPixel(form, base, rowBytes, c.x1, c.y0),
                             CellPixel(form, base, rowBytes, c.x0, c.y1), CellPixel(form, base, rowBytes, c.x1, c.y1)};
  Mix(quad, c.fx, c.fy, out);
}
