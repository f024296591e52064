// One road through a real UI canvas on the virtual display: two base panels made from resource
// files, a slider dragged on the first, a memory dot assigned and recalled on the second, and the
// modal question over the canvas answered by a press on "OK" or "Cancel". Presses are window
// messages posted to the canvas; the drag's polling loop takes its steps from the scripted input.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "components/zPlatformUtils/ResEnvUtils.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElSystem.h"
#include "elements/element/HoElement.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/TextElement.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/dialog/ModalDialog.h"
#include "uicore/messages/UIMsgSys.h"
#include "uicore/panels/BasePanel.h"
#include "uicore/procs/DiElement.h"
#include "uicore/tests/panels/MemdotsPanelTree.h"
#include "uicore/tests/support/ScriptedInput.h"
#include "uicore/tests/support/UICanvasFixture.h"

namespace {

const char kCanvasName[] = "Scenario";
const char kSliderClass[] = "slider panel";
const char kDotClass[] = "dot panel";
const char kDialogGroup[] = "modal dialog";

// The canvas of an effect: it logs every UI message that reaches it ("<type> <sender>"), keeps
// the slider positions that tracking reports and hands selections to the panel of their class.
class CScenarioCanvas : public zCUICanvas {
 public:
  CScenarioCanvas() : zCUICanvas(zCUIMsgSys::MsgSys(), kStylePopup) {}
  const char* CanvasName() const override { return kCanvasName; }
  long Dispatch(zCUIMsg* msg) override {
    static const char* const kTypes[] = {"selected", "begin", "track", "end", "active"};
    const long type = msg ? (long)msg->MsgType() : -1;
    if (type >= 0 && type < 5) log.push_back(std::string(kTypes[type]) + " " + msg->IDName());
    return zCUICanvas::Dispatch(msg);
  }
  long DispatchTracking(zCUIMsg* msg, unsigned char) override {
    if (msg->XY0().x == 1) reals.push_back(msg->RealXY().x);
    return 0;
  }
  long DispatchSelected(zCUIMsg* msg, unsigned char gate) override {
    for (CMemdotHookPanel* panel : panels)
      if (panel && msg->ClassEqual(panel->MsgClass())) return panel->ProcessMessage(msg);
    return zCUICanvas::DispatchSelected(msg, gate);
  }
  std::vector<std::string> log;
  std::vector<float> reals;
  CMemdotHookPanel* panels[2] = {};
};

// The question panel from the shared "modaldialog.dat". Its plain buttons take the notifying
// press procedure here, as an effect's resources name it through the library's code fragment.
class CSharedDialog : public zCModalDialog {
 public:
  using zCModalDialog::Ask;
  CElement* Button(const char* name) {
    CElement* found = nullptr;
    if (!DialogElement() || static_cast<CElement*>(DialogElement())->FindByPathName(name, found)) return nullptr;
    return found;
  }
};

// Stops a dialog that a missed press left open: its Cancel comes from a timer of the loop.
class CDialogWatchdog {
 public:
  CDialogWatchdog() : timer(SetTimer(nullptr, 0, 5000, Fire)) { fired = false; }
  ~CDialogWatchdog() { KillTimer(nullptr, timer); }
  CDialogWatchdog(const CDialogWatchdog&) = delete;
  CDialogWatchdog& operator=(const CDialogWatchdog&) = delete;
  static bool fired;

