// The preview panel's rules: sizes, layout per mode, backdrops, the full-size checker, the
// options menu's entries, the panel-state words and the fade window.
#include "filtershell/preview/zCPSPreviewLook.h"

#include <gtest/gtest.h>

#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/tests/support/ShellFixtures.h"

namespace {

typedef zCPSPreviewLook Look;

// Values 0 to 4 each select a size; 5 and -1 fall back to 320 x 240.
TEST(PreviewLook, Sizes) {
  struct Case {
    long value, width, height;
  } cases[] = {{0, 320, 240}, {1, 400, 300}, {2, 640, 480}, {3, 800, 600}, {4, 512, 384}, {5, 320, 240}, {-1, 320, 240}};
  for (const Case& c : cases) {
    C2iVector size = Look::PreviewSize(c.value);
    EXPECT_EQ(c.width, size.x) << c.value;
    EXPECT_EQ(c.height, size.y) << c.value;
  }
}

// CiRect is built as top, left, bottom, right. In the first case a 100 x 50 image is centred in
// the 320 x 240 panel: top (240 - 50) / 2 = 95, left (320 - 100) / 2 = 110. When the maximum is
// below the minimum, or the image exceeds it, the view is the minimum or the maximum at the inner
// rectangle's corner, and the panel is 6 wider and 4 taller than the view.
TEST(PreviewLook, LayoutPerMode) {
  struct Case {
    long mode;
    unsigned long flags;
    CiRect inner;
    long imageW, imageH, maxW, maxH;
    CiRect view;
    long panelW, panelH;
  } cases[] = {
      // Full size, smaller than the minimum: the image's size, centred in the panel.
      {Look::kFullSize, 0, CiRect(2, 3, 100, 100), 100, 50, 640, 480, CiRect(95, 110, 145, 210), 320, 240},
      // Its right and bottom fall short of the minimum inside a small maximum: the minimum.
      {Look::kFullSize, 0, CiRect(2, 3, 100, 100), 100, 50, 200, 100, CiRect(2, 3, 242, 323), 326, 244},
      // Larger than the maximum.
      {Look::kFullSize, 0, CiRect(2, 3, 100, 100), 3000, 2000, 640, 480, CiRect(2, 3, 482, 643), 646, 484},
      // Scaled, fixed size.
      {Look::kScaled, 0, CiRect(2, 3, 100, 100), 3000, 2000, 640, 480, CiRect(2, 3, 242, 323), 326, 244},
      // Scaled and fitted to the document's proportions.
      {Look::kScaled, Look::kFitPanel, CiRect(2, 3, 100, 100), 1000, 500, 640, 480, CiRect(40, 3, 200, 323), 326, 240},
  };
  for (const Case& c : cases) {
    // Only mode, flags, inner rectangle, image size and maximum vary. The fitted scaled case gives
    // a 320 x 160 view for the 1000 x 500 document, centred at top 40, in a panel 240 high.
    Look::SLayout in{c.mode, c.flags, c.inner, 2, 3, c.imageW, c.imageH, 320, 240, c.maxW, c.maxH};
    CiRect view;
    C2iVector panel;
    Look::Layout(in, view, panel);
    EXPECT_EQ(c.panelW, panel.x);
    EXPECT_EQ(c.panelH, panel.y);
    EXPECT_EQ(c.view.top, view.top);
    EXPECT_EQ(c.view.left, view.left);
    EXPECT_EQ(c.view.bottom, view.bottom);
    EXPECT_EQ(c.view.right, view.right);
  }
}

// A 24 x 24 target and a 16 x 16 view; the element covers target pixels 2 to 17 on both axes, so
// (0, 0) lies outside it.
class PreviewBackdrops : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(target.IsValid() && view.IsValid()); }
  unsigned long At(long x, long y) {
    CImNavigator nav(&target);
    return nav.Row((unsigned long)y)[x].Word;
  }
  CShellTestAppl appl;
  CImage target{CImCreation(appl.SpoolEnv(), 24, 24), CImParms()};
  CImage view{CImCreation(appl.SpoolEnv(), 16, 16), CImParms()};
  const CiRect element{2, 2, 18, 18};  // 16 x 16 at (2, 2)
};

// Pixels are read in element coordinates: the grid's colour changes from x 0 to 8 and is back at
// (8, 8), the gradient varies by row with alpha 0, white keeps the target's alpha, and no backdrop
// leaves the fill.
TEST_F(PreviewBackdrops, Pixels) {
  struct Case {
    long mode;
    long x, y;  // element coordinates
    unsigned long pixel;
  } cases[] = {
      {Look::kBlack, 3, 3, 0x00000000},    {Look::kWhite, 3, 3, 0x12FFFFFF},     // white keeps alpha
      {Look::kGrid, 0, 0, 0xFFDFDFDF},     {Look::kGrid, 8, 0, 0xFFFFFFFF},      {Look::kGrid, 8, 8, 0xFFDFDFDF},
      {Look::kDarkGrid, 0, 0, 0xFF000000}, {Look::kDarkGrid, 0, 8, 0xFF404040},
      {Look::kGradient, 5, 0, 0x00E0E0E0}, {Look::kGradient, 5, 8, 0x00808080},  // alpha 0
      {Look::kNoBackdrop, 3, 3, 0x12345678},
  };
  for (const Case& c : cases) {
    // Refilled before each case, so the outside check and the no-backdrop case see a known word.
    target.SetIVs(0x12345678ul);
    ASSERT_EQ(kErrNone, Look::RenderBackdrop(c.mode, &target, element, nullptr));
    EXPECT_EQ(c.pixel, At(element.left + c.x, element.top + c.y)) << c.mode << " " << c.x << "," << c.y;
    EXPECT_EQ(0x12345678ul, At(0, 0));  // outside the element
  }
}

