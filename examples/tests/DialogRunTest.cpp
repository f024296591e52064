// The filter run with the effect's dialog, end to end under the virtual display: the editor's
// stand-in opens its window and calls the sample effect's plug-in with the dialog asked for; a
// driver thread works the dialog with the platform's input as a user would, and the run's
// result (the editor's pixels and repeat parameters) is checked when the dialog has ended.
// The plug-in keeps its settings and presets in a temporary folder, and the program folder's
// own settings folder stays as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/application/Platform.h"
#include "examples/TestHost/HostEditor.h"
#include "examples/TestHost/HostWindow.h"
#include "examples/tests/DialogDriver.h"
#include "examples/tests/DialogSteps.h"
#include "examples/tests/TempPrefs.h"

#include "examples/TintEffect/TintCanvas.h"
#include "examples/TintEffect/TintEffect.h"
#include "elements/element/ElSystem.h"
#include "elements/kinds/ImageElement.h"
#include "filtershell/preview/zCPSPreview.h"
#include "testsupport/TintRunSupport.h"

using namespace DialogSteps;

namespace {
using namespace TintRun;

// The document: black on the left, white on the right, larger than the preview's view so that
// zooming in makes it pannable.
SHostImage Document() {
  SHostImage image;
  image.width = 400;
  image.height = 300;
  image.channels = 3;
  image.pixels.assign((size_t)(400 * 300 * 3), 0);
  for (long y = 0; y < 300; ++y) std::memset(image.Pixel(200, y), 255, 200 * 3);
  return image;
}

long ZoomLevel(const CDialogDriver& d) {
  return d.Ask<long>([] { return RunningPreview() ? RunningPreview()->ZoomLevel() : -99; }, -99);
}
bool Panned(const CDialogDriver& d) {
  return d.Ask<bool>([] { return RunningPreview() && RunningPreview()->Panned(); }, false);
}
C2iVector PanOffset(const CDialogDriver& d) {
  return d.Ask<C2iVector>([] { return RunningPreview() ? RunningPreview()->PanOffset() : C2iVector(-1, -1); },
                          C2iVector(-1, -1));
}

const char kAmountSlider[] = "tint sliders|panel|base panel|base content|slider 3";  // the top one
const char kToolsPath[] = "pspreview|panel|base panel|base content|preview tools|";

using Step = CDialogDriver::SStep;
using Outcome = CDialogDriver::EOutcome;

// A click at a fraction of the slider's width (0 left end, 1 right end) sets its value there.
Step MoveAmountSlider(double fraction, long expected) {
  return {"the amount slider to " + std::to_string(expected), [fraction, expected](CDialogDriver& d) {
            CiRect r;
            if (!d.DesktopRect(kAmountSlider, r)) return d.Fail("no amount slider");
            C2iVector at(r.left + (long)((r.Width() - 1) * fraction), r.bottom - 4);
            if (!d.Click(at)) return d.Fail("no click");
            return CDialogDriver::WaitFor([&] { return Amount(d) == expected; }, kPatience)
                       ? CDialogDriver::kDone
                       : d.Fail("amount is " + std::to_string(Amount(d)));
          }};
}

// Pixels of an element's area that show the document's white half tinted as the dialog's effect
// is set (-1 when the window cannot be read).
long WhiteShownIn(CDialogDriver& d, const char* path) {
  CiRect area;
  SHostImage image;
  if (!d.DesktopRect(path, area) || !d.Capture(image)) return -1;
  unsigned char black[3], white[3];
  Tinted(Amount(d), Color(d), black, white);
  return CDialogDriver::CountColour(image, d.ToClient(area), white, 2);
}

// One step in doubles the view's scale: the white half covers more of the view once it has
// been rendered again.
Step ZoomIn() {
  return {"zoom in", [](CDialogDriver& d) {
            long before = ZoomLevel(d), shown = WhiteShownIn(d, kPreviewPath);
            if (!d.ClickElement((std::string(kToolsPath) + "preview zoom in").c_str())) return d.Fail("no zoom tool");
            if (!CDialogDriver::WaitFor([&] { return ZoomLevel(d) == before + 1; }, kPatience))
              return d.Fail("zoom level stayed " + std::to_string(before));
            return CDialogDriver::WaitFor([&] { return WhiteShownIn(d, kPreviewPath) > shown * 3 / 2; }, kPatience)
                       ? CDialogDriver::kDone
                       : d.Fail("the view was not drawn larger (" + std::to_string(shown) + " pixels of the white half, then " +
                                std::to_string(WhiteShownIn(d, kPreviewPath)) + ")");
          }};
}

// The navigator's frame on the overview, on the desktop.
bool NavigatorFrame(CDialogDriver& d, CiRect& rect) {
  return d.Ask<bool>([&] {
    CElement* overview = d.Element("overview");
    CElement* frame = nullptr;
    if (!overview || !overview->Descendency() || overview->Descendency()->FindByClass("navigator", frame, 0) != 0 || !frame)
      return false;
    rect = frame->LocalToCorvixDesktop(frame->LocalLocation());
    return true;
  }, false);
}

// Dragging the frame to the right over the overview (the document's white half) brings more of
// the white half into the detail, tinted.
Step DragNavigator() {
  return {"drag the navigator's frame", [](CDialogDriver& d) {
            CiRect frame;
            if (!NavigatorFrame(d, frame)) return d.Fail("no navigator frame");
            long shown = WhiteShownIn(d, "detail");
            C2iVector from = CDialogDriver::Centre(frame);
            auto moved = [&] {
              CiRect now;
              return NavigatorFrame(d, now) && now.left > frame.left;
            };
            if (!d.DragUntil(from, C2iVector(from.x + 20, from.y), moved)) return d.Fail("the frame did not move");
            return CDialogDriver::WaitFor([&] { return WhiteShownIn(d, "detail") > shown; }, kPatience)
                       ? CDialogDriver::kDone
                       : d.Fail("the detail did not show the framed part (" + std::to_string(shown) + " white pixels, then " +
                                std::to_string(WhiteShownIn(d, "detail")) + ")");
          }};
}

// Dragging from the pan tool to the left moves the view to the right over the zoomed image:
// more of the document's white (right) half comes into it.
Step Pan() {
  return {"pan", [](CDialogDriver& d) {
            CiRect tool;
            if (!d.DesktopRect((std::string(kToolsPath) + "preview pan").c_str(), tool)) return d.Fail("no pan tool");
            if (!Panned(d)) return d.Fail("the zoomed image fits the view");
            C2iVector before = PanOffset(d);
            long shown = WhiteShownIn(d, kPreviewPath);
            C2iVector from = CDialogDriver::Centre(tool);
            auto moved = [&] {
              C2iVector now = PanOffset(d);
              return now.x > before.x && now.y > before.y;
            };
            if (!d.DragUntil(from, C2iVector(from.x - 30, from.y - 20), moved))
              return d.Fail("the view did not move from (" + std::to_string(before.x) + ", " + std::to_string(before.y) +
                            "): it is at (" + std::to_string(PanOffset(d).x) + ", " + std::to_string(PanOffset(d).y) + ")");
            return CDialogDriver::WaitFor([&] { return WhiteShownIn(d, kPreviewPath) > shown; }, kPatience)
                       ? CDialogDriver::kDone
                       : d.Fail("the moved view was not drawn");
          }};
}

Step Keys(const char* name, WORD key, bool shift, long expected) {
  return {name, [key, shift, expected](CDialogDriver& d) {
            return d.KeyUntil(key, true, shift, [&] { return Amount(d) == expected; })
                       ? CDialogDriver::kDone
                       : d.Fail("amount is " + std::to_string(Amount(d)));
          }};
}

const char kRecallDot[] = "recall dots bk|recall dots|memdot 1";

// Whether the first recall dot holds a slot (its user word 1).
bool RecallDotHolds(const CDialogDriver& d) {
  return d.Ask<bool>([&] {
    CElement* dot = d.Element(kRecallDot);
    return dot && dot->UserData1() != 0;
  }, false);
}

// Recall slot 1: a click on its empty dot stores the effect, a click on the dot holding it
// brings it back. The slot outlives the run (the persistent store), so it is emptied first.
Step RecallSlot(long storedAmount, double changeFraction, long changedTo) {
  return {"store and restore a recall slot", [=](CDialogDriver& d) {
            d.OnDialogThread([&] {
              RunningDialog()->ClearGlobalRecall(1);
              zCUICanvas::SetMemdotState(static_cast<CImElement*>(d.Element(kRecallDot)), 0, 1);
            });
            if (RecallDotHolds(d)) return d.Fail("the recall dot stayed assigned");
            if (!d.ClickElement(kRecallDot)) return d.Fail("no recall dot");
            if (!CDialogDriver::WaitFor([&] { return RecallDotHolds(d); }, kPatience))
              return d.Fail("the recall dot did not store");
            if (MoveAmountSlider(changeFraction, changedTo).run(d) != CDialogDriver::kDone) return CDialogDriver::kFailed;
            if (!d.ClickElement(kRecallDot)) return d.Fail("no recall dot");
            return CDialogDriver::WaitFor([&] { return Amount(d) == storedAmount; }, kPatience)
                       ? CDialogDriver::kDone
                       : d.Fail("the slot brought back amount " + std::to_string(Amount(d)));
          }};
}

// The preset manager's window: Save under a name, change the effect, Load it back.
Step Presets(long savedAmount) {
  return {"save and load a preset", [savedAmount](CDialogDriver& d) {
            if (!d.ClickElement("background|favorites")) return d.Fail("no favorites button");
            HWND manager = nullptr;
            if (!CDialogDriver::WaitFor([&] { return (manager = FindWindowA("QelvPresetManager", nullptr)) != nullptr && IsWindowVisible(manager); }, kPatience))
              return d.Fail("the preset manager did not open");
            // The preset folder outlives the run: a fresh name each time.
            std::string name = "bright " + std::to_string(GetTickCount());
            SetDlgItemTextA(manager, 101, name.c_str());
            PostMessageA(manager, WM_COMMAND, 103, 0);  // Save
            HWND list = GetDlgItem(manager, 102);
            LRESULT row = LB_ERR;
            if (!CDialogDriver::WaitFor([&] { return (row = SendMessageA(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)name.c_str())) != LB_ERR; }, kPatience))
              return d.Fail("the preset was not saved");
            d.OnDialogThread([] { EditedEffect()->amount = 10; });  // as a slider would, without its undo step
            PostMessageA(list, LB_SETCURSEL, (WPARAM)row, 0);
            PostMessageA(manager, WM_COMMAND, 104, 0);  // Load
            if (!CDialogDriver::WaitFor([&] { return Amount(d) == savedAmount; }, kPatience))
              return d.Fail("the preset did not come back");
            PostMessageA(manager, WM_COMMAND, 105, 0);  // Close
            return CDialogDriver::kDone;
          }};
}

class DialogRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(prefs.IsValid());
    prefsBesideModule = CTempPrefs::PrefsBesideModule();
    shownMessages.clear();
    CPlatform::SetMessageBoxProc(RecordMessage);
    ASSERT_TRUE(editor.LoadPlugin("QelvTintFilter.dll"));
    ASSERT_TRUE(window.Open("qelvhost", document, 640, 480));
    options.dialog = true;
    options.window = window.Handle();
  }
  void TearDown() override {
    CPlatform::SetMessageBoxProc(nullptr);
    EXPECT_EQ(prefsBesideModule, CTempPrefs::PrefsBesideModule());
  }

  // Runs the filter with the script working the dialog; answers the editor's answer.
  short RunWith(std::vector<CDialogDriver::SStep> script) {
    script.push_back(Rescue());
    CDialogDriver driver(window.Handle(), DialogRoot());
    driver.Start(script);
    short answer = editor.Run(document, options);
    const CDialogDriver::SReport& report = driver.Join();
    EXPECT_EQ("", report.failed);
    return answer;
  }

  CTempPrefs prefs;
  std::vector<std::string> prefsBesideModule;
  SHostImage document = Document();
  CHostEditor editor;
  CHostWindow window;
  CHostEditor::SRunOptions options;
};
}  // namespace

