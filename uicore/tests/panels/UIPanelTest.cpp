/*
 * Checks zCUIPanel's expand-state machine, its static geometry helpers and panels that live in a
 * real UI canvas. CRecordingPanel replaces the state operations with recorders, so each test can
 * read which operations SetPanelExpandState, IterExpandState or ProcessResizeState chose, and how
 * often the panel was woken or faded. The standalone tests build panels with no container.
 * UIPanelCanvasTest builds each panel from a container, a title bar and a body, registers it as
 * activatable with the canvas, and drives it with presses, heartbeats and a CScriptedInput in
 * scope that supplies the pointer, modifier keys and timed steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/TestAppl.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/panels/UIPanel.h"
#include "uicore/tests/support/ScriptedInput.h"
#include "uicore/tests/support/UICanvasFixture.h"

namespace {

// A panel that records the state operations it was asked for.
class CRecordingPanel : public zCUIPanel {
 public:
  using zCUIPanel::zCUIPanel;
  // Each state operation only records its name and returns 0, so nothing is drawn and the call
  // order stays visible.
  long SetMinimumState() override { return Note("min"); }
  long SetSmallState() override { return Note("small"); }
  long SetNormalState() override { return Note("normal"); }
  long SetExpandedState(unsigned char expanded) override { return Note(expanded ? "expanded" : "not expanded"); }
  // WakePanel counts and then runs the base behaviour, while FadePanel only counts.
  long WakePanel(long ticks) override {
    ++wakes;
    return zCUIPanel::WakePanel(ticks);
  }
  long FadePanel(long) override { return ++fades, 0; }
  // The names form a comma list, so a call to normal followed by not expanded reads "normal,not
  // expanded".
  long Note(const char* what) {
    calls += calls.empty() ? what : std::string(",") + what;
    return 0;
  }
  std::string calls;
  int wakes = 0, fades = 0;
};

// A new panel is already kMinimum, so asking for it again without force returns kErrHandled and
// calls nothing. In the table, a repeat of kNormal without force answers 26, calls nothing and
// keeps the last state. A forced repeat runs the operation again.
TEST(UIPanelStateTest, ExpandStatesCallTheirOperationsAndRememberTheLastState) {
  CRecordingPanel panel;
  EXPECT_EQ(kErrHandled, panel.SetPanelExpandState(zCUIPanel::kMinimum, 0, 0));  // already there
  EXPECT_EQ("", panel.calls);
  struct Case {
    zCUIPanel::EExpandState to;
    unsigned char force;
    long answer;
    const char* calls;
    zCUIPanel::EExpandState last;
  } const cases[] = {
      {zCUIPanel::kNormal, 0, 0, "normal,not expanded", zCUIPanel::kMinimum},
      {zCUIPanel::kNormal, 0, 26, "", zCUIPanel::kMinimum},
      {zCUIPanel::kExpanded, 0, 0, "normal,expanded", zCUIPanel::kNormal},
      {zCUIPanel::kSmall, 0, 0, "small", zCUIPanel::kExpanded},
      {zCUIPanel::kSmall, 1, 0, "small", zCUIPanel::kSmall},
      {zCUIPanel::kMinimum, 0, 0, "min", zCUIPanel::kSmall},
      {zCUIPanel::kMinimum, 1, 0, "min", zCUIPanel::kNormal},  // a forced repeat of 0 opens to normal
  };
  // Each case starts from the state the previous one left, so the table's order is part of the
  // test.
  for (const Case& c : cases) {
    panel.calls.clear();
    EXPECT_EQ(c.answer, panel.SetPanelExpandState(c.to, c.force, 0));
    EXPECT_EQ(c.calls, panel.calls);
    EXPECT_EQ(c.last, panel.LastState());
  }
}

// Forward the states cycle Small, Normal, Expanded and back to Small; with option held they go the
// other way. From Minimum, forward gives Small and backward gives Expanded. The forced
// SetPanelExpandState sets up each start state.
TEST(UIPanelStateTest, IteratingSkipsTheMinimumState) {
  CScriptedInput input;
  CRecordingPanel panel;
  struct Case {
    zCUIPanel::EExpandState from;
    unsigned char option;
    zCUIPanel::EExpandState to;
  } const cases[] = {{zCUIPanel::kSmall, 0, zCUIPanel::kNormal},    {zCUIPanel::kNormal, 0, zCUIPanel::kExpanded},
                     {zCUIPanel::kExpanded, 0, zCUIPanel::kSmall},  {zCUIPanel::kMinimum, 0, zCUIPanel::kSmall},
                     {zCUIPanel::kSmall, 1, zCUIPanel::kExpanded},  {zCUIPanel::kExpanded, 1, zCUIPanel::kNormal},
                     {zCUIPanel::kMinimum, 1, zCUIPanel::kExpanded}};
  for (const Case& c : cases) {
    panel.SetPanelExpandState(c.from, 1, 0);
    input.option = c.option;
    panel.IterExpandState();
    EXPECT_EQ(c.to, panel.State()) << c.from << " " << (int)c.option;
  }
}

// Only kSelected messages with exact lowercase names change the state. The end-track message and
// the capitalised name leave kExpanded from the case before.
TEST(UIPanelStateTest, StateButtonsByName) {
  CRecordingPanel panel;
  struct Case {
    const char* name;
    zCUIMsg::EUIMsgType type;
    zCUIPanel::EExpandState state;
  } const cases[] = {{"panel state normal", zCUIMsg::kSelected, zCUIPanel::kNormal},
                     {"panel state min", zCUIMsg::kSelected, zCUIPanel::kMinimum},
                     {"panel state expanded", zCUIMsg::kSelected, zCUIPanel::kExpanded},
                     {"panel state small", zCUIMsg::kEndTrack, zCUIPanel::kExpanded},  // only "selected"
                     {"Panel State Small", zCUIMsg::kSelected, zCUIPanel::kExpanded},  // exact names
                     {"panel state small", zCUIMsg::kSelected, zCUIPanel::kSmall}};
  for (const Case& c : cases) {
    zCUIMsg msg(c.type, c.name, "", "g", zCUIMsg::kNoFlags);
    panel.ProcessResizeState(&msg);
    EXPECT_EQ(c.state, panel.State()) << c.name;
  }
}

// From (100, 100), the cases fit a click being a squared distance below 100 and a time below 300
// ms: (6, 7) gives 85 and is a click, while (6, 8) gives 100 and is not.
TEST(UIPanelGeometryTest, ClickOrDragByDistanceAndTime) {
  struct Case {
    C2iVector end;
    unsigned long ms;
    bool click;
  } const cases[] = {{C2iVector(109, 100), 200, true},  {C2iVector(110, 100), 200, false},
                     {C2iVector(100, 100), 299, true},  {C2iVector(100, 100), 300, false},
                     {C2iVector(106, 107), 100, true},  {C2iVector(106, 108), 100, false}};
  for (const Case& c : cases)
    EXPECT_EQ(c.click, (bool)zCUIPanel::IsClick(C2iVector(100, 100), c.end, c.ms)) << c.end.x << "," << c.end.y;
}

// A rect wider than the area is scaled to the area's width, even when it is then still too high
// (second case). One that is only too high is scaled to the height. The result is centred and
// halves round up: 12.5 to 13, 37.5 to 38, −32.5 to −32.
TEST(UIPanelGeometryTest, ScaleActiveRectKeepsTheShape) {
  struct Case {
    CiRect area, r, expected;
  } const cases[] = {
      {CiRect(0, 0, 100, 100), CiRect(0, 0, 150, 200), CiRect(13, 0, 88, 100)},    // 100 x 75, centred
      {CiRect(0, 0, 10, 100), CiRect(0, 0, 150, 200), CiRect(-32, 0, 43, 100)},    // width rules
      {CiRect(0, 0, 100, 100), CiRect(5, 5, 50, 50), CiRect(5, 5, 50, 50)},        // fits: unchanged
      {CiRect(0, 0, 100, 100), CiRect(0, 0, 200, 50), CiRect(0, 38, 100, 63)},     // only too high
  };
  for (const Case& c : cases) {
    CiRect out = zCUIPanel::ScaleActiveRect(c.area, c.r);
    EXPECT_EQ(c.expected.top, out.top);
    EXPECT_EQ(c.expected.left, out.left);
    EXPECT_EQ(c.expected.bottom, out.bottom);
    EXPECT_EQ(c.expected.right, out.right);
  }
}

// DragBounds gives where the panel's corner may go, with one pixel of slack: width 400 − 100 + 1 =
// 301 and height 300 − 50 + 1 = 251. When the panel is larger than its parent, the far bound is
// pinned at 1.
TEST(UIPanelGeometryTest, ShadowDeltasAndDragBounds) {
  C2iVector upper, lower;
  zCUIPanel::ShadowPhDeltas(CShadowData(C2iVector(3, 3), 4), upper, lower);
  EXPECT_EQ(-5, upper.x);
  EXPECT_EQ(-5, upper.y);
  EXPECT_EQ(11, lower.x);
  EXPECT_EQ(11, lower.y);
  CiRect b = zCUIPanel::DragBounds(CiRect(0, 0, 300, 400), 100, 50);
  EXPECT_EQ(-1, b.left);
  EXPECT_EQ(-1, b.top);
  EXPECT_EQ(301, b.right);
  EXPECT_EQ(251, b.bottom);
  b = zCUIPanel::DragBounds(CiRect(0, 0, 300, 400), 500, 500);  // larger than the parent: pinned
  EXPECT_EQ(1, b.right);
  EXPECT_EQ(1, b.bottom);
}

// With no container, a press is refused and hit is cleared to 0, Invalidated reports
// kErrUnexpectedStatus, the panel counts as the front panel, and a drag does nothing.
TEST(UIPanelGeometryTest, APanelWithoutContainerTakesNothing) {
  CTestAppl appl;  // events read the application
  zCUIPanel panel;
  unsigned char hit = 7;
  CPlatformData pd(nullptr, WM_LBUTTONDOWN, 0, 0, 0);
  EXPECT_EQ(kErrNone, panel.ProButton(hit, C2iVector(1, 1), pd));
  EXPECT_EQ(0, hit);
  EXPECT_EQ(kErrUnexpectedStatus, panel.Invalidated());
  EXPECT_EQ(kErrNone, panel.SetPriority(5, 0, 0));
  EXPECT_TRUE(panel.IsFrontPanel());
  EXPECT_EQ(kErrNone, panel.DragPanel(C2iVector(0, 0)));
}

// Panels in a real UI canvas.
class UIPanelCanvasTest : public UICanvasFixture {
 protected:
  // A 400 × 300 popup canvas; AddPanel places panels inside it in canvas coordinates.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UICanvasFixture::SetUp());
    canvas = new zCUICanvas(zCUIMsgSys::MsgSys(), CCanvas::kStylePopup);
    ASSERT_TRUE(ShowCanvas(canvas, C2iVector(0, 0), C2iVector(400, 300)));
  }
  // The panels are deleted before the canvas whose activatable list names them.
  void TearDown() override {
    for (auto* p : panels) delete p;
    delete canvas;
    UICanvasFixture::TearDown();
  }
  // A panel: a container at (top, left) of 100 x 80 with a 20-pixel title bar.
  CRecordingPanel* AddPanel(const char* name, long top, long left) {
    // The title covers local rows 0 to 20 and the body rows 20 to 80. The body wants button
    // presses and answers them with EatsHitButton.
    CElement* container = new CElement(CElemCreate(CiRect(top, left, top + 80, left + 100), 1, 1, 0, name));
    EXPECT_EQ(kErrNone, canvas->HoElement()->AddDescendent(container, 100, 0));
    container->SetOptions(0, 0);
    CElement* title = new CElement(CElemCreate(CiRect(0, 0, 20, 100), 1, 1, 0, "title"));
    EXPECT_EQ(kErrNone, container->AddDescendent(title, 10, 0));
    CElement* body = new CElement(CElemCreate(CiRect(20, 0, 80, 100), 1, 1, 0, "body"));
    body->SetButtonProcedure(zCUIPanel::EatsHitButton);
    body->SetWanted(kWantsButton, 1);
    EXPECT_EQ(kErrNone, container->AddDescendent(body, 10, 0));
    CRecordingPanel* panel = new CRecordingPanel(container, title);
    // Each panel starts kNormal before it is registered, so the state tests begin from an open
    // panel.
    panel->SetPanelExpandState(zCUIPanel::kNormal, 0, 0);
    panels.push_back(panel);
    canvas->AddToActivatable(panel);
    return panel;
  }
  CPlatformData Press(const C2iVector& desktop) {
    CPlatformData pd(canvas->DestWindow(), WM_LBUTTONDOWN, 0, 0, 0);
    pd.SetPointerLoc(desktop);
    return pd;
  }
  // Turns canvas-local points into the desktop points that presses and the scripted pointer use.
  C2iVector Desktop(long x, long y) { return canvas->HoElement()->LocalToCorvixDesktop(C2iVector(x, y)); }

  zCUICanvas* canvas = nullptr;
  std::vector<zCUIPanel*> panels;
};

// Sorting puts the highest container priority first and renumbers from 1016 downward: b (50) gets
// 1016, c (20) 1015 and a (5) 1014. BringToFront moves a up and pushes b to 1015; a panel that was
// never registered gets kErrNotFound.
TEST_F(UIPanelCanvasTest, SortingNumbersThePanelsFromTheFront) {
  CRecordingPanel* a = AddPanel("a", 10, 10);
  CRecordingPanel* b = AddPanel("b", 10, 200);
  CRecordingPanel* c = AddPanel("c", 150, 10);
  a->Container()->SetPriority(5, 0);
  b->Container()->SetPriority(50, 0);
  c->Container()->SetPriority(20, 0);
  canvas->SortActivatable(0);
  EXPECT_EQ(b, canvas->Panel(0));
  EXPECT_EQ(c, canvas->Panel(1));
  EXPECT_EQ(a, canvas->Panel(2));
  EXPECT_EQ(1016, b->Priority());
  EXPECT_EQ(1015, c->Priority());
  EXPECT_EQ(1014, a->Priority());
  EXPECT_TRUE(b->IsFrontPanel());
  EXPECT_FALSE(a->IsFrontPanel());
  EXPECT_EQ(kErrNone, canvas->BringToFront(a, 0));
  EXPECT_EQ(a, canvas->Panel(0));
  EXPECT_EQ(b, canvas->Panel(1));
  EXPECT_TRUE(a->IsFrontPanel());
  EXPECT_EQ(1015, b->Priority());
  zCUIPanel stranger;
  EXPECT_EQ(kErrNotFound, canvas->BringToFront(&stranger, 0));
}

// Neither panel sets a priority, and after sorting a is first. A press on b's body brings b
// forward yet returns kErrNone, so the element tree still gets it. A press on the title of a panel
// that is not in front is consumed (kErrHandled). Once a is in front, the same press passes
// through, and a press outside every panel leaves the order alone.
TEST_F(UIPanelCanvasTest, APressBringsAPanelToTheFrontTheFrontPanelLetsThePressThrough) {
  CScriptedInput input;
  CRecordingPanel* a = AddPanel("a", 10, 10);
  CRecordingPanel* b = AddPanel("b", 10, 200);
  canvas->SortActivatable(0);
  ASSERT_EQ(a, canvas->Panel(0));
  CPlatformData onB = Press(Desktop(250, 50));  // b's body: the tree sees the press too
  EXPECT_EQ(kErrNone, canvas->ActivateItems(&onB));
  EXPECT_EQ(b, canvas->Panel(0));
  EXPECT_TRUE(b->IsFrontPanel());
  EXPECT_FALSE(a->IsFrontPanel());
  CPlatformData onTitleA = Press(Desktop(50, 15));  // a's title bar: the panel's own press
  EXPECT_EQ(kErrHandled, canvas->ActivateItems(&onTitleA));   // the button is already up
  EXPECT_EQ(a, canvas->Panel(0));
  CPlatformData again = Press(Desktop(50, 15));
  EXPECT_EQ(kErrNone, canvas->ActivateItems(&again));  // already in front: the tree sees the press
  CPlatformData outside = Press(Desktop(350, 250));
  EXPECT_EQ(kErrNone, canvas->ActivateItems(&outside));
  EXPECT_EQ(a, canvas->Panel(0));
}

// Mode 2 leaves only the front panel open and minimises the rest. Repeating the mode calls
// nothing, and mode 1 returns each panel to its last state.
TEST_F(UIPanelCanvasTest, GlobalModeTwoOpensOnlyTheFrontPanel) {
  CRecordingPanel* a = AddPanel("a", 10, 10);
  CRecordingPanel* b = AddPanel("b", 10, 200);
  canvas->SortActivatable(0);
  EXPECT_EQ(kErrNone, canvas->SetGlobalPanelMode(2));
  EXPECT_EQ(zCUIPanel::kNormal, a->State());
  EXPECT_EQ(zCUIPanel::kMinimum, b->State());
  EXPECT_EQ(2, b->PanelMode());
  b->calls.clear();
  EXPECT_EQ(kErrNone, canvas->SetGlobalPanelMode(2));  // the same mode: nothing
  EXPECT_EQ("", b->calls);
  EXPECT_EQ(kErrNone, canvas->SetGlobalPanelMode(1));
  EXPECT_EQ(zCUIPanel::kNormal, b->State());  // back to its last state
}

// The second step goes far up and left, and the place stops at DragBounds' one pixel of slack. A
// 2-pixel move within 50 ms counts as a click and returns kErrNone.
TEST_F(UIPanelCanvasTest, DraggingTheTitleBarMovesThePanelWithinItsParent) {
  CScriptedInput input;
  CRecordingPanel* a = AddPanel("a", 10, 10);
  const C2iVector start = Desktop(50, 15);  // on the title bar
  input.steps = {{Desktop(80, 40), 100}, {Desktop(-500, -500), 100}, {Desktop(-500, -500), 200}};
  EXPECT_EQ(kErrHandled, a->DragPanel(start));
  EXPECT_EQ(-1, a->PanelLocation().x);  // one pixel of slack
  EXPECT_EQ(-1, a->PanelLocation().y);

  // A short press that hardly moves is a click.
  input.steps = {{Desktop(52, 15), 50}};
  input.next = 0;
  EXPECT_EQ(kErrNone, a->DragPanel(Desktop(50, 15) + C2iVector(0, 0)));
  // A press below the title bar is none of the drag's business.
  EXPECT_EQ(kErrNone, a->DragPanel(Desktop(10, 60)));
}

// The pointer stays on the press point, so there is no drag. The first selected press is a plain
// click; the second counts as a double click and toggles between Normal and Minimum.
TEST_F(UIPanelCanvasTest, DoubleClickOnTheTitleCollapsesAndReopens) {
  CScriptedInput input;
  CRecordingPanel* a = AddPanel("a", 10, 10);
  zCUIMsg msg(zCUIMsg::kSelected, "title", "", "g", zCUIMsg::kNoFlags);
  msg.SetXY0(Desktop(50, 15));
  input.pointer = msg.XY0();
  EXPECT_EQ(kErrNone, a->ProcessResizeState(&msg));  // first press: a click, no drag
  EXPECT_EQ(kErrHandled, a->ProcessResizeState(&msg));
  EXPECT_EQ(zCUIPanel::kMinimum, a->State());
  EXPECT_EQ(kErrNone, a->ProcessResizeState(&msg));
  EXPECT_EQ(kErrHandled, a->ProcessResizeState(&msg));
  EXPECT_EQ(zCUIPanel::kNormal, a->State());
}

// Mode 0 lets panels fade. One canvas heartbeat with the pointer over b wakes b once and fades a
// once.
TEST_F(UIPanelCanvasTest, FadingWakesThePanelUnderThePointer) {
  CScriptedInput input;
  CRecordingPanel* a = AddPanel("a", 10, 10);
  CRecordingPanel* b = AddPanel("b", 10, 200);
  canvas->SetGlobalPanelMode(0);
  canvas->HoElement()->SetWanted(kWantsHeartbeat, 1);
  input.pointer = Desktop(250, 50);
  canvas->Heartbeat();
  EXPECT_EQ(1, b->wakes);
  EXPECT_EQ(0, b->fades);
  EXPECT_EQ(0, a->wakes);
  EXPECT_EQ(1, a->fades);
}

}  // namespace

namespace {

// Fills words 0 to 3 with state, last state, x and y, word 5 with mode and word 6 with priority;
// every other word stays zero.
zCUIPanel::SPanelStateInfo Record(int32_t state, int32_t last, int32_t x, int32_t y, int32_t mode, int32_t priority) {
  zCUIPanel::SPanelStateInfo info = {};
  info.words[0] = state;
  info.words[1] = last;
  info.words[2] = x;
  info.words[3] = y;
  info.words[5] = mode;
  info.words[6] = priority;
  return info;
}

// Word values 0 to 3 map to Minimum, Small, Normal and Expanded. Out-of-range words such as 9 and
// −4 both become Normal. Priority 0 gives 0x3FFFFFFF and no front place, while 1016 makes a the
// front panel.
TEST_F(UIPanelCanvasTest, StateRecordsRestorePlaceStatePriorityAndMode) {
  CRecordingPanel* a = AddPanel("a", 10, 10);
  struct Case {
    zCUIPanel::SPanelStateInfo info;
    zCUIPanel::EExpandState state, last;
    long priority;
    bool front;
  } const cases[] = {
      {Record(2, 3, 50, 60, 1, 1016), zCUIPanel::kNormal, zCUIPanel::kExpanded, 1016, true},
      {Record(1, 2, 50, 60, 1, 1015), zCUIPanel::kSmall, zCUIPanel::kNormal, 1015, false},
      {Record(0, 0, 50, 60, 1, 0), zCUIPanel::kMinimum, zCUIPanel::kNormal, 0x3FFFFFFF, false},
      {Record(0, 3, 50, 60, 1, 0), zCUIPanel::kMinimum, zCUIPanel::kExpanded, 0x3FFFFFFF, false},
      {Record(9, -4, 50, 60, 1, 1016), zCUIPanel::kNormal, zCUIPanel::kNormal, 1016, true},  // damaged states
  };
  // Every record puts the panel at (50, 60), whatever its state.
  for (const Case& c : cases) {
    EXPECT_EQ(kErrNone, a->SetPanelStateInfo(c.info));
    EXPECT_EQ(c.state, a->State());
    EXPECT_EQ(c.last, a->LastState());
    EXPECT_EQ(c.priority, a->Priority());
    EXPECT_EQ(c.front, (bool)a->IsFrontPanel());
    EXPECT_EQ(50, a->PanelLocation().x);
    EXPECT_EQ(60, a->PanelLocation().y);
  }
  // GetPanelStateInfo writes state, place and priority, but leaves words 4 and 12 as the caller
  // set them.
  zCUIPanel::SPanelStateInfo read = {};
  read.words[4] = 77;
  read.words[12] = 5;
  EXPECT_EQ(kErrNone, a->GetPanelStateInfo(read));
  EXPECT_EQ(zCUIPanel::kNormal, read.words[0]);
  EXPECT_EQ(50, read.words[2]);
  EXPECT_EQ(1016, read.words[6]);
  EXPECT_EQ(77, read.words[4]);  // a plain panel leaves the slider word
  EXPECT_EQ(5, read.words[12]);
  // Records are kept inside the parent, and ignored by a panel that must not move.
  a->SetPanelStateInfo(Record(2, 2, 5000, -30, 1, 0));
  EXPECT_EQ(300, a->PanelLocation().x);  // 400 wide canvas, 100 wide panel
  EXPECT_EQ(std::max(0l, (long)platform->MenuBarHeight()), a->PanelLocation().y);  // never above the menu bar
  // With SetDontMove the whole record is ignored: both the place and the state stay as they were.
  a->SetDontMove(1);
  a->SetPanelStateInfo(Record(1, 1, 5, 5, 0, 1016));
  EXPECT_EQ(300, a->PanelLocation().x);
  EXPECT_EQ(zCUIPanel::kNormal, a->State());
}

}  // namespace
