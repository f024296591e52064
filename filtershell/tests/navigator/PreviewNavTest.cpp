// The navigator on a real canvas: its frame on the overview panel, a press on the frame that
// drags it over the picture, and the preview read from the editor at the new place.
#include "filtershell/navigator/zCPreviewNav.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/application/canvas/CanvasFixture.h"
#include "elements/element/ElSystem.h"
#include "elements/kinds/ImageElement.h"
#include "filtershell/navigator/zCPreviewNavLayout.h"
#include "hostplugin/zPSUtils/tests/FakeHost.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/messages/UIMsg.h"

namespace {

// The platform's pointer and button follow a script: while positions remain the button is
// down, and each read of the pointer after a look at the button takes the next position; other
// reads (event records, pointer upkeep) see where the pointer is.
class CScriptedPlatform : public CCanvasTestPlatform {
 public:
  unsigned char ButtonStillDown() override {
    polled = step < moves.size();
    return polled;
  }
  C2iVector PointerLoc() override {
    if (polled) at = moves[step++];
    polled = false;
    return at;
  }
  void Script(const C2iVector& from, const std::vector<C2iVector>& positions) {
    at = from;
    moves = positions;
    step = 0;
    polled = false;
  }

 private:
  std::vector<C2iVector> moves;
  size_t step = 0;
  bool polled = false;
  C2iVector at;
};

unsigned long microsPerRead = 100000;
unsigned long clockReads = 0;
unsigned long TestClock() { return clockReads++ * microsPerRead; }

// The effect's dialog: a press on its navigator starts the drag.
class CNavCanvas : public zCUICanvas {
 public:
  CNavCanvas() : zCUICanvas(zCUIMsgSys::MsgSys(), kStylePopup) {}
  const char* CanvasName() const override { return "NavDialog"; }
  long DispatchSelected(zCUIMsg* msg, unsigned char) override {
    if (!msg->ClassEqual("navigator")) return 0;
    dragAnswer = nav->DragNavigator(dragStart);
    return 0;
  }
  zCPreviewNav* nav = nullptr;
  C2iVector dragStart;
  long dragAnswer = -1;
};

struct SCalls {
  int count = 0;
  CImage* image = nullptr;
  CiRect area;
};
void Record(CImage* image, void* data, const CiRect& area) {
  SCalls* calls = static_cast<SCalls*>(data);
  ++calls->count;
  calls->image = image;
  calls->area = area;
}

// The frame's render procedure, reached from outside.
class CNavProbe : public zCPreviewNav {
 public:
  static long Render(CCoElement* frame, unsigned long layer, CImage* target) { return PanelRender(frame, layer, target); }
};

class PreviewNav : public CanvasFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.IsValid());
    CPlatform::SetMessageBoxProc(RecordBox);
    scripted = new CScriptedPlatform;
    platform = scripted;
    ASSERT_TRUE(platform->IsValid());
    ASSERT_EQ(kErrNone, zCUICanvas::Initialize());
    canvas = new CNavCanvas;
    ASSERT_TRUE(canvas->IsValid());
    canvas->MoveTo(C2iVector(0, 0));
    canvas->Resize(C2iVector(300, 200), 0);
    canvas->Show(1);
    canvas->nav = &nav;

    filter = new zCPSFilter(&host.record);
    SFakeHost::deliver = true;
    host.record.supportsDummyChannels = 0;
    zCPreviewNavLayout::SetClock(TestClock);
    clockReads = 0;
  }
  void TearDown() override {
    zCPreviewNavLayout::SetClock(nullptr);
    SFakeHost::deliver = false;
    zCPSFilter::ReleaseRead();
    zCPSFilter::ReleaseMask();
    delete filter;
    delete canvas;
    zCUICanvas::Terminate();
    CanvasFixture::TearDown();
  }

  // The overview panel and the preview image, both on the canvas's root.
  void AddElements(const CiRect& panelAt, long imageWidth, long imageHeight) {
    panel = new CImElement(CElemCreate(panelAt, 1, 1, 0, "overview", "", "NavDialog"));
    ASSERT_EQ(kErrNone, canvas->HoElement()->AddDescendent(panel, 10, 0));
    preview = new CImElement(CElemCreate(CiRect(10, 150, 10 + imageHeight, 150 + imageWidth), 1, 1, 0, "preview", "",
                                         "NavDialog"));
    ASSERT_EQ(kErrNone, canvas->HoElement()->AddDescendent(preview, 10, 0));
    CImage* pixels = new CImage(CImCreation(platform->SpoolEnv(), (unsigned long)imageWidth, (unsigned long)imageHeight),
                                CImParms());
    ASSERT_TRUE(pixels->IsValid());
    ASSERT_EQ(kErrNone, preview->SetImage(pixels, 0, 1, 1, 1, 0));
  }

  // Whether the preview shows the picture (B, G, R, opaque) from document pixel (left, top) on.
  ::testing::AssertionResult ShowsPictureAt(long left, long top) {
    CImage* image = preview->Image();
    CImNavigator pixels(image);
    for (unsigned long y = 0; y < image->Rows(); ++y)
      for (unsigned long x = 0; x < image->Width(); ++x) {
        const long dx = left + (long)x, dy = top + (long)y;
        const unsigned long expected = 0xFF000000ul | (unsigned long)SFakeHost::Pattern(dx, dy, 0) << 16 |
                                       (unsigned long)SFakeHost::Pattern(dx, dy, 1) << 8 | SFakeHost::Pattern(dx, dy, 2);
        if (pixels.Row(y)[x].Word != expected)
          return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex
                                               << pixels.Row(y)[x].Word << ", the picture has " << expected;
      }
    return ::testing::AssertionSuccess();
  }

  // A press on the frame at desktop point p, handed to the canvas as the platform delivers it.
  long PressAt(const C2iVector& p) {
    CPlatformData pd(canvas->DestWindow(), WM_LBUTTONDOWN, MK_LBUTTON, 0, 0);
    pd.SetPointerLoc(p);
    canvas->dragStart = p;
    return canvas->HandleButtonDown(&pd);
  }

  SFakeHost host;  // a 200 x 100 picture, filter rectangle (10, 20) to (90, 180)
  zCPSFilter* filter = nullptr;
  CScriptedPlatform* scripted = nullptr;
  CNavCanvas* canvas = nullptr;
  CImElement* panel = nullptr;
  CImElement* preview = nullptr;
  zCPreviewNav nav;
};

