#pragma once
// The text element 'txel': an image element that also draws one line or block of text in a font
// style at a logical origin, with an opacity and optionally a shadow and a glow, each on a layer
// of its own. The text is the element's own string when it has one, else the current entry of an
// indexed text. It is rasterised once into a cache image at full strength and composited from
// there; shadow and glow are computed once from the text's coverage.
// Strings that the element allocates (local strings) come from the object pool and are always
// freed with the element; a string handed in with SetTxString is freed only when asked.
#include "core/geometry/FloatVector.h"
#include "elements/kinds/ImageElement.h"

class CFoStyle;
class CIxText;

// The 'txel' record (268 bytes, big-endian).
QELCORVIXUI_API bool TxElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

class QELCORVIXUI_API CTxElement : public CImElement {
 public:
  explicit CTxElement(const CElemCreate& create);
  ~CTxElement() override;

  unsigned char IsValid() const;
  long Identity() const override { return 'txel'; }
  QELV_ELEMENT_PROCEDURES(CTxElement)
  long FindByPathName(const char* path, CTxElement*& found);

  char* TxString() const { return string; }
  CIxText* TxText() const { return text; }
  CFoStyle* TxStyle() const { return style; }
  const C2Vector& TxLogicalOrigin() const { return logicalOrigin; }
  unsigned long TxLayer() const { return textLayer; }
  unsigned char TxHasShadow() const { return textShade.hasShadow; }
  unsigned char TxShadowOnPhysical() const { return textShade.shadowOnPhysical; }
  const CShadowData& TxShadowData() const { return textShade.shadowData; }
  unsigned long TxShadowLayer() const { return textShade.shadowLayer; }
  unsigned char TxHasGlow() const { return textShade.hasGlow; }
  unsigned char TxGlowOnPhysical() const { return textShade.glowOnPhysical; }
  const CShadowData& TxGlowData() const { return textShade.glowData; }
  const CImVector& TxGlowColor() const { return textShade.glowColor; }
  unsigned char TxGlowUseFillColor() const { return textShade.glowUseFillColor; }
  unsigned char TxGlowAuto() const { return textShade.glowAuto; }
  unsigned long TxGlowLayer() const { return textShade.glowLayer; }
  float TxOpacity() const { return opacity; }
  unsigned char TxDestructString() const { return destructString; }
  long SetTxDestructString(unsigned char on);
  CImage* TxShadowImage() const { return textShade.shadowImage; }
  CImage* TxGlowImage() const { return textShade.glowImage; }
  CImage* TxCacheImage() const { return cacheImage; }

  // --- source and style ---
  long SetTxString(char* newString, unsigned char destroy, unsigned char shadow, unsigned char glow,
                   unsigned char update);
  long SetTxLocalString(char* const source, unsigned long size, unsigned char destroy, unsigned char shadow,
                        unsigned char glow, unsigned char update);
  long SetTxLocalString(unsigned long index, unsigned long size, unsigned char destroy, unsigned char shadow,
                        unsigned char glow, unsigned char update);
  long SetTxLocalString(unsigned long size, unsigned char destroy, unsigned char shadow, unsigned char glow,
                        unsigned char update);
  long SetTxTextIndex(unsigned long index, unsigned char dropString, unsigned char destroy, unsigned char shadow,
                      unsigned char glow, unsigned char update);
  long SetTxText(CIxText* newText, unsigned char destroy, unsigned char update);
  long SetTxText(CResourceEnv& env, long id, unsigned long index, unsigned char destroy, unsigned char update);
  long SetTxText(CResourceEnv& env, const char* name, unsigned long index, unsigned char destroy,
                 unsigned char update);
  long SetTxStyle(CFoStyle* newStyle, unsigned char destroy, unsigned char shadow, unsigned char glow,
                  unsigned char update);
  long SetTxStyle(CResourceEnv& env, long id, unsigned char destroy, unsigned char shadow, unsigned char glow,
                  unsigned char update);
  long SetTxStyle(CResourceEnv& env, const char* name, unsigned char destroy, unsigned char shadow,
                  unsigned char glow, unsigned char update);

