// The services of the editor's record: requests and their clamping, the document area, the
// advance answers, the flips and the repeat parameters.
#include <gtest/gtest.h>

#include "FakeHost.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {
class RecordServices : public ::testing::Test {
 protected:
  void SetUp() override { filter = new zCPSFilter(&host.record); }
  void TearDown() override {
    zCPSFilter::ReleaseRead();
    zCPSFilter::ReleaseWrite();
    zCPSFilter::ReleaseMask();
    delete filter;
  }
  static bool Equal(const VRect& a, const VRect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
  }

  SFakeHost host;
  zCPSFilter* filter = nullptr;
};

const unsigned long kColour[8] = {0, 0, 2, 0, 0, 0, 0, 0};
}  // namespace

// The image is 100 rows by 200 columns.
TEST_F(RecordServices, RequestsAreClampedToTheImage) {
  struct SCase {
    VRect asked, expected;
  } cases[] = {
      {{5, 6, 50, 60}, {5, 6, 50, 60}},
      {{-10, -5, 120, 300}, {0, 0, 100, 200}},
      {{150, 20, 180, 40}, {0, 0, 0, 0}},    // wholly below: empty, not inverted
      {{10, -50, 20, -10}, {0, 0, 0, 0}},    // wholly to the left
  };
  for (const SCase& c : cases) {
    ASSERT_EQ(kErrNone, zCPSFilter::LockReadPlanes(c.asked, kColour));
    EXPECT_TRUE(Equal(c.expected, host.record.inRect));
    zCPSFilter::ReleaseRead();
    ASSERT_EQ(kErrNone, zCPSFilter::LockImageTile(zCPSFilter::kFormatRGB, nullptr, &c.asked, nullptr));
    EXPECT_TRUE(Equal(c.expected, host.record.outRect));
    zCPSFilter::ReleaseWrite();
  }
}

TEST_F(RecordServices, ASideIsRequestedOnce) {
  VRect area = {0, 0, 10, 10}, other = {20, 20, 30, 30};
  ASSERT_EQ(kErrNone, zCPSFilter::LockReadPlanes(area, kColour));
  EXPECT_EQ(kErrUnexpectedStatus, zCPSFilter::LockReadPlanes(other, kColour));
  EXPECT_EQ(kErrUnexpectedStatus, zCPSFilter::LockImageTile(zCPSFilter::kFormatRGB, &other, nullptr, nullptr));
  EXPECT_TRUE(Equal(area, host.record.inRect));
  // The other sides stay free.
  EXPECT_EQ(kErrNone, zCPSFilter::LockImageTile(0, nullptr, nullptr, &other));
  EXPECT_TRUE(zCPSFilter::MaskLocked());
}

TEST_F(RecordServices, TileFormats) {
  VRect area = {0, 0, 4, 4};
  host.record.supportsDummyChannels = 0;
  EXPECT_EQ(kErrNotFound, zCPSFilter::LockImageTile(zCPSFilter::kFormatARGB, &area, nullptr, nullptr));
  EXPECT_FALSE(zCPSFilter::AnyLock());

  host.record.supportsDummyChannels = 1;
  ASSERT_EQ(kErrNone, zCPSFilter::LockImageTile(zCPSFilter::kFormatARGB, &area, nullptr, nullptr));
  EXPECT_EQ(0, host.record.inLoPlane);
  EXPECT_EQ(2, host.record.inHiPlane);
  EXPECT_EQ(1, host.record.inPreDummyPlanes);
  zCPSFilter::ReleaseRead();

  // A plane number above the image's planes asks for that many non-layer planes instead.
  ASSERT_EQ(kErrNone, zCPSFilter::LockImageTile(5, &area, nullptr, nullptr));
  EXPECT_EQ(0, host.record.inHiPlane);
  EXPECT_EQ(5, host.record.inNonLayerPlanes);
  zCPSFilter::ReleaseRead();
  ASSERT_EQ(kErrNone, zCPSFilter::LockImageTile(2, &area, nullptr, nullptr));
  EXPECT_EQ(2, host.record.inHiPlane);
  EXPECT_EQ(0, host.record.inNonLayerPlanes);
}

