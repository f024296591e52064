#pragma once
// The colour element 'coel': fills its rectangle with one colour at an opacity and throws a drop
// shadow and a glow around it, each on a render layer of its own. Shadow and glow are computed
// once into images of packed amounts and only composited until something that shapes them
// changes. The fill colour is given or taken from an indexed colour table the element owns.
// It is the base of the image, text, parameter and text-edit elements.
#include "core/imaging/Pixel.h"
#include "core/imaging/ShadowData.h"
#include "core/runtime/spool/SpoolMem.h"
#include "elements/element/Element.h"

class CIxColor;

// The 'coel' record (160 bytes, big-endian): false with status 2 on any other size, kind or
// version.
QELCORVIXUI_API bool CoElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

class QELCORVIXUI_API CCoElement : public CElement {
 public:
  explicit CCoElement(const CElemCreate& create);
  ~CCoElement() override;

  unsigned char IsValid() const;
  long Identity() const override { return 'coel'; }
  QELV_ELEMENT_PROCEDURES(CCoElement)
  long FindByPathName(const char* path, CCoElement*& found);

  unsigned char SolidFill() const { return solidFill; }
  const CImVector& FillColor() const { return fillColor; }
  unsigned long FillLayer() const { return fillLayer; }
  unsigned char HasShadow() const { return hasShadow; }
  const CShadowData& ShadowData() const { return shadowData; }
  unsigned long ShadowLayer() const { return shadowLayer; }
  unsigned char HasGlow() const { return hasGlow; }
  const CShadowData& GlowData() const { return glowData; }
  const CImVector& GlowColor() const { return glowColor; }
  unsigned char GlowUseFillColor() const { return glowUseFillColor; }
  unsigned char GlowAuto() const { return glowAuto; }
  unsigned long GlowLayer() const { return glowLayer; }
  float Opacity() const { return opacity; }
  CIxColor* IxColor() const { return ixColor; }
  CImage* FillShadowImage() const { return shadowImage; }
  CImage* FillGlowImage() const { return glowImage; }

  long SetSolidFill(unsigned char on, unsigned char update);
  long SetFillColor(const CImVector& colour, unsigned char update);
  long SetFillColor(unsigned long index, unsigned char update);
  long SetFillColor(unsigned char update);
  long SetFillLayer(unsigned long layer, unsigned char update);
  long SetHasShadow(unsigned char on, unsigned char update);
  long SetShadowData(const CShadowData& data, unsigned char update);
  long SetShadowLayer(unsigned long layer, unsigned char update);
  long SetHasGlow(unsigned char on, unsigned char update);
  long SetGlowData(const CShadowData& data, unsigned char update);
  long SetGlowColor(const CImVector& colour, unsigned char update);
  long SetGlowUseFillColor(unsigned char on, unsigned char update);
  long SetGlowAuto(unsigned char on, unsigned char update);
  long SetGlowLayer(unsigned long layer, unsigned char update);
  long SetOpacity(float value, unsigned char update);

  long SetIxColor(CIxColor* colour, unsigned char destroy);
  long SetIxColor(CResourceEnv& env, long id, unsigned long index, unsigned char destroy);
  long SetIxColor(CResourceEnv& env, const char* name, unsigned long index, unsigned char destroy);

  long ResetShadow();
  long ResetGlow();
  long SetupDeltasForShadow(unsigned char update);
  long SetupDeltasForGlow(unsigned char update);
  long SetupDeltasForShadowAndGlow(unsigned char update);
  void SetImTranspDisable(unsigned char on) { transpDisable = on; }
  unsigned char ImTranspDisabled() const { return transpDisable; }

  long Render(unsigned long layer, CImage* image) override;
  unsigned char Transparent(CiRect& opaque) override;

  long SetupFromRes(CResourceEnv& env, long id, const char* name);
  long SetupFromRes(CResourceEnv& env, const char* name) { return SetupFromRes(env, 0, name); }
  static long CreateFromRes(CCoElement*& element, CResourceEnv& env, long id);
  static long CreateFromRes(CCoElement*& element, CResourceEnv& env, const char* name);
  static long RegistryP(intptr_t identity, const CCFEntryParms* message, CCFEntryData* data);
  static unsigned char Initialize();
  static unsigned char Terminate();

  // Shadow and glow weight and alpha byte of an opacity (0.0 to 1.0).
  static unsigned long Amount(float value) { return (unsigned long)(value * 256.0f + 0.5f); }
  static unsigned char AlphaByte(float value) { return (unsigned char)(value * 255.0f + 0.5f); }
  static float Clamped(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
  // Offset, blur radius and opacity, the part of shadow data that callers give.
  static bool SameShape(const CShadowData& a, const CShadowData& b);
  static void TakeShape(CShadowData& to, const CShadowData& from);
  // The glow colour as shown: halved without alpha while glow auto is on and State0 is 1.
  CImVector GlowingColorOf(const CImVector& colour, unsigned char automatic) const;
  // Whether an automatic glow shows now (State0 1 to 3).
  unsigned char GlowShownFor(unsigned char automatic) const;

 protected:
  unsigned char SeeThrough() const { return !solidFill || opacity < 1.0f; }
  unsigned char Glowing_() const { return GlowShownFor(glowAuto); }
  unsigned char Glowing() const { return hasGlow ? Glowing_() : 0; }
  CImVector GlowingColor() const { return GlowingColorOf(glowUseFillColor ? fillColor : glowColor, glowAuto); }

  long ComputeShadow() { return ComputePart(shadowImage, shadowData, hasShadow); }
  long ComputeGlow() { return ComputePart(glowImage, glowData, hasGlow); }
  long ValidateShadow() { return ValidatePart(shadowImage, shadowData, hasShadow); }
  long ValidateGlow() { return ValidatePart(glowImage, glowData, hasGlow); }
  long ResetIxColor(unsigned char destroy);
  long CoRendering(unsigned long layer, CImage* image);
  long LocationChanging(const CiRect& newLocation) override;
  long PhDeltaChanging(const C2iVector& upper, const C2iVector& lower) override;

  // Invalidates the physical location when update is set, the element visible and condition
  // holds.
  long CoUpdate(unsigned char update, bool condition);

 private:
  long ComputePart(CImage*& cached, CShadowData& data, unsigned char present);
  long ValidatePart(CImage*& cached, CShadowData& data, unsigned char present);
  long ApplyPart(CImage* image, unsigned long amount, CImage*& cached, CShadowData& data, unsigned char present,
                 const CImVector* glowColour);
  C2iVector DeltaOf(const CShadowData& data, C2iVector& lower) const;
  template <class T>
  long SetValue(T& field, const T& value, unsigned char update, bool condition);

  CImVector fillColor;
  unsigned long fillLayer;
  CIxColor* ixColor;
  CImage* shadowImage;
  CShadowData shadowData;
  unsigned long shadowLayer;
  CImage* glowImage;
  CShadowData glowData;
  CImVector glowColor;
  unsigned long glowLayer;
  float opacity;
  unsigned char solidFill;
  unsigned char hasShadow;
  unsigned char hasGlow;
  unsigned char glowUseFillColor;
  unsigned char glowAuto;
  unsigned char transpDisable;
};
