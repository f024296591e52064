/*
 * Drives CCanvas as a real popup window under the canvas fixture. It covers creation, moving and
 * resizing with coordinate conversion, hiding when the application is minimised, routing of RCF
 * events to the overridable handlers, erasing with the background colour, placement by location
 * flags, and class registration across platform instances. CRecordingCanvas logs the name of each
 * handler that runs, so the tests can compare which handlers an event reached and in what order.
 */
#include <string>
#include <vector>

#include "core/application/ReceiverData.h"
#include "core/application/canvas/Canvas.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/application/canvas/CanvasFixture.h"

namespace {

const CCanvas::EStyle kPopup = CCanvas::kStylePopup;

// Records which handlers ran.
class CRecordingCanvas : public CCanvas {
 public:
  // Every recording canvas is a popup with the same final argument, 100, as the plain canvases in
  // these tests.
  CRecordingCanvas(const CiRect& destination, unsigned char visible, const CImVector* background = nullptr)
      : CCanvas(destination, visible, kPopup, background, 100) {}

  long HandleButtonDown(CPlatformData*) override { return Note("button"); }
  long HandleKeyDown(CPlatformData*) override { return Note("key"); }
  // Update and size also call the base handler, so painting and resizing still happen while the
  // call is logged.
  long HandleUpdate(CPlatformData* event) override {
    Note("update");
    return CCanvas::HandleUpdate(event);
  }
  long HandleSuspend(CPlatformData*) override { return Note("suspend"); }
  long HandleGlobalRepaint(CPlatformData*) override { return Note("global repaint"); }
  long HandleSize(CPlatformData* event) override {
    Note("size");
    return CCanvas::HandleSize(event);
  }
  // Answers 1 instead of 0; after a posted WM_CLOSE the window is still expected to exist.
  long HandleClose(CPlatformData*) override { return Note("close") + 1; }
  long HandleMouseMove(CPlatformData*) override { return Note("mouse move"); }
  long HandleWinCommand(CPlatformData*) override { return Note("command"); }

  // Logs the handler's name and answers 0.
  long Note(const char* what) {
    calls.push_back(what);
    return 0;
  }
  std::vector<std::string> calls;
};

class CanvasWindow : public CanvasFixture {};

}  // namespace

