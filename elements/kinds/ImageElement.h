/*
 * Declares the 'imel' element on top of the colour element, holding the source image, a cached
 * rendering, the shadow and glow images, an optional indexed image table and a set of byte flags,
 * each read through an inline getter and changed through a setter with an update flag. Shadow and
 * glow share one code path: the private Compute, Validate and Apply helpers take a cached image,
 * its CShadowData and its presence flag, so the inline shadow and glow wrappers only choose which
 * half of imageShade to pass. The private ImInvalidate and ImMove give the setters their two
 * redraw patterns.
 */
#pragma once
// The image element 'imel': a colour element that also shows one image at a logical origin,
// optionally fitted to its rectangle, tiled, tinted with the fill colour, grey, at an opacity,
// with or without the image's alpha, and with a shadow and a glow computed from the image's own
// shape. In reverse rendering the image receives what lies beneath the element instead. The
// image is owned, a shared resource image (released, never deleted) or lent by the caller.
#include "elements/kinds/ColorElement.h"

class CIxImage;

// The 'imel' record (212 bytes, big-endian).
QELCORVIXUI_API bool ImElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

class QELCORVIXUI_API CImElement : public CCoElement {
 public:
  // Passed as the clip argument of ImCoverage; the enumerators carry the explicit values 0 to 3.
  enum EClipType { kClipNone = 0, kClipAuto = 1, kClipLocation = 2, kClipPhysical = 3 };

  explicit CImElement(const CElemCreate& create);
  ~CImElement() override;

  unsigned char IsValid() const;
  // A multi-character literal, whose numeric value is implementation-defined in C++, so it should
  // be compared only with the same literal.
  long Identity() const override { return 'imel'; }
  QELV_ELEMENT_PROCEDURES(CImElement)
  long FindByPathName(const char* path, CImElement*& found);

  // Image is the source picture; ImRender is the separately cached rendering, which ImRenderingIm
  // can validate before handing it out.
  CImage* Image() const { return image; }
  CImage* ImRender() const { return render; }
  CImage* Shadow() const { return imageShade.shadowImage; }
  CImage* ImGlowImage() const { return imageShade.glowImage; }
  CIxImage* IxImage() const { return ixImage; }
  const C2iVector& ImLogicalOrigin() const { return logicalOrigin; }
  const C2Vector& ImLogicalOriginMap() const { return originMap; }
  unsigned long ImLayer() const { return imLayer; }
  unsigned char ImHasShadow() const { return imageShade.hasShadow; }
  unsigned char ImShadowOnPhysical() const { return imageShade.shadowOnPhysical; }
  const CShadowData& ImShadowData() const { return imageShade.shadowData; }
  unsigned long ImShadowLayer() const { return imageShade.shadowLayer; }
  unsigned char ImHasGlow() const { return imageShade.hasGlow; }
  unsigned char ImGlowOnPhysical() const { return imageShade.glowOnPhysical; }
  const CShadowData& ImGlowData() const { return imageShade.glowData; }
  const CImVector& ImGlowColor() const { return imageShade.glowColor; }
  unsigned char ImGlowUseFillColor() const { return imageShade.glowUseFillColor; }
  unsigned char ImGlowAuto() const { return imageShade.glowAuto; }
  unsigned long ImGlowLayer() const { return imageShade.glowLayer; }
  unsigned char ImUseAlpha() const { return useAlpha; }
  unsigned char ImIsSharedRes() const { return sharedRes; }
  unsigned char ImAutoDestroy() const { return autoDestroy; }
  float ImOpacity() const { return opacity; }
  unsigned char ImOpacityTest() const { return opacityTest; }
  unsigned char ImAutoTile() const { return autoTile; }
  unsigned char ImAutoTint() const { return autoTint; }
  unsigned char ImFitH() const { return fitH; }
  unsigned char ImFitV() const { return fitV; }
  // True when either axis is fitted, so fitting only one axis already counts as fitted here and in
  // NeedsOwnCache.
  unsigned char ImFit() const { return fitH || fitV; }
  unsigned char ImRendReverse() const { return reverse; }
  unsigned char ImGray() const { return gray; }

