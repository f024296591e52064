// The progressive preview: level runs, the pacing of steps, shows and yields with a test clock,
// step failures and how often they are told, and finding the parameter server.
#include "filtershell/preview/zCProgressivePreview.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/runtime/status/CorvixStatus.h"
#include "core/imaging/Image.h"
#include "filtershell/tests/support/PreviewClock.h"
#include "filtershell/tests/support/ShellFixtures.h"
#include "hostplugin/zPSUtils/tests/FakeHost.h"

namespace {

// Collects every area passed to ShowChanged, so the tests can count and inspect what was shown.
class CCountingPreview : public zCProgressivePreview {
 public:
  std::vector<CiRect> shown;

 protected:
  void ShowChanged(const CiRect& area) override { shown.push_back(area); }
};

class ProgressivePreview : public ::testing::Test {
 protected:
  // Test clock starting at 1000; later tests advance CPreviewClock::now to drive the pacing and
  // the quiet interval.
  CPreviewClock clock{1000};
  void SetUp() override {
    preview.SetEffect(&effect);
  }
  // The effect's kPreviewDirty flag tells whether the preview still has work to run.
  bool Dirty() const { return effect.Flags() & zCPSEffect::kPreviewDirty; }

  CSteppingEffect effect;
  CCountingPreview preview;
};

// Restart hands the effect level 2. Each heartbeat then runs one step and moves down a level, so
// three beats record 2, 1, 0 and show three areas before the dirty flag clears. Setting the flag
// directly, without Restart, clears it in one beat and never sets a level on the effect.
TEST_F(ProgressivePreview, LevelsRunDownToZero) {
  ASSERT_EQ(kErrNone, preview.Restart());
  EXPECT_EQ(std::vector<intptr_t>({2}), effect.levels);
  for (int beat = 0; beat < 3; ++beat) {
    EXPECT_TRUE(Dirty());
    EXPECT_EQ(kErrNone, preview.PreviewHeartbeat(1, 1, 1));
  }
  EXPECT_FALSE(Dirty());
  EXPECT_EQ(std::vector<intptr_t>({2, 1, 0}), effect.levels);
  EXPECT_EQ(kErrNone, preview.PreviewHeartbeat(1, 1, 1));  // clean: nothing runs
  EXPECT_EQ(3, effect.steps);
  EXPECT_EQ(3u, preview.shown.size());

  CSteppingEffect first;
  CCountingPreview once;
  once.SetEffect(&first);
  first.SetFlags(zCPSEffect::kPreviewDirty);  // level 0 from the start
  EXPECT_EQ(kErrNone, once.PreviewHeartbeat(1, 1, 1));
  EXPECT_FALSE(first.Flags() & zCPSEffect::kPreviewDirty);
  EXPECT_TRUE(first.levels.empty());
}

// With 20 steps per level, step i changes rows i to i+1, so the last area reveals which steps it
// covers. (1, 5) merges steps 1 to 4, shown when the loop yields after 5 steps. With loop 0 only
// one step runs, with show 0 nothing is shown, and with yield 0 the whole level runs in one call.
TEST_F(ProgressivePreview, Pacing) {
  struct Case {
    unsigned char loop, show, yield;
    int steps;      // run by one call
    size_t shows;   // areas shown by it
    CiRect last;    // the last area shown
  } cases[] = {
      {1, 1, 1, 5, 2, CiRect(1, 0, 5, 10)},     // the first change at once, the rest when it yields
      {0, 1, 1, 1, 1, CiRect(0, 0, 1, 10)},     // one step
      {1, 0, 1, 5, 0, CiRect()},                // shows nothing
      {1, 1, 0, 20, 4, CiRect(19, 0, 20, 10)},  // the whole level: at once, every 9 ticks, at its end
  };
  for (const Case& c : cases) {
    CSteppingEffect stepping;
    stepping.stepsPerLevel = 20;
    CCountingPreview counting;
    counting.SetEffect(&stepping);
    stepping.SetFlags(zCPSEffect::kPreviewDirty);
    EXPECT_EQ(kErrNone, counting.PreviewHeartbeat(c.loop, c.show, c.yield));
    EXPECT_EQ(c.steps, stepping.steps) << int(c.loop) << int(c.show) << int(c.yield);
    ASSERT_EQ(c.shows, counting.shown.size()) << int(c.loop) << int(c.show) << int(c.yield);
    // Only top and bottom are compared, the rows each step touches.
    if (c.shows) {
      EXPECT_EQ(c.last.top, counting.shown.back().top);
      EXPECT_EQ(c.last.bottom, counting.shown.back().bottom);
    }
  }
}

// A failing step ends the run: the dirty flag and the pending dirty area are cleared, nothing is
// shown, and the heartbeat returns kErrOutOfMemory.
TEST_F(ProgressivePreview, FailuresStopTheRunAndAreToldAfterQuiet) {
  effect.failWith = 9;
  effect.SetFlags(zCPSEffect::kPreviewDirty);
  preview.Parms().dirty = CiRect(0, 0, 4, 4);
  EXPECT_EQ(kErrOutOfMemory, preview.PreviewHeartbeat(1, 1, 1));
  EXPECT_FALSE(Dirty());
  EXPECT_TRUE(preview.Parms().dirty.Empty());
  EXPECT_TRUE(preview.shown.empty());

  // ShouldTell allows the first report, then measures quiet from the last call. 179 ticks is
  // refused twice in a row even though 358 have passed since the report; only 180 ticks after the
  // last call allows it again.
  EXPECT_TRUE(preview.ShouldTell(9));
  CPreviewClock::now += 179;
  EXPECT_FALSE(preview.ShouldTell(9));  // too soon, but the quiet interval restarts
  CPreviewClock::now += 179;
  EXPECT_FALSE(preview.ShouldTell(9));
  CPreviewClock::now += 180;
  EXPECT_TRUE(preview.ShouldTell(9));
  EXPECT_FALSE(preview.ShouldTell(24));  // a cancel is never told
}

// Counts what the user is told.
class CTellingAppl : public CShellTestAppl {
 public:
  // Records each status the preview reports to the user, in order.
  void Tell(long status) override { told.push_back(status); }
  std::vector<long> told;
};

// A first argument of 0 (hidden) returns 0, and a second of 1 (modal dialog above) returns 1
// without stepping. Only a visible canvas with no dialog runs a step. Its failure is told once,
// and a second failure 10 ticks later stays quiet.
TEST_F(ProgressivePreview, CanvasHeartbeat) {
  CTellingAppl appl;
  effect.SetFlags(zCPSEffect::kPreviewDirty);
  EXPECT_EQ(0, preview.CanvasHeartbeat(0, 0));  // hidden: nothing at all
  EXPECT_EQ(1, preview.CanvasHeartbeat(1, 1));  // a modal dialog above: the UI beats, the preview waits
  EXPECT_EQ(0, effect.steps);
  effect.failWith = 9;
  EXPECT_EQ(1, preview.CanvasHeartbeat(1, 0));
  EXPECT_EQ(1, effect.steps);
  EXPECT_EQ(std::vector<long>({9}), appl.told);
  effect.SetFlags(zCPSEffect::kPreviewDirty);
  CPreviewClock::now += 10;
  preview.CanvasHeartbeat(1, 0);
  EXPECT_EQ(1u, appl.told.size());  // not again so soon
}

// ResetParmsFromHost takes the area from the host record when ownExtent is 0. When it is 1, it
// uses the whole 64 x 48 destination, as bottom 48, right 64. Either way the document size comes
// from the host, and pass restarts at 0.
TEST_F(ProgressivePreview, RecordFromTheEditor) {
  SFakeHost host;
  zCPSFilter filter(&host.record);
  CShellTestAppl appl;
  CImage dest(CImCreation(appl.SpoolEnv(), 64, 48), CImParms());
  preview.SetImages(&dest, nullptr);
  preview.Parms().pass = 7;
  struct Case {
    unsigned char ownExtent;
    CiRect area;
  } cases[] = {{0, CiRect(10, 20, 90, 180)}, {1, CiRect(0, 0, 48, 64)}};
  for (const Case& c : cases) {
    preview.ResetParmsFromHost(c.ownExtent);
    const SPreviewParms& p = preview.Parms();
    EXPECT_TRUE(p.area.top == c.area.top && p.area.left == c.area.left && p.area.bottom == c.area.bottom &&
                p.area.right == c.area.right);
    EXPECT_EQ(200, p.documentWidth);
    EXPECT_EQ(100, p.documentHeight);
    EXPECT_EQ(0, p.pass);
  }
  // PreviewRect centres a 64 x 48 rectangle in the given area. The area's centre is (110, 60), so
  // left is 110 - 32 = 78 and top is 60 - 24 = 36.
  CiRect r = zCProgressivePreview::PreviewRect(64, 48, CiRect(10, 10, 110, 210));
  EXPECT_TRUE(r.top == 36 && r.left == 78 && r.bottom == 84 && r.right == 142);
}

// With no effect set, the calls that need one return kErrNotFound, while the heartbeat returns
// kErrNone and does nothing. ParmRequest clears its out-parameter even on failure, overwriting the
// placeholder pointer.
TEST_F(ProgressivePreview, WithoutAnEffectOrATarget) {
  zCProgressivePreview empty;
  EXPECT_EQ(kErrNotFound, empty.SetEffectPrevLevel(1));
  EXPECT_EQ(kErrNotFound, empty.Restart());
  EXPECT_EQ(kErrNone, empty.PreviewHeartbeat(1, 1, 1));
  zCParm* parm = reinterpret_cast<zCParm*>(0x10);
  EXPECT_EQ(kErrNotFound, empty.ParmRequest(parm, (char*)"x"));
  EXPECT_EQ(nullptr, parm);
  EXPECT_EQ(kErrNotFound, empty.AddToParmServer(nullptr, (char*)"x", (char*)""));
}

// A target that answers 'geta' 'psrv' with its server, as the filter system does.
class CServerTarget : public CValueEffect {
 public:
  // Any other message is refused with 14; the server's address travels back in msgData, and asked
  // counts every message received.
  long MessageProc(zCCompMsg& message) override {
    ++asked;
    if (message.msgCode != kMsgGetAttribute || message.msgType != 'psrv' || message.msgClass != kFilterSysClass)
      return 14;
    message.msgData = reinterpret_cast<intptr_t>(&server);
    return 0;
  }
  zCParmServer server;
  int asked = 0;
};

// The server is asked for once and kept: several lookups leave asked at 1. A missing name yields a
// null parameter with kErrNone, and a heartbeat copies the server into the preview parameters.
TEST_F(ProgressivePreview, TheServerComesFromTheTargetOnce) {
  CServerTarget target;
  preview.SetMsgTarget(&target);
  EXPECT_EQ(&target.server, preview.ParmServer());
  CPlainParm* parm = new CPlainParm;
  ASSERT_EQ(kErrNone, preview.AddToParmServer(parm, (char*)"mask", (char*)""));
  zCParm* found = nullptr;
  ASSERT_EQ(kErrNone, preview.ParmRequest(found, (char*)"mask"));
  EXPECT_EQ(parm, found);
  ASSERT_EQ(kErrNone, preview.ParmRequest(found, (char*)"none"));
  EXPECT_EQ(nullptr, found);
  EXPECT_EQ(1, target.asked);
  effect.SetFlags(zCPSEffect::kPreviewDirty);
  preview.PreviewHeartbeat(0, 0, 0);
  EXPECT_EQ(&target.server, preview.Parms().server);
}

}  // namespace
