#include <gtest/gtest.h>

#include <string>
#include <vector>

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

const unsigned long kPanelRed = 0xFF0000ul;  // as the window's pixels read back

// A dialog whose panel, a red block at top 40, left 30, is made here instead of read from
// resources, on a clock of the test.
class CTestDialog : public zCModalDialog {
 public:
  CTestDialog() {
    CCoElement* panel = new CCoElement(CElemCreate(CiRect(40, 30, 240, 150), 1, 1, 0, "modal dialog", "", ""));
    panel->SetFillColor(CImVector(0xFF000000ul | kPanelRed), 0);
    panel->SetSolidFill(1, 0);
    panel->SetFillLayer(0, 0);
    panel->SetWanted(kWantsRender, 1);
    panel->EnableBlitter(0);  // drawn from a cache of its own, as a panel from the resources is
    for (const char* name : {"OK", "Cancel"})
      panel->AddDescendent(new CElement(CElemCreate(CiRect(10, 80, 90, 110), 1, 1, 0, name, "", kDialogGroup)), 10,
                           0);
    SetDialogElement(panel);
  }
  using zCModalDialog::Ask;
  unsigned long Now() const override { return clock; }
  unsigned long clock = 1000;
};

std::string RectText(const CiRect& r) {
  return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
         std::to_string(r.right);
}

