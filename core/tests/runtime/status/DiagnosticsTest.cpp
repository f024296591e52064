/*
 * Routes the diagnostics outlets (output text, prompt box and debug break) into a recorder, then
 * drives every notify, assert and verify form through them. The fixture saves and clears the
 * global silence flag and restores it, the outlets and err_ after each test, so tests share no
 * state. The cases check the text formats, which forms prompt or break, how the prompt answers
 * act, the ring of silenced lines and the cut of long texts.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/status/CorvixSys.h"
#include "core/runtime/status/Diagnostics.h"

namespace {

// Collects what each outlet received; answer is what the prompt outlet returns, IDYES by default.
struct Recorder {
  std::vector<std::string> outputs;
  std::vector<std::string> prompts;
  int breaks = 0;
  int answer = IDYES;
};
// A global, because the outlets are captureless lambdas with no other way to reach the fixture's
// recorder.
Recorder* recorder = nullptr;

class DiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder = &record;
    // Outlets are given in the order text output, prompt box, then debug break.
    SCorvixDiagnosticsOutlets outlets = {
        [](const char* text) { recorder->outputs.push_back(text); },
        [](const char* text, const char* caption) {
          EXPECT_STREQ("NOTIFICATION!", caption);
          recorder->prompts.push_back(text);
          return recorder->answer;
        },
        [] { ++recorder->breaks; }};
    CorvixSetDiagnosticsOutlets_(outlets);
    savedDontNotify = gCorvixDontNotify_;
    gCorvixDontNotify_ = 0;
  }
  void TearDown() override {
    // Null outlets are installed so that no later test calls into a recorder that is gone.
    CorvixSetDiagnosticsOutlets_(SCorvixDiagnosticsOutlets{nullptr, nullptr, nullptr});
    gCorvixDontNotify_ = savedDontNotify;
    err_ = 0;
    recorder = nullptr;
  }
  Recorder record;
  unsigned char savedDontNotify = 0;
};

}  // namespace

// The nine calls give nine outputs but only seven prompts, one for each notify form. The two "=="
// forms break without prompting, which accounts for the two breaks.
TEST_F(DiagnosticsTest, FormatsOfEveryForm) {
  err_ = -43;
  NotifyN_("a.c", 1, -5);
  NotifyU_("a.c", 2, 4000000000ul);
  NotifyH_("a.c", 3, 255);
  NotifyF_("a.c", 4, 1.5);
  NotifyR_("a.c", 5, "why");
  NotifyOS_("a.c", 6);
  Notify_("a.c", 7);
  AssertR_("b.c", 8, "because");
  VerifyOS_("b.c", 9);
  const char* expected[] = {
      "-- NotifyN: [a.c]-[1] - [-5]\r\n",       "-- NotifyU: [a.c]-[2] - [4000000000]\r\n",
      "-- NotifyH: [a.c]-[3] - [$FF]\r\n",      "-- NotifyF: [a.c]-[4] - [1.500000]\r\n",
      "-- NotifyR: [a.c]-[5] - [why]\r\n",      "-- NotifyOS: [a.c]-[6] - Code: [-43]\r\n",
      "-- Notify: [a.c]-[7]\r\n",               "== AssertR: [b.c]-[8] - [because]\r\n",
      "== VerifyOS: [b.c]-[9] - Code: [-43]\r\n",
  };
  ASSERT_EQ(9u, record.outputs.size());
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(expected[i], record.outputs[i]);
  EXPECT_EQ(7u, record.prompts.size());
  EXPECT_EQ("-- NotifyH: [a.c]-[3] - [$FF]\r\n\n[Continue: Yes]  [Debug: No]  [Ignore line 3 : Cancel]",
            record.prompts[2]);
  EXPECT_EQ(2, record.breaks);
}

TEST_F(DiagnosticsTest, SilenceFlagStopsNotificationsButNotAssertions) {
  // With the flag set, notifications write nothing, while the assertion still writes its text and
  // breaks.
  gCorvixDontNotify_ = 1;
  NotifyN_("a.c", 1, 5);
  EXPECT_TRUE(record.outputs.empty());
  Assert_("a.c", 2);
  EXPECT_EQ(1u, record.outputs.size());
  EXPECT_EQ(1, record.breaks);
}

TEST_F(DiagnosticsTest, SilentOsStatusesReportNothing) {
  // These statuses are silent for every OS form, so no output, prompt or break comes from them.
  for (long silent : {24L, 25L, 26L}) {
    err_ = silent;
    NotifyOS_("a.c", 1);
    AssertOS_("a.c", 2);
    VerifyOS_("a.c", 3);
  }
  EXPECT_TRUE(record.outputs.empty());
  err_ = 0;
  // Status 0 is still reported by AssertOS, with its code printed.
  AssertOS_("a.c", 4);
  EXPECT_EQ("== AssertOS: [a.c]-[4] - Code: [0]\r\n", record.outputs.at(0));
}

TEST_F(DiagnosticsTest, AnswersContinueBreakOrSilenceTheLine) {
  // Answering No breaks into the debugger.
  record.answer = IDNO;
  Notify_("no.c", 1);
  EXPECT_EQ(1, record.breaks);

  // Cancel silences the file and line pair. A repeat still writes output, so the outputs number 4
  // (one for each call) while the prompts number 3.
  record.answer = IDCANCEL;
  Notify_("silence.c", 10);
  Notify_("silence.c", 10);  // silenced: output only, no box
  Notify_("silence.c", 11);
  EXPECT_EQ(3u, record.prompts.size());
  EXPECT_EQ(4u, record.outputs.size());
}

TEST_F(DiagnosticsTest, TheRingForgetsTheOldestOfSixtyFiveLines) {
  record.answer = IDCANCEL;
  // Each of the 65 lines is prompted once and then silenced.
  for (unsigned long line = 1000; line < 1065; ++line) Notify_("ring.c", line);
  record.prompts.clear();
  // The last silenced line is still remembered.
  Notify_("ring.c", 1064);
  EXPECT_TRUE(record.prompts.empty());
  Notify_("ring.c", 1000);  // overwritten by the sixty-fifth
  EXPECT_EQ(1u, record.prompts.size());
}

TEST_F(DiagnosticsTest, LongTextsAreCutToTheBuffer) {
  std::string reason(1000, 'x');
  NotifyR_("a.c", 1, reason.c_str());
  ASSERT_EQ(1u, record.outputs.size());
  // A 1000-character reason is cut to 255 characters in all, and the cut text still ends with
  // CRLF.
  EXPECT_EQ(255u, record.outputs[0].size());
  EXPECT_EQ("\r\n", record.outputs[0].substr(253));
}
