#pragma once
// A preview panel on a real UI canvas: the panel's element tree is made here, its tools row,
// title and options menu come from "vexaos\tests\pspreview_test.dat" beside the tests, the
// editor is the fake record of the host tests, and the pointer, buttons and keys are scripted.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "core/imaging/Image.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/application/canvas/CanvasFixture.h"
#include "elements/element/HoElement.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"
#include "filtershell/preview/zCPSPreview.h"
#include "filtershell/tests/support/PreviewPanelTree.h"
#include "filtershell/tests/support/ShellFixtures.h"
#include "hostplugin/zPSUtils/tests/FakeHost.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/messages/UIMsgSys.h"
#include "uicore/tests/support/ScriptedInput.h"

struct SPixel {
  unsigned a, r, g, b;
};

inline SPixel Pixel(CImage* image, unsigned long x, unsigned long y) {
  CImNavigator nav(image);
  unsigned long w = nav.Pixels() ? nav.Row(y)[x].Word : 0;
  return SPixel{(unsigned)(w >> 24), (unsigned)((w >> 16) & 0xFF), (unsigned)((w >> 8) & 0xFF), (unsigned)(w & 0xFF)};
}

// An effect whose one step inverts the source's colours into the destination.
class CInvertEffect : public CValueEffect {
 public:
  long RenderPreviewStep(SPreviewParms* parms) override {
    ++steps;
    if (!parms->destination->CopyIVs(parms->source)) return 9;
    CImNavigator nav(parms->destination, nullptr, 1);
    if (!nav.Pixels()) return 9;
    for (unsigned long y = 0; y < parms->destination->Rows(); ++y) {
      CImVector* row = nav.Row(y);
      for (unsigned long x = 0; x < parms->destination->Width(); ++x) row[x].Word ^= 0x00FFFFFF;
    }
    parms->dirty = CiRect(0, 0, (long)parms->destination->Rows(), (long)parms->destination->Width());
    return 25;
  }
  int steps = 0;
};

class PreviewPanelFixture : public CanvasFixture {
 protected:
  void SetUp() override {
    CanvasFixture::SetUp();
    filter = new zCPSFilter(&host.record);
    ASSERT_EQ(kErrNone, zCUICanvas::Initialize());
    canvas = NewCanvas();
    ASSERT_TRUE(canvas->IsValid());
    canvas->Resize(C2iVector(900, 700), 0);
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string path(exe);
    path = path.substr(0, path.find_last_of('\\') + 1) + "vexaos\\tests\\pspreview_test.dat";
    CFileSp fsp;
    fsp.Set(path.c_str(), 0, 0);
    env = new CResourceEnv(fsp, CFile::kPermRead, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                           CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 1, CSpoolSys::MRCFProc,
                           CSpoolSys::kDefaultPriority, 0);
    ASSERT_TRUE(env->IsValid()) << path;
  }
  void TearDown() override {
    delete panel;
    panel = nullptr;
    delete canvas;
    zCUICanvas::Terminate();
    delete env;
    delete filter;
    CanvasFixture::TearDown();
  }

  virtual zCUICanvas* NewCanvas() { return new zCUICanvas(zCUIMsgSys::MsgSys(), CCanvas::kStylePopup); }

  // The panel's elements below the canvas's root, the part named without left out.
  CElement* BuildTree() {
    SPreviewPanelTree tree;
    tree.place = CiRect(20, 20, 600, 800);
    tree.skip = skip;
    tree.contentTop = contentTop;
    CElement* top = tree.Build(canvas->HoElement(), env);
    EXPECT_EQ(0ul, tree.failedAdds);
    return top;
  }
  long SetUpPanel(zCPSPreviewLook::EPreviewMode mode, const char* without = nullptr,
                  zCPSPreviewLook::EFlags flags = static_cast<zCPSPreviewLook::EFlags>(0)) {
    skip = without;
    panel = new zCPSPreview;
    element = BuildTree();
    return panel->Setup(element, mode, flags);
  }

  // The canvas on the display.
  void ShowCanvas() {
    canvas->MoveTo(C2iVector(0, 0));
    canvas->DragResize(C2iVector(900, 700), 0);
    canvas->Show(1);
    canvas->HoElement()->Show(1);
    canvas->HoElement()->EnableBlitter(0);
    static_cast<CHoElement*>(canvas->HoElement())->SetLayers(2, 0);  // backdrops in layer 0, images in layer 1
  }
  // The window's pixel (0x00RRGGBB) at a point of the preview element.
  unsigned long ScreenPixel(CElement* e, long x, long y) {
    const CiRect r = e->Translate(CiRect(y, x, y + 1, x + 1), nullptr);
    canvas->Repaint(&r);
    GdiFlush();
    const std::vector<unsigned long> pixels = ReadPixels(canvas->DestWindow(), r);
    return pixels.empty() ? 0xFFFFFFFFul : pixels[0];
  }

  SFakeHost host;
  zCPSFilter* filter = nullptr;
  CScriptedInput input;
  zCUICanvas* canvas = nullptr;
  CResourceEnv* env = nullptr;
  zCPSPreview* panel = nullptr;
  CElement* element = nullptr;
  const char* skip = nullptr;
  long contentTop = 0;  // where the base content (the tools row's parent) begins in the base panel
};
