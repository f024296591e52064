// The canvas's presets: the "last" preset through the paths text, the preset manager's messages
// and engagements, and what the manager's report does.
#include "filtershell/presets/zCPSPresets.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "components/zPlatformUtils/ResEnvUtils.h"
#include "core/imaging/Image.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/tests/support/FakeComponents.h"
#include "filtershell/tests/support/ShellFixtures.h"
#include "testsupport/ResTestSupport.h"
#include "testsupport/TempFolder.h"

namespace {

// Exposes ResFixture's Put so tests can write resources into the canvas's environment.
struct CResources : ResFixture {
  using ResFixture::Put;
};

// Records the data of each preview-level message it gets, so a test can count restarts, and starts
// the preview at level 3.
class CReportEffect : public CValueEffect {
 public:
  long MessageProc(zCCompMsg& message) override {
    if (message.msgType == kMsgPreviewLevel) levels.push_back(message.msgData);
    return 0;
  }
  unsigned long InitialPreviewLevel() override { return 3; }
  std::vector<intptr_t> levels;
};

class CCountingPresets : public zCPSPresets {
 public:
  using zCPSPresets::zCPSPresets;
  // Counts each call and checks that it receives the manager the presets hold; the answer set in
  // preOpenAnswer is returned, and a nonzero one stops the engagement.
  long PreOpenPresets(zCCompMsg& message, zCComponent* manager) override {
    ++preOpens;
    EXPECT_EQ(Manager(), manager);
    EXPECT_EQ('prev', message.msgType);  // the record in use
    return preOpenAnswer;
  }
  int preOpens = 0, forced = 0, updated = 0;
  long preOpenAnswer = 0;

 protected:
  // ForceUpdate and UpdateAllControls only count, so the report test can see which of them ran.
  void ForceUpdate() override { ++forced; }
  void UpdateAllControls() override { ++updated; }
};

class Presets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.IsValid());
    appl.persFolder = folder.Path();
    ASSERT_TRUE(appl.UseApplFolder(folder.Path()));
    // A fresh read-write canvas.res resource environment, which TearDown deletes.
    ASSERT_EQ(kErrNone, zCResEnvUtils::CreateData(env, (char*)"canvas.res", CFile::kPermReadWrite));
    CFakeComponents::Reset();
    preview.SetEffect(&effect);
    // The canvas name and the 0x1234 value reappear in the messages to the manager, the value as
    // 'uica' data.
    presets.SetCanvas(env, "pscanvas", 0x1234);
    presets.SetPreviewImage(&previewImage);
  }
  void TearDown() override { delete env; }
  void AddPaths() {
    // Text resource 1, "preset pathnames": the first string names the last-preset file, the second
    // is the preset folder.
    ASSERT_TRUE(CResources::Put(env, "ixtx", 1, "preset pathnames", IxTextBlock(0, {"tint last.qel", "C:\\presets"})));
  }

  CTestFolder folder;
  CShellTestAppl appl;
  CResourceEnv* env = nullptr;
  CImage previewImage{CImCreation(appl.SpoolEnv(), 4, 3), CImParms()};
  CReportEffect effect;
  zCProgressivePreview preview;
  zCPSEffectHistory history{preview};
  CCountingPresets presets{preview, history};
};

TEST_F(Presets, EngagingLoadsTheManagerOnceAndConfiguresItEveryTime) {
  AddPaths();
  ASSERT_EQ(kErrNone, presets.EngagePresetManager());
  ASSERT_EQ(kErrNone, presets.EngagePresetManager());
  // Two engagements create one manager and ask the loader once, yet send the six attributes twice
  // and call PreOpenPresets twice.
  EXPECT_EQ(1, CFakeComponents::created);
  EXPECT_EQ(1, CFakeComponents::alive);  // held by the canvas
  EXPECT_EQ("comp", CFakeComponents::Attributes("cldr"));
  EXPECT_EQ("zCPresetManager", CFakeComponents::seen[0].text);
  EXPECT_EQ("targ pfsp comp acnv prev bmod targ pfsp comp acnv prev bmod", CFakeComponents::Attributes("zCPresetManager"));
  // In order: the canvas name, the folder from the paths text, the effect's address as 'comp'
  // data, the canvas value, then the preview image.
  EXPECT_EQ("pscanvas", CFakeComponents::seen[1].text);
  EXPECT_EQ("C:\\presets", CFakeComponents::seen[2].text);
  EXPECT_EQ(reinterpret_cast<intptr_t>(&effect), CFakeComponents::seen[3].data);
  EXPECT_EQ('comp', CFakeComponents::seen[3].dataType);
  EXPECT_EQ(0x1234, CFakeComponents::seen[4].data);
  EXPECT_EQ('uica', CFakeComponents::seen[4].dataType);
  EXPECT_EQ('cimg', CFakeComponents::seen[5].dataType);
  EXPECT_EQ(2, presets.preOpens);
}

