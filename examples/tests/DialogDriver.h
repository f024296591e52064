#pragma once
// Drives an effect's dialog from a second thread while the editor's stand-in runs the filter on
// the test's thread: it finds the dialog's window and its elements by path, clicks and drags
// with the platform's own input, types keys, and captures the window's pixels (GDI).
//
// The script is a list of named steps; the driver runs them in order and stops at the first
// that fails, so a failing run names its step. A step may also find that the dialog lacks a
// part and skip itself: the run goes on and the skip is reported.
#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/geometry/IntRect.h"
#include "core/geometry/IntVector.h"
#include "examples/TestHost/HostEditor.h"

class CHoElement;
class CElement;

class CDialogDriver {
 public:
  enum EOutcome { kDone, kFailed, kSkipped };
  struct SStep {
    std::string name;
    std::function<EOutcome(CDialogDriver&)> run;
  };
  struct SReport {
    std::vector<std::string> done, skipped;
    std::string failed;  // the step that failed and why; empty when none did
  };

  // The root element of the dialog's canvas, or null while there is none.
  using RootFinder = std::function<CHoElement*()>;
  explicit CDialogDriver(RootFinder root) : findRoot(root) {}
  ~CDialogDriver() { Join(); }

  // Starts the script on the driver's thread; Join waits for it and answers what happened.
  void Start(std::vector<SStep> script);
  const SReport& Join();
  // Why the current step fails (the step answers kFailed afterwards).
  EOutcome Fail(const std::string& why);

  // Waits up to ms for condition, polling every 20 ms.
  static bool WaitFor(const std::function<bool()>& condition, DWORD ms);
  // The dialog's window (the largest visible canvas window of the process), or null.
  HWND Dialog() const;
  CHoElement* Root() const { return findRoot(); }
  // An element by its path below the root ("background|OK"), and its place on the desktop.
  CElement* Element(const char* path) const;
  bool DesktopRect(const char* path, CiRect& rect) const;
  static C2iVector Centre(const CiRect& r) { return C2iVector((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

  // A click of the left button at a desktop point: the pointer moves there and the press and
  // release are posted to the dialog's window.
  bool Click(const C2iVector& at);
  bool ClickElement(const char* path);
  // A drag with the system's input: press at from, move to to in steps, release.
  void Drag(const C2iVector& from, const C2iVector& to);
  // A key with the system's input, with Control and Shift held when asked.
  void Key(WORD key, bool control, bool shift);

  // The dialog window's client area as an RGB image; false when it cannot be read.
  bool Capture(SHostImage& image) const;
  // Pixels of image within rect (client coordinates) whose colour lies within tolerance of rgb.
  static long CountColour(const SHostImage& image, const CiRect& rect, const unsigned char rgb[3], int tolerance);
  // rect (desktop) in the dialog's client coordinates.
  CiRect ToClient(const CiRect& rect) const;

 private:
  void Run(std::vector<SStep> script);

  RootFinder findRoot;
  std::thread thread;
  SReport report;
  std::string why;
};
