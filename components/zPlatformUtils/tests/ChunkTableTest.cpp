/*
 * Checks a table that packs variable-length chunks back to back in one buffer, each led by a
 * two-byte length word that counts itself. Tests grow it with one- or two-part data and walk it
 * with a scanner between BeginScan and EndScan. They index it with GetEntry and check that the
 * constructor's reserve is added on growth. They also check that RemoveAll keeps or frees the
 * buffer by its flag, and that chunks too long for the word are refused with the table unchanged.
 */
#include "components/zPlatformUtils/ChunkTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads with memcpy because a chunk of odd size leaves the next length word at an odd address.
uint16_t LengthWord(const char* p) {
  uint16_t word;
  std::memcpy(&word, p, 2);
  return word;
}

TEST(zCChunkTable, ChunksLieBackToBackWithTheirLengthWords) {
  zCChunkTable table(0, 0);
  zCChunkScanner scanner;
  // An empty table has nothing to scan, so BeginScan answers 0.
  EXPECT_EQ(0, table.BeginScan(scanner));
  ASSERT_EQ(1, table.Grow((char*)"abcde", 5));
  // 5 data bytes plus the word's own 2 give 7.
  EXPECT_EQ(7, LengthWord(table.GetMem()));
  EXPECT_EQ(0, std::memcmp(table.GetMem() + 2, "abcde", 5));
}

TEST(zCChunkTable, ScanAndIndexReachEveryChunk) {
  zCChunkTable table(0, 16);
  std::string ten = "0123456789";
  ASSERT_EQ(1, table.Grow((char*)ten.data(), 10));
  // A null, zero-length part still adds a chunk of just its 2-byte word.
  ASSERT_EQ(1, table.Grow(nullptr, 0));
  ASSERT_EQ(1, table.Grow((char*)"xy", 2, (char*)"z", 1));  // one chunk of both parts
  EXPECT_EQ(3ul, table.Used());

  zCChunkScanner scanner;
  ASSERT_EQ(1, table.BeginScan(scanner));
  EXPECT_TRUE(table.Scanning());
  std::vector<char*> seen;
  while (char* data = table.Next(scanner)) seen.push_back(data);
  table.EndScan(scanner);
  EXPECT_FALSE(table.Scanning());
  ASSERT_EQ(3u, seen.size());
  EXPECT_EQ(0, std::memcmp(seen[0], ten.data(), 10));
  EXPECT_EQ(0, std::memcmp(seen[2], "xyz", 3));
  EXPECT_EQ(5, LengthWord(seen[2] - 2));
  for (unsigned long i = 0; i < 3; ++i) EXPECT_EQ(seen[i], table.GetEntry(i)) << i;
  // Chunk 0 takes 2 + 10 = 12 bytes and the empty chunk 2, then the third chunk's data follows its
  // own word: 16.
  EXPECT_EQ(table.GetMem() + 12 + 2 + 2, table.GetEntry(2));
}

TEST(zCChunkTable, GrowthReservesTheExpansionAndRemoveAllKeepsOrFreesTheBuffer) {
  zCChunkTable table(0, 2048);
  ASSERT_EQ(1, table.Grow((char*)"abc", 3));
  // The reserve of 2048 is added to the 5 bytes the chunk needs.
  EXPECT_EQ(5ul + 2048, table.Size());
  char* buffer = table.GetMem();
  table.RemoveAll(0);
  EXPECT_EQ(0ul, table.Used());
  ASSERT_EQ(1, table.Grow((char*)"q", 1));
  EXPECT_EQ(buffer, table.GetMem());  // written at offset 0 again, no resize
  EXPECT_EQ(3, LengthWord(table.GetMem()));
  EXPECT_EQ(5ul + 2048, table.Size());
  table.RemoveAll(1);
  EXPECT_EQ(0ul, table.Size());
  EXPECT_EQ(nullptr, table.GetMem());
}

// The length word holds at most 65,535, its own two bytes included.
TEST(zCChunkTable, ChunksAboveTheLengthWordAreRefused) {
  std::vector<char> data(70000, 'd');
  zCChunkTable table(0, 0);
  // 65534 + 2 = 65536 overflows the word, whether in one part or split over two.
  EXPECT_EQ(0, table.Grow(data.data(), 65534));
  EXPECT_EQ(0, table.Grow(data.data(), 65000, data.data(), 534));
  EXPECT_EQ(0ul, table.Used());
  EXPECT_EQ(0ul, table.Size());
  // 65000 + 533 + 2 = 65535, the largest length the word holds.
  ASSERT_EQ(1, table.Grow(data.data(), 65000, data.data(), 533));
  EXPECT_EQ(65535, LengthWord(table.GetMem()));
  ASSERT_EQ(1, table.Grow((char*)"after", 5));
  EXPECT_EQ(0, std::memcmp(table.GetEntry(1), "after", 5));
}

}  // namespace
