/*
 * Builds the two cursors: each takes its extent from the optional range or area, or else from the
 * whole block, and sets its base to the extent's first unit. A null block leaves a cursor with no
 * block, a null base and all counts zero, so IsValid answers 0.
 */
#include "core/runtime/memory/Scanner.h"

namespace {

// Units from low to high - 1; an inverted range is empty, as ranges are everywhere.
unsigned long RangeUnits(long low, long high) { return high > low ? (unsigned long)((long long)high - low) : 0; }

}  // namespace

// --- CScanner ---

CScanner::CScanner(CMemBlock* block, unsigned long bytesPerUnit, const CiRange* range)
    : link(block), base(nullptr), bytesPerUnit(0), units(0), limit(0), position(0) {
  if (!block) return;
  long low = 0;
  if (range) {
    low = range->Low();
    units = RangeUnits(range->Low(), range->High());
  } else {
    // A zero bytes per unit gives an empty extent instead of dividing by zero; a 100-byte block of
    // 4-byte units gives 25.
    units = bytesPerUnit ? block->Size() / bytesPerUnit : 0;
  }
  this->bytesPerUnit = bytesPerUnit;
  base = cursor::Advance(block->Get(), low, bytesPerUnit);
  // With no units this wraps to the largest value; End and GoAbs test units before using it.
  limit = units - 1;
}

// --- CNavigator ---

CNavigator::CNavigator(CMemBlock* block, unsigned long bytesPerUnit, unsigned long unitsPerRow, const CiRect* area,
                       unsigned long bytesPerRow)
    : link(block),
      base(nullptr),
      bytesPerUnit(0),
      unitsPerRow(0),
      bytesPerRow(0),
      width(0),
      height(0),
      limitX(0),
      limitY(0),
      x(0),
      y(0) {
  if (!block) return;
  this->bytesPerUnit = bytesPerUnit;
  this->unitsPerRow = unitsPerRow;
  // For example, 4-byte units and 10 units per row give a 40-byte row.
  this->bytesPerRow = bytesPerRow ? bytesPerRow : bytesPerUnit * unitsPerRow;
  long top = 0, left = 0;
  if (area) {
    long bottom, right;
    area->Get(top, left, bottom, right);
    width = RangeUnits(left, right);
    height = RangeUnits(top, bottom);
  } else {
    width = unitsPerRow;
    height = this->bytesPerRow ? block->Size() / this->bytesPerRow : 0;
  }
  // With top 2, left 3, 40-byte rows and 4-byte units, the base lies 92 bytes into the block.
  base = cursor::Advance(cursor::Advance(block->Get(), top, this->bytesPerRow), left, bytesPerUnit);
  limitX = width - 1;
  limitY = height - 1;
}
