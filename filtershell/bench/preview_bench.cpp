// The preview's speed on an 8000 x 8000 image: every zoom step (in and out over the whole step
// range) and every pan step of the full-size view, each with the render of a 640 x 480 view; and
// a slider change: the progressive preview restarted and run until its first level is on screen,
// with a tint effect that renders 48 rows a step. Goals: a zoom or pan step within 2 ticks, the
// first preview level within 6 ticks (a tick is 1/60 s).
// The same road then runs through the preview panel on a window of the virtual display, with an
// 8000 x 8000 document in the fake editor record: a slider change to the first level repainted on
// screen (the panel's scaled 400 x 300 preview), and a zoom or pan step of the full-size view to
// its repaint. The panel's tools come from "vexaos\tests\pspreview_test.dat", written with the
// tests; without it that part is skipped.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <string>

#include <windows.h>

#include "core/application/Platform.h"
#include "core/imaging/Image.h"
#include "core/runtime/memory/MemPool.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/SpoolSys.h"
#include "elements/element/HoElement.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"
#include "filtershell/tests/support/PreviewPanelTree.h"
#include "filtershell/preview/zCPSPreview.h"
#include "filtershell/preview/zCPreviewZoom.h"
#include "filtershell/preview/zCProgressivePreview.h"
#include "hostplugin/zPSUtils/tests/FakeHost.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/messages/UIMsgSys.h"
#include "uicore/tests/support/ScriptedInput.h"

namespace {

const unsigned long kSide = 8000;
const CiRect kView(0, 0, 480, 640);

typedef std::chrono::steady_clock Clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }
double Ticks(double ms) { return ms * 60.0 / 1000.0; }

void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-34s median %7.2f ms (%5.2f ticks)  worst %7.2f ms (%5.2f ticks)  n=%zu\n", what, ms[ms.size() / 2],
              Ticks(ms[ms.size() / 2]), ms.back(), Ticks(ms.back()), ms.size());
}

// Tints the destination from the source, 48 rows a step; level n renders every 2^n-th row band.
class CTintEffect : public zCPSEffect {
 public:
  long Type() override { return 'tint'; }
  zEClass DerivedFrom() override { return kCompClass; }
  long RenderPreviewStep(SPreviewParms* parms) override {
    const long rows = (long)parms->destination->Rows(), width = (long)parms->destination->Width();
    CImNavigator from(parms->source);
    CImNavigator to(parms->destination, nullptr, 1);
    if (!from.Pixels() || !to.Pixels()) return 9;
    long end = next + 48 < rows ? next + 48 : rows;
    for (long y = next; y < end; ++y) {
      const CImVector* s = from.Row((unsigned long)y);
      CImVector* d = to.Row((unsigned long)y);
      for (long x = 0; x < width; ++x) d[x].Word = (s[x].Word & 0xFFF0F0F0) | 0x000A0000;
    }
    parms->dirty = CiRect(next, 0, end, width);
    next = end >= rows ? 0 : end;
    return next == 0 ? 25 : 0;
  }
  long ApplyEffect(zCGridParm*, zCGridParm*, zCParmServer*) override { return 0; }
  unsigned long InitialPreviewLevel() override { return 1; }
  long next = 0;
};

class CTimedPreview : public zCProgressivePreview {
 public:
  bool shown = false;

 protected:
  void ShowChanged(const CiRect&) override { shown = true; }
};

// The black backdrop, counting the preview element's paints.
int renders = 0;
long CountingBackdrop(CElement* e, unsigned long layer, CImage* t) {
  ++renders;
  return zCPSPreview::BlackRender(e, layer, t);
}

// The panel's repaint of every change, at once.
class CPanelPreview : public zCProgressivePreview {
 public:
  CPanelPreview(zCPSPreview& panel, zCUICanvas* canvas) : panel(panel), canvas(canvas) {}
  bool shown = false;

 protected:
  void ShowChanged(const CiRect& area) override {
    panel.Preview()->Invalidated(area, 1);
    const CiRect changed = panel.Preview()->Translate(area, nullptr);
    canvas->Repaint(&changed);  // on screen now
    GdiFlush();
    shown = true;
  }

 private:
  zCPSPreview& panel;
  zCUICanvas* canvas;
};

