/*
 * Checks CGradientEdit on the fixture's gradient, which reads opaque red at position 0 and opaque
 * blue at 512. It covers colour lookup, drawing the bar image, buffering and restoring, copy and
 * paste, and the tool snapshot. Samples copies the gradient's raw 64-bit samples so that states
 * can be compared by value before and after an edit. Pixel reads one packed word from an image,
 * and Same compares two sample copies.
 */
#include "uicore/gradient/GradientEdit.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "uicore/tests/gradient/GradientTestSupport.h"

namespace {
class GradientEditTest : public RedToBlueTest {
 protected:
  std::vector<CImVector64> Samples() {
    CStScannerT<CImVector64> scanner(edit.Gradient());
    // The scanner gives the start of the sample buffer; kSamples entries are copied so later edits
    // don't change this snapshot.
    return std::vector<CImVector64>(scanner.GetT(), scanner.GetT() + CGradCreation::kSamples);
  }
  static unsigned long Pixel(CImage& image, unsigned long x, unsigned long y) {
    CImNavigator nav(&image);
    return nav.Row(y)[x].Word;
  }
  static bool Same(const std::vector<CImVector64>& a, const std::vector<CImVector64>& b) {
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].AR != b[i].AR || a[i].GB != b[i].GB) return false;
    // Equal only when both halves of every sample match and the lengths agree.
    return a.size() == b.size();
  }
};
}  // namespace

TEST_F(GradientEditTest, ColoursAtPositionsAreTheHighBytes) {
  CImVector c;
  ASSERT_EQ(edit.GetColor(c, 0), kErrNone);
  EXPECT_EQ(c.Word, 0xFFFF0000ul);
  ASSERT_EQ(edit.GetColor(c, 512), kErrNone);
  EXPECT_EQ(c.Word, 0xFF0000FFul);
  CGradientEdit none;
  // A default-built edit has no gradient, so the lookup fails rather than returning a colour.
  EXPECT_EQ(none.GetColor(c, 0), kErrUnexpectedStatus);
}

TEST_F(GradientEditTest, BarHasOneBandUnlessTransparent) {
  CImage image(CImCreation(appl.SpoolEnv(), 64, 24));
  ASSERT_EQ(edit.UpdateBar(&image), kErrNone);
  for (unsigned long y = 0; y < 24; ++y) EXPECT_EQ(Pixel(image, 0, y), Pixel(image, 0, 0)) << y;  // opaque: one band
  ASSERT_EQ(edit.SetColor(CImVector(0x00000000ul), 256, 1, 0), kErrNone);  // transparent in the middle
  ASSERT_EQ(edit.UpdateBar(&image), kErrNone);
  // OR-ing in the alpha byte leaves only the colour bits to compare, so the pixel passes at any
  // alpha as long as it is black.
  EXPECT_EQ(Pixel(image, 32, 19) | 0xFF000000ul, 0xFF000000ul);  // row trunc(0.8 x 24): black
  EXPECT_EQ(Pixel(image, 63, 19) | 0xFF000000ul, 0xFF000000ul);
  // The 0xFFFFFF mask compares colour only; the top and bottom rows must differ in colour.
  EXPECT_NE(Pixel(image, 32, 0) & 0xFFFFFF, Pixel(image, 32, 23) & 0xFFFFFF);  // colour above, alpha below
  EXPECT_EQ(image.ActiveArea(), CiRect(0, 0, 24, 64));  // the active area comes back
}

TEST_F(GradientEditTest, RestoringTheBufferGivesTheSameSamples) {
  std::vector<CImVector64> before = Samples();
  // The range is set before buffering, so the restore below must keep 100 to 400.
  ASSERT_EQ(edit.Gradient()->SetRange(100, 400), 1);
  ASSERT_EQ(edit.BufferGradient(), kErrNone);
  ASSERT_EQ(edit.SetColor(CImVector(0xFF00FF00ul), 250, 0, 0), kErrNone);
  EXPECT_FALSE(Same(Samples(), before));
  ASSERT_EQ(edit.RestoreGradient(), kErrNone);
  EXPECT_TRUE(Same(Samples(), before));
  EXPECT_EQ(edit.Gradient()->Lo_(), 100ul);  // the range stays
  EXPECT_EQ(edit.Gradient()->Hi_(), 400ul);
}

TEST_F(GradientEditTest, PasteWithColoursOnlyKeepsTheAlpha) {
  CGradientEdit empty;
  EXPECT_EQ(empty.DoPaste(0, 0), kErrNothingDone);
  // Paste needs an earlier DoCopy; a gradient alone is not enough.
  EXPECT_EQ(edit.DoPaste(0, 0), kErrNothingDone);  // nothing copied yet
  ASSERT_EQ(edit.DoCopy(), kErrNone);
  // Make the target transparent green, then paste the red-blue colours only.
  ASSERT_EQ(edit.SetColor(CImVector(0x0000FF00ul), 0, 0, 0), kErrNone);
  ASSERT_EQ(edit.SetColor(CImVector(0x0000FF00ul), 512, 0, 0), kErrNone);
  // With the second argument 1, the target's alpha 0x00 stays and only the colour comes in:
  // 0x00FF0000. With 0 below, the copied alpha comes too: 0xFFFF0000.
  ASSERT_EQ(edit.DoPaste(0, 1), kErrNone);
  CImVector c;
  ASSERT_EQ(edit.GetColor(c, 0), kErrNone);
  EXPECT_EQ(c.Word, 0x00FF0000ul);
  ASSERT_EQ(edit.DoPaste(0, 0), kErrNone);
  ASSERT_EQ(edit.GetColor(c, 0), kErrNone);
  EXPECT_EQ(c.Word, 0xFFFF0000ul);
}

TEST_F(GradientEditTest, EveryToolStepStartsFromTheSnapshot) {
  // ApplyTool fails before BeginTool has taken a snapshot.
  EXPECT_EQ(edit.ApplyTool(CSpGradient::kHueRotate, 1.0f, 1), kErrUnexpectedStatus);  // no drag begun
  std::vector<CImVector64> before = Samples();
  ASSERT_EQ(edit.BeginTool(), kErrNone);
  ASSERT_EQ(edit.ApplyTool(CSpGradient::kBrightness, 0.3f, 1), kErrNone);
  std::vector<CImVector64> once = Samples();
  // The same value again gives the same samples, because each step starts from the snapshot
  // BeginTool took, not from the last result.
  ASSERT_EQ(edit.ApplyTool(CSpGradient::kBrightness, 0.3f, 1), kErrNone);
  EXPECT_TRUE(Same(Samples(), once));  // not applied twice
  ASSERT_EQ(edit.ApplyTool(CSpGradient::kBrightness, 0.3f, 0), kErrNone);  // disabled: back to the snapshot
  EXPECT_TRUE(Same(Samples(), before));
  edit.EndTool();
}
