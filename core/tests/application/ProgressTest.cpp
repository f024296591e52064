// Progress levels: positions of nested levels, the limits of Advance, the events the listeners
// hear, and levels made without the default thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/runtime/status/CorvixStatus.h"
#include "core/application/Progress.h"
#include "testsupport/ChildProcess.h"

namespace {

std::vector<long> events;
long answerToAdvance = 0;

// Only kAdvanced gets the set answer back; every other event answers 0. The tests expect a nonzero
// answer to make Advance return kErrCancelled.
long RecordEvent(intptr_t, const CCFEntryParms* message, CCFEntryData*) {
  events.push_back(message->Value());
  return message->Value() == CProgress::kAdvanced ? answerToAdvance : 0;
}

class ProgressTest : public ::testing::Test {
 protected:
  // Each test starts with an empty record, and listener answers are reset so that a cancelling
  // test cannot affect the next one.
  void SetUp() override {
    events.clear();
    answerToAdvance = 0;
    // The first argument acts as the level stack's capacity: the child test sets 2 and dies on its
    // third level.
    ASSERT_TRUE(CProgress::InitializeDefaultThread(64, CDynParms(4, 4)));
    // The listener is subscribed under identity 7; ListenersCanLeave removes it by that same
    // number.
    ASSERT_TRUE(CProgress::SubscribeToTLCF(7, RecordEvent));
  }
  // The default thread has to be gone after each test, because ProgressWithoutThread asserts that
  // no thread is active.
  void TearDown() override { EXPECT_TRUE(CProgress::TerminateDefaultThread()); }
};

// Worked numbers: the outer level has 4 steps, so one step is 0.25. The inner level at 1 of 2 adds
// half of the next outer step, 0.5 × 0.25, which gives 0.375. When the inner level ends, that
// outer step counts as done, so the outer level reads 0.5.
TEST_F(ProgressTest, NestedLevelsShareTheOuterStep) {
  CProgress outer(4, nullptr, 0);
  outer.Advance(nullptr, 1);
  EXPECT_FLOAT_EQ(0.25f, outer.Position());
  {
    CProgress inner(2, nullptr, 0);
    EXPECT_EQ(1ul, inner.Level());
    EXPECT_EQ(1ul, CProgress::ActiveLevel());
    EXPECT_EQ(&inner, CProgress::Get(1));
    inner.Advance(nullptr, 1);
    EXPECT_FLOAT_EQ(0.5f, inner.Position());
    EXPECT_FLOAT_EQ(0.375f, outer.Position());
    EXPECT_FLOAT_EQ(0.375f, CProgress::ThreadPosition());
  }
  EXPECT_EQ(0ul, CProgress::ActiveLevel());
  EXPECT_EQ(nullptr, CProgress::Get(1));
  EXPECT_FLOAT_EQ(0.5f, outer.Position());  // the inner level completed the current step
}

// A level made with 0 steps counts as 1. Advancing by 10 on a 3-step level stops at 3, and once a
// level is complete, Advance sends no more events.
TEST_F(ProgressTest, AdvanceStaysWithinTheExpectedSteps) {
  CProgress none(0, nullptr, 0);
  EXPECT_EQ(1ul, none.ExpectedSteps());
  CProgress level(3, nullptr, 0);
  EXPECT_EQ(kErrNone, level.Advance(nullptr, 0));
  EXPECT_EQ(0ul, level.CompletedSteps());
  level.Advance(nullptr, 10);
  EXPECT_EQ(3ul, level.CompletedSteps());
  EXPECT_EQ(0ul, level.LeftoverSteps());
  EXPECT_FLOAT_EQ(1.0f, level.Position());
  events.clear();
  EXPECT_EQ(kErrNone, level.Advance(nullptr, 1));  // complete: nothing more happens
  EXPECT_TRUE(events.empty());
}

TEST_F(ProgressTest, ListenersHearEveryChangeInOrder) {
  {
    CProgress outer(2, "outer", 1);
    {
      CProgress inner(2, nullptr, 0);
      inner.Advance(nullptr, 1);
    }
  }
  // The kAdvanced that follows inner's own is heard when inner's destructor completes its outer
  // step.
  const std::vector<long> expected = {
      CProgress::kOutermostBegins, CProgress::kLevelBegins, CProgress::kMessageChanged,
      CProgress::kBecameCancellable,                                  // outer made
      CProgress::kLevelBegins, CProgress::kBecameNotCancellable,      // inner made
      CProgress::kAdvanced,                                           // inner advanced
      CProgress::kAdvanced, CProgress::kLevelEnds,                    // inner completed and ended
      CProgress::kAdvanced, CProgress::kLevelEnds, CProgress::kOutermostEnds};
  EXPECT_EQ(expected, events);
  EXPECT_FALSE(CProgress::ThreadActive());
}

TEST_F(ProgressTest, ListenerAnswerStopsTheOperation) {
  // A third argument of 1 makes the level cancellable. After the refused step, AdvanceAll still
  // completes all 5 steps.
  CProgress level(5, nullptr, 1);
  answerToAdvance = 24;
  EXPECT_EQ(kErrCancelled, level.Advance(nullptr, 1));
  answerToAdvance = 0;
  EXPECT_EQ(kErrNone, level.AdvanceAll(nullptr));
  EXPECT_EQ(5ul, level.CompletedSteps());
}

// The 80 characters are cut to 63. A null message changes nothing and sends no event.
TEST_F(ProgressTest, MessagesAreCutTo63Characters) {
  const std::string longText(80, 'm');
  CProgress level(1, longText.c_str(), 0);
  EXPECT_EQ(std::string(63, 'm'), level.Message());
  events.clear();
  EXPECT_EQ(kErrNone, level.SetMessage(nullptr));
  EXPECT_TRUE(events.empty());
  level.SetMessage("next");
  EXPECT_STREQ("next", level.Message());
  EXPECT_EQ(std::vector<long>{CProgress::kMessageChanged}, events);
}

TEST_F(ProgressTest, ListenersCanLeave) {
  EXPECT_TRUE(CProgress::IsTLCFSubscriber(7));
  EXPECT_TRUE(CProgress::RemoveFromTLCF(7));
  EXPECT_FALSE(CProgress::IsTLCFSubscriber(7));
  CProgress level(1, nullptr, 0);
  EXPECT_TRUE(events.empty());
}

// With no default thread, levels do not nest. Each one is level 0 and moves only on its own
// Advance, Get finds nothing, and the thread position stays 0.
TEST(ProgressWithoutThread, LevelsCountOnTheirOwn) {
  ASSERT_FALSE(CProgress::ThreadActive());
  CProgress outer(4, "alone", 0);
  CProgress inner(2, nullptr, 0);
  EXPECT_EQ(0ul, inner.Level());
  inner.Advance(nullptr, 1);
  EXPECT_FLOAT_EQ(0.5f, inner.Position());
  EXPECT_FLOAT_EQ(0.0f, outer.Position());
  outer.Advance(nullptr, 2);
  EXPECT_FLOAT_EQ(0.5f, outer.Position());
  EXPECT_EQ(nullptr, CProgress::Get(0));
  EXPECT_EQ(0.0f, CProgress::ThreadPosition());
}

// A level beyond the stack's capacity is fatal; it runs in a child copy of this program.
const char kProgressChildVariable[] = "QELV_PROGRESS_CHILD";

// The DISABLED_ prefix keeps this out of normal runs, and it skips unless started as the child
// with the variable set. With capacity 2, the third level is the fatal one.
TEST(ProgressStack, DISABLED_ChildNestsTooDeeply) {
  if (!IsChildTest(kProgressChildVariable)) GTEST_SKIP();
  ASSERT_TRUE(CProgress::InitializeDefaultThread(2, CDynParms(4, 4)));
  CProgress first(1, nullptr, 0);
  CProgress second(1, nullptr, 0);
  CProgress third(1, nullptr, 0);  // ends the program
}

TEST(ProgressStack, TooManyLevelsEndTheProgram) {
  // The child is run by its full test name, and the check is only that it exits with the fatal
  // exit code.
  EXPECT_EQ((DWORD)kCorvixFatalityExitCode, RunChildTest("ProgressStack.DISABLED_ChildNestsTooDeeply", kProgressChildVariable));
}

}  // namespace
