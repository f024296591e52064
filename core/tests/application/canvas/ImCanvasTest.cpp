/*
 * Exercises an image canvas that draws one image over a solid background inside a popup window.
 * The fixture's helpers make a canvas with a fixed background word, make or store images filled
 * with a position-dependent pattern, and read the window's pending update area. Each test then
 * compares pixels or repaint rectangles against values computed from that same pattern. Tests
 * cover drawing and read-back, invalidation when the image moves, rasterizing onto another image,
 * sharing an image stored in a resource file, and setting a canvas up from its "canv" and "imca"
 * records.
 */
#include <vector>

#include "core/application/canvas/ImCanvas.h"
#include "core/imaging/Image.h"
#include "core/runtime/resources/ResImage.h"
#include "core/runtime/resources/SharedRes.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/application/canvas/CanvasFixture.h"

namespace {

// Background word given to every canvas the fixture makes; tests expect it wherever no image pixel
// lies.
const unsigned long kBackground = 0xFF203040ul;

// A pixel of a pattern that differs from its neighbours and from the background.
unsigned long Pattern(unsigned long x, unsigned long y) { return 0xFF000000ul | ((x * 4) << 16) | ((y * 5) << 8) | 0x80; }

// Writes Pattern(x, y) into every pixel, row by row through a navigator. Pattern puts 4x from bit
// 16 and 5y from bit 8, so (1, 2) gives 0xFF040A80. On images up to 64 wide and 52 tall both stay
// inside their byte, as in the 60-by-40 image below (59 * 4 = 236, 39 * 5 = 195).
void Fill(CImage& image) {
  CImNavigator navigator(&image, nullptr, 1);
  ASSERT_TRUE(navigator.IsValid());
  for (unsigned long y = 0; y < image.Rows(); ++y)
    for (unsigned long x = 0; x < image.Width(); ++x) navigator.Row(y)[x].Word = Pattern(x, y);
}

class ImCanvas : public CanvasFixture {
 protected:
  // Makes a popup canvas on the destination rectangle with kBackground behind any image. Visible
  // is 1 in the drawing tests and 0 where the test only rasterizes or reads records.
  CImCanvas* Make(const CiRect& destination, unsigned char visible) {
    const CImVector background(kBackground);
    return new CImCanvas(destination, visible, CCanvas::kStylePopup, &background, 100);
  }
  // Heap image in the platform's spool environment, already holding the pattern; it is deleted by
  // the test or by a canvas set to auto-destroy.
  CImage* NewImage(unsigned long width, unsigned long height) {
    CImage* image = new CImage(CImCreation(platform->SpoolEnv(), width, height));
    Fill(*image);
    return image;
  }
  // Reads the window's pending repaint bounds without erasing (FALSE); an empty result means
  // nothing is left to repaint.
  static CiRect UpdateRect(HWND window) {
    RECT r = {};
    GetUpdateRect(window, &r, FALSE);
    return CiRect(r);
  }
  // Adds an image resource of that identity filled with the pattern.
  static void PutImage(CResourceEnv* env, long identity, const char* name, unsigned long width, unsigned long height) {
    // The entry must exist in the environment before an image can subscribe to its reference.
    // Update writes the fill back to the entry, which stays after the local image goes out of
    // scope.
    CImResRef ref(identity, 0);
    ref.SetName(name);
    ASSERT_TRUE(env->AddResEntry(ref));
    CImage image(CImCreation(env, width, height));
    ASSERT_TRUE(image.Subscribe(CImParms(0, CImResRef(identity, 0))));
    Fill(image);
    ASSERT_TRUE(image.Update());
  }
};

}  // namespace

