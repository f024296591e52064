#include "core/runtime/memory/Scanner.h"

namespace {

// Units from low to high - 1; an inverted range is empty, as ranges are everywhere.
unsigned long RangeUnits(long low, long high) { return high > low ? (unsigned long)((long long)high - low) : 0; }

}  // namespace

// --- CScanner ---

CScanner::CScanner(CMemBlock* block, unsigned long bytesPerUnit, const CiRange* range)
    : block(nullptr), base(nullptr), bytesPerUnit(0), units(0), limit(0), position(0), valid(0) {
  if (!block) return;
  long low = 0;
  if (range) {
    low = range->Low();
    units = RangeUnits(range->Low(), range->High());
  } else {
    units = bytesPerUnit ? block->Size() / bytesPerUnit : 0;
  }
  this->block = block;
  this->bytesPerUnit = bytesPerUnit;
  base = cursor::Advance(block->Get(), low, bytesPerUnit);
  limit = units - 1;
  valid = 1;
  block->RegisterNavigator();
}

CScanner::CScanner(const CScanner& other)
    : CBaseObject(other),
      block(other.block),
      base(other.base),
      bytesPerUnit(other.bytesPerUnit),
      units(other.units),
      limit(other.limit),
      position(other.position),
      valid(other.valid) {
  if (valid) block->RegisterNavigator();
}

// The count moves from the block this cursor leaves to the block it joins.
CScanner& CScanner::operator=(const CScanner& other) {
  if (this == &other) return *this;
  if (other.valid) other.block->RegisterNavigator();
  if (valid) block->UnregisterNavigator();
  block = other.block;
  base = other.base;
  bytesPerUnit = other.bytesPerUnit;
  units = other.units;
  limit = other.limit;
  position = other.position;
  valid = other.valid;
  return *this;
}

CScanner::~CScanner() {
  if (valid) block->UnregisterNavigator();
}

// --- CNavigator ---

CNavigator::CNavigator(CMemBlock* block, unsigned long bytesPerUnit, unsigned long unitsPerRow, const CiRect* area,
                       unsigned long bytesPerRow)
    : block(nullptr),
      base(nullptr),
      bytesPerUnit(0),
      unitsPerRow(0),
      bytesPerRow(0),
      width(0),
      height(0),
      limitX(0),
      limitY(0),
      x(0),
      y(0),
      valid(0) {
  if (!block) return;
  this->block = block;
  this->bytesPerUnit = bytesPerUnit;
  this->unitsPerRow = unitsPerRow;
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
  base = cursor::Advance(cursor::Advance(block->Get(), top, this->bytesPerRow), left, bytesPerUnit);
  limitX = width - 1;
  limitY = height - 1;
  valid = 1;
  block->RegisterNavigator();
}

CNavigator::CNavigator(const CNavigator& other)
    : CBaseObject(other),
      block(other.block),
      base(other.base),
      bytesPerUnit(other.bytesPerUnit),
      unitsPerRow(other.unitsPerRow),
      bytesPerRow(other.bytesPerRow),
      width(other.width),
      height(other.height),
      limitX(other.limitX),
      limitY(other.limitY),
      x(other.x),
      y(other.y),
      valid(other.valid) {
  if (valid) block->RegisterNavigator();
}

CNavigator& CNavigator::operator=(const CNavigator& other) {
  if (this == &other) return *this;
  if (other.valid) other.block->RegisterNavigator();
  if (valid) block->UnregisterNavigator();
  block = other.block;
  base = other.base;
  bytesPerUnit = other.bytesPerUnit;
  unitsPerRow = other.unitsPerRow;
  bytesPerRow = other.bytesPerRow;
  width = other.width;
  height = other.height;
  limitX = other.limitX;
  limitY = other.limitY;
  x = other.x;
  y = other.y;
  valid = other.valid;
  return *this;
}

CNavigator::~CNavigator() {
  if (valid) block->UnregisterNavigator();
}
