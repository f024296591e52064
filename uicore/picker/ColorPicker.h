#pragma once
// zCColorPicker: picks a colour, an alpha value or no colour while the button is held: over its
// colour bar, its alpha bar, its "none" bar or any pixel of the screen. Built over an element
// group ("color bar", "alpha bar", "none bar", or "color bar 256", "alpha bar 256"). Every change
// is reported as a UI message on behalf of a client element, which applies the colour when the
// messages come back to it. Copying a picker ends the program.
#include "core/geometry/IntRect.h"
#include "core/geometry/IntVector.h"
#include "core/imaging/Pixel.h"
#include "core/runtime/memory/MemPool.h"
#include "uicore/uicore_export.h"

class CElement;
class CImage;
class CImElement;
class CPlatformData;

class UICORE_API zCColorPicker : public CBaseObject {
 public:
  // Reads the screen's pixel at a desktop point: 0, or a status when the screen cannot be read.
  typedef long (*ScreenReader)(const C2iVector& point, CImVector& colour);

  zCColorPicker();
  zCColorPicker(const zCColorPicker& other);
  zCColorPicker& operator=(const zCColorPicker& other);
  ~zCColorPicker() override;

  long Setup(CElement* element);
  long Show(unsigned char redraw);
  long Hide(unsigned char redraw);
  long SetLocation(CiRect rect);
  long SetLocation(C2iVector anchor, long placement, unsigned char growParent);
  long SetSpectrum(unsigned long index);
  long SetLargeBar(unsigned char large);
  long ShowAlpha(unsigned char redraw);
  long HideAlpha(unsigned char redraw);
  CiRect AlphaRect() const;
  long PickColor(const C2iVector& start, const CImVector& colour, CElement* client);
  long PickColor(const C2iVector& start, const CImVector& colour, CImElement* client);
  static long PickColorButton(CImElement* swatch, CElement*& target, const C2iVector& point, CPlatformData& data);
  static long RenderGrid(const CImVector& colour, CImage* image);

  CElement* Element() const { return picker; }
  CImElement* ColorBar() const { return colorBar; }
  CImElement* AlphaBar() const { return alphaBar; }
  CElement* NoneBar() const { return noneBar; }
  unsigned char IsValid() const { return valid; }

  static const char colorpickername[];
  static const char colorwheelname[];
  // The screen reader of the picking loops (tests put their own in place; null restores).
  static void SetScreenReader(ScreenReader reader);

 private:
  struct SPick;
  static long Track(SPick& pick);
  CiRect NoneRect() const;
  long Find(const char* name, CElement*& found) const;

  CElement* picker;
  CImElement* colorBar;
  CImElement* alphaBar;
  CElement* noneBar;
  unsigned char valid;
};
