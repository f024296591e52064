#include <gtest/gtest.h>

#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElSystem.h"
#include "elements/element/HoElement.h"
#include "elements/kinds/ColorElement.h"
#include "uicore/dialog/ModalDialog.h"
#include "uicore/tests/support/UICanvasFixture.h"

namespace {

const char kDialogGroup[] = "modal dialog";

// Each button with the answer it gives.
const struct {
  const char* button;
  long answer;
} kChoices[] = {{"OK", 0}, {"Cancel", kErrCancelled}};

// A dialog whose panel is made here instead of read from resources, on a clock of the test.
class CTestDialog : public zCModalDialog {
 public:
  CTestDialog() {
    CCoElement* panel = new CCoElement(CElemCreate(CiRect(40, 30, 240, 150), 1, 1, 0, "modal dialog", "", ""));
    for (const char* name : {"OK", "Cancel"})
      panel->AddDescendent(new CElement(CElemCreate(CiRect(10, 80, 90, 110), 1, 1, 0, name, "", kDialogGroup)), 10,
                           0);
    SetDialogElement(panel);
  }
  using zCModalDialog::Ask;
  unsigned long Now() const override { return clock; }
  unsigned long clock = 1000;
};

// A platform application that a test can mark as running, as the host's running loop does.
class CDialogPlatform : public CCanvasTestPlatform {
 public:
  void SetRunning(unsigned char on) { running = on; }
};

class ModalDialogTest : public UICanvasFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CanvasFixture::SetUp());
    delete platform;
    platform = dialogPlatform = new CDialogPlatform;
    ASSERT_TRUE(platform->IsValid());
    ASSERT_EQ(0, zCUICanvas::Initialize());
    host = new zCUICanvas(zCUIMsgSys::MsgSys(), zCUICanvas::kStylePopup);
    ASSERT_TRUE(ShowCanvas(host, C2iVector(20, 20), C2iVector(320, 240)));
  }
  void TearDown() override {
    delete host;
    UICanvasFixture::TearDown();
  }
  unsigned long HostTreeSize() const {
    return host->HoElement()->Descendency() ? host->HoElement()->Descendency()->Used() : 0;
  }
  static void PostSelected(const char* name, const char* group) {
    zCUIMsg msg(zCUIMsg::kSelected, name, "", group, zCUIMsg::kToEveryCanvas);
    ASSERT_EQ(kErrNone, zCUIMsgSys::MsgSys()->PostMsg(msg));
  }
  CDialogPlatform* dialogPlatform = nullptr;
  zCUICanvas* host = nullptr;
};

// Ends a nested loop that nothing else ended, after many passes, so that a question that would
// run on for ever fails its test instead of hanging it.
class CLoopRescue {
 public:
  CLoopRescue() {
    passes = 0;
    rescued = false;
    CAppl::Appl()->SubscribeToHCF(reinterpret_cast<intptr_t>(this), Beat);
  }
  ~CLoopRescue() { CAppl::Appl()->RemoveFromHCF(reinterpret_cast<intptr_t>(this)); }
  CLoopRescue(const CLoopRescue&) = delete;
  CLoopRescue& operator=(const CLoopRescue&) = delete;
  static bool rescued;

 private:
  static long Beat(intptr_t, const CCFEntryParms*, CCFEntryData*) {
    if (++passes == 500) {
      rescued = true;
      CAppl::Appl()->StopNested();
    }
    return 0;
  }
  static int passes;
};
bool CLoopRescue::rescued = false;
int CLoopRescue::passes = 0;

// Runs work from the application's queue once the question's loop runs.
void Later(long (*work)(CCFEntryParms&)) { ASSERT_EQ(0, CAppl::Appl()->PostToASQ(work, CCFEntryParms())); }

zCUICanvas* gHost = nullptr;