TEST_F(CanvasWindow, OpensMovesResizesAndCloses) {
  const CImVector red(0xFFFF0000ul);
  // CiRect fields run top, left, bottom, right: a window 50 high and 100 wide, with its top at 100
  // and its left at 120.
  CCanvas* canvas = new CCanvas(CiRect(100, 120, 150, 220), 1, kPopup, &red, 100);
  ASSERT_TRUE(canvas->IsValid());
  HWND window = canvas->DestWindow();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_TRUE(canvas->Visible());
  EXPECT_EQ(CiRect(100, 120, 150, 220), WindowRect(window));
  EXPECT_EQ(CiRect(0, 0, 50, 100), canvas->Local());
  EXPECT_NE(0, GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  // The canvas subscribes to the platform under its own address; deleting it below must end both
  // the subscription and the window.
  EXPECT_TRUE(platform->IsRCFSubscriber((intptr_t)canvas));

  // MoveTo takes (x, y) = (300, 200), so left becomes 300 and top 200, and the size is kept.
  canvas->MoveTo(C2iVector(300, 200));
  EXPECT_EQ(CiRect(200, 300, 250, 400), canvas->Destination());
  EXPECT_EQ(CiRect(200, 300, 250, 400), WindowRect(window));
  // Resize takes width 40 and height 30 and keeps the top-left corner, so the window becomes
  // 200..230 by 300..340.
  canvas->Resize(C2iVector(40, 30), 1);
  EXPECT_EQ(CiRect(200, 300, 230, 340), WindowRect(window));
  EXPECT_EQ(CiRect(0, 0, 30, 40), canvas->Local());
  // Desktop (305, 207) minus the top-left (300, 200) gives local (5, 7); the reverse adds 200 to
  // top and bottom and 300 to left and right.
  EXPECT_EQ(C2iVector(5, 7), canvas->CorvixDesktopToLocal(C2iVector(305, 207)));
  EXPECT_EQ(CiRect(210, 310, 220, 320), canvas->LocalToCorvixDesktop(CiRect(10, 10, 20, 20)));

  canvas->Hide();
  EXPECT_FALSE(canvas->Visible());
  delete canvas;
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(platform->IsRCFSubscriber((intptr_t)canvas));
}

TEST_F(CanvasWindow, MinimisingTheApplicationHidesExactlyTheVisibleCanvases) {
  enum Step { kShow, kHide, kMinimise, kRestore };
  struct {
    const char* what;
    std::vector<Step> steps;
    bool visible;
  } cases[] = {
      {"visible, minimised", {kShow, kMinimise}, false},
      {"visible, minimised and restored", {kShow, kMinimise, kRestore}, true},
      {"hidden, minimised and restored", {kMinimise, kRestore}, false},
      {"shown while minimised appears on restore", {kMinimise, kShow}, false},
      {"shown while minimised, restored", {kMinimise, kShow, kRestore}, true},
      {"hidden while minimised stays hidden", {kShow, kMinimise, kHide, kRestore}, false},
      {"restore without minimise changes nothing", {kShow, kRestore}, true},
  };
  for (const auto& c : cases) {
    // Each case starts with a fresh hidden canvas that is destroyed at the end of its iteration.
    CCanvas canvas(CiRect(10, 10, 20, 20), 0, kPopup, nullptr, 100);
    for (Step step : c.steps) {
      switch (step) {
        case kShow: canvas.Show(0); break;
        case kHide: canvas.Hide(); break;
        // Minimising is sent to the application window, while restoring goes to the menu bar
        // window; the cases expect a restore sent there to bring the canvases back.
        case kMinimise: SendMessageA(platform->AppWindow(), WM_SIZE, SIZE_MINIMIZED, 0); break;
        case kRestore: SendMessageA(platform->AppMenuBar(), WM_SIZE, SIZE_RESTORED, 0); break;
      }
    }
    // A canvas shown while the application is minimised does not count as visible until the
    // restore.
    EXPECT_EQ(c.visible, canvas.Visible() != 0) << c.what;
    // Restores the application after each case so that the next canvas does not start under a
    // minimised application.
    SendMessageA(platform->AppWindow(), WM_SIZE, SIZE_RESTORED, 0);
  }
}

TEST_F(CanvasWindow, SizeMessagesOfOtherWindowsChangeNothing) {
  CCanvas canvas(CiRect(10, 10, 20, 20), 1, kPopup, nullptr, 100);
  CCanvas other(CiRect(30, 30, 40, 40), 1, kPopup, nullptr, 100);
  // A minimise aimed at another canvas's window leaves this canvas visible and not marked
  // minimised.
  SendMessageA(other.DestWindow(), WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_TRUE(canvas.Visible());
  EXPECT_FALSE(canvas.Minimized());
}

TEST_F(CanvasWindow, RoutesEventsByCodeAndWindow) {
  CRecordingCanvas canvas(CiRect(10, 10, 20, 20), 0);
  CRecordingCanvas other(CiRect(30, 30, 40, 40), 0);
  const long message = CCanvas::kEvWindowMessage;
  struct {
    long code;
    bool ownWindow;
    const char* handler;  // null: no handler runs
  } cases[] = {
      {CCanvas::kEvButtonDown, true, "button"},   {CCanvas::kEvButtonDown, false, nullptr},
      {CCanvas::kEvKeyDown, false, "key"},        {CCanvas::kEvSuspend, false, "suspend"},
      {CCanvas::kEvGlobalRepaint, false, "global repaint"},
      {message + WM_SIZE, false, "size"},         {message + WM_CLOSE, true, "close"},
      {message + WM_CLOSE, false, nullptr},       {message + WM_MOUSEMOVE, true, "mouse move"},
      {message + WM_COMMAND, true, "command"},    {message + WM_KEYUP, true, nullptr},
      {0x1234, true, nullptr},
  };
  for (const auto& c : cases) {
    canvas.calls.clear();
    // RCFProc is called directly with this canvas as the subscriber; the event's window decides
    // whether the event belongs to it. Button down, close and mouse move reach a handler only for
    // the canvas's own window, while key down, suspend, global repaint and size reach one for any
    // window.
    CPlatformData event(c.ownWindow ? canvas.DestWindow() : other.DestWindow(), WM_NULL, 0, 0, 0);
    CiRect none(0, 0, 0, 0);
    // The global repaint handler path reads a rectangle pointer from the event's first message
    // word, so an empty rectangle is passed there.
    if (c.code == CCanvas::kEvGlobalRepaint) event.SetMessage0((intptr_t)&none);
    CCFEntryParms parms(0, c.code, (intptr_t)&event, 0, 0, 0);
    long answer = CCanvas::RCFProc((intptr_t)&canvas, &parms, nullptr);
    if (c.handler) {
      ASSERT_EQ(1u, canvas.calls.size()) << c.code;
      EXPECT_EQ(c.handler, canvas.calls[0]) << c.code;
    } else {
      EXPECT_TRUE(canvas.calls.empty()) << c.code;
      // When no handler runs, for a foreign window, WM_KEYUP or the unknown code 0x1234, RCFProc
      // answers kErrNone.
      EXPECT_EQ(kErrNone, answer) << c.code;
    }
  }
}

TEST_F(CanvasWindow, PostedMessagesArriveAsEvents) {
  CRecordingCanvas canvas(CiRect(10, 10, 60, 60), 1);
  // The first pump drains the messages from creation, so only the posted ones are logged.
  Pump();
  canvas.calls.clear();
  PostMessageA(canvas.DestWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
  PostMessageA(canvas.DestWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(7, 8));
  PostMessageA(canvas.DestWindow(), WM_CLOSE, 0, 0);
  // The invalidation is expected to arrive as the last event, after all three posted messages.
  InvalidateRect(canvas.DestWindow(), nullptr, FALSE);
  Pump();
  std::vector<std::string> expected = {"button", "mouse move", "close", "update"};
  EXPECT_EQ(expected, canvas.calls);
  EXPECT_TRUE(IsWindow(canvas.DestWindow()));  // the close was consumed
}

TEST_F(CanvasWindow, ErasesWithTheBackgroundColour) {
  const CImVector blue(0xFF0000FFul);
  CCanvas canvas(CiRect(100, 100, 140, 160), 1, kPopup, &blue, 100);
  Pump();
  ASSERT_TRUE(canvas.Erase(nullptr));
  std::vector<unsigned long> pixels = ReadPixels(canvas.DestWindow(), canvas.Local());
  // The local area is 40 high by 60 wide, so 2400 pixels; ReadPixels drops the alpha byte, so blue
  // reads 0x0000FF.
  ASSERT_EQ(40u * 60u, pixels.size());
  for (unsigned long pixel : pixels) ASSERT_EQ(0x0000FFul, pixel);
  canvas.SetBkColor(CImVector(0xFF00FF00ul));
  const CiRect outside(100, 100, 120, 120);
  // (100, 100, 120, 120) lies wholly beyond the 40 by 60 local area: Erase still reports success
  // but paints nothing, so the corner stays blue.
  EXPECT_TRUE(canvas.Erase(&outside));  // outside local: nothing to do
  EXPECT_EQ(0x0000FFul, ReadPixels(canvas.DestWindow(), CiRect(0, 0, 1, 1))[0]);
  const CiRect corner(0, 0, 10, 10);
  EXPECT_TRUE(canvas.Erase(&corner));
  // Right and bottom are exclusive: erasing (0, 0, 10, 10) turns pixel (9, 9) green and leaves
  // (10, 10) blue.
  EXPECT_EQ(0x00FF00ul, ReadPixels(canvas.DestWindow(), CiRect(9, 9, 10, 10))[0]);
  EXPECT_EQ(0x0000FFul, ReadPixels(canvas.DestWindow(), CiRect(10, 10, 11, 11))[0]);
}

TEST_F(CanvasWindow, TakesTheCoverColourUnlessGivenOne) {
  const CImVector grey(0xFF808080ul), green(0xFF00FF00ul);
  // Given no background and with no cover set, a canvas gets opaque black, 0xFF000000.
  CCanvas* cover = new CCanvas(CiRect(-2, -2, -1, -1), 0, kPopup, nullptr, 0x7fffffee);
  EXPECT_EQ(0xFF000000ul, cover->BkColor().Word);
  cover->SetBkColor(grey);
  // The platform now owns the cover and deletes it in its destructor, so the test does not delete
  // it; canvases made afterwards without a background take its grey.
  platform->SetCover(cover);
  CCanvas plain(CiRect(10, 10, 20, 20), 0, kPopup, nullptr, 100);
  CCanvas coloured(CiRect(10, 10, 20, 20), 0, kPopup, &green, 100);
  EXPECT_EQ(grey.Word, plain.BkColor().Word);
  EXPECT_EQ(green.Word, coloured.BkColor().Word);
}

TEST_F(CanvasWindow, PlacesByLocationFlags) {
  const C2Vector zero(0, 0), one(1, 1), half(0.5f, 0.5f);
  // The area is 800 high and 1000 wide. Centring a 50 by 100 rect gives top (800 - 50) / 2 = 375
  // and left (1000 - 100) / 2 = 450. Fractions (0.25, 0.5) make the width 250 and the height 400.
  // Anchor (0.5, 0.5) puts the top-left at (400, 500), or the centre there once aligned. "One
  // third" gives top (800 - 60) / 3 = 246 after truncation.
  const CiRect within(0, 0, 800, 1000);
  struct {
    const char* what;
    CiRect rect;
    unsigned long flags;
    C2Vector anchor, fraction;
    CiRect placed;
  } cases[] = {
      {"no flags", CiRect(5, 6, 55, 106), 0, zero, one, CiRect(5, 6, 55, 106)},
      {"centred", CiRect(0, 0, 50, 100), 0x400 | 0x800, zero, one, CiRect(375, 450, 425, 550)},
      {"fractions", CiRect(10, 20, 0, 0), 0x1 | 0x2, zero, C2Vector(0.25f, 0.5f), CiRect(10, 20, 410, 270)},
      {"anchor", CiRect(0, 0, 50, 100), 0x4 | 0x8, half, one, CiRect(400, 500, 450, 600)},
      {"anchor aligned", CiRect(0, 0, 50, 100), 0x4 | 0x8 | 0x10 | 0x20, half, one, CiRect(375, 450, 425, 550)},
      {"bottom right", CiRect(0, 0, 50, 100), 0x100 | 0x200, zero, one, CiRect(750, 900, 800, 1000)},
      {"top left", CiRect(30, 40, 80, 140), 0x40 | 0x80, zero, one, CiRect(0, 0, 50, 100)},
      {"one third", CiRect(0, 0, 60, 100), 0x1000, zero, one, CiRect(246, 0, 306, 100)},
      {"keep anchor", CiRect(0, 0, 20, 40), 0x2000 | 0x4000, half, one, CiRect(115, 130, 135, 170)},
  };
  // For "keep anchor", the current rect is 50 by 100 with its middle at (125, 150); the new 20 by
  // 40 rect keeps that middle, giving (115, 130, 135, 170).
  const CiRect current(100, 100, 150, 200);
  for (const auto& c : cases)
    EXPECT_EQ(c.placed, CCanvas::PlaceRect(c.rect, c.flags, within, c.anchor, c.fraction, current)) << c.what;

  CCanvas canvas(CiRect(100, 100, 150, 200), 0, kPopup, nullptr, 100);
  // SetLocation applies the same placement as PlaceRect and moves the window to match.
  canvas.SetLocation(CiRect(0, 0, 50, 100), 0x400 | 0x800, &within, zero, one);
  EXPECT_EQ(CiRect(375, 450, 425, 550), canvas.Destination());
  EXPECT_EQ(CiRect(375, 450, 425, 550), WindowRect(canvas.DestWindow()));
}

TEST_F(CanvasWindow, ASecondRegistrationReusesOrReplacesTheClass) {
  CCanvas first(CiRect(10, 10, 20, 20), 0, kPopup, nullptr, 100);
  // Registering again while windows of the class exist still succeeds, and canvases can be made
  // afterwards.
  EXPECT_TRUE(CCanvas::Register());  // windows of the class exist: reused
  CCanvas second(CiRect(10, 10, 20, 20), 0, kPopup, nullptr, 100);
  EXPECT_TRUE(second.IsValid());
}

TEST_F(CanvasWindow, ASecondApplicationInTheSameProcessMakesCanvases) {
  // Replacing the platform within the same process must still let canvases be created and shown.
  delete platform;
  platform = new CCanvasTestPlatform;  // registers the classes again
  ASSERT_TRUE(platform->IsValid());
  CCanvas canvas(CiRect(10, 10, 20, 20), 1, kPopup, nullptr, 100);
  EXPECT_TRUE(canvas.IsValid());
  EXPECT_TRUE(canvas.Visible());
}
