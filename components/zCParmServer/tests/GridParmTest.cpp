/*
 * Tests the grid parameter holder and the core-image grid parameter. A buffer parameter with any
 * plane layout checks that the holder shows each layout in the asked byte order and writes the
 * consumer's bytes back on release. The image parameter is checked for which requests it accepts,
 * for lending the image's own memory during a hold, and for giving back the image's origin, active
 * area and pixel bytes when the hold ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "components/zCParmServer/zCGridCImage.h"
#include "components/zCParmServer/zCGridParmHolder.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// A grid parameter over a buffer of the test, with any plane layout.
class BufferParm : public zCGridParm {
 public:
  BufferParm(const Bytes& pixels, unsigned long bytesPerPixel, const zCGridParm::SDescriptor& layout)
      : memory(pixels), pixelBytes(bytesPerPixel), layout(layout) {}
  unsigned char IsValid() override { return 1; }
  unsigned char IsReadOnly() override { return readOnly; }
  long ParmDataType() override { return 0; }
  char* GetParmData() override { return nullptr; }
  long GetImageInfo(SDescriptor& d) override {
    d = layout;
    return 0;
  }
  long RequestImage(const SDescriptor&) override { return 0; }
  // Points at the area's first pixel, each row being width pixels of pixelBytes; holds and
  // releases let the tests check that each hold is given back once.
  long HoldArea(const SDescriptor& d, char*& data, unsigned long& rowBytes) override {
    rowBytes = pixelBytes * static_cast<unsigned long>(layout.width);
    data = reinterpret_cast<char*>(memory.data()) + d.area.top * rowBytes + d.area.left * pixelBytes;
    ++holds;
    return 0;
  }
  long ReleaseArea(unsigned char) override {
    ++releases;
    return 0;
  }

  // A copy of the delivered bytes; the holder's conversion back on release lands here and is
  // compared with the case's back.
  Bytes memory;
  unsigned long pixelBytes;
  SDescriptor layout;
  unsigned char readOnly = 0;
  int holds = 0, releases = 0;
};

// One pixel whose planes follow the arguments: the cases use leading 1 for a byte before the
// colour, colour 3 for three colour bytes (0 for none, which with leading 1 is grey), and
// transparency 1 for a byte behind them.
zCGridParm::SDescriptor Layout(unsigned short leading, unsigned short colour, unsigned short transparency) {
  zCGridParm::SDescriptor d = zCGridParm::SDescriptor();
  d.width = 1;
  d.height = 1;
  d.bounds = d.area = CiRect(0, 0, 1, 1);
  d.planes[zCGridParm::kSlotLeading] = {kPlane8, leading, leading};
  d.planes[zCGridParm::kSlotColourFirst] = {kPlanesRGB, colour, 0};
  d.planes[zCGridParm::kSlotColourEnd] = {kPlanesRGB, colour, colour};
  d.planes[zCGridParm::kSlotTransparency] = {kPlane8, transparency, transparency};
  return d;
}

TEST(zCGridParmHolder, ConvertsEachLayoutToTheAskedOrderAndBack) {
  struct Case {
    const char* what;
    zCGridParm::SDescriptor layout;
    unsigned long order;
    Bytes delivered;
    Bytes seen;
    Bytes written;  // by the consumer, 4 bytes in the asked order; empty: nothing written
    Bytes back;     // what the parameter holds after the release
    unsigned char readOnly;
  };
  // Example, RGB as BGRA: the delivered 10, 20, 30 are seen as 30, 20, 10 with an opaque 255
  // added, and the consumer's 1, 2, 3, 4 come back as 3, 2, 1 with the alpha dropped. In the XRGB
  // cases the leading byte shows as the alpha; order 0 shows the bytes as delivered.
  const Case cases[] = {
      {"RGB as BGRA", Layout(0, 3, 0), kOrderBGRA, {10, 20, 30}, {30, 20, 10, 255}, {1, 2, 3, 4}, {3, 2, 1}, 0},
      {"RGB as ARGB", Layout(0, 3, 0), kOrderARGB, {10, 20, 30}, {255, 10, 20, 30}, {9, 1, 2, 3}, {1, 2, 3}, 0},
      {"read-only RGB", Layout(0, 3, 0), kOrderBGRA, {10, 20, 30}, {30, 20, 10, 255}, {1, 2, 3, 4}, {10, 20, 30}, 1},
      {"grey", Layout(1, 0, 0), kOrderARGB, {40}, {40, 40, 40, 255}, {10, 20, 30, 0}, {21}, 0},
      {"grey and alpha", Layout(1, 0, 1), kOrderBGRA, {40, 7}, {40, 40, 40, 7}, {10, 20, 30, 77}, {21, 77}, 0},
      {"XRGB as BGRA", Layout(1, 3, 0), kOrderBGRA, {1, 2, 3, 4}, {4, 3, 2, 1}, {}, {1, 2, 3, 4}, 0},
      {"RGBT as ARGB", Layout(0, 3, 1), kOrderARGB, {1, 2, 3, 4}, {4, 1, 2, 3}, {}, {1, 2, 3, 4}, 0},
      {"RGBT as BGRA", Layout(0, 3, 1), kOrderBGRA, {1, 2, 3, 4}, {3, 2, 1, 4}, {5, 6, 7, 8}, {7, 6, 5, 8}, 0},
      {"XRGB as ARGB", Layout(1, 3, 0), kOrderARGB, {1, 2, 3, 4}, {1, 2, 3, 4}, {}, {1, 2, 3, 4}, 0},
      {"RGB as delivered", Layout(0, 3, 0), 0, {10, 20, 30}, {10, 20, 30}, {}, {10, 20, 30}, 0},
  };
  for (const Case& c : cases) {
    // The buffer holds a single pixel, so its size is the bytes per pixel.
    BufferParm parm(c.delivered, static_cast<unsigned long>(c.delivered.size()), c.layout);
    parm.readOnly = c.readOnly;
    {
      zCGridParmHolder holder;
      ASSERT_EQ(kErrNone, holder.Setup(&parm)) << c.what;
      holder.SDescriptor().pixelOrder = c.order;
      ASSERT_EQ(kErrNone, holder.HoldArea()) << c.what;
      EXPECT_EQ(1, holder.Held());
      unsigned char* data = reinterpret_cast<unsigned char*>(holder.GridData());
      EXPECT_EQ(c.seen, Bytes(data, data + c.seen.size())) << c.what;
      for (size_t i = 0; i < c.written.size(); ++i) data[i] = c.written[i];
      if (!c.written.empty()) {  // the others are released by the holder's end
        EXPECT_EQ(kErrNone, holder.ReleaseArea(1));
        EXPECT_EQ(0, holder.Held());
      }
    }
    // Checked once the holder's scope has ended, so its end has released. A read-only parameter
    // keeps its bytes although the consumer wrote, yet is still released exactly once.
    EXPECT_EQ(c.back, parm.memory) << c.what;
    EXPECT_EQ(1, parm.releases) << c.what;
  }
}

TEST(zCGridParmHolder, StartsClearedAndWithoutParameterHoldsNothing) {
  zCGridParmHolder holder;
  EXPECT_EQ(nullptr, holder.GridParm());
  EXPECT_EQ(nullptr, holder.GridData());
  EXPECT_EQ(0ul, holder.SDescriptor().pixelOrder);
  EXPECT_EQ(0ul, holder.SDescriptor().BytesPerPixel());
  // Without a parameter nothing can be held, while a release with nothing held still succeeds.
  EXPECT_EQ(kErrNotFound, holder.HoldArea());
  EXPECT_EQ(kErrNone, holder.ReleaseArea(1));
}

class GridCImage : public ::testing::Test {
 protected:
  void SetUp() override {
    image = new CImage(CImCreation(nullptr, kWidth, kHeight));
    ASSERT_NE(nullptr, image);
    ASSERT_TRUE(image->Hold());
    CImVector* pixels = reinterpret_cast<CImVector*>(image->Get());
    // Each pixel's word carries its index in the low bits, so the word of pixel 9 (row 1, column 3
    // at width 6) tells where a hold points and whether it came back unchanged.
    for (unsigned long i = 0; i < kWidth * kHeight; ++i) pixels[i] = CImVector(0x40000000ul | i);
    image->Release(1, 0);
    parm.SetImage(image, 1);
  }
  static const unsigned long kWidth = 6, kHeight = 4;
  CImage* image = nullptr;
  zCGridCImage parm;
};

TEST_F(GridCImage, AcceptsAreasInsideTheImageAndOnlyTheDescribedPlanes) {
  zCGridParm::SDescriptor info;
  ASSERT_EQ(kErrNone, parm.GetImageInfo(info));
  EXPECT_EQ(6, info.width);
  EXPECT_EQ(4, info.height);
  EXPECT_EQ(4ul, info.BytesPerPixel());
  struct Case {
    const char* what;
    CiRect area;
    int slot;  // a slot to change, -1 none
    unsigned long order;
    long status;
  };
  // Areas are CiRect(top, left, bottom, right), as the data pointers in the next tests show;
  // bottom may reach the height and right the width, but not pass them.
  const Case cases[] = {
      {"whole", CiRect(0, 0, 4, 6), -1, 0, 0},
      {"one row more", CiRect(0, 0, 5, 6), -1, 0, kErrInvalidSize},
      {"one column more", CiRect(0, 0, 4, 7), -1, 0, kErrInvalidSize},
      {"before the image", CiRect(-1, 0, 2, 2), -1, 0, kErrInvalidSize},
      {"inverted", CiRect(3, 3, 1, 1), -1, 0, kErrInvalidSize},
      {"inner with an order", CiRect(1, 2, 3, 4), -1, kOrderARGB, 0},
      {"leading plane", CiRect(0, 0, 4, 6), zCGridParm::kSlotLeading, 0, kErrInvalidFormat},
      {"colour planes", CiRect(0, 0, 4, 6), zCGridParm::kSlotColourEnd, 0, kErrInvalidFormat},
      {"no transparency", CiRect(0, 0, 4, 6), zCGridParm::kSlotTransparency, 0, kErrInvalidFormat},
  };
  for (const Case& c : cases) {
    zCGridParm::SDescriptor d = info;
    d.area = c.area;
    d.pixelOrder = c.order;
    // Flipping the used flag of any slot the image describes makes the request differ from the
    // image's planes, which is refused.
    if (c.slot >= 0) d.planes[c.slot].used ^= 1;
    EXPECT_EQ(c.status, parm.RequestImage(d)) << c.what;
  }
  // A parameter without an image refuses both calls but still reports itself valid.
  zCGridCImage empty;
  EXPECT_EQ(kErrNotFound, empty.GetImageInfo(info));
  EXPECT_EQ(kErrNotFound, empty.RequestImage(info));
  EXPECT_EQ(1, empty.IsValid());
}

TEST_F(GridCImage, HoldLendsTheImagesOwnMemoryOnceAndGivesOriginAndAreaBack) {
  image->SetLogicalOrigin(C2iVector(5, 7));
  image->SetActiveArea(CiRect(1, 1, 3, 3));
  zCGridParm::SDescriptor d;
  parm.GetImageInfo(d);
  d.area = CiRect(1, 2, 3, 5);
  char* data = nullptr;
  unsigned long rowBytes = 0;
  ASSERT_EQ(kErrNone, parm.HoldArea(d, data, rowBytes));
  // One row of 24 bytes plus two pixels of 4 bytes into the image's own memory.
  EXPECT_EQ(image->Get() + 1 * 24 + 2 * 4, data);
  EXPECT_EQ(24ul, rowBytes);
  // While held, the image's logical origin is zeroed and its active area is the held area.
  EXPECT_EQ(C2iVector(0, 0), image->LogicalOrigin());
  EXPECT_EQ(CiRect(1, 2, 3, 5), image->ActiveArea());
  // A second hold while the first is out is refused.
  EXPECT_EQ(kErrInUse, parm.HoldArea(d, data, rowBytes));

  // The release puts back the origin and active area set before the hold.
  EXPECT_EQ(kErrNone, parm.ReleaseArea(0));
  EXPECT_EQ(C2iVector(5, 7), image->LogicalOrigin());
  EXPECT_EQ(CiRect(1, 1, 3, 3), image->ActiveArea());
  EXPECT_EQ(1, image->IsDirty());
  // A second release with nothing held succeeds, and the image's hold count is back to 0.
  EXPECT_EQ(kErrNone, parm.ReleaseArea(0));
  EXPECT_EQ(0ul, image->HoldCount());
}

TEST_F(GridCImage, HoldersSeeTheImageInEitherOrderAndGiveItBackUnchanged) {
  const unsigned long pixel = 0x40000000ul | 9;  // row 1, column 3
  const unsigned char bgra[4] = {9, 0, 0, 0x40};
  const unsigned char argb[4] = {0x40, 0, 0, 9};
  struct Case {
    unsigned long order;
    const unsigned char* seen;
  };
  // Order 0 gives the image's own byte order, the same bytes as kOrderBGRA: the word's low byte
  // first.
  const Case cases[] = {{kOrderBGRA, bgra}, {kOrderARGB, argb}, {0, bgra}};
  for (const Case& c : cases) {
    {
      zCGridParmHolder holder;
      ASSERT_EQ(kErrNone, holder.Setup(&parm));
      holder.SDescriptor().area = CiRect(1, 3, 2, 4);
      holder.SDescriptor().pixelOrder = c.order;
      ASSERT_EQ(kErrNone, holder.HoldArea());
      // Even for kOrderARGB the data is the image's memory, so the conversion happens in place;
      // the word check below shows it is undone when the holder ends.
      EXPECT_EQ(image->Get() + 24 + 12, holder.GridData());  // lent, not copied
      EXPECT_EQ(Bytes(c.seen, c.seen + 4), Bytes(holder.GridData(), holder.GridData() + 4)) << c.order;
    }
    // The holder's scope has ended, so the image can be held again to read pixel 9's word.
    ASSERT_TRUE(image->Hold());
    EXPECT_EQ(pixel, reinterpret_cast<CImVector*>(image->Get())[9].Word) << c.order;
    image->Release(0, 0);
  }
}

}  // namespace
