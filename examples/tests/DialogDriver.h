#pragma once
// Drives an effect's dialog from a second thread while the editor's stand-in runs the filter on
// the test's thread: it finds the dialog's window and its elements by path, clicks and drags
// with the platform's own input, types keys, and captures the window's pixels (GDI). Whatever
// reads the dialog's objects or its window's pixels runs on the dialog's own thread: the driver
// sends it there through the editor's window, whose messages the application's loop dispatches.
//
// The script is a list of named steps; the driver runs them in order and stops at the first
// that fails, so a failing run names its step. A step that cannot see the dialog fails.
#include <windows.h>

#include <functional>
#include <memory>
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
  enum EOutcome { kDone, kFailed };
  struct SStep {
    std::string name;
    std::function<EOutcome(CDialogDriver&)> run;
    bool always = false;  // runs even after a step failed (to end the dialog)
  };
  struct SReport {
    std::vector<std::string> done;
    std::string failed;  // the step that failed and why; empty when none did
  };
  // How long a question to the dialog's thread may wait for that thread.
  static const DWORD kDialogThreadPatience = 10000;

  // The root element of the dialog's canvas, or null while there is none.
  using RootFinder = std::function<CHoElement*()>;
  // Made on the dialog's thread; editor is the editor's window (a window of that thread).
  CDialogDriver(HWND editor, RootFinder root);
  ~CDialogDriver();

  // Runs work on the dialog's thread and waits for it; false when it did not start within
  // patience ms, and then it never runs (work may use the caller's stack). Work that has
  // started is always waited for.
  bool OnDialogThread(const std::function<void()>& work, DWORD patience = kDialogThreadPatience) const;
  template <class T>
  T Ask(const std::function<T()>& question, T otherwise) const {
    T answer = otherwise;
    OnDialogThread([&] { answer = question(); });
    return answer;
  }

  // Starts the script on the driver's thread; Join waits for it and answers what happened.
  void Start(std::vector<SStep> script);
  const SReport& Join();
  // Why the current step fails (the step answers kFailed afterwards).
  EOutcome Fail(const std::string& why);

  // Waits up to ms for condition, polling every 20 ms.
  static bool WaitFor(const std::function<bool()>& condition, DWORD ms);
  // The dialog's window (the largest visible canvas window of the process), or null.
  HWND Dialog() const;
  // On the dialog's thread only.
  CHoElement* Root() const { return findRoot(); }
  // Whether an element is there, by its path below the root ("background|OK"), and its place
  // on the desktop.
  bool HasElement(const char* path) const;
  CElement* Element(const char* path) const;  // on the dialog's thread only
  bool DesktopRect(const char* path, CiRect& rect) const;
  // The element tree below path (the root when empty), one element a line: name, place in its
  // parent, whether shown; what a failing step prints.
  std::string DescribeTree(const char* path = "") const;
  static C2iVector Centre(const CiRect& r) { return C2iVector((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

  // A click of the left button at a desktop point: the pointer moves there and the press and
  // release are posted to the dialog's window.
  bool Click(const C2iVector& at);
  bool ClickElement(const char* path);
  // A drag with the system's input (press at from, move to to in steps, release), made again
  // until done answers true, a few times at most; answers done's last answer.
  bool DragUntil(const C2iVector& from, const C2iVector& to, const std::function<bool()>& done);
  // A key typed to the dialog, with Control and Shift held through the system's input when
  // asked, typed again until done answers true (a few times at most); answers done's last answer.
  bool KeyUntil(WORD key, bool control, bool shift, const std::function<bool()>& done);

  // The dialog window's client area as an RGB image; false when it cannot be read.
  bool Capture(SHostImage& image) const;
  // Pixels of image within rect (client coordinates) whose colour lies within tolerance of rgb.
  static long CountColour(const SHostImage& image, const CiRect& rect, const unsigned char rgb[3], int tolerance);
  // rect (desktop) in the dialog's client coordinates.
  CiRect ToClient(const CiRect& rect) const;

 private:
  struct SJob;
  static void RunJob(SJob& job);
  void Run(std::vector<SStep> script);
  // One drag; false when the dialog did not follow it (its drag loop never hid the pointer).
  bool Drag(const C2iVector& from, const C2iVector& to);
  bool TypeOnce(WORD key, bool control, bool shift, const std::function<bool()>& done);
  bool CaptureHere(SHostImage& image) const;  // on the dialog's thread
  static LRESULT CALLBACK EditorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND editor;
  WNDPROC editorProc;
  RootFinder findRoot;
  std::thread thread;
  SReport report;
  std::string why;
};
