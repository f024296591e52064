#pragma once
// Light cursors over raw pixel memory that somebody else owns (a grid parameter's area, a host
// buffer): a pointer, a row pitch and an extent in units. A navigator holds and owns nothing.
//  zCNav:     the untyped cursor with its moves. Names without an ending wrap around the
//             extent, names ending in '_' clamp to it and names ending in "_f" check nothing.
//  zTNav<T>:  the same cursor whose unit is the pixel struct T.
//  c1BGRA ... the pixel structs, bytes in memory order.
#include <cstdint>

#include "components/zPlatformUtils/zPlatformUtils_export.h"
#include "core/runtime/memory/Scanner.h"

// B, G, R, A: the byte order of a core CImVector pixel.
struct c1BGRA {
  unsigned char b, g, r, a;
};
struct c1ARGB {
  unsigned char a, r, g, b;
};
struct c1RGB {
  unsigned char r, g, b;
};
struct c1BGR {
  unsigned char b, g, r;
};
// Grey and alpha.
struct c1A {
  unsigned char grey, a;
};
static_assert(sizeof(c1BGRA) == 4 && sizeof(c1ARGB) == 4, "four-byte pixels are packed");
static_assert(sizeof(c1RGB) == 3 && sizeof(c1BGR) == 3, "three-byte pixels are packed");
static_assert(sizeof(c1A) == 2, "grey-alpha pixels are packed");

class ZPLATFORMUTILS_API zCNav {
 public:
  zCNav() : data(nullptr), rowBytes(0), width(0), height(0), limitX(0), limitY(0), posX(0), posY(0) {}
  zCNav(unsigned long width, unsigned long height, char* data, unsigned long rowBytes) {
    Setup(width, height, data, rowBytes);
  }

  // Forgets the memory; limits and position stay as they were.
  void Reset() {
    data = nullptr;
    rowBytes = width = height = 0;
  }
  void Setup(unsigned long width, unsigned long height, char* data, unsigned long rowBytes);
  unsigned char IsValid() const { return width && height && data && rowBytes; }

  char* B_() const { return data; }
  unsigned long BytesPerRow() const { return rowBytes; }
  unsigned long R_() const { return rowBytes; }
  unsigned long UnitsPerRow() const { return width; }
  unsigned long TotalX() const { return width; }
  unsigned long TotalY() const { return height; }
  unsigned long TotalRows() const { return height; }
  unsigned long LimitX() const { return limitX; }
  unsigned long LimitY() const { return limitY; }
  unsigned long PosX() const { return posX; }
  unsigned long PosY() const { return posY; }

  void Home() { posX = posY = 0; }
  void End() {
    posX = limitX;
    posY = limitY;
  }

  // Coordinates: wrapped into 0 .. extent - 1 (negative values count back from the end), or
  // clamped to 0 .. limit (every negative value clamps to 0).
  unsigned long MapX(long v) const { return Wrap(v, width); }
  unsigned long MapY(long v) const { return Wrap(v, height); }
  unsigned long MapX_(long v) const { return Clamp(v, limitX); }
  unsigned long MapY_(long v) const { return Clamp(v, limitY); }
  unsigned long OffsetX(long d) const { return Wrap((long)posX + d, width); }
  unsigned long OffsetY(long d) const { return Wrap((long)posY + d, height); }
  unsigned long OffsetX_(long d) const { return Clamp((long)posX + d, limitX); }
  unsigned long OffsetY_(long d) const { return Clamp((long)posY + d, limitY); }
  unsigned long OffsetX_f(long d) const { return posX + d; }
  unsigned long OffsetY_f(long d) const { return posY + d; }

  void GoAbsX(unsigned long v) { posX = v < limitX ? v : limitX; }
  void GoAbsY(unsigned long v) { posY = v < limitY ? v : limitY; }
  void GoAbsX_f(unsigned long v) { posX = v; }
  void GoAbsY_f(unsigned long v) { posY = v; }
  void GoRelX(long d) { posX = OffsetX(d); }
  void GoRelY(long d) { posY = OffsetY(d); }
  void GoRelX_(long d) { posX = OffsetX_(d); }
  void GoRelY_(long d) { posY = OffsetY_(d); }
  void GoRelX_f(long d) { posX += d; }
  void GoRelY_f(long d) { posY += d; }

  // One step; the wrapping forms answer 0 when they wrapped, the clamping forms whether they moved.
  unsigned char Left() { return cursor::StepBack(posX, limitX + 1); }
  unsigned char Up() { return cursor::StepBack(posY, limitY + 1); }
  unsigned char Right() { return cursor::StepForward(posX, limitX + 1); }
  unsigned char Down() { return cursor::StepForward(posY, limitY + 1); }
  unsigned char Left_() { return cursor::StepBack_(posX); }
  unsigned char Up_() { return cursor::StepBack_(posY); }
  unsigned char Right_() { return cursor::StepForward_(posX, limitX + 1); }
  unsigned char Down_() { return cursor::StepForward_(posY, limitY + 1); }

  // Start of row r.
  char* Row(unsigned long r) const { return data + (uintptr_t)r * rowBytes; }

  static unsigned long Wrap(long v, unsigned long extent) { return cursor::WrapIndex(v, extent); }
  static unsigned long Clamp(long v, unsigned long limit) { return cursor::ClampIndex(v, limit + 1); }

 protected:
  char* data;
  unsigned long rowBytes;
  unsigned long width;
  unsigned long height;
  unsigned long limitX;
  unsigned long limitY;
  unsigned long posX;
  unsigned long posY;
};

template <class T>
class zTNav : public zCNav {
 public:
  typedef T Unit;
  zTNav() = default;
  zTNav(unsigned long width, unsigned long height, char* data, unsigned long rowBytes)
      : zCNav(width, height, data, rowBytes) {}

  T* RowT(unsigned long r) const { return reinterpret_cast<T*>(Row(r)); }
  // The unit at the current position.
  T* Here() const { return RowT(posY) + posX; }
};
