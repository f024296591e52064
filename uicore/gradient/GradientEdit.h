#pragma once
// CGradientEdit: what the gradient editor does to its gradient, apart from the panel: the bar's
// picture, colours picked at positions, the buffer a drag restores from, the editor's own
// clipboard, and the snapshot a tool drag applies its operation to. Statuses: 0; kErrOutOfMemory
// when a gradient cannot be made, held or copied; kErrUnexpectedStatus without a gradient;
// kErrNothingDone when there is nothing to paste into or from. Copying an edit ends the program.
#include "core/imaging/Gradient.h"
#include "core/imaging/Pixel.h"
#include "core/runtime/memory/MemPool.h"
#include "uicore/uicore_export.h"

class CImage;

class UICORE_API CGradientEdit : public CBaseObject {
 public:
  CGradientEdit();
  CGradientEdit(const CGradientEdit& other);
  CGradientEdit& operator=(const CGradientEdit& other);
  ~CGradientEdit() override;

  // A new gradient of 513 samples on the application's spool system, owned.
  long CreateGradient();
  // Deletes the present gradient when owned, then takes this one.
  void SetGradient(CSpGradient* gradient, unsigned char own);
  CSpGradient* Gradient() const { return gradient; }
  unsigned char OwnsGradient() const { return ownsGradient; }

  // The bar: four bands (colours, colours over a checkerboard, one black row at 0.8 of the
  // height, alpha as grey) when the gradient has transparency, else one checkerboard band.
  long UpdateBar(CImage* image);
  // The sample's 8-bit channels (the high bytes).
  long GetColor(CImVector& colour, unsigned long position);
  long SetColor(const CImVector& colour, unsigned long position, unsigned char alphaOnly, unsigned char coloursOnly);

  long BufferGradient();
  long RestoreGradient();
  void DestroyBuffer();
  CSpGradient* Buffer() const { return buffer; }
  // Copies the source into the target over the overlap of their ranges, or, whole, all samples.
  static long DuplicateGradient(CSpGradient* target, CSpGradient* source, unsigned char whole);

  long DoCopy();
  long DoPaste(unsigned char blended, unsigned char coloursOnly);
  long Flip();

  // A tool drag: the snapshot is taken once; each apply starts again from it.
  long BeginTool();
  long ApplyTool(CSpGradient::EWidgetOp op, float value, unsigned char enabled);
  void EndTool();

 private:
  static CSpGradient* NewGradient(unsigned char subscribed);

  CSpGradient* gradient;
  CSpGradient* buffer;
  CSpGradient* clipboard;
  CSpGradient* snapshot;
  unsigned char ownsGradient;
};