TEST_F(PreviewNav, TheFrameSitsCentredOnThePanelAndSpeaksForTheCanvas) {
  AddElements(CiRect(20, 10, 60, 90), 40, 20);  // 80 x 40 over the 160 x 80 filter rectangle
  EXPECT_EQ(kErrOutOfMemory, nav.Setup(nullptr, preview, "NavDialog", 1));
  ASSERT_EQ(kErrNone, nav.Setup(panel, preview, "NavDialog", 1));
  EXPECT_TRUE(nav.IsValid());
  EXPECT_FLOAT_EQ(0.5f, nav.Scale().x);
  EXPECT_FLOAT_EQ(0.5f, nav.Scale().y);
  CCoElement* frame = nav.Navigator();
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(panel, frame->Parent());
  EXPECT_STREQ("navigator", frame->Class());
  EXPECT_EQ(CiRect(15, 30, 25, 50), frame->Location());
  EXPECT_EQ(CiRect(0, 0, 10, 20), nav.Rect());
  // It draws itself with its look on its fill layer only: the top rows in the opaque glow.
  CImage target(CImCreation(platform->SpoolEnv(), 20, 10), CImParms());
  ASSERT_TRUE(target.IsValid());
  target.SetIVs(0xFF406080ul);
  EXPECT_EQ(kErrNone, CNavProbe::Render(frame, frame->FillLayer() + 1, &target));
  EXPECT_EQ(0xFF406080ul, CImNavigator(&target).Row(0)[10].Word);
  EXPECT_EQ(kErrNone, CNavProbe::Render(frame, frame->FillLayer(), &target));
  EXPECT_EQ(0x007F7F80ul, CImNavigator(&target).Row(0)[10].Word);
  // A second set-up reuses the frame.
  ASSERT_EQ(kErrNone, nav.Setup(panel, preview, "NavDialog", 1));
  EXPECT_EQ(frame, nav.Navigator());
  EXPECT_EQ(1ul, panel->Descendency()->Used());
}

