// Zoom and pan of the full-size preview: the factor and text table, the key steps, the first
// level, the alignment, the zoom's centre, the pan clamping and the rendered view.
#include "filtershell/preview/zCPreviewZoom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/tests/support/ShellFixtures.h"

namespace {

TEST(PreviewZoom, FactorsAndTexts) {
  struct Case {
    long level;
    float factor;
    const char* text;
  } cases[] = {{0, 1.0f, "100"},        {3, 4.0f, "400"},       {8, 16.0f, "1600"}, {-1, 0.5f, "50"},
               {-2, 1 / 3.0f, "33.33"}, {-3, 0.25f, "25"},      {-6, 0.125f, "12.50"},
               {-10, 0.04f, "4"},       {-11, 1 / 33.0f, "3.03"}, {-12, 0.02f, "2"}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(c.factor, zCPreviewZoom::ZoomFactor(c.level)) << c.level;
    EXPECT_FLOAT_EQ(1.0f / c.factor, zCPreviewZoom::InvZoomFactor(c.level)) << c.level;
    // ZoomText writes into a caller buffer, which must hold at least kTextSize chars.
    char text[zCPreviewZoom::kTextSize];
    zCPreviewZoom::ZoomText(c.level, text);
    EXPECT_STREQ(c.text, text) << c.level;
  }
  // Levels beyond the table never read outside it.
  EXPECT_FLOAT_EQ(100.0f, zCPreviewZoom::ZoomFactor(40));
  // The results at 40 and -40 (100 and 0.01) differ from the table's ends at 8 and -12 (16 and
  // 0.02), so out-of-range levels are not simply clamped to the last entries.
  EXPECT_FLOAT_EQ(0.01f, zCPreviewZoom::ZoomFactor(-40));
}

// StepLevel zooms in for direction 0 and out for direction 1, one level at a time, and holds at 8
// and -12. StepZoom reports whether the level changed, so from 0 it succeeds 8 times inward and 12
// times outward before returning false.
TEST(PreviewZoom, KeyStepsStayBetweenTheLimits) {
  EXPECT_EQ(1, zCPreviewZoom::StepLevel(0, 0));
  EXPECT_EQ(-1, zCPreviewZoom::StepLevel(0, 1));
  EXPECT_EQ(8, zCPreviewZoom::StepLevel(8, 0));
  EXPECT_EQ(-12, zCPreviewZoom::StepLevel(-12, 1));
  const CiRect view(0, 0, 100, 100);
  zCPreviewZoom keys;
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(keys.StepZoom(0, nullptr, 1000, 1000, view));
  EXPECT_FALSE(keys.StepZoom(0, nullptr, 1000, 1000, view));  // "+" at 8: nothing
  EXPECT_EQ(8, keys.Level());
  zCPreviewZoom outKeys;
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(outKeys.StepZoom(1, nullptr, 1000, 1000, view));
  EXPECT_FALSE(outKeys.StepZoom(1, nullptr, 1000, 1000, view));  // "-" at -12: nothing
  EXPECT_EQ(-12, outKeys.Level());

  // A fresh object starts at click mode 0; CycleClickMode goes 1, 2, 3 and then wraps back to 0.
  zCPreviewZoom zoom;
  for (long expected : {1, 2, 3, 0, 1}) {
    zoom.CycleClickMode();
    EXPECT_EQ(expected, zoom.ClickMode());
  }
}

// The view size comes first and the image size second, width before height. An exact fit stays at
// 0 and one pixel more drops to -1. At 25 % a 3000-wide image is still 750, wider than 640, so it
// goes one step further to -4. An image too big even at the smallest factor (40000 at 0.02 is 800)
// falls back to 0.
TEST(PreviewZoom, InitialLevel) {
  EXPECT_EQ(-4, zCPreviewZoom::InitialLevel(640, 480, 3000, 2000));
  EXPECT_EQ(0, zCPreviewZoom::InitialLevel(640, 480, 40000, 30000));
  EXPECT_EQ(0, zCPreviewZoom::InitialLevel(640, 480, 640, 100));
  EXPECT_EQ(-1, zCPreviewZoom::InitialLevel(640, 480, 641, 100));
}

// The rectangle is centred on the point (x, y) and then shifted back inside the 500 x 500 bounds;
// CiRect is top, left, bottom, right. Centring 100 x 100 on (250, 200) gives top 150 and left 200
// with no shift, while (10, 10) and (490, 480) push it against the top-left or the bottom-right
// edge. A rectangle larger than the bounds is aligned to their bottom-right, so 600 x 700 ends at
// top -100, left -200.
TEST(PreviewZoom, CenterAboutAndAlign) {
  struct Case {
    CiRect r;
    C2iVector c;
    CiRect expected;
  } cases[] = {
      {CiRect(0, 0, 100, 100), C2iVector(10, 10), CiRect(0, 0, 100, 100)},
      {CiRect(0, 0, 100, 100), C2iVector(250, 200), CiRect(150, 200, 250, 300)},
      {CiRect(0, 0, 100, 100), C2iVector(490, 480), CiRect(400, 400, 500, 500)},
      {CiRect(0, 0, 600, 700), C2iVector(250, 250), CiRect(-100, -200, 500, 500)},  // larger: bottom-right wins
  };
  for (const Case& c : cases) {
    CiRect got = zCPreviewZoom::CenterAboutAndAlign(c.r, c.c, CiRect(0, 0, 500, 500));
    EXPECT_EQ(c.expected.top, got.top);
    EXPECT_EQ(c.expected.left, got.left);
    EXPECT_EQ(c.expected.bottom, got.bottom);
    EXPECT_EQ(c.expected.right, got.right);
  }
}

// The view is 200 wide and 100 tall, so the 200 x 100 image fits exactly at level 0 and nothing
// pans.
TEST(PreviewZoom, ZoomKeepsThePointAndRefusesToVanish) {
  const CiRect view(0, 0, 100, 200);  // 200 x 100
  zCPreviewZoom zoom;
  ASSERT_EQ(kErrNone, zoom.Zoom(0, nullptr, 200, 100, view));
  EXPECT_EQ(0, zoom.Panned());
  // 200 %: the visible part is 100 x 50 image pixels, centred in the image.
  ASSERT_EQ(kErrNone, zoom.Zoom(1, nullptr, 200, 100, view));
  EXPECT_EQ(1, zoom.Panned());
  EXPECT_EQ(50, zoom.PanOffset().x);
  EXPECT_EQ(25, zoom.PanOffset().y);
  // 300 % about the view point (0, 0), image pixel (50, 25) at 200 %: 66 x 33 pixels about it.
  C2iVector at(0, 0);
  // The image pixel under the view point becomes the centre of the new visible area. At 300 % that
  // area is 200/3 = 66 by 100/3 = 33, so the offset is the point minus half of that: 50 - 33 and
  // 25 - 16.
  ASSERT_EQ(kErrNone, zoom.Zoom(2, &at, 200, 100, view));
  EXPECT_EQ(50 - 33, zoom.PanOffset().x);
  EXPECT_EQ(25 - 16, zoom.PanOffset().y);
  EXPECT_EQ(2, zoom.Level());
  // Back to a fitting level clears the pan.
  ASSERT_EQ(kErrNone, zoom.Zoom(-1, nullptr, 200, 100, view));
  EXPECT_EQ(0, zoom.Panned());
  EXPECT_EQ(0, zoom.PanOffset().x);

  // At -12 the 20 x 20 image would be 0.4 pixels across, so Zoom leaves the level at 0 and still
  // returns kErrNone.
  zCPreviewZoom small;
  EXPECT_EQ(kErrNone, small.Zoom(-12, nullptr, 20, 20, view));
  EXPECT_EQ(0, small.Level());  // 20 x 20 at 1/50 would be nothing
}

// A visible area of 50 x 50 clamps the pan offset to 0..250 across and 0..150 down. The delta is
// added as image pixels, so -10, -20 from 250, 150 gives 240, 130.
TEST(PreviewZoom, PanStopsAtTheImageEdges) {
  const CiRect view(0, 0, 100, 100);
  zCPreviewZoom zoom;
  ASSERT_EQ(kErrNone, zoom.Zoom(1, nullptr, 300, 200, view));  // visible 50 x 50 of 300 x 200
  zoom.Pan(C2iVector(-1000, -1000), 300, 200, view);
  EXPECT_EQ(0, zoom.PanOffset().x);
  EXPECT_EQ(0, zoom.PanOffset().y);
  zoom.Pan(C2iVector(1000, 1000), 300, 200, view);
  EXPECT_EQ(250, zoom.PanOffset().x);
  EXPECT_EQ(150, zoom.PanOffset().y);
  zoom.Pan(C2iVector(-10, -20), 300, 200, view);  // image pixels, not scaled
  EXPECT_EQ(240, zoom.PanOffset().x);
  EXPECT_EQ(130, zoom.PanOffset().y);
}

// Invalidation callback for DragPan; data points at the int counter it increments.
void CountInvalidate(void* data) { ++*static_cast<int*>(data); }

// Each scripted move is measured from the anchor, because the pointer is warped back to it after
// every move. The pan runs opposite to the pointer, three moves mean three invalidations and three
// warps, and the pointer is visible again once the drag ends.
TEST(PreviewZoom, PanDragHoldsThePointerAndClamps) {
  CScriptedPointerAppl appl;
  const C2iVector anchor(500, 400);
  appl.moves = {C2iVector(490, 395), C2iVector(300, 200), C2iVector(900, 900)};
  const CiRect view(0, 0, 100, 100);
  zCPreviewZoom zoom;
  ASSERT_EQ(kErrNone, zoom.Zoom(1, nullptr, 300, 200, view));  // visible 50 x 50, centred at (125, 75)
  int invalidated = 0;
  ASSERT_EQ(kErrNone, zoom.DragPan(anchor, 300, 200, view, CountInvalidate, &invalidated));
  EXPECT_EQ(3, invalidated);
  ASSERT_EQ(3u, appl.warps.size());
  EXPECT_EQ(500, appl.warps.back().x);
  // +10/+5, then +200/+200 up to the limits (250, 150), then -400/-500 down to 0.
  EXPECT_EQ(0, zoom.PanOffset().x);
  EXPECT_EQ(0, zoom.PanOffset().y);
  EXPECT_FALSE(appl.PointerHidden());

  // Replaying the same script over an image that fits raises no invalidation, so the counter stays
  // at 3.
  zCPreviewZoom fitting;  // a fitting image does not pan
  appl.step = 0;
  EXPECT_EQ(kErrNone, fitting.DragPan(anchor, 50, 50, view, CountInvalidate, &invalidated));
  EXPECT_EQ(3, invalidated);
}

// The area CiRect(top 100, left 200, bottom 200, right 400) has half-extents of 100 across and 50
// down, so (350, 125) maps to (50/100, -25/50) = (0.5, -0.5). Points outside the area clamp to ±1,
// and an empty area gives 0.
TEST(PreviewZoom, CustomPositions) {
  const CiRect a(100, 200, 200, 400);  // centre (300, 150)
  C2Vector p = zCPreviewZoom::CustomPosition(C2iVector(350, 125), a);
  EXPECT_FLOAT_EQ(0.5f, p.x);
  EXPECT_FLOAT_EQ(-0.5f, p.y);
  p = zCPreviewZoom::CustomPosition(C2iVector(1000, -1000), a);
  EXPECT_FLOAT_EQ(1.0f, p.x);
  EXPECT_FLOAT_EQ(-1.0f, p.y);
  p = zCPreviewZoom::CustomPosition(C2iVector(5, 5), CiRect(0, 0, 0, 0));  // no division by zero
  EXPECT_FLOAT_EQ(0.0f, p.x);
}

// Reads the 32-bit word at column x of row y.
unsigned long Pixel(CImage* image, long x, long y) {
  CImNavigator nav(image);
  return nav.Row((unsigned long)y)[x].Word;
}

// Each source pixel holds its row in bits 8 to 15 and its column in the low byte, under an opaque
// top byte, so any target pixel names the source pixel shown there. At level 0 the 40 x 20 image
// sits centred in the 60 x 30 view at (10, 5), with backgroundColor around it.
TEST(PreviewZoom, RenderFitsOrShowsThePannedPart) {
  CShellTestAppl appl;
  CImage source(CImCreation(appl.SpoolEnv(), 40, 20), CImParms());
  CImage target(CImCreation(appl.SpoolEnv(), 60, 30), CImParms());
  ASSERT_TRUE(source.IsValid() && target.IsValid());
  {
    CImNavigator nav(&source, nullptr, 1);
    for (unsigned long y = 0; y < 20; ++y)
      for (unsigned long x = 0; x < 40; ++x) nav.Row(y)[x].Word = 0xFF000000 | (y << 8) | x;
  }
  const CiRect view(0, 0, 30, 60);
  zCPreviewZoom zoom;
  ASSERT_EQ(kErrNone, zoom.Render(&target, &source, view));  // fits: centred at (10, 5), grey around
  EXPECT_EQ(zCPreviewZoom::backgroundColor, Pixel(&target, 0, 0));
  EXPECT_EQ(0xFF000000ul, Pixel(&target, 10, 5));
  EXPECT_EQ(0xFF000000ul | (19 << 8) | 39, Pixel(&target, 49, 24));
  EXPECT_EQ(zCPreviewZoom::backgroundColor, Pixel(&target, 50, 25));

  // At 300 % the view shows 60/3 by 30/3 source pixels. The large negative pan clamps to offset 0,
  // so target (59, 29) shows source (59/3, 29/3) = (19, 9).
  ASSERT_EQ(kErrNone, zoom.Zoom(2, nullptr, 40, 20, view));  // 300 %: 20 x 10 image pixels shown
  zoom.Pan(C2iVector(-100, -100), 40, 20, view);
  ASSERT_EQ(kErrNone, zoom.Render(&target, &source, view));
  EXPECT_EQ(1, zoom.Panned());
  EXPECT_EQ(0xFF000000ul, Pixel(&target, 0, 0));
  EXPECT_EQ(0xFF000000ul | (9 << 8) | 19, Pixel(&target, 59, 29));
}

}  // namespace
