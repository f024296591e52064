#pragma once
// Cursors over memory blocks.
//  CScanner:   a one-dimensional run of units.
//  CNavigator: a two-dimensional grid of units with its own row stride.
// Every operation comes in three access forms: the plain name wraps indices around the extent,
// the name ending in '_' clamps them to the extent, the name ending in '_f' checks nothing (for
// inner loops). Over an empty extent the wrapping and clamped forms answer index 0 and never
// divide. A cursor counts itself in its block's navigators while it lives; it does not keep the
// block's memory in place, so cursors are re-created after the block is resized.
#include <cstddef>

#include "core/geometry/IntGeometry.h"
#include "core/runtime/memory/MemBlock.h"

namespace cursor {

// i wrapped into 0 .. units - 1 (-1 is units - 1, units is 0); divides only outside the extent.
inline unsigned long WrapIndex(long long i, unsigned long units) {
  if (i >= 0 && i < (long long)units) return (unsigned long)i;
  if (units == 0) return 0;
  long long m = i % (long long)units;
  return (unsigned long)(m < 0 ? m + (long long)units : m);
}

// i limited to 0 .. units - 1.
inline unsigned long ClampIndex(long long i, unsigned long units) {
  if (i <= 0 || units == 0) return 0;
  return i < (long long)units ? (unsigned long)i : units - 1;
}

// Unit index times stride, signed so that an unchecked step before unit 0 stays before it.
inline char* Advance(char* base, long long index, unsigned long stride) {
  return base + (ptrdiff_t)index * (ptrdiff_t)stride;
}

// Single steps over an extent. The wrapping forms answer 0 when they wrapped; the stopping
// forms ('_') leave the position at the edge and answer 0 there.
inline unsigned char StepBack(unsigned long& pos, unsigned long extent) {
  if (pos == 0) {
    pos = extent ? extent - 1 : 0;
    return 0;
  }
  --pos;
  return 1;
}

inline unsigned char StepForward(unsigned long& pos, unsigned long extent) {
  if ((unsigned long long)pos + 1 >= extent) {
    pos = 0;
    return 0;
  }
  ++pos;
  return 1;
}

inline unsigned char StepBack_(unsigned long& pos) {
  if (pos == 0) return 0;
  --pos;
  return 1;
}

inline unsigned char StepForward_(unsigned long& pos, unsigned long extent) {
  if ((unsigned long long)pos + 1 >= extent) return 0;
  ++pos;
  return 1;
}

}  // namespace cursor

// A cursor's entry in its block's count of live cursors: the block counts the link while it
// lives, and an assignment moves the count from the block it leaves to the block it joins, so
// that cursors can be copied and assigned with the count kept right.
class QELCORVIX_API CCursorLink {
 public:
  explicit CCursorLink(CMemBlock* block = nullptr) : block(block) {
    if (block) block->RegisterNavigator();
  }
  CCursorLink(const CCursorLink& other) : CCursorLink(other.block) {}
  CCursorLink& operator=(const CCursorLink& other) {
    if (other.block) other.block->RegisterNavigator();
    if (block) block->UnregisterNavigator();
    block = other.block;
    return *this;
  }
  ~CCursorLink() {
    if (block) block->UnregisterNavigator();
  }

  CMemBlock* Block() const { return block; }

 private:
  CMemBlock* block;
};

class QELCORVIX_API CScanner : public CBaseObject {
 public:
  // Units low .. high - 1 of the range, or the whole block without one.
  CScanner(CMemBlock* block, unsigned long bytesPerUnit, const CiRange* range = nullptr);
  CScanner(const CScanner& other) = default;
  CScanner& operator=(const CScanner& other) = default;

  unsigned char IsValid() const { return link.Block() && link.Block()->IsValid(); }

  unsigned long Map(long i) const { return cursor::WrapIndex(i, units); }
  unsigned long Map_(long i) const { return cursor::ClampIndex(i, units); }
  unsigned long Offset(long d) const { return cursor::WrapIndex((long long)position + d, units); }
  unsigned long Offset_(long d) const { return cursor::ClampIndex((long long)position + d, units); }
  unsigned long Offset_f(long d) const { return position + (unsigned long)d; }

