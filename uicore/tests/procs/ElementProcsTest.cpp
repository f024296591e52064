/*
 * Tests the UI library's element procedures. It checks that they register in a symbol table under
 * their name and kind, and that the library exports its fragment entry points. The procedures are
 * driven by synthetic platform events and by CScriptedInput, which supplies the pointer positions,
 * shift state and release steps. Each procedure's effect is read back from the log CTrackCanvas
 * keeps, from the element's state and from the target it returns. The same CTrackCanvas is shown
 * for each test, and Add creates elements that name it as their canvas, so their messages reach
 * its Dispatch methods.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime/code/SymbolTable.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElSystem.h"
#include "uicore/UICoreFragment.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/procs/DiElement.h"
#include "uicore/tests/support/ScriptedInput.h"
#include "uicore/tests/support/UICanvasFixture.h"

namespace {

// A canvas that records the tracking messages it receives, and may cancel a track.
class CTrackCanvas : public zCUICanvas {
 public:
  // Uses the global message system, so that the procedures' messages reach this canvas.
  CTrackCanvas() : zCUICanvas(zCUIMsgSys::MsgSys(), kStylePopup) {}
  const char* CanvasName() const override { return "Tracks"; }
  long DispatchSelected(zCUIMsg* msg, unsigned char) override { return Note("sel", msg); }
  // Logs the begin, then returns beginAnswer. The tests show that an answer of 24 stops the track
  // straight after the begin and leaves the target null.
  long DispatchBeginTrack(zCUIMsg* msg, unsigned char) override {
    Note("begin", msg);
    return beginAnswer;
  }
  long DispatchTracking(zCUIMsg* msg, unsigned char) override {
    // Only messages whose XY0.x is 1 add their RealXY().x. The knob test reads the fraction of
    // travel from this list.
    if (msg->XY0().x == 1) reals.push_back(msg->RealXY().x);
    return Note("track", msg);
  }
  long DispatchEndTrack(zCUIMsg* msg, unsigned char) override { return Note("end", msg); }
  // Writes one entry per message in the form "what x,y", taken from XY1. The tests compare these
  // strings exactly.
  long Note(const char* what, zCUIMsg* msg) {
    log.push_back(std::string(what) + " " + std::to_string(msg->XY1().x) + "," + std::to_string(msg->XY1().y));
    return 0;
  }
  std::vector<std::string> log;
  std::vector<float> reals;  // positions of the moves reported
  long beginAnswer = 0;
};

class ElementProcsTest : public UICanvasFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UICanvasFixture::SetUp());
    canvas = new CTrackCanvas;
    ASSERT_TRUE(ShowCanvas(canvas, C2iVector(0, 0), C2iVector(300, 200)));
  }
  void TearDown() override {
    delete canvas;
    UICanvasFixture::TearDown();
  }
  // Uses EXPECT rather than ASSERT, so a failed insert is reported but the element is still
  // returned to the test.
  CElement* Add(const char* name, const CiRect& where) {
    CElement* e = new CElement(CElemCreate(where, 1, 1, 0, name, "", "Tracks"));
    EXPECT_EQ(kErrNone, canvas->HoElement()->AddDescendent(e, 10, 0));
    return e;
  }
  // Builds the platform data for a desktop point. By default this is a left-button press.
  CPlatformData Event(const C2iVector& desktop, UINT message = WM_LBUTTONDOWN, unsigned long key = 0) {
    return CanvasEvent(canvas, desktop, message, key);
  }
  CTrackCanvas* canvas = nullptr;
};

// Checks the table's first and last entries by name. Every entry must resolve under its own kind
// to the same procedure pointer. Looking it up under the other of the two kinds must fail with
// kErrUnexpectedType, so a name alone is never enough to match.
TEST_F(ElementProcsTest, TheFragmentRegistersItsProceduresByNameAndKind) {
  unsigned long count = 0;
  const zCUIFragmentEntry* entries = zCUIFragmentEntries(count);
  ASSERT_GT(count, 0ul);
  EXPECT_STREQ("LocalNotifyButton", entries[0].name);
  EXPECT_STREQ("KillerPointerProc", entries[count - 1].name);
  CSymbolTable* table = new CSymbolTable(CSymTabCreation(), CSymTabParms());
  ASSERT_EQ(kErrNone, zCUIRegisterProcedures(*table));
  // Sets other to the opposite kind of each entry, so the mismatch is tested in both directions.
  for (unsigned long i = 0; i < count; ++i) {
    char* symbol = nullptr;
    EXPECT_EQ(kErrNone, table->GetSymbol(symbol, entries[i].name, entries[i].kind)) << entries[i].name;
    EXPECT_EQ(entries[i].procedure, static_cast<void*>(symbol));
    const long other = entries[i].kind == 'e_bu' ? 'e_ke' : 'e_bu';
    EXPECT_EQ(kErrUnexpectedType, table->GetSymbol(symbol, entries[i].name, other)) << entries[i].name;
  }
  delete table;
  // The library is a code fragment: its entry and text exports are there under their plain names.
  HMODULE library = GetModuleHandleA("uicore.dll");
  ASSERT_NE(nullptr, library);
  for (const char* name : {"fentry_", "fexit_", "information_", "author_", "copyright_", "version_"})
    EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(library, name))) << name;
}

// Both notify procedures set the target to the pressed element and send one Selected message. The
// message's XY1 is the local point passed in, not the event's desktop point.
TEST_F(ElementProcsTest, NotifyButtonsRaiseSelectedForTheirCanvas) {
  CElement* e = Add("button", CiRect(10, 10, 30, 60));
  CElement* target = nullptr;
  CPlatformData pd = Event(C2iVector(20, 15));
  EXPECT_EQ(kErrNone, zCUICanvas::LocalNotifyButton(e, target, C2iVector(3, 4), pd));
  EXPECT_EQ(e, target);
  ASSERT_EQ(1u, canvas->log.size());
  EXPECT_EQ("sel 3,4", canvas->log[0]);
  EXPECT_EQ(kErrNone, zCUICanvas::GlobalNotifyButton(e, target, C2iVector(5, 6), pd));
  EXPECT_EQ("sel 5,6", canvas->log.back());
}

// This is a horizontal track that starts at (100, 100). The first track message reports no motion.
// The move to (104, 107) reports 4,0, because vertical motion is dropped. The return to the start
// reports 0,0 again. The step to (98, 100) is the release, so it logs the end with the pressed
// point, not a move.
TEST_F(ElementProcsTest, VirtualTracksReportRelativeMotionAndHonourCancel) {
  CScriptedInput input;
  CElement* e = Add("track", CiRect(10, 10, 30, 60));
  const C2iVector start(100, 100);
  input.pointer = start;
  input.steps = {{C2iVector(104, 107), 10}, {C2iVector(100, 100), 10}, {C2iVector(98, 100), 10}};
  CElement* target = nullptr;
  CPlatformData pd = Event(start);
  EXPECT_EQ(kErrNone, zCUICanvas::HTrackVirtual(e, target, C2iVector(1, 2), pd));
  // The last step is where the button comes up.
  const std::vector<std::string> expected = {"begin 1,2", "track 0,0", "track 4,0", "track 0,0", "end 1,2"};
  EXPECT_EQ(expected, canvas->log);
  EXPECT_EQ(e, target);

  // The second run sets beginAnswer to 24. The track then stops after the begin, and no track or
  // end message is logged.
  canvas->log.clear();
  canvas->beginAnswer = 24;
  input.steps = {{C2iVector(110, 100), 10}};
  // Resetting next replays the script from its first step. The pointer is left where the last run
  // ended.
  input.next = 0;
  target = nullptr;
  EXPECT_EQ(kErrNone, zCUICanvas::HTrackVirtual(e, target, C2iVector(1, 2), pd));
  EXPECT_EQ(std::vector<std::string>{"begin 1,2"}, canvas->log);
  EXPECT_EQ(nullptr, target);
  // The vertical track goes on after a cancel.
  canvas->log.clear();
  input.next = 0;
  input.pointer = start;
  // The vertical track is not affected by the earlier cancel. It reports 0,0 first, then the
  // 3-pixel move down as 0,3.
  input.steps = {{C2iVector(100, 103), 10}, {C2iVector(100, 103), 10}};
  EXPECT_EQ(kErrNone, zCUICanvas::VTrackVirtual(e, target, C2iVector(1, 2), pd));
  EXPECT_EQ("track 0,0", canvas->log[1]);
  EXPECT_EQ("track 0,3", canvas->log[2]);
}

// The pointer procedure keeps one static element that the pointer is over and gives only that
// element the heartbeat want. A local point inside an element returns kErrHandled, takes the
// static and the want over from the previous element, and sets them on the new one. A point
// outside, such as (-5, 5), returns kErrNone and clears both.
TEST_F(ElementProcsTest, ThePointerProcedureGivesHeartbeatsOnlyToTheElementUnderIt) {
  CElement* a = Add("a", CiRect(10, 10, 30, 60));
  CElement* b = Add("b", CiRect(40, 10, 60, 60));
  CPlatformData pd = Event(C2iVector(0, 0), WM_MOUSEMOVE);
  CElement* target = nullptr;
  EXPECT_EQ(kErrHandled, zCUICanvas::KillerPointerProc(a, target, C2iVector(5, 5), pd));
  EXPECT_EQ(a, zCUICanvas::LastPointed());
  EXPECT_TRUE(a->Wanted(kWantsHeartbeat));
  EXPECT_EQ(kErrHandled, zCUICanvas::KillerPointerProc(b, target, C2iVector(5, 5), pd));
  EXPECT_EQ(b, zCUICanvas::LastPointed());
  EXPECT_FALSE(a->Wanted(kWantsHeartbeat));
  EXPECT_EQ(kErrNone, zCUICanvas::KillerPointerProc(b, target, C2iVector(-5, 5), pd));
  EXPECT_EQ(nullptr, zCUICanvas::LastPointed());
  EXPECT_FALSE(b->Wanted(kWantsHeartbeat));
  // The element dies while it is the pointed one: the static forgets it.
  EXPECT_EQ(kErrHandled, zCUICanvas::KillerPointerProc(a, target, C2iVector(5, 5), pd));
  // Destroying the current element has to clear the static, so that no later call uses a deleted
  // element.
  canvas->HoElement()->DestroyDescendent(a, 1, 1);
  EXPECT_EQ(nullptr, zCUICanvas::LastPointed());
}

// These procedures check the key and the element's kind before doing anything. Enter on a plain
// CElement gives kErrUnexpectedType, while a key that does not belong to the procedure returns
// kErrNone without checking the element. Not every procedure answers a plain element this way: the
// cancel key returns kErrNone and ShowLinkButton returns kErrNotFound. None of them sets the
// target.
TEST_F(ElementProcsTest, KindsAndKeysAreCheckedFirst) {
  CElement* plain = Add("plain", CiRect(10, 10, 30, 60));
  CElement* target = nullptr;
  CPlatformData other = Event(C2iVector(0, 0), WM_KEYDOWN, 'A');
  CPlatformData enter = Event(C2iVector(0, 0), WM_KEYDOWN, 13);
  EXPECT_EQ(kErrNone, zCUICanvas::ImOKKey(plain, target, other));  // not its key: nothing at all
  EXPECT_EQ(kErrUnexpectedType, zCUICanvas::ImOKKey(plain, target, enter));
  EXPECT_EQ(kErrUnexpectedType, zCUICanvas::IxIm1OKKey(plain, target, enter));
  EXPECT_EQ(kErrNone, zCUICanvas::IxIm1CancelKey(plain, target, enter));
  CPlatformData press = Event(C2iVector(0, 0));
  EXPECT_EQ(kErrUnexpectedType, zCUICanvas::MemdotButton(plain, target, C2iVector(1, 1), press));
  EXPECT_EQ(kErrUnexpectedType, zCUICanvas::DefMemdotButton(plain, target, C2iVector(1, 1), press));
  EXPECT_EQ(kErrUnexpectedType, zCUICanvas::IxTxToggleButton(plain, target, C2iVector(1, 1), press));
  EXPECT_EQ(kErrUnexpectedType, zCUICanvas::ImFadeHB(plain, C2iVector(1, 1)));
  EXPECT_EQ(kErrNotFound, zCUICanvas::ShowLinkButton(plain, target, C2iVector(1, 1), press));
  EXPECT_EQ(kErrUnexpectedType, zCUICanvas::IxImColorPickerButton(plain, target, C2iVector(1, 1), press));
  EXPECT_EQ(nullptr, target);
}

// With a single step and no choice made, the popup sets the target, but its Selected message is
// queued. It only reaches the canvas when ProcessASQ runs the queue.
TEST_F(ElementProcsTest, APopupButtonWithoutChoicePostsSelected) {
  CScriptedInput input;
  CElement* e = Add("popup", CiRect(10, 10, 30, 60));
  input.steps = {{C2iVector(15, 15), 10}};
  CElement* target = nullptr;
  CPlatformData press = Event(C2iVector(15, 15));
  EXPECT_EQ(kErrNone, zCUICanvas::PopupButton(e, target, C2iVector(1, 1), press));
  EXPECT_EQ(e, target);
  EXPECT_TRUE(canvas->log.empty());
  platform->ProcessASQ();
  EXPECT_EQ(1u, canvas->log.size());
}

// The track is 110 wide and the knob is 10 wide, so the knob can travel 100 pixels. The knob's
// centre is at 5 when the travel is 0. Moving +30 reports 0.3, and the y offset of 7 is ignored.
// Moving +200 is clamped to 1.0. The return to the start is the release, which adds no value, and
// the knob stays at 5 + 1.0 x 100.
TEST_F(ElementProcsTest, SubPixelKnobsStayOnTheirTrackAndShiftMovesAFifth) {
  CScriptedInput input;
  CElement* track = Add("track", CiRect(10, 10, 16, 120));  // 110 wide: travel 100 for a 10 wide knob
  zCDiElement* knob = new zCDiElement(CElemCreate(CiRect(0, 0, 6, 10), 1, 1, 0, "knob"));
  ASSERT_EQ(kErrNone, track->AddDescendent(knob, 1, 0));
  knob->SetPositioning(C2Vector(5.0f, 3.0f), 0);
  const C2iVector press(5, 3);
  const C2iVector start = knob->LocalToCorvixDesktop(press);
  CPlatformData pd = Event(start);
  CElement* target = nullptr;
  input.pointer = start;
  input.steps = {{start + C2iVector(30, 7), 10}, {start + C2iVector(200, 0), 10}, {start, 10}};
  EXPECT_EQ(kErrNone, zCDiElement::SubPixelXButton(knob, target, press, pd));
  EXPECT_EQ(knob, target);
  ASSERT_EQ(2u, canvas->reals.size());
  EXPECT_FLOAT_EQ(0.3f, canvas->reals[0]);
  EXPECT_FLOAT_EQ(1.0f, canvas->reals[1]);  // never past the travel
  EXPECT_FLOAT_EQ(105.0f, knob->Positioning().x);  // half the knob + 1.0 x travel

  canvas->reals.clear();
  knob->SetPositioning(C2Vector(5.0f, 3.0f), 0);
  // With shift held, the motion is divided by 5: 50 pixels counts as 10 of the 100 travel.
  input.shift = 1;
  input.next = 0;
  input.pointer = start;
  input.steps = {{start + C2iVector(50, 0), 10}, {start, 10}};
  EXPECT_EQ(kErrNone, zCDiElement::SubPixelXButton(knob, target, press, pd));
  ASSERT_EQ(1u, canvas->reals.size());
  EXPECT_FLOAT_EQ(0.1f, canvas->reals[0]);  // 50 pixels at a fifth: 10 of 100

  // A plain CElement is rejected by both the knob procedure and the dial procedure.
  CElement* plain = Add("plain", CiRect(30, 10, 40, 40));
  EXPECT_EQ(kErrUnexpectedType, zCDiElement::SubPixelXButton(plain, target, press, pd));
  EXPECT_EQ(kErrUnexpectedType, zCUICanvas::DiAngleButton(plain, target, press, pd));
}

// The dial turns one degree per horizontal pixel. +30 and then -5 give 25, and the 9-pixel
// vertical offset is ignored. The step back to the start is the release, which logs the end with
// the pressed local point.
TEST_F(ElementProcsTest, ADialTurnsWithTheHorizontalMotion) {
  CScriptedInput input;
  zCDiElement* dial = new zCDiElement(CElemCreate(CiRect(50, 50, 70, 70), 1, 1, 0, "dial", "", "Tracks"));
  ASSERT_EQ(kErrNone, canvas->HoElement()->AddDescendent(dial, 10, 0));
  const C2iVector press(10, 10);
  const C2iVector start = dial->LocalToCorvixDesktop(press);
  CPlatformData pd = Event(start);
  input.pointer = start;
  input.steps = {{start + C2iVector(30, 9), 10}, {start + C2iVector(-5, 0), 10}, {start, 10}};
  CElement* target = nullptr;
  EXPECT_EQ(kErrNone, zCUICanvas::DiAngleButton(dial, target, press, pd));
  EXPECT_NEAR(25.0f, dial->ImRotationDeg(), 1e-3f);  // +30 then -5 degrees, the vertical motion ignored
  EXPECT_EQ(nullptr, target);                         // the dial leaves the target unset
  EXPECT_EQ("end 10,10", canvas->log.back());
}

// Each byte, alpha included, is halved and then 0x7F is added. For example, 0x80 becomes 0x40 +
// 0x7F = 0xBF, and 0xFF becomes 0xFE.
TEST(RenderProcsTest, WhiteOutMovesHalfWayToWhite) {
  struct Case {
    unsigned long in, out;
  } const cases[] = {{0xFF000000ul, 0xFE7F7F7Ful}, {0x00000000ul, 0x7F7F7F7Ful}, {0xFFFFFFFFul, 0xFEFEFEFEul},
                     {0x80402010ul, 0xBF9F8F87ul}};
  for (const Case& c : cases) EXPECT_EQ(c.out, zCUICanvas::WhiteOutPixel(c.in)) << std::hex << c.in;
  // Layer 0 with null arguments returns kErrNone without touching anything.
  EXPECT_EQ(kErrNone, zCUICanvas::WhiteOutRender(nullptr, 0, nullptr));  // other layers: nothing
}

}  // namespace
