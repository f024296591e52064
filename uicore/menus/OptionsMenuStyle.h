#pragma once
// The text styles and the frame of an options menu, chosen by its option flags: the first row of
// the table whose flags are all set applies.
#include "uicore/uicore_export.h"

struct UICORE_API SOptionsMenuStyle {
  const char* topStyle;
  const char* middleStyle;
  const char* presetTopStyle;
  const char* presetMiddleStyle;
  unsigned char keepsTitleEntry;    // 0: even the first text uses the middle record and style
  unsigned char keepsTitleBar;      // 0: the frame's title bar height becomes 0
  unsigned char firstEntryIsTitle;  // flag 2: the first entry is a black title that cannot be chosen

  enum : unsigned long { kChecked = 0x1, kTitle = 0x2, kCheckedAll = 0x4, kCheckedNoBar = 0x8, kOptionNoBar = 0x10 };
  static SOptionsMenuStyle ForFlags(unsigned long flags);
};
