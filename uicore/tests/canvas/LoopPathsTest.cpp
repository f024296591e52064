// Events that the running loop drives into the elements of a UI canvas, each started where the
// loop starts it: the application's heartbeat, or a message posted to the canvas's real window and
// taken by the application's message pump. What is checked is what the user sees where it can be
// seen (pixels on the virtual display, a window that closes, a menu that goes).
//
// Path                    start                               checked here or in
// heartbeat               the application's heartbeat          TheApplicationsHeartbeat...
// pointer move, hover     the pointer moved, then the loop     APointerMoveHighlights...
// key-down, its character a keystroke posted to the window     EnterOnTheOKButton...
// button down             a press posted to the window         UICanvasTest (OK closes the canvas),
//                                                              PanelSlidersTest (a slider drag)
// menu choice             the pointer on an entry, the loop    AMenuEntryUnderThePointer...
// timer                   time passing between loop passes     PanelSlidersTest (a panel fades)
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/RenderEntries.h"
#include "elements/kinds/ImageElement.h"
#include "testsupport/Keystroke.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/menus/MenuClock.h"
#include "uicore/menus/PopUpMenu.h"
#include "uicore/panels/UIPanel.h"
#include "uicore/tests/menus/MenuTestSupport.h"
#include "uicore/tests/support/UICanvasFixture.h"

namespace {

const char kCanvasName[] = "Loop";

// A canvas with its own tick clock for the heartbeat interval, that records the elements whose
// "selected" message reached it.
class CLoopCanvas : public zCUICanvas {
 public:
  CLoopCanvas() : zCUICanvas(zCUIMsgSys::MsgSys(), kStylePopup) {}
  const char* CanvasName() const override { return kCanvasName; }
  long DispatchSelected(zCUIMsg* msg, unsigned char gate) override {
    selected.push_back(msg->IDName());
    return zCUICanvas::DispatchSelected(msg, gate);
  }
  unsigned long Now() const override { return clock; }

  unsigned long clock = 1000;
  std::vector<std::string> selected;
};

// A panel that counts how often the canvas's heartbeat wakes or fades it.
class CCountingPanel : public zCUIPanel {
 public:
  using zCUIPanel::zCUIPanel;
  long WakePanel(long) override { return ++beats, 0; }
  long FadePanel(long) override { return ++beats, 0; }
  int beats = 0;
};

int gBeats = 0;
long gBeatAnswer = 0;
long CountingHeartbeat(CElement*, const C2iVector&) {
  ++gBeats;
  return gBeatAnswer;
}

int gChosen = 0;
void CountChoice(void*) { ++gChosen; }

unsigned long gMicro = 0;
unsigned long Micro() { return gMicro += 50000; }

const unsigned long kRed = 0x00FF0000ul, kGreen = 0x0000FF00ul, kFaint = 0x003FBF00ul;

class LoopPathsTest : public UICanvasFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UICanvasFixture::SetUp());
    gBeats = 0;
    gBeatAnswer = 0;
    gChosen = 0;
    canvas = new CLoopCanvas;
    ASSERT_TRUE(ShowCanvas(canvas, C2iVector(40, 40), C2iVector(240, 160)));
    canvas->HoElement()->Show(1);
    Pump();
  }
  void TearDown() override {
    delete panel;
    delete canvas;
    UICanvasFixture::TearDown();
  }
  // Passes of the running loop: the application's heartbeat with its pointer heart, queue and
  // message pump, a tick apart (the pointer heart runs at most once a tick).
  void Loop(int passes) {
    for (int i = 0; i < passes; ++i) {
      Sleep(20);
      platform->Heartbeat(1, 1, 1);
    }
  }
  CElement* Add(CElement* e) {
    EXPECT_EQ(kErrNone, canvas->HoElement()->AddDescendent(e, 10, 0));
    return e;
  }
  // An image element with a cache of its own, of a solid red image shown at a quarter of its
  // opacity (over the green background: kFaint).
  CImElement* AddFaintRed(const char* name, const CiRect& where) {
    CImElement* e = static_cast<CImElement*>(Add(new CImElement(CElemCreate(where, 1, 1, 1, name, "", kCanvasName))));
    CImage* image = nullptr;
    EXPECT_EQ(kErrNone, ElNewScratchImage(where.Width(), where.Height(), image));
    EXPECT_TRUE(image && image->SetIVs(0xFF000000ul | kRed));
    EXPECT_EQ(kErrNone, e->SetImage(image, 0, 1, 0, 0, 1));
    EXPECT_EQ(kErrNone, e->SetImOpacity(0.25f, 1));
    return e;
  }
  unsigned long PixelAt(const C2iVector& client) {
    const std::vector<unsigned long> p =
        ReadPixels(canvas->DestWindow(), CiRect(client.y, client.x, client.y + 1, client.x + 1));
    return p.empty() ? 0xFFFFFFFFul : p[0];
  }
  void PointTo(const C2iVector& desktop) { ASSERT_TRUE(SetCursorPos(desktop.x, desktop.y)); }

  CLoopCanvas* canvas = nullptr;
  CCountingPanel* panel = nullptr;
};

