// The whole road without a dialog on an 8000 x 8000 RGB image, with the sample effect set to copy
// (amount 0), beside a memcpy of the image's bytes in the same process; and the plug-in's peak
// memory (the core's heap and the editor's buffers that the plug-in took).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/application/Platform.h"
#include "examples/TestHost/HostEditor.h"

namespace {
const long kSide = 8000;

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

int Quiet(const char* text, const char*, unsigned int) {
  std::fprintf(stderr, "message: %s\n", text);
  return IDOK;
}
}  // namespace

int main() {
  CPlatform::SetMessageBoxProc(Quiet);
  SHostImage image;
  image.width = image.height = kSide;
  image.channels = 3;
  image.pixels.resize((size_t)kSide * kSide * 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = (unsigned char)(i * 7);
  std::vector<unsigned char> copy(image.pixels.size());
  const size_t bytes = image.pixels.size();

  LARGE_INTEGER a, b;
  QueryPerformanceCounter(&a);
  std::memcpy(copy.data(), image.pixels.data(), bytes);
  QueryPerformanceCounter(&b);
  double memcpyTime = Seconds(a, b);

  CHostEditor editor;
  if (!editor.LoadPlugin("QelvTintFilter.dll")) {
    std::fprintf(stderr, "QelvTintFilter.dll not found\n");
    return 1;
  }
  std::string parms = "!Begin!QelvTint::amount::0;color::FF8020;;zCComponent::oid::0;;!!!End!";
  parms.push_back('\0');
  editor.SetParameters(parms);
  CHostEditor::SRunOptions options;
  QueryPerformanceCounter(&a);
  short answer = editor.Run(image, options);
  QueryPerformanceCounter(&b);
  double runTime = Seconds(a, b);
  bool same = std::memcmp(copy.data(), image.pixels.data(), bytes) == 0;

  std::printf("image: %ld x %ld RGB, %.1f MB\n", kSide, kSide, bytes / 1048576.0);
  std::printf("filter run without a dialog: %.3f s (answer %d, image %s)\n", runTime, answer,
              same ? "unchanged as it should" : "CHANGED");
  std::printf("memcpy of the image: %.3f s; two memcpys: %.3f s; run / two memcpys: %.2f (goal <= 4)\n", memcpyTime,
              2 * memcpyTime, runTime / (2 * memcpyTime));
  std::printf("plug-in peak memory: %.1f MB (goal <= image %.1f MB + 64 MB)\n", editor.PeakBufferBytes() / 1048576.0,
              bytes / 1048576.0);
  std::printf("the editor's delivered areas at most: %.1f MB (input and output strips)\n",
              editor.PeakDeliveredBytes() / 1048576.0);
  return answer == 0 && same ? 0 : 1;
}
