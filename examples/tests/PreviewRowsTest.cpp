// The sample effect's place in a preview level across heartbeats: the canvas gives every run of
// steps a fresh record, and a level longer than one heartbeat still finishes.
#include "examples/TintEffect/PreviewRows.h"

#include <gtest/gtest.h>

#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/preview/zCProgressivePreview.h"
#include "filtershell/tests/support/PreviewClock.h"
#include "filtershell/tests/support/ShellFixtures.h"

namespace {
// Steps of 16 rows over a 64-row image; every step takes longer than a heartbeat may run, so
// each heartbeat yields after one step.
class CBandEffect : public CValueEffect {
 public:
  long RenderPreviewStep(SPreviewParms* parms) override {
    CPreviewClock::now += 5;
    CiRect band;
    if (!rows.Next(10, 64, 16, band)) return 25;
    parms->dirty = band;
    tops.push_back(band.top);
    return rows.Finished(64) ? 25 : 0;
  }
  long MessageProc(zCCompMsg& message) override {
    if (message.msgCode == kMsgSetAttribute && message.msgType == kMsgPreviewLevel) rows.Restart();
    return 0;
  }
  CPreviewRows rows;
  std::vector<long> tops;
};

class PreviewRows : public ::testing::Test {
 protected:
  void SetUp() override { preview.SetEffect(&effect); }
  bool Dirty() const { return effect.Flags() & zCPSEffect::kPreviewDirty; }

  CPreviewClock clock{0};
  CBandEffect effect;
  zCProgressivePreview preview;
};
}  // namespace

TEST_F(PreviewRows, ALevelLongerThanAHeartbeatFinishes) {
  ASSERT_EQ(kErrNone, preview.Restart());
  for (int beat = 0; beat < 4; ++beat) {
    ASSERT_TRUE(Dirty()) << beat;
    EXPECT_EQ(kErrNone, preview.PreviewHeartbeat(1, 0, 1));
  }
  EXPECT_FALSE(Dirty());
  EXPECT_EQ(std::vector<long>({0, 16, 32, 48}), effect.tops);
}

TEST_F(PreviewRows, ANewLevelStartsAtTheTop) {
  ASSERT_EQ(kErrNone, preview.Restart());
  EXPECT_EQ(kErrNone, preview.PreviewHeartbeat(1, 0, 1));
  EXPECT_EQ(kErrNone, preview.PreviewHeartbeat(1, 0, 1));
  ASSERT_EQ(kErrNone, preview.Restart());  // a slider moved half way
  EXPECT_EQ(kErrNone, preview.PreviewHeartbeat(1, 0, 1));
  EXPECT_EQ(std::vector<long>({0, 16, 0}), effect.tops);

  CPreviewRows rows;  // and after the last band of a level
  CiRect band;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(rows.Next(10, 40, 16, band));
  EXPECT_EQ(32, band.top);
  EXPECT_EQ(40, band.bottom);
  EXPECT_TRUE(rows.Finished(40));
  ASSERT_TRUE(rows.Next(10, 40, 16, band));
  EXPECT_EQ(0, band.top);
  EXPECT_FALSE(rows.Next(10, 0, 16, band));
}
