/*
 * Checks zCGridNav's pixel conversions between the c1 layouts and single bytes, its channel
 * extraction, its grey weighting and its in-place byte operations. ConvertOne runs one conversion
 * on a single pixel whose destination is pre-filled with 0xEE. The expected bytes therefore show
 * which positions a conversion writes and which it leaves. Further tests check that a copy touches
 * only the block both grids share and keeps to each grid's pitch. They also check that the
 * in-place operations leave row padding alone and undo each other.
 */
#include "components/zPlatformUtils/GridNav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One source pixel with distinct bytes 10, 20, 30, 40 (memory order); the destination starts
// filled with 0xEE so that bytes a copy must leave alone show.
const unsigned char kSource[4] = {10, 20, 30, 40};

// Builds one-pixel source and destination navigators whose pitch equals the pixel size, runs the
// copy and returns the destination bytes.
template <class S, class D>
std::vector<unsigned char> ConvertOne(void (*copy)(const zTNav<S>&, zTNav<D>&)) {
  // zTNav takes a non-const char pointer, so the constant source is copied to a local first.
  unsigned char src[4];
  std::memcpy(src, kSource, 4);
  std::vector<unsigned char> dst(sizeof(D), 0xEE);
  zTNav<S> s(1, 1, (char*)src, sizeof(S));
  zTNav<D> d(1, 1, (char*)dst.data(), sizeof(D));
  copy(s, d);
  return dst;
}

typedef std::vector<unsigned char> Bytes;

