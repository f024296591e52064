#pragma once
// The host canvas tests: a platform application with real (hidden or shown) windows, a host
// canvas whose repaint steps the tests can call, elements that fill their area with a colour in
// one layer, and image helpers.
#include <vector>

#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/application/canvas/CanvasFixture.h"
#include "elements/element/HoCanvas.h"

class CTestHoCanvas : public CHoCanvas {
 public:
  CTestHoCanvas(const CiRect& destination, const CElemCreate* create, unsigned char visible,
                const CImVector* background)
      : CHoCanvas(destination, create, visible, kStylePopup, background, 100) {}
  using CHoCanvas::PoRender;
  using CHoCanvas::RepaintDriver;
  unsigned long Now() const override { return clock; }
  unsigned long clock = 1000;
};

// An element that fills what it is asked to draw with UserData0 in layer UserData1, counts its
// calls in UserData2 and, with UserData3 set, answers that status after drawing.
class CFillElement : public CElement {
 public:
  CFillElement(const char* name, const CiRect& location, unsigned long colour, unsigned long layer = 1)
      : CElement(CElemCreate(location, 1, 1, 0, name)) {
    SetUserData0((intptr_t)colour);
    SetUserData1((intptr_t)layer);
    SetRenderProcedure(Fill);
  }
  unsigned char Transparent(CiRect& area) override {
    area = opaque ? LocalLocation() : CiRect(0, 0, 0, 0);
    return !opaque;
  }
  static long Fill(CElement* element, unsigned long layer, CImage* image);

  bool opaque = false;
  static std::vector<CiRect> drawn;  // the areas drawn, in canvas coordinates
};

class HostFixture : public CanvasFixture {
 protected:
  void SetUp() override {
    CanvasFixture::SetUp();
    CFillElement::drawn.clear();
  }
  static CImage* NewImage(unsigned long width, unsigned long height) {
    CImage* image = nullptr;
    EXPECT_EQ(kErrNone, ElNewScratchImage(width, height, image));
    return image;
  }
  static unsigned long Pixel(CImage* image, long x, long y) {
    CImNavigator navigator(image, nullptr);
    return navigator.Row((unsigned long)y)[x].Word;
  }
  static std::vector<unsigned long> Pixels(CImage* image) {
    std::vector<unsigned long> out;
    CImNavigator navigator(image, nullptr);
    for (unsigned long y = 0; y < navigator.Rows(); ++y)
      for (unsigned long x = 0; x < navigator.Width(); ++x) out.push_back(navigator.Row(y)[x].Word);
    return out;
  }
};
