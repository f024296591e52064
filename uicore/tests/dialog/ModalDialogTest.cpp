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

// A dialog whose panel is made here instead of read from resources.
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
};

class ModalDialogTest : public UICanvasFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UICanvasFixture::SetUp());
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
  zCUICanvas* host = nullptr;
};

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
