// Event dispatch throughput: window messages posted to a canvas window go through the platform's
// pump and dispatcher and reach the canvas's handler as receiver events over RCF. Prints events
// per second with the canvas alone on the receiver list and among 31 other canvases.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "core/application/Platform.h"
#include "core/application/canvas/Canvas.h"

namespace {

using Clock = std::chrono::steady_clock;

const unsigned long kEvents = 40000;
const unsigned long kBatch = 4000;  // stays well below the queue limit of the window system
const int kRounds = 3;              // the best of these counts

class CCountingCanvas : public CCanvas {
 public:
  CCountingCanvas(long priority)
      : CCanvas(CiRect(-100, -100, -50, -50), 0, CCanvas::kStylePopup, nullptr, priority) {}
  long HandleMouseMove(CPlatformData*) override {
    ++events;
    return 1;
  }
  unsigned long events = 0;
};

double EventsPerSecond(CPlatform& appl, CCountingCanvas& target) {
  double best = 0;
  for (int round = 0; round < kRounds; ++round) {
    target.events = 0;
    Clock::time_point start = Clock::now();
    for (unsigned long sent = 0; sent < kEvents; sent += kBatch) {
      for (unsigned long i = 0; i < kBatch; ++i)
        PostMessageA(target.DestWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(i & 31, 7));
      appl.Dispatch();
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (target.events != kEvents) std::printf("  lost events: %lu of %lu arrived\n", target.events, kEvents);
    if (kEvents / seconds > best) best = kEvents / seconds;
  }
  return best;
}

}  // namespace

int main() {
  CPlatform appl(CPlatformParms("dispatch bench", 8 << 20, 8 << 20, 64 << 20, GetModuleHandleA(nullptr), nullptr, 0, 0));
  if (!appl.IsValid()) {
    std::printf("the application could not be made\n");
    return 1;
  }
  CCountingCanvas* target = new CCountingCanvas(100);
  if (!target->IsValid()) {
    std::printf("the canvas could not be made\n");
    return 1;
  }
  std::printf("posted WM_MOUSEMOVE -> pump -> dispatcher -> RCF -> canvas handler, %lu events, best of %d\n",
              kEvents, kRounds);
  std::printf("  1 canvas on RCF:   %10.0f events/s\n", EventsPerSecond(appl, *target));
  std::vector<CCountingCanvas*> others;
  for (long i = 0; i < 31; ++i) others.push_back(new CCountingCanvas(i < 16 ? 10 + i : 200 + i));
  std::printf("  32 canvases on RCF: %9.0f events/s (16 in front of the target)\n", EventsPerSecond(appl, *target));
  for (CCountingCanvas* canvas : others) delete canvas;
  delete target;
  return 0;
}