TEST_F(ModalDialogTest, TheChosenButtonGivesTheAnswerAndThePanelGoes) {
  for (const auto& c : kChoices) {
    SCOPED_TRACE(c.button);
    const unsigned long modality = zCUICanvas::CurModality();
    CTestDialog dialog;
    // A selection of another canvas's group is not the dialog's and must not end it.
    PostSelected("OK", "another canvas");
    PostSelected(c.button, kDialogGroup);
    EXPECT_EQ(c.answer, dialog.Ask(host));
    EXPECT_EQ(c.answer == 0, dialog.Accepted() == 1);
    EXPECT_EQ(0ul, HostTreeSize());
    EXPECT_EQ(nullptr, host->EmbeddedCanvas());
    EXPECT_EQ(nullptr, dialog.DialogElement());
    EXPECT_EQ(modality, zCUICanvas::CurModality());
  }
}

// The question ends as if cancelled when what it depends on goes: the application stops running,
// the host canvas is deleted, or the host's tree with the panel in it is destroyed.
TEST_F(ModalDialogTest, TheQuestionEndsWhenTheApplicationOrTheHostGoes) {
  struct Case {
    const char* what;
    long (*work)(CCFEntryParms&);
    bool hostLives;
  } const cases[] = {
      {"the application stops", [](CCFEntryParms&) -> long { CAppl::Appl()->Stop(); return 0; }, true},
      {"the host's tree is destroyed", [](CCFEntryParms&) -> long { return gHost->HoElement()->DestroyDescendents(); },
       true},
      {"the host canvas is deleted", [](CCFEntryParms&) -> long {
         delete gHost;
         gHost = nullptr;
         return 0;
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const unsigned long modality = zCUICanvas::CurModality();
    dialogPlatform->SetRunning(1);
    gHost = host;
    {
      CTestDialog dialog;
      CLoopRescue rescue;
      Later(c.work);
      EXPECT_EQ(kErrCancelled, dialog.Ask(host));
      EXPECT_FALSE(CLoopRescue::rescued) << "the question ran on";
      EXPECT_EQ(nullptr, dialog.Host());
      EXPECT_EQ(nullptr, dialog.DialogElement());
      EXPECT_EQ(modality, zCUICanvas::CurModality());
    }
    dialogPlatform->SetRunning(0);
    if (!c.hostLives) {
      host = new zCUICanvas(zCUIMsgSys::MsgSys(), zCUICanvas::kStylePopup);
      ASSERT_TRUE(ShowCanvas(host, C2iVector(20, 20), C2iVector(320, 240)));
      continue;
    }
    EXPECT_EQ(nullptr, host->EmbeddedCanvas());
    EXPECT_EQ(0ul, HostTreeSize());
  }
}

// The panel's heartbeat runs at the canvas's interval; a failure is told only when the error
// interval has passed since the failure before it.
TEST_F(ModalDialogTest, HeartbeatsKeepTheirIntervalAndFailuresAreToldOncePerInterval) {
  CTestDialog dialog;
  ASSERT_EQ(0, dialog.AttachToCanvas(host));
  ASSERT_EQ(0, dialog.Prepare());
  dialog.SetHBMinDelay(10);
  static int beats = 0;
  beats = 0;
  dialog.DialogElement()->SetWanted(kWantsHeartbeat, 1);
  dialog.DialogElement()->SetHeartbeatProcedure([](CElement*, const C2iVector&) -> long {
    ++beats;
    return kErrInvalidFormat;
  });
  struct Step {
    unsigned long clock;
    int beats;    // heartbeats of the panel so far
    size_t told;  // failures told so far
  } const steps[] = {{2000, 1, 1}, {2005, 1, 1}, {2010, 2, 1}, {2100, 3, 1}, {2200, 4, 1}, {2390, 5, 2}, {2400, 6, 2}};
  boxes().clear();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.clock);
    dialog.clock = s.clock;
    EXPECT_EQ(0, dialog.Heartbeat());
    EXPECT_EQ(s.beats, beats);
    EXPECT_EQ(s.told, boxes().size());
  }
  dialog.DetachFromCanvas();
}