// Extra planes widen the high plane; a protected transparency becomes a trailing dummy plane.
TEST_F(RecordServices, PlaneRequests) {
  host.record.absTransparencyMask = 1;
  host.record.absLayerMasks = 1;
  VRect area = {0, 0, 8, 8};
  const unsigned long request[8] = {1, 0, 9, 0, 3, 1, 1, 0};
  ASSERT_EQ(kErrNone, zCPSFilter::LockReadPlanes(area, request));
  EXPECT_EQ(1, host.record.inPreDummyPlanes);
  EXPECT_EQ(1, host.record.inTransparencyMask);  // as many as the image has
  EXPECT_EQ(1, host.record.inLayerMasks);
  EXPECT_EQ(0, host.record.inInvertedLayerMasks);
  EXPECT_EQ(3 + 2, host.record.inHiPlane);  // the image's planes and two extras

  host.record.filterCase = 6;
  ASSERT_EQ(kErrNone, zCPSFilter::LockWritePlanes(area, request));
  EXPECT_EQ(0, host.record.outTransparencyMask);
  EXPECT_EQ(1, host.record.outPostDummyPlanes);
  EXPECT_EQ(3 + 1, host.record.outHiPlane);
}

TEST_F(RecordServices, DocumentAreaPrefersTheSelectionChannel) {
  VRect selection, document;
  ASSERT_EQ(kErrNone, zCPSFilter::GetDocArea(&selection, &document));
  EXPECT_TRUE(Equal(VRect{0, 0, 100, 200}, document));
  EXPECT_TRUE(Equal(VRect{10, 20, 90, 180}, selection));

  ReadChannelDesc channel = {};
  channel.bounds = VRect{-5, 50, 150, 70};
  host.document.selection = &channel;
  host.record.documentInfo = &host.document;
  ASSERT_EQ(kErrNone, zCPSFilter::GetDocArea(&selection, nullptr));
  EXPECT_TRUE(Equal(VRect{0, 50, 100, 70}, selection));
}

TEST_F(RecordServices, AdvanceAnswers) {
  struct SCase {
    short editor;
    long answer;
  } cases[] = {{0, 0}, {1, 0}, {kHostMemFull, kErrOutOfMemory}, {-50, -50}, {kHostUserCanceled, kErrCancelled}};
  zCPSFilter::SetResult(0);
  for (const SCase& c : cases) {
    SFakeHost::advanceAnswer = c.editor;
    EXPECT_EQ(c.answer, zCPSFilter::AdvanceState());
  }
  EXPECT_EQ(kHostUserCanceled, zCPSFilter::Result());
  host.record.advanceState = nullptr;
  EXPECT_EQ(kErrNotFound, zCPSFilter::AdvanceState());
}

// Pixels of a request with a leading dummy plane are four bytes apart.
TEST_F(RecordServices, FlipsFollowThePixelLayout) {
  VRect area = {0, 0, 1, 2};
  ASSERT_EQ(kErrNone, zCPSFilter::LockImageTile(zCPSFilter::kFormatARGB, &area, nullptr, nullptr));
  unsigned char bytes[8] = {255, 1, 2, 3, 255, 4, 5, 6};
  host.record.inData = bytes;
  host.record.inRowBytes = 8;
  zCPSFilter::FlipReadImage();
  const unsigned char expected[8] = {2, 1, 255, 3, 5, 4, 255, 6};
  EXPECT_EQ(0, std::memcmp(expected, bytes, 8));
}