TEST_F(ImCanvas, PaintsItsImageAndTheWindowReadsBackEqual) {
  // Destination (100, 100, 180, 200) is top, left, bottom, right, so the local area read back
  // below is 80 rows of 100 pixels.
  CImCanvas* canvas = Make(CiRect(100, 100, 180, 200), 1);
  ASSERT_TRUE(canvas->IsValid());
  CImage* image = NewImage(60, 40);
  image->SetLogicalOrigin(C2iVector(7, 9));  // replaced while the canvas draws
  // The canvas's own origin (10, 5) places the 60-by-40 image at columns 10 to 69 and rows 5 to
  // 44.
  EXPECT_EQ(kErrNone, canvas->SetImLogicalOrigin(C2iVector(10, 5), 0));
  EXPECT_EQ(kErrNone, canvas->SetImage(image, 0, 1, 1));
  std::vector<unsigned long> pixels = ReadPixels(canvas->DestWindow(), canvas->Local());
  ASSERT_EQ(80u * 100u, pixels.size());
  for (long y = 0; y < 80; ++y) {
    for (long x = 0; x < 100; ++x) {
      const bool inImage = x >= 10 && x < 70 && y >= 5 && y < 45;
      // Only the low 24 bits are expected, so each read-back pixel must have a zero top byte.
      const unsigned long expected = (inImage ? Pattern(x - 10, y - 5) : kBackground) & 0x00FFFFFFul;
      ASSERT_EQ(expected, pixels[y * 100 + x]) << x << ", " << y;
    }
  }
  // After drawing, the image carries its own origin (7, 9) again.
  EXPECT_EQ(C2iVector(7, 9), image->LogicalOrigin());
  delete canvas;  // auto-destroy deletes the image
}

TEST_F(ImCanvas, RepaintsWhereTheImageIsDrawn) {
  CImCanvas* canvas = Make(CiRect(100, 100, 200, 300), 1);
  CImage* image = NewImage(20, 10);
  image->SetLogicalOrigin(C2iVector(50, 50));
  canvas->SetImage(image, 0, 1, 0);
  // First case: the 20-by-10 image at x 0..20 moving to x 1..21 gives bounds top 0, left 0, bottom
  // 10, right 21. Second case: (0, 0) to (100, 60) reaches bottom 70 and right 120.
  struct {
    const char* what;
    C2iVector from, to;
    CiRect invalid;  // the bounding rectangle of the areas to repaint
  } cases[] = {
      {"one pixel right", C2iVector(0, 0), C2iVector(1, 0), CiRect(0, 0, 10, 21)},
      {"apart", C2iVector(0, 0), C2iVector(100, 60), CiRect(0, 0, 70, 120)},
  };
  for (const auto& c : cases) {
    canvas->SetImLogicalOrigin(c.from, 0);
    // Validating the whole window first makes the update rectangle reflect only the second move.
    ValidateRect(canvas->DestWindow(), nullptr);
    EXPECT_EQ(kErrNone, canvas->SetImLogicalOrigin(c.to, 0)) << c.what;
    EXPECT_EQ(c.invalid, UpdateRect(canvas->DestWindow())) << c.what;
    // Checked only when old and new areas do not overlap. The point (50, 30) is inside the bounds
    // but in neither area, so the canvas must invalidate the two areas rather than their bounding
    // box.
    if (CiRect::Intersection(CiRect(c.from.y, c.from.x, c.from.y + 10, c.from.x + 20),
                             CiRect(c.to.y, c.to.x, c.to.y + 10, c.to.x + 20)).Empty()) {
      HRGN region = CreateRectRgn(0, 0, 0, 0);
      GetUpdateRgn(canvas->DestWindow(), region, FALSE);
      EXPECT_FALSE(PtInRegion(region, 50, 30)) << c.what << ": the space between stays";
      DeleteObject(region);
    }
  }
  // The image already shown: nothing changes and nothing is repainted.
  ValidateRect(canvas->DestWindow(), nullptr);
  // Setting the image already shown must leave the update area empty.
  EXPECT_EQ(kErrNone, canvas->SetImage(image, 0, 1, 0));
  EXPECT_TRUE(UpdateRect(canvas->DestWindow()).Empty());
  // Replaced without release: the old image lives on.
  CImage* other = NewImage(5, 5);
  EXPECT_EQ(kErrNone, canvas->SetImage(other, 0, 0, 0));
  EXPECT_TRUE(image->IsValid());
  delete image;
  delete canvas;
}

