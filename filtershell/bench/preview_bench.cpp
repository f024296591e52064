// The preview's speed on an 8000 x 8000 image: every zoom step (in and out over the whole step
// range) and every pan step of the full-size view, each with the render of a 640 x 480 view; and
// a slider change: the progressive preview restarted and run until its first level is on screen,
// with a tint effect that renders 48 rows a step. Goals: a zoom or pan step within 2 ticks, the
// first preview level within 6 ticks (a tick is 1/60 s).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/imaging/Image.h"
#include "core/runtime/memory/MemPool.h"
#include "filtershell/zCPreviewZoom.h"
#include "filtershell/zCProgressivePreview.h"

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
  CMemPool::Terminate();
  return 0;
}