TEST(zCGridNav, EveryLayoutPairMovesTheRightBytes) {
  struct Case {
    const char* name;
    Bytes got, want;
  };
  const unsigned char grey = zCGridNav::Grey(30, 20, 10);  // from B 10, G 20, R 30
  // Reading the table: ARGB>RGB drops byte 0 and RGB>ARGB leaves the destination's byte 0 at 0xEE.
  // A>BGRA spreads the grey byte over B, G and R and moves its second byte to alpha, and a plain
  // byte into BGRA gets alpha 255. BGRA>A writes grey, then alpha 40.
  const Case cases[] = {
      {"BGRA>BGRA", ConvertOne<c1BGRA, c1BGRA>(zCGridNav::Copy), {10, 20, 30, 40}},
      {"ARGB>ARGB", ConvertOne<c1ARGB, c1ARGB>(zCGridNav::Copy), {10, 20, 30, 40}},
      {"RGB>RGB", ConvertOne<c1RGB, c1RGB>(zCGridNav::Copy), {10, 20, 30}},
      {"BGR>BGR", ConvertOne<c1BGR, c1BGR>(zCGridNav::Copy), {10, 20, 30}},
      {"ARGB>RGB", ConvertOne<c1ARGB, c1RGB>(zCGridNav::Copy), {20, 30, 40}},
      {"RGB>ARGB", ConvertOne<c1RGB, c1ARGB>(zCGridNav::Copy), {0xEE, 10, 20, 30}},
      {"BGRA>RGB", ConvertOne<c1BGRA, c1RGB>(zCGridNav::Copy), {30, 20, 10}},
      {"RGB>BGRA", ConvertOne<c1RGB, c1BGRA>(zCGridNav::Copy), {30, 20, 10, 0xEE}},
      {"BGRA>ARGB", ConvertOne<c1BGRA, c1ARGB>(zCGridNav::Copy), {40, 30, 20, 10}},
      {"ARGB>BGRA", ConvertOne<c1ARGB, c1BGRA>(zCGridNav::Copy), {40, 30, 20, 10}},
      {"BGR>RGB", ConvertOne<c1BGR, c1RGB>(zCGridNav::Copy), {30, 20, 10}},
      {"RGB>BGR", ConvertOne<c1RGB, c1BGR>(zCGridNav::Copy), {30, 20, 10}},
      {"A>BGRA", ConvertOne<c1A, c1BGRA>(zCGridNav::Copy), {10, 10, 10, 20}},
      {"8>BGRA", ConvertOne<unsigned char, c1BGRA>(zCGridNav::Copy), {10, 10, 10, 255}},
      {"BGRA>A", ConvertOne<c1BGRA, c1A>(zCGridNav::Copy), {grey, 40}},
      {"BGRA>8", ConvertOne<c1BGRA, unsigned char>(zCGridNav::Copy), {grey}},
      {"BGRA B", ConvertOne<c1BGRA, unsigned char>(zCGridNav::CopyB), {10}},
      {"BGRA G", ConvertOne<c1BGRA, unsigned char>(zCGridNav::CopyG), {20}},
      {"BGRA R", ConvertOne<c1BGRA, unsigned char>(zCGridNav::CopyR), {30}},
      {"BGRA A", ConvertOne<c1BGRA, unsigned char>(zCGridNav::CopyA), {40}},
      {"ARGB A", ConvertOne<c1ARGB, unsigned char>(zCGridNav::CopyA), {10}},
      {"ARGB R", ConvertOne<c1ARGB, unsigned char>(zCGridNav::CopyR), {20}},
      {"ARGB G", ConvertOne<c1ARGB, unsigned char>(zCGridNav::CopyG), {30}},
      {"ARGB B", ConvertOne<c1ARGB, unsigned char>(zCGridNav::CopyB), {40}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.name;
}

TEST(zCGridNav, SetAStoresTheLowByteOfTheValue) {
  unsigned char src[3] = {1, 2, 3};
  unsigned char argb[4] = {}, bgra[4] = {};
  zTNav<c1RGB> s(1, 1, (char*)src, 3);
  zTNav<c1ARGB> a(1, 1, (char*)argb, 4);
  zTNav<c1BGRA> b(1, 1, (char*)bgra, 4);
  // 0x1234 keeps only its low byte 0x34; ARGB puts alpha first, BGRA puts it last with R, G and B
  // reversed.
  zCGridNav::CopySetA(s, a, 0x1234);
  zCGridNav::CopySetA(s, b, 0x77);
  EXPECT_EQ(Bytes({0x34, 1, 2, 3}), Bytes(argb, argb + 4));
  EXPECT_EQ(Bytes({3, 2, 1, 0x77}), Bytes(bgra, bgra + 4));
}

TEST(zCGridNav, GreyUsesTheWeightedSum) {
  // R 30, G 20, B 10 weigh to 21, not the plain average 20, while black and white map to
  // themselves.
  EXPECT_EQ(21, zCGridNav::Grey(30, 20, 10));
  EXPECT_EQ(255, zCGridNav::Grey(255, 255, 255));
  EXPECT_EQ(0, zCGridNav::Grey(0, 0, 0));
}

// A 10 x 5 source into a 6 x 8 destination with other pitches: exactly 6 x 5 pixels change.
TEST(zCGridNav, CopyTouchesOnlyTheCommonBlock) {
  // Each row has 8 spare source bytes and 5 spare destination bytes, so a write into padding or
  // past a row would change an 0xEE.
  const unsigned long srcPitch = 10 * 4 + 8, dstPitch = 6 * 3 + 5;
  std::vector<unsigned char> src(srcPitch * 5), dst(dstPitch * 8, 0xEE);
  for (size_t i = 0; i < src.size(); ++i) src[i] = (unsigned char)i;
  zTNav<c1BGRA> s(10, 5, (char*)src.data(), srcPitch);
  zTNav<c1RGB> d(6, 8, (char*)dst.data(), dstPitch);
  zCGridNav::Copy(s, d);
  for (unsigned long r = 0; r < 8; ++r) {
    for (unsigned long x = 0; x < dstPitch; ++x) {
      unsigned char got = dst[r * dstPitch + x];
      // Only the source's 5 rows and the destination's 6 RGB pixels (18 bytes) may change.
      if (r < 5 && x < 18) {
        unsigned long pixel = x / 3, byte = 2 - x % 3;  // R, G, B from bytes 2, 1, 0
        EXPECT_EQ(src[r * srcPitch + pixel * 4 + byte], got) << r << "," << x;
      } else {
        EXPECT_EQ(0xEE, got) << r << "," << x;
      }
    }
  }
}

TEST(zCGridNav, InPlaceWordOperations) {
  struct Case {
    const char* name;
    void (*operation)(zCNav&);
    Bytes want;
  };
  // From bytes 1, 2, 3, 4: RotateLeft8 moves the last byte to the front and RotateRight8 the first
  // to the back. Flip reverses all four, and Swap0and2 exchanges bytes 0 and 2.
  const Case cases[] = {
      {"RotateLeft8", zCGridNav::RotateLeft8, {4, 1, 2, 3}},
      {"RotateRight8", zCGridNav::RotateRight8, {2, 3, 4, 1}},
      {"Flip", zCGridNav::Flip, {4, 3, 2, 1}},
      {"Swap0and2", zCGridNav::Swap0and2, {3, 2, 1, 4}},
  };
  for (const Case& c : cases) {
    // Two rows of one pixel with a pitch of 8: the four bytes between the pixels stay.
    unsigned char data[16] = {1, 2, 3, 4, 9, 9, 9, 9, 1, 2, 3, 4, 9, 9, 9, 9};
    zCNav nav(1, 2, (char*)data, 8);
    c.operation(nav);
    EXPECT_EQ(c.want, Bytes(data, data + 4)) << c.name;
    EXPECT_EQ(c.want, Bytes(data + 8, data + 12)) << c.name;
    EXPECT_EQ(Bytes(4, 9), Bytes(data + 4, data + 8)) << c.name;
  }
}

TEST(zCGridNav, InPlaceOperationsUndoEachOther) {
  unsigned char data[24];
  for (int i = 0; i < 24; ++i) data[i] = (unsigned char)(i * 7 + 1);
  Bytes before(data, data + 24);
  // Three 4-byte pixels per row at pitch 12 cover all 24 bytes, so every byte is compared.
  zCNav nav(3, 2, (char*)data, 12);
  zCGridNav::Flip(nav);
  // Confirms Flip changed something, so that the round trip below is not trivially true.
  EXPECT_NE(before, Bytes(data, data + 24));
  zCGridNav::Flip(nav);
  EXPECT_EQ(before, Bytes(data, data + 24));
  zCGridNav::RotateLeft8(nav);
  zCGridNav::RotateRight8(nav);
  EXPECT_EQ(before, Bytes(data, data + 24));
  zCGridNav::Swap0and2(nav);
  zCGridNav::Swap0and2(nav);
  EXPECT_EQ(before, Bytes(data, data + 24));
}

}  // namespace
