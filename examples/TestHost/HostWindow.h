#pragma once
// The editor's main window for runs with a dialog: a plain top-level window that shows the
// document, so that the plug-in's dialog has an owner and opens over the editor. It shows the
// image it was given when painted (scaled to fit), and the new pixels once Refresh is called.
#include <windows.h>

#include "examples/TestHost/HostEditor.h"

class CHostWindow {
 public:
  static const char kClassName[];  // "QelvHostEditor"

  CHostWindow() = default;
  ~CHostWindow();
  CHostWindow(const CHostWindow&) = delete;
  CHostWindow& operator=(const CHostWindow&) = delete;

  // Opens the window titled title at the given client size; false when it cannot be made.
  bool Open(const char* title, const SHostImage& image, int width, int height);
  void Refresh();
  HWND Handle() const { return window; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc);

  HWND window = nullptr;
  const SHostImage* image = nullptr;
};
