// A menu in a real window: opened by a click on a button, an entry chosen by a click, and the
// action deleting the menu while the element framework is still dispatching the press.
#include <gtest/gtest.h>

#include <windows.h>

#include "core/tests/application/canvas/CanvasFixture.h"
#include "elements/element/ElSystem.h"
#include "elements/kinds/ColorElement.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/menus/MenuClock.h"
#include "uicore/menus/PopUpMenu.h"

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

class CMenuCanvas : public zCUICanvas {
 public:
  CMenuCanvas() : zCUICanvas(zCUIMsgSys::MsgSys(), kStylePopup) {}
  const char* CanvasName() const override { return "Menus"; }
};

class MenuWindowTest : public CanvasFixture {
 protected:
  MenuWindowTest() : clock(nullptr, Micro, nullptr) {}
  void SetUp() override {
    CanvasFixture::SetUp();
    ASSERT_EQ(0, zCUICanvas::Initialize());
    canvas = new CMenuCanvas;
    ASSERT_TRUE(canvas->IsValid());
    canvas->MoveTo(C2iVector(20, 20));
    canvas->Resize(C2iVector(320, 240), 0);
    canvas->Show(1);
    Pump();
  }
  void TearDown() override {
    delete gMenu;
    gMenu = nullptr;
    delete canvas;
    zCUICanvas::Terminate();
    CanvasFixture::TearDown();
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
  ASSERT_EQ(0, root->AddDescendent(button, 10, 0));
  gMenu = new CPopUpMenu(root, 1000);
  ASSERT_TRUE(gMenu->IsValid());
  for (long i = 0; i < 3; ++i) {
    CCoElement* entry = new CCoElement(CElemCreate(CiRect(0, 0, 18, 120), 1, 1, 0));
    entry->SetSolidFill(1, 0);
    entry->SetFillColor(CImVector(0xFF404040ul), 0);
    gMenu->AppendCustomMenuItem(entry, 0);
    CPopUpMenu::GetMenuItemData(entry)->callerOwned = 0;
    gMenu->SetDefaultCallbackState(i, 1);
  }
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
