// The image element: composition rows on pixels, placement, hit test, direct blits, redraws and
// the users of shared images.
#include "core/runtime/resources/SharedRes.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElRegistry.h"
#include "elements/kinds/ImageElement.h"
#include "elements/tests/kinds/KindTestSupport.h"

namespace {

// Shared fixture for the image element tests. Source builds the 2 x 1 image, and PutImage stores
// whole-colour images in a resource environment.
class ImageElementTest : public KindFixture {
 protected:
  // A 2 x 1 image: opaque red and half-transparent blue.
  static CImage* Source() {
    CImage* image = NewImage(2, 1, 0xFFFF0000ul);
    SetPixel(image, 1, 0, 0x800000FFul);
    return image;
  }
  // Registers the identity, then builds a 2 x 2 image subscribed to it and fills it with one
  // colour. Update writes that image into the environment.
  static void PutImage(CResourceEnv* env, long identity, unsigned long colour) {
    CImResRef ref(identity, 0);
    ASSERT_TRUE(env->AddResEntry(ref));
    CImage image(CImCreation(env, 2, 2));
    ASSERT_TRUE(image.Subscribe(CImParms(0, CImResRef(identity, 0))));
    ASSERT_TRUE(image.SetIVs(colour));
    ASSERT_TRUE(image.Update());
  }
};

// Each case draws the 2 x 1 source onto a white 3 x 1 target. Plain copies the half-transparent
// blue unchanged (0x800000FF). The alpha row blends it over white instead, giving 0xBF7F7FFF.
// Target column 2 lies outside the image and stays white.
TEST_F(ImageElementTest, CompositionRows) {
  const struct {
    const char* name;
    unsigned char gray, useAlpha, tint;
    float opacity;
    unsigned long first, second;
  } cases[] = {
      // The weights of the core's blends: the element only chooses the row.
      {"plain", 0, 0, 0, 1.0f, 0xFFFF0000ul, 0x800000FFul},
      {"plain at half", 0, 0, 0, 0.5f, 0xFEFE7F7Ful, 0xBF7F7FFEul},
      {"alpha", 0, 1, 0, 1.0f, 0xFFFF0000ul, 0xBF7F7FFFul},
  };
  for (const auto& c : cases) {
    // A location of CiRect(0, 0, 1, 3) is one row three pixels wide, matching the target.
    CImElement element(CElemCreate(CiRect(0, 0, 1, 3), 1, 1));
    ASSERT_EQ(kErrNone, element.SetImage(Source(), 0, 1, 1, 1, 0));
    element.SetImGray(c.gray, 0);
    element.SetImUseAlpha(c.useAlpha, 0);
    element.SetImAutoTint(c.tint, 0);
    element.SetImOpacity(c.opacity, 0);
    CImage* target = NewImage(3, 1, 0xFFFFFFFFul);
    EXPECT_EQ(kErrNone, Draw(&element, target)) << c.name;
    EXPECT_EQ(c.first, Pixel(target, 0, 0)) << c.name;
    EXPECT_EQ(c.second, Pixel(target, 1, 0)) << c.name;
    EXPECT_EQ(0xFFFFFFFFul, Pixel(target, 2, 0)) << c.name;
    delete target;
  }
}

// With reverse rendering the pixels flow from the target into the element's own image. Afterwards
// the source pixel (1, 0) holds the target's 0xFF123456, and the target keeps that same colour.
TEST_F(ImageElementTest, ReverseRenderingTakesWhatLiesBeneath) {
  CImElement element(CElemCreate(CiRect(0, 0, 1, 2), 1, 1));
  CImage* image = Source();
  ASSERT_EQ(kErrNone, element.SetImage(image, 0, 1, 1, 1, 0));
  element.SetImRendReverse(1, 0);
  CImage* target = NewImage(2, 1, 0xFF123456ul);
  EXPECT_EQ(kErrNone, Draw(&element, target));
  EXPECT_EQ(0xFF123456ul, Pixel(image, 1, 0));
  EXPECT_EQ(0xFF123456ul, Pixel(target, 0, 0));
  delete target;
}

// The 40 x 20 image has logical origin (100, 50) mapped at (0.5, 0.5). Its absolute origin is
// therefore (100 - 20, 50 - 10) = (80, 40), and the blit area spans rows 40 to 60 and columns 80
// to 120. Auto tint rules out a direct blit, which returns kErrUnexpectedStatus with a null image.
TEST_F(ImageElementTest, PlacementFittingAndDirectBlit) {
  CImElement element(CElemCreate(CiRect(0, 0, 100, 300), 1, 1));
  ASSERT_EQ(kErrNone, element.SetImage(NewImage(40, 20, 0xFF000000ul), 0, 1, 1, 1, 0));
  element.SetImLogicalOrigin(C2iVector(100, 50), 0);
  element.SetImLogicalOriginMap(C2Vector(0.5f, 0.5f), 0);
  C2iVector origin;
  ASSERT_EQ(kErrNone, element.ImAbsoluteLorg(origin));
  EXPECT_EQ(C2iVector(80, 40), origin);

  CImage* out = nullptr;
  CiRect area;
  EXPECT_EQ(kErrNone, element.DirectBlitImage(out, origin, area));
  EXPECT_EQ(element.Image(), out);
  EXPECT_EQ(CiRect(40, 80, 60, 120), area);
  element.SetImAutoTint(1, 0);
  EXPECT_EQ(kErrUnexpectedStatus, element.DirectBlitImage(out, origin, area));
  EXPECT_EQ(nullptr, out);
  element.SetImAutoTint(0, 0);

  element.SetImLogicalOriginMap(C2Vector(0, 0), 0);
  // With fitting on, the rendering cache is stretched to the element's width of 300 and keeps the
  // image's 20 rows. It is rebuilt at 200 when the location narrows. With fitting off, the image
  // itself serves as the rendering image.
  element.SetImFitH(1, 0);
  CImage* cache = nullptr;
  ASSERT_EQ(kErrNone, element.ImRenderingIm(cache, 1));
  EXPECT_EQ(300ul, cache->Width());
  EXPECT_EQ(20ul, cache->Rows());
  element.SetLocation(CiRect(0, 0, 100, 200), 0);
  ASSERT_EQ(kErrNone, element.ImRenderingIm(cache, 1));
  EXPECT_EQ(200ul, cache->Width());
  element.SetImFitH(0, 0);
  ASSERT_EQ(kErrNone, element.ImRenderingIm(cache, 1));
  EXPECT_EQ(element.Image(), cache);
}

// The first draw builds a fill shadow image. Changing the element's size to 20 wide must discard
// it.
TEST_F(ImageElementTest, ResizeDropsTheFillShadowToo) {
  CKindRoot root(CiRect(0, 0, 100, 100));
  CImElement* element = new CImElement(CElemCreate(CiRect(10, 10, 20, 20), 1, 1));
  ASSERT_EQ(kErrNone, root.AddDescendent(element, 16));
  element->SetSolidFill(1, 0);
  element->SetHasShadow(1, 0);
  element->SetShadowData(CShadowData(C2iVector(2, 2), 1, 1.0f), 0);
  element->SetupDeltasForShadow(0);
  CImage* target = NewImage(40, 40, 0xFFFFFFFFul);
  EXPECT_EQ(kErrNone, Draw(element, target));
  ASSERT_NE(nullptr, element->FillShadowImage());
  EXPECT_EQ(kErrNone, element->SetLocation(CiRect(10, 10, 30, 20), 0));
  EXPECT_EQ(nullptr, element->FillShadowImage());
  delete target;
}

// The threshold is 128. Without use alpha, any point on the image hits, while (3, 3) lies inside
// the element but outside the 2 x 1 image and misses. With use alpha, 0x7F misses and 0x80 hits.
TEST_F(ImageElementTest, OpacityTestThreshold) {
  CImElement element(CElemCreate(CiRect(0, 0, 4, 4), 1, 1));
  CImage* image = NewImage(2, 1, 0x7F000000ul);
  SetPixel(image, 1, 0, 0x80000000ul);
  ASSERT_EQ(kErrNone, element.SetImage(image, 0, 1, 1, 1, 0));
  EXPECT_EQ(1, element.TestOpacity(C2iVector(0, 0), 128)) << "without use alpha every pixel hits";
  EXPECT_EQ(0, element.TestOpacity(C2iVector(3, 3), 128)) << "outside the image";
  element.SetImUseAlpha(1, 0);
  EXPECT_EQ(0, element.TestOpacity(C2iVector(0, 0), 128));
  EXPECT_EQ(1, element.TestOpacity(C2iVector(1, 0), 128));
}

// SetImRendReverse asks for a repaint on every call, even with an unchanged value. SetImOpacity
// asks only when the value changes. Moving the 4 x 4 image to (2, 2) joins its old box and its new
// box, 0..4 and 2..6, into one rectangle 0..6.
TEST_F(ImageElementTest, SettersRedraw) {
  CKindRoot root(CiRect(0, 0, 100, 100));
  CImElement* element = new CImElement(CElemCreate(CiRect(0, 0, 10, 10), 1, 1));
  ASSERT_EQ(kErrNone, root.AddDescendent(element, 16));
  ASSERT_EQ(kErrNone, element->SetImage(NewImage(4, 4, 0xFF000000ul), 0, 1, 1, 1, 0));
  root.repaints.clear();
  element->SetImRendReverse(1, 1);
  element->SetImRendReverse(1, 1);
  EXPECT_EQ(2u, root.repaints.size());
  root.repaints.clear();
  element->SetImOpacity(0.5f, 1);
  element->SetImOpacity(0.5f, 1);
  EXPECT_EQ(1u, root.repaints.size());
  root.repaints.clear();
  element->SetImLogicalOrigin(C2iVector(2, 2), 1);
  ASSERT_EQ(1u, root.repaints.size());
  EXPECT_EQ(CiRect(0, 0, 6, 6), root.repaints[0]) << "old and new places as one rectangle";
}

// Setting image 5 twice and then switching to 6 must leave exactly one user in the shared table.
// Destroying the element must leave none. Reverse rendering must not write the target's colour
// into the shared pixels.
TEST_F(ImageElementTest, SharedImageUsersStayBalanced) {
  CResourceEnv* env = Open("images.res");
  PutImage(env, 5, 0xFF00FF00ul);
  PutImage(env, 6, 0xFF0000FFul);
  {
    CImElement element(CElemCreate(CiRect(0, 0, 2, 2), 1, 1));
    ASSERT_EQ(kErrNone, element.SetImage(*env, 5, 1, 0, 1, 1, 1, 0));
    ASSERT_EQ(kErrNone, element.SetImage(*env, 5, 1, 0, 1, 1, 1, 0));
    EXPECT_TRUE(element.ImIsSharedRes());
    ASSERT_EQ(kErrNone, element.SetImage(*env, 6, 1, 0, 1, 1, 1, 0));
    EXPECT_EQ(1u, env->SharedResTable()->Used());
    element.SetImRendReverse(1, 0);
    CImage* target = NewImage(2, 2, 0xFF123456ul);
    EXPECT_EQ(kErrNone, Draw(&element, target));
    EXPECT_EQ(0xFF0000FFul, Pixel(element.Image(), 0, 0)) << "the shared pixels stay";
    delete target;
  }
  EXPECT_EQ(0u, env->SharedResTable()->Used());
}

// Asking for a table entry before any table is set is refused. Entry 1 gives image 6. The table
// itself keeps a user of the shared entry 0 while it stays attached, and destroying the element
// releases it.
TEST_F(ImageElementTest, IndexedImagesStayWithTheirTable) {
  CResourceEnv* env = Open("list.res");
  PutImage(env, 5, 0xFF00FF00ul);
  PutImage(env, 6, 0xFF0000FFul);
  // Entry 0 shared, entry 1 private to the table.
  CBeBytes list = IxHeader("ixim", 0);
  // Each entry is an identity, a 32-byte name and a flags word.
  list.U32(5).Text("", 32).U32(1 | 4).U32(6).Text("", 32).U32(1);
  ASSERT_TRUE(Put(env, "ixim", 9, "", list.Str()));
  {
    CImElement element(CElemCreate(CiRect(0, 0, 2, 2), 1, 1));
    ASSERT_EQ(kErrUnexpectedStatus, element.SetImage((unsigned char)1, 1, 1, 0)) << "no table yet";
    ASSERT_EQ(kErrNone, element.SetIxImage(*env, 9l, 0, 1));
    ASSERT_EQ(kErrNone, element.SetImage(0ul, 1, 1, 1, 0));
    EXPECT_TRUE(element.ImIsSharedRes());
    ASSERT_EQ(kErrNone, element.SetImage(0ul, 1, 1, 1, 0));
    ASSERT_EQ(kErrNone, element.SetImage(1ul, 1, 1, 1, 0));
    EXPECT_EQ(0xFF0000FFul, Pixel(element.Image(), 0, 0));
    EXPECT_EQ(1u, env->SharedResTable()->Used()) << "the table's own user of the shared image";
  }
  EXPECT_EQ(0u, env->SharedResTable()->Used());
}

// Each case writes an 'elem' record 5 wide and 3 high, and an 'imel' record with a float 1.0 at
// offset 200 and flags at offset 208, cut to the given size. Flag 0x8000 alone gives an opaque
// black blank image as wide as the element. Adding 0x100 gives transparent zero pixels. A record
// one byte short fails with status 2.
TEST_F(ImageElementTest, BlankImageFromTheRecord) {
  CResourceEnv* env = Open("imel.res");
  const struct {
    long id;
    unsigned long flags;
    size_t size;
    long status;
    unsigned long pixel;
  } cases[] = {{1, 0x8000, 212, 0, 0xFF000000ul}, {2, 0x8000 | 0x100, 212, 0, 0}, {3, 0x8000, 211, 2, 0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Put(env, "elem", c.id, "", ElemRecord(CiRect(0, 0, 3, 5))));
    std::string imel = KindRecord("imel", 212);
    Patch(imel, 200, CBeBytes().F32(1.0f));
    Patch(imel, 208, CBeBytes().U32(c.flags));
    ASSERT_TRUE(Put(env, "imel", c.id, "", imel.substr(0, c.size)));
    CImElement* element = nullptr;
    EXPECT_EQ(c.status, CImElement::CreateFromRes(element, *env, c.id));
    // Cases that fail to create an element have nothing more to check.
    if (!element) continue;
    ASSERT_NE(nullptr, element->Image());
    EXPECT_EQ(5ul, element->Image()->Width());
    EXPECT_EQ(c.pixel, Pixel(element->Image(), 4, 2));
    delete element;
  }
}

// Record 1 loads the shared 2 x 2 image, and its resize flag grows the empty element around that
// image. Record 2 names image 9, which was never stored, so it fails with kErrNotFound but still
// sets fitting afterwards. Both elements release their users at the end of the block, which leaves
// the table empty.
TEST_F(ImageElementTest, RecordLoadsItsImageAndFitsAfterwards) {
  CResourceEnv* env = Open("imel2.res");
  PutImage(env, 5, 0xFF00FF00ul);
  auto imel = [](long image, unsigned long flags) {
    std::string r = KindRecord("imel", 212);
    Patch(r, 24, CBeBytes().U32((unsigned long)image));
    Patch(r, 200, CBeBytes().F32(1.0f));
    Patch(r, 208, CBeBytes().U32(flags));
    return r;
  };
  const unsigned long load = 0x1 | 0x4 | 0x20, resize = 0x200, fitH = 0x40000;
  ASSERT_TRUE(Put(env, "elem", 1, "", ElemRecord(CiRect(0, 0, 0, 0))));
  ASSERT_TRUE(Put(env, "imel", 1, "", imel(5, load | resize)));
  ASSERT_TRUE(Put(env, "elem", 2, "", ElemRecord(CiRect(0, 0, 10, 10))));
  ASSERT_TRUE(Put(env, "imel", 2, "", imel(9, load | fitH)));
  {
    CImElement element{CElemCreate()};
    ASSERT_EQ(kErrNone, element.SetupFromRes(*env, 1, nullptr));
    EXPECT_TRUE(element.ImIsSharedRes());
    EXPECT_EQ(CiRect(0, 0, 2, 2), element.Location()) << "an empty element grows around the 2 x 2 image";
    CImElement failed{CElemCreate()};
    EXPECT_EQ(kErrNotFound, failed.SetupFromRes(*env, 2, nullptr));
    EXPECT_EQ(nullptr, failed.Image());
    EXPECT_TRUE(failed.ImFitH()) << "fitting is applied also after a failed load";
  }
  EXPECT_EQ(0u, env->SharedResTable()->Used());
}

// After Initialize, each of the three kind resource types is subscribed in the element registry.
// Terminate balances the Initialize.
TEST_F(ImageElementTest, EveryKindStartsWithTheFramework) {
  ASSERT_EQ(kErrNone, CCorvixUI::Initialize());
  EXPECT_TRUE(CCorvixUI::ElRegistry().IsERCFSubscriber(reinterpret_cast<intptr_t>(kCCoElementResType)));
  EXPECT_TRUE(CCorvixUI::ElRegistry().IsERCFSubscriber(reinterpret_cast<intptr_t>(kCImElementResType)));
  EXPECT_TRUE(CCorvixUI::ElRegistry().IsERCFSubscriber(reinterpret_cast<intptr_t>(kCTxElementResType)));
  CCorvixUI::Terminate();
}

}  // namespace
