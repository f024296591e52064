/*
 * Holds the style table for options menus in priority order. ForFlags returns the style of the
 * first row whose flags are all present, and kPlain when no row matches.
 */
#include "uicore/menus/OptionsMenuStyle.h"

namespace {
// Flags holds every bit a row requires; any extra bits in the caller's flags do not prevent a
// match.
struct SStyleRow {
  unsigned long flags;
  SOptionsMenuStyle style;
};

const SStyleRow kRows[] = {
    {SOptionsMenuStyle::kTitle | SOptionsMenuStyle::kChecked,
     {"optionTopText", "optionCheckedMiddleText", "presetTopText", "presetMiddleText", 1, 1, 1}},
    {SOptionsMenuStyle::kTitle, {"optionTopText", "optionMiddleText", "presetTopText", "presetMiddleText", 1, 1, 1}},
    {SOptionsMenuStyle::kCheckedAll,
     {"checkedMiddleText", "checkedMiddleText", "presetMiddleText", "presetMiddleText", 0, 1, 0}},
    {SOptionsMenuStyle::kCheckedNoBar,
     {"checkedMiddleText", "checkedMiddleText", "presetMiddleText", "presetMiddleText", 0, 0, 0}},
    {SOptionsMenuStyle::kOptionNoBar,
     {"optionMiddleText", "optionMiddleText", "presetMiddleText", "presetMiddleText", 0, 0, 0}},
    {SOptionsMenuStyle::kChecked, {"checkedTopText", "checkedMiddleText", "presetTopText", "presetMiddleText", 1, 0, 0}},
};
const SOptionsMenuStyle kPlain = {"fontTopText", "fontMiddleText", "presetTopText", "presetMiddleText", 1, 0, 0};
}  // namespace

// With flags 0x9, the rows needing 0x3, 0x2 and 0x4 fail, and the kCheckedNoBar row matches before
// the kChecked row is reached. With flags 0, kPlain applies.
SOptionsMenuStyle SOptionsMenuStyle::ForFlags(unsigned long flags) {
  for (const SStyleRow& row : kRows)
    if ((flags & row.flags) == row.flags) return row.style;
  return kPlain;
}
