// Image persistence: the 80-byte header, raw pixels in a scratch spool file (purged and held
// again) and compressed or flipped pixels in resource files, with damaged entries refused.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/imaging/ImageTestSupport.h"
#include "testsupport/ResTestSupport.h"

namespace {

// Reaches the header steps of the storage procedure.
class CHeaderImage : public CImage {
 public:
  // Every CHeaderImage starts as a 3-wide, 2-row image, so the restore cases below can check that
  // a refused header leaves those dimensions unchanged.
  explicit CHeaderImage(CSpoolSys* system) : CImage(CImCreation(system, 3, 2)) {}
  using CImage::SpPreserve_;
  using CImage::SpRestore_;
};

// Copies one entry of the image's spool file into a string of the entry's size. An empty entry
// gives an empty string and skips the read.
std::string EntryOf(CImage& image, unsigned long entry) {
  CCmFile* file = image.SpoolF();
  std::string bytes(file->EntrySize(entry), '\0');
  if (!bytes.empty()) file->ReadEntry(entry, &bytes[0]);
  return bytes;
}

// Header fields are big-endian 32-bit words, so tests read them with this helper instead of in
// memory order.
unsigned long Be(const std::string& bytes, size_t at) { return CorvixGetBE32_(bytes.data() + at); }

TEST(ImageStorage, ScratchFilesKeepRawPixelsAcrossPurges) {
  CSpoolEnv env;
  ASSERT_TRUE(env.IsValid());
  CImage image(CImCreation(&env, 5, 3), CImParms());
  ASSERT_TRUE(image.IsValid() && image.IsLinked());
  ASSERT_TRUE(FillImage(&image, [](unsigned long x, unsigned long y) { return TestNoise(x, y, 4); }));
  image.SetLogicalOrigin(C2iVector(-4, 9));
  image.SetActiveArea(CiRect(1, 1, 3, 4));
  const CPixelWords before = ImageWords(&image);
  ASSERT_TRUE(image.Purge());
  EXPECT_FALSE(image.IsAllocated());
  EXPECT_EQ(nullptr, image.DDB());
  // After Purge the data entry holds only the raw pixels, with no header: 5 × 3 pixels × 4 bytes =
  // 60.
  const std::string raw = EntryOf(image, image.SpoolFRef().DataR());
  ASSERT_EQ(60u, raw.size());
  unsigned long first;
  std::memcpy(&first, raw.data(), 4);
  EXPECT_EQ(before[0], first);  // B, G, R, A in memory order
  // Reading the pixels of the purged image brings them back from the data entry unchanged.
  EXPECT_EQ(before, ImageWords(&image));

  ASSERT_TRUE(image.Preserve());
  // Preserve writes the header to a separate entry. It holds an 8-byte tag, ten big-endian fields
  // from offset 8 to 47, and 32 zero bytes up to 80.
  const std::string header = EntryOf(image, image.SpoolFRef().PersR());
  ASSERT_EQ(80u, header.size());
  EXPECT_EQ("imgeiv32", header.substr(0, 8));
  // The fields are: 4 bytes per unit, width 5, 20 bytes per row (4 × 5), 3 rows, the origin (-4,
  // 9), then the four values of the active area.
  const unsigned long fields[] = {4, 5, 20, 3, (unsigned long)-4, 9, 1, 1, 3, 4};
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(fields[i], Be(header, 8 + 4 * i)) << "field " << i;
  EXPECT_EQ(std::string(32, '\0'), header.substr(48));
}

TEST(ImageStorage, HeadersAreCheckedBeforeTheImageTakesThem) {
  CDiscardEnv env;
  CHeaderImage image(&env);
  image.SetLogicalOrigin(C2iVector(2, 1));
  CMemBlock good(80, CMemPool::Data());
  // The good header describes a 3 × 2 image with origin (2, 1). Each case overwrites one 4-byte
  // field of a copy: offset 0 is the kind tag, 4 the format tag, 8 bytes per unit, 12 width, 16
  // bytes per row, 20 rows.
  ASSERT_EQ(1, image.SpPreserve_(&good));
  struct Case {
    const char* name;
    size_t offset;
    const char* bytes;  // 4 bytes written over the good header
    long status;
  } cases[] = {
      {"kind", 0, "imgx", 2},
      {"format", 4, "iv24", 2},
      {"bytes per unit 3", 8, "\0\0\0\3", 16},
      {"width 0", 12, "\0\0\0\0", 16},
      {"bytes per row 4 x width - 1", 16, "\0\0\0\13", 16},
      {"bytes per row above 4 x width", 16, "\0\0\0\20", 16},
      {"more pixels than a section holds", 20, "\x7F\0\0\0", 22},
  };
  // With width 3 the only bytes-per-row values accepted are 12 and 0. So 11 (octal \13) and 16
  // (octal \20) are refused. A refusal returns 0 and leaves its status in SmResult.
  for (const Case& c : cases) {
    CMemBlock header(80, CMemPool::Data());
    std::memcpy(header.Get(), good.Get(), 80);
    std::memcpy(header.Get() + c.offset, c.bytes, 4);
    CHeaderImage target(&env);
    EXPECT_EQ(0, target.SpRestore_(&header)) << c.name;
    EXPECT_EQ(c.status, target.SmResult()) << c.name;
    EXPECT_EQ(3ul, target.Width()) << c.name;
    EXPECT_EQ(2ul, target.Rows()) << c.name;
  }
  struct Good {
    const char* name;
    size_t offset;
    const char* bytes;
    unsigned long rows;
  } goods[] = {{"as written", 0, "imge", 2}, {"bytes per row 0", 16, "\0\0\0\0", 2}, {"no rows", 20, "\0\0\0\0", 0}};
  for (const Good& c : goods) {
    CMemBlock header(80, CMemPool::Data());
    std::memcpy(header.Get(), good.Get(), 80);
    std::memcpy(header.Get() + c.offset, c.bytes, 4);
    CHeaderImage target(&env);
    // Resizing to 9 × 9 and purging first shows that a good header replaces the earlier dimensions
    // rather than leaving them in place.
    target.Resize(9, 9, 0, 0, 0);
    target.Purge();
    ASSERT_EQ(1, target.SpRestore_(&header)) << c.name;
    EXPECT_EQ(3ul, target.Width()) << c.name;
    // A stored bytes-per-row of 0 is taken as derived: 4 × width 3 = 12. Zero rows is accepted and
    // gives an empty image of size 0.
    EXPECT_EQ(12ul, target.BytesPerRow()) << c.name;
    EXPECT_EQ(c.rows, target.Rows()) << c.name;
    EXPECT_EQ(c.rows * 12, target.Size()) << c.name;
    EXPECT_EQ(C2iVector(2, 1), target.LogicalOrigin()) << c.name;
    // The active area follows the restored rows and width, so with 0 rows it is empty.
    EXPECT_EQ(CiRect(0, 0, (long)c.rows, 3), target.ActiveArea()) << c.name;
  }
}

class ImageResources : public ResFixture {
 protected:
  // Stores the image's pixels as resource 5 of a new file; answers the data entry (and the
  // header entry in header).
  unsigned long Store(const char* file, unsigned long width, unsigned long rows,
                      const std::function<unsigned long(unsigned long, unsigned long)>& pixel,
                      unsigned long* header = nullptr) {
    CResourceEnv* env = Open(file);
    // Resource 5 must exist before the image subscribes to it. Update then writes the data and
    // header entries under that resource.
    EXPECT_TRUE(env->AddResEntry(CImResRef(5l, 0)));
    CImage image(CImCreation(env, width, rows));
    EXPECT_TRUE(image.Subscribe(CImParms(0, CImResRef(5l, 0))));
    EXPECT_TRUE(FillImage(&image, pixel));
    image.SetLogicalOrigin(C2iVector(1, 2));
    EXPECT_TRUE(image.Update());
    // The entry numbers are read before Unsubscribe and Close, while the spool file is still
    // reachable through the image.
    unsigned long entry = image.SpoolFRef().DataR();
    if (header) *header = image.SpoolFRef().PersR();
    image.Unsubscribe();
    Close(env);
    return entry;
  }
  // The image of resource 5, read back; null when it cannot be held.
  std::unique_ptr<CImage> Load(const char* file, long& status) {
    // The file is opened read-only. Building a navigator makes the image hold its pixels, and a
    // failure leaves its status in SmResult.
    CResourceEnv* env = Open(file, CFile::kPermRead);
    std::unique_ptr<CImage> image(new CImage(CImCreation(env, 0, 0)));
    EXPECT_TRUE(image->Subscribe(CImParms(1, CImResRef(5l, 0))));
    CImNavigator navigator(image.get());
    status = navigator.IsValid() ? 0 : image->SmResult();
    return image;
  }
};

TEST_F(ImageResources, ResourceFilesHoldCompressedPixels) {
  // Columns 0–19 are one constant pixel, so the stream can shrink below the raw 33 × 7 × 4 = 924
  // bytes.
  auto pixel = [](unsigned long x, unsigned long y) { return x < 20 ? 0xFF336699ul : TestNoise(x, y, 5); };
  unsigned long entry = Store("images.res", 33, 7, pixel);
  const std::string data = EntryBytes("images.res", entry);
  ASSERT_GT(data.size(), 64u);
  // A compressed entry starts with a 64-byte lead block: the tag "arle" and then 60 zero bytes,
  // before the stream.
  EXPECT_EQ("arle", data.substr(0, 4));
  EXPECT_EQ(std::string(60, '\0'), data.substr(4, 60));
  EXPECT_LT(data.size(), 33u * 7 * 4);

  long status = -1;
  auto image = Load("images.res", status);
  ASSERT_EQ(kErrNone, status);
  EXPECT_EQ(33ul, image->Width());
  EXPECT_EQ(7ul, image->Rows());
  EXPECT_EQ(C2iVector(1, 2), image->LogicalOrigin());
  CPixelWords expected;
  for (unsigned long y = 0; y < 7; ++y)
    for (unsigned long x = 0; x < 33; ++x) expected.push_back(pixel(x, y));
  EXPECT_EQ(expected, ImageWords(image.get()));
  image.reset();
}

TEST_F(ImageResources, AStreamOfExactlyTheRawSizeIsStoredFlipped) {
  // Search a one-row image of noise with a constant alpha tail whose stream is 64 bytes shorter
  // than its pixels.
  CDiscardEnv scratch;
  unsigned long width = 0, tail = 0;
  // The loop searches widths 60–89 and noise lengths k for a stream whose size plus the 64-byte
  // lead block equals the raw 4 × w bytes. The `!width` conditions stop both loops at the first
  // match.
  for (unsigned long w = 60; w < 90 && !width; ++w)
    for (unsigned long k = 0; k < w && !width; ++k) {
      auto probe = NewTestImage(&scratch, w, 1);
      FillImage(probe.get(), [&](unsigned long x, unsigned long) { return x < k ? TestNoise(x, 0, 6) : TestNoise(x, 0, 6) | 0xFF000000ul; });
      std::vector<unsigned char> buffer(CImage::ARLEMaxBytes(w));
      unsigned long size = 0;
      ASSERT_EQ(kErrNone, CImage::ARLECompress(probe.get(), buffer.data(), size));
      if (size + 64 == 4 * w) width = w, tail = k;
    }
  ASSERT_NE(0ul, width) << "no image of that stream length found";
  auto pixel = [&](unsigned long x, unsigned long) { return x < tail ? TestNoise(x, 0, 6) : TestNoise(x, 0, 6) | 0xFF000000ul; };
  unsigned long entry = Store("flipped.res", width, 1, pixel);
  const std::string data = EntryBytes("flipped.res", entry);
  // At that length the entry holds exactly the raw pixel bytes, with no lead block. Each pixel's
  // first word, read big-endian, equals the pixel, and the image still reads back as the original
  // pixels.
  ASSERT_EQ(4 * width, data.size());
  EXPECT_EQ(pixel(0, 0), Be(data, 0));  // A, R, G, B
  long status = -1;
  auto image = Load("flipped.res", status);
  ASSERT_EQ(kErrNone, status);
  EXPECT_EQ(pixel(width - 1, 0), ImageWords(image.get()).back());
  EXPECT_EQ(pixel(0, 0), ImageWords(image.get()).front());
}

// An image resource that was never changed has nothing in its data entry: Update and Preserve
// store its header alone, and the image reads back with its geometry, keeping what its memory
// holds.
TEST_F(ImageResources, AnImageNeverChangedReadsBackFromItsHeaderAlone) {
  struct Case {
    const char* name;
    // Each case stores the image by a different call, so the two paths can be checked against the
    // same expectations.
    bool (*store)(CImage&);
  } cases[] = {
      {"Update", [](CImage& image) { return image.Update(); }},
      {"Preserve", [](CImage& image) { return image.Preserve(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(c.name) + ".res";
    CResourceEnv* env = Open(name);
    ASSERT_TRUE(env->AddResEntry(CImResRef(5l, 0)));
    unsigned long data = 0, header = 0;
    {
      CImage image(CImCreation(env, 3, 2));
      ASSERT_TRUE(image.Subscribe(CImParms(0, CImResRef(5l, 0))));
      image.SetLogicalOrigin(C2iVector(4, 5));
      {
        // The navigator holds the pixels and is destroyed without writing any, so the image is
        // never changed before it is stored.
        CImNavigator navigator(&image);
        ASSERT_TRUE(navigator.IsValid());
      }
      ASSERT_TRUE(c.store(image));
      data = image.SpoolFRef().DataR();
      header = image.SpoolFRef().PersR();
      ASSERT_TRUE(image.Unsubscribe());
    }
    Close(env);
    // The data entry is empty and the header entry is a full 80 bytes. The 3 × 2 image reads back
    // as six zero pixels with its origin.
    EXPECT_EQ("", EntryBytes(name, data));
    ASSERT_EQ(80u, EntryBytes(name, header).size());

    long status = -1;
    auto image = Load(name.c_str(), status);
    ASSERT_EQ(kErrNone, status);
    EXPECT_EQ(3ul, image->Width());
    EXPECT_EQ(2ul, image->Rows());
    EXPECT_EQ(C2iVector(4, 5), image->LogicalOrigin());
    EXPECT_EQ(CPixelWords(6, 0), ImageWords(image.get()));
  }
}

// Damaged forms of a stored image: the data entry (lead block and ARLE stream) and the header
// entry cut at their field boundaries, and header fields at their extremes. Each is refused with
// a status, the image keeps no pixels, and the intact entries read again afterwards.
TEST_F(ImageResources, DamagedEntriesAreRefused) {
  auto pixel = [](unsigned long x, unsigned long y) { return TestNoise(x, y, 7); };
  unsigned long header = 0;
  const unsigned long entry = Store("damaged.res", 9, 4, pixel, &header);
  const std::string good = EntryBytes("damaged.res", entry);
  const std::string goodHeader = EntryBytes("damaged.res", header);
  ASSERT_GT(good.size(), 70u);
  ASSERT_EQ(80u, goodHeader.size());
  // Builds a copy of the good header with the given big-endian values written at the given byte
  // offsets.
  auto headerWith = [&](std::initializer_list<std::pair<size_t, unsigned long>> fields) {
    std::string bytes = goodHeader;
    for (const auto& field : fields) CorvixPutBE32_(&bytes[field.first], field.second);
    return bytes;
  };
  struct Case {
    std::string name;
    unsigned long at;  // the entry patched
    std::string bytes;
    long status;
  };
  // Byte 64 is the first byte of the stream after the lead block, and the bad-group case sets it
  // to zero. The header case appends one byte, making an 81-byte entry. The last case sets bytes
  // per row to 0, so it is derived from width 0x40000000.
  std::vector<Case> cases = {
      {"the lead's tag alone", entry, good.substr(0, 4), kErrInvalidFormat},
      {"shorter than the lead block", entry, std::string("arle", 4) + std::string(50, '\0'), kErrInvalidFormat},
      {"the lead block alone", entry, good.substr(0, 64), kErrInvalidFormat},
      {"not led by arle", entry, std::string("elra", 4) + good.substr(4), kErrInvalidFormat},
      {"stream cut short", entry, good.substr(0, good.size() - 5), kErrInvalidFormat},
      {"stream with a bad group", entry, good.substr(0, 64) + std::string(1, '\0') + good.substr(65),
       kErrInvalidFormat},
      {"header one byte long", header, goodHeader + '\0', kErrInvalidFormat},
      {"width 0", header, headerWith({{12, 0}}), kErrInvalidParameter},
      {"width at its largest", header, headerWith({{12, 0xFFFFFFFFul}}), kErrInvalidParameter},
      {"rows at its largest", header, headerWith({{20, 0xFFFFFFFFul}}), kErrInvalidSize},
      {"width times rows beyond 32 bits", header, headerWith({{12, 0x40000000ul}, {16, 0}}), kErrInvalidSize},
  };
  // Adds the header cut at every 4-byte boundary from 0 to 76 bytes, including an empty entry.
  // Each cut is refused as a format error.
  for (size_t cut = 0; cut < 80; cut += 4) cases.push_back({"header cut at " + std::to_string(cut), header,
                                                             goodHeader.substr(0, cut), kErrInvalidFormat});
  for (const Case& c : cases) {
    ASSERT_EQ(kErrNone, PatchEntry("damaged.res", c.at, c.bytes)) << c.name;
    CResourceEnv* env = Open("damaged.res", CFile::kPermRead);
    {
      CImage image(CImCreation(env, 0, 0));
      long status = 0;
      // A refusal can come at Subscribe, with the status in the resource environment, or when the
      // pixels are held, with the status in SmResult.
      if (!image.Subscribe(CImParms(1, CImResRef(5l, 0)))) {
        status = env->ResResult();
      } else {
        CImNavigator navigator(&image);
        status = navigator.IsValid() ? 0 : image.SmResult();
      }
      EXPECT_EQ(c.status, status) << c.name;
      // A refused entry must leave the image with no pixels allocated.
      EXPECT_FALSE(image.IsAllocated()) << c.name;
    }
    Close(env);
    // Writing the intact entry back means each case damages only one entry at a time.
    ASSERT_EQ(kErrNone, PatchEntry("damaged.res", c.at, c.at == entry ? good : goodHeader)) << c.name;
  }
  long status = -1;
  // The final load shows that restoring the entries leaves the file readable again.
  auto image = Load("damaged.res", status);
  EXPECT_EQ(kErrNone, status);
}

}  // namespace
