#pragma once
// A sample effect: tints the editor's image towards a colour by an amount (0 to 100 percent),
// weighted by the selection mask when the editor has one. It works in strips of rows, as a real
// effect would, and reports progress per strip. Amount 0 copies the image unchanged.
// What a hold of the editor's image gives is good only until the next hold: each strip copies
// its source and mask rows before it holds the destination.
#include "components/zCComponent/zCMem.h"
#include "examples/TintEffect/PreviewRows.h"
#include "filtershell/system/zCPSEffect.h"

class CImage;
class CImVector;
class zCTintCanvas;

class zCTintEffect : public zCPSEffect {
 public:
  static const long kTintType = 'tint';
  static const char kClassName[];  // "QelvTint"
  // Strips of about 1 MB stay in the processor's cache between the editor's copy and the tint.
  enum : unsigned long { kStripBytes = 1u << 20, kRowsPerStep = 16 };

  ~zCTintEffect() override;

  zEClass Class() override { return kEffectClass; }
  long Type() override { return kTintType; }
  zEClass DerivedFrom() override { return kCompClass; }
  unsigned long TotalLevels() override { return 2; }
  const char* ClassName(unsigned long level) override;
  const char* AttrKey(unsigned long level, unsigned long index) override;
  void GetKeyRange(unsigned long level, unsigned long& count) override;
  long SaveToAttrString(zCMem& out, zCMem& scratch) override;
  long SetFromAttrDataLoop(unsigned long level, unsigned long index, char* value) override;

  long MessageProc(zCCompMsg& message) override;
  // The preview: the source preview tinted into the destination, kRowsPerStep rows a step, the
  // same pixels as the apply gives without a mask.
  long RenderPreviewStep(SPreviewParms* parms) override;
  long ApplyEffect(zCGridParm* destination, zCGridParm* source, zCParmServer* server) override;
  // Tints an image in place, as the preview does.
  void TintImage(CImage* image) const;

  long amount = 50;            // percent
  unsigned long color = 0xFF8020;  // 0xRRGGBB
  unsigned long previewSteps = 0;  // preview steps rendered, so that a view knows it changed
  unsigned long previewLevel = 0;  // as the canvas set it ('prvl'); the tint has one level
  CPreviewRows previewRows;        // where the level goes on at the next step

  static long ClassProc(const zCCompMsg& message, char*& result);

  // The dialog: opened over the editor for edited, the
  // effect that the run applies; it lives until this effect goes.
  long OpenDialog(zCTintEffect* edited, zCComponent* filterSystem);
  zCTintCanvas* Dialog() const { return dialog; }

 private:
  // The copies of one strip's source rows and mask rows, kept from strip to strip.
  struct SStrip {
    zCMem source;
    zCMem mask;
  };
  zCTintCanvas* dialog = nullptr;  // owned
  unsigned char uiStarted = 0;
  static long CopyHeldArea(zCGridParm& parm, const zCGridParm::SDescriptor& d, long rowBytes, zCMem& copy);
  long ApplyStrip(zCGridParm& destination, zCGridParm& source, zCGridParm* mask, zCGridParm::SDescriptor& d,
                  zCGridParm::SDescriptor* maskD, SStrip& strip);
  void TintPixels(CImVector* out, const CImVector* in, long pixels) const;
  void TintRow(unsigned char* out, const unsigned char* in, const unsigned char* mask, long pixels, long channels,
               long stride) const;
};
