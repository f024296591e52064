/*
 * The command-line host loads an image and a filter plug-in, runs one filter pass through
 * CHostEditor and writes the result, and can also write the effect's parameters. Both output paths
 * are proven writable before the image or plug-in is loaded, so a bad path fails before any work
 * is done. While Run is active, the static current pointer sends the platform's message boxes to
 * this object's error stream. The filtering and saving progress share one terminal line, kept in
 * progressWhat and progressShown. EndProgressLine must run before any other output so that output
 * starts on a fresh line.
 */
#include "examples/TestHost/HostProgram.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/application/Platform.h"
#include "examples/TestHost/HostWindow.h"
#include "examples/TestHost/OutputFile.h"
#include "examples/TestHost/ParmsFile.h"
#include "examples/TestHost/WicImage.h"

const char CHostProgram::kUsageText[] =
    "usage: qelvhost <image in> <image out> [--plugin <dll>] [--save-parms <file>] [--repeat <file>]\n"
    "                [--dialog] [--abort-after <n>]\n";

CHostProgram* CHostProgram::current = nullptr;

namespace {
const char kDefaultPlugin[] = "QelvTintFilter.dll";

// Joins name onto the directory of the running program. If the module path cannot be had or fills
// the buffer, the bare name is returned instead.
std::string BesideProgram(const char* name) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return name;
  char* separator = std::strrchr(path, '\\');
  // Cutting just after the last backslash keeps the backslash, so "dir\qelvhost.exe" becomes
  // "dir\" and the name is appended straight after it.
  if (separator) separator[1] = 0;
  return std::string(path) + name;
}

const char* Describe(const SHostImage& image) {
  if (image.channels == 1) return image.HasTransparency() ? "grey with transparency" : "grey";
  return image.HasTransparency() ? "RGB with transparency" : "RGB";
}

// The blocks of the parameter text, one per line, for the terminal.
void ShowParameters(std::ostream& out, const std::string& text) {
  // Blocks are separated by NUL bytes, and empty blocks print nothing. For example, "a\0\0b" gives
  // end 1 ("a"), then end 2 (nothing), then end npos ("b").
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out << "  " << text.substr(start, end - start) << "\n";
    start = end + 1;
  }
}

}  // namespace

bool CHostProgram::ParseCount(const std::string& text, long& count) {
  // At most 10 digits keeps the int64 sum below 10^10, so it cannot overflow. The next check
  // bounds it to a 32-bit long. Signs and spaces are refused, so the option can never ask for -1.
  if (text.empty() || text.size() > 10) return false;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 2147483647) return false;
  count = (long)value;
  return true;
}

bool CHostProgram::Parse(const std::vector<std::string>& args, SArguments& a) {
  std::vector<std::string> files;
  // Set before the loop so that a later --plugin replaces it.
  a.plugin = BesideProgram(kDefaultPlugin);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    const bool hasValue = i + 1 < args.size();
    if (option == "--dialog") {
      a.dialog = true;
    } else if (option == "--plugin" || option == "--save-parms" || option == "--repeat" || option == "--abort-after") {
      // The comma operator writes the message and then returns false.
      if (!hasValue) return err << option << ": a value must follow\n" << kUsageText, false;
      const std::string& value = args[++i];
      if (option == "--plugin") a.plugin = value;
      if (option == "--save-parms") a.saveParms = value;
      if (option == "--repeat") a.repeat = value;
      if (option == "--abort-after" && !ParseCount(value, a.abortAfter))
        return err << "--abort-after: \"" << value << "\" is not a count (a whole number from 0 to 2147483647)\n", false;
    } else if (option.compare(0, 2, "--") == 0) {
      return err << option << ": unknown option\n" << kUsageText, false;
    } else {
      files.push_back(option);
    }
  }
  // The two plain arguments are the input and then the output, in the order given. Options may
  // come before, between or after them.
  if (files.size() != 2) return err << kUsageText, false;
  a.input = files[0];
  a.output = files[1];
  return true;
}

bool CHostProgram::ReadParameters(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return err << path << ": cannot read the parameters (no such file?)\n", false;
  // The file is read in binary so that the NUL separators between blocks survive.
  text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  std::string why;
  if (!CParmsFile::Check(text, why)) return err << path << ": not a parameter file: " << why << "\n", false;
  return true;
}

// Stands in for the platform's message box and always answers IDOK, so a plug-in never waits for a
// click. Outside Run, current is null and nothing is printed.
int CHostProgram::ShowMessage(const char* text, const char* caption, unsigned int) {
  if (current) {
    current->EndProgressLine();
    current->err << (caption ? caption : "message") << ": " << (text ? text : "") << "\n";
  }
  return IDOK;
}

void CHostProgram::ProgressLine(const char* what, int percent) {
  // The line is redrawn only when the label or the whole percent changes. The leading "\r" makes
  // each update overwrite the one before.
  if (progressWhat == what && progressShown == percent) return;
  progressWhat = what;
  progressShown = percent;
  char line[64];
  std::snprintf(line, sizeof line, "\r%s %3d%%", what, percent);
  err << line << std::flush;
}

void CHostProgram::EndProgressLine() {
  if (progressWhat.empty()) return;
  err << "\n";
  progressWhat.clear();
  // Resetting to -1 makes the next ProgressLine draw even if it repeats the last percent.
  progressShown = -1;
}