TEST_F(RecordServices, RepeatParametersThroughTheDescriptor) {
  host.UseDescriptors(1);
  HostHandle saved = SFakeHost::Make("first");
  ASSERT_EQ(kErrNone, zCPSFilter::SetParmHandle(saved));
  EXPECT_EQ(saved, host.record.parameters);
  ASSERT_EQ(1u, SFakeHost::stored.size());
  EXPECT_EQ(kRepeatParmsKey, SFakeHost::stored[0].first);
  EXPECT_EQ("first", SFakeHost::stored[0].second);

  // A script replays: the parameters come from the last 'Dt  ' text, others are skipped.
  SFakeHost::stored.push_back({'othr', "ignored"});
  SFakeHost::stored.push_back({kRepeatParmsKey, "second text"});
  host.record.parameters = nullptr;
  SFakeHost::Dispose(saved);
  HostHandle parms = zCPSFilter::GetParmHandle(0);
  ASSERT_NE(nullptr, parms);
  EXPECT_EQ("second text", SFakeHost::Text(parms));
  EXPECT_EQ(1, zCPSFilter::UseUI());
  EXPECT_EQ(nullptr, host.descriptors.descriptor);
  SFakeHost::Dispose(parms);
  EXPECT_EQ(0, SFakeHost::handlesOut);

  // No read token: the parameters and the dialog choice stay as they were.
  SFakeHost::giveTokens = false;
  host.record.parameters = nullptr;
  host.descriptors.playInfo = 0;
  EXPECT_EQ(nullptr, zCPSFilter::GetParmHandle(0));
  EXPECT_EQ(1, zCPSFilter::UseUI());
}

// Descriptor tables shorter than the editor's interface, or with a reading procedure missing,
// are not used: the parameters stay in the record's handle alone.
TEST_F(RecordServices, IncompleteDescriptorTablesAreNotUsed) {
  struct SCase {
    short readCount, writeCount;
    int missingRead;  // index of a reading procedure for other values left out, or -1
    bool used;
  } cases[] = {{18, 16, -1, true}, {17, 16, -1, false}, {18, 15, -1, false}, {18, 16, 13, false}, {20, 17, -1, true}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.readCount << " " << c.writeCount << " " << c.missingRead);
    host.UseDescriptors(0);
    host.read.numProcs = c.readCount;
    host.write.numProcs = c.writeCount;
    if (c.missingRead >= 0) host.read.otherProcs[c.missingRead] = nullptr;
    SFakeHost::stored.clear();
    HostHandle saved = SFakeHost::Make("text");
    ASSERT_EQ(0, zCPSFilter::SetParmHandle(saved));
    EXPECT_EQ(c.used ? 1u : 0u, SFakeHost::stored.size());
    EXPECT_EQ(c.used, host.descriptors.descriptor != nullptr);
    EXPECT_EQ(saved, zCPSFilter::GetParmHandle(0));
    EXPECT_EQ(nullptr, host.descriptors.descriptor);  // a descriptor that was read is given back
    host.record.parameters = nullptr;
    SFakeHost::Dispose(saved);
  }
  EXPECT_EQ(0, SFakeHost::handlesOut);
}

// Handle procedures that the parameters cannot work with are never called.
TEST_F(RecordServices, UnusableHandleProceduresLeaveTheParameters) {
  host.UseDescriptors(0);
  SFakeHost::stored.push_back({kRepeatParmsKey, "text"});
  HostHandle kept = SFakeHost::Make("kept");
  host.record.parameters = kept;
  struct SCase {
    short version, count;
    bool dropLock;
    unsigned char newer;
  } cases[] = {{1, 6, false, 0}, {2, 7, false, 1}, {1, 7, true, 0}, {0, 7, false, 0}};
  for (const SCase& c : cases) {
    host.handles.version = c.version;
    host.handles.numProcs = c.count;
    host.handles.lockProc = c.dropLock ? nullptr : SFakeHost::Lock;
    unsigned char newer = 0;
    EXPECT_EQ(0, zCPSFilter::HandleProcsUsable(&newer));
    EXPECT_EQ(c.newer, newer);
    EXPECT_EQ(kept, zCPSFilter::GetParmHandle(0));
  }
  EXPECT_EQ("kept", SFakeHost::Text(kept));
  SFakeHost::Dispose(kept);
}
