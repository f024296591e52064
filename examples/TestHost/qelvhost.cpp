// qelvhost: plays the image editor for one filter run. It reads an image file, lets a filter
// plug-in work on it and writes the result; the repeat parameters that the run leaves can be
// saved and given to a later run, which repeats the filter without a dialog. With --dialog the
// editor opens its window with the image and the plug-in shows its dialog over it; Cancel there
// leaves the image and the parameters as they were and writes nothing.
//   qelvhost <image in> <image out> [--plugin <dll>] [--save-parms <file>] [--repeat <file>]
//            [--dialog] [--abort-after <n>]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/application/Platform.h"
#include "examples/TestHost/HostEditor.h"
#include "examples/TestHost/HostWindow.h"
#include "examples/TestHost/WicImage.h"

namespace {
const char kDefaultPlugin[] = "QelvTintFilter.dll";

int ShowOnTerminal(const char* text, const char* caption, unsigned int) {
  std::fprintf(stderr, "\n%s: %s\n", caption ? caption : "message", text ? text : "");
  return IDOK;
}

std::string BesideProgram(const char* name) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return name;
  char* separator = std::strrchr(path, '\\');
  if (separator) separator[1] = 0;
  return std::string(path) + name;
}

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), (std::streamsize)bytes.size());
  return (bool)file;
}

// The blocks of the parameter text, one per line, for the terminal.
void ShowParameters(const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) std::printf("  %s\n", text.substr(start, end - start).c_str());
    start = end + 1;
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: qelvhost <image in> <image out> [--plugin <dll>] [--save-parms <file>] [--repeat <file>]\n"
               "                [--dialog] [--abort-after <n>]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string input = argv[1], output = argv[2], plugin = BesideProgram(kDefaultPlugin), saveParms, repeat;
  CHostEditor::SRunOptions options;
  options.showProgress = true;
  for (int i = 3; i < argc; ++i) {
    std::string option = argv[i];
    bool hasValue = i + 1 < argc;
    if (option == "--plugin" && hasValue) plugin = argv[++i];
    else if (option == "--save-parms" && hasValue) saveParms = argv[++i];
    else if (option == "--repeat" && hasValue) repeat = argv[++i];
    else if (option == "--abort-after" && hasValue) options.abortAfterCalls = std::atol(argv[++i]);
    else if (option == "--dialog") options.dialog = true;
    else return Usage();
  }
  CPlatform::SetMessageBoxProc(ShowOnTerminal);

  CWicSession wic;
  SHostImage image;
  std::string error;
  if (!wic.Load(input, image, error)) {
    std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  CHostEditor editor;
  if (!editor.LoadPlugin(plugin)) {
    std::fprintf(stderr, "%s: not a filter plug-in (error %lu)\n", plugin.c_str(), (unsigned long)GetLastError());
    return 1;
  }
  if (!repeat.empty()) {
    std::string parms;
    if (!ReadFile(repeat, parms)) {
      std::fprintf(stderr, "%s: cannot read the parameters\n", repeat.c_str());
      return 1;
    }
    editor.SetParameters(parms);
  }
  std::printf("%s: %ld x %ld, %s\n", input.c_str(), image.width, image.height, image.channels == 1 ? "grey" : "RGB");
  CHostWindow window;
  if (options.dialog) {
    std::string title = "qelvhost - " + input;
    if (!window.Open(title.c_str(), image, 640, 480)) {
      std::fprintf(stderr, "cannot open the editor's window (error %lu)\n", (unsigned long)GetLastError());
      return 1;
    }
    options.window = window.Handle();
  }
  short answer = editor.Run(image, options);
  window.Refresh();
  std::fprintf(stderr, "\n");
  if (answer != 0) {
    std::fprintf(stderr, "the filter answered %d (%s)\n", answer,
                 answer == kHostUserCanceled ? "cancelled" : "not applied");
    return 1;
  }
  std::printf("parameters:\n");
  ShowParameters(editor.Parameters());
  if (!saveParms.empty() && !WriteFile(saveParms, editor.Parameters())) {
    std::fprintf(stderr, "%s: cannot write the parameters\n", saveParms.c_str());
    return 1;
  }
  if (!wic.Save(output, image, error)) {
    std::fprintf(stderr, "%s: %s\n", output.c_str(), error.c_str());
    return 1;
  }
  std::printf("wrote %s\n", output.c_str());
  return 0;
}
