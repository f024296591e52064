// The application's life cycle, loops, key processing, lists and queue, with a headless test
// application (no windows): every start-up and release step records itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/application/Appl.h"
#include "core/application/Modality.h"
#include "core/application/Progress.h"
#include "core/application/ReceiverData.h"
#include "core/application/Timer.h"
#include "core/runtime/files/FileSpec.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestAppl.h"

namespace {

class CStepAppl : public CTestAppl {
 public:
  std::vector<std::string> steps;
  std::string failAt;  // the start-up step that stops the application
  int passes = 0;
  int passesBeforeStop = 0;  // the loop stops itself after this many passes (0: at once)

  void Step(const char* name) {
    steps.push_back(name);
    if (failAt == name) StopNow();
  }
  void BeginEnvironmentsLoc() override { Step("BeginEnvironmentsLoc"); }
  void EndEnvironmentsLoc() override { Step("EndEnvironmentsLoc"); }
  void CreateEnvironments(const CFileSp*, const CFileSp*, const CFileSp*) override { Step("CreateEnvironments"); }
  void DestroyEnvironments() override { Step("DestroyEnvironments"); }
  void CreateCover() override { Step("CreateCover"); }
  void DestroyCover() override { Step("DestroyCover"); }
  void SetupResEnv(const CFileSp*) override { Step("SetupResEnv"); }
  void ReleaseResEnv() override { Step("ReleaseResEnv"); }
  void SetupCodeFragments(const char*) override { Step("SetupCodeFragments"); }
  void ReleaseCodeFragments() override { Step("ReleaseCodeFragments"); }
  void StartingExtras() override { Step("StartingExtras"); }
  void FinishingExtras() override { Step("FinishingExtras"); }
  void RunBegin() override { Step("RunBegin"); }
  void RunEnd() override { Step("RunEnd"); }
  void RunningLoop() override {
    ++passes;
    CAppl::RunningLoop();
    if (passes >= passesBeforeStop) StopNow();
  }
  using CAppl::PointerHeart;
};

const std::vector<std::string> kReleaseSteps = {"RunEnd",         "FinishingExtras",     "ReleaseCodeFragments",
                                                "ReleaseResEnv",  "DestroyCover",        "DestroyEnvironments",
                                                "EndEnvironmentsLoc"};

// A start-up step that stops the application skips the later steps and the loop; every release
// step still runs, in reverse order.
TEST(ApplLifeCycle, AFailingStepStopsTheRestAndEveryReleaseRuns) {
  const std::vector<std::string> startSteps = {"CreateEnvironments", "CreateCover",    "SetupResEnv",
                                               "SetupCodeFragments", "StartingExtras", "RunBegin"};
  for (size_t failing = 0; failing <= startSteps.size(); ++failing) {
    CStepAppl appl;
    if (failing < startSteps.size()) appl.failAt = startSteps[failing];
    appl.Run();
    std::vector<std::string> expected = {"BeginEnvironmentsLoc"};
    for (size_t i = 0; i < startSteps.size() && i <= failing; ++i) expected.push_back(startSteps[i]);
    expected.insert(expected.end(), kReleaseSteps.begin(), kReleaseSteps.end());
    EXPECT_EQ(expected, appl.steps) << "failing at " << failing;
    EXPECT_EQ(failing < startSteps.size() ? 0 : 1, appl.passes) << "failing at " << failing;
    EXPECT_FALSE(appl.IsRunning());
    EXPECT_FALSE(appl.InRunningLoop());
  }
}

// The real steps, without anything to release, release nothing and report nothing.
TEST(ApplLifeCycle, ReleasingMissingObjectsDoesNothing) {
  CTestAppl appl;
  appl.RunEnd();
  appl.ReleaseCodeFragments();
  appl.ReleaseResEnv();
  appl.DestroyCover();
  appl.DestroyEnvironments();
  appl.EndEnvironmentsLoc();
  EXPECT_EQ(nullptr, appl.FragmentSys());
  EXPECT_EQ(nullptr, appl.ResEnv());
  EXPECT_EQ(nullptr, appl.SpoolEnv());
  EXPECT_FALSE(appl.Covered());
  EXPECT_TRUE(appl.messages.empty());
}

class CResEnvStepAppl : public CTestAppl {
 public:
  long resolveStatus = 0;
  std::string folder;
  std::vector<std::string> asked;
  long ResolveApplRelative(char* const path, CFileSp& out) override {
    asked.push_back(path);
    if (resolveStatus) return resolveStatus;
    return CFileSp::ResolveRelativeTo(folder.c_str(), path, out);
  }
};

// The data path is asked first and the fallback only when the data path cannot be resolved;
// resolving does not test that the file exists.
TEST(ApplLifeCycle, DefaultResourceEnvironmentFailuresAreToldAndStop) {
  CTestFolder folder;
  // Directly, without the cover step: the data path is asked first, the fallback only when
  // the data path cannot be resolved.
  CResEnvStepAppl appl;
  appl.folder = folder.Path();
  appl.SetupResEnv(nullptr);
  EXPECT_EQ(std::vector<std::string>{"vexaos\\data\\system.dat"}, appl.asked);
  ASSERT_EQ(1u, appl.messages.size());
  EXPECT_EQ("The default corvix application resource environment could not be found.", appl.messages[0]);
  CResEnvStepAppl failing;
  failing.resolveStatus = -120;
  failing.SetupResEnv(nullptr);
  EXPECT_EQ((std::vector<std::string>{"vexaos\\data\\system.dat", "vexaos\\system.dat"}), failing.asked);
  EXPECT_EQ("The default corvix application resource environment could not be found.", failing.messages.at(0));
  CResEnvStepAppl other;
  other.resolveStatus = 16;
  other.SetupResEnv(nullptr);
  EXPECT_EQ("Error (code 16) while locating the default corvix application resource environment.",
            other.messages.at(0));
  CResEnvStepAppl noEnv;
  noEnv.SetupCodeFragments(nullptr);
  EXPECT_EQ("The default corvix fragment system cannot be created (no resource environment).", noEnv.messages.at(0));
}

// Progress is reported from the start: the application runs the default progress thread unless
// somebody else already does.
TEST(ApplLifeCycle, TheApplicationRunsTheProgressThreadWhenNobodyDoes) {
  unsigned char running = CProgress::ThreadListenersCF() != nullptr;
  {
    CTestAppl appl;
    ASSERT_NE(nullptr, CProgress::ThreadListenersCF());
    CProgress outer(4, "outer", 0);
    EXPECT_EQ(0u, (unsigned long)CProgress::ActiveLevel());
  }
  EXPECT_EQ(running, CProgress::ThreadListenersCF() != nullptr);
}

TEST(ApplLifeCycle, StopInRunBeginRunsNoPass) {
  CStepAppl appl;
  appl.failAt = "RunBegin";
  appl.Run();
  EXPECT_EQ(0, appl.passes);
}

// Nested loops end only through StopNested, and only the innermost; StopNow ends Run's loop
// after the nested loop has returned.
class CNestedAppl : public CStepAppl {
 public:
  std::vector<std::string> trace;
  int depthSeen = 0;
};

long NestingHeartbeat(intptr_t identity, const CCFEntryParms* message, CCFEntryData*) {
  CNestedAppl* appl = reinterpret_cast<CNestedAppl*>(identity);
  long pulse = (long)message->Par0();
  if (pulse == 1) {
    appl->trace.push_back("outer nested begins");
    appl->RunNested();
    appl->trace.push_back("outer nested ended at depth " + std::to_string(appl->Nesting()));
  } else if (pulse == 2) {
    appl->trace.push_back("inner nested begins");
    appl->RunNested();
    appl->trace.push_back("inner nested ended at depth " + std::to_string(appl->Nesting()));
  } else if (pulse == 3) {
    appl->StopNow();  // does not end a nested loop
  } else if (pulse == 5) {
    appl->StopNested();  // the inner one
  } else if (pulse == 7) {
    appl->StopNested();  // the outer one
  }
  return 0;
}

TEST(ApplLifeCycle, NestedLoopsEndOnlyThroughStopNestedInnermostFirst) {
  CNestedAppl appl;
  appl.passesBeforeStop = 1000;
  ASSERT_TRUE(appl.SubscribeToHCF(reinterpret_cast<intptr_t>(&appl), NestingHeartbeat));
  appl.Run();
  std::vector<std::string> expected = {"outer nested begins", "inner nested begins", "inner nested ended at depth 1",
                                       "outer nested ended at depth 0"};
  EXPECT_EQ(expected, appl.trace);
  EXPECT_EQ(7u, appl.HBCurrentPulse());  // the outer loop ended after the nested ones returned
  EXPECT_EQ(0u, appl.Nesting());
}

// A stop by depth ends only the loop at that depth: a loop above it runs on until it is stopped
// itself, and the marked loop ends as soon as control is back in it. Depths that no loop has are
// ignored.
struct SDepthStop {
  const char* what;
  long (*at3)(CNestedAppl&);  // at pulse 3, inside the inner loop
  long (*at6)(CNestedAppl&);  // at pulse 6
  long (*at8)(CNestedAppl&);  // at pulse 8
  const char* trace;          // where each loop ended, by pulse
};

const SDepthStop* gDepthStop = nullptr;

long DepthStopHeartbeat(intptr_t identity, const CCFEntryParms* message, CCFEntryData*) {
  CNestedAppl* appl = reinterpret_cast<CNestedAppl*>(identity);
  const long pulse = (long)message->Par0();
  if (pulse == 1 || pulse == 2) {
    appl->RunNested();
    appl->trace.push_back((pulse == 1 ? "outer@" : "inner@") + std::to_string(appl->HBCurrentPulse()));
    if (pulse == 1) appl->StopNow();
  } else if (pulse == 3 && gDepthStop->at3) {
    gDepthStop->at3(*appl);
  } else if (pulse == 6 && gDepthStop->at6) {
    gDepthStop->at6(*appl);
  } else if (pulse == 8 && gDepthStop->at8) {
    gDepthStop->at8(*appl);
  } else if (pulse >= 50) {
    appl->StopNested();  // a loop that a lost stop left running ends here, and the test fails
  }
  return 0;
}

TEST(ApplLifeCycle, AStopByDepthEndsOnlyThatNestedLoop) {
  const SDepthStop cases[] = {
      {"the outer loop under the inner one", [](CNestedAppl& a) -> long { a.StopNestedAt(1); return 0; },
       [](CNestedAppl& a) -> long { a.StopNested(); return 0; }, nullptr, "inner@6 outer@6"},
      {"the inner loop by its depth", [](CNestedAppl& a) -> long { a.StopNestedAt(2); return 0; },
       [](CNestedAppl& a) -> long { a.StopNestedAt(1); return 0; }, nullptr, "inner@3 outer@6"},
      {"depths that no loop has",
       [](CNestedAppl& a) -> long {
         a.StopNestedAt(0);
         a.StopNestedAt(3);
         return 0;
       },
       [](CNestedAppl& a) -> long { a.StopNested(); return 0; }, [](CNestedAppl& a) -> long { a.StopNested(); return 0; },
       "inner@6 outer@8"},
  };
  for (const SDepthStop& c : cases) {
    SCOPED_TRACE(c.what);
    gDepthStop = &c;
    CNestedAppl appl;
    appl.passesBeforeStop = 1000;
    ASSERT_TRUE(appl.SubscribeToHCF(reinterpret_cast<intptr_t>(&appl), DepthStopHeartbeat));
    appl.Run();
    std::string trace;
    for (const std::string& t : appl.trace) trace += (trace.empty() ? "" : " ") + t;
    EXPECT_EQ(c.trace, trace);
    EXPECT_EQ(0u, appl.Nesting());
  }
}

// A modal loop is one more modality level with the pointer shown, ready and the system's as
// asked; StopNested ends it and every pointer state comes back.
class CModalAppl : public CStepAppl {
 public:
  unsigned char showPointer = 0, systemPointer = 0;
  std::string inside, after;
  std::vector<long> modalityHeard;  // the depth before each change, as a receiver heard it
  std::string State() {
    return "m" + std::to_string(Modality()) + " n" + std::to_string(Nesting()) + " h" +
           std::to_string(PointerHidden()) + " b" + std::to_string(PointerBusy()) + " s" +
           std::to_string(PointerSystem());
  }
};

long ModalHeartbeat(intptr_t identity, const CCFEntryParms* message, CCFEntryData*) {
  CModalAppl* appl = reinterpret_cast<CModalAppl*>(identity);
  if (message->Par0() == 1) {
    appl->RunModal(appl->showPointer, appl->systemPointer);
    appl->after = appl->State();
    appl->StopNow();
  } else if (message->Par0() == 2) {
    appl->inside = appl->State();
    appl->StopNested();
  }
  return 0;
}

long ModalityReceiver(intptr_t identity, const CCFEntryParms* message, CCFEntryData*) {
  if (message->Value() != kEvModality) return 0;
  CReceiverData* data = reinterpret_cast<CReceiverData*>(message->Par0());
  reinterpret_cast<CModalAppl*>(identity)->modalityHeard.push_back((long)data->Message0());
  return 0;
}

TEST(ApplLifeCycle, RunModalIsOneModalityLevelWithThePointerAsAsked) {
  struct SCase {
    unsigned char showPointer, systemPointer, hidden, busy, system;
    const char* inside;
    const char* after;
  } cases[] = {
      {1, 1, 1, 1, 0, "m1 n1 h0 b0 s1", "m0 n0 h1 b1 s0"},
      {0, 0, 1, 1, 0, "m1 n1 h1 b0 s0", "m0 n0 h1 b1 s0"},
      {1, 1, 0, 0, 1, "m1 n1 h0 b0 s1", "m0 n0 h0 b0 s1"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.inside);
    CModalAppl appl;
    appl.passesBeforeStop = 1000;
    appl.showPointer = c.showPointer;
    appl.systemPointer = c.systemPointer;
    if (c.hidden) appl.HidePointer();
    if (c.busy) appl.SetPointerBusy();
    if (c.system) appl.BeginPointerSys();
    const intptr_t id = reinterpret_cast<intptr_t>(&appl);
    ASSERT_TRUE(appl.SubscribeToHCF(id, ModalHeartbeat));
    ASSERT_TRUE(appl.SubscribeToRCF(id, ModalityReceiver, 0));
    appl.Run();
    EXPECT_EQ(c.inside, appl.inside);
    EXPECT_EQ(c.after, appl.after);
    EXPECT_EQ((std::vector<long>{0, 1}), appl.modalityHeard);
  }
}

// A key record with the modifiers and codes set by the test.
class CKeyRecord : public CReceiverData {
 public:
  unsigned char shift = 0, control = 0, option = 0;
  unsigned long charCode = 0, keyCode = 0;
  unsigned char ShiftWasDown() const override { return shift; }
  unsigned char ControlWasDown() const override { return control; }
  unsigned char CommandWasDown() const override { return control; }
  unsigned char OptionWasDown() const override { return option; }
  unsigned long CharCode() const override { return charCode; }
  unsigned long KeyCode() const override { return keyCode; }
};

class CKeyAppl : public CTestAppl {
 public:
  int stops = 0;
  void Stop() override {
    ++stops;
    CTestAppl::Stop();
  }
};

TEST(ApplLifeCycle, DefaultKeyProcessing) {
  struct SCase {
    const char* what;
    unsigned char shift, control, option;
    unsigned long charCode, keyCode;
    long answer;
    int stops;
    unsigned char menuBarShown;
  } cases[] = {
      {"Control+Q key", 0, 1, 0, 'Q', 'Q', 26, 1, 0},
      {"Control+q character", 0, 1, 0, 'q', 0, 26, 1, 0},
      {"Control+F2 key (0x71 = 'q')", 0, 1, 0, 0x71, 0x71, 0, 0, 0},
      {"Q without Control", 0, 0, 0, 'Q', 'Q', 0, 0, 0},
      {"Shift+Space toggles the menu bar", 1, 0, 0, ' ', ' ', 26, 0, 1},
      {"Control+Space toggles the cover", 0, 1, 0, ' ', ' ', 26, 0, 0},
      {"Shift+Control+Space", 1, 1, 0, ' ', ' ', 0, 0, 0},
      {"Alt+Space", 0, 0, 1, ' ', 0, 0, 0, 0},
  };
  for (const SCase& c : cases) {
    CKeyAppl appl;
    appl.HideMenuBar();
    CKeyRecord key;
    key.shift = c.shift, key.control = c.control, key.option = c.option;
    key.charCode = c.charCode, key.keyCode = c.keyCode;
    EXPECT_EQ(c.answer, appl.DefaultKeyProcessing(key)) << c.what;
    EXPECT_EQ(c.stops, appl.stops) << c.what;
    EXPECT_EQ(c.menuBarShown, !appl.MenuBarHidden()) << c.what;
  }
}

}  // namespace