  // --- appearance ---
  long SetTxLogicalOrigin(const C2Vector& origin, unsigned char shadow, unsigned char glow, unsigned char update);
  long SetTxLayer(unsigned long layer, unsigned char update);
  long SetTxColor(CImVector colour, unsigned char update);
  long SetTxCache(unsigned char on, unsigned char update);
  long SetTxOpacity(float value, unsigned char update);
  long SetTxHasShadow(unsigned char on, unsigned char update);
  long SetTxShadowOnPhysical(unsigned char on, unsigned char update);
  long SetTxShadowData(const CShadowData& data, unsigned char update);
  long SetTxShadowLayer(unsigned long layer, unsigned char update);
  long ResetTxShadow();
  long SetTxHasGlow(unsigned char on, unsigned char update);
  long SetTxGlowOnPhysical(unsigned char on, unsigned char update);
  long SetTxGlowData(const CShadowData& data, unsigned char update);
  long SetTxGlowColor(const CImVector& colour, unsigned char update);
  long SetTxGlowUseFillColor(unsigned char on, unsigned char update);
  long SetTxGlowAuto(unsigned char on, unsigned char update);
  long SetTxGlowLayer(unsigned long layer, unsigned char update);
  long ResetTxGlow();
  long ResetTxCache();

  // --- area and layout ---
  long TxCoverage(CiRect& area, unsigned char shadow, unsigned char glow, EClipType clip);
  long InvalidatedTx(unsigned char shadow, unsigned char glow);
  long TxChanged(unsigned char shadow, unsigned char glow, unsigned char update);
  long TxUpdateAfterChange(const CiRect& before, unsigned char shadow, unsigned char glow);
  long ResizeAroundTx(unsigned char physical, unsigned char keep, unsigned char update, const C2iVector& upper,
                      const C2iVector& lower);

  long Render(unsigned long layer, CImage* target) override;

  long SetupFromRes(CResourceEnv& env, long id, const char* name);
  long SetupFromRes(CResourceEnv& env, const char* name) { return SetupFromRes(env, 0, name); }
  static long CreateFromRes(CTxElement*& element, CResourceEnv& env, long id);
  static long CreateFromRes(CTxElement*& element, CResourceEnv& env, const char* name);
  static long RegistryP(intptr_t identity, const CCFEntryParms* message, CCFEntryData* data);
  static unsigned char Initialize();
  static unsigned char Terminate();

 protected:
  unsigned char TxSeeThrough() const { return opacity < 1.0f; }
  unsigned char TxCanRender() const { return (string || text) && style; }
  unsigned char TxGlowing_() const { return GlowShownFor(textShade.glowAuto); }
  unsigned char TxGlowing() const { return textShade.hasGlow && TxGlowing_(); }
  CImVector TxGlowingColor() const {
    return GlowingColorOf(textShade.glowUseFillColor ? FillColor() : textShade.glowColor, textShade.glowAuto);
  }
  long TxComputeShadow() { return TxComputePart(textShade.shadowImage, textShade.shadowData, textShade.hasShadow); }
  long TxComputeGlow() { return TxComputePart(textShade.glowImage, textShade.glowData, textShade.hasGlow); }
  long TxValidateShadow() { return textShade.shadowImage ? 0 : TxComputeShadow(); }
  long TxValidateGlow() { return textShade.glowImage ? 0 : TxComputeGlow(); }
  long TxResetString(unsigned char destroy, unsigned char shadow, unsigned char glow);
  long TxResetText(unsigned char destroy, unsigned char shadow, unsigned char glow);
  long TxResetStyle(unsigned char destroy, unsigned char shadow, unsigned char glow);
  long TxBounds(CiRect& bounds);
  long TxRendering(unsigned long layer, CImage* target);
  long TxCacheRender(unsigned long layer, CImage* target);

 private:
  long TxComputePart(CImage*& cached, CShadowData& data, unsigned char present);
  long TxApplyPart(CImage* target, unsigned long amount, CImage*& cached, CShadowData& data, unsigned char present,
                   unsigned char onPhysical, const CImVector* glowColour);
  void DropImages(unsigned char shadow, unsigned char glow);
  void FreeString();
  // The text shown: the own string, else the indexed text's current entry (held by the caller).
  char* Displayed() const;
  // The two setter patterns of the text part.
  template <class TChange>
  long TxBeforeAfter(unsigned char update, unsigned char shadow, unsigned char glow, TChange change);
  long TxArea(unsigned char update, bool condition, unsigned char shadow, unsigned char glow);
  long NewLocalString(const char* source, unsigned long size, char*& out);
  class CShadeOwner;

  char* string;
  CIxText* text;
  CFoStyle* style;
  C2Vector logicalOrigin;
  unsigned long textLayer;
  CShadowGlow textShade;  // the text's shadow and glow
  CImage* cacheImage;
  float opacity;
  unsigned char destructString;
  unsigned char cache;
  unsigned char localString;  // the own string was allocated here
};
