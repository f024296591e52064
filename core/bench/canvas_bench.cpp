// Repainting an image canvas of 1920 x 1080 pixels: the canvas's Repaint (which clips, erases
// what the image does not cover and draws the image through its blit) beside a plain BitBlt of
// the same DIB section into the same window, in the same run. Prints the median time of each,
// their ratio and whether the window's pixels equal the image's after both.
//
// Usage: canvas_bench [repaints]   (default 60 per round, five rounds)
// Run on a virtual display at least 1920 x 1080 large (xvfb-run -a -s "-screen 0 1920x1080x24"); on a
// smaller screen it says so and stops.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/application/Platform.h"
#include "core/application/canvas/ImCanvas.h"
#include "core/imaging/Image.h"
#include "core/runtime/memory/MemPool.h"
#include "core/runtime/spool/SpoolSys.h"

namespace {

const long kWidth = 1920, kHeight = 1080;
const int kRounds = 5;

class CBenchPlatform : public CPlatform {
 public:
  CBenchPlatform() : CPlatform(CPlatformParms("canvas bench", 0, 0, 0, GetModuleHandleA(nullptr), nullptr, 0, 0)) {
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

template <class Paint>
double MedianMs(int repaints, Paint paint) {
  std::vector<double> rounds;
  for (int round = 0; round < kRounds; ++round) {
    double start = Now();
    for (int i = 0; i < repaints; ++i) {
      paint();
      GdiFlush();
    }
    rounds.push_back((Now() - start) / repaints);
  }
  std::sort(rounds.begin(), rounds.end());
  return rounds[kRounds / 2];
}

// Whether the window shows the image (red, green and blue of a sample of pixels).
bool WindowShowsImage(HWND window, CImage* image) {
  HDC dc = GetDC(window);
  CImNavigator pixels(image, nullptr);
  bool same = pixels.IsValid();
  for (long y = 0; same && y < kHeight; y += 97)
    for (long x = 0; same && x < kWidth; x += 89)
      same = CImVector::From(GetPixel(dc, x, y)).Word == (pixels.Row(y)[x].Word & 0x00FFFFFFul);
  ReleaseDC(window, dc);
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  const int repaints = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  // The window must lie wholly on the screen, or the blits are clipped and the pixels not shown.
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (screenWidth < kWidth || screenHeight < kHeight) {
    std::printf("the screen is %d x %d; this benchmark needs at least %ld x %ld: run it on a larger display, for\n"
                "example xvfb-run -a -s \"-screen 0 1920x1080x24\" (the default virtual display is 640 x 480)\n",
                screenWidth, screenHeight, kWidth, kHeight);
    return 2;
  }
  if (!CMemPool::Data() && !CMemPool::Initialize(64ul << 20, 16ul << 20, 256ul << 20)) {
    std::printf("the memory pools cannot be started\n");
    return 1;
  }
  CBenchPlatform* platform = new CBenchPlatform;
  const CImVector background(0xFF000000ul);
  CImCanvas* canvas = new CImCanvas(CiRect(0, 0, kHeight, kWidth), 1, CCanvas::kStylePopup, &background, 100);
  CImage* image = new CImage(CImCreation(platform->SpoolEnv(), kWidth, kHeight));
  {
    CImNavigator pixels(image, nullptr, 1);
    if (!canvas->IsValid() || !pixels.IsValid()) {
      std::printf("the canvas or the image cannot be made\n");
      return 1;
    }
    for (long y = 0; y < kHeight; ++y)
      for (long x = 0; x < kWidth; ++x) pixels.Row(y)[x].Word = 0xFF000000ul | ((x & 0xFF) << 16) | ((y & 0xFF) << 8) | ((x ^ y) & 0xFF);
  }
  canvas->SetImage(image, 0, 1, 1);
  for (int pass = 0; pass < 4; ++pass) platform->Dispatch();

  const double canvasMs = MedianMs(repaints, [&] { canvas->Repaint(nullptr); });
  const bool canvasSame = WindowShowsImage(canvas->DestWindow(), image);

  // The plain blit: the same DIB section, held as the canvas's blit holds it.
  canvas->Erase(nullptr);
  double plainMs = 0;
  bool plainSame = false;
  {
    CImNavigator held(image, nullptr);
    HDC memory = CreateCompatibleDC(canvas->DrawingDest());
    HGDIOBJ previous = SelectObject(memory, image->DDB());
    plainMs = MedianMs(repaints, [&] {
      BitBlt(canvas->DrawingDest(), 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
    });
    SelectObject(memory, previous);
    DeleteDC(memory);
    plainSame = WindowShowsImage(canvas->DestWindow(), image);
  }

  std::printf("image canvas Repaint, %ld x %ld: %.3f ms (window equals image: %s)\n", kWidth, kHeight, canvasMs,
              canvasSame ? "yes" : "NO");
  std::printf("plain BitBlt of the same DIB section:   %.3f ms (window equals image: %s)\n", plainMs,
              plainSame ? "yes" : "NO");
  std::printf("ratio canvas / plain: %.2f (goal: at most 1.5)\n", plainMs > 0 ? canvasMs / plainMs : 0.0);
  delete canvas;
  delete platform;
  return canvasSame && plainSame ? 0 : 1;
}
