// The whole road without a dialog on an 8000 x 8000 RGB image, with the sample effect set to copy
// (amount 0), beside a memcpy of the image's bytes in the same process, best of five for both;
// the fixed cost of a run (the same road on a 64 x 64 image, best of five); and the plug-in's peak
// memory (the core's heap and the editor's buffers that the plug-in took).
//
// Usage: filter_run_bench [fixed]   (fixed: only the 64 x 64 runs, for tracing the fixed cost)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "core/application/Platform.h"
#include "examples/TestHost/HostEditor.h"

namespace {
const long kSide = 8000, kSmallSide = 64;
const int kPasses = 5;

double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return double(counter.QuadPart) / double(frequency.QuadPart);
}

// Best seconds of kPasses calls of op.
double Best(const std::function<void()>& op) {
  double best = 1e30;
  for (int p = 0; p < kPasses; ++p) {
    const double start = Now();
    op();
    best = std::min(best, Now() - start);
  }
  return best;
}

int Quiet(const char* text, const char*, unsigned int) {
  std::fprintf(stderr, "message: %s\n", text);
  return IDOK;
}

SHostImage MakeImage(long side) {
  SHostImage image;
  image.width = image.height = side;
  image.channels = 3;
  image.pixels.resize((size_t)side * side * 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = (unsigned char)(i * 7);
  return image;
}
}  // namespace

int main(int argc, char** argv) {
  const bool fixedOnly = argc > 1 && std::strcmp(argv[1], "fixed") == 0;
  CPlatform::SetMessageBoxProc(Quiet);
  SHostImage image = MakeImage(kSide), small = MakeImage(kSmallSide);
  const std::vector<unsigned char> original = image.pixels;
  std::vector<unsigned char> copy(image.pixels.size());
  const size_t bytes = image.pixels.size();
  const double memcpyTime = Best([&] { std::memcpy(copy.data(), image.pixels.data(), bytes); });

  CHostEditor editor;
  if (!editor.LoadPlugin("QelvTintFilter.dll")) {
    std::fprintf(stderr, "QelvTintFilter.dll not found\n");
    return 1;
  }
  std::string parms = "!Begin!QelvTint::amount::0;color::FF8020;;zCComponent::oid::0;;!!!End!";
  parms.push_back('\0');
  CHostEditor::SRunOptions options;
  short answer = 0;
  const auto run = [&](SHostImage& target) {
    editor.SetParameters(parms);
    const short a = editor.Run(target, options);
    if (a != 0) answer = a;
  };
  const double fixedTime = Best([&] { run(small); });
  if (fixedOnly) {
    std::printf("fixed cost of a run without a dialog (%ld x %ld): %.1f ms\n", kSmallSide, kSmallSide, fixedTime * 1e3);
    return answer == 0 ? 0 : 1;
  }
  editor.ResetPeak();
  const double runTime = Best([&] { run(image); });
  const bool same = image.pixels == original;

  std::printf("image: %ld x %ld RGB, %.1f MB; best of %d runs and of %d memcpys\n", kSide, kSide, bytes / 1048576.0,
              kPasses, kPasses);
  std::printf("fixed cost of a run without a dialog (%ld x %ld): %.1f ms (goal <= 20 ms)\n", kSmallSide, kSmallSide,
              fixedTime * 1e3);
  std::printf("filter run without a dialog: %.3f s (answer %d, image %s)\n", runTime, answer,
              same ? "unchanged as it should" : "CHANGED");
  std::printf("memcpy of the image: %.3f s; two memcpys: %.3f s; run / two memcpys: %.2f (goal <= 2.5)\n",
              memcpyTime, 2 * memcpyTime, runTime / (2 * memcpyTime));
  std::printf("plug-in peak memory: %.1f MB (goal <= image %.1f MB + 64 MB)\n", editor.PeakBufferBytes() / 1048576.0,
              bytes / 1048576.0);
  std::printf("the editor's delivered areas at most: %.1f MB (input and output strips)\n",
              editor.PeakDeliveredBytes() / 1048576.0);
  return answer == 0 && same ? 0 : 1;
}