void CHostProgram::ShowProgress(void* self, int32_t done, int32_t total) {
  // The product is taken in 64 bits so that done * 100 cannot overflow. For example, 30000000 of
  // 60000000 gives 50. A total of 0 or less draws nothing and avoids a division by zero.
  if (total > 0) static_cast<CHostProgram*>(self)->ProgressLine("filtering", (int)((int64_t)done * 100 / total));
}

void CHostProgram::ShowSaving(void* self, int percent) { static_cast<CHostProgram*>(self)->ProgressLine("saving", percent); }

// The effect clamps a value out of its range: what it kept tells which values it changed.
void CHostProgram::TellChangedValues(const SArguments& a, const std::string& given, const std::string& kept) {
  for (const std::string& change : CParmsFile::Changes(given, kept))
    err << a.repeat << ", " << change << " (the effect keeps its values in their ranges)\n";
}

int CHostProgram::Filter(CHostEditor& editor, SHostImage& image, const SArguments& a) {
  CHostEditor::SRunOptions options;
  options.dialog = a.dialog;
  options.abortAfterCalls = a.abortAfter;
  options.progress = ShowProgress;
  options.progressData = this;
  CHostWindow window;
  if (a.dialog) {
    std::string title = "qelvhost - " + a.input;
    if (!window.Open(title.c_str(), image, 640, 480))
      return err << "cannot open the editor's window (error " << GetLastError() << ")\n", kNotWritten;
    options.window = window.Handle();
  }
  // The image is changed in place. The answer is the plug-in's result code.
  short answer = editor.Run(image, options);
  window.Refresh();
  if (answer == 0) {
    EndProgressLine();
    return kWritten;
  }
  // A cancelled run leaves its progress line where it stopped.
  EndProgressLine();
  // Any non-zero answer leaves both files unwritten. Only the cancel code gets its own wording.
  if (answer == kHostUserCanceled) err << "cancelled: nothing written\n";
  else err << "the filter answered " << answer << " (not applied): nothing written\n";
  return kNotWritten;
}

bool CHostProgram::WriteImage(CWicSession& wic, COutputFile& file, const SHostImage& image) {
  std::string error, note;
  // The steps run in order: reserve, save into the temporary file, then put it in place. The first
  // failure skips the rest and leaves its reason in error.
  bool ok = file.Reserve(error) && wic.Save(file.Temporary(), file.Target(), image, error, &note, ShowSaving, this) &&
            file.PutInPlace(error);
  // The progress line is ended whether or not saving succeeded.
  EndProgressLine();
  if (!ok) return err << file.Target() << ": " << error << "\n", false;
  if (!note.empty()) err << file.Target() << ": " << note << "\n";
  return true;
}

// The plug-in's messages (a size it refuses, a module it cannot load) come to this terminal.
int CHostProgram::Run(const std::vector<std::string>& args) {
  SArguments a;
  if (!Parse(args, a)) return kUsage;
  current = this;
  // The hook is installed only while Work runs. It is removed, and current cleared, before
  // returning.
  CPlatform::SetMessageBoxProc(ShowMessage);
  int exit = Work(a);
  CPlatform::SetMessageBoxProc(nullptr);
  current = nullptr;
  return exit;
}

int CHostProgram::Work(const SArguments& a) {
  std::string error;
  // Where the results go must be writable before any work is done.
  if (!CWicSession::KnownOutputFormat(a.output))
    return err << a.output << ": unknown image file extension (use .png, .jpg, .tif or .bmp)\n", kNotWritten;
  COutputFile imageFile(a.output), parmsFile(a.saveParms);
  if (!imageFile.ProveWritable(error)) return err << a.output << ": " << error << "\n", kNotWritten;
  // The parameter file is checked only when --save-parms was given.
  if (!a.saveParms.empty() && !parmsFile.ProveWritable(error))
    return err << a.saveParms << ": " << error << "\n", kNotWritten;

  CWicSession wic;
  SHostImage image;
  if (!wic.Load(a.input, image, error)) return err << a.input << ": " << error << "\n", kNotWritten;
  CHostEditor editor;
  if (!editor.LoadPlugin(a.plugin))
    return err << a.plugin << ": not a filter plug-in (error " << GetLastError() << ")\n", kNotWritten;
  std::string given;
  if (!a.repeat.empty()) {
    if (!ReadParameters(a.repeat, given)) return kNotWritten;
    editor.SetParameters(given);
  }
  out << a.input << ": " << image.width << " x " << image.height << ", " << Describe(image) << std::endl;

  int exit = Filter(editor, image, a);
  if (exit != kWritten) return exit;
  // Without a dialog, any difference between the given text and the kept text can only come from
  // the effect itself.
  if (!a.repeat.empty() && !a.dialog) TellChangedValues(a, given, editor.Parameters());
  out << "parameters:\n";
  ShowParameters(out, editor.Parameters());
  // The parameter file is written only after the image has been written successfully.
  if (!WriteImage(wic, imageFile, image)) return kNotWritten;
  out << "wrote " << a.output << "\n";
  if (!a.saveParms.empty()) {
    if (!parmsFile.Reserve(error) || !parmsFile.Write(editor.Parameters(), error) || !parmsFile.PutInPlace(error))
      return err << a.saveParms << ": " << error << "\n", kNotWritten;
    out << "wrote " << a.saveParms << "\n";
  }
  return kWritten;
}