TEST_F(Presets, EngagementStopsAtTheFirstRefusal) {
  presets.preOpenAnswer = 17;
  // A nonzero PreOpenPresets answer becomes kErrInUse and stops before 'bmod'.
  EXPECT_EQ(kErrInUse, presets.EngagePresetManager());
  EXPECT_EQ("targ pfsp comp acnv prev", CFakeComponents::Attributes("zCPresetManager"));
  EXPECT_EQ("", CFakeComponents::seen[2].text);  // no paths: an empty folder

  CFakeComponents::Reset();
  // A failing 'comp' attribute gives kErrUnexpectedType and stops there.
  CFakeComponents::answers['comp'] = 14;
  presets.preOpenAnswer = 0;
  EXPECT_EQ(kErrUnexpectedType, presets.EngagePresetManager());
  EXPECT_EQ("targ pfsp comp", CFakeComponents::Attributes("zCPresetManager"));
  EXPECT_EQ(0, CFakeComponents::created);  // the manager stayed

  zCProgressivePreview none;
  CCountingPresets without(none, history);
  // With no effect in the preview, nothing can be engaged: kErrNotFound.
  EXPECT_EQ(kErrNotFound, without.EngagePresetManager());

  CFakeComponents::Reset();  // a canvas without a preview stops before 'prev'
  presets.SetPreviewImage(nullptr);
  EXPECT_EQ(kErrNotFound, presets.EngagePresetManager());
  EXPECT_EQ("targ pfsp comp acnv", CFakeComponents::Attributes("zCPresetManager"));
}

// In every case forced is 1. With the nothing flag clear, an effect gets one restart and one undo
// snapshot and its preview is marked dirty, and controls are refreshed when the controls flag is
// set; with it set, only the forced update happens.
TEST_F(Presets, TheManagersReport) {
  struct Case {
    unsigned char nothing, controls, withEffect;
    int levels, updates;
    unsigned long undo;
    bool dirty;
  } cases[] = {
      {1, 1, 1, 0, 0, 0, false},  // only a refresh
      {0, 1, 1, 1, 1, 1, true},
      {0, 0, 1, 1, 0, 1, true},
      {0, 1, 0, 0, 1, 0, false},  // no effect: no snapshot, no restart
  };
  for (const Case& c : cases) {
    CReportEffect reported;
    zCProgressivePreview engine;
    if (c.withEffect) engine.SetEffect(&reported);
    zCPSEffectHistory undo(engine);
    CCountingPresets report(engine, undo);
    EXPECT_EQ(kErrNone, report.PostApplyPreset(c.nothing, c.controls));
    EXPECT_EQ(1, report.forced);
    EXPECT_EQ(c.levels, (int)reported.levels.size());
    EXPECT_EQ(c.updates, report.updated);
    EXPECT_EQ(c.undo, undo.UndoPosition());
    EXPECT_EQ(c.dirty, (reported.Flags() & zCPSEffect::kPreviewDirty) != 0);
  }
}

TEST_F(Presets, LastPresetRoundTrip) {
  effect.value = "remembered";
  // The third argument 0 saves and 1 loads; without the paths text the save succeeds and writes no
  // file.
  EXPECT_EQ(kErrNone, zCPSPresets::DefLoadSavePreset(&effect, env, 0));  // no paths: nothing written
  EXPECT_FALSE(CTestFolder::Exists(folder / "tint last.qel"));
  AddPaths();
  ASSERT_EQ(kErrNone, zCPSPresets::DefLoadSavePreset(&effect, env, 0));
  // With paths, the save writes the file named by the first string into the temporary folder.
  EXPECT_TRUE(CTestFolder::Exists(folder / "tint last.qel"));
  effect.value = "changed";
  // Loading brings back the saved text over the changed value.
  ASSERT_EQ(kErrNone, zCPSPresets::DefLoadSavePreset(&effect, env, 1));
  EXPECT_EQ("remembered", effect.value);

  char folderText[zCPSPresets::kPathSize] = "untouched";
  // GetPresetDirectory copies the second string of the paths text.
  EXPECT_EQ(kErrNone, presets.GetPresetDirectory(folderText));
  EXPECT_STREQ("C:\\presets", folderText);
  // A module without that string answers the string's failure.
  EXPECT_NE(kErrNone,
            zCPSPresets::DefLoadSavePreset(&effect, reinterpret_cast<intptr_t>(GetModuleHandleA(nullptr)), 4711, 1));
}

}  // namespace