TEST_F(ImCanvas, RasterizesWhatItShows) {
  CImCanvas* canvas = Make(CiRect(0, 0, 50, 50), 0);
  // Target 30 by 20; its active area (top 2, left 3, bottom 12, right 23) must survive
  // rasterizing.
  CImage target(CImCreation(platform->SpoolEnv(), 30, 20));
  target.SetActiveArea(CiRect(2, 3, 12, 23));
  EXPECT_EQ(kErrNone, canvas->RasterizeOnto(&target));
  EXPECT_EQ(CiRect(2, 3, 12, 23), target.ActiveArea());
  {
    CImNavigator pixels(&target, nullptr);
    ASSERT_TRUE(pixels.IsValid());
    // Without an image the target holds the full background word, top byte included. Row 9, column
    // 19 is the far corner of the 10-by-20 active area.
    EXPECT_EQ(kBackground, pixels.Row(0)[0].Word);
    EXPECT_EQ(kBackground, pixels.Row(9)[19].Word);
  }
  // With an image at (5, 4): its pixels where it lies, the background elsewhere.
  canvas->SetImage(NewImage(8, 6), 0, 1, 0);
  canvas->SetImLogicalOrigin(C2iVector(5, 4), 0);
  // Resetting the active area lets the loop below check all 30 by 20 pixels.
  target.ResetActiveArea();
  EXPECT_EQ(kErrNone, canvas->RasterizeOnto(&target));
  CImNavigator pixels(&target, nullptr);
  ASSERT_TRUE(pixels.IsValid());
  for (long y = 0; y < 20; ++y)
    for (long x = 0; x < 30; ++x) {
      // The 8-by-6 image at (5, 4) covers columns 5 to 12 and rows 4 to 9.
      const bool inImage = x >= 5 && x < 13 && y >= 4 && y < 10;
      ASSERT_EQ(inImage ? Pattern(x - 5, y - 4) : kBackground, pixels.Row(y)[x].Word) << x << ", " << y;
    }
  delete canvas;
}

TEST_F(ImCanvas, ShowingTheSharedImageAgainTakesNoUser) {
  CResourceEnv* env = Open("images.res");
  PutImage(env, 5, "shared", 4, 3);
  CImCanvas* canvas = Make(CiRect(0, 0, 10, 10), 0);
  // Shows image 5 from the resource environment. The repeated identical call must hand back the
  // same image without taking another use of it.
  ASSERT_EQ(kErrNone, canvas->SetImage(*env, 5, 1, 0, 1, 0));
  CImage* shown = canvas->Image();
  ASSERT_NE(nullptr, shown);
  EXPECT_EQ(kErrNone, canvas->SetImage(*env, 5, 1, 0, 1, 0));
  EXPECT_EQ(shown, canvas->Image());
  delete canvas;  // the last user: the shared image goes
  CResRef resolved;
  CResourceEnv* holding = nullptr;
  // The canvas was the only user, so the lookup in the environment holding the entry must find no
  // subscriber. A second use taken by the repeated call would keep one there.
  ASSERT_EQ(kErrNone, CorvixSharedLocate_(env, CImResRef(5, 0), resolved, holding));
  CSubscriber* found = nullptr;
  EXPECT_EQ(kErrNone, CorvixSharedLookup_(holding, resolved, found));
  EXPECT_EQ(nullptr, found);
}