class CBenchPlatform : public CPlatform {
 public:
  CBenchPlatform() : CPlatform(CPlatformParms("preview bench", 0, 0, 0, GetModuleHandleA(nullptr), nullptr, 0, 0)) {
    ownSpool = new CSpoolEnv();
    spoolEnv = ownSpool;
  }
  ~CBenchPlatform() override {
    spoolEnv = nullptr;
    delete ownSpool;
  }

 private:
  CSpoolEnv* ownSpool = nullptr;
};

// The preview panel's element tree, as the panel's resource would make it.
CElement* PanelTree(CElement* parent, CResourceEnv* env) {
  SPreviewPanelTree tree;
  tree.place = CiRect(10, 10, 700, 900);
  return tree.Build(parent, env);
}

// Slider changes on the scaled preview, then zoom and pan steps on the full-size view, each
// repainted on the window.
int PanelBench() {
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string path(exe);
  path = path.substr(0, path.find_last_of('\\') + 1) + "vexaos\\tests\\pspreview_test.dat";
  SFakeHost host;
  host.record.imageSize = HostPoint16{(int16_t)kSide, (int16_t)kSide};
  host.record.filterRect = HostRect16{0, 0, (int16_t)kSide, (int16_t)kSide};
  SFakeHost::deliver = true;
  zCPSFilter filter(&host.record);
  CBenchPlatform platform;
  if (!platform.IsValid() || zCUICanvas::Initialize() != 0) return 1;
  CFileSp fsp;
  fsp.Set(path.c_str(), 0, 0);
  CResourceEnv* env = new CResourceEnv(fsp, CFile::kPermRead, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                                       CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 1,
                                       CSpoolSys::MRCFProc, CSpoolSys::kDefaultPriority, 0);
  if (!env->IsValid()) {
    std::printf("panel part skipped: %s is missing (build the tests)\n", path.c_str());
    delete env;
    zCUICanvas::Terminate();
    return 0;
  }
  zCUICanvas* canvas = new zCUICanvas(zCUIMsgSys::MsgSys(), CCanvas::kStylePopup);
  canvas->MoveTo(C2iVector(0, 0));
  canvas->DragResize(C2iVector(1000, 800), 0);
  canvas->Show(1);
  canvas->HoElement()->Show(1);
  canvas->HoElement()->EnableBlitter(0);
  static_cast<CHoElement*>(canvas->HoElement())->SetLayers(2, 0);  // backdrops in layer 0, images in layer 1

  {
    zCPSPreview panel;
    if (panel.Setup(PanelTree(canvas->HoElement(), env), zCPSPreviewLook::kScaled,
                    static_cast<zCPSPreviewLook::EFlags>(0)) != 0)
      return 1;
    panel.ResizePreview(1ul, 1);  // 400 x 300
    Clock::time_point t0 = Clock::now();
    if (panel.UpdateSrcImage(1) != 0 || panel.CopySrcToDest() != 0) return 1;
    std::printf("%-34s %7.2f ms (once per dialog)\n", "8000 x 8000 read into the preview", Ms(t0, Clock::now()));
    std::vector<double> firsts;
    panel.Preview()->SetRenderProcedure(CountingBackdrop);
    for (int run = 0; run < 20; ++run) {
      CTintEffect effect;
      CPanelPreview preview(panel, canvas);
      preview.SetEffect(&effect);
      preview.SetImages(panel.DstPreview(), panel.SrcPreview());
      t0 = Clock::now();
      preview.Restart();
      while (!preview.shown) preview.PreviewHeartbeat(1, 1, 1);
      firsts.push_back(Ms(t0, Clock::now()));
    }
    Report("panel: slider to first level shown", firsts);
    std::printf("%-34s %d times\n", "panel: preview element painted", renders);
  }

  {
    zCPSPreview panel;
    if (panel.Setup(PanelTree(canvas->HoElement(), env), zCPSPreviewLook::kFullSize,
                    static_cast<zCPSPreviewLook::EFlags>(0)) != 0)
      return 1;
    if (panel.UpdateSrcImage(1) != 0 || panel.CopySrcToDest() != 0) return 1;
    const CiRect v = panel.Preview()->LocalLocation();
    CImage* view = new CImage(CImCreation(platform.SpoolEnv(), (unsigned long)v.Width(), (unsigned long)v.Height()));
    panel.Preview()->SetImage(view, 0, 0, 0, 0, 0);  // the element shows the rendered view
    panel.CalcInitialZoom();
    auto repaint = [&]() {
      panel.RenderZoomPan(view, panel.DstPreview());
      panel.Invalidated(1);
      const CiRect shown = panel.Preview()->Translate(panel.Preview()->LocalLocation(), nullptr);
      canvas->Repaint(&shown);
      GdiFlush();
    };
    repaint();
    std::vector<double> zooms;
    for (unsigned char out = 0; out < 2; ++out) {
      for (;;) {
        long before = panel.ZoomLevel();
        Clock::time_point t0 = Clock::now();
        panel.DoZoomStep(out, nullptr);
        if (panel.ZoomLevel() == before) break;
        repaint();
        zooms.push_back(Ms(t0, Clock::now()));
      }
    }
    Report("panel: zoom step to repaint", zooms);
    CScriptedInput input;
    std::vector<double> pans;
    for (long level : {0l, 8l}) {
      panel.DoZoom(level, nullptr);
      for (int step = 0; step < 40; ++step) {
        input.steps = {{C2iVector(500 + (step % 2 ? -37 : 53), 500 + (step % 3 ? 29 : -17)), 17}};
        input.next = 0;
        Clock::time_point t0 = Clock::now();
        panel.DoPan(C2iVector(500, 500));
        repaint();
        pans.push_back(Ms(t0, Clock::now()));
      }
    }
    Report("panel: pan step to repaint", pans);
    panel.Preview()->SetImage(static_cast<CImage*>(nullptr), 0, 0, 0, 0, 0);
    delete view;
  }
  delete canvas;
  delete env;
  zCUICanvas::Terminate();
  return 0;
}

}  // namespace

