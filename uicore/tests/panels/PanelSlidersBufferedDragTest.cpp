// The buffered drag: an element moved by blitting over its cached background in a real canvas.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ColorElement.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/messages/UIMsgSys.h"
#include "uicore/tests/support/ScriptedInput.h"
#include "uicore/tests/support/UICanvasFixture.h"

namespace {

// A script that reads the window's pixels at the new and the old place on every pass.
class CSamplingInput : public CScriptedInput {
 public:
  void Idle() override {
    if (window) {
      HDC dc = GetDC(window);
      samples.push_back(GetPixel(dc, probe.x, probe.y) & 0xFFFFFF);
      oldSamples.push_back(GetPixel(dc, oldProbe.x, oldProbe.y) & 0xFFFFFF);
      ReleaseDC(window, dc);
    }
    CScriptedInput::Idle();
  }
  HWND window = nullptr;
  C2iVector probe, oldProbe;
  std::vector<COLORREF> samples, oldSamples;
};

class BufferedDragTest : public UICanvasFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UICanvasFixture::SetUp());
    canvas = new zCUICanvas(zCUIMsgSys::MsgSys(), CCanvas::kStylePopup);
    ASSERT_TRUE(ShowCanvas(canvas, C2iVector(0, 0), C2iVector(300, 200)));
  }
  void TearDown() override {
    delete canvas;
    UICanvasFixture::TearDown();
  }
  zCUICanvas* canvas = nullptr;
};

TEST_F(BufferedDragTest, TheElementFollowsThePointerByBlitsAndLandsThere) {
  CCoElement* block = new CCoElement(CElemCreate(CiRect(20, 20, 40, 60), 1, 1, 0, "block"));
  block->SetFillColor(CImVector(0xFFFF0000ul), 0);
  block->SetSolidFill(1, 0);
  block->SetFillLayer(0, 0);
  block->SetWanted(kWantsRender, 1);
  block->EnableBlitter(0);  // a dragged element keeps its own image, as its record asks
  ASSERT_EQ(kErrNone, canvas->HoElement()->AddDescendent(block, 10, 0));

  CSamplingInput input;
  const C2iVector press = block->LocalToCorvixDesktop(C2iVector(5, 5));
  const C2iVector moved = press + C2iVector(100, 60);
  input.pointer = press;
  input.steps = {{moved, 17}, {moved, 17}, {moved, 17}};
  input.window = canvas->DestWindow();
  input.probe = C2iVector(140, 90);  // inside the block's new place (120, 80) to (160, 100)
  input.oldProbe = C2iVector(30, 25);
  CPlatformData pd(canvas->DestWindow(), WM_LBUTTONDOWN, 0, 0, 0);
  pd.SetPointerLoc(press);
  CElement* target = nullptr;
  EXPECT_EQ(kErrNone, zCUICanvas::BufferedDragButton(block, target, C2iVector(5, 5), pd));
  EXPECT_EQ(block, target);
  // Before the release the block already shows at its new place, and not at its old one.
  ASSERT_GE(input.samples.size(), 3u);
  EXPECT_NE(0x0000FFul, input.samples[0]);
  EXPECT_EQ(0x0000FFul, input.samples[2]);  // red as a COLORREF
  EXPECT_NE(0x0000FFul, input.oldSamples[2]);  // the background blitted back
  EXPECT_EQ(80, block->Location().top);
  EXPECT_EQ(120, block->Location().left);
  EXPECT_EQ(40, block->Location().Width());

  // An element outside any canvas's tree.
  CElement* loose = new CElement(CElemCreate(CiRect(0, 0, 10, 10), 1, 1, 0, "loose"));
  EXPECT_EQ(kErrUnexpectedType, zCUICanvas::BufferedDrag(loose, press));
  delete loose;
}

}  // namespace