TEST_F(PreviewBackdrops, ImageOverTheGridAndTheFullSizeChecker) {
  view.SetIVs(0xFF102030ul);
  // The image backdrop copies the view's pixels into the element.
  ASSERT_EQ(kErrNone, Look::RenderBackdrop(Look::kImage, &target, element, &view));
  EXPECT_EQ(0xFF102030ul, At(5, 5));

  view.SetIVs(0x00000000ul);  // a transparent view shows the checker
  target.SetIVs(0x12345678ul);
  // Full size over a transparent view draws a dark checker whose grey steps with the column and
  // flips with the row band.
  ASSERT_EQ(kErrNone, Look::RenderView(Look::kFullSize, &target, element, &view));
  EXPECT_EQ(0xFF000000ul, At(2, 2));   // column 0, row band 0
  EXPECT_EQ(0xFF404040ul, At(8, 2));   // column 1
  EXPECT_EQ(0xFF404040ul, At(2, 8));   // row band 1 flips the low bit
  EXPECT_EQ(0xFF808080ul, At(16, 2));  // column 2
  EXPECT_EQ(0x12345678ul, At(20, 20));

  view.SetIVs(0x00ABCDEFul);
  ASSERT_EQ(kErrNone, Look::RenderView(Look::kScaled, &target, element, &view));  // copied as it is
  EXPECT_EQ(0x00ABCDEFul, At(2, 2));
}

// Without the image backdrop, entries from 5 on shift down by one: entry 5 chooses backdrop 2
// instead of 1 and entry 9 the last backdrop, 6, so entry 10 chooses nothing.
TEST(PreviewLook, OptionsEntries) {
  struct Case {
    long entry;
    unsigned char canRenderImage, option;
    Look::SChoice::EKind kind;
    long value;
  } cases[] = {
      {0, 1, 0, Look::SChoice::kNone, 0},     {1, 1, 0, Look::SChoice::kSize, 0},
      {2, 1, 0, Look::SChoice::kSize, 1},     {2, 1, 1, Look::SChoice::kSize, 3},  // Option: 800 x 600
      {3, 1, 1, Look::SChoice::kSize, 2},     {4, 1, 0, Look::SChoice::kNone, 0},
      {5, 1, 0, Look::SChoice::kBackdrop, 1}, {5, 0, 0, Look::SChoice::kBackdrop, 2},
      {10, 1, 0, Look::SChoice::kBackdrop, 6}, {9, 0, 0, Look::SChoice::kBackdrop, 6},
      {10, 0, 0, Look::SChoice::kNone, 0},    {11, 1, 0, Look::SChoice::kNone, 0},
  };
  for (const Case& c : cases) {
    Look::SChoice choice = Look::OptionsEntry(c.entry, c.canRenderImage, c.option);
    EXPECT_EQ(c.kind, choice.kind) << c.entry;
    EXPECT_EQ(c.value, choice.value) << c.entry;
  }
  // The base follows the same one-entry shift, 4 with the image entry and 3 without; a first
  // argument of 1 gives -1.
  EXPECT_EQ(4, Look::RenderAgainstBase(5, 1));
  EXPECT_EQ(3, Look::RenderAgainstBase(5, 0));
  EXPECT_EQ(-1, Look::RenderAgainstBase(1, 0));
}

TEST(PreviewLook, RestoredStateWordsAndFading) {
  // Stored size words 0 to 2 come back unchanged, and 3, 4 and -1 come back as 0; mode words 0 and
  // 6 are kept, and 7, 100 and -3 become kGrid.
  for (long word : {0, 1, 2}) EXPECT_EQ(word, Look::RestoredPreviewSize(word));
  for (long word : {3, 4, -1}) EXPECT_EQ(0, Look::RestoredPreviewSize(word));
  EXPECT_EQ(6, Look::RestoredTransparentMode(6));
  EXPECT_EQ(0, Look::RestoredTransparentMode(0));
  for (long word : {7, 100, -3}) EXPECT_EQ(Look::kGrid, Look::RestoredTransparentMode(word));

  struct Case {
    unsigned long now;
    bool due;
  } cases[] = {{1200, false}, {1201, true}, {1300, true}, {1301, false}};
  // With a start of 1000, fading is due at 1201 and 1300 but not at 1200 or 1301.
  for (const Case& c : cases) EXPECT_EQ(c.due, Look::FadeDue(c.now, 1000)) << c.now;
}

}  // namespace
