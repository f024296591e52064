// Memory dots of the base panel: built from the resource "panel memdots", their states and the
// actions of their messages, and a real window in which pointer presses assign, recall and remove.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/runtime/resources/IxImage.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElSystem.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/messages/UIMsgSys.h"
#include "uicore/panels/BasePanel.h"
#include "uicore/tests/panels/MemdotsPanelTree.h"
#include "uicore/tests/support/ScriptedInput.h"
#include "uicore/tests/support/UICanvasFixture.h"

namespace {

const char kGroup[] = "Memdots";

// The canvas hands its selected messages to the panel.
class CDotCanvas : public zCUICanvas {
 public:
  CDotCanvas() : zCUICanvas(zCUIMsgSys::MsgSys(), kStylePopup) {}
  const char* CanvasName() const override { return kGroup; }
  long DispatchSelected(zCUIMsg* msg, unsigned char) override {
    answers.push_back(panel ? panel->ProcessMessage(msg) : 0);
    return answers.back();
  }
  zCBasePanel* panel = nullptr;
  std::vector<long> answers;
};

class MemdotsTest : public UICanvasFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UICanvasFixture::SetUp());
    canvas = new CDotCanvas;
    ASSERT_TRUE(canvas->IsValid());
    canvas->MoveTo(C2iVector(20, 20));
    canvas->Resize(C2iVector(400, 300), 0);
    env = Open("memdots.dat");
    ASSERT_TRUE(env->IsValid());
    ASSERT_TRUE(CMemdotRecords::Write(env));
  }
  void TearDown() override {
    delete panel;
    delete canvas;
    UICanvasFixture::TearDown();
  }
  // A set-up panel at (20, 30) of the canvas, with its dots when withDots is set.
  void MakePanel(unsigned char withDots = 1) {
    panel = new CMemdotHookPanel;
    panel->SetMessageParms(kGroup, "dot panel");
    CElement* root = BuildBasePanelTree(canvas->HoElement(), "panel", CiRect(30, 20, 330, 320), CiRect(70, 0, 100, 100));
    ASSERT_EQ(kErrNone, panel->Setup(root, 0, 0));
    canvas->panel = panel;
    if (withDots) {
      ASSERT_EQ(kErrNone, panel->SetupMemdots(env));
    }
  }
  CImElement* Dot(unsigned long number) {
    char name[32];
    std::snprintf(name, sizeof name, "panel memdot %lu", number);
    CElement* found = nullptr;
    if (!panel->MemdotsElement() || panel->MemdotsElement()->FindByPathName(name, found)) return nullptr;
    return static_cast<CImElement*>(found);
  }
  // The image index every dot shows, "0" to "2" from dot 1 to dot 9.
  std::string Images() {
    std::string shown;
    for (unsigned long n = 1; n <= 9; ++n) shown += Dot(n) ? (char)('0' + Dot(n)->IxImage()->Index()) : '-';
    return shown;
  }

  CDotCanvas* canvas = nullptr;
  CMemdotHookPanel* panel = nullptr;
  CResourceEnv* env = nullptr;
};