// OK applies what the dialog set (a slider, then a preset saved and loaded back) to the editor's
// image and leaves the repeat parameters.
TEST_F(DialogRun, OKAppliesWhatTheDialogSet) {
  short answer = RunWith({WaitForDialog(), WaitForPreview(50, 0xFF8020), MoveAmountSlider(1.0, 100),
                          WaitForPreview(100, 0xFF8020), Presets(100), Press("OK")});
  ASSERT_EQ(0, answer);
  unsigned char black[3], white[3];
  Tinted(100, 0xFF8020, black, white);
  EXPECT_EQ(0, std::memcmp(black, document.Pixel(10, 10), 3));
  EXPECT_EQ(0, std::memcmp(white, document.Pixel(390, 290), 3));
  EXPECT_EQ(Block(100, "FF8020"), editor.Parameters());
  EXPECT_EQ(0u, editor.OpenHandles());
  EXPECT_TRUE(shownMessages.empty()) << shownMessages[0];
}

// Undo and redo by key, a recall slot, zoom and pan of the preview, the navigator; OK keeps what
// the slot brought back.
TEST_F(DialogRun, UndoRecallZoomPanAndNavigator) {
  short answer = RunWith({WaitForDialog(), MoveAmountSlider(1.0, 100), Keys("undo", 'Z', false, 50),
                          Keys("redo", 'Z', true, 100), Keys("undo again", 'Z', false, 50), RecallSlot(50, 0.0, 0),
                          ZoomIn(), Pan(), DragNavigator(), Press("OK")});
  ASSERT_EQ(0, answer);
  EXPECT_EQ(Block(50, "FF8020"), editor.Parameters());
}

