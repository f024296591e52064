// The image object: pixel memory in a DIB section, geometry changes, swaps and the guards.
#include <cstdlib>

#include "core/imaging/ImageGuards.h"
#include "core/runtime/memory/MemRecover.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/imaging/ImageTestSupport.h"

namespace {

class ImageTest : public ::testing::Test {
 protected:
  CDiscardEnv env;
};

// A 5 x 3 image has no DIB section until something holds it, so DDB() is checked to be null before
// the navigator is made.
TEST_F(ImageTest, PixelsLiveInAZeroedTopDownDibSection) {
  auto image = NewTestImage(&env, 5, 3);
  ASSERT_TRUE(image->IsValid());
  EXPECT_EQ(nullptr, image->DDB());
  {
    // Making the navigator holds the image and allocates its section; inside this block DDB() is
    // non-null, and the block's end releases the hold before PixelDepth() and the pool are
    // checked.
    CImNavigator navigator(image.get(), nullptr, 1);
    ASSERT_TRUE(navigator.IsValid());
    ASSERT_NE(nullptr, image->DDB());
    // 15 words is 5 x 3, all zero: a newly allocated section starts cleared.
    EXPECT_EQ(CPixelWords(15, 0), ImageWords(image.get()));
    // This write goes into the section's own memory, which is why bmBits must equal the
    // navigator's pixel pointer below: the pixels are not a copy.
    navigator.Row(0)[1].Word = 0x11223344;
    DIBSECTION section;
    ASSERT_EQ((int)sizeof section, GetObject(image->DDB(), sizeof section, &section));
    EXPECT_EQ(5, section.dsBmih.biWidth);
    // abs() because a negative biHeight marks a top-down DIB (the platform-data test below sees -3
    // for 3 rows).
    EXPECT_EQ(3, std::abs(section.dsBmih.biHeight));
    EXPECT_EQ(32, section.dsBmih.biBitCount);
    EXPECT_EQ(static_cast<void*>(navigator.Pixels()), section.dsBm.bmBits);
  }
  EXPECT_EQ(32ul, image->PixelDepth());
  unsigned long size = 0;
  EXPECT_EQ(1, CImage::SpPersistency_(&size));
  EXPECT_EQ(80ul, size);
}

// Zero width, zero height and both: each counts as empty.
TEST_F(ImageTest, AnEmptyImageHasNoSectionAndNoRows) {
  for (auto dims : {std::make_pair(0ul, 0ul), std::make_pair(7ul, 0ul), std::make_pair(0ul, 4ul)}) {
    auto image = NewTestImage(&env, dims.first, dims.second);
    CImNavigator navigator(image.get());
    EXPECT_TRUE(navigator.IsValid());
    EXPECT_EQ(0ul, navigator.Rows() * navigator.Width());
    EXPECT_EQ(nullptr, image->DDB());
    // Even an empty image gives a non-null pixel pointer while no section exists, so loops must
    // stop on Rows() and Width() rather than on a null pointer.
    EXPECT_NE(nullptr, navigator.Pixels());
  }
}

TEST_F(ImageTest, ThePoolCountsThePixelsWhileTheyAreAllocated) {
  CMemPool* pool = CMemPool::Data();
  const unsigned long before = pool->Used();
  auto image = NewTestImage(&env, 64, 32);
  {
    CImNavigator navigator(image.get());
    // 64 x 32 pixels at 4 bytes each add 8192 bytes to the pool's count while the section exists.
    EXPECT_EQ(before + 64 * 32 * 4, pool->Used());
  }
  // Purge runs only after the navigator's block has ended; it frees the section and returns the
  // count to its earlier value.
  ASSERT_TRUE(image->Purge());
  EXPECT_EQ(before, pool->Used());
  EXPECT_EQ(nullptr, image->DDB());
}

TEST_F(ImageTest, AShortPoolPurgesUnheldImagesForANewOne) {
  // A 64 KiB pool: one 100 x 100 image needs 40000 bytes, so two (80000) cannot both be allocated.
  CMemPool pool(64 * 1024, nullptr, 0);
  CMemRecover recovery(&pool, CDynParms(4, 4));
  ASSERT_TRUE(recovery.IsValid());
  CDiscardEnv small(nullptr, &pool, CDynParms(8, 8), CSpoolSys::kSortByAccess, 0, nullptr, 0);
  // Subscribing the environment lets a shortage in the pool call CSpoolSys::MRCFProc with the
  // environment as its argument, which is what purges images there.
  ASSERT_TRUE(recovery.SubscribeToMRCF(reinterpret_cast<intptr_t>(&small), CSpoolSys::MRCFProc, 10));
  CImage first(CImCreation(&small, 100, 100), CImParms());
  CImage second(CImCreation(&small, 100, 100), CImParms());
  { CImNavigator navigator(&first); }
  EXPECT_TRUE(first.IsAllocated());
  EXPECT_EQ(40000ul, pool.Used());
  {
    // Holding second needs another 40000 bytes; first is purged to make room, so the count stays
    // at 40000 rather than rising to 80000.
    CImNavigator navigator(&second);
    EXPECT_TRUE(navigator.IsValid());
    EXPECT_FALSE(first.IsAllocated());
    EXPECT_EQ(40000ul, pool.Used());
  }
  // Unsubscribing before small and recovery are destroyed leaves the recovery no reference to the
  // environment once it is gone.
  recovery.RemoveFromMRCF(reinterpret_cast<intptr_t>(&small));
}

TEST_F(ImageTest, MovingToAnotherPoolMovesTheCountNotThePixels) {
  CMemPool pool(1 << 20, nullptr, 0);
  CDiscardEnv other(nullptr, &pool, CDynParms(8, 8), CSpoolSys::kSortByAccess, 0, nullptr, 0);
  auto image = NewTestImage(&env, 8, 8);
  // x * y gives varied values, so the comparison after the move would notice pixels that changed.
  ASSERT_TRUE(FillImage(image.get(), [](unsigned long x, unsigned long y) { return x * y; }));
  const CPixelWords before = ImageWords(image.get());
  const HBITMAP section = image->DDB();
  const unsigned long used = CMemPool::Data()->Used();
  // The move keeps the section handle but moves its 256 bytes (8 x 8 x 4) from the data pool's
  // count to pool's.
  ASSERT_EQ(1, image->MoveToSystem(&other, 1));
  EXPECT_EQ(&other, image->SystemPhy());
  EXPECT_EQ(section, image->DDB());
  EXPECT_EQ(256ul, pool.Used());
  EXPECT_EQ(used - 256, CMemPool::Data()->Used());
  EXPECT_EQ(before, ImageWords(image.get()));
  // Destroying the image returns its 256 bytes to pool, so pool ends at zero.
  image.reset();
  EXPECT_EQ(0ul, pool.Used());
}

TEST_F(ImageTest, AGeometryBeyondADibSectionIsRefused) {
  auto image = NewTestImage(&env, 0x10000, 0x10000);  // 16 GiB of pixels
  CImNavigator navigator(image.get());
  EXPECT_FALSE(navigator.IsValid());
  // The failed hold leaves an error status in SmResult instead of a section.
  EXPECT_NE(kErrNone, image->SmResult());
}

TEST_F(ImageTest, ResizeToTheSameSizeChangesNothing) {
  auto image = NewTestImage(&env, 4, 4);
  ASSERT_TRUE(FillImage(image.get(), [](unsigned long x, unsigned long y) { return x + 10 * y; }));
  CPixelWords before = ImageWords(image.get());
  // The fourth argument is the keep flag that the tests below set to 1; resizing to the same 4 x 4
  // returns 1, keeps every pixel, and BytesPerRow stays 4 x 4 = 16.
  EXPECT_EQ(1, image->Resize(4, 4, 64, 0, 0));
  EXPECT_EQ(16ul, image->BytesPerRow());
  EXPECT_EQ(before, ImageWords(image.get()));
}

TEST_F(ImageTest, ResizeWithoutKeepMakesANewSectionAndKeepsTheOrigin) {
  auto image = NewTestImage(&env, 4, 4);
  image->SetLogicalOrigin(C2iVector(2, 3));
  // Every pixel is set to all ones, so the zeros expected at the end show that a new section
  // replaced the old one.
  ASSERT_TRUE(FillImage(image.get(), [](unsigned long, unsigned long) { return 0xFFFFFFFFul; }));
  ASSERT_EQ(1, image->Resize(6, 2, 0, 0, 0));
  EXPECT_EQ(6ul, image->Width());
  EXPECT_EQ(2ul, image->Rows());
  // 6 pixels x 4 bytes = 24.
  EXPECT_EQ(24ul, image->BytesPerRow());
  // CiRect is (top, left, bottom, right): 2 rows and 6 columns give (0, 0, 2, 6).
  EXPECT_EQ(CiRect(0, 0, 2, 6), image->ActiveArea());
  EXPECT_EQ(C2iVector(2, 3), image->LogicalOrigin());
  ASSERT_NE(nullptr, image->DDB());
  DIBSECTION section;
  ASSERT_EQ((int)sizeof section, GetObject(image->DDB(), sizeof section, &section));
  EXPECT_EQ(6, section.dsBmih.biWidth);
  EXPECT_EQ(2, std::abs(section.dsBmih.biHeight));
  EXPECT_EQ(CPixelWords(12, 0), ImageWords(image.get()));
}

TEST_F(ImageTest, ResizeWithoutKeepFailsWhenHeldOrWithoutMemory) {
  auto image = NewTestImage(&env, 4, 4);
  {
    CImNavigator navigator(image.get());
    // While the image is held, a resize fails with or without keep and the width stays 4.
    EXPECT_EQ(0, image->Resize(8, 8, 0, 0, 0));
    EXPECT_EQ(0, image->Resize(8, 8, 0, 1, 0));
    EXPECT_EQ(4ul, image->Width());
  }
  // A size too large for a section fails and also leaves the image with no section at all.
  EXPECT_EQ(0, image->Resize(0x10000, 0x10000, 0, 0, 0));
  EXPECT_EQ(nullptr, image->DDB());
  EXPECT_EQ(1, image->Resize(2, 2, 0, 0, 0));  // the next size that fits works again
  EXPECT_NE(nullptr, image->DDB());
}

TEST_F(ImageTest, ResizeWithKeepPutsTheOldPixelsAtTheirLogicalPlace) {
  auto image = NewTestImage(&env, 4, 4);
  // Alpha FF with y in the second byte and x in the low byte, so no old pixel can be mistaken for
  // the zeros of the new area.
  ASSERT_TRUE(FillImage(image.get(), [](unsigned long x, unsigned long y) { return 0xFF000000ul | (y << 8) | x; }));
  image->SetLogicalOrigin(C2iVector(1, 1));
  // With keep, old logical (x, y) lands at grid (x + 1, y + 1) and the origin returns to (0, 0);
  // old (0, 0), for example, becomes word 1 * 8 + 1 = 9.
  ASSERT_EQ(1, image->Resize(8, 8, 0, 1, 0));
  EXPECT_EQ(C2iVector(0, 0), image->LogicalOrigin());
  EXPECT_EQ(CiRect(0, 0, 8, 8), image->ActiveArea());
  CPixelWords words = ImageWords(image.get());
  for (unsigned long y = 0; y < 8; ++y)
    for (unsigned long x = 0; x < 8; ++x) {
      bool old = x >= 1 && x <= 4 && y >= 1 && y <= 4;
      EXPECT_EQ(old ? 0xFF000000ul | ((y - 1) << 8) | (x - 1) : 0ul, words[y * 8 + x]) << x << "," << y;
    }
}

TEST_F(ImageTest, ResizeWithKeepOfASubscribedImageFails) {
  CImage image(CImCreation(&env, 4, 4), CImParms());
  ASSERT_TRUE(image.DoesSubscribe());
  // A keeping resize of a subscribed image returns 0 and changes neither width nor active area.
  EXPECT_EQ(0, image.Resize(8, 8, 0, 1, 0));
  EXPECT_EQ(4ul, image.Width());
  EXPECT_EQ(CiRect(0, 0, 4, 4), image.ActiveArea());
}

TEST_F(ImageTest, SwapExchangesPixelsGeometryAndSections) {
  auto a = NewTestImage(&env, 3, 2);
  auto b = NewTestImage(&env, 5, 1);
  ASSERT_TRUE(FillImage(a.get(), [](unsigned long, unsigned long) { return 0xAAul; }));
  ASSERT_TRUE(FillImage(b.get(), [](unsigned long, unsigned long) { return 0xBBul; }));
  b->SetLogicalOrigin(C2iVector(-1, 7));
  HBITMAP sectionA = a->DDB(), sectionB = b->DDB();
  // Swap exchanges the section handles themselves, so no pixels are copied.
  ASSERT_EQ(1, a->Swap(*b));
  EXPECT_EQ(sectionB, a->DDB());
  EXPECT_EQ(sectionA, b->DDB());
  EXPECT_EQ(5ul, a->Width());
  EXPECT_EQ(C2iVector(-1, 7), a->LogicalOrigin());
  // 5 words for the 5 x 1 image now in a and 6 for the 3 x 2 one in b.
  EXPECT_EQ(CPixelWords(5, 0xBB), ImageWords(a.get()));
  EXPECT_EQ(CPixelWords(6, 0xAA), ImageWords(b.get()));
}

TEST_F(ImageTest, PurgedPixelsOfAnUnlinkedImageComeBackZero) {
  // A discard environment keeps nothing: the next hold allocates a fresh section.
  auto image = NewTestImage(&env, 2, 2);
  ASSERT_TRUE(FillImage(image.get(), [](unsigned long, unsigned long) { return 7ul; }));
  ASSERT_TRUE(image->Purge());
  // 4 zeros for the 2 x 2 grid: the 7s were not kept.
  EXPECT_EQ(CPixelWords(4, 0), ImageWords(image.get()));
}

TEST_F(ImageTest, SwapperTurnsAnAreaUpsideDownForItsLife) {
  auto image = NewTestImage(&env, 2, 4);
  ASSERT_TRUE(FillImage(image.get(), [](unsigned long x, unsigned long y) { return 10 * y + x; }));
  const CPixelWords before = ImageWords(image.get());
  // Rows 1 to 3, both columns; row 0 is outside the area.
  CiRect rows(1, 0, 4, 2);
  {
    CImSwapper swapper(image.get(), &rows);
    ASSERT_TRUE(swapper.IsValid());
    // Row 0 stays put while rows 1 to 3 read back reversed: 30 31, then 20 21, then 10 11.
    EXPECT_EQ((CPixelWords{0, 1, 30, 31, 20, 21, 10, 11}), ImageWords(image.get()));
  }
  // Ending the swapper turns the area back.
  EXPECT_EQ(before, ImageWords(image.get()));
  {
    CImSwapper swapper(image.get());
    // With no area the whole image turns, and SetAbort(1) keeps that turn when the swapper ends,
    // as the next check shows.
    swapper.SetAbort(1);
  }
  EXPECT_EQ((CPixelWords{30, 31, 20, 21, 10, 11, 0, 1}), ImageWords(image.get()));
}

TEST_F(ImageTest, SaversRestoreOriginAndArea) {
  auto image = NewTestImage(&env, 10, 10);
  image->SetLogicalOrigin(C2iVector(5, 5));
  image->SetActiveArea(CiRect(1, 1, 3, 3));
  {
    // While the saver lives, the origin is the given (0, 0) and the active area is the whole 10 x
    // 10.
    CImStSaver saver(image.get(), C2iVector(0, 0), 1);
    EXPECT_EQ(image.get(), saver.Image());
    EXPECT_EQ(C2iVector(0, 0), image->LogicalOrigin());
    EXPECT_EQ(CiRect(0, 0, 10, 10), image->ActiveArea());
  }
  EXPECT_EQ(C2iVector(5, 5), image->LogicalOrigin());
  EXPECT_EQ(CiRect(1, 1, 3, 3), image->ActiveArea());
  {
    // The rectangle is logical: subtracting the origin (5, 5) from (7, 8, 9, 10) gives (2, 3, 4,
    // 5) in the image.
    CImAcSaver saver(image.get(), CiRect(7, 8, 9, 10));  // logical
    EXPECT_EQ(CiRect(2, 3, 4, 5), image->ActiveArea());
  }
  EXPECT_EQ(CiRect(1, 1, 3, 3), image->ActiveArea());
  // A saver with no image is allowed and reports a null Image().
  CImAcSaver none(nullptr, CiRect(0, 0, 1, 1));
  EXPECT_EQ(nullptr, none.Image());
}

TEST_F(ImageTest, PlatformDataDescribesTheGridWhileItHoldsTheImage) {
  auto image = NewTestImage(&env, 7, 3);
  {
    CImPlatformData data(image.get());
    ASSERT_TRUE(data.IsValid());
    // The platform data holds the image for its lifetime; the hold ends with the block.
    EXPECT_TRUE(image->IsHeld());
    // 40 is the size of a BITMAPINFOHEADER.
    EXPECT_EQ(40u, data.Header().biSize);
    EXPECT_EQ(7, data.Header().biWidth);
    EXPECT_EQ(-3, data.Header().biHeight);
    EXPECT_EQ(32, data.Header().biBitCount);
    EXPECT_EQ((DWORD)BI_RGB, data.Header().biCompression);
  }
  EXPECT_FALSE(image->IsHeld());
  auto huge = NewTestImage(&env, 0x10000, 0x10000);
  // The image too large for a section cannot be held, so its platform data is invalid.
  CImPlatformData refused(huge.get());
  EXPECT_FALSE(refused.IsValid());
}

TEST_F(ImageTest, ImageRecordsCarryTheImageType) {
  EXPECT_STREQ("ImageIV32ARGB", kCImageResType);
  CImResRef byName("a name that is longer than thirty-one characters", 0);
  EXPECT_STREQ("ImageIV32ARGB", byName.Type());
  // A name longer than 31 characters is cut to 31.
  EXPECT_EQ(31u, strlen(byName.Name()));
  EXPECT_TRUE(byName.ByName());
  CImParms parms;
  EXPECT_EQ(0, parms.Restore());
  EXPECT_EQ(CImage::StorageP, parms.StorageP());
  EXPECT_EQ(0x3FFFFFFF, parms.Priority());
  EXPECT_EQ(0xFFFFFFFFul, parms.SmReference().DataR());
  EXPECT_TRUE(parms.Reference().CanBeGlobal());
  CImCreation creation(&env, 3, 2);
  // 3 x 2 pixels x 4 bytes = 24; at 5 rows it becomes 3 x 5 x 4 = 60.
  EXPECT_EQ(24ul, creation.Size());
  creation.SetHeight(5);
  EXPECT_EQ(60ul, creation.Size());
}

}  // namespace
