#pragma once
// A platform application for the canvas tests: real windows on the virtual display, a scratch
// spool environment, error boxes recorded instead of shown, and helpers that pump messages and
// read a window's pixels back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/application/Platform.h"
#include "core/application/canvas/Canvas.h"
#include "core/runtime/spool/SpoolSys.h"

class CCanvasTestPlatform : public CPlatform {
 public:
  CCanvasTestPlatform()
      : CPlatform(CPlatformParms("Qelv canvas tests", 0, 0, 0, GetModuleHandleA(nullptr), nullptr, 0, 0)) {
    ownSpool = new CSpoolEnv();
    spoolEnv = ownSpool;
  }
  ~CCanvasTestPlatform() override {
    delete cover;
    cover = nullptr;
    resEnv = nullptr;
    spoolEnv = nullptr;
    delete ownSpool;
  }
  void SetCover(CCanvas* canvas) { cover = canvas; }
  void SetResEnv(CResourceEnv* env) { resEnv = env; }
  void SetModalityDepth(unsigned long depth) { modality = depth; }

 private:
  CSpoolEnv* ownSpool = nullptr;
};

class CanvasFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    CPlatform::SetMessageBoxProc(RecordBox);
    boxes().clear();
    appl = new CCanvasTestPlatform;
    ASSERT_TRUE(appl->IsValid());
    ASSERT_NE(nullptr, appl->AppWindow());
  }
  void TearDown() override {
    Pump();
    delete appl;
    appl = nullptr;
    CPlatform::SetMessageBoxProc(nullptr);
  }

  // Runs the message pump until the queue is empty (a few passes, for messages that post more).
  void Pump() {
    for (int pass = 0; pass < 4; ++pass) appl->Dispatch();
  }

  // The pixels of a window's client rectangle, 0x00RRGGBB each, row by row.
  static std::vector<unsigned long> ReadPixels(HWND window, const CiRect& area) {
    std::vector<unsigned long> pixels;
    const long width = area.Width(), height = area.Height();
    if (width <= 0 || height <= 0) return pixels;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC windowDC = GetDC(window);
    HDC memory = CreateCompatibleDC(windowDC);
    HBITMAP dib = CreateDIBSection(windowDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, width, height, windowDC, area.left, area.top, SRCCOPY);
    GdiFlush();
    const unsigned long* words = static_cast<const unsigned long*>(bits);
    for (long i = 0; i < width * height; ++i) pixels.push_back(words[i] & 0x00FFFFFFul);
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(window, windowDC);
    return pixels;
  }

  static CiRect WindowRect(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return CiRect(r);
  }

  static std::vector<std::string>& boxes() {
    static std::vector<std::string> texts;
    return texts;
  }
  static int RecordBox(const char* text, const char*, unsigned int) {
    boxes().push_back(text ? text : "");
    return IDOK;
  }

  CCanvasTestPlatform* appl = nullptr;
};