int main() {
  if (!CMemPool::Initialize(1ul << 30, 1ul << 30, 1ul << 30)) return 1;
  CImage* source = new CImage(CImCreation(nullptr, kSide, kSide));
  CImage* view = new CImage(CImCreation(nullptr, (unsigned long)kView.Width(), (unsigned long)kView.Height()));
  if (!source || !source->Hold() || !view) return 1;
  std::memset(source->Get(), 0x5A, (size_t)kSide * kSide * 4);
  source->Release(1, 0);

  zCPreviewZoom zoom;
  std::vector<double> zooms;
  long start = zCPreviewZoom::InitialLevel(kView.Width(), kView.Height(), kSide, kSide);
  zoom.Zoom(start, nullptr, kSide, kSide, kView);
  for (unsigned char out = 0; out < 2; ++out) {
    for (;;) {
      long level = zCPreviewZoom::StepLevel(zoom.Level(), out);
      if (level == zoom.Level()) break;
      Clock::time_point t0 = Clock::now();
      zoom.Zoom(level, nullptr, kSide, kSide, kView);
      zoom.Render(view, source, kView);
      zooms.push_back(Ms(t0, Clock::now()));
    }
  }
  Report("zoom step and render", zooms);

  for (long level : {0l, 8l}) {
    zoom.Zoom(level, nullptr, kSide, kSide, kView);
    std::vector<double> pans;
    for (int step = 0; step < 40; ++step) {
      Clock::time_point t0 = Clock::now();
      zoom.Pan(C2iVector(step % 2 ? -37 : 53, step % 3 ? 29 : -17), kSide, kSide, kView);
      zoom.Render(view, source, kView);
      pans.push_back(Ms(t0, Clock::now()));
    }
    Report(level ? "pan step and render at 1600 %" : "pan step and render at 100 %", pans);
  }

  // A slider change restarts the effect on the loaded preview images (the image scaled to 400 x
  // 400 once, as the preview panel loads it).
  CImage* previewSource = new CImage(CImCreation(nullptr, 400, 400));
  CImage* previewDest = new CImage(CImCreation(nullptr, 400, 400));
  if (!previewSource || !previewDest || !previewSource->Resample(source, CImage::kNearest)) return 1;
  std::vector<double> firsts;
  for (int run = 0; run < 20; ++run) {
    CTintEffect effect;
    CTimedPreview preview;
    preview.SetEffect(&effect);
    preview.SetImages(previewDest, previewSource);
    Clock::time_point t0 = Clock::now();
    preview.Restart();
    while (!preview.shown) preview.PreviewHeartbeat(1, 1, 1);
    firsts.push_back(Ms(t0, Clock::now()));
  }
  Report("slider change to first level shown", firsts);

  delete previewSource;
  delete previewDest;
  delete view;
  delete source;
  const int panelResult = PanelBench();
  CMemPool::Terminate();
  return panelResult;
}
