#pragma once
// CDiElement: one image under an affine transform. The image is stretched along its own axes,
// rotated and scaled about a pivot, and the pivot is placed at a point of the parent's
// coordinates. A colour preparation (opacity, gamma, hue, saturation) and an optional 8-bit
// mask make a prepared copy with a transparent one-pixel border, rebuilt only when those change;
// rendering resamples it bilinearly in fixed point into the layer image. The element's
// rectangle follows the transformed image; button hits can be limited to opaque pixels.
//
// Ownership: the element owns the prepared and cache images, the indexed image and the mask. It
// owns its image when auto destroy is set (a shared image gives back its use); an image taken
// from the indexed image stays the indexed image's.
// Record: 'diel' (180 bytes).
#include <cmath>
#include <cstdint>

#include "core/geometry/FloatRect.h"
#include "core/imaging/Image.h"
#include "elements/element/Element.h"

class CIxImage;
class CKindRecord;
typedef CSpoolGridT<unsigned char> CDiMask;

extern QELCORVIXUI_API const char kCDiElementResType[];  // "diel"

QELCORVIXUI_API bool DiElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

class QELCORVIXUI_API CDiElement : public CElement {
 public:
  static const float kRad2Deg;
  static const float kDeg2Rad;

  explicit CDiElement(const CElemCreate& create);
  ~CDiElement() override;

  unsigned char IsValid() const;
  long Identity() const override { return 'diel'; }
  QELV_ELEMENT_PROCEDURES(CDiElement)

  // --- accessors ---
  CImage* Image() const { return st.image; }
  CImage* ImPrep() const { return st.prepared; }
  CImage* ImCache() const { return st.cache; }
  CDiMask* Mask() const { return mask; }
  CIxImage* IxImage() const { return st.ixImage; }
  unsigned long ImLayer() const { return st.layer; }
  const C2Vector& ImPivRel() const { return st.pivotRel; }
  const C2Vector& ImPivAbs() const { return st.pivotAbs; }
  C2Vector ImLocation() const { return st.location; }
  // The pivot in image pixels; (0, 0) without an image.
  C2Vector ImPivLocIm() const;
  float ImOpacity() const { return st.opacity; }
  float ImGamma() const { return st.gamma; }
  float ImHueAdj() const { return st.hue; }
  float ImSatAdj() const { return st.saturation; }
  float ImScaling() const { return st.scaling; }
  float ImRotation() const { return st.rotation; }
  float ImRotationDeg() const { return kRad2Deg * st.rotation; }
  float ImStretchX() const { return st.stretchX; }
  float ImStretchY() const { return st.stretchY; }
  unsigned char ImOpacityTest() const { return st.opacityTest; }
  unsigned char ImUseCache() const { return st.useCache; }
  unsigned char ImIsSharedRes() const { return st.shared; }
  unsigned char ImAutoDestroy() const { return st.autoDestroy; }
  // Corner cuts of the opaque area: top-left, top-right, bottom-left, bottom-right.
  const unsigned long* Hull() const { return st.hull; }
  const CiRect& MaskBounds() const { return st.maskBounds; }
  unsigned char PrepareNeeded() const { return st.prepareNeeded; }
  long SetImOpacityTest(unsigned char v) { st.opacityTest = v; return 0; }
  long SetImAutoDestroy(unsigned char v) { st.autoDestroy = v; return 0; }

  // --- image sources ---
  long SetImage(CImage* image, unsigned char shared, unsigned char destroyOld, unsigned char update);
  long SetImage(CResourceEnv& env, long id, unsigned char shared, unsigned char local, unsigned char destroyOld,
                unsigned char update);
  long SetImage(CResourceEnv& env, const char* name, unsigned char shared, unsigned char local,
                unsigned char destroyOld, unsigned char update);
  long SetImage(unsigned long index, unsigned char destroyOld, unsigned char update);
  long SetImage(unsigned char destroyOld, unsigned char update);
  long SetIxImage(CIxImage* indexedImage, unsigned char destroyOld);
  long SetIxImage(CResourceEnv& env, long id, unsigned long index, unsigned char destroyOld);
  long SetIxImage(CResourceEnv& env, const char* name, unsigned long index, unsigned char destroyOld);

  // --- mask ---
  long SetMask(CDiMask* newMask, unsigned char destroyOld, unsigned char update);
  long FillMask(unsigned char fill);
  long InvertMask(unsigned char update);

  // --- appearance and geometry ---
  long SetImLayer(unsigned long layer, unsigned char update);
  long SetImOpacity(float v, unsigned char update);
  long SetImGamma(float v, unsigned char update);
  long SetImHueAdj(float v, unsigned char update);
  long SetImSatAdj(float v, unsigned char update);
  long SetImScaling(float v, unsigned char update);
  long SetImRotation(float radians, unsigned char update);
  long SetImRotationDeg(float degrees, unsigned char update) { return SetImRotation(kDeg2Rad * degrees, update); }
  long SetImStretchX(float v, unsigned char update);
  long SetImStretchY(float v, unsigned char update);
  long SetImUseCache(unsigned char v, unsigned char update);
  long SetImPivot(const C2Vector& relative, const C2Vector& absolute, unsigned char moveImage, unsigned char update);
  long SetImPivotPr(const C2iVector& point, unsigned char moveImage, unsigned char update);
  long SetImLocation(const C2Vector& location, unsigned char update);
  long OffsetImLocation(const C2Vector& offset, unsigned char update);
  long OffsetImLocation(const C2iVector& offset, unsigned char update);
  long ResizeAroundIm(unsigned char update);
  CRect ImBoundsPr() const;
  long ImChanged(unsigned char update);
  long InvalidatedIm();