  void Home() { position = 0; }
  void End() { position = units ? limit : 0; }
  void GoAbs(unsigned long i) { position = units == 0 ? 0 : (i > limit ? limit : i); }
  void GoAbs_f(unsigned long i) { position = i; }
  void GoRel(long d) { position = Offset(d); }
  void GoRel_(long d) { position = Offset_(d); }
  void GoRel_f(long d) { position = Offset_f(d); }

  // Single steps: the plain forms wrap and answer 0 when they did; the '_' forms stop at the edge
  // and answer 0 there.
  unsigned char Left() { return cursor::StepBack(position, units); }
  unsigned char Right() { return cursor::StepForward(position, units); }
  unsigned char Left_() { return cursor::StepBack_(position); }
  unsigned char Right_() { return cursor::StepForward_(position, units); }

  char* At() const { return At(base); }
  char* AtRel(long d) const { return AtRel(d, base); }
  char* AtRel_(long d) const { return AtRel_(d, base); }
  char* AtRel_f(long d) const { return AtRel_f(d, base); }
  char* AtAbs(unsigned long i) const { return AtAbs(i, base); }
  // The same unit index in a parallel buffer of the same layout.
  char* At(char* other) const { return cursor::Advance(other, position, bytesPerUnit); }
  char* AtRel(long d, char* other) const { return cursor::Advance(other, Offset(d), bytesPerUnit); }
  char* AtRel_(long d, char* other) const { return cursor::Advance(other, Offset_(d), bytesPerUnit); }
  char* AtRel_f(long d, char* other) const { return cursor::Advance(other, (long long)position + d, bytesPerUnit); }
  char* AtAbs(unsigned long i, char* other) const { return cursor::Advance(other, i, bytesPerUnit); }

  CMemBlock* MemBlock() const { return link.Block(); }
  char* B_() const { return base; }
  unsigned long BytesPerUnit() const { return bytesPerUnit; }
  unsigned long Total() const { return units; }
  unsigned long TotalUnits() const { return units; }
  unsigned long TotalBytes() const { return units * bytesPerUnit; }
  unsigned long Limit() const { return limit; }
  unsigned long Pos() const { return position; }

 private:
  CCursorLink link;  // the block, counted while the cursor lives; none for an invalid cursor
  char* base;
  unsigned long bytesPerUnit;
  unsigned long units;
  unsigned long limit;
  unsigned long position;
};

class QELCORVIX_API CNavigator : public CBaseObject {
 public:
  // Columns left .. right - 1 of rows top .. bottom - 1 of the area, or the whole block without
  // one. A bytes per row of 0 means bytes per unit times units per row.
  CNavigator(CMemBlock* block, unsigned long bytesPerUnit, unsigned long unitsPerRow, const CiRect* area = nullptr,
             unsigned long bytesPerRow = 0);
  CNavigator(const CNavigator& other) = default;
  CNavigator& operator=(const CNavigator& other) = default;

  unsigned char IsValid() const { return link.Block() && link.Block()->IsValid(); }

  unsigned long MapX(long i) const { return cursor::WrapIndex(i, width); }
  unsigned long MapY(long i) const { return cursor::WrapIndex(i, height); }
  unsigned long MapX_(long i) const { return cursor::ClampIndex(i, width); }
  unsigned long MapY_(long i) const { return cursor::ClampIndex(i, height); }
  unsigned long OffsetX(long d) const { return cursor::WrapIndex((long long)x + d, width); }
  unsigned long OffsetY(long d) const { return cursor::WrapIndex((long long)y + d, height); }
  unsigned long OffsetX_(long d) const { return cursor::ClampIndex((long long)x + d, width); }
  unsigned long OffsetY_(long d) const { return cursor::ClampIndex((long long)y + d, height); }
  unsigned long OffsetX_f(long d) const { return x + (unsigned long)d; }
  unsigned long OffsetY_f(long d) const { return y + (unsigned long)d; }