// An image with a transparency plane: the preview and the navigator read it with its plane, and
// OK tints the colours and leaves the plane as it was.
TEST_F(DialogRun, AnImageWithTransparency) {
  document.transparency.assign((size_t)(document.width * document.height), 255);
  for (long x = 0; x < document.width; ++x) document.transparency[(size_t)x] = (unsigned char)x;  // the top row
  const std::vector<unsigned char> plane = document.transparency;
  short answer = RunWith({WaitForDialog(), WaitForPreview(50, 0xFF8020), DragNavigator(), Press("OK")});
  ASSERT_EQ(0, answer);
  unsigned char black[3], white[3];
  Tinted(50, 0xFF8020, black, white);
  EXPECT_EQ(0, std::memcmp(black, document.Pixel(10, 10), 3));
  EXPECT_EQ(0, std::memcmp(white, document.Pixel(390, 290), 3));
  EXPECT_EQ(plane, document.transparency);
}

TEST_F(DialogRun, CancelAppliesNothing) {
  editor.SetParameters(Block(30, "2050FF"));
  short answer = RunWith({WaitForDialog(), MoveAmountSlider(1.0, 100), WaitForPreview(100, 0x2050FF),
                          Press("Cancel")});
  EXPECT_EQ(1, answer);  // not applied
  EXPECT_EQ(Document().pixels, document.pixels);
  EXPECT_EQ(Block(30, "2050FF"), editor.Parameters());
  EXPECT_TRUE(shownMessages.empty()) << shownMessages[0];
}
