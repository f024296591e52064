#pragma once
// The arithmetic of the gradient editor's bar: positions on it, the rows of its four bands and
// the channels that a paste writes.
#include "uicore/uicore_export.h"

class UICORE_API CGradientBarMath {
 public:
  enum : unsigned long { kLastPosition = 512 };

  // x / width x 512 for a local x on a bar of the given width; clamped to 0 ... 512 first when
  // asked, truncated after. A bar without width is position 0.
  static long Position(long x, long width, unsigned char clamp);
  // The rows where the colour band ends (t20) and where the black row lies (t80) in a bar of h rows.
  static void BandRows(unsigned long rows, unsigned long& t20, unsigned long& t80);
  // Every channel, or the colours only (the alpha channel left alone).
  static unsigned long PasteChannels(unsigned char coloursOnly) { return coloursOnly ? 14 : 15; }
};
