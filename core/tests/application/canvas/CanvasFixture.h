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
#include "testsupport/ResTestSupport.h"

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
  // Another spool environment for the objects made from now on; null puts the own one back.
  void SetSpoolEnv(CSpoolEnv* env) { spoolEnv = env ? env : ownSpool; }

 private:
  CSpoolEnv* ownSpool = nullptr;
};

// Resource files come from the resource fixture's helpers; the application is a platform one.
class CanvasFixture : public ResFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.IsValid());
    CPlatform::SetMessageBoxProc(RecordBox);
    boxes().clear();
    platform = new CCanvasTestPlatform;
    ASSERT_TRUE(platform->IsValid());
    ASSERT_NE(nullptr, platform->AppWindow());
  }
  void TearDown() override {
    Pump();
    platform->SetResEnv(nullptr);
    for (size_t i = envs.size(); i-- > 0;) delete envs[i];
    envs.clear();
    delete platform;
    platform = nullptr;
    CPlatform::SetMessageBoxProc(nullptr);
  }

  // Runs the message pump until the queue is empty (a few passes, for messages that post more).
  void Pump() {
    for (int pass = 0; pass < 4; ++pass) platform->Dispatch();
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

  CCanvasTestPlatform* platform = nullptr;
};

// Canvas records, big-endian as stored.
inline std::string CanvRecord(const CiRect& rect, unsigned long flags, const C2Vector& anchor, const C2Vector& fraction,
                              unsigned long colour, unsigned long options, const char* version = "0100") {
  CBeBytes b;
  b.Text("canv", 4).Text(version, 4).Text("", 16);
  b.U32(rect.top).U32(rect.left).U32(rect.bottom).U32(rect.right).U32(flags);
  b.F32(anchor.x).F32(anchor.y).F32(fraction.x).F32(fraction.y).U32(colour).U32(options);
  return b.Str();
}

inline std::string ImcaRecord(long imageId, const char* imageName, const C2iVector& origin, unsigned long options) {
  CBeBytes b;
  b.Text("imca", 4).Text("0100", 4).Text("", 16).U32(imageId).Text(imageName, 32);
  b.U32(origin.x).U32(origin.y).U32(options);
  return b.Str();
}

struct CTecaFields {
  unsigned long maxLength = 32000;
  unsigned long flags = 0;
  unsigned long modality = 0;
  unsigned long points = 0;
  unsigned long alignment = 0;
  const char* face = "";
};

inline std::string TecaRecord(const CTecaFields& f) {
  CBeBytes b;
  b.Text("teca", 4).Text("0100", 4).Text("", 16);
  b.U32(0).Text("", 32).U32(0).Text("", 32).Text("", 32).Text(f.face, 32).Text("", 64);
  b.U32(0).U32(f.points).Text("", 8).U32(f.alignment).U32(0xFF000000ul).U32(f.maxLength).U32(f.modality);
  b.U32(11).U32(12).U32(13).U32(14).U32(f.flags);
  return b.Str();
}