  // --- the image ---
  long SetImage(CImage* newImage, unsigned char shared, unsigned char destroy, unsigned char resetShadow,
                unsigned char resetGlow, unsigned char update);
  long SetImage(CResourceEnv& env, long id, unsigned char shared, unsigned char local, unsigned char destroy,
                unsigned char resetShadow, unsigned char resetGlow, unsigned char update);
  long SetImage(CResourceEnv& env, const char* name, unsigned char shared, unsigned char local,
                unsigned char destroy, unsigned char resetShadow, unsigned char resetGlow, unsigned char update);
  // Takes the entry at index from the table installed by SetIxImage, going through SetTableImage,
  // so the image stays lent by the table as lentByTable records.
  long SetImage(unsigned long index, unsigned char destroy, unsigned char resetShadow, unsigned char resetGlow,
                unsigned char update);
  long SetImage(unsigned char destroy, unsigned char resetShadow, unsigned char resetGlow, unsigned char update);
  long SetIxImage(CIxImage* table, unsigned char destroy);
  long SetIxImage(CResourceEnv& env, long id, unsigned long index, unsigned char destroy);
  long SetIxImage(CResourceEnv& env, const char* name, unsigned long index, unsigned char destroy);
  long SetImAutoDestroy(unsigned char on);
  // Stored in the byte opacityTest, so the threshold ranges from 0 to 255.
  long SetImOpacityTest(unsigned char threshold);

  // --- cache, coverage, invalidation ---
  long ImRenderingIm(CImage*& out, unsigned char validate);
  long ImAbsoluteLorg(C2iVector& origin);
  // The area grows by the shadow and glow only when the matching flags are set; clip selects one
  // of the EClipType modes.
  long ImCoverage(CiRect& area, unsigned char withShadow, unsigned char withGlow, EClipType clip);
  long ImChanged(unsigned char resetShadow, unsigned char resetGlow, unsigned char update);
  // Takes the coverage measured before a change, so that the old and the new areas can both be
  // redrawn, which is the move pattern of ImMove.
  long ImUpdateAfterChange(const CiRect& old, unsigned char withShadow, unsigned char withGlow);
  long InvalidatedIm(unsigned char withShadow, unsigned char withGlow);
  long ResetImShadow();
  long ResetImGlow();

  // --- properties ---
  long SetImLogicalOrigin(const C2iVector& origin, unsigned char update);
  long SetImLogicalOriginMap(const C2Vector& map, unsigned char update);
  long SetImLayer(unsigned long layer, unsigned char update);
  long SetImGray(unsigned char on, unsigned char update);
  long SetImHasShadow(unsigned char on, unsigned char update);
  long SetImShadowOnPhysical(unsigned char on, unsigned char update);
  long SetImShadowData(const CShadowData& data, unsigned char update);
  long SetImShadowLayer(unsigned long layer, unsigned char update);
  long SetImHasGlow(unsigned char on, unsigned char update);
  long SetImGlowOnPhysical(unsigned char on, unsigned char update);
  long SetImGlowData(const CShadowData& data, unsigned char update);
  long SetImGlowColor(const CImVector& colour, unsigned char update);
  long SetImGlowUseFillColor(unsigned char on, unsigned char update);
  long SetImGlowAuto(unsigned char on, unsigned char update);
  long SetImGlowLayer(unsigned long layer, unsigned char update);
  long SetImUseAlpha(unsigned char on, unsigned char update);
  // ImSeeThrough treats any value below 1 as see-through, so only 1 or more counts as opaque
  // there.
  long SetImOpacity(float value, unsigned char update);
  long SetImAutoTile(unsigned char on, unsigned char update);
  long SetImAutoTint(unsigned char on, unsigned char update);
  long SetImFitH(unsigned char on, unsigned char update);
  long SetImFitV(unsigned char on, unsigned char update);
  // With a shared resource image, turning this on makes NeedsOwnCache true, so the rendering goes
  // to a private cache.
  long SetImRendReverse(unsigned char on, unsigned char update);

  // --- overrides and drawing ---
  long Render(unsigned long layer, CImage* target) override;
  // Override of the colour element's transparency test, for which ImSeeThrough gives the image's
  // part.
  unsigned char Transparent(CiRect& opaque) override;
  long ProButton(unsigned char& hit, const C2iVector& point, CPlatformData& event) override;
  unsigned char TestOpacity(const C2iVector& point, unsigned char threshold);
  long DirectBlitImage(CImage*& out, C2iVector& origin, CiRect& area) override;
  long ResizeAroundIm(unsigned char deltas, unsigned char growOnly, unsigned char update, const C2iVector& upper,
                      const C2iVector& lower);

  long SetupFromRes(CResourceEnv& env, long id, const char* name);
  // Forwards with id 0, so the lookup is by name alone.
  long SetupFromRes(CResourceEnv& env, const char* name) { return SetupFromRes(env, 0, name); }
  // Static factories that return the new element through the reference parameter and a status as
  // the result.
  static long CreateFromRes(CImElement*& element, CResourceEnv& env, long id);
  static long CreateFromRes(CImElement*& element, CResourceEnv& env, const char* name);
  static long RegistryP(intptr_t identity, const CCFEntryParms* message, CCFEntryData* data);
  static unsigned char Initialize();
  static unsigned char Terminate();

