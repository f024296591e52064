// A full render of 200 mixed elements on a 1920 x 1080 image: a third text elements of 12
// pixels in the shared font "Sans", a third colour elements (fills, some with shadows), a third
// image elements (64 x 48, with alpha). Printed beside one full-image BlendIVs(src) of the same
// size; the goal is a render within 6 times that blend. Caches are warm (first pass not counted).
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/application/Appl.h"
#include "core/bench/BenchAppl.h"
#include "core/imaging/FontStyle.h"
#include "core/imaging/Image.h"
#include "core/imaging/ImageGuards.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/SpoolSys.h"
#include "elements/kinds/TextElement.h"

namespace {

const unsigned long kWidth = 1920;
const unsigned long kHeight = 1080;
const int kPasses = 5;

// Builds the data path from the running executable's own path: it keeps everything up to and
// including the last backslash and appends the fixed relative part. For example, "C:\b\bench.exe"
// becomes "C:\b\" followed by that relative path.
std::string SharedDataFile() {
  char module[MAX_PATH];
  GetModuleFileNameA(nullptr, module, sizeof module);
  std::string path(module);
  return path.substr(0, path.find_last_of('\\') + 1) + "vexaos\\data\\system.dat";
}

// This is a linear congruential generator with a fixed seed, so every run places and colours the
// same elements. Next drops the low 8 bits of the state before taking the modulo, and range must
// not be zero.
unsigned long g_seed = 4711;
unsigned long Next(unsigned long range) {
  g_seed = g_seed * 1664525UL + 1013904223UL;
  return (g_seed >> 8) % range;
}

CImage* NewImage(unsigned long width, unsigned long height, unsigned long colour) {
  CImage* image = new CImage(CImCreation(CAppl::Appl()->SpoolEnv(), width, height));
  if (image) image->SetIVs(colour);
  return image;
}

CElement* MakeElement(int index, CResourceEnv& env) {
  // The ranges keep every box on the canvas. x is below 1720 and the widest box is 180, so the
  // right edge stays under 1900. y is below 1020 and the tallest box is 48, so the bottom edge
  // stays under 1068. Rectangles are given as top, left, bottom, right.
  const long x = (long)Next(kWidth - 200), y = (long)Next(kHeight - 60);
  // Indices 0, 3, 6, … are text, 1, 4, 7, … are fills and 2, 5, 8, … are images. Among 0..199 the
  // multiples of 3 run from 0 to 198, which gives the 67 texts that main checks.
  if (index % 3 == 0) {
    CTxElement* text = new CTxElement(CElemCreate(CiRect(y, x, y + 20, x + 180), 1, 1));
    char words[32];
    std::snprintf(words, sizeof words, "Element number %d", index);
    text->SetTxLocalString(words, 0, 1, 1, 1, 0);
    CFoStyle* style = new CFoStyle(C22Matrix(12.0f), CImVector(0xFF202020ul), 0, 0);
    char sans[] = "Sans";
    style->SetFont(env, sans, 1);
    text->SetTxStyle(style, 1, 1, 1, 0);
    text->SetTxLogicalOrigin(C2Vector(2, 14), 0, 0, 0);
    return text;
  }
  if (index % 3 == 1) {
    CCoElement* fill = new CCoElement(CElemCreate(CiRect(y, x, y + 40, x + 160), 1, 1));
    fill->SetSolidFill(1, 0);
    fill->SetFillColor(CImVector(0xFF000000ul | (Next(0xFFFFFF))), 0);
    fill->SetOpacity(0.8f, 0);
    // Among the fills (index % 3 == 1), only every other one matches index % 6 == 1: 1, 7, 13 and
    // so on. So about half the fills get the shadow.
    if (index % 6 == 1) {
      fill->SetHasShadow(1, 0);
      fill->SetShadowData(CShadowData(C2iVector(4, 4), 6, 0.6f), 0);
      fill->SetupDeltasForShadow(0);
    }
    return fill;
  }
  CImElement* picture = new CImElement(CElemCreate(CiRect(y, x, y + 48, x + 64), 1, 1));
  // The colour has 0x80 in its top byte and a random value below 0xFFFFFF in its low 24 bits, so
  // the two parts never overlap.
  picture->SetImage(NewImage(64, 48, 0x80000000ul | Next(0xFFFFFF)), 0, 1, 1, 1, 0);
  picture->SetImUseAlpha(1, 0);
  return picture;
}

// Draws every element in its physical rectangle, in its own coordinates.
double RenderAll(std::vector<std::unique_ptr<CElement>>& elements, CImage* canvas) {
  const double start = BenchSeconds();
  for (auto& element : elements) {
    const CiRect area = element->PhLocation();
    const CiRect local = element->ParentToLocal(area);
    // Both guards are created inside the loop body, so they live for one element only. The origin
    // shift is local minus physical: an element whose physical left is 100 and local left is 0
    // draws with offset -100.
    CImStSaver origin(canvas, C2iVector(local.left - area.left, local.top - area.top), 0);
    CImAcSaver active(canvas, local);
    element->Render(1, canvas);
  }
  return BenchSeconds() - start;
}

}  // namespace

int main() {
  CBenchAppl appl(CApplParms("text element bench", 64 << 20, 64 << 20, 512 << 20));
  if (!appl.IsValid() || !appl.SpoolEnv()) return 1;
  const std::string path = SharedDataFile();
  CFileSp file;
  file.Set(path.c_str(), 0, 0);
  CResourceEnv env(file, CFile::kPermRead, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                   CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 0, nullptr, CSpoolSys::kDefaultPriority,
                   0);
  if (!env.IsValid()) {
    std::fprintf(stderr, "text element bench: cannot open %s\n", path.c_str());
    return 1;
  }
  std::unique_ptr<CImage> canvas(NewImage(kWidth, kHeight, 0xFFFFFFFFul));
  std::unique_ptr<CImage> source(NewImage(kWidth, kHeight, 0x80336699ul));
  std::vector<std::unique_ptr<CElement>> elements;
  for (int i = 0; i < 200; ++i) elements.emplace_back(MakeElement(i, env));

  // Each figure keeps the fastest of the passes. Starting at 1e9 seconds means the first measured
  // time always replaces it.
  double blend = 1e9, render = 1e9;
  // This warm-up pass is not timed. It also has to fill the text caches that are counted next.
  RenderAll(elements, canvas.get());
  int cached = 0;
  for (auto& element : elements) {
    CTxElement* text = dynamic_cast<CTxElement*>(element.get());
    if (text && text->TxCacheImage()) ++cached;
  }
  // 67 is the number of text elements, at indices 0, 3, …, 198. Any text left without a cache
  // image after the warm-up ends the run with an error.
  if (cached != 67) {
    std::fprintf(stderr, "text element bench: only %d of 67 texts were drawn\n", cached);
    return 1;
  }
  for (int pass = 0; pass < kPasses; ++pass) {
    const double start = BenchSeconds();
    // Within each pass the blend and the render alternate, so the render draws onto the freshly
    // blended canvas.
    canvas->BlendIVs(source.get());
    const double took = BenchSeconds() - start;
    if (took < blend) blend = took;
    const double drawn = RenderAll(elements, canvas.get());
    if (drawn < render) render = drawn;
  }
  std::printf("BlendIVs(src) 1920 x 1080: %.3f ms\n", blend * 1e3);
  // The ratio is render time over blend time. For example, a blend of 2 ms and a render of 10 ms
  // print as 5.00 x.
  std::printf("render of 200 mixed elements (67 text at 12 px): %.3f ms = %.2f x the blend (goal <= 6)\n",
              render * 1e3, render / blend);
  return 0;
}
