// Layered rendering into an image through a hidden host canvas: layers, the opaque skip,
// blitter caches, direct images, and the pointer's save-under with a failure in the middle.
#include "core/runtime/status/CorvixStatus.h"
#include "elements/tests/host/HostTestSupport.h"

namespace {

// Tests rendering a hidden host canvas into an image. The fixture builds a 60 by 80 canvas whose
// root keeps a blitter cache. It adds fill elements under that root by priority, then rasterizes
// onto an 80 by 60 target and reads target pixels or the rectangles the fills drew. The cases
// cover layer order across elements, skipping what lies behind an opaque element, reuse of the
// root's cache until an invalidation, a direct element supplying its own image and a hidden root.
// The last case checks that the pointer's save-under leaves the root's cache untouched whether the
// pointer's drawing succeeds or fails.
const unsigned long kBackground = 0xFF202020ul;
const unsigned long kRed = 0xFFFF0000ul, kBlue = 0xFF0000FFul, kGreen = 0xFF00FF00ul, kMagenta = 0xFFFF00FFul;

// An element that hands out an image of its own to be copied straight to the window.
class CDirectElement : public CElement {
 public:
  // Switches the element's blitter to direct mode, so the blitting step asks DirectBlitImage for
  // this element's share instead of compositing it.
  CDirectElement(const CiRect& location, CImage* image) : CElement(CElemCreate(location, 1, 1, 0, "direct")), image(image) {
    SetBlitterDirect(1, 0);
  }
  // Hands out the held image as it is, with a zero offset and an area covering all of it: top and
  // left 0, bottom its row count, right its width.
  long DirectBlitImage(CImage*& out, C2iVector& offset, CiRect& area) override {
    out = image;
    offset = C2iVector(0, 0);
    area = CiRect(0, 0, (long)image->Rows(), (long)image->Width());
    return 0;
  }
  CImage* image;
};

class LayeredRenderTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    const CImVector background(kBackground);
    CElemCreate create(CiRect(0, 0, 60, 80), 1, 1, 1);  // the root keeps a cache
    canvas = new CTestHoCanvas(CiRect(0, 0, 60, 80), &create, 0, &background);
    ASSERT_TRUE(canvas->IsValid());
    root = canvas->HoElement();
    target = NewImage(80, 60);
  }
  void TearDown() override {
    delete target;
    delete canvas;
    HostFixture::TearDown();
  }
  // Adds a fill under the root at the given priority; the opaque test shows that the higher
  // priority lies in front.
  CFillElement* Fill(const char* name, const CiRect& where, unsigned long colour, long priority, unsigned long layer = 1) {
    CFillElement* e = new CFillElement(name, where, colour, layer);
    EXPECT_EQ(kErrNone, root->AddDescendent(e, priority, 0));
    return e;
  }
  long Render() { return canvas->RasterizeOnto(target); }

  CTestHoCanvas* canvas = nullptr;
  CHoElement* root = nullptr;
  CImage* target = nullptr;
};

// The front element has the higher priority but draws on layer 0. So in the overlap at (25, 25)
// the back element's layer 1 covers it, and blue shows only outside the back element, at (35, 35).
TEST_F(LayeredRenderTest, EveryElementsLayerZeroLiesUnderAnyLayerOne) {
  Fill("back", CiRect(10, 10, 30, 30), kRed, 20, 1);
  Fill("front", CiRect(20, 20, 40, 40), kBlue, 30, 0);  // a shadow-like layer 0
  ASSERT_EQ(kErrNone, Render());
  EXPECT_EQ(kRed, Pixel(target, 25, 25));
  EXPECT_EQ(kBlue, Pixel(target, 35, 35));
  EXPECT_EQ(kBackground, Pixel(target, 5, 5));
}

TEST_F(LayeredRenderTest, WhatLiesBehindAnOpaqueElementIsNotDrawn) {
  const CiRect cover(10, 10, 30, 40);
  Fill("back", CiRect(0, 0, 60, 80), kRed, 20);
  Fill("front", cover, kBlue, 30)->opaque = true;
  ASSERT_EQ(kErrNone, Render());
  EXPECT_EQ(kBlue, Pixel(target, 20, 20));
  EXPECT_EQ(kRed, Pixel(target, 50, 50));
  // CFillElement::drawn collects the rectangle of every fill drawn; with the opaque skip on, only
  // the cover itself may overlap the cover.
  for (const CiRect& r : CFillElement::drawn) {
    if (r != cover) {
      EXPECT_TRUE(CiRect::Intersection(r, cover).Empty());
    }
  }
  CFillElement::drawn.clear();
  // Turning the optimisation off is not enough by itself, because an unchanged root is copied from
  // its cache, as the cache test shows; so the root is also made to render.
  root->SetDisabledOpaqOpt(1);
  root->SetMustRender(1);
  ASSERT_EQ(kErrNone, Render());
  EXPECT_EQ(kBlue, Pixel(target, 20, 20));
  bool behind = false;
  for (const CiRect& r : CFillElement::drawn) behind |= CiRect::Intersection(r, cover).NotEmpty() && r != cover;
  EXPECT_TRUE(behind);
}

