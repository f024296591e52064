// The editor's picture as a grid parameter: descriptions by image mode, requests, holds and
// releases through the editor's record.
#include <gtest/gtest.h>

#include "components/zCParmServer/zCGridParmHolder.h"
#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/host/zCGridCPSImage.h"
#include "hostplugin/zPSUtils/tests/FakeHost.h"

namespace {
// TearDown releases the read, write and mask roles before deleting the filter. They are queried
// through static calls, so a role a test leaves held would otherwise block the next test.
class GridCPSImage : public ::testing::Test {
 protected:
  void SetUp() override { filter = new zCPSFilter(&host.record); }
  void TearDown() override {
    zCPSFilter::ReleaseRead();
    zCPSFilter::ReleaseWrite();
    zCPSFilter::ReleaseMask();
    delete filter;
  }
  SFakeHost host;
  zCPSFilter* filter = nullptr;
};
}  // namespace

TEST_F(GridCPSImage, DescriptionFollowsTheImageMode) {
  struct SCase {
    short mode;
    unsigned long code;
  } cases[] = {{kHostModeGrey, kPlane8}, {kHostModeRGB, kPlanesRGB}, {kHostModeCMYK, kPlanesCMYK},
               {kHostModeIndexed, kPlane8}, {kHostModeLab, kPlane8}};
  zCGridCPSImage source(zCGridCPSImage::kSource);
  for (const SCase& c : cases) {
    host.record.imageMode = c.mode;
    zCGridParm::SDescriptor d;
    ASSERT_EQ(kErrNone, source.GetImageInfo(d));
    EXPECT_EQ(c.code, d.planes[zCGridParm::kSlotColourFirst].code);
    EXPECT_EQ(c.code, d.planes[zCGridParm::kSlotColourEnd].code);
    // The end colour slot reports a count of 3 in every mode, grey included.
    EXPECT_EQ(3, d.planes[zCGridParm::kSlotColourEnd].count);
    EXPECT_EQ(kPlane8, d.planes[zCGridParm::kSlotLeading].code);
    EXPECT_EQ(0u, d.planes[zCGridParm::kSlotTransparency].code);
    // The size and left bound come from the fake record and do not change with the mode.
    EXPECT_EQ(200, d.width);
    EXPECT_EQ(100, d.height);
    EXPECT_EQ(20, d.bounds.left);
  }
  // With a transparency mask and no dummy channels, the transparency slot gains one plane and the
  // leading slot's code drops to 0.
  host.record.absTransparencyMask = 1;
  host.record.supportsDummyChannels = 0;
  zCGridParm::SDescriptor d;
  ASSERT_EQ(kErrNone, source.GetImageInfo(d));
  EXPECT_EQ(1, d.planes[zCGridParm::kSlotTransparency].count);
  EXPECT_EQ(0u, d.planes[zCGridParm::kSlotLeading].code);
}

TEST_F(GridCPSImage, RequestsStayInsideTheDocument) {
  zCGridCPSImage source(zCGridCPSImage::kSource);
  zCGridParm::SDescriptor d;
  ASSERT_EQ(kErrNone, source.GetImageInfo(d));
  d.planes[zCGridParm::kSlotColourEnd].used = 3;
  // Reaches one past the document's 200-pixel width, so it is refused and the read role is not
  // taken.
  d.area = CiRect(0, 0, 100, 201);
  EXPECT_EQ(kErrInvalidSize, source.RequestImage(d));
  EXPECT_FALSE(zCPSFilter::ReadLocked());
  d.area = CiRect(0, 0, 100, 200);
  ASSERT_EQ(kErrNone, source.RequestImage(d));
  // Three used planes give a highest plane index of 2.
  EXPECT_EQ(2, host.record.inHiPlane);
  // The read role is still held from the previous request, so a second request fails.
  EXPECT_EQ(kErrUnexpectedStatus, source.RequestImage(d));
  // 3 is outside the image types the class accepts, so it reports itself invalid and refuses any
  // request.
  zCGridCPSImage invalid(static_cast<zCGridCPSImage::EPSImageType>(3));
  EXPECT_FALSE(invalid.IsValid());
  EXPECT_EQ(kErrInvalidFormat, invalid.RequestImage(d));
}

TEST_F(GridCPSImage, HoldsAndReleases) {
  zCGridCPSImage destination(zCGridCPSImage::kDestination);
  zCGridParm::SDescriptor d;
  ASSERT_EQ(kErrNone, destination.GetImageInfo(d));
  d.planes[zCGridParm::kSlotColourEnd].used = 3;
  // The area (10, 20) to (12, 22) is 2 x 2 pixels; with 3 planes that is 12 bytes.
  unsigned char pixels[12] = {};
  host.record.outData = pixels;  // what the editor would deliver at its advance
  char* data = nullptr;
  unsigned long rowBytes = 0;
  d.area = CiRect(10, 20, 12, 22);
  // A hold advances the editor once; releasing it with 0 does not advance again.
  ASSERT_EQ(kErrNone, destination.HoldArea(d, data, rowBytes));
  EXPECT_EQ(1, SFakeHost::advanceCalls);
  EXPECT_EQ(kErrNone, destination.ReleaseArea(0));
  EXPECT_EQ(1, SFakeHost::advanceCalls);
  ASSERT_EQ(kErrNone, destination.RequestImage(d));
  // Releasing with 1 after a request makes the second advance.
  EXPECT_EQ(kErrNone, destination.ReleaseArea(1));
  EXPECT_EQ(2, SFakeHost::advanceCalls);

  // A hold that the editor refuses leaves the role free for the next request.
  SFakeHost::advanceAnswer = kHostUserCanceled;
  // The editor's cancel maps to kErrCancelled and the write role is not kept.
  EXPECT_EQ(kErrCancelled, destination.HoldArea(d, data, rowBytes));
  EXPECT_FALSE(zCPSFilter::WriteLocked());
  SFakeHost::advanceAnswer = 0;
  EXPECT_EQ(kErrNone, destination.HoldArea(d, data, rowBytes));
}

// Readers hold through a holder, which after a failed hold holds nothing and so releases
// nothing: the next reader of the same role still gets its area.
TEST_F(GridCPSImage, AFailedHoldDoesNotBlockTheNextReader) {
  zCGridCPSImage source(zCGridCPSImage::kSource);
  unsigned char pixels[12] = {};
  host.record.inData = pixels;
  const short advances[] = {kHostMemFull, 0};  // a hold that fails, then one that succeeds
  // First kHostMemFull, which maps to kErrOutOfMemory, then 0 for success, each through a new
  // holder.
  for (short advance : advances) {
    zCGridParmHolder holder;
    ASSERT_EQ(0, holder.Setup(&source));
    holder.SDescriptor().planes[zCGridParm::kSlotColourEnd].used = 3;
    holder.SDescriptor().area = CiRect(10, 20, 12, 22);
    SFakeHost::advanceAnswer = advance;
    EXPECT_EQ(advance ? kErrOutOfMemory : kErrNone, holder.HoldArea());
    // A failed hold leaves the holder holding nothing, so the ReleaseArea below has nothing to
    // release.
    EXPECT_EQ(advance ? 0 : 1, holder.Held());
    holder.ReleaseArea(0);
    // After either outcome the read role is free.
    EXPECT_FALSE(zCPSFilter::ReadLocked());
  }
}
