// A menu in a real window: opened by a click on a button, an entry chosen by a click, and the
// action deleting the menu while the element framework is still dispatching the press.
#include <gtest/gtest.h>

#include <windows.h>

#include "core/runtime/resources/IxText.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElSystem.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/menus/ChopsItem.h"
#include "uicore/menus/MenuClock.h"
#include "uicore/menus/PopUpMenu.h"
#include "uicore/menus/PopUpMenu2.h"
#include "uicore/menus/PopUpScrollMenu.h"
#include "uicore/menus/PopupItem.h"
#include "uicore/tests/menus/MenuTestSupport.h"
#include "uicore/tests/support/UICanvasFixture.h"

namespace {
CPopUpMenu* gMenu = nullptr;
int gChosen = 0;

unsigned long gMicro = 0;
unsigned long Micro() { return gMicro += 50000; }

void ChooseAndDelete(void*) {
  ++gChosen;
  delete gMenu;
  gMenu = nullptr;
}

long OpenMenu(CElement* button, CElement*& target, const C2iVector&, CPlatformData&) {
  target = button;
  if (gMenu) {
    gMenu->SetLocation(C2iVector(100, 50), 1, 1);
    gMenu->SetVisible(1, 0);
  }
  return 0;
}

zCPopUpMenu2* gOptions = nullptr;
zCChopsItem* gChops = nullptr;

// The canvas deletes the options menu and the chop selector when a choice arrives, and notes
// whether it arrived while the press that made it was still being handled.
class CMenuCanvas : public zCUICanvas {
 public:
  CMenuCanvas() : zCUICanvas(zCUIMsgSys::MsgSys(), kStylePopup) {}
  const char* CanvasName() const override { return "Menus"; }
  long HandleButtonDown(CPlatformData* event) override {
    ++pressing;
    const long answer = zCUICanvas::HandleButtonDown(event);
    --pressing;
    return answer;
  }
  long DispatchEndTrack(zCUIMsg* msg, unsigned char) override {
    choices.push_back(msg->Par4());
    duringPress.push_back(pressing > 0);
    delete gOptions;
    gOptions = nullptr;
    delete gChops;
    gChops = nullptr;
    return 26;
  }
  std::vector<intptr_t> choices;
  std::vector<bool> duringPress;
  int pressing = 0;
};

class MenuWindowTest : public UICanvasFixture {
 protected:
  MenuWindowTest() : clock(nullptr, Micro, nullptr) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UICanvasFixture::SetUp());
    canvas = new CMenuCanvas;
    ASSERT_TRUE(ShowCanvas(canvas, C2iVector(20, 20), C2iVector(320, 240)));
    Pump();
  }
  void TearDown() override {
    delete gOptions;
    gOptions = nullptr;
    delete gChops;
    gChops = nullptr;
    delete gMenu;
    gMenu = nullptr;
    delete canvas;
    UICanvasFixture::TearDown();
  }
  void Click(const C2iVector& p) {
    PostMessageA(canvas->DestWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageA(canvas->DestWindow(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Pump();
  }
  CMenuClockSwap clock;
  CMenuCanvas* canvas = nullptr;
};
}  // namespace

TEST_F(MenuWindowTest, AClickedEntryMayDeleteItsMenu) {
  CElement* root = canvas->HoElement();
  CElement* button = new CElement(CElemCreate(CiRect(10, 10, 30, 80), 1, 1, 0, "menu button"));
  button->SetWanted(kWantsButton, 1);
  button->SetButtonProcedure(OpenMenu);
  ASSERT_EQ(kErrNone, root->AddDescendent(button, 10, 0));
  gMenu = NewSolidMenu(root, 3);
  ASSERT_TRUE(gMenu->IsValid());
  gMenu->SetMenuAction(0ul, ChooseAndDelete, 1);
  gMenu->ResizeContainer();
  gChosen = 0;

  Click(C2iVector(20, 20));  // on the button: the menu opens at (101, 51)
  ASSERT_NE(gMenu, nullptr);
  ASSERT_TRUE(gMenu->Visible());
  CiRect where;
  gMenu->Location(where);
  EXPECT_EQ(where.top, 51);
  EXPECT_EQ(where.left, 101);

  // Entry 1 lies 26 ... 44 below the menu's top.
  Click(C2iVector(where.left + 20, where.top + 30));
  EXPECT_EQ(gChosen, 1);
  EXPECT_EQ(gMenu, nullptr);
  // The canvas goes on working: heartbeats and another click find no trace of the menu.
  for (int i = 0; i < 3; ++i) platform->Heartbeat(1, 1, 1);
  Click(C2iVector(where.left + 20, where.top + 30));
  EXPECT_EQ(gChosen, 1);
  EXPECT_EQ(root->Descendency()->Used(), 1ul);
}

TEST_F(MenuWindowTest, TheReceiverOfAChoiceMayDeleteTheOptionsMenu) {
  ASSERT_TRUE(CSharedMenuFile(folder).Make({{"options", {"Flip", "-", "(p)Sunset", "Copy"}}}));
  // The texts come from a file of the test; the menu's parts from the shared data beside the tests.
  CResourceEnv* env = Open("vexaos\\data\\popupmenu.dat", CFile::kPermRead);
  ASSERT_TRUE(env->IsValid());
  CIxText texts(*env, "options", 0);
  ASSERT_TRUE(texts.IsValid());
  CElement* root = canvas->HoElement();
  CElement* button = new CElement(CElemCreate(CiRect(10, 10, 30, 80), 1, 1, 0, "options button", "", "Menus"));
  ASSERT_EQ(kErrNone, root->AddDescendent(button, 10, 0));
  gOptions = new zCPopUpMenu2;
  ASSERT_TRUE(gOptions->IsValid()) << "vexaos\\data\\popupmenu.dat beside the tests";
  ASSERT_EQ(gOptions->Setup(button, root, &texts, 0), kErrNone);
  ASSERT_EQ(gOptions->Entries(), 4u);
  gOptions->HandleMenu();
  ASSERT_TRUE(gOptions->Menu()->Visible());
  CiRect where;
  gOptions->Menu()->Location(where);
  EXPECT_EQ(where.top, 30 - 9);
  // Entries: 8 ... 26 "Flip", the separator, the 40-pixel preset, then "Copy" from 67.
  Click(C2iVector(where.left + 20, where.top + 70));
  platform->ProcessASQ();  // the choice was posted: it arrives from the queue
  EXPECT_EQ(canvas->choices, (std::vector<intptr_t>{3}));
  EXPECT_EQ(gOptions, nullptr);
  for (int i = 0; i < 3; ++i) platform->Heartbeat(1, 1, 1);
  Click(C2iVector(where.left + 20, where.top + 70));
  platform->ProcessASQ();
  EXPECT_EQ(canvas->choices.size(), 1u);
}

// A chop chosen in the selector's menu reaches the canvas once the press is handled, so that the
// canvas may delete the selector (and its menu) when the choice arrives.
TEST_F(MenuWindowTest, AChopChoiceArrivesAfterThePressAndMayDeleteTheSelector) {
  ASSERT_TRUE(CSharedMenuFile(folder).Make({{"chops popup", {"Fine", "Medium", "Coarse"}}}));
  CResourceEnv* env = Open("vexaos\\data\\popupmenu.dat", CFile::kPermRead);
  ASSERT_TRUE(env->IsValid());
  CIxText texts(*env, "chops popup", 0);
  ASSERT_TRUE(texts.IsValid());
  CElement* root = canvas->HoElement();
  CElement* group = new CElement(CElemCreate(CiRect(10, 10, 30, 80), 1, 1, 0, "chops"));
  CElement* button = new CElement(CElemCreate(CiRect(0, 0, 20, 70), 1, 1, 0, "chops button", "", "Menus"));
  group->SetWanted(kWantsButton, 1);
  button->SetWanted(kWantsButton, 1);
  ASSERT_EQ(0, group->AddDescendent(button, 10, 0));
  ASSERT_EQ(0, root->AddDescendent(group, 10, 0));
  gChops = new zCChopsItem;
  ASSERT_EQ(0, gChops->Setup(group));
  // The texts of the test in place of those of the button's resource file, as Setup sets them.
  ASSERT_EQ(0, gChops->PopupItem()->Setup(button, root, &texts, 0)) << "vexaos\\data\\popupmenu.dat beside the tests";
  ASSERT_EQ(0, gChops->PopupItem()->SetActionProc(zCChopsItem::ChopsSelectProc, 0));

  Click(C2iVector(20, 20));  // on the button: the menu opens under it
  ASSERT_TRUE(gChops->PopupItem()->ScrollMenu()->Visible());
  CElement* entry = gChops->PopupItem()->ScrollMenu()->InnerMenu()->MenuEntry(1);
  ASSERT_NE(nullptr, entry);
  const CiRect at = entry->Translate(entry->LocalLocation(), nullptr);
  const C2iVector middle((at.left + at.right) / 2, (at.top + at.bottom) / 2);
  Click(middle);
  platform->ProcessASQ();
  EXPECT_EQ(canvas->choices, (std::vector<intptr_t>{1}));
  EXPECT_EQ(canvas->duringPress, (std::vector<bool>{false}));
  EXPECT_EQ(gChops, nullptr);
  for (int i = 0; i < 3; ++i) platform->Heartbeat(1, 1, 1);
  Click(middle);
  platform->ProcessASQ();
  EXPECT_EQ(canvas->choices.size(), 1u);
}