TEST_F(LayeredRenderTest, ABlitterCacheIsReusedUntilAnInvalidation) {
  CFillElement* e = Fill("e", CiRect(5, 5, 25, 25), kGreen, 20);
  ASSERT_EQ(kErrNone, Render());
  const std::vector<unsigned long> first = Pixels(target);
  // UserData2 counts the element's draw calls, so an unchanged count after the second render shows
  // it came from the root's cache.
  const intptr_t calls = e->UserData2();
  EXPECT_GT(calls, 0);
  ASSERT_EQ(kErrNone, Render());
  EXPECT_EQ(calls, e->UserData2());  // copied from the cache
  EXPECT_EQ(first, Pixels(target));
  e->Invalidated(0);  // the canvas is hidden: nothing is drawn, the next render refreshes
  ASSERT_EQ(kErrNone, Render());
  EXPECT_GT(e->UserData2(), calls);
  EXPECT_EQ(first, Pixels(target));
}

TEST_F(LayeredRenderTest, ADirectElementSuppliesItsShareByItself) {
  CImage* own = NewImage(10, 10);
  {
    CImNavigator navigator(own, nullptr, 1);
    for (unsigned long y = 0; y < 10; ++y)
      for (unsigned long x = 0; x < 10; ++x) navigator.Row(y)[x].Word = kGreen;
  }
  root->DisableBlitter(0);
  root->AddDescendent(new CDirectElement(CiRect(10, 10, 20, 20), own), 20, 0);
  Fill("front", CiRect(0, 0, 60, 80), kRed, 30);  // in front, but the direct share is not drawn over
  ASSERT_EQ(kErrNone, Render());
  EXPECT_EQ(kGreen, Pixel(target, 15, 15));
  // Without a blitter nothing is composited: the rest comes from the canvas image.
  EXPECT_EQ(kBackground, Pixel(target, 40, 40));
  delete own;
}

TEST_F(LayeredRenderTest, AHiddenRootLeavesOnlyTheCanvasImage) {
  Fill("e", CiRect(0, 0, 60, 80), kRed, 20);
  root->Hide(0);
  ASSERT_EQ(kErrNone, Render());
  EXPECT_EQ(0ul, root->RenderingList().Count());
  ASSERT_EQ(1ul, root->BlittingList().Count());
  EXPECT_EQ(nullptr, root->BlittingList().Entry(0)->BlitIm());
  EXPECT_EQ(kBackground, Pixel(target, 30, 30));
}

// The pointer lives under the canvas's pointer element. PoRender takes (30, 20) as x and y, which
// for its 8 by 8 size becomes the rectangle with top 20, left 30, bottom 28 and right 38.
TEST_F(LayeredRenderTest, ThePointerLeavesNoPixelsInTheCachesEvenWhenItFails) {
  Fill("e", CiRect(0, 0, 60, 80), kGreen, 20);
  CFillElement* pointer = new CFillElement("arrow", CiRect(0, 0, 8, 8), kMagenta);
  ASSERT_EQ(kErrNone, canvas->PoElement()->AddDescendent(pointer, 20, 0));
  ASSERT_EQ(kErrNone, Render());
  CImage* cache = nullptr;
  ASSERT_EQ(kErrNone, root->BlitImage(cache));
  ASSERT_NE(nullptr, cache);
  // A snapshot of the root's cache after a plain render, to show that the pointer's drawing and
  // save-under never write into it.
  const std::vector<unsigned long> before = Pixels(cache);
  canvas->PoRender(pointer, C2iVector(30, 20));
  EXPECT_EQ(pointer, canvas->CorvixPointer());
  EXPECT_EQ(CiRect(20, 30, 28, 38), pointer->Location());

  struct Case {
    const char* what;
    long failure;
  } cases[] = {{"drawn and restored", 0}, {"failure while drawing", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pointer->SetUserData2(0);
    // UserData3 sets the status the pointer's drawing returns. With 5 the repaint fails midway,
    // yet it must still leave the cache as it was and keep the pointer's 8-column save-under
    // image.
    pointer->SetUserData3(c.failure);
    EXPECT_EQ(c.failure, canvas->RepaintDriver(CiRect(0, 0, 60, 80)));
    EXPECT_GT(pointer->UserData2(), 0);
    EXPECT_EQ(before, Pixels(cache));
    ASSERT_NE(nullptr, canvas->PoElement()->PCache());
    EXPECT_EQ(8ul, canvas->PoElement()->PCache()->Width());
  }
}

}  // namespace
