#include "components/zPlatformUtils/Clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/SpoolAppl.h"

namespace {

// The clipboard needs an owner window for its data to be set.
class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = CreateWindowA("STATIC", "clipboard owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
  }
  void TearDown() override { DestroyWindow(window); }

  CImage* NewImage(unsigned long width, unsigned long height) {
    CImage* image = new CImage(CImCreation(appl.OwnEnv(), width, height), CImParms());
    CImNavigator fill(image, nullptr, 1);
    for (unsigned long r = 0; r < height; ++r)
      for (unsigned long x = 0; x < width; ++x) fill.Row(r)[x] = CImVector(0x40000000u | (r * 0x10 + x) * 0x010203);
    return image;
  }
  // Puts a raw CF_DIB block on the clipboard, as another program would.
  bool PlaceRaw(const void* bytes, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    if (!OpenClipboard(window)) return false;
    bool ok = EmptyClipboard() && SetClipboardData(CF_DIB, block);
    CloseClipboard();
    return ok;
  }

  CSpoolTestAppl appl;
  HWND window = nullptr;
};

TEST_F(ClipboardTest, ImageRoundTripAsA24BitBitmap) {
  std::unique_ptr<CImage> image(NewImage(3, 2));
  CClipboard clipboard(window);
  EXPECT_TRUE(clipboard.IsValid());
  ASSERT_EQ(1, clipboard.PlaceCImageOnClipboard(image.get()));

  ASSERT_TRUE(OpenClipboard(window));
  HANDLE data = GetClipboardData(CF_DIB);
  ASSERT_TRUE(data);
  const BITMAPINFOHEADER* header = (const BITMAPINFOHEADER*)GlobalLock(data);
  EXPECT_EQ(3, header->biWidth);
  EXPECT_EQ(2, header->biHeight);
  EXPECT_EQ(24, header->biBitCount);
  const unsigned char* rows = (const unsigned char*)(header + 1);
  // Rows of 12 bytes (9 of pixels, 3 of padding); the image's second row comes first.
  const uint32_t second = (0x10 + 1) * 0x010203;
  EXPECT_EQ(second & 0xFF, rows[3]);
  EXPECT_EQ((second >> 16) & 0xFF, rows[5]);
  EXPECT_EQ(0, rows[9] | rows[10] | rows[11]);
  EXPECT_EQ(0x01 * 0x03 & 0xFF, rows[12 + 3]);
  GlobalUnlock(data);
  CloseClipboard();

  CImage* back = nullptr;
  ASSERT_EQ(kErrNone, clipboard.GetCImageFromClipboard(back));
  ASSERT_TRUE(back);
  std::unique_ptr<CImage> owned(back);
  ASSERT_EQ(3ul, back->Width());
  ASSERT_EQ(2ul, back->Rows());
  CImNavigator was(image.get()), now(back);
  for (unsigned long r = 0; r < 2; ++r)
    for (unsigned long x = 0; x < 3; ++x)
      EXPECT_EQ(0xFF000000u | (was.Row(r)[x].Word & 0xFFFFFF), (uint32_t)now.Row(r)[x].Word) << r << "," << x;
}

// The clipboard takes movable memory: the block handed to it is a handle whose bytes are reached
// through a lock, and it comes unlocked.
TEST_F(ClipboardTest, TheBlockHandedToTheClipboardIsMovable) {
  struct CBlockMaker : CClipboard {
    using CClipboard::CClipboard;
    using CClipboard::DibFromCImage;
  };
  std::unique_ptr<CImage> image(NewImage(3, 2));
  CBlockMaker maker(window);
  HGLOBAL block = maker.DibFromCImage(image.get());
  ASSERT_TRUE(block);
  EXPECT_EQ(0u, GlobalFlags(block) & GMEM_LOCKCOUNT);
  const BITMAPINFOHEADER* header = (const BITMAPINFOHEADER*)GlobalLock(block);
  ASSERT_TRUE(header);
  EXPECT_NE((const void*)block, (const void*)header);  // a fixed block is its own address
  EXPECT_EQ(24, header->biBitCount);
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST_F(ClipboardTest, ForeignBitmapsAreCheckedAgainstTheirBlock) {
  CClipboard clipboard(window);
  CImage* image = nullptr;
  ASSERT_TRUE(OpenClipboard(window));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_EQ(kErrNotFound, clipboard.GetCImageFromClipboard(image));
  EXPECT_EQ(nullptr, image);

  // A header that claims 100 x 100 pixels over a block of one row.
  unsigned char shortDib[sizeof(BITMAPINFOHEADER) + 12] = {};
  BITMAPINFOHEADER claim = {};
  claim.biSize = sizeof claim;
  claim.biWidth = 100;
  claim.biHeight = 100;
  claim.biPlanes = 1;
  claim.biBitCount = 24;
  std::memcpy(shortDib, &claim, sizeof claim);
  ASSERT_TRUE(PlaceRaw(shortDib, sizeof shortDib));
  EXPECT_EQ(kErrOutOfMemory, clipboard.GetCImageFromClipboard(image));
  EXPECT_EQ(nullptr, image);

  // A header size beyond the block.
  claim.biSize = 4096;
  std::memcpy(shortDib, &claim, sizeof claim);
  ASSERT_TRUE(PlaceRaw(shortDib, sizeof shortDib));
  EXPECT_EQ(kErrOutOfMemory, clipboard.GetCImageFromClipboard(image));
}

}  // namespace
