// Undo and redo over snapshots of an effect, and the global recall slots in the persistent
// environment and in the shared "defaults.dat".
#include "filtershell/presets/zCPSEffectHistory.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/tests/support/ShellFixtures.h"
#include "testsupport/TempFolder.h"

namespace {

// Restores fail only at level 1 while failRestore is set, answering 13 there; every other level
// goes through the base class. Preview-level messages are counted in restarts, and MessageProc
// answers 0 to every message without passing it on.
class CRecordingEffect : public CValueEffect {
 public:
  long SetFromAttrDataLoop(unsigned long level, unsigned long index, char* text) override {
    if (level == 1 && failRestore) return 13;
    return CValueEffect::SetFromAttrDataLoop(level, index, text);
  }
  long MessageProc(zCCompMsg& message) override {
    if (message.msgType == kMsgPreviewLevel) ++restarts;
    return 0;
  }
  unsigned long InitialPreviewLevel() override { return 1; }
  bool failRestore = false;
  int restarts = 0;
};

// Counts the control updates; a restore that makes controls report a change pushes an undo,
// which must not be recorded while undoing.
class CCountingHistory : public zCPSEffectHistory {
 public:
  using zCPSEffectHistory::zCPSEffectHistory;
  int updates = 0;
  bool pushOnUpdate = false;

 protected:
  // With pushOnUpdate set, each control refresh during a restore calls PushUndo; UndoCount staying
  // at 3 after PopUndo shows the history ignores pushes made while it restores.
  void UpdateAllControls() override {
    ++updates;
    if (pushOnUpdate) PushUndo();
  }
};

class EffectHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.IsValid());
    // Both the persistent folder and the application folder point into the temporary folder, so
    // recall slots and defaults.dat are written only there.
    appl.persFolder = folder.Path();
    ASSERT_TRUE(appl.UseApplFolder(folder.Path()));
    preview.SetEffect(&effect);
    // The section is cut short: Section() answers the first 15 characters, "a canvas with a".
    history.SetSection("a canvas with a long name");
  }
  void Push(const std::string& value) {
    effect.value = value;
    ASSERT_EQ(kErrNone, history.PushUndo());
  }

  CTestFolder folder;
  CShellTestAppl appl;
  CRecordingEffect effect;
  zCProgressivePreview preview;
  // Members are built in declaration order, so preview exists before history takes it in its
  // constructor.
  CCountingHistory history{preview};
};

TEST_F(EffectHistory, UndoAndRedoWalkTheSnapshots) {
  EXPECT_STREQ("a canvas with a", history.Section());
  history.pushOnUpdate = true;
  Push("s0");
  EXPECT_EQ(kErrNone, history.PopUndo());  // only the first state: nothing to undo
  EXPECT_EQ("s0", effect.value);
  EXPECT_EQ(0, history.updates);
  Push("s1");
  Push("s2");
  EXPECT_EQ(3ul, history.UndoPosition());
  EXPECT_EQ(kErrNone, history.PushRedo());  // nothing to redo

  // From position 3 (s0, s1, s2), an undo restores s1 and moves to 2; the snapshot of s2 stays for
  // the redo.
  ASSERT_EQ(kErrNone, history.PopUndo());
  EXPECT_EQ("s1", effect.value);
  EXPECT_EQ(2ul, history.UndoPosition());
  EXPECT_EQ(3ul, history.UndoCount());  // nothing recorded while undoing
  EXPECT_EQ(1, history.updates);
  EXPECT_TRUE(effect.Flags() & zCPSEffect::kPreviewDirty);
  EXPECT_EQ(1ul, preview.Level());
  ASSERT_EQ(kErrNone, history.PushRedo());
  EXPECT_EQ("s2", effect.value);
  EXPECT_EQ(3ul, history.UndoPosition());

  ASSERT_EQ(kErrNone, history.PopUndo());
  Push("s3");  // drops s2
  // After undoing to s1, pushing s3 replaces what lay past position 2, leaving s0, s1 and s3.
  EXPECT_EQ(3ul, history.UndoCount());
  EXPECT_EQ(kErrNone, history.PushRedo());
  ASSERT_EQ(kErrNone, history.PopUndo());
  EXPECT_EQ("s1", effect.value);

  // A restore that fails at level 1 gives kErrFailedCreation and leaves the position at 2.
  effect.failRestore = true;
  EXPECT_EQ(kErrFailedCreation, history.PopUndo());
  EXPECT_EQ(2ul, history.UndoPosition());
  effect.failRestore = false;

  EXPECT_EQ(kErrNone, history.ClearUndo());
  EXPECT_EQ(0ul, history.UndoCount());
  EXPECT_EQ(0ul, history.UndoPosition());
}

