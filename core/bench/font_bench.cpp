// Text drawing speed: a paragraph of 1,000 words in the shared data folder's font, word-wrapped,
// drawn into an image at 12 and at 48 pixels; glyphs drawn per second. Also the speed of a
// gradient drawn into a 4096 x 4096 image beside memcpy of the same pixels.
//
//   font_bench.exe [text file]   (the text is written to the file, so that a native program can
//                                  render the same glyphs with another engine)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/application/Appl.h"
#include "core/bench/BenchAppl.h"
#include "core/imaging/FontStyle.h"
#include "core/imaging/Gradient.h"
#include "core/imaging/Image.h"
#include "core/imaging/OutlineFont.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/SpoolSys.h"

namespace {

// 1,000 words drawn from a fixed list by a fixed sequence.
std::string Paragraph() {
  // Twenty-four words, picked by index below.
  static const char* const words[] = {"the",     "quick",  "brown",   "fox",     "jumps",   "over",
                                      "lazy",    "dog",    "filter",  "preview", "gradient", "shadow",
                                      "outline", "canvas", "element", "panel",   "window",  "image",
                                      "a",       "of",     "and",     "Quality", "RENDER",  "glyph"};
  std::string text;
  // A linear congruential step with a fixed seed, so the paragraph is the same on every run;
  // unsigned long arithmetic wraps, and bits from 16 upward, modulo 24, pick the word.
  unsigned long state = 12345;
  for (int i = 0; i < 1000; ++i) {
    state = state * 1103515245ul + 12345ul;
    // A space goes only between words, so 1,000 words give 999 spaces.
    if (i) text += ' ';
    text += words[(state >> 16) % (sizeof words / sizeof *words)];
  }
  return text;
}

std::string SharedDataFile() {
  char module[MAX_PATH];
  GetModuleFileNameA(nullptr, module, sizeof module);
  std::string path(module);
  // The file is looked for under the executable's folder; if the path has no backslash,
  // find_last_of answers npos, npos + 1 wraps to 0, and the relative path is left alone.
  return path.substr(0, path.find_last_of('\\') + 1) + "vexaos\\data\\system.dat";
}

void DrawText(CFoStyle& style, const std::string& text, float size, unsigned long width, unsigned long height) {
  // A fresh image of width x height for each size, freed on return.
  std::unique_ptr<CImage> image(new CImage(CImCreation(CAppl::Appl()->SpoolEnv(), width, height)));
  // The size scales both axes equally.
  style.SetTrans(C22Matrix(size, 0.0f, 0.0f, size));
  style.SetLeading(1.2f);
  // Four pixels of margin on each side, matching the origin (4, 4) passed to Draw and Bounds.
  style.SetWrapWidth(width - 8);
  // Draw and Bounds get a writable, zero-ended copy of the text.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(0);
  // Every character but a space counts as a glyph, so the count is the text's length minus 999.
  unsigned long glyphs = (unsigned long)std::count_if(text.begin(), text.end(), [](char c) { return c != ' '; });
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    // Each round starts from an opaque black image; the clear lies outside the timed part.
    image->SetIVs(0xFF000000ul);
    double start = BenchSeconds();
    long status = style.Draw(buffer.data(), C2Vector(4.0f, 4.0f), image.get());
    double seconds = BenchSeconds() - start;
    // A failed draw is reported, but its time still competes for the best.
    if (status) std::fprintf(stderr, "font bench: drawing answered %ld\n", status);
    best = std::min(best, seconds);
  }
  // Measured once after the timing; its bottom row against the image height shows whether the
  // wrapped text fit.
  CiRect reach = style.Bounds(buffer.data(), C2Vector(4.0f, 4.0f));
  std::printf("text %2.0f px: %lu glyphs in %.2f ms, %.0f glyphs/s (text reaches row %ld of %lu)\n", size, glyphs,
              best * 1000.0, glyphs / best, reach.bottom, height);
}

void GradientImage() {
  const unsigned long side = 4096;
  std::unique_ptr<CSpGradient> gradient(new CSpGradient(CGradCreation(CAppl::Appl()->SpoolEnv()), CGradParms()));
  gradient->Colorize(CImVector(0xFF3366CCul));
  std::unique_ptr<CImage> image(new CImage(CImCreation(CAppl::Appl()->SpoolEnv(), side, side)));
  // Sixteen million values, copied as size() * 4 bytes, which is all of them because unsigned long
  // is four bytes on Windows.
  std::vector<unsigned long> from(side * side, 0x12345678ul), to(side * side);
  double bestCopy = 1e30, bestGradient = 1e30;
  // Each round times the copy and then ComputeImage, keeping the best of five for each.
  for (int round = 0; round < 5; ++round) {
    double start = BenchSeconds();
    std::memcpy(to.data(), from.data(), to.size() * 4);
    bestCopy = std::min(bestCopy, BenchSeconds() - start);
    start = BenchSeconds();
    gradient->ComputeImage(image.get());
    bestGradient = std::min(bestGradient, BenchSeconds() - start);
  }
  double pixels = (double)side * side;
  // The percentage is copy time over gradient time: copy 10 ms and gradient 40 ms print 25%.
  std::printf("memcpy 4096x4096: %.1f Mpixel/s; ComputeImage: %.1f Mpixel/s (%.0f%% of memcpy)\n",
              pixels / bestCopy / 1e6, pixels / bestGradient / 1e6, 100.0 * bestCopy / bestGradient);
}

}  // namespace

int main(int argc, char** argv) {
  CBenchAppl appl(CApplParms("font bench", 64 << 20, 64 << 20, 512 << 20));
  if (!appl.IsValid() || !appl.SpoolEnv()) return 1;
  std::string path = SharedDataFile();
  CFileSp file;
  file.Set(path.c_str(), 0, 0);
  CResourceEnv env(file, CFile::kPermRead, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                   CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 0, nullptr, CSpoolSys::kDefaultPriority,
                   0);
  CFoStyle style(C22Matrix(12.0f), CImVector(0xFFFFFFFFul), 0, 0);
  char sans[] = "Sans";
  // A nonzero answer from SetFont is treated as failure, the same as an invalid resource file.
  if (!env.IsValid() || style.SetFont(env, sans, 1)) {
    std::fprintf(stderr, "font bench: no font \"Sans\" in %s\n", path.c_str());
    return 1;
  }
  std::string text = Paragraph();
  // The text file is optional; if it cannot be opened, nothing is written and the run goes on.
  if (argc > 1) {
    FILE* out = std::fopen(argv[1], "wb");
    if (out) {
      std::fwrite(text.data(), 1, text.size(), out);
      std::fclose(out);
    }
  }
  // The 48 px text gets a larger image, 4000 x 3000, so that a wider wrap and taller lines still
  // fit.
  DrawText(style, text, 12.0f, 1200, 800);
  DrawText(style, text, 48.0f, 4000, 3000);
  GradientImage();
  return 0;
}
