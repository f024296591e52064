// qelvdialogpicture: makes the README's picture of the sample effect's dialog. It plays the
// editor with the given image, opens the dialog as a fresh user would see it (the plug-in's
// settings live in a temporary folder for the run), chooses the Amount slider so that the
// panel shows its z slider with the value, waits until the preview shows the tint, saves the
// dialog's picture and cancels. tools/dialog-picture.sh runs it on a virtual display.
//   qelvdialogpicture <image> <picture.png>
#include <cstdio>
#include <string>

#include "core/application/Platform.h"
#include "examples/TestHost/HostEditor.h"
#include "examples/TestHost/HostWindow.h"
#include "examples/TestHost/WicImage.h"
#include "examples/tests/DialogSteps.h"
#include "hostplugin/QelvHub/zCPSAppl.h"
#include "testsupport/TempFolder.h"

namespace {
int ShowOnTerminal(const char* text, const char* caption, unsigned int) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "message", text ? text : "");
  return IDOK;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qelvdialogpicture <image> <picture.png>\n");
    return 2;
  }
  CPlatform::SetMessageBoxProc(ShowOnTerminal);
  CWicSession wic;
  SHostImage image;
  std::string error;
  if (!wic.Load(argv[1], image, error)) return std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str()), 1;
  CTestFolder prefs;
  if (!prefs.IsValid() || !zCPSAppl::SetPrefsFolder((prefs.Path() + "\\").c_str()))
    return std::fprintf(stderr, "cannot make a folder for the plug-in's settings\n"), 1;
  CHostEditor editor;
  if (!editor.LoadPlugin("QelvTintFilter.dll")) return std::fprintf(stderr, "QelvTintFilter.dll: cannot load it\n"), 1;
  CHostWindow window;
  if (!window.Open("qelvhost", image, 640, 480)) return std::fprintf(stderr, "cannot open the editor's window\n"), 1;
  CHostEditor::SRunOptions options;
  options.dialog = true;
  options.window = window.Handle();
  CDialogDriver::SReport report;
  {
    CDialogDriver driver(window.Handle(), DialogSteps::DialogRoot());
    driver.Start({DialogSteps::WaitForDialog(), DialogSteps::ChooseSlider("slider 3"), DialogSteps::Picture(argv[2]),
                  DialogSteps::Press("Cancel"),
                  DialogSteps::Rescue()});
    editor.Run(image, options);
    report = driver.Join();
  }
  zCPSAppl::SetPrefsFolder(nullptr);
  if (!report.failed.empty()) return std::fprintf(stderr, "no picture: %s\n", report.failed.c_str()), 1;
  std::printf("wrote %s\n", argv[2]);
  return 0;
}
