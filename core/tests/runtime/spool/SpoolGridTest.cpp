// Spool grids: sizes, active areas and origins, matching areas of several grids, the navigator
// and the two savers.
#include <memory>

#include "core/runtime/spool/SpoolGrid.h"
#include "core/tests/runtime/spool/SpoolTestSupport.h"

namespace {

// Grids here use a discard environment, so only their descriptions and memory are tested, not
// storage.
class SpoolGridTest : public ::testing::Test {
 protected:
  // A 100 x 50 grid of 4-byte units in a discard environment.
  std::unique_ptr<CSpoolGrid> NewGrid(unsigned long unitsPerRow = 100, unsigned long rows = 50) {
    // Grids have 4-byte units; the last creation argument, bytes per row, is 0 in each.
    return std::unique_ptr<CSpoolGrid>(new CSpoolGrid(CSgCreation(&env, 4, unitsPerRow, rows, 0), CSuParms()));
  }

  CDiscardEnv env;
};

// Size is rows times the row stride. The stride is bytesPerRow when it is non-zero, else
// bytesPerUnit × unitsPerRow: 4 × 100 × 50 = 20000, or 512 × 50 = 25600. 4 × 65536 × 65536 is
// 2^34, and the size stops at 0xFFFFFFFF instead of wrapping.
TEST(SgCreationTest, SizeIsRowsTimesTheRowStride) {
  struct Case {
    unsigned long bytesPerUnit, unitsPerRow, rows, bytesPerRow, size;
  } cases[] = {
      {4, 100, 50, 0, 20000},
      {4, 100, 50, 512, 25600},
      {1, 7, 3, 0, 21},
      {4, 0x10000, 0x10000, 0, 0xFFFFFFFFul},  // beyond 32 bits: no wrapped size
  };
  for (const Case& c : cases) {
    CSgCreation creation(nullptr, c.bytesPerUnit, c.unitsPerRow, c.rows, c.bytesPerRow);
    EXPECT_EQ(c.size, creation.Size());
    EXPECT_EQ(0ul, creation.Prologue());
  }
  CSgCreation changed(nullptr, 4, 100, 50, 0);
  changed.SetBytesPerRow(512);
  EXPECT_EQ(25600ul, changed.Size());
  // The typed creation takes the unit size from the type: 2 bytes for unsigned short, times 640 ×
  // 480.
  EXPECT_EQ(2ul * 640 * 480, CSgCreationT<unsigned short>(nullptr, 640, 480).Size());
}

TEST_F(SpoolGridTest, ANewGridIsWhollyActive) {
  auto grid = NewGrid();
  ASSERT_TRUE(grid->IsValid());
  EXPECT_EQ(400ul, grid->BytesPerRow());
  EXPECT_EQ(20000ul, grid->TotalBytes());
  EXPECT_EQ(5000ul, grid->TotalUnits());
  // Rectangles read as top, left, bottom, right: rows 0..50 and units 0..100 cover the whole grid.
  EXPECT_EQ(CiRect(0, 0, 50, 100), grid->ActiveArea());
  EXPECT_EQ(grid->TotalArea(), grid->ActiveArea());
  EXPECT_EQ(C2iVector(0, 0), grid->LogicalOrigin());
}

// Areas are clipped to the grid before they are stored. The result tells whether the stored area
// is empty: zero height (10 to 10), or a top of 60 below the clipped bottom of 50.
TEST_F(SpoolGridTest, ActiveAreasAreClippedToTheGrid) {
  auto grid = NewGrid();
  struct Case {
    CiRect area, stored;
    unsigned char notEmpty;
  } cases[] = {
      {CiRect(-5, -5, 1000, 1000), CiRect(0, 0, 50, 100), 1},
      {CiRect(10, 10, 10, 20), CiRect(10, 10, 10, 20), 0},
      {CiRect(10, 20, 30, 40), CiRect(10, 20, 30, 40), 1},
      {CiRect(60, 0, 70, 10), CiRect(60, 0, 50, 10), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.notEmpty, grid->SetActiveArea(c.area));
    EXPECT_EQ(c.stored, grid->ActiveArea());
  }
  // ResetActiveArea makes the whole grid active again.
  EXPECT_TRUE(grid->ResetActiveArea());
  EXPECT_EQ(grid->TotalArea(), grid->ActiveArea());
}

TEST_F(SpoolGridTest, TheLogicalOriginShiftsEveryLogicalArea) {
  auto grid = NewGrid();
  // Vectors are x then y, so origin (30, 20) adds 20 to rows and 30 to units: (0,0,50,100) becomes
  // (20,30,70,130).
  grid->SetLogicalOrigin(C2iVector(30, 20));
  EXPECT_EQ(CiRect(20, 30, 70, 130), grid->LogicalActiveArea());
  EXPECT_EQ(CiRect(20, 30, 70, 130), grid->LogicalTotalArea());
  // Logical (20,30,30,40) minus the origin is (0,0,10,10) in grid terms.
  EXPECT_TRUE(grid->SetLogicalActiveArea(CiRect(20, 30, 30, 40)));
  EXPECT_EQ(CiRect(0, 0, 10, 10), grid->ActiveArea());
  grid->SetActiveArea(CiRect(5, 6, 10, 10));
  // The logical active origin is the area's top-left (left 6, top 5) plus the origin: (36, 25).
  EXPECT_EQ(C2iVector(36, 25), grid->LogicalActiveOrigin());
  // ActiveToLogical adds the origin, and LogicalToActive subtracts it again.
  EXPECT_EQ(C2iVector(31, 22), grid->ActiveToLogical(C2iVector(1, 2)));
  EXPECT_EQ(C2iVector(1, 2), grid->LogicalToActive(C2iVector(31, 22)));
  grid->ResetLogicalOrigin();
  EXPECT_EQ(C2iVector(0, 0), grid->LogicalOrigin());
}

// SetupAreas intersects the grids in logical space and gives each grid the common part in its own
// coordinates.
TEST_F(SpoolGridTest, SetupAreasFindsThePartAllGridsCover) {
  auto a = NewGrid(100, 100);
  auto b = NewGrid(100, 100);
  auto c = NewGrid(100, 100);
  b->SetLogicalOrigin(C2iVector(50, 50));
  CiRect areaA(-1), areaB(-1), areaC(-1);
  ASSERT_TRUE(CSpoolGrid::SetupAreas(areaA, a.get(), areaB, b.get()));
  // a covers logical 0..100, and b, at origin (50, 50), covers 50..150; the common part is 50..100
  // each way, which is (0,0,50,50) in b's coordinates.
  EXPECT_EQ(CiRect(50, 50, 100, 100), areaA);
  EXPECT_EQ(CiRect(0, 0, 50, 50), areaB);

  c->SetLogicalOrigin(C2iVector(60, 40));
  // Adding c at x 60, y 40 raises the common left edge to 60: a gets (50,60,100,100), b subtracts
  // (50,50) to get (0,10,50,50), and c subtracts (60,40) to get (10,0,60,40).
  ASSERT_TRUE(a->SetupAreas(areaA, areaB, b.get(), areaC, c.get()));
  EXPECT_EQ(CiRect(50, 60, 100, 100), areaA);
  EXPECT_EQ(CiRect(0, 10, 50, 50), areaB);
  EXPECT_EQ(CiRect(10, 0, 60, 40), areaC);

  b->SetLogicalOrigin(C2iVector(200, 0));
  CiRect untouchedA(7), untouchedB(7);
  // At x 200, b shares nothing with a. The call fails and leaves the output rectangles untouched.
  EXPECT_FALSE(a->SetupAreas(untouchedA, untouchedB, b.get()));
  EXPECT_EQ(CiRect(7), untouchedA);
  EXPECT_EQ(CiRect(7), untouchedB);
}

TEST_F(SpoolGridTest, ResizeMakesTheWholeNewGridActiveAndKeepsTheOrigin) {
  auto grid = NewGrid();
  grid->SetLogicalOrigin(C2iVector(3, 4));
  grid->SetActiveArea(CiRect(10, 10, 20, 20));
  // 30 units of 4 bytes give 120 bytes per row, and 20 rows give 2400 bytes. The old active area
  // is dropped, but the logical origin stays.
  ASSERT_TRUE(grid->Resize(4, 30, 20, 0, 0, 0));
  EXPECT_EQ(CiRect(0, 0, 20, 30), grid->ActiveArea());
  EXPECT_EQ(120ul, grid->BytesPerRow());
  EXPECT_EQ(2400ul, grid->Size());
  EXPECT_EQ(C2iVector(3, 4), grid->LogicalOrigin());
}

TEST_F(SpoolGridTest, TheNavigatorWalksTheActiveAreaWhileHoldingTheGrid) {
  CSpoolGridT<unsigned long> grid(CSgCreationT<unsigned long>(&env, 10, 10), CSuParms());
  // Rows 2..5 and units 3..7 make an active area of 3 rows by 4 units.
  grid.SetActiveArea(CiRect(2, 3, 5, 7));
  {
    // The grid stays held while the navigator lives and is released when it goes out of scope.
    CSgNavigatorT<unsigned long> navigator(&grid, nullptr, 1);
    ASSERT_TRUE(navigator.IsValid());
    EXPECT_TRUE(grid.IsHeld());
    EXPECT_EQ(4ul, navigator.TotalX());
    EXPECT_EQ(3ul, navigator.TotalY());
    *reinterpret_cast<unsigned long*>(navigator.At()) = 77;
  }
  EXPECT_FALSE(grid.IsHeld());
  ASSERT_TRUE(grid.Hold());
  // At() was at the active area's first unit, row 2 unit 3, so the value lands at index 2 × 10 + 3
  // in the row-major memory.
  EXPECT_EQ(77ul, reinterpret_cast<unsigned long*>(grid.Get())[2 * 10 + 3]);
  grid.Release(0, 0);
  CiRect corner(0, 0, 1, 1);
  // An explicit area replaces the active area for this navigator: the 1 × 1 corner gives TotalX 1.
  CSgNavigator atCorner(&grid, &corner);
  EXPECT_EQ(1ul, atCorner.TotalX());
  EXPECT_EQ(&grid, atCorner.SpoolGrid());
}

TEST_F(SpoolGridTest, SaversPutOriginAndActiveAreaBack) {
  auto grid = NewGrid();
  grid->SetLogicalOrigin(C2iVector(1, 2));
  grid->SetActiveArea(CiRect(5, 5, 10, 10));
  {
    // The saver records the origin and active area, sets the new origin and makes the whole grid
    // active. Both are put back when it ends, whatever changes were made in between.
    CSgStSaver saver(grid.get(), C2iVector(40, 40), 1);
    EXPECT_EQ(C2iVector(40, 40), grid->LogicalOrigin());
    EXPECT_EQ(grid->TotalArea(), grid->ActiveArea());
    grid->SetActiveArea(CiRect(0, 0, 2, 2));
    EXPECT_EQ(C2iVector(1, 2), saver.LogicalOrigin());
    EXPECT_EQ(CiRect(5, 5, 10, 10), saver.ActiveArea());
  }
  EXPECT_EQ(C2iVector(1, 2), grid->LogicalOrigin());
  EXPECT_EQ(CiRect(5, 5, 10, 10), grid->ActiveArea());
  {
    // The area is logical: subtracting the origin (x 1, y 2) from (12,11,22,21) gives
    // (10,10,20,20).
    CSgAcSaver saver(grid.get(), CiRect(12, 11, 22, 21));  // logical: minus the origin (1, 2)
    EXPECT_EQ(CiRect(10, 10, 20, 20), grid->ActiveArea());
  }
  EXPECT_EQ(CiRect(5, 5, 10, 10), grid->ActiveArea());
  {
    CSgAcSaver saver(grid.get(), CiRect(3, 3, 3, 9));  // empty: nothing changes
    EXPECT_EQ(CiRect(5, 5, 10, 10), grid->ActiveArea());
  }
  EXPECT_EQ(CiRect(5, 5, 10, 10), grid->ActiveArea());
  // A null grid is accepted; the saver then has nothing to restore.
  CSgStSaver nothing(nullptr, C2iVector(1, 1), 1);
  EXPECT_EQ(nullptr, nothing.SpoolGrid());
}

TEST_F(SpoolGridTest, SwapExchangesTheGridDescriptions) {
  auto a = NewGrid(10, 10);
  auto b = NewGrid(20, 5);
  a->SetLogicalOrigin(C2iVector(9, 9));
  b->SetActiveArea(CiRect(1, 1, 2, 2));
  // Units per row, rows, active area and origin are exchanged: a takes b's 20 × 5 grid, 4 × 20 × 5
  // = 400 bytes, and b takes a's origin (9, 9).
  ASSERT_TRUE(a->Swap(*b));
  EXPECT_EQ(20ul, a->UnitsPerRow());
  EXPECT_EQ(5ul, a->TotalRows());
  EXPECT_EQ(CiRect(1, 1, 2, 2), a->ActiveArea());
  EXPECT_EQ(C2iVector(9, 9), b->LogicalOrigin());
  EXPECT_EQ(400ul, a->Size());
}

}  // namespace
