#pragma once
// What the UI canvas tests share: the library started over the canvas fixture's platform
// application, a canvas placed and shown on the virtual display, and the test program's folder
// (where the build writes the tests' data files).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/application/canvas/CanvasFixture.h"
#include "uicore/canvas/UICanvas.h"

// The folder of the running test program, with its final backslash.
inline std::string ProgramFolder() {
  char program[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
  const std::string path(program, length < sizeof program ? length : 0);
  return path.substr(0, path.find_last_of('\\') + 1);
}

// The library is started after the application and stopped before it goes; a subclass calls
// these around its own set-up (ASSERT_NO_FATAL_FAILURE(UICanvasFixture::SetUp())).
class UICanvasFixture : public CanvasFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CanvasFixture::SetUp());
    ASSERT_EQ(kErrNone, zCUICanvas::Initialize());
  }
  void TearDown() override {
    zCUICanvas::Terminate();
    CanvasFixture::TearDown();
  }
  // A data file that the build writes beside the test program, copied into the scratch folder
  // as local and opened for reading; null, with a failure noted, when it is missing.
  CResourceEnv* OpenBuiltData(const char* built, const char* local) {
    if (!CopyFileA((ProgramFolder() + built).c_str(), Path(local).c_str(), FALSE)) {
      ADD_FAILURE() << built << " beside the tests";
      return nullptr;
    }
    return Open(local, CFile::kPermRead);
  }
};

// Moves canvas to at (desktop), gives it size and shows it; false, with nothing done, for a
// canvas that could not be registered.
inline bool ShowCanvas(zCUICanvas* canvas, const C2iVector& at, const C2iVector& size) {
  if (!canvas || !canvas->IsValid()) return false;
  canvas->MoveTo(at);
  canvas->Resize(size, 0);
  canvas->Show(1);
  return true;
}

// A platform event of canvas's window at a desktop point, with key in its message words.
inline CPlatformData CanvasEvent(zCUICanvas* canvas, const C2iVector& desktop, UINT message = WM_LBUTTONDOWN,
                                 unsigned long key = 0) {
  CPlatformData pd(canvas->DestWindow(), message, key, 0, 0);
  pd.SetPointerLoc(desktop);
  pd.SetMessage0(key);
  pd.SetMessage1(key);
  return pd;
}
