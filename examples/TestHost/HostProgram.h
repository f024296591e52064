#pragma once
// What qelvhost does, apart from its main so that tests run it as a user would: the command
// line's words in, what it tells on the terminal and its exit code out.
//
// One run: the arguments are checked; the output (and the parameter file) are proved writable
// before any work; the input image and the repeat parameters are read and refused in words
// when they are not what the editor takes; the filter runs, with its progress on one line;
// then the image is written under a temporary name beside its target and moved into place, and
// only then the parameters, the same way. Nothing is written when anything fails or the user
// cancels.
//   qelvhost <image in> <image out> [--plugin <dll>] [--save-parms <file>] [--repeat <file>]
//            [--dialog] [--abort-after <n>]
#include <ostream>
#include <string>
#include <vector>

#include "examples/TestHost/HostEditor.h"

class COutputFile;
class CWicSession;

class CHostProgram {
 public:
  enum EExit { kWritten = 0, kNotWritten = 1, kUsage = 2 };

  CHostProgram(std::ostream& out, std::ostream& err) : out(out), err(err) {}
  CHostProgram(const CHostProgram&) = delete;
  CHostProgram& operator=(const CHostProgram&) = delete;

  // args as given after the program's name.
  int Run(const std::vector<std::string>& args);

  // The usage text.
  static const char kUsageText[];
  // A count for --abort-after: digits only, 0 to 2147483647.
  static bool ParseCount(const std::string& text, long& count);

 private:
  struct SArguments {
    std::string input, output, plugin, saveParms, repeat;
    bool dialog = false;
    long abortAfter = -1;
  };
  bool Parse(const std::vector<std::string>& args, SArguments& a);
  int Work(const SArguments& a);
  bool ReadParameters(const std::string& path, std::string& text);
  int Filter(CHostEditor& editor, SHostImage& image, const SArguments& a);
  bool WriteImage(CWicSession& wic, COutputFile& file, const SHostImage& image);
  void TellChangedValues(const SArguments& a, const std::string& given, const std::string& kept);
  static void ShowProgress(void* self, int32_t done, int32_t total);
  static void ShowSaving(void* self, int percent);
  static int ShowMessage(const char* text, const char* caption, unsigned int);
  void ProgressLine(const char* what, int percent);
  void EndProgressLine();

  std::ostream& out;
  std::ostream& err;
  std::string progressWhat;  // what the open progress line tells; empty when none is open
  int progressShown = -1;
  static CHostProgram* current;  // the program whose terminal shows the plug-in's messages
};