  void Home() { x = y = 0; }
  void End() {
    x = width ? limitX : 0;
    y = height ? limitY : 0;
  }
  void GoAbsX(unsigned long i) { x = width == 0 ? 0 : (i > limitX ? limitX : i); }
  void GoAbsY(unsigned long i) { y = height == 0 ? 0 : (i > limitY ? limitY : i); }
  void GoAbsX_f(unsigned long i) { x = i; }
  void GoAbsY_f(unsigned long i) { y = i; }
  void GoRelX(long d) { x = OffsetX(d); }
  void GoRelY(long d) { y = OffsetY(d); }
  void GoRelX_(long d) { x = OffsetX_(d); }
  void GoRelY_(long d) { y = OffsetY_(d); }
  void GoRelX_f(long d) { x = OffsetX_f(d); }
  void GoRelY_f(long d) { y = OffsetY_f(d); }

  unsigned char Left() { return cursor::StepBack(x, width); }
  unsigned char Right() { return cursor::StepForward(x, width); }
  unsigned char Up() { return cursor::StepBack(y, height); }
  unsigned char Down() { return cursor::StepForward(y, height); }
  unsigned char Left_() { return cursor::StepBack_(x); }
  unsigned char Right_() { return cursor::StepForward_(x, width); }
  unsigned char Up_() { return cursor::StepBack_(y); }
  unsigned char Down_() { return cursor::StepForward_(y, height); }

  char* At() const { return At(base, bytesPerRow); }
  char* AtRel(long dx, long dy) const { return AtRel(dx, dy, base, bytesPerRow); }
  char* AtRel_(long dx, long dy) const { return AtRel_(dx, dy, base, bytesPerRow); }
  char* AtRel_f(long dx, long dy) const { return AtRel_f(dx, dy, base, bytesPerRow); }
  char* AtAbs(unsigned long ax, unsigned long ay) const { return AtAbs(ax, ay, base, bytesPerRow); }
  // The same unit coordinates in another buffer with its own row stride.
  char* At(char* other, unsigned long otherBytesPerRow) const { return Address(other, otherBytesPerRow, x, y); }
  char* AtRel(long dx, long dy, char* other, unsigned long otherBytesPerRow) const {
    return Address(other, otherBytesPerRow, OffsetX(dx), OffsetY(dy));
  }
  char* AtRel_(long dx, long dy, char* other, unsigned long otherBytesPerRow) const {
    return Address(other, otherBytesPerRow, OffsetX_(dx), OffsetY_(dy));
  }
  char* AtRel_f(long dx, long dy, char* other, unsigned long otherBytesPerRow) const {
    return Address(other, otherBytesPerRow, (long long)x + dx, (long long)y + dy);
  }
  char* AtAbs(unsigned long ax, unsigned long ay, char* other, unsigned long otherBytesPerRow) const {
    return Address(other, otherBytesPerRow, ax, ay);
  }

  CMemBlock* MemBlock() const { return link.Block(); }
  char* B_() const { return base; }
  unsigned long BytesPerUnit() const { return bytesPerUnit; }
  unsigned long UnitsPerRow() const { return unitsPerRow; }
  unsigned long BytesPerRow() const { return bytesPerRow; }
  unsigned long R_() const { return bytesPerRow; }
  unsigned long TotalX() const { return width; }
  unsigned long TotalY() const { return height; }
  unsigned long TotalRows() const { return height; }
  unsigned long TotalBytes() const { return height * bytesPerRow; }
  unsigned long TotalUnits() const { return height * unitsPerRow; }
  unsigned long LimitX() const { return limitX; }
  unsigned long LimitY() const { return limitY; }
  unsigned long PosX() const { return x; }
  unsigned long PosY() const { return y; }

 private:
  char* Address(char* origin, unsigned long rowStride, long long ax, long long ay) const {
    return cursor::Advance(cursor::Advance(origin, ay, rowStride), ax, bytesPerUnit);
  }

  CCursorLink link;  // the block, counted while the cursor lives; none for an invalid cursor
  char* base;
  unsigned long bytesPerUnit;
  unsigned long unitsPerRow;
  unsigned long bytesPerRow;
  unsigned long width;
  unsigned long height;
  unsigned long limitX;
  unsigned long limitY;
  unsigned long x;
  unsigned long y;
};