// A history whose preview has no effect answers kErrNotFound from each of these calls, the recall
// slots included.
TEST_F(EffectHistory, WithoutAnEffectEverythingAnswersNotFound) {
  zCProgressivePreview empty;
  zCPSEffectHistory none(empty);
  EXPECT_EQ(kErrNotFound, none.PushUndo());
  EXPECT_EQ(kErrNotFound, none.PopUndo());
  EXPECT_EQ(kErrNotFound, none.PushRedo());
  EXPECT_EQ(kErrNotFound, none.SaveGlobalRecall(3));
  EXPECT_EQ(kErrNotFound, none.RestoreGlobalRecall(3));
}

TEST_F(EffectHistory, RecallSlots) {
  // Values written to appl.keyDown while saving slot 5; with neither of them held, that save
  // answers kErrNone but stores nothing.
  const unsigned long kShift = 0x10, kOption = 0x12;
  // Never stored: the not-found status and nothing changes.
  effect.value = "start";
  EXPECT_NE(kErrNone, history.RestoreGlobalRecall(3));
  EXPECT_EQ("start", effect.value);
  EXPECT_EQ(kErrNone, history.RestoreGlobalRecall(5));  // no "defaults.dat" at all: nothing happens
  EXPECT_EQ("start", effect.value);
  EXPECT_EQ(0ul, history.UndoPosition());

  effect.value = "three";
  // Slot 3 stores without any key held, while slot 5 stores only with kShift or kOption down; the
  // later kOption save overwrites the kShift one.
  ASSERT_EQ(kErrNone, history.SaveGlobalRecall(3));
  effect.value = "five without keys";
  ASSERT_EQ(kErrNone, history.SaveGlobalRecall(5));  // stores nothing
  EXPECT_FALSE(CTestFolder::Exists(folder / "vexaos\\data\\defaults.dat"));
  appl.keyDown = kShift;
  effect.value = "five";
  ASSERT_EQ(kErrNone, history.SaveGlobalRecall(5));
  appl.keyDown = kOption;
  effect.value = "five again";
  ASSERT_EQ(kErrNone, history.SaveGlobalRecall(5));
  appl.keyDown = 0;

  effect.value = "other";
  // Restoring a stored slot replaces the effect's value and marks its preview dirty.
  ASSERT_EQ(kErrNone, history.RestoreGlobalRecall(3));
  EXPECT_EQ("three", effect.value);
  EXPECT_EQ(1ul, history.UndoPosition());  // a recall records its state
  EXPECT_TRUE(effect.Flags() & zCPSEffect::kPreviewDirty);
  ASSERT_EQ(kErrNone, history.RestoreGlobalRecall(5));
  EXPECT_EQ("five again", effect.value);

  CCountingHistory other{preview};
  other.SetSection("another canvas");
  EXPECT_NE(kErrNone, other.RestoreGlobalRecall(5));  // the file is there, its slot is not

  // Clearing slot 3 makes its restore fail again and leave the value alone, while slot 5 still
  // restores the kOption text afterwards.
  EXPECT_EQ(kErrNone, history.ClearGlobalRecall(3));
  EXPECT_EQ(kErrNone, history.ClearGlobalRecall(5));  // the default slot stays
  effect.value = "kept";
  EXPECT_NE(kErrNone, history.RestoreGlobalRecall(3));
  EXPECT_EQ("kept", effect.value);
  ASSERT_EQ(kErrNone, history.RestoreGlobalRecall(5));
  EXPECT_EQ("five again", effect.value);
}

}  // namespace