TEST_F(MemdotsTest, TheDotsReplaceTheDotsBackgroundAndTakeTheMessageNames) {
  MakePanel(0);
  CElement* background = panel->MemdotsElement();
  ASSERT_NE(nullptr, background);
  EXPECT_EQ(kErrNone, panel->SetupMemdots(nullptr));
  CResourceEnv* empty = Open("empty.dat");
  EXPECT_EQ(kErrNone, panel->SetupMemdots(empty));  // no such resource: the background stays
  EXPECT_EQ(background, panel->MemdotsElement());

  ASSERT_EQ(kErrNone, panel->SetupMemdots(env));
  CElement* dots = panel->MemdotsElement();
  ASSERT_NE(nullptr, dots);
  EXPECT_STREQ("panel memdots", dots->Name());
  EXPECT_EQ(panel->BasePanel(), dots->Parent());
  EXPECT_TRUE(dots->Visible());
  CElement* found = nullptr;
  EXPECT_NE(kErrNone, static_cast<CElement*>(panel->BasePanel())->FindByPathName("panel dots bk", found));
  for (unsigned long n = 1; n <= 9; ++n) {
    ASSERT_NE(nullptr, Dot(n)) << n;
    EXPECT_STREQ("dot panel", Dot(n)->Class()) << n;
    EXPECT_STREQ(kGroup, Dot(n)->Group()) << n;
  }
  EXPECT_EQ("000000000", Images());

  // Building them again replaces the first dots, and the current dot with them.
  ASSERT_EQ(kErrNone, panel->SetMemdotState(3, 2, 0));
  ASSERT_NE(nullptr, panel->CurrentMemdot());
  zCUICanvas::SetLastHilited(Dot(2));  // the shared statics forget the dots that go
  zCUIPanel::SetLastHilited(Dot(2));
  ASSERT_EQ(kErrNone, panel->SetupMemdots(env));
  EXPECT_EQ(nullptr, zCUICanvas::LastHilited());
  EXPECT_EQ(nullptr, zCUIPanel::LastHilited());
  EXPECT_NE(dots, panel->MemdotsElement());
  EXPECT_EQ(nullptr, panel->CurrentMemdot());
  unsigned long children = 0;
  for (unsigned long i = 0; i < panel->BasePanel()->Descendency()->Used(); ++i) {
    CElement* e = nullptr;
    panel->BasePanel()->Descendency()->Element(i, e);
    if (e && std::string(e->Name()) == "panel memdots") ++children;
  }
  EXPECT_EQ(1ul, children);

  // A panel that is not set up has nowhere to put them.
  CMemdotHookPanel bare;
  EXPECT_EQ(kErrUnexpectedStatus, bare.SetupMemdots(env));
}

TEST_F(MemdotsTest, AtMostOneDotIsCurrent) {
  MakePanel();
  struct Step {
    unsigned long index;
    long state;
    long answer;
    const char* images;
    long current;  // the number of the current dot, 0 for none
  } const steps[] = {
      {1, 1, 0, "010000000", 0}, {3, 1, 0, "010100000", 0}, {1, 2, 0, "020100000", 2},
      {3, 2, 0, "010200000", 4},  // recalling dot 4 while dot 2 is current
      {3, 0, 0, "010000000", 0},  // removing the current dot leaves none
      {0, 3, 1, "010000000", 0},  // three images: no state 3
      {0, -1, 1, "010000000", 0}, {9, 1, 0, "010000000", 0},  // no dot 10
      {8, 2, 0, "010000002", 9}, {8, 1, 0, "010000001", 0},   // a current dot set back is current no more
  };
  for (const Step& s : steps) {
    EXPECT_EQ(s.answer, panel->SetMemdotState(s.index, s.state, 0)) << s.index << " " << s.state;
    EXPECT_EQ(s.images, Images()) << s.index << " " << s.state;
    EXPECT_EQ(s.current ? Dot((unsigned long)s.current) : nullptr, panel->CurrentMemdot()) << s.index << " " << s.state;
    for (unsigned long n = 1; n <= 9; ++n)
      EXPECT_EQ(Dot(n)->IxImage()->Index() != 0, Dot(n)->UserData1() != 0) << "dot " << n;
  }
}

TEST_F(MemdotsTest, DotMessagesCallTheHooksByAction) {
  MakePanel();
  struct Case {
    const char* name;
    intptr_t par4;
    long answer;
    const char* call;  // null: none
  } const cases[] = {
      {"panel memdot 3", 1, 0, "assign 2"},  {"panel memdot 3", 2, 26, "recall 2"},
      {"panel memdot 9", 0, 0, "remove 8"},  {"panel memdot 1", 7, 0, "remove 0"},
      {"panel memdot 10", 2, 0, nullptr},    {"panel memdot 0", 2, 0, nullptr},
      {"panel memdot", 2, 0, nullptr},
  };
  for (const Case& c : cases) {
    panel->calls.clear();
    zCUIMsg msg(zCUIMsg::kSelected, c.name, "dot panel", kGroup, zCUIMsg::kNoFlags);
    msg.SetPar4(c.par4);
    EXPECT_EQ(c.answer, panel->ProcessMessage(&msg)) << c.name << " " << c.par4;
    EXPECT_EQ(c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}, panel->calls) << c.name;
  }
  EXPECT_EQ("002000000", Images());  // dot 3 was recalled, then dots 9 and 1 cleared
  EXPECT_EQ(Dot(3), panel->CurrentMemdot());
}