  // --- hit testing ---
  unsigned char TranslateLocation(const C2iVector& point, C2iVector& imagePoint) const;
  unsigned char TestOpacity(const C2iVector& point, unsigned char threshold) const;
  long ProButton(unsigned char& hit, const C2iVector& point, CPlatformData& data) override;

  // --- rendering ---
  long Render(unsigned long layer, CImage* image) override;
  // Renders a larger version of the image into target (parent coordinates times factor); the
  // element is left exactly as it was. A missing or empty image answers kErrInvalidParameter.
  long HiResRip(CImage* hiResImage, CImage* target, float factor, unsigned char merge);

  // --- transform (image pixels <-> parent coordinates) ---
  C2Vector Im2Pr_(const C2Vector& p) const;
  C2Vector Pr2Im_(const C2Vector& q) const;
  // The 16.16 inverse for resampling in the element's own coordinates; values beyond 32 bits
  // are clamped.
  void Affine_(long& a, long& b, long& c, long& d, long& e, long& f) const;

  // --- resources ---
  long SetupFromRes(CResourceEnv& env, long id, const char* name);
  long SetupFromRes(CResourceEnv& env, const char* name) { return SetupFromRes(env, 0, name); }
  long FindByPathName(const char* path, CDiElement*& found);
  static long CreateFromRes(CDiElement*& element, CResourceEnv& env, long id);
  static long CreateFromRes(CDiElement*& element, CResourceEnv& env, const char* name);
  static long RegistryP(intptr_t identity, const CCFEntryParms* message, CCFEntryData* data);
  static unsigned char Initialize();
  static unsigned char Terminate();

 protected:
  long ImResetImage(unsigned char destroy);
  long ImResetIxImage(unsigned char destroy);
  long ImResetImages();
  long PrepRender(const CiRect* area);
  void PrepRender_(CImNavigator& prepared, CImNavigator& source, unsigned char border) const;
  void ApplyMask_(CImNavigator& prepared, CSgNavigatorT<unsigned char>& maskNavigator) const;
  long CacheRender(CImage* target) const;
  long CacheRenderMerge(CImage* target) const;
  long ImRendering(unsigned long layer, CImage* target);
  long CalcHull();
  long CalcMaskOpt();
  long PaintDab(const C2Vector& centre, float radius, float strength);
  // The bilinear sample of four neighbours at fractions of 1/256: the plain form and the form
  // that resampling uses (SSE2 where the compiler targets it), which gives the same results.
  static uint32_t BilinearPlain_(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy);
  static uint32_t Bilinear_(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy);
  long EraseDab(const C2Vector& centre, float radius, float strength);

 private:
  // Every member but the mask, so that a high-resolution rendering can put them all back.
  struct CState {
    CImage* image;
    CImage* prepared;
    CImage* cache;
    CIxImage* ixImage;
    unsigned long layer;
    C2Vector pivotRel;
    C2Vector pivotAbs;
    C2Vector location;
    unsigned long hull[4];
    CiRect maskBounds;
    float opacity;
    float gamma;
    float hue;
    float saturation;
    float scaling;
    float rotation;
    float stretchX;
    float stretchY;
    unsigned char opacityTest;
    unsigned char useCache;
    unsigned char shared;
    unsigned char lent;  // the image belongs to the indexed image
    unsigned char autoDestroy;
    unsigned char prepareNeeded;
    unsigned char cacheStale;
    unsigned char merge;
  };

  long SetPrepared(float& member, float value, float low, float high, unsigned char update);
  long SetTransform(float& member, float value, unsigned char update);
  long SetStretch(float& member, float value, unsigned char update);
  long LoadImage(CResourceEnv& env, long id, const char* name, unsigned char shared, unsigned char local,
                 unsigned char destroyOld, unsigned char update);
  // The whole pixels that cover a rectangle.
  static CiRect PixelBounds(const CRect& b) {
    return CiRect((long)std::floor(b.top), (long)std::floor(b.left), (long)std::ceil(b.bottom), (long)std::ceil(b.right));
  }
  void RedrawMove(const CiRect& before, const CiRect& after);
  long LoadIxImage(CIxImage* made, unsigned char destroyOld);
  long SetIxEntryImage(unsigned char current, unsigned long index, unsigned char destroyOld, unsigned char update);
  long Resample(CImage* target, unsigned char merge) const;
  long Dab(const C2Vector& centre, float radius, float strength, unsigned char erase);
  void ResetMaskBounds();
  long SetupFromRecord(CResourceEnv& env, const CKindRecord& record);

  CState st;
  CDiMask* mask;
};
