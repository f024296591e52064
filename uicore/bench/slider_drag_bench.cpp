// Dragging a slider knob in a UI canvas of 1920 x 1080 pixels with ten panels drawn by the panel
// render procedure: every tick the knob moves one pixel with an immediate redraw and the canvas
// runs its heartbeat (as a drag loop does while the pointer moves every tick). Prints the median
// time per tick of five rounds and the repaints per second that it allows; the goal is a repaint
// every tick, 60 per second.
//
// Usage: slider_drag_bench [ticks]   (default 120 per round)
// Run on a virtual display at least 1920 x 1080 large (xvfb-run -s "-screen 0 1920x1200x24").
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/application/Platform.h"
#include "core/runtime/memory/MemPool.h"
#include "core/runtime/spool/SpoolSys.h"
#include "elements/kinds/ColorElement.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/panels/UIPanel.h"

namespace {

const long kWidth = 1920, kHeight = 1080;
const int kRounds = 5, kPanels = 10;

class CBenchPlatform : public CPlatform {
 public:
  CBenchPlatform() : CPlatform(CPlatformParms("slider bench", 0, 0, 0, GetModuleHandleA(nullptr), nullptr, 0, 0)) {
    spoolEnv = new CSpoolEnv();
  }
  ~CBenchPlatform() override {
    delete spoolEnv;
    spoolEnv = nullptr;
  }
};

double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return (double)counter.QuadPart * 1000.0 / (double)frequency.QuadPart;
}

CCoElement* NewPanel(CElement* root, long index) {
  const long top = 40 + (index / 5) * 480, left = 40 + (index % 5) * 370;
  CCoElement* panel = new CCoElement(CElemCreate(CiRect(top, left, top + 400, left + 320), 1, 1, 0, "panel"));
  panel->SetScaling(C2Vector(8.0f, 1.0f), 0);
  panel->SetUserData0(20);
  panel->SetUserData1(2);
  panel->SetFillColor(CImVector(0x00505860ul), 0);
  panel->SetOpacity(1.0f, 0);
  panel->SetGlowColor(CImVector(0x00303840ul), 0);
  panel->SetGlowData(CShadowData(C2iVector(0, 0), 0, 1.0f), 0);
  panel->SetShadowData(CShadowData(C2iVector(3, 3), 4, 0.6f), 0);
  panel->SetShadowLayer(0, 0);
  panel->SetFillLayer(1, 0);
  zCUIPanel::CalcPanelPhDeltas(panel, 0);
  panel->SetRenderProcedure(zCUICanvas::PanelRender);
  panel->SetWanted(kWantsRender, 1);
  root->AddDescendent(panel, 100 + index, 0);
  return panel;
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
  if (!CMemPool::Data() && !CMemPool::Initialize(64ul << 20, 16ul << 20, 256ul << 20)) {
    std::printf("no memory pools\n");
    return 1;
  }
  CBenchPlatform* platform = new CBenchPlatform;
  if (zCUICanvas::Initialize()) {
    std::printf("the UI library did not start\n");
    return 1;
  }
  zCUICanvas* canvas = new zCUICanvas(zCUIMsgSys::MsgSys(), CCanvas::kStylePopup);
  canvas->MoveTo(C2iVector(0, 0));
  canvas->DragResize(C2iVector(kWidth, kHeight), 0);
  canvas->Show(1);
  CElement* root = canvas->HoElement();
  root->Show(1);
  root->EnableBlitter(0);  // the root keeps a cache, as canvases made from records do
  static_cast<CHoElement*>(root)->SetLayers(2, 0);  // shadows in layer 0, bodies in layer 1
  CCoElement* first = nullptr;
  for (long i = 0; i < kPanels; ++i) {
    CCoElement* panel = NewPanel(root, i);
    if (!first) first = panel;
  }
  CCoElement* knob = new CCoElement(CElemCreate(CiRect(200, 20, 214, 32), 1, 1, 0, "knob"));
  knob->SetFillColor(CImVector(0xFFE0E0E0ul), 0);
  knob->SetSolidFill(1, 0);
  knob->SetFillLayer(1, 0);
  knob->SetWanted(kWantsRender, 1);
  first->AddDescendent(knob, 10, 0);
  canvas->Repaint(nullptr);
  {
    HDC dc = GetDC(canvas->DestWindow());
    std::printf("window pixel of a panel body: %06lx (COLORREF)\n", (unsigned long)GetPixel(dc, 200, 300));
    ReleaseDC(canvas->DestWindow(), dc);
  }

  std::vector<double> rounds;
  long x = 20, repaints = 0;
  int step = 1;
  for (int round = 0; round < kRounds; ++round) {
    const double start = Now();
    for (int i = 0; i < ticks; ++i) {
      x += step;
      if (x > 280 || x < 20) step = -step;
      const CiRect before = knob->Translate(knob->LocalPhLocation(), nullptr);
      knob->SetLocation(C2iVector(x, 200), 0);
      const CiRect changed = CiRect::Union(before, knob->Translate(knob->LocalPhLocation(), nullptr));
      canvas->Repaint(&changed);
      ++repaints;
      canvas->Heartbeat();
      GdiFlush();
    }
    rounds.push_back((Now() - start) / ticks);
  }
  std::sort(rounds.begin(), rounds.end());
  const double median = rounds[kRounds / 2];
  std::printf("slider drag, %ld x %ld canvas, %d panels: %.3f ms per tick (median of %d rounds of %d ticks)\n",
              kWidth, kHeight, kPanels, median, kRounds, ticks);
  std::printf("%ld repaints of the moved area (%s)\n", repaints, canvas->Visible() ? "window shown" : "window hidden");
  std::printf("repaints per second possible: %.0f (goal 60)\n", median > 0 ? 1000.0 / median : 0.0);
  delete canvas;
  zCUICanvas::Terminate();
  delete platform;
  return 0;
}