TEST_F(PreviewNav, DraggingTheFrameReadsThePictureAtItsNewPlace) {
  AddElements(CiRect(20, 10, 60, 90), 40, 20);
  ASSERT_EQ(kErrNone, nav.Setup(panel, preview, "NavDialog", 1));
  SCalls processed, masked;
  nav.SetProcess(Record, &processed);
  host.record.haveMask = 1;
  CImage mask(CImCreation(platform->SpoolEnv(), 1, 1), CImParms());
  nav.SetMask(&mask, Record, &masked);

  // Pressed in the frame's middle (panel 40, 20 = canvas 50, 40), moved by (10, 5) and then far
  // past the panel's right edge: the frame stops there and the preview ends at the selection's
  // right edge.
  const C2iVector start(50, 40);
  scripted->Script(start, {C2iVector(60, 45), C2iVector(400, 45)});
  microsPerRead = 100000;
  EXPECT_EQ(kErrHandled, PressAt(start));  // the frame took the press
  EXPECT_EQ(kErrHandled, canvas->dragAnswer);
  EXPECT_EQ(CiRect(20, 60, 30, 80), nav.Navigator()->Location());
  // Frame left 60 / 0.5 = 120 in the selection, top 20 / 0.5 = 40; the selection starts at (20, 10).
  EXPECT_TRUE(ShowsPictureAt(20 + 120, 10 + 40));
  // Only the move after the release processes: realtime is off.
  EXPECT_EQ(1, processed.count);
  EXPECT_EQ(preview->Image(), processed.image);
  EXPECT_EQ(CiRect(50, 140, 70, 180), processed.area);
  EXPECT_EQ(1, masked.count);
  EXPECT_EQ(CiRect(50, 140, 70, 180), masked.area);
  const unsigned long m = SFakeHost::Pattern(140 + 3, 50 + 2, 9);
  EXPECT_EQ(m * 0x01010101ul, CImNavigator(&mask).Row(2)[3].Word);

  // With realtime every step of the drag processes too; a short quick press is a click.
  nav.SetRealtime(1);
  processed.count = 0;
  scripted->Script(C2iVector(50, 40), {C2iVector(50, 40), C2iVector(45, 40)});
  clockReads = 0;
  EXPECT_EQ(kErrNone, nav.Invalidate(1));
  EXPECT_EQ(1, processed.count);
  EXPECT_EQ(kErrNone, nav.DragNavigator(C2iVector(50, 40)));
  EXPECT_EQ(CiRect(20, 55, 30, 75), nav.Navigator()->Location());
  EXPECT_EQ(3, processed.count);
  EXPECT_TRUE(ShowsPictureAt(20 + 110, 10 + 40));

  // Set up again, the frame stays where it was dragged, or goes back to the centre.
  nav.UpdateData(0);
  EXPECT_EQ(CiRect(20, 55, 30, 75), nav.Navigator()->Location());
  nav.UpdateData(1);
  EXPECT_EQ(CiRect(15, 30, 25, 50), nav.Navigator()->Location());
  EXPECT_TRUE(ShowsPictureAt(20 + 60, 10 + 30));
}

TEST_F(PreviewNav, APreviewLargerThanThePictureAreaShrinksToIt) {
  struct Case {
    unsigned char selectionOnly;
    HostPoint16 picture;
    HostRect16 selection;
    long left, top;  // where the picture area starts
  } cases[] = {
      {1, HostPoint16{100, 200}, HostRect16{10, 20, 40, 60}, 20, 10},  // a 40 x 30 selection
      {0, HostPoint16{30, 40}, HostRect16{5, 5, 20, 20}, 0, 0},        // a 40 x 30 picture
  };
  for (const Case& c : cases) {
    host.record.imageSize = c.picture;
    host.record.filterRect = c.selection;
    AddElements(CiRect(20, 10, 60, 90), 64, 48);
    zCPreviewNav shrinking;
    ASSERT_EQ(kErrNone, shrinking.Setup(panel, preview, "NavDialog", c.selectionOnly));
    EXPECT_EQ(CiRect(10, 150, 40, 190), preview->Location());
    EXPECT_EQ(40ul, preview->Image()->Width());
    EXPECT_EQ(30ul, preview->Image()->Rows());
    EXPECT_EQ(kErrNone, shrinking.Invalidate(1));
    EXPECT_TRUE(ShowsPictureAt(c.left, c.top)) << (int)c.selectionOnly;
  }

  // An edge buffer reads more where the picture has it, and the image's origin follows.
  host.record.imageSize = HostPoint16{100, 200};
  host.record.filterRect = HostRect16{10, 20, 90, 180};
  AddElements(CiRect(20, 10, 60, 90), 40, 20);
  ASSERT_EQ(kErrNone, nav.Setup(panel, preview, "NavDialog", 1));
  nav.SetEdgeBuffer(C2iVector(8, 8));
  EXPECT_EQ(kErrNone, nav.Invalidate(1));
  EXPECT_EQ(-8, preview->ImLogicalOrigin().x);
  EXPECT_EQ(-8, preview->ImLogicalOrigin().y);
  EXPECT_EQ(40ul + 16, preview->Image()->Width());
  EXPECT_EQ(20ul + 16, preview->Image()->Rows());
}

}  // namespace