// A host canvas that records the areas it invalidates and repaints.
class CRecordingHost : public zCUICanvas {
 public:
  CRecordingHost() : zCUICanvas(zCUIMsgSys::MsgSys(), kStylePopup) {}
  void Invalidate(const CiRect* area) override {
    invalidated.push_back(area ? RectText(*area) : "all");
    zCUICanvas::Invalidate(area);
  }
  unsigned char Repaint(const CiRect* area) override {
    repainted.push_back(area ? RectText(*area) : "all");
    return zCUICanvas::Repaint(area);
  }
  std::vector<std::string> invalidated, repainted;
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
    host = new CRecordingHost;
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
  // How many pixels of area in the host's window show the panel's red, once pending paints ran.
  size_t RedPixels(const CiRect& area) {
    Pump();
    size_t red = 0;
    for (unsigned long pixel : ReadPixels(host->DestWindow(), area)) red += pixel == kPanelRed;
    return red;
  }
  CDialogPlatform* dialogPlatform = nullptr;
  CRecordingHost* host = nullptr;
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
// the host canvas is deleted, or the host's tree with the panel in it is destroyed. A host shown
// inside an outer canvas (the host link) puts the panel into the outer canvas's root, whose
// window is invalidated; when that host is deleted, the panel leaves the outer canvas too.
TEST_F(ModalDialogTest, TheQuestionEndsWhenTheApplicationOrTheHostGoes) {
  struct Case {
    const char* what;
    long (*work)(CCFEntryParms&);
    bool hostLives;  // the fixture's host (the outer canvas of a linked host)
    bool linked;     // the question is asked over a canvas shown inside the fixture's host
  } const cases[] = {
      {"the application stops", [](CCFEntryParms&) -> long { CAppl::Appl()->Stop(); return 0; }, true, false},
      {"the host's tree is destroyed", [](CCFEntryParms&) -> long { return gHost->HoElement()->DestroyDescendents(); },
       true, false},
      {"the host canvas is deleted", [](CCFEntryParms&) -> long {
         delete gHost;
         gHost = nullptr;
         return 0;
       }, false, false},
      {"a host behind a host link is deleted", [](CCFEntryParms&) -> long {
         delete gHost;
         gHost = nullptr;
         return 0;
       }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const unsigned long modality = zCUICanvas::CurModality();
    dialogPlatform->SetRunning(1);
    gHost = host;
    if (c.linked) {
      gHost = new zCUICanvas(zCUIMsgSys::MsgSys(), zCUICanvas::kStylePopup);
      gHost->SetHostCanvas(host);
    }
    host->invalidated.clear();
    {
      CTestDialog dialog;
      CLoopRescue rescue;
      Later(c.work);
      EXPECT_EQ(kErrCancelled, dialog.Ask(gHost ? gHost : host));
      EXPECT_FALSE(CLoopRescue::rescued) << "the question ran on";
      if (c.linked) {
        ASSERT_FALSE(host->invalidated.empty());
        EXPECT_EQ(RectText(CiRect(40, 30, 240, 150)), host->invalidated[0]);
      }
      EXPECT_EQ(nullptr, dialog.Host());
      EXPECT_EQ(nullptr, dialog.DialogElement());
      EXPECT_EQ(modality, zCUICanvas::CurModality());
    }
    dialogPlatform->SetRunning(0);
    if (!c.hostLives) {
      host = new CRecordingHost;
      ASSERT_TRUE(ShowCanvas(host, C2iVector(20, 20), C2iVector(320, 240)));
      continue;
    }
    EXPECT_EQ(nullptr, host->EmbeddedCanvas());
    EXPECT_EQ(0ul, HostTreeSize());
  }
}

zCUICanvas* gSecondHost = nullptr;
long gSecondAnswer = 0;
int gModalPasses = 0;

long StopApplication(CCFEntryParms&) {
  CAppl::Appl()->Stop();
  return 0;
}

// The owner of a modal loop ends it on its third pass.
long ModalOwnerBeat(intptr_t, const CCFEntryParms*, CCFEntryData*) {
  if (CAppl::Appl()->Nesting() == 2 && ++gModalPasses == 3) CAppl::Appl()->StopNested();
  return 0;
}

// The application stops while another nested loop runs above the question: that loop runs on
// until its own end, and then the question ends too.
TEST_F(ModalDialogTest, AStopUnderAnotherNestedLoopEndsTheQuestionAfterIt) {
  struct Case {
    const char* what;
    long (*work)(CCFEntryParms&);
    long secondAnswer;  // of the second question (-1: none)
    int modalPasses;    // of the modal loop
  } const cases[] = {
      {"a second question on another canvas", [](CCFEntryParms&) -> long {
         Later(StopApplication);
         CTestDialog second;
         gSecondAnswer = second.Ask(gSecondHost);
         return 0;
       }, kErrCancelled, 0},
      {"a modal loop", [](CCFEntryParms&) -> long {
         Later(StopApplication);
         CAppl::Appl()->SubscribeToHCF(reinterpret_cast<intptr_t>(&gModalPasses), ModalOwnerBeat);
         CAppl::Appl()->RunModal(0, 0);
         CAppl::Appl()->RemoveFromHCF(reinterpret_cast<intptr_t>(&gModalPasses));
         return 0;
       }, -1, 3},
  };
  gSecondHost = new CRecordingHost;
  ASSERT_TRUE(ShowCanvas(gSecondHost, C2iVector(360, 20), C2iVector(320, 240)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const unsigned long modality = zCUICanvas::CurModality();
    gSecondAnswer = -1;
    gModalPasses = 0;
    dialogPlatform->SetRunning(1);
    {
      CTestDialog dialog;
      CLoopRescue rescue;
      Later(c.work);
      EXPECT_EQ(kErrCancelled, dialog.Ask(host));
      EXPECT_FALSE(CLoopRescue::rescued) << "the question ran on";
      EXPECT_EQ(0ul, HostTreeSize());
      EXPECT_EQ(modality, zCUICanvas::CurModality());
    }
    dialogPlatform->SetRunning(0);
    EXPECT_EQ(c.secondAnswer, gSecondAnswer);
    EXPECT_EQ(c.modalPasses, gModalPasses) << "the modal loop ends when its owner ends it";
  }
  delete gSecondHost;
  gSecondHost = nullptr;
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

// The panel is drawn, invalidated and redrawn at its place in the root, top 40, left 30: all of
// it shows after Prepare, and none of it stays after DetachFromCanvas.
TEST_F(ModalDialogTest, ThePanelShowsAndGoesAtItsPlaceInTheRoot) {
  const CiRect client(0, 0, 240, 320), panel(40, 30, 240, 150);
  const size_t panelPixels = (size_t)panel.Width() * (size_t)panel.Height();
  CTestDialog dialog;
  ASSERT_EQ(0u, RedPixels(client));
  host->invalidated.clear();
  ASSERT_EQ(kErrNone, dialog.AttachToCanvas(host));
  ASSERT_EQ(kErrNone, dialog.Prepare());
  EXPECT_EQ(std::vector<std::string>{RectText(panel)}, host->invalidated);
  EXPECT_EQ(panelPixels, RedPixels(panel));
  EXPECT_EQ(panelPixels, RedPixels(client));
  host->repainted.clear();
  EXPECT_EQ(kErrNone, dialog.DetachFromCanvas());
  EXPECT_EQ(std::vector<std::string>{RectText(panel)}, host->repainted);
  EXPECT_EQ(0u, RedPixels(client));
}

// The panel gets the pointer in its own coordinates, on the application's heartbeat and on a
// press in the host's window: the host at (20, 20) on the desktop, the panel at left 30, top 40
// in the root that holds it, also when the dialog's host is shown inside that canvas.
TEST_F(ModalDialogTest, ThePanelGetsThePointerInItsOwnCoordinates) {
  static C2iVector beatAt, pressAt;
  const struct {
    const char* what;
    bool linked;
  } cases[] = {{"a host", false}, {"a host shown inside the canvas", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zCUICanvas* inner = nullptr;
    if (c.linked) {
      inner = new zCUICanvas(zCUIMsgSys::MsgSys(), zCUICanvas::kStylePopup);
      inner->SetHostCanvas(host);
    }
    {
      CTestDialog dialog;
      ASSERT_EQ(0, dialog.AttachToCanvas(inner ? inner : host));
      ASSERT_EQ(0, dialog.Prepare());
      CElement* panel = dialog.DialogElement();
      panel->SetWanted(kWantsHeartbeat, 1);
      panel->SetWanted(kWantsButton, 1);
      panel->SetHeartbeatProcedure([](CElement*, const C2iVector& point) -> long {
        beatAt = point;
        return 0;
      });
      panel->SetButtonProcedure([](CElement* element, CElement*& target, const C2iVector& point,
                                   CPlatformData&) -> long {
        pressAt = point;
        target = element;
        return 0;
      });
      beatAt = pressAt = C2iVector(-1, -1);
      platform->SetPointerLoc(C2iVector(20 + 30 + 7, 20 + 40 + 5), 0);
      ASSERT_EQ(57, platform->PointerLoc().x) << "the pointer did not move";
      dialog.clock += 1000;
      CAppl::Appl()->Heartbeat(0, 0, 0);  // the application's beat reaches the dialog's canvas
      EXPECT_EQ(7, beatAt.x);
      EXPECT_EQ(5, beatAt.y);
      if (!c.linked) {  // the host hands its presses to the dialog, its embedded canvas
        ASSERT_TRUE(PostMessageA(host->DestWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30 + 7, 40 + 5)));
        Pump();
        EXPECT_EQ(7, pressAt.x);
        EXPECT_EQ(5, pressAt.y);
      }
      dialog.DetachFromCanvas();
    }
    delete inner;
  }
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
