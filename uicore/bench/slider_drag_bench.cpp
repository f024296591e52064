// Dragging a slider arrow in a UI canvas of 1920 x 1080 pixels with ten panels drawn by the panel
// render procedure. The arrow's own button procedure (the registered knob drag) runs its loop; a
// scripted pointer moves one pixel every tick, so every tick reports a move and repaints. Prints
// the repaints counted per tick, the median time per tick of five rounds and the repaints per
// second that this allows; the goal is a repaint every tick, 60 per second.
//
// Usage: slider_drag_bench [ticks]   (default 120 per round)
// Run on a virtual display at least 1920 x 1080 large (xvfb-run -s "-screen 0 1920x1200x24").
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/application/Appl.h"
#include "core/application/Platform.h"
#include "core/imaging/Image.h"
#include "core/runtime/memory/MemPool.h"
#include "core/runtime/spool/SpoolSys.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/TextElement.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/input/UIInput.h"
#include "uicore/panels/UIPanel.h"
#include "uicore/procs/DiElement.h"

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

// A canvas that counts its repaints.
class CCountingCanvas : public zCUICanvas {
 public:
  CCountingCanvas() : zCUICanvas(zCUIMsgSys::MsgSys(), CCanvas::kStylePopup) {}
  unsigned char Repaint(const CiRect* area) override {
    ++repaints;
    return zCUICanvas::Repaint(area);
  }
  long repaints = 0;
};

// The pointer of the drag: one pixel further every tick (the drag puts it back after each move),
// turning round at the ends of the arrow's travel. Counts the ticks on which the arrow moved.
class CTickPointer : public zCUIInputSource {
 public:
  CTickPointer(int ticks, CElement* arrow) : left(ticks), arrow(arrow) {
    previous = zCUIInput::SetSource(this);
    lastX = arrow->Positioning().x;
  }
  ~CTickPointer() override { zCUIInput::SetSource(previous); }
  unsigned long Ticks() override { return tick; }
  unsigned long Milliseconds() override { return tick * 50 / 3; }
  C2iVector PointerLoc() override { return pointer; }
  void SetPointerLoc(const C2iVector& p) override { pointer = p; }
  unsigned char ButtonStillDown() override { return left > 0; }
  unsigned char ShiftDown() override { return 0; }
  unsigned char OptionDown() override { return 0; }
  unsigned char CommandDown() override { return 0; }
  unsigned char SpaceDown() override { return 0; }
  void Idle() override {
    ++tick;
    --left;
    const float x = arrow->Positioning().x;
    if (x != lastX) ++moves;
    lastX = x;
    if (x >= 170.0f) step = -1;
    if (x <= 10.0f) step = 1;
    pointer = C2iVector(pointer.x + step, pointer.y);
  }
  C2iVector pointer;
  int left;
  CElement* arrow;
  float lastX;
  unsigned long tick = 0;
  long moves = 0;
  int step = 1;

 private:
  zCUIInputSource* previous;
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
  CCountingCanvas* canvas = new CCountingCanvas;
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
  // A slider of the first panel: a 180 wide track with a 10 wide arrow (travel 170).
  CTxElement* track = new CTxElement(CElemCreate(CiRect(200, 20, 224, 200), 1, 1, 0, "slider 0"));
  first->AddDescendent(track, 10, 0);
  zCDiElement* arrow = new zCDiElement(CElemCreate(CiRect(12, 0, 24, 10), 1, 1, 0, "slider arrow"));
  CAppl* appl = CAppl::Appl();
  CImage* knob = new CImage(CImCreation(appl ? appl->SpObjectsEnv() : nullptr, 10, 12),
                            CImParms(0, CImResRef(0l, 0), CSmRef(), CImage::StorageP, CSpoolSys::SSCFProc, 0x3FFFFFFF));
  knob->SetIVs(0xFFE0E0E0ul);
  arrow->SetImage(knob, 0, 1, 0);
  arrow->SetWanted(kWantsRender, 1);
  track->AddDescendent(arrow, 10, 0);
  arrow->SetPositioning(C2Vector(5.0f, 18.0f), 0);
  arrow->SetImLocation(C2Vector(5.0f, 18.0f), 0);
  canvas->Repaint(nullptr);

  std::vector<double> rounds;
  long repaints = 0, moves = 0, allTicks = 0;
  const C2iVector press(5, 5);
  for (int round = 0; round < kRounds; ++round) {
    CTickPointer pointer(ticks, arrow);
    pointer.pointer = arrow->LocalToCorvixDesktop(press);
    CPlatformData pd(canvas->DestWindow(), WM_LBUTTONDOWN, 0, 0, 0);
    pd.SetPointerLoc(pointer.pointer);
    CElement* target = nullptr;
    canvas->repaints = 0;
    const double start = Now();
    zCDiElement::SubPixelXButton(arrow, target, press, pd);
    GdiFlush();
    rounds.push_back((Now() - start) / ticks);
    repaints += canvas->repaints;
    moves += pointer.moves;
    allTicks += ticks;
  }
  std::sort(rounds.begin(), rounds.end());
  const double median = rounds[kRounds / 2];
  const double perTick = allTicks ? (double)repaints / (double)allTicks : 0.0;
  std::printf("slider drag, %ld x %ld canvas, %d panels: %.3f ms per tick (median of %d rounds of %d ticks)\n",
              kWidth, kHeight, kPanels, median, kRounds, ticks);
  std::printf("%ld ticks, the arrow moved on %ld, %ld repaints: %.2f per tick (%s)\n", allTicks, moves, repaints,
              perTick, canvas->Visible() ? "window shown" : "window hidden");
  std::printf("repaints per second possible: %.0f (goal 60, one every tick)\n",
              median > 0 ? perTick * 1000.0 / median : 0.0);
  delete canvas;
  zCUICanvas::Terminate();
  delete platform;
  return 0;
}
