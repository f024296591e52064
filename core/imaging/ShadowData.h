#pragma once
// The description of a drop shadow or glow (CImage::MakeShadow): how far the shadow is moved,
// how much it is smoothed and scaled, the rectangle it must stay in, and the form of the image
// that holds it.
#include "core/geometry/IntGeometry.h"
#include "core/runtime/memory/BaseRecord.h"
#include "core/qelcorvix_export.h"

class QELCORVIX_API CShadowData : public CBaseObject {
 public:
  enum EShadowStyle : unsigned long {
    kMerged = 0,   // the image laid over its own black shadow
    kInAlpha = 1,  // a copy of the image whose alpha holds the shadow amount
    kPacked = 2    // the amounts of kInAlpha, four to a 32-bit unit, first pixel in the high byte
  };

  // Bounds: a logical rectangle the shadow stays in (empty: no limit); normalize stretches the
  // amounts to reach 0 where the bounds cut the shadow; noAlphaOpt keeps the amount also under
  // opaque pixels of the image.
  CShadowData(const C2iVector& offset = C2iVector(0, 0), unsigned long blurRadius = 0, float opacity = 1.0f,
              const CiRect& bounds = CiRect(), unsigned char normalize = 0, EShadowStyle style = kMerged,
              unsigned char noAlphaOpt = 0)
      : offset(offset),
        blurRadius(blurRadius),
        opacity(opacity),
        bounds(bounds),
        normalize(normalize),
        style(style),
        noAlphaOpt(noAlphaOpt) {}
  CShadowData(const CShadowData&) = default;
  CShadowData& operator=(const CShadowData&) = default;
  ~CShadowData() override;

  const C2iVector& Offset() const { return offset; }
  void SetOffset(const C2iVector& value) { offset = value; }
  unsigned long BlurRadius() const { return blurRadius; }
  void SetBlurRadius(unsigned long value) { blurRadius = value; }
  float Opacity() const { return opacity; }
  void SetOpacity(float value) { opacity = value; }
  const CiRect& Bounds() const { return bounds; }
  void SetBounds(const CiRect& value) { bounds = value; }
  unsigned char Normalize() const { return normalize; }
  void SetNormalize(unsigned char value) { normalize = value; }
  EShadowStyle Style() const { return style; }
  void SetStyle(EShadowStyle value) { style = value; }
  unsigned char NoAlphaOpt() const { return noAlphaOpt; }
  void SetNoAlphaOpt(unsigned char value) { noAlphaOpt = value; }

 private:
  C2iVector offset;
  unsigned long blurRadius;
  float opacity;
  CiRect bounds;
  unsigned char normalize;
  EShadowStyle style;
  unsigned char noAlphaOpt;
};