 protected:
  C2iVector AbsoluteLorg() const;
  // True when anything beneath can show: no image, the alpha channel in use, opacity below 1, or
  // reverse rendering; for example, an opaque image at opacity 0.5 still counts as see-through.
  unsigned char ImSeeThrough() const { return !image || useAlpha || opacity < 1.0f || reverse; }
  unsigned char ImGlowing_() const { return GlowShownFor(imageShade.glowAuto); }
  // A tiled image never glows, even with hasGlow set; otherwise the decision goes to GlowShownFor
  // with the glowAuto flag.
  unsigned char ImGlowing() const { return imageShade.hasGlow && !autoTile ? ImGlowing_() : 0; }
  CImVector ImGlowingColor() const {
    // The glow takes the element's fill colour when glowUseFillColor is set, else the stored
    // glowColor, and GlowingColorOf then adjusts it with glowAuto.
    return GlowingColorOf(imageShade.glowUseFillColor ? FillColor() : imageShade.glowColor, imageShade.glowAuto);
  }

  long ImValidateRendering(unsigned char force);
  void ImResetRendering();
  long ImResetImage(unsigned char destroy, unsigned char resetShadow, unsigned char resetGlow);
  long ImResetIxImage(unsigned char destroy);
  // The shadow and glow wrappers differ only in the members of imageShade they pass to the shared
  // private helper.
  long ImComputeShadow() { return ImComputePart(imageShade.shadowImage, imageShade.shadowData, imageShade.hasShadow); }
  long ImComputeGlow() { return ImComputePart(imageShade.glowImage, imageShade.glowData, imageShade.hasGlow); }
  long ImValidateShadow() {
    return ImValidatePart(imageShade.shadowImage, imageShade.shadowData, imageShade.hasShadow);
  }
  long ImValidateGlow() { return ImValidatePart(imageShade.glowImage, imageShade.glowData, imageShade.hasGlow); }
  long ImRendering(unsigned long layer, CImage* target);
  long LocationChanging(const CiRect& newLocation) override;

 private:
  // The cached image is taken by reference so that the helper can replace or clear the pointer
  // stored in imageShade.
  long ImComputePart(CImage*& cached, CShadowData& data, unsigned char present);
  long ImValidatePart(CImage*& cached, CShadowData& data, unsigned char present);
  // glowColour is a pointer so that one routine can serve both parts; the shadow and glow calls
  // can pass different colours, or none.
  long ImApplyPart(CImage* target, unsigned long amount, CImage*& cached, CShadowData& data, unsigned char present,
                   unsigned char onPhysical, const CImVector* glowColour);
  long ImComposite(CImage* target, unsigned long amount);
  // Reports failure through the bool reference rather than a return status, while area is widened
  // by the part's extent.
  void AddPartCoverage(CiRect& area, CImage*& cached, CShadowData& data, unsigned char present, bool& failed);
  // The two setter patterns: invalidate the coverage after the change, or the old and the new
  // coverage around it (move).
  long ImInvalidate(unsigned char update, bool condition, unsigned char withShadow, unsigned char withGlow);
  // Runs change between measuring the old and the new coverage; condition and the two flags select
  // what is invalidated.
  template <class TChange>
  long ImMove(unsigned char update, bool condition, unsigned char withShadow, unsigned char withGlow, TChange change);
  // Takes the image of the indexed table for the element: a shared image gets a user of its own.
  long SetTableImage(CImage* entry, unsigned char shared, unsigned char destroy, unsigned char resetShadow,
                     unsigned char resetGlow, unsigned char update);
  // The destroy flag decides whether the current image is deleted or only let go.
  void DropImage(unsigned char destroy);
  class CShadeOwner;

  // Source image; whether it may be deleted depends on sharedRes, autoDestroy and lentByTable.
  CImage* image;
  // Cached rendering, kept apart from image so that fitting or reverse rendering does not write
  // into the source.
  CImage* render;
  C2iVector logicalOrigin;
  // Floating-point companion of logicalOrigin, set separately through SetImLogicalOriginMap.
  C2Vector originMap;
  unsigned long imLayer;
  CIxImage* ixImage;
  CShadowGlow imageShade;  // the image's shadow and glow
  // Compared with 1.0f in ImSeeThrough.
  float opacity;
  unsigned char opacityTest;
  unsigned char useAlpha;
  unsigned char sharedRes;
  unsigned char autoDestroy;
  unsigned char autoTile;
  unsigned char autoTint;
  unsigned char fitH;
  unsigned char fitV;
  unsigned char reverse;
  unsigned char gray;
  unsigned char lentByTable;  // the image belongs to the indexed table: never deleted here
  // Reverse rendering of a shared image goes to a private cache, never into the shared pixels.
  unsigned char NeedsOwnCache() const { return fitH || fitV || (reverse && sharedRes); }
};