// A base panel restores a record through its own state operations, forced and without redraw.
TEST_F(MemdotsTest, AStateRecordSizesTheBasePanel) {
  MakePanel();
  const SPanelWords words;
  struct Case {
    int32_t state, last, priority;
    zCUIPanel::EExpandState restored, lastAfter;
    long height;
    long priorityAfter;
    bool front;
  } const cases[] = {
      {0, 0, 1016, zCUIPanel::kMinimum, zCUIPanel::kNormal, words.w0, 1016, true},
      {0, 3, 1015, zCUIPanel::kMinimum, zCUIPanel::kExpanded, words.w0, 1015, false},
      {2, 2, 0, zCUIPanel::kNormal, zCUIPanel::kNormal, words.w3, 0x3FFFFFFF, false},  // forced although equal
      {1, 2, 16, zCUIPanel::kSmall, zCUIPanel::kNormal, words.w0 + words.w1 + 40, 16, false},
  };
  for (const Case& c : cases) {
    panel->SetBasePanelLocation(CiRect(0, 0, 1, 1), 0);  // a forced state sizes the panel again
    zCUIPanel::SPanelStateInfo info = {};
    info.words[0] = c.state;
    info.words[1] = c.last;
    info.words[6] = c.priority;
    EXPECT_EQ(kErrNone, panel->SetPanelStateInfo(info));
    EXPECT_EQ(c.restored, panel->State()) << c.state << "," << c.last;
    EXPECT_EQ(c.lastAfter, panel->LastState()) << c.state << "," << c.last;
    EXPECT_EQ(c.height, panel->BasePanel()->Location().Height()) << c.state << "," << c.last;
    EXPECT_EQ(c.priorityAfter, panel->Priority());
    EXPECT_EQ(c.front, (bool)panel->IsFrontPanel());
  }
}

TEST_F(MemdotsTest, TheRecordNamesTheSliderInTheZSlider) {
  MakePanel();
  zCUIPanel::SPanelStateInfo info = {};
  info.words[4] = 77;
  info.words[7] = 5;
  ASSERT_EQ(kErrNone, panel->GetPanelStateInfo(info));
  EXPECT_EQ(-1, info.words[4]);  // no slider shown
  EXPECT_EQ(5, info.words[7]);   // the subclass's words are left alone
  EXPECT_EQ(zCUIPanel::kNormal, info.words[0]);
  CTxElement* slider = new CTxElement(CElemCreate(CiRect(0, 0, 10, 50), 1, 1, 0, "slider 3"));
  ASSERT_EQ(kErrNone, panel->BaseContent()->AddDescendent(slider, 10, 0));
  slider->SetUserData0(3);
  const zCBasePanel::SPanelSliderData range;
  panel->InitZSlider(slider, &range, 0.5f, 0, 0);
  ASSERT_EQ(slider, panel->CurrentSlider());
  ASSERT_EQ(kErrNone, panel->GetPanelStateInfo(info));
  EXPECT_EQ(3, info.words[4]);
}

// Presses posted to the canvas's window, the modifier keys from the scripted input.
TEST_F(MemdotsTest, PressesOnTheDotsAssignRecallAndRemove) {
  CScriptedInput input;
  MakePanel();
  canvas->Show(1);
  canvas->HoElement()->Show(1);
  for (unsigned long n = 1; n <= 9; ++n) Dot(n)->SetButtonProcedure(zCUICanvas::MemdotButton);
  Pump();
  auto press = [&](unsigned long number) {
    const C2iVector client = canvas->CorvixDesktopToLocal(Dot(number)->LocalToCorvixDesktop(C2iVector(4, 4)));
    PostMessageA(canvas->DestWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    PostMessageA(canvas->DestWindow(), WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
    Pump();
    platform->ProcessASQ();  // the dot's message comes through the application's queue
  };
  struct Step {
    unsigned long dot;
    unsigned char option;
    const char* call;
    const char* images;
    unsigned long current;
  } const steps[] = {
      {3, 0, "assign 2", "001000000", 0},  {3, 0, "recall 2", "002000000", 3},
      {5, 0, "assign 4", "002010000", 3},  {5, 0, "recall 4", "001020000", 5},
      {5, 1, "remove 4", "001000000", 0},  {3, 0, "recall 2", "002000000", 3},
  };
  for (const Step& s : steps) {
    panel->calls.clear();
    input.option = s.option;
    press(s.dot);
    EXPECT_EQ(std::vector<std::string>{s.call}, panel->calls) << s.call;
    EXPECT_EQ(s.images, Images()) << s.call;
    EXPECT_EQ(s.current ? Dot(s.current) : nullptr, panel->CurrentMemdot()) << s.call;
  }
}

}  // namespace