TEST_F(ModalDialogTest, PreparedPanelIsInFrontOfTheHostsTree) {
  host->HoElement()->AddDescendent(new CElement(CElemCreate(CiRect(0, 0, 100, 100), 1, 1, 0, "below", "", "")), 10,
                                   0);
  CTestDialog dialog;
  ASSERT_EQ(kErrNone, dialog.AttachToCanvas(host));
  EXPECT_EQ(&dialog, host->EmbeddedCanvas());
  EXPECT_EQ(1, dialog.Visible());
  ASSERT_EQ(kErrNone, dialog.Prepare());
  EXPECT_EQ(host->HoElement(), dialog.DialogElement()->Parent());
  EXPECT_EQ(2ul, HostTreeSize());
  EXPECT_EQ(kErrNone, dialog.DetachFromCanvas());
  EXPECT_EQ(1ul, HostTreeSize());
  EXPECT_EQ(nullptr, host->EmbeddedCanvas());
  EXPECT_EQ(0, dialog.Visible());  // its own window is never shown
}

// Without a host the panel cannot be shown: Cancel's answer and nothing modal.
TEST_F(ModalDialogTest, APanelThatCannotBeShownAnswersCancel) {
  const unsigned long modality = zCUICanvas::CurModality();
  CTestDialog dialog;
  EXPECT_EQ(kErrCancelled, dialog.Ask(nullptr));
  EXPECT_EQ(modality, zCUICanvas::CurModality());
  EXPECT_EQ(nullptr, dialog.Host());
}

TEST_F(ModalDialogTest, OtherSelectionsAndClosedGatesAreNotChoices) {
  CTestDialog dialog;
  ASSERT_EQ(kErrNone, dialog.AttachToCanvas(host));
  ASSERT_EQ(kErrNone, dialog.Prepare());
  zCUIMsg ok(zCUIMsg::kSelected, "OK", "", kDialogGroup, zCUIMsg::kNoFlags);
  EXPECT_EQ(kErrNone, dialog.DispatchSelected(&ok, 0));
  zCUIMsg other(zCUIMsg::kSelected, "question", "", kDialogGroup, zCUIMsg::kNoFlags);
  EXPECT_EQ(kErrNone, dialog.DispatchSelected(&other, 1));
  EXPECT_EQ(host, dialog.Host());
  EXPECT_EQ(0, dialog.Accepted());
}

TEST_F(ModalDialogTest, KeysAreIgnoredUnderAnotherModality) {
  CTestDialog dialog;
  ASSERT_EQ(kErrNone, dialog.AttachToCanvas(host));
  ASSERT_EQ(kErrNone, dialog.Prepare());
  dialog.BeginModal();
  dialog.DialogElement()->SetKeyProcedure([](CElement*, CElement*&, CPlatformData&) -> long { return 77; });
  CPlatformData event(nullptr, WM_KEYDOWN, VK_RETURN, 0, 0);
  EXPECT_EQ(77, dialog.HandleKeyDown(&event));  // under its own modality the key is offered
  CAppl::Appl()->BeginModality();  // someone else's modal state above the dialog's
  const long keys = dialog.HandleKeyDown(&event);
  CAppl::Appl()->EndModality();
  EXPECT_EQ(0, keys);
  dialog.EndModal();
}

// An environment given by the caller stays open; a panel missing from it is the search's status.
TEST_F(ModalDialogTest, AMissingPanelIsReportedAndTheCallersEnvStaysOpen) {
  CResourceEnv* env = Open("empty.dat");
  ASSERT_NE(nullptr, env);
  char question[] = "Really?";
  const long status = zCModalDialog::OKCancelDialog(question, host, env);
  EXPECT_NE(kErrNone, status);
  EXPECT_NE(kErrCancelled, status);
  EXPECT_EQ(nullptr, host->EmbeddedCanvas());
  EXPECT_TRUE(env->IsValid());
  Close(env);
}

// The whole question over the "modaldialog.dat" the build writes into the shared data folder.
TEST_F(ModalDialogTest, TheSharedDataFileAsksTheQuestion) {
  for (const auto& c : kChoices) {
    SCOPED_TRACE(c.button);
    char question[] = "Replace the preset?";
    PostSelected(c.button, kDialogGroup);
    EXPECT_EQ(c.answer, zCModalDialog::OKCancelDialog(question, host, nullptr))
        << "vexaos\\data\\modaldialog.dat beside the tests";
    EXPECT_EQ(0ul, HostTreeSize());
    EXPECT_EQ(nullptr, host->EmbeddedCanvas());
  }
}

}  // namespace