TEST_F(LoopPathsTest, TheApplicationsHeartbeatReachesTheElementsOfAUICanvas) {
  canvas->HoElement()->SetWanted(kWantsHeartbeat, 1);
  CElement* child = Add(new CElement(CElemCreate(CiRect(10, 10, 40, 60), 1, 1, 0, "child")));
  child->SetWanted(kWantsHeartbeat, 1);
  child->SetHeartbeatProcedure(CountingHeartbeat);
  CElement* container = Add(new CElement(CElemCreate(CiRect(60, 100, 120, 200), 1, 1, 0, "panel")));
  panel = new CCountingPanel(container, nullptr);
  panel->SetPanelExpandState(zCUIPanel::kNormal, 0, 0);
  ASSERT_EQ(kErrNone, canvas->AddToActivatable(panel));
  canvas->SetGlobalPanelMode(0);

  // Without an interval every pass of the loop is a beat.
  Loop(10);
  EXPECT_EQ(10, gBeats);
  EXPECT_EQ(10, panel->beats);

  // With one, the element and the panels beat only when it has passed.
  canvas->SetHBMinDelay(5);
  gBeats = 0;
  panel->beats = 0;
  Loop(3);
  EXPECT_EQ(0, gBeats);
  EXPECT_EQ(0, panel->beats);
  canvas->clock += 5;
  Loop(3);
  EXPECT_EQ(1, gBeats);
  EXPECT_EQ(1, panel->beats);

  // A failing beat is told once per error interval.
  canvas->SetHBMinDelay(0);
  gBeatAnswer = kErrOutOfMemory;
  boxes().clear();
  for (int i = 0; i < 3; ++i) {
    ++canvas->clock;
    Loop(1);
  }
  EXPECT_EQ(1u, boxes().size());
  canvas->clock += canvas->ErrMinDelay();
  Loop(1);
  EXPECT_EQ(2u, boxes().size());
}

// The pointer procedure hands heartbeats to the element under the pointer, whose hover procedure
// then draws it at full opacity; when the pointer leaves, it is drawn faint again.
TEST_F(LoopPathsTest, APointerMoveHighlightsTheElementUnderIt) {
  canvas->HoElement()->SetWanted(kWantsHeartbeat | kWantsPointer, 1);
  CImElement* e = AddFaintRed("hover", CiRect(20, 20, 60, 80));
  e->SetWanted(kWantsPointer, 1);
  e->SetPointerProcedure(zCUICanvas::KillerPointerProc);
  e->SetHeartbeatProcedure(zCUICanvas::ImFadeHB);
  canvas->SetBkColor(CImVector(0xFF000000ul | kGreen));
  canvas->HoElement()->SetMustRender(1);
  canvas->Repaint(nullptr);
  zCUICanvas::ClearLastHilited();
  const C2iVector seen(50, 30);  // in the element, away from the pointer
  PointTo(canvas->LocalToCorvixDesktop(C2iVector(150, 120)));
  Loop(2);
  ASSERT_EQ(kFaint, PixelAt(seen));

  PointTo(e->LocalToCorvixDesktop(C2iVector(5, 5)));
  Loop(2);
  EXPECT_EQ(e, zCUICanvas::LastHilited());
  EXPECT_EQ(kRed, PixelAt(seen));

  PointTo(canvas->LocalToCorvixDesktop(C2iVector(150, 120)));
  Loop(2);
  EXPECT_EQ(nullptr, zCUICanvas::LastHilited());
  EXPECT_EQ(kFaint, PixelAt(seen));
}

// Enter as the system delivers it, the key-down and then its character: the OK button takes the
// key once, and its "selected" closes the canvas.
TEST_F(LoopPathsTest, EnterOnTheOKButtonClosesTheCanvasOnce) {
  canvas->HoElement()->SetWanted(kWantsKey, 1);
  CImElement* ok = AddFaintRed("OK", CiRect(20, 20, 40, 80));
  ok->SetWanted(kWantsKey, 1);
  ok->SetKeyProcedure(zCUICanvas::ImOKKey);
  CKeystroke keys(canvas->DestWindow(), [this] { Pump(); });
  keys.Type('A');  // not its key
  EXPECT_TRUE(canvas->selected.empty());
  EXPECT_TRUE(canvas->Visible());
  keys.Type(VK_RETURN);
  Pump();
  EXPECT_EQ(std::vector<std::string>{"OK"}, canvas->selected);
  EXPECT_FALSE(canvas->Visible());
}

// A menu opened while no button is held arms its entries; the loop's next heartbeat that finds
// the pointer on an entry, with no button down, chooses it and closes the menu.
TEST_F(LoopPathsTest, AMenuEntryUnderThePointerIsChosenByTheLoop) {
  CMenuClockSwap clock(nullptr, Micro, nullptr);
  CElement* root = canvas->HoElement();
  root->SetWanted(kWantsHeartbeat, 1);
  CPopUpMenu* menu = NewSolidMenu(root, 3);
  ASSERT_TRUE(menu->IsValid());
  menu->SetMenuAction(1ul, CountChoice, 1);
  menu->ResizeContainer();
  menu->SetLocation(C2iVector(20, 10), 1, 1);
  PointTo(menu->MenuEntry(1)->LocalToCorvixDesktop(C2iVector(30, 8)));
  menu->SetVisible(1, 0);
  ASSERT_TRUE(menu->Visible());
  Loop(3);
  EXPECT_EQ(1, gChosen);
  EXPECT_FALSE(menu->Visible());
  delete menu;
}

}  // namespace