 private:
  static void CALLBACK Fire(HWND, UINT, UINT_PTR, DWORD) {
    fired = true;
    zCUIMsg cancel(zCUIMsg::kSelected, zCUICanvas::CancelName(), "", kDialogGroup, zCUIMsg::kToEveryCanvas);
    zCUIMsgSys::MsgSys()->PostMsg(cancel);
  }
  UINT_PTR timer;
};
bool CDialogWatchdog::fired = false;

class TwoPanelScenarioTest : public UICanvasFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UICanvasFixture::SetUp());
    canvas = new CScenarioCanvas;
    ASSERT_TRUE(ShowCanvas(canvas, C2iVector(0, 0), C2iVector(700, 460)));
    canvas->HoElement()->Show(1);
    panelEnv = OpenBuiltData("uicore_sliderpanel.dat", "sliderpanel.dat");
    ASSERT_TRUE(panelEnv && panelEnv->IsValid());
    dotEnv = Open("memdots.dat");
    ASSERT_TRUE(dotEnv->IsValid());
    ASSERT_TRUE(CMemdotRecords::Write(dotEnv));
  }
  void TearDown() override {
    if (canvas) canvas->ClearActivatable();
    for (CMemdotHookPanel* p : panels) delete p;
    delete canvas;
    UICanvasFixture::TearDown();
  }
  // Panel i from the record "panel", its root at left, with sliderCount sliders.
  CMemdotHookPanel* MakePanel(int i, const char* cls, long left, unsigned long sliderCount) {
    CElement* root = nullptr;
    EXPECT_EQ(kErrNone, CElement::CreateFromRes(root, *panelEnv, "panel"));
    if (!root) return nullptr;
    EXPECT_EQ(kErrNone, canvas->HoElement()->AddDescendent(root, 10, 0));
    EXPECT_EQ(kErrNone, root->SetLocation(C2iVector(left, 20), 0));
    panels[i] = new CMemdotHookPanel;
    panels[i]->SetMessageParms(kCanvasName, cls);
    EXPECT_EQ(kErrNone, panels[i]->Setup(root, sliderCount, 0));
    canvas->panels[i] = panels[i];
    EXPECT_EQ(kErrNone, canvas->AddToActivatable(panels[i]));
    return panels[i];
  }
  static CElement* Find(CElement* parent, const char* name) {
    CElement* found = nullptr;
    return parent && !parent->FindByPathName(name, found) ? found : nullptr;
  }
  // A press and release posted to the canvas's window at a point of its client area.
  void PostClick(const C2iVector& client) {
    PostMessageA(canvas->DestWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    PostMessageA(canvas->DestWindow(), WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  }
  // The same at a desktop point, then the queues run.
  void Click(const C2iVector& desktop) {
    PostClick(canvas->CorvixDesktopToLocal(desktop));
    Pump();
    platform->ProcessASQ();  // posted UI messages come through the application's queue
  }
  unsigned long TreeSize() const {
    return canvas->HoElement()->Descendency() ? canvas->HoElement()->Descendency()->Used() : 0;
  }

  CScenarioCanvas* canvas = nullptr;
  CMemdotHookPanel* panels[2] = {};
  CResourceEnv* panelEnv = nullptr;
  CResourceEnv* dotEnv = nullptr;
};

TEST_F(TwoPanelScenarioTest, DragASliderRecallADotAndAnswerTheQuestion) {
  CScriptedInput input;
  CMemdotHookPanel* sliders = MakePanel(0, kSliderClass, 20, 2);
  CMemdotHookPanel* dots = MakePanel(1, kDotClass, 300, 0);
  ASSERT_TRUE(sliders && dots);
  ASSERT_EQ(2ul, sliders->SliderCount());
  ASSERT_EQ(kErrNone, dots->SetupMemdots(dotEnv));
  ASSERT_NE(nullptr, dots->MemdotsElement());
  Pump();

  // The slider: its arrow drags through the registered knob procedure, its label band 12 high.
  CTxElement* slider = sliders->Slider(0);
  ASSERT_NE(nullptr, slider);
  slider->SetImLogicalOrigin(C2iVector(0, 12), 0);
  CElement* arrow = Find(slider, "slider arrow");
  ASSERT_NE(nullptr, arrow);
  arrow->SetButtonProcedure(zCDiElement::SubPixelXButton);
  const zCBasePanel::SPanelSliderData range(-100.0f, 100.0f, 1.0f);
  ASSERT_EQ(kErrNone, sliders->InitZSlider(slider, &range, 0.5f, 0, 1));

  // A press on the track at x 95 (position 0.53) hands the press to the arrow, which follows the
  // pointer 17 pixels on (0.1 of the travel) and back.
  const C2iVector press = slider->LocalToCorvixDesktop(C2iVector(95, 18));
  input.pointer = press;
  input.steps = {{press + C2iVector(17, 0), 17}, {press, 17}};
  Click(press);
  EXPECT_EQ(input.steps.size(), input.next) << "the drag took every step";
  ASSERT_EQ(2u, canvas->reals.size());
  EXPECT_FLOAT_EQ(0.53f, canvas->reals[0]);
  EXPECT_FLOAT_EQ(0.63f, canvas->reals[1]);
  float p = 0.0f;
  EXPECT_EQ(kErrNone, sliders->SliderValue_(slider, p));
  EXPECT_NEAR(0.63f, p, 1e-5f);
  ASSERT_FALSE(canvas->log.empty());
  EXPECT_EQ("begin slider 0", canvas->log.front());
  EXPECT_EQ("end slider 0", canvas->log.back());
  EXPECT_TRUE(sliders->IsFrontPanel());
  EXPECT_FALSE(dots->IsFrontPanel());

  // Dot 3 of the other panel: the first press assigns it, the second recalls it, and the panel
  // in front changes with the press.
  for (unsigned long n = 1; n <= 9; ++n) {
    CElement* dot = Find(dots->MemdotsElement(), ("panel memdot " + std::to_string(n)).c_str());
    ASSERT_NE(nullptr, dot) << n;
    dot->SetButtonProcedure(zCUICanvas::MemdotButton);
  }
  CElement* dot3 = Find(dots->MemdotsElement(), "panel memdot 3");
  const C2iVector onDot = dot3->LocalToCorvixDesktop(C2iVector(4, 4));
  canvas->log.clear();
  Click(onDot);
  Click(onDot);
  EXPECT_EQ((std::vector<std::string>{"selected panel memdot 3", "selected panel memdot 3"}), canvas->log);
  EXPECT_EQ((std::vector<std::string>{"assign 2", "recall 2"}), dots->calls);
  EXPECT_EQ(dot3, dots->CurrentMemdot());
  EXPECT_TRUE(sliders->calls.empty());
  EXPECT_TRUE(dots->IsFrontPanel());
  EXPECT_FALSE(sliders->IsFrontPanel());

  // The question over the canvas: a press on a dot while it is up reaches no panel; the press on
  // the chosen button reaches the canvas as its selection and gives the dialog's answer.
  const struct {
    const char* button;
    long answer;
  } choices[] = {{"OK", 0}, {"Cancel", kErrCancelled}};
  CResourceEnv* opened = nullptr;
  ASSERT_EQ(kErrNone, zCResEnvUtils::CreateData(opened, const_cast<char*>("modaldialog.dat"), CFile::kPermRead))
      << "vexaos\\data\\modaldialog.dat beside the tests";
  const std::unique_ptr<CResourceEnv> shared(opened);
  const C2iVector onDot5 = Find(dots->MemdotsElement(), "panel memdot 5")->LocalToCorvixDesktop(C2iVector(4, 4));
  for (const auto& c : choices) {
    SCOPED_TRACE(c.button);
    const unsigned long modality = zCUICanvas::CurModality();
    const unsigned long treeSize = TreeSize();
    CSharedDialog dialog;
    char question[] = "Keep the new settings?";
    ASSERT_EQ(kErrNone, dialog.SetupElements(question, shared.get()));
    for (const char* name : {"OK", "Cancel"}) {
      CElement* button = dialog.Button(name);
      ASSERT_NE(nullptr, button) << name;
      EXPECT_TRUE(button->Wanted(kWantsButton)) << name << " is offered presses";
      button->SetButtonProcedure(zCUICanvas::GlobalNotifyButton);
    }
    // The panel goes into the canvas's root: the button's place in the window.
    const C2iVector inPanel = dialog.Button(c.button)->LocalToParent(C2iVector(4, 4));
    const C2iVector buttonClient =
        canvas->HoElement()->LocalToParent(dialog.DialogElement()->LocalToParent(inPanel));
    canvas->log.clear();
    dots->calls.clear();
    CDialogWatchdog watchdog;
    PostClick(canvas->CorvixDesktopToLocal(onDot5));
    PostClick(buttonClient);
    EXPECT_EQ(c.answer, dialog.Ask(canvas));
    EXPECT_FALSE(CDialogWatchdog::fired) << "the press on the button did not end the question";
    EXPECT_EQ((std::vector<std::string>{std::string("selected ") + c.button}), canvas->log);
    EXPECT_TRUE(dots->calls.empty());
    EXPECT_EQ(c.answer == 0, dialog.Accepted() == 1);
    EXPECT_EQ(nullptr, canvas->EmbeddedCanvas());
    EXPECT_EQ(treeSize, TreeSize());
    EXPECT_EQ(modality, zCUICanvas::CurModality());
  }

  // The canvas takes presses again: dot 3 is recalled once more.
  dots->calls.clear();
  Click(onDot);
  EXPECT_EQ((std::vector<std::string>{"recall 2"}), dots->calls);
}

}  // namespace
