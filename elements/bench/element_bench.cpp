// Rendering an element tree in a 1920 x 1080 host canvas: 200 elements, each a filled rectangle
// with a shadow (layer 0) and a blended 32 x 32 image (layer 1), drawn by render procedures. In
// one run it measures a full render (every cache recomposited and blitted), the repaint after
// one 100 x 30 element changed, and one BlendIVs(src) of a 1920 x 1080 image. Prints the median
// times and the two ratios: full render / blend (goal: at most 4) and one-element repaint / full
// render (goal: at most 5 %).
//
// Usage: element_bench [repeats]   (default 10 per round, five rounds)
// Run on a virtual display at least 1920 x 1080 large (xvfb-run -s "-screen 0 1920x1200x24").
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/application/Platform.h"
#include "core/imaging/Image.h"
#include "elements/element/HoCanvas.h"

namespace {

const long kWidth = 1920, kHeight = 1080;
const int kRounds = 5;
const int kElements = 200;
const long kShadow = 6;

// The platform with the environments that its running loop would make, without running it.
class CElementBenchPlatform : public CPlatform {
 public:
  CElementBenchPlatform()
      : CPlatform(CPlatformParms("element bench", 256ul << 20, 64ul << 20, 1024ul << 20, GetModuleHandleA(nullptr),
                                 nullptr, 0, 0)) {
    if (IsValid()) CreateEnvironments(nullptr, nullptr, nullptr);
  }
  ~CElementBenchPlatform() override { DestroyEnvironments(); }
};

// The median of five rounds of repeats, in milliseconds per repeat.
template <class Work>
double MedianMs(int repeats, Work work) {
  std::vector<double> perRepeat;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) work(), GdiFlush();
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    perRepeat.push_back(spent.count() / repeats);
  }
  std::nth_element(perRepeat.begin(), perRepeat.begin() + kRounds / 2, perRepeat.end());
  return perRepeat[kRounds / 2];
}

CImage* gIcon = nullptr;
unsigned long gDrawCalls = 0;  // render procedure calls, to show that the renders draw

// Runs draw with the image's active area cut to r (element coordinates); nothing when empty.
template <class Draw>
void Within(CImage* image, const CiRect& r, Draw draw) {
  const CiRect part = CiRect::Intersection(image->LogicalActiveArea(), r);
  if (part.Empty()) return;
  CElImageState state(image);
  image->SetActiveArea(image->LogicalToActive(part));
  draw();
}

long DrawCard(CElement* element, unsigned long layer, CImage* image) {
  ++gDrawCalls;
  const CiRect own = element->LocalLocation();
  if (layer == 0) {
    CiRect shadow = own;
    shadow.Offset(C2iVector(kShadow, kShadow));
    Within(image, shadow, [&] { image->BlendIVs(96, CImVector(0xFF000000ul)); });
    return 0;
  }
  Within(image, own, [&] { image->SetIVs((unsigned long)element->UserData0()); });
  gIcon->SetLogicalOrigin(own.TopLeft() + C2iVector(4, 4));
  Within(image, own, [&] { image->BlendIVs(gIcon); });
  return 0;
}

CImage* NewImage(long width, long height, unsigned long seed) {
  CImage* image = nullptr;
  if (ElNewScratchImage((unsigned long)width, (unsigned long)height, image)) return nullptr;
  CImNavigator pixels(image, nullptr, 1);
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x)
      pixels.Row(y)[x].Word = ((0x80ul + ((x * 7 + y + seed) & 0x7F)) << 24) | ((x * 3 + seed) & 0xFF) << 16 | (y & 0xFF) << 8;
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  CElementBenchPlatform* platform = new CElementBenchPlatform;
  if (!platform->IsValid() || !platform->SpoolEnv()) {
    std::printf("the application cannot be started\n");
    return 1;
  }
  const CImVector background(0xFF303030ul);
  CElemCreate create(CiRect(0, 0, kHeight, kWidth), 1, 1, 1);
  CHoCanvas* canvas = new CHoCanvas(CiRect(0, 0, kHeight, kWidth), &create, 1, CCanvas::kStylePopup, &background, 100);
  gIcon = NewImage(32, 32, 11);
  CImage* blendTarget = NewImage(kWidth, kHeight, 3);
  CImage* blendSource = NewImage(kWidth, kHeight, 5);
  if (!canvas->IsValid() || !gIcon || !blendTarget || !blendSource) {
    std::printf("the canvas or the images cannot be made\n");
    return 1;
  }
  CHoElement* root = canvas->HoElement();
  CElement* changing = nullptr;
  unsigned long seed = 12345;
  for (int i = 0; i < kElements; ++i) {
    seed = seed * 1103515245ul + 12345ul;
    const long w = 100 + (long)(seed >> 8) % 220, h = 30 + (long)(seed >> 4) % 120;
    const long x = (long)(seed >> 12) % (kWidth - w), y = (long)(seed >> 16) % (kHeight - h);
    const bool probe = i == kElements / 2;
    CiRect where = probe ? CiRect(500, 900, 530, 1000) : CiRect(y, x, y + h, x + w);
    CElement* card = new CElement(CElemCreate(where, 1, 1, 0));
    card->SetUserData0((intptr_t)(0xFF000000ul | (seed & 0xFFFFFFul)));
    card->SetPhDelta(C2iVector(0, 0), C2iVector(kShadow, kShadow), 0);
    card->SetRenderProcedure(DrawCard);
    root->AddDescendent(card, 20 + i, 0);
    if (probe) changing = card;
  }
  for (int pass = 0; pass < 4; ++pass) platform->Dispatch();

  gDrawCalls = 0;
  root->SetMustRender(1);
  canvas->Repaint(nullptr);
  const unsigned long fullCalls = gDrawCalls;
  gDrawCalls = 0;
  changing->Invalidated_(0);
  const unsigned long oneCalls = gDrawCalls;
  const double fullMs = MedianMs(repeats, [&] {
    root->SetMustRender(1);
    canvas->Repaint(nullptr);
  });
  unsigned long colour = 0xFF00FF00ul;
  const double oneMs = MedianMs(repeats, [&] {
    colour ^= 0x00FFFF00ul;
    changing->SetUserData0((intptr_t)colour);
    changing->Invalidated_(0);  // repaints its area at once
  });
  const double blendMs = MedianMs(repeats, [&] { blendTarget->BlendIVs(blendSource); });

  std::printf("elements: %d in %ld x %ld\n", kElements, kWidth, kHeight);
  std::printf("render procedure calls: %lu in a full render, %lu in the one-element repaint\n", fullCalls, oneCalls);
  std::printf("full render:          %8.3f ms\n", fullMs);
  std::printf("one-element repaint:  %8.3f ms\n", oneMs);
  std::printf("BlendIVs(src):        %8.3f ms\n", blendMs);
  std::printf("full / blend:         %8.2f (goal <= 4)\n", fullMs / blendMs);
  std::printf("one / full:           %8.2f %% (goal <= 5 %%)\n", 100.0 * oneMs / fullMs);
  delete blendSource;
  delete blendTarget;
  delete gIcon;
  delete canvas;
  delete platform;
  return 0;
}
