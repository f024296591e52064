// Render procedures that the library registers.
#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "uicore/canvas/UICanvas.h"

// Each byte, the top one included, is halved and raised by 127, mapping 0 to 127 and 255 to 254.
unsigned long zCUICanvas::WhiteOutPixel(unsigned long p) { return ((p >> 1) & 0x7F7F7F7Ful) + 0x7F7F7F7Ful; }

long zCUICanvas::WhiteOutRender(CElement*, unsigned long layer, CImage* target) {
  // The whole target is lightened, and only on layer 1.
  if (layer != 1) return 0;
  if (!target) return kErrOutOfMemory;
  CImNavigator navigator(target, nullptr, 1);
  if (!navigator.Pixels()) return kErrOutOfMemory;
  for (unsigned long y = 0; y < navigator.Rows(); ++y) {
    CImVector* row = navigator.Row(y);
    for (unsigned long x = 0; x < navigator.Width(); ++x) row[x].Word = WhiteOutPixel(row[x].Word);
  }
  return 0;
}
