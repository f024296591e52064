/*
 * Exercises CMemBlock, a pool allocation made of a prologue followed by data, and the cursors
 * CScanner and CNavigator that walk it in fixed-size units. On the block, a name ending in an
 * underscore covers the whole allocation and a plain name covers only the data. A failed
 * allocation, resize or swap leaves the block as it was, and sizes whose 32-bit sum or product
 * wraps are refused. Cursors either wrap an index around the unit count, clamp it (underscore) or
 * apply it unchecked (_f), and each one counts itself on its block.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/memory/Scanner.h"

namespace {

class MemBlockTest : public ::testing::Test {
 protected:
  CMemPool pool{1ul << 20, nullptr, 0};

  // Byte i of the whole allocation becomes i + 1, so the first data byte after a p-byte prologue
  // reads p + 1, which later tests check.
  static void FillPattern(CMemBlock& block) {
    for (unsigned long i = 0; i < block.Size_(); ++i) block.Get_()[i] = char(i + 1);
  }
  static bool AllZero(const char* p, unsigned long n) {
    for (unsigned long i = 0; i < n; ++i)
      if (p[i]) return false;
    return true;
  }
};

}  // namespace

// --- CMemBlock ---

TEST_F(MemBlockTest, ConstructionLaysThePrologueInFrontOfZeroedData) {
  // A data size of 40 behind a 16-byte prologue makes a 56-byte allocation, all of it zeroed.
  CMemBlock block(40, &pool, 16);
  ASSERT_TRUE(block.IsValid());
  EXPECT_EQ(&pool, block.Pool());
  EXPECT_EQ(40ul, block.Size());
  EXPECT_EQ(56ul, block.Size_());
  EXPECT_EQ(16ul, block.Prologue_());
  EXPECT_EQ(block.Get_() + 16, block.Get());
  EXPECT_TRUE(AllZero(block.Get_(), 56));
}

TEST_F(MemBlockTest, BlocksThatCannotOrMustNotAllocateStayEmpty) {
  CMemPool small(100, nullptr, 0);
  // A fourth argument of 1 skips allocation, and the others fail for a size over the 100-byte pool
  // or for a null pool. All three report a null pool as well as null memory.
  CMemBlock notAllocated(40, &pool, 8, 1);
  CMemBlock tooLarge(200, &small, 0);
  CMemBlock noPool(40, nullptr, 0);
  for (CMemBlock* block : {&notAllocated, &tooLarge, &noPool}) {
    EXPECT_FALSE(block->IsValid());
    EXPECT_EQ(nullptr, block->Pool());
    EXPECT_EQ(nullptr, block->Get_());
    EXPECT_EQ(0ul, block->Size_());
    EXPECT_EQ(0ul, block->Size());
  }
}

// A pool as large as 32 bits allow would hand out the short block that a wrapped size asks for.
TEST_F(MemBlockTest, SizesThatWrapIn32BitsAreRefused) {
  CMemPool huge(0xFFFFFFFFul, nullptr, 0);
  // 0xFFFFFFF0 data bytes plus a 0x20 prologue is 0x100000010, which would wrap to 0x10.
  CMemBlock wrappedSum(0xFFFFFFF0ul, &huge, 0x20);
  EXPECT_FALSE(wrappedSum.IsValid());
  EXPECT_EQ(0ul, wrappedSum.Size_());

  CMemBlockT<uint64_t> wrappedProduct(&huge, 0x20000001ul);
  EXPECT_FALSE(wrappedProduct.IsValid());
  EXPECT_EQ(0ul, wrappedProduct.Size());

  CMemBlock block(8, &huge, 16);
  FillPattern(block);
  // The 16-byte prologue added to 0xFFFFFFF8 also wraps, so the resize answers 0 and the data
  // still starts with 17.
  EXPECT_EQ(0, block.Resize(0xFFFFFFF8ul, 1));
  EXPECT_EQ(8ul, block.Size());
  EXPECT_EQ(24ul, block.Size_());
  EXPECT_EQ(char(17), block.Get()[0]);
}

TEST_F(MemBlockTest, EmptyDataWithoutPrologueHoldsTheZeroSizeMarker) {
  // Zero bytes with no prologue take the pool's zero-size marker instead of memory, yet the block
  // counts as valid and resizes like any other.
  CMemBlock block(0, &pool, 0);
  EXPECT_TRUE(block.IsValid());
  EXPECT_EQ(CMemPool::kZeroSizeMarker, static_cast<void*>(block.Get_()));
  EXPECT_EQ(0ul, block.Size());
  ASSERT_EQ(1, block.Resize(12, 1));
  EXPECT_EQ(12ul, block.Size());
  EXPECT_TRUE(AllZero(block.Get(), 12));
}

TEST_F(MemBlockTest, CopiesAreSeparateAllocationsWithEqualContents) {
  CMemBlock source(24, &pool, 8);
  FillPattern(source);

  CMemBlock copy(source);
  ASSERT_TRUE(copy.IsValid());
  // The copy gets its own allocation with the same prologue and sizes, so writes through it leave
  // the source alone.
  EXPECT_NE(source.Get_(), copy.Get_());
  EXPECT_EQ(8ul, copy.Prologue_());
  EXPECT_EQ(0, copy.Compare(source));
  EXPECT_EQ(0, copy.Compare_(source));

  copy.Get()[0] = 99;
  EXPECT_NE(99, source.Get()[0]);

  CMemBlock assigned(4, &pool, 0);
  assigned = source;
  // The 4-byte block takes the source's 24 data bytes and 8-byte prologue, 32 in all.
  EXPECT_EQ(32ul, assigned.Size_());
  EXPECT_EQ(0, assigned.Compare_(source));
  char* before = assigned.Get_();
  CMemBlock& self = assigned;
  assigned = self;
  EXPECT_EQ(before, assigned.Get_());

  CMemBlock empty(0, nullptr, 0);
  CMemBlock copyOfEmpty(empty);
  EXPECT_FALSE(copyOfEmpty.IsValid());
}

TEST_F(MemBlockTest, CopyAndCompareUseTheShorterExtent) {
  CMemBlock a(8, &pool, 4);
  CMemBlock b(6, &pool, 0);
  FillPattern(a);
  // Copy moves only as many bytes as the smaller data area holds: 6 of a's 8.
  EXPECT_EQ(6ul, b.Copy(a));
  EXPECT_EQ(0, std::memcmp(b.Get(), a.Get(), 6));
  EXPECT_EQ(0, b.Compare(a));
  b.Get()[5] = 0;
  // Byte 5 of a's data holds 4 + 5 + 1 = 10 from the pattern, so b with 0 there compares lower,
  // and swapping the order flips the sign.
  EXPECT_EQ(-1, b.Compare(a));
  EXPECT_EQ(1, a.Compare(b));

  CMemBlock c(20, &pool, 0);
  // Copy_ works between whole allocations, so all 12 of a's prologue and data bytes land at the
  // start of c's 20.
  EXPECT_EQ(12ul, c.Copy_(a));
  EXPECT_EQ(0, std::memcmp(c.Get(), a.Get_(), 12));
  EXPECT_EQ(0, c.Compare_(a));
}

TEST_F(MemBlockTest, SwapExchangesTheMemory) {
  CMemBlock a(8, &pool, 4);
  CMemBlock b(16, &pool, 0);
  char* aBase = a.Get_();
  char* bBase = b.Get_();
  ASSERT_EQ(1, a.Swap(b));
  EXPECT_EQ(bBase, a.Get_());
  EXPECT_EQ(16ul, a.Size());
  EXPECT_EQ(0ul, a.Prologue_());
  EXPECT_EQ(aBase, b.Get_());
  EXPECT_EQ(8ul, b.Size());
  EXPECT_EQ(4ul, b.Prologue_());
}

// The allocated flags stay with the objects: a swap with an empty block would leak the memory.
TEST_F(MemBlockTest, SwapWithAnEmptyBlockIsRefused) {
  CMemBlock full(8, &pool, 0);
  CMemBlock empty(8, &pool, 0, 1);
  char* base = full.Get_();
  // The swap answers 0 and both blocks keep what they had.
  EXPECT_EQ(0, full.Swap(empty));
  EXPECT_EQ(base, full.Get_());
  EXPECT_EQ(nullptr, empty.Get_());
}

TEST_F(MemBlockTest, ResizeKeepsOrClearsAsAsked) {
  struct Case {
    const char* name;
    unsigned long newSize;
    unsigned char keep;
    unsigned long keptDataBytes;  // data bytes that must still hold the old pattern
  };
  // Keeping preserves the first min(16, new size) data bytes and clearing preserves none. Bytes
  // past what is kept read 0, as bytes 16 to 39 do in grow, keep.
  const Case cases[] = {
      {"same size, keep", 16, 1, 16}, {"same size, clear", 16, 0, 0}, {"grow, keep", 40, 1, 16},
      {"grow, clear", 40, 0, 0},      {"shrink, keep", 6, 1, 6},       {"shrink, clear", 6, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMemBlock block(16, &pool, 8);
    FillPattern(block);
    CMemBlock original(block);
    ASSERT_EQ(1, block.Resize(c.newSize, c.keep));
    EXPECT_EQ(c.newSize, block.Size());
    EXPECT_EQ(8ul, block.Prologue_());
    EXPECT_EQ(0, std::memcmp(block.Get_(), original.Get_(), 8)) << "the prologue survives";
    EXPECT_EQ(0, std::memcmp(block.Get(), original.Get(), c.keptDataBytes));
    EXPECT_TRUE(AllZero(block.Get() + c.keptDataBytes, c.newSize - c.keptDataBytes));
  }
}

TEST_F(MemBlockTest, ResizeThatThePoolCannotServeLeavesTheBlockAsItWas) {
  CMemPool small(100, nullptr, 0);
  CMemBlock block(40, &small, 4);
  FillPattern(block);
  char* base = block.Get_();
  // A 204-byte total exceeds the 100-byte pool, so the resize answers 0 and the block keeps its
  // memory, size and pattern, whose first data byte is 4 + 1.
  EXPECT_EQ(0, block.Resize(200, 1));
  EXPECT_EQ(base, block.Get_());
  EXPECT_EQ(40ul, block.Size());
  EXPECT_EQ(char(5), block.Get()[0]);

  CMemBlock empty(8, &pool, 0, 1);
  EXPECT_EQ(1, empty.Resize(0, 0)) << "the same size needs no pool";
  EXPECT_EQ(0, empty.Resize(16, 1)) << "an empty block has no pool to ask";
}

TEST_F(MemBlockTest, DetachAndAttachHandTheAllocationOver) {
  CMemBlock block(24, &pool, 8);
  FillPattern(block);
  char* base;
  unsigned long size;
  CMemPool* from;
  // Detach hands out the base, the whole 32-byte size and the pool, and leaves the block empty.
  // Attach then adopts that memory as data with no prologue.
  block.Detach(base, size, from);
  EXPECT_FALSE(block.IsValid());
  EXPECT_EQ(nullptr, block.Get_());
  EXPECT_EQ(32ul, size);
  EXPECT_EQ(&pool, from);

  CMemBlock adopter(0, &pool, 0, 1);
  adopter.Attach(base, size, from);
  EXPECT_TRUE(adopter.IsValid());
  EXPECT_EQ(base, adopter.Get());
  EXPECT_EQ(0ul, adopter.Prologue_());
  EXPECT_EQ(32ul, adopter.Size());

  char* data;
  unsigned long dataSize, total;
  adopter.Detach_(data, dataSize, base, total, from);
  CMemBlock withPrologue(0, &pool, 0, 1);
  // Attach_ takes data and base apart, so a data pointer 8 bytes past the base restores the 8-byte
  // prologue and the first data byte 9.
  withPrologue.Attach_(base + 8, 24, base, 32, from);
  EXPECT_EQ(8ul, withPrologue.Prologue_());
  EXPECT_EQ(char(9), withPrologue.Get()[0]);
}

TEST_F(MemBlockTest, FillsCoverTheDataOrTheWholeAllocation) {
  CMemBlock block(7, &pool, 4);
  block.Set(0xAB);
  EXPECT_TRUE(AllZero(block.Get_(), 4));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(char(0xAB), block.Get()[i]);

  block.Zero();
  block.Set32(0x01020304ul);  // one whole word; the last 3 bytes stay
  unsigned long word;
  std::memcpy(&word, block.Get(), 4);
  EXPECT_EQ(0x01020304ul, word);
  EXPECT_TRUE(AllZero(block.Get() + 4, 3));

  block.Set_(0x11);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(char(0x11), block.Get_()[i]);
  block.Zero_();
  EXPECT_TRUE(AllZero(block.Get_(), 11));
  // Over 11 bytes Set32_ writes two whole words, bytes 0 to 7, and leaves byte 8.
  block.Set32_(0xFFFFFFFFul);
  EXPECT_EQ(char(0xFF), block.Get_()[7]);
  EXPECT_EQ(0, block.Get_()[8]);
}

// --- CScanner and CNavigator ---

TEST_F(MemBlockTest, ScannerMapsIndicesByWrappingAndClamping) {
  CMemBlock block(40, &pool, 0);
  CScanner scanner(&block, 4);
  ASSERT_EQ(10ul, scanner.Total());
  // 40 bytes in 4-byte units make 10 units, with 9 the highest index.
  ASSERT_EQ(9ul, scanner.Limit());
  struct Case {
    long index;
    unsigned long wrapped, clamped;
  };
  // Map wraps modulo 10, so -1 gives 9 and -23 gives 7. Map_ clamps into 0 to 9, so 23 gives 9 and
  // -11 gives 0.
  const Case cases[] = {{0, 0, 0},  {9, 9, 9},  {-1, 9, 0},  {10, 0, 9},  {-10, 0, 0},
                        {23, 3, 9}, {-11, 9, 0}, {-23, 7, 0}, {0x7FFFFFFF, 7, 9}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.wrapped, scanner.Map(c.index)) << c.index;
    EXPECT_EQ(c.clamped, scanner.Map_(c.index)) << c.index;
  }
}

TEST_F(MemBlockTest, ScannerStepsWrapOrStopAtTheEdges) {
  CMemBlock block(40, &pool, 0);
  CScanner scanner(&block, 4);
  scanner.GoAbs(9);
  // At the last unit Right wraps to 0 and answers 0. The underscore steps stop at the edge and
  // answer 0 there, and a step that needs neither answers 1.
  EXPECT_EQ(0, scanner.Right());
  EXPECT_EQ(0ul, scanner.Pos());
  EXPECT_EQ(0, scanner.Left());
  EXPECT_EQ(9ul, scanner.Pos());
  EXPECT_EQ(0, scanner.Right_());
  EXPECT_EQ(9ul, scanner.Pos());
  EXPECT_EQ(1, scanner.Left_());
  EXPECT_EQ(8ul, scanner.Pos());
  EXPECT_EQ(1, scanner.Right());
  scanner.Home();
  EXPECT_EQ(0, scanner.Left_());
  EXPECT_EQ(0ul, scanner.Pos());

  scanner.GoAbs(25);
  EXPECT_EQ(9ul, scanner.Pos());
  scanner.GoRel(3);
  // GoAbs clamped 25 to 9. GoRel wraps 9 + 3 to 2, GoRel_ clamps 2 - 5 to 0, and GoRel_f moves by
  // 4 without a check.
  EXPECT_EQ(2ul, scanner.Pos());
  scanner.GoRel_(-5);
  EXPECT_EQ(0ul, scanner.Pos());
  scanner.GoRel_f(4);
  EXPECT_EQ(4ul, scanner.Pos());
  EXPECT_EQ(block.Get() + 16, scanner.At());
  EXPECT_EQ(block.Get() + 36, scanner.AtRel(-5));
  EXPECT_EQ(block.Get(), scanner.AtRel_(-5));
  EXPECT_EQ(block.Get() - 4, scanner.AtRel_f(-5));
  EXPECT_EQ(block.Get() + 28, scanner.AtAbs(7));
  scanner.End();
  EXPECT_EQ(9ul, scanner.Pos());

  char parallel[40];
  EXPECT_EQ(parallel + 36, scanner.At(parallel));
  EXPECT_EQ(parallel + 0, scanner.AtRel(1, parallel));
  EXPECT_EQ(parallel + 36, scanner.AtRel_(1, parallel));
  EXPECT_EQ(parallel + 8, scanner.AtAbs(2, parallel));
}

TEST_F(MemBlockTest, ScannerOverARangeStartsAtItsLowUnit) {
  CMemBlock block(40, &pool, 0);
  CiRange range(2, 5);
  // Over units 2 up to but not including 5, the cursor starts 8 bytes in and spans 3 units, so
  // index -1 wraps to 2.
  CScanner scanner(&block, 4, &range);
  EXPECT_TRUE(scanner.IsValid());
  EXPECT_EQ(block.Get() + 8, scanner.B_());
  EXPECT_EQ(3ul, scanner.Total());
  EXPECT_EQ(12ul, scanner.TotalBytes());
  EXPECT_EQ(2ul, scanner.Map(-1));
}

// Wrapping and clamping over nothing answer unit 0 and never divide.
TEST_F(MemBlockTest, CursorsOverEmptyExtentsStayAtZero) {
  CMemBlock block(40, &pool, 0);
  CiRange emptyRange(3, 3);
  CiRange invertedRange(5, 2);
  for (const CiRange* range : {&emptyRange, &invertedRange}) {
    CScanner scanner(&block, 4, range);
    EXPECT_EQ(0ul, scanner.Total());
    EXPECT_EQ(0ul, scanner.Map(7));
    EXPECT_EQ(0ul, scanner.Map_(-7));
    EXPECT_EQ(0ul, scanner.Offset(-1));
    EXPECT_EQ(0, scanner.Right());
    EXPECT_EQ(0, scanner.Left());
    EXPECT_EQ(0, scanner.Right_());
    scanner.End();
    scanner.GoAbs(5);
    EXPECT_EQ(0ul, scanner.Pos());
  }
  CScanner zeroUnitSize(&block, 0);
  EXPECT_EQ(0ul, zeroUnitSize.Total());

  CiRect emptyArea(1, 1, 1, 4);
  // These numbers give rows 1 to 1 and columns 1 to 4, ends exclusive, so no rows but 3 columns:
  // End stays on row 0 and moves to column 2.
  CNavigator navigator(&block, 4, 10, &emptyArea);
  EXPECT_EQ(0ul, navigator.TotalY());
  EXPECT_EQ(0ul, navigator.MapY(3));
  EXPECT_EQ(0, navigator.Down());
  navigator.End();
  EXPECT_EQ(0ul, navigator.PosY());
  EXPECT_EQ(2ul, navigator.PosX());
  CNavigator zeroStride(&block, 0, 0);
  EXPECT_EQ(0ul, zeroStride.TotalY());
}

TEST_F(MemBlockTest, NavigatorOverAnAreaAddressesItsUnits) {
  CMemBlock block(160, &pool, 0);  // 4 rows of 10 units of 4 bytes
  // Rows 1 to 3 and columns 2 to 5, ends exclusive: 2 rows of 3 units, starting one 40-byte row
  // and 2 units into the block.
  CiRect area(1, 2, 3, 5);
  CNavigator navigator(&block, 4, 10, &area);
  EXPECT_EQ(3ul, navigator.TotalX());
  EXPECT_EQ(2ul, navigator.TotalY());
  EXPECT_EQ(40ul, navigator.BytesPerRow());
  EXPECT_EQ(block.Get() + 40 + 8, navigator.B_());
  navigator.GoAbsX(2);
  navigator.GoAbsY(1);
  EXPECT_EQ(navigator.B_() + 40 + 8, navigator.At());
  EXPECT_EQ(80ul, navigator.TotalBytes());
  EXPECT_EQ(20ul, navigator.TotalUnits());

  // From column 2 of row 1, Right and Down wrap to 0 and answer 0. Up_ at row 0 and Down_ at row 1
  // stop and answer 0, while Down_ from row 0 moves and answers 1.
  EXPECT_EQ(0, navigator.Right());
  EXPECT_EQ(0ul, navigator.PosX());
  EXPECT_EQ(0, navigator.Down());
  EXPECT_EQ(0ul, navigator.PosY());
  EXPECT_EQ(0, navigator.Up_());
  EXPECT_EQ(1, navigator.Down_());
  EXPECT_EQ(0, navigator.Down_());
  EXPECT_EQ(1ul, navigator.PosY());
  EXPECT_EQ(0, navigator.Left());
  EXPECT_EQ(2ul, navigator.PosX());

  struct Case {
    long dx, dy;
    char* wrapped;
    char* clamped;
  };
  char* b = navigator.B_();
  navigator.Home();
  // From the home unit, (4, 3) wraps to column 1, row 1, which is 44 bytes in, and clamps to
  // column 2, row 1, which is 48 bytes in. (-3, 2) wraps to home and clamps to row 1.
  const Case cases[] = {{-1, 0, b + 8, b},          {0, -1, b + 40, b},   {4, 3, b + 40 + 4, b + 40 + 8},
                        {1, 1, b + 40 + 4, b + 44}, {-3, 2, b, b + 40}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.wrapped, navigator.AtRel(c.dx, c.dy)) << c.dx << "," << c.dy;
    EXPECT_EQ(c.clamped, navigator.AtRel_(c.dx, c.dy)) << c.dx << "," << c.dy;
  }
  EXPECT_EQ(b - 40 - 4, navigator.AtRel_f(-1, -1));
  EXPECT_EQ(b + 40 + 8, navigator.AtAbs(2, 1));

  char other[64];
  // With another buffer and a 16-byte row stride, unit (2, 1) lies 16 + 8 bytes into that buffer,
  // with no area offset.
  EXPECT_EQ(other + 16 + 8, navigator.AtAbs(2, 1, other, 16));
  EXPECT_EQ(other + 16 + 8, navigator.AtRel(-1, -1, other, 16));
}

TEST_F(MemBlockTest, NavigatorOverTheWholeBlockUsesItsRowStride) {
  CMemBlock block(100, &pool, 0);
  // 100 bytes in 24-byte rows hold 4 whole rows, so (7, 3) lies 72 + 14 bytes in.
  CNavigator navigator(&block, 2, 8, nullptr, 24);  // rows of 8 units padded to 24 bytes
  EXPECT_EQ(8ul, navigator.TotalX());
  EXPECT_EQ(4ul, navigator.TotalY());
  EXPECT_EQ(block.Get(), navigator.B_());
  EXPECT_EQ(block.Get() + 72 + 14, navigator.AtAbs(7, 3));
  EXPECT_EQ(3ul, navigator.MapY(-1));
  EXPECT_EQ(7ul, navigator.MapX_(100));
}

TEST_F(MemBlockTest, CursorsCountThemselvesOnTheirBlock) {
  CMemBlock block(40, &pool, 0);
  CMemBlock other(40, &pool, 0);
  {
    CScanner scanner(&block, 4);
    CNavigator navigator(&block, 4, 5);
    EXPECT_EQ(2ul, block.Navigators());
    {
      CScanner copy(scanner);
      CNavigator navigatorCopy(navigator);
      EXPECT_EQ(4ul, block.Navigators());
      CScanner elsewhere(&other, 4);
      // Assigning from a cursor on another block moves the registration, so other drops back to 0
      // and block gains one.
      elsewhere = scanner;
      EXPECT_EQ(5ul, block.Navigators());
      EXPECT_EQ(0ul, other.Navigators());
      CNavigator invalid(nullptr, 4, 5);
      invalid = navigator;
      EXPECT_EQ(6ul, block.Navigators());
    }
    // Leaving the scope takes the four inner cursors off the count.
    EXPECT_EQ(2ul, block.Navigators());
    CScanner none(nullptr, 4);
    EXPECT_FALSE(none.IsValid());
    CScanner copyOfNone(none);
    EXPECT_EQ(2ul, block.Navigators());
  }
  EXPECT_EQ(0ul, block.Navigators());
  EXPECT_EQ(0ul, other.Navigators());
}
