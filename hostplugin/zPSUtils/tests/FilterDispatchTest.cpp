// The dispatch of the editor's selectors and the start of the core on the editor's memory.
#include <gtest/gtest.h>

#include <string>

#include "FakeHost.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {
// Records the handlers; its start answers what the test says and may leave the result.
class CRecordingFilter : public zCPSFilter {
 public:
  explicit CRecordingFilter(FilterRecord* record) : zCPSFilter(record) {}
  long DoStart() override {
    calls += "start ";
    if (startResult >= 0) SetResult(startResult);
    return startAnswer;
  }
  long DoFinish() override {
    calls += "finish ";
    return 0;
  }
  std::string calls;
  long startAnswer = 0;
  long startResult = -1;  // -1: the start leaves the result as the selector set it
};
}  // namespace

TEST(FilterDispatch, SelectorsReachTheirHandlers) {
  SFakeHost host;
  CRecordingFilter filter(&host.record);
  EXPECT_EQ(&filter, zCPSFilter::CurFilter());
  EXPECT_EQ(255, host.record.dummyPlaneValue);

  EXPECT_EQ(0, filter.Selector(kSelectorParameters));
  EXPECT_EQ(1, zCPSFilter::UseUI());
  EXPECT_EQ(0, filter.Selector(kSelectorPrepare));
  EXPECT_EQ(0x800000, host.record.bufferSpace);

  // A start that leaves the result at 1 finishes at once and answers 1.
  EXPECT_EQ(1, filter.Selector(kSelectorStart));
  EXPECT_EQ("start finish ", filter.calls);
  // About, continue and unknown selectors answer the result of the run.
  EXPECT_EQ(1, filter.Selector(kSelectorAbout));
  EXPECT_EQ(1, filter.Selector(kSelectorContinue));
  EXPECT_EQ(1, filter.Selector(17));
  EXPECT_EQ("start finish ", filter.calls);

  // A start that fails finishes at once and answers its own status.
  filter.calls.clear();
  filter.startAnswer = kHostMissingService;
  EXPECT_EQ(kHostMissingService, filter.Selector(kSelectorStart));
  EXPECT_EQ("start finish ", filter.calls);

  // A start that succeeds keeps the run alive until the finish selector.
  filter.calls.clear();
  filter.startAnswer = 0;
  filter.startResult = 0;
  EXPECT_EQ(0, filter.Selector(kSelectorStart));
  EXPECT_EQ("start ", filter.calls);
  EXPECT_EQ(0, filter.Selector(kSelectorFinish));
  EXPECT_EQ("start finish ", filter.calls);
}

// A run that ended in failure does not stop the next run at its first selectors.
TEST(FilterDispatch, PrepareBeginsAFreshRun) {
  SFakeHost host;
  CRecordingFilter filter(&host.record);
  zCPSFilter::SetResult(1);
  EXPECT_EQ(1, filter.Selector(kSelectorAbout));
  EXPECT_EQ(0, filter.Selector(kSelectorPrepare));
  zCPSFilter::SetResult(1);
  EXPECT_EQ(0, filter.Selector(kSelectorParameters));
}

TEST(FilterDispatch, ANullRecordIsHarmless) {
  CRecordingFilter filter(nullptr);
  EXPECT_EQ(0, filter.Selector(kSelectorPrepare));
  EXPECT_EQ(nullptr, zCPSFilter::GetOwnerWindow());
  EXPECT_EQ(0, zCPSFilter::TestAbort());
  EXPECT_EQ(kErrNotFound, zCPSFilter::AdvanceState());
  EXPECT_EQ(kErrNotFound, zCPSFilter::GetDocArea(nullptr, nullptr));
  EXPECT_EQ(nullptr, zCPSFilter::GetParmHandle(0));
  EXPECT_EQ(kErrNotFound, zCPSFilter::SetParmHandle(nullptr));
}

// Without the editor's buffer procedures the core cannot live on its memory.
TEST(FilterDispatch, StartWithoutBufferProcedures) {
  SFakeHost host;
  zCPSFilter withoutProcs(&host.record);
  EXPECT_EQ(kHostMissingService, withoutProcs.zCPSFilter::DoStart());
  zCPSFilter withoutRecord(nullptr);
  EXPECT_EQ(kHostMissingService, withoutRecord.zCPSFilter::DoStart());
}

TEST(FilterDispatch, EntryNamesAreBounded) {
  std::string longest(259, 'a');
  EXPECT_EQ(kErrNone, zCPSFilter::SetEntryName(longest.c_str()));
  EXPECT_EQ(longest, zCPSFilter::GetEntryName());
  std::string tooLong(260, 'b');
  EXPECT_EQ(kErrTooManyEntries, zCPSFilter::SetEntryName(tooLong.c_str()));
  EXPECT_STREQ("", zCPSFilter::GetEntryName());
  EXPECT_EQ(kErrNone, zCPSFilter::SetEntryName("QelvTint"));
  EXPECT_STREQ("QelvTint", zCPSFilter::GetEntryName());
}
