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
#include "core/tests/application/canvas/CanvasFixture.h"
#include "elements/element/HoElement.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"
#include "filtershell/tests/ShellFixtures.h"
#include "filtershell/zCPSPreview.h"
#include "hostplugin/zPSUtils/tests/FakeHost.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/messages/UIMsgSys.h"
#include "uicore/tests/support/ScriptedInput.h"

// The borders of the base panel: user word 0 (a) and user word 1 + 1 (b).
const long kBorderA = 6, kBorderB = 6;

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
    ASSERT_EQ(0, zCUICanvas::Initialize());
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

  template <class Kind>
  Kind* Add(CElement* parent, const char* name, const CiRect& r) {
    if (skip && std::strcmp(skip, name) == 0) return nullptr;
    Kind* e = new Kind(CElemCreate(r, 1, 1, 0, name, nullptr, "pscanvas"));
    e->SetWanted(kWantsRender, 1);
    EXPECT_EQ(0, parent->AddDescendent(e, 10, 0));
    return e;
  }
  // The panel's elements below the canvas's root, the part named without left out.
  CElement* BuildTree() {
    CElement* top = Add<CElement>(canvas->HoElement(), "pspreview", CiRect(20, 20, 600, 800));
    CElement* root = Add<CElement>(top, "panel", CiRect(0, 0, 580, 780));
    CCoElement* base = Add<CCoElement>(root, "base panel", CiRect(0, 0, 300, 400));
    if (base) {
      const long words[] = {kBorderA, kBorderB - 1, 320, 240};
      for (int i = 0; i < 4; ++i) base->SetUserData(static_cast<CExObject::EUserData>(i), words[i]);
      Add<CTxElement>(base, "panel title", CiRect(0, 0, 20, 100));
      Add<CElement>(base, "panel title bar", CiRect(0, 0, 20, 100));
      Add<CElement>(base, "panel options", CiRect(0, 80, 20, 100));
      Add<CImElement>(base, "panel preview", CiRect(0, 0, 1, 1));
      Add<CElement>(base, "panel dots bk", CiRect(0, 0, 1, 1));
      Add<CElement>(base, "base content", CiRect(contentTop, 0, 300, 400));
      Add<CElement>(base, "panel resize", CiRect(290, 390, 300, 400));
      Add<CImElement>(base, "preview", CiRect(20, 10, 200, 300));
    }
    CCoElement* ext = Add<CCoElement>(root, "ext panel", CiRect(0, 120, 50, 150));
    if (ext) {
      CElement* content = Add<CElement>(ext, "ext content", CiRect(0, 0, 50, 30));
      CImElement* zBase = Add<CImElement>(content, "z slider base", CiRect(0, 0, 100, 20));
      Add<CElement>(zBase, "z slider arrow", CiRect(0, 0, 9, 20));
      Add<CElement>(zBase, "z slider ghost", CiRect(0, 0, 9, 20));
      for (const char* name : {"z slider label", "z slider min", "z slider max"}) Add<CTxElement>(content, name, CiRect(0, 0, 10, 20));
      Add<CElement>(content, "z slider value", CiRect(0, 0, 10, 20));
      Add<CCoElement>(content, "ext panel top shadow", CiRect(0, 0, 10, 20));
    }
    Add<CCoElement>(root, "base panel shadow", CiRect(0, 0, 300, 400));
    root->SetLastSetupResEnv(env);  // as if the panel had been made from the test resources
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
