// The navigator's arithmetic: the frame's size and place, the document area it stands for, the
// edge buffer, the drag limits and the click test, and the frame's pixels.
#include "filtershell/navigator/zCPreviewNavLayout.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/tests/support/ShellFixtures.h"

namespace {

void ExpectRect(const CiRect& expected, const CiRect& got) {
  EXPECT_EQ(expected.top, got.top);
  EXPECT_EQ(expected.left, got.left);
  EXPECT_EQ(expected.bottom, got.bottom);
  EXPECT_EQ(expected.right, got.right);
}

TEST(PreviewNavLayout, FrameSizeAndPlace) {
  struct Case {
    long panelW, panelH;
    CiRect doc;
    long imageW, imageH;
    float sx, sy;
    CiRect frame;
  } cases[] = {
      {200, 100, CiRect(0, 0, 1000, 2000), 400, 300, 0.1f, 0.1f, CiRect(35, 80, 65, 120)},
      {200, 100, CiRect(0, 0, 50, 100), 400, 300, 2.0f, 2.0f, CiRect(0, 0, 100, 200)},    // the panel is smaller
      {200, 100, CiRect(0, 0, 50, 100), 120, 60, 2.0f, 2.0f, CiRect(20, 40, 80, 160)},    // the image is smaller
  };
  for (const Case& c : cases) {
    zCPreviewNavLayout::SFrame frame = zCPreviewNavLayout::Frame(c.panelW, c.panelH, c.doc, c.imageW, c.imageH);
    EXPECT_FLOAT_EQ(c.sx, frame.scale.x);
    EXPECT_FLOAT_EQ(c.sy, frame.scale.y);
    ExpectRect(c.frame, frame.frame);
  }
}

TEST(PreviewNavLayout, ShownAreaStaysInTheDocument) {
  const CiRect doc(0, 0, 1000, 2000);
  const C2Vector scale(0.1f);
  ExpectRect(CiRect(350, 800, 650, 1200), zCPreviewNavLayout::ShownArea(C2iVector(80, 35), scale, 400, 300, doc));
  // Dragged to the panel's right and bottom edges: the area ends at the document's.
  ExpectRect(CiRect(700, 1600, 1000, 2000), zCPreviewNavLayout::ShownArea(C2iVector(190, 95), scale, 400, 300, doc));
  C2iVector clamped = zCPreviewNavLayout::ClampFrame(C2iVector(500, -5), C2iVector(40, 30), CiRect(0, 0, 100, 200));
  EXPECT_EQ(160, clamped.x);
  EXPECT_EQ(0, clamped.y);
  // A selection smaller than the preview: the image shrinks to it and the area stays inside.
  C2iVector shrunk = zCPreviewNavLayout::ShrunkImage(400, 300, CiRect(10, 20, 110, 220));
  EXPECT_EQ(200, shrunk.x);
  EXPECT_EQ(100, shrunk.y);
  ExpectRect(CiRect(0, 0, 100, 200),
             zCPreviewNavLayout::ShownArea(C2iVector(0, 0), C2Vector(1.0f), shrunk.x, shrunk.y, CiRect(0, 0, 100, 200)));
}

TEST(PreviewNavLayout, EdgeBufferGrowsLessAtTheBorder) {
  C2iVector origin;
  CiRect grown = zCPreviewNavLayout::GrowByEdge(CiRect(100, 100, 400, 500), C2iVector(8, 8), CiRect(0, 0, 1000, 2000), origin);
  ExpectRect(CiRect(92, 92, 408, 508), grown);
  EXPECT_EQ(-8, origin.x);
  EXPECT_EQ(-8, origin.y);
  grown = zCPreviewNavLayout::GrowByEdge(CiRect(3, 0, 300, 400), C2iVector(8, 8), CiRect(0, 0, 1000, 2000), origin);
  ExpectRect(CiRect(0, 0, 308, 408), grown);
  EXPECT_EQ(0, origin.x);
  EXPECT_EQ(-3, origin.y);
}

TEST(PreviewNavLayout, ClickOrDrag) {
  EXPECT_TRUE(zCPreviewNavLayout::IsClick(C2iVector(10, 10), C2iVector(15, 15), 0.1));
  EXPECT_FALSE(zCPreviewNavLayout::IsClick(C2iVector(10, 10), C2iVector(15, 15), 0.5));
  EXPECT_FALSE(zCPreviewNavLayout::IsClick(C2iVector(10, 10), C2iVector(20, 10), 0.1));
}

// A clock that runs a set time a read.
unsigned long clockReads = 0, microsPerRead = 100000;
unsigned long TestClock() { return clockReads++ * microsPerRead; }
void RecordMove(const C2iVector& p, void* data) { static_cast<std::vector<C2iVector>*>(data)->push_back(p); }

TEST(PreviewNavLayout, DragFrameFollowsThePointerInsideItsParent) {
  CScriptedPointerAppl appl;
  zCPreviewNavLayout::SetClock(TestClock);
  const CiRect parent(0, 0, 100, 200);
  struct Case {
    std::vector<C2iVector> moves;
    unsigned long micros;  // per clock read
    long answer;
    size_t placed;
    C2iVector last;
  } cases[] = {
      {{C2iVector(52, 32), C2iVector(300, 32)}, 100000, 26, 2, C2iVector(160, 37)},  // stops at the right edge
      {{C2iVector(53, 34)}, 100000, 0, 1, C2iVector(83, 39)},                        // short and quick: a click
      {{C2iVector(53, 34)}, 500000, 26, 1, C2iVector(83, 39)},                       // short but held: a drag
      {{C2iVector(50, 30), C2iVector(50, 30)}, 100000, 0, 0, C2iVector(0, 0)},       // no move at all
  };
  for (const Case& c : cases) {
    appl.moves = c.moves;
    appl.step = 0;
    clockReads = 0;
    microsPerRead = c.micros;
    std::vector<C2iVector> placed;
    EXPECT_EQ(c.answer, zCPreviewNavLayout::DragFrame(C2iVector(50, 30), C2iVector(80, 35), C2iVector(40, 30), parent,
                                                      RecordMove, &placed));
    ASSERT_EQ(c.placed, placed.size());
    if (!placed.empty()) {
      EXPECT_EQ(c.last.x, placed.back().x);
      EXPECT_EQ(c.last.y, placed.back().y);
    }
  }
  zCPreviewNavLayout::SetClock(nullptr);
}

TEST(PreviewNavLayout, FramePixels) {
  CShellTestAppl appl;
  CImage target(CImCreation(appl.SpoolEnv(), 12, 12), CImParms());
  ASSERT_TRUE(target.IsValid());
  target.SetIVs(0xFF406080ul);
  zCPreviewNavLayout::SLook look{0xFF808080, 1.0f, 0x7FA4A4A4, 0.6f, 1.0f, 2, 2};
  ASSERT_EQ(kErrNone, zCPreviewNavLayout::RenderFrame(&target, CiRect(1, 1, 11, 11), look));
  CImNavigator nav(&target);
  EXPECT_EQ(0xFF406080ul, nav.Row(0)[0].Word);                    // outside the element
  // Blends are d + ((s - d) * 255 >> 8), so an opaque glow over 0x40 gives 0x7F.
  EXPECT_EQ(0x007F7F80ul, nav.Row(1)[5].Word);   // the top rows: the glow
  EXPECT_EQ(0x007F7F80ul, nav.Row(1)[1].Word);   // also in the corner
  EXPECT_EQ(0x006090C0ul, nav.Row(6)[6].Word);   // the middle, brightened x 3/2, alpha 0
  EXPECT_EQ(0x00406080ul, nav.Row(10)[1].Word);  // a bottom corner beyond the ring: colour kept, alpha 0
  EXPECT_EQ(0x007F7F80ul, nav.Row(9)[6].Word);   // the bottom border is the glow
}

}  // namespace
