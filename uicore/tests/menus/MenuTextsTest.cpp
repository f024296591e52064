/*
 * Table tests of two text helpers. CMenuTextKind sorts a menu text into separator, preset, arrow
 * strip or plain text, and gives the label to show. SOptionsMenuStyle::ForFlags picks the style
 * names and title choices for a set of option flags.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "uicore/menus/MenuTextKind.h"
#include "uicore/menus/OptionsMenuStyle.h"

TEST(MenuTextKind, SeparatorsPresetsAndStrips) {
  struct Case {
    const char* text;
    unsigned char strips;
    CMenuTextKind::EKind kind;
    const char* label;
  } cases[] = {
      {"separator", 1, CMenuTextKind::kSeparator, "separator"},
      {"-", 1, CMenuTextKind::kSeparator, "-"},
      {"sep", 0, CMenuTextKind::kSeparator, "sep"},
      {"Sep", 1, CMenuTextKind::kText, "Sep"},
      {"Separator", 1, CMenuTextKind::kText, "Separator"},
      {"--", 1, CMenuTextKind::kText, "--"},
      {"(p)Sunset", 1, CMenuTextKind::kPreset, "Sunset"},
      {"(p)", 1, CMenuTextKind::kPreset, ""},
      {"(a)", 1, CMenuTextKind::kArrowStrip, "(a)"},
      {"(a)", 0, CMenuTextKind::kText, "(a)"},
      {"Flip", 1, CMenuTextKind::kText, "Flip"},
  };
  // Classify depends on the strips flag, but Label does not. "sep" is a separator even with strips
  // 0, while "Sep" and "--" are text. "(a)" is an arrow strip only when strips is 1. Label removes
  // only the "(p)" prefix, so "(p)" alone gives "".
  for (const Case& c : cases) {
    EXPECT_EQ(CMenuTextKind::Classify(c.text, c.strips), c.kind) << c.text;
    EXPECT_STREQ(CMenuTextKind::Label(c.text), c.label) << c.text;
  }
}

TEST(OptionsMenuStyle, FirstMatchingRowOfTheFlags) {
  struct Case {
    unsigned long flags;
    const char* top;
    const char* middle;
    const char* presetTop;
    unsigned char titleEntry, titleBar, title;
  } cases[] = {
      {2 | 1, "optionTopText", "optionCheckedMiddleText", "presetTopText", 1, 1, 1},
      {2, "optionTopText", "optionMiddleText", "presetTopText", 1, 1, 1},
      {2 | 4, "optionTopText", "optionMiddleText", "presetTopText", 1, 1, 1},
      {4, "checkedMiddleText", "checkedMiddleText", "presetMiddleText", 0, 1, 0},
      {4 | 1, "checkedMiddleText", "checkedMiddleText", "presetMiddleText", 0, 1, 0},
      {8, "checkedMiddleText", "checkedMiddleText", "presetMiddleText", 0, 0, 0},
      {16, "optionMiddleText", "optionMiddleText", "presetMiddleText", 0, 0, 0},
      {1, "checkedTopText", "checkedMiddleText", "presetTopText", 1, 0, 0},
      {0, "fontTopText", "fontMiddleText", "presetTopText", 1, 0, 0},
      {32, "fontTopText", "fontMiddleText", "presetTopText", 1, 0, 0},
  };
  // Flags are checked in a fixed order. Bit 2 wins over 4 and 1, and with bit 1 it only changes
  // the middle style to checked. Bit 4 wins over 1, then bit 8, then 16, then 1 alone. 0 and
  // unmatched bits such as 32 fall to the font styles.
  for (const Case& c : cases) {
    SOptionsMenuStyle s = SOptionsMenuStyle::ForFlags(c.flags);
    EXPECT_STREQ(s.topStyle, c.top) << c.flags;
    EXPECT_STREQ(s.middleStyle, c.middle) << c.flags;
    EXPECT_STREQ(s.presetTopStyle, c.presetTop) << c.flags;
    EXPECT_EQ(s.keepsTitleEntry, c.titleEntry) << c.flags;
    EXPECT_EQ(s.keepsTitleBar, c.titleBar) << c.flags;
    EXPECT_EQ(s.firstEntryIsTitle, c.title) << c.flags;
  }
}
