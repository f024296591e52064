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
#include "elements/kinds/ShadowGlow.h"

class CIxColor;

// The 'coel' record (160 bytes, big-endian): false with kErrInvalidFormat on any other size, kind
// or version.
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
  unsigned char HasShadow() const { return fillShade.hasShadow; }
  const CShadowData& ShadowData() const { return fillShade.shadowData; }
  unsigned long ShadowLayer() const { return fillShade.shadowLayer; }
  unsigned char HasGlow() const { return fillShade.hasGlow; }
  const CShadowData& GlowData() const { return fillShade.glowData; }
  const CImVector& GlowColor() const { return fillShade.glowColor; }
  unsigned char GlowUseFillColor() const { return fillShade.glowUseFillColor; }
  unsigned char GlowAuto() const { return fillShade.glowAuto; }
  unsigned long GlowLayer() const { return fillShade.glowLayer; }
  float Opacity() const { return opacity; }
  CIxColor* IxColor() const { return ixColor; }
  CImage* FillShadowImage() const { return fillShade.shadowImage; }
  CImage* FillGlowImage() const { return fillShade.glowImage; }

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
  // The glow colour as shown: halved without alpha while glow auto is on and State0 is 1.
  CImVector GlowingColorOf(const CImVector& colour, unsigned char automatic) const;
  // Whether an automatic glow shows now (State0 1 to 3).
  unsigned char GlowShownFor(unsigned char automatic) const;

 protected:
  unsigned char SeeThrough() const { return !solidFill || opacity < 1.0f; }
  unsigned char Glowing_() const { return GlowShownFor(fillShade.glowAuto); }
  unsigned char Glowing() const { return fillShade.hasGlow ? Glowing_() : 0; }
  CImVector GlowingColor() const {
    return GlowingColorOf(fillShade.glowUseFillColor ? fillColor : fillShade.glowColor, fillShade.glowAuto);
  }

  long ComputeShadow() { return ComputePart(fillShade.shadowImage, fillShade.shadowData, fillShade.hasShadow); }
  long ComputeGlow() { return ComputePart(fillShade.glowImage, fillShade.glowData, fillShade.hasGlow); }
  long ValidateShadow() { return ValidatePart(fillShade.shadowImage, fillShade.shadowData, fillShade.hasShadow); }
  long ValidateGlow() { return ValidatePart(fillShade.glowImage, fillShade.glowData, fillShade.hasGlow); }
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
  class CShadeOwner;

  CImVector fillColor;
  unsigned long fillLayer;
  CIxColor* ixColor;
  CShadowGlow fillShade;  // the fill's shadow and glow
  float opacity;
  unsigned char solidFill;
  unsigned char transpDisable;
};