// With the "same" option the image has the id or the name of the canvas's own records, whichever
// it was set up by; the by-name option chooses between the two.
TEST_F(ImCanvas, TheSameOptionTakesTheRecordsIdOrName) {
  CResourceEnv* env = Open("imcasame.res");
  // Each canvas has an image of its id and another of its name; the width tells them apart.
  const struct {
    long id;
    const char* name;
  } images[] = {{30, "a"}, {40, "alpha"}, {31, "b"}, {41, "beta"}, {32, "c"}, {42, "gamma"}, {33, "d"}, {43, "delta"}};
  // Widths run 2 to 9 in list order: id 41 "beta" is 2 + 3 = 5 wide. The width seen therefore
  // identifies which entry was resolved.
  for (unsigned long i = 0; i < 8; ++i) PutImage(env, images[i].id, images[i].name, 2 + i, 3);
  const std::string canv = CanvRecord(CiRect(10, 10, 30, 40), 0, C2Vector(0, 0), C2Vector(1, 1), 0, 0);
  const unsigned long same = CImCanvas::kImcaShowImage | CImCanvas::kImcaSameRef;
  // Without kImcaByName the records' id picks the image (30 gives 2, 33 gives 8); with it their
  // name does ("beta" gives 5, "gamma" gives 7). This holds whichever way the canvas was created.
  const struct {
    long id;
    const char* name;
    bool setUpByName;
    unsigned long options;
    unsigned long width;
  } cases[] = {
      {30, "alpha", true, same, 2},                           // set up by name, the image by the id
      {31, "beta", false, same | CImCanvas::kImcaByName, 5},  // set up by id, the image by the name
      {32, "gamma", true, same | CImCanvas::kImcaByName, 7},
      {33, "delta", false, same, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Put(env, "canv", c.id, c.name, canv));
    ASSERT_TRUE(Put(env, "imca", c.id, c.name, ImcaRecord(0, "", C2iVector(0, 0), c.options)));
    CImCanvas* canvas = nullptr;
    ASSERT_EQ(0, c.setUpByName ? CImCanvas::CreateFromRes(canvas, *env, c.name)
                               : CImCanvas::CreateFromRes(canvas, *env, c.id));
    ASSERT_NE(nullptr, canvas->Image());
    EXPECT_EQ(c.width, canvas->Image()->Width());
    // Auto-destroy is turned on so that deleting the canvas also disposes of its image.
    canvas->SetImAutoDestroy(1);
    delete canvas;
  }
}

TEST_F(ImCanvas, SetsUpFromItsRecords) {
  CResourceEnv* env = Open("imca.res");
  PutImage(env, 9, "picture", 4, 3);
  const std::string canv = CanvRecord(CiRect(10, 10, 30, 40), 0, C2Vector(0, 0), C2Vector(1, 1), 0, 0);
  struct {
    const char* what;
    unsigned long options;
    bool hasImage;
  } cases[] = {
      {"no imca record", 0, false},
      {"origin and auto-destroy only", CImCanvas::kImcaAutoDestroy, false},
      {"shared image by id", CImCanvas::kImcaShowImage | CImCanvas::kImcaShared, true},
      {"local image by name", CImCanvas::kImcaShowImage | CImCanvas::kImcaByName | CImCanvas::kImcaLocal, true},
  };
  // Id 1 gets only a canv record. Later ids add an imca record showing image 9 "picture" at origin
  // (3, 2) with that case's options.
  long id = 1;
  for (const auto& c : cases) {
    ASSERT_TRUE(Put(env, "canv", id, nullptr, canv)) << c.what;
    if (id > 1) {
      ASSERT_TRUE(Put(env, "imca", id, nullptr, ImcaRecord(9, "picture", C2iVector(3, 2), c.options))) << c.what;
    }
    CImCanvas* canvas = nullptr;
    ASSERT_EQ(kErrNone, CImCanvas::CreateFromRes(canvas, *env, id)) << c.what;
    EXPECT_EQ(c.hasImage, canvas->Image() != nullptr) << c.what;
    EXPECT_EQ(id > 1 ? C2iVector(3, 2) : C2iVector(0, 0), canvas->ImLogicalOrigin()) << c.what;
    // With no imca record auto-destroy defaults on; otherwise it follows kImcaAutoDestroy.
    const bool autoDestroy = id == 1 || (c.options & CImCanvas::kImcaAutoDestroy);
    EXPECT_EQ(autoDestroy, canvas->ImAutoDestroy() != 0) << c.what;
    // Forced on before delete so the canvas disposes of any image it holds.
    if (!canvas->ImAutoDestroy()) canvas->SetImAutoDestroy(1);
    delete canvas;
    ++id;
  }
}
