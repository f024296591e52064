// Reading the navigator's part of the editor's picture: pixel conversion by image mode, the
// selection offset, the edge buffer and the mask.
#include "filtershell/navigator/zCPreviewNavReader.h"

#include <gtest/gtest.h>

#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/tests/support/ShellFixtures.h"
#include "hostplugin/zPSUtils/tests/FakeHost.h"

namespace {

// deliver makes the fake host supply pattern pixels; with no dummy channels, a transparency plane
// is read as its own plane.
class PreviewNavReader : public ::testing::Test {
 protected:
  void SetUp() override {
    filter = new zCPSFilter(&host.record);
    SFakeHost::deliver = true;
    host.record.supportsDummyChannels = 0;
    ASSERT_TRUE(image.IsValid());
  }
  void TearDown() override {
    SFakeHost::deliver = false;
    zCPSFilter::ReleaseRead();
    zCPSFilter::ReleaseMask();
    delete filter;
  }
  // One 32-bit pixel word at column x, row y.
  unsigned long At(CImage& from, long x, long y) {
    CImNavigator nav(&from);
    return nav.Row((unsigned long)y)[x].Word;
  }
  // Packs alpha into the top byte, then red, green and blue.
  static unsigned long Argb(unsigned long a, unsigned long r, unsigned long g, unsigned long b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
  }
  // The value the fake host delivers for a document pixel and plane; expectations are built from
  // it.
  static unsigned long P(long x, long y, long plane) { return SFakeHost::Pattern(x, y, plane); }

  SFakeHost host;
  zCPSFilter* filter = nullptr;
  CShellTestAppl appl;
  // Starts at 6 x 4; ReadPreview resizes it to the area it reads.
  CImage image{CImCreation(appl.SpoolEnv(), 6, 4), CImParms()};
};

TEST_F(PreviewNavReader, PixelsByImageMode) {
  struct Case {
    short mode;
    short planes;
    int32_t transparency;
  } cases[] = {{kHostModeRGB, 3, 0}, {kHostModeRGB, 3, 1}, {kHostModeGrey, 1, 0}};
  for (const Case& c : cases) {
    host.record.imageMode = c.mode;
    host.record.planes = c.planes;
    host.record.absTransparencyMask = c.transparency;
    // Set to (5, 5) so the test can show that ReadPreview overwrites it: with no edge buffer it
    // becomes 0.
    C2iVector origin(5, 5);
    CiRect read;
    ASSERT_EQ(kErrNone, zCPreviewNavReader::ReadPreview(CiRect(0, 0, 4, 6), 1, C2iVector(0, 0), &image, origin, read));
    EXPECT_EQ(10, read.top);  // moved by the filter rectangle's top-left
    EXPECT_EQ(20, read.left);
    EXPECT_EQ(0, origin.x);
    EXPECT_EQ(6ul, image.Width());
    // Image pixel (5, 3) is document pixel (20 + 5, 10 + 3).
    long x = 20 + 5, y = 10 + 3;
    // Grey copies its one plane into red, green and blue with full alpha; RGB takes alpha from
    // plane 3 only when there is a transparency mask.
    unsigned long expected = c.planes == 1 ? Argb(255, P(x, y, 0), P(x, y, 0), P(x, y, 0))
                                           : Argb(c.transparency ? P(x, y, 3) : 255, P(x, y, 0), P(x, y, 1), P(x, y, 2));
    EXPECT_EQ(expected, At(image, 5, 3)) << c.mode << " " << c.transparency;
  }
}

TEST_F(PreviewNavReader, EdgeBufferAndMask) {
  C2iVector origin;
  CiRect read;
  // An 8-pixel buffer round 4 rows by 6 columns: 4 + 16 = 20 rows, 6 + 16 = 22 columns, origin
  // (-8, -8).
  ASSERT_EQ(kErrNone,
            zCPreviewNavReader::ReadPreview(CiRect(20, 30, 24, 36), 1, C2iVector(8, 8), &image, origin, read));
  EXPECT_EQ(-8, origin.x);
  EXPECT_EQ(-8, origin.y);
  EXPECT_EQ(22ul, image.Width());
  EXPECT_EQ(20ul, image.Rows());
  // Image pixel (0, 0) is document pixel (20 + 30 - 8, 10 + 20 - 8) = (42, 22).
  EXPECT_EQ(Argb(255, P(42, 22, 0), P(42, 22, 1), P(42, 22, 2)), At(image, 0, 0));
  // At the filter rectangle's corner the buffer is cut.
  ASSERT_EQ(kErrNone, zCPreviewNavReader::ReadPreview(CiRect(0, 0, 4, 6), 1, C2iVector(8, 8), &image, origin, read));
  EXPECT_EQ(0, origin.x);
  // Only the right and bottom can grow here: 6 + 8 = 14 columns, 4 + 8 = 12 rows.
  EXPECT_EQ(14ul, image.Width());
  EXPECT_EQ(12ul, image.Rows());

  CImage mask(CImCreation(appl.SpoolEnv(), 1, 1), CImParms());
  // Without a mask the call succeeds but leaves the target untouched.
  EXPECT_EQ(kErrNone, zCPreviewNavReader::ReadMask(CiRect(0, 0, 4, 6), 0, C2iVector(0, 0), &mask, read));
  EXPECT_EQ(1ul, mask.Width());  // no mask: nothing read
  host.record.haveMask = 1;
  ASSERT_EQ(kErrNone, zCPreviewNavReader::ReadMask(CiRect(0, 0, 4, 6), 0, C2iVector(0, 0), &mask, read));
  EXPECT_EQ(6ul, mask.Width());
  unsigned long m = P(2, 1, 9);
  // Plane 9's value fills all four bytes of the mask pixel.
  EXPECT_EQ(Argb(m, m, m, m), At(mask, 2, 1));

  // An area outside the picture is the editor's answer, and the role is free again afterwards.
  EXPECT_EQ(22, zCPreviewNavReader::ReadPreview(CiRect(0, 0, 4, 600), 0, C2iVector(0, 0), &image, origin, read));
  // A read after the failure succeeds, so the failed one released the read role.
  EXPECT_EQ(kErrNone, zCPreviewNavReader::ReadPreview(CiRect(0, 0, 4, 6), 0, C2iVector(0, 0), &image, origin, read));
}

}  // namespace
