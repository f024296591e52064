#pragma once
// zCGridNav: copies a rectangle of pixels from one typed navigator to another while converting
// the pixel layout, and reorders the bytes of 32-bit pixels in place.
//
// Every copy works on the top-left block of min(source, destination) width and height, starting
// at each navigator's data (positions are not used); row r of each side starts at its data plus
// r times its own pitch. The in-place operations take each pixel as a little-endian 32-bit word
// over the navigator's whole extent.
#include "components/zPlatformUtils/Nav.h"

class ZPLATFORMUTILS_API zCGridNav {
 public:
  // Same layout.
  static void Copy(const zTNav<c1BGRA>& src, zTNav<c1BGRA>& dst);
  static void Copy(const zTNav<c1ARGB>& src, zTNav<c1ARGB>& dst);
  static void Copy(const zTNav<c1RGB>& src, zTNav<c1RGB>& dst);
  static void Copy(const zTNav<c1BGR>& src, zTNav<c1BGR>& dst);
  // Four bytes and three. Copies into a four-byte layout leave its alpha as it was; the SetA
  // forms store the low byte of value there.
  static void Copy(const zTNav<c1ARGB>& src, zTNav<c1RGB>& dst);
  static void Copy(const zTNav<c1RGB>& src, zTNav<c1ARGB>& dst);
  static void CopySetA(const zTNav<c1RGB>& src, zTNav<c1ARGB>& dst, unsigned long value);
  static void Copy(const zTNav<c1BGRA>& src, zTNav<c1RGB>& dst);
  static void Copy(const zTNav<c1RGB>& src, zTNav<c1BGRA>& dst);
  static void CopySetA(const zTNav<c1RGB>& src, zTNav<c1BGRA>& dst, unsigned long value);
  // Byte order reversed.
  static void Copy(const zTNav<c1BGRA>& src, zTNav<c1ARGB>& dst);
  static void Copy(const zTNav<c1ARGB>& src, zTNav<c1BGRA>& dst);
  static void Copy(const zTNav<c1BGR>& src, zTNav<c1RGB>& dst);
  static void Copy(const zTNav<c1RGB>& src, zTNav<c1BGR>& dst);
  // Grey: from grey-alpha and from 8 bits (alpha 255) to colour; from colour (77 R + 151 G +
  // 28 B) >> 8.
  static void Copy(const zTNav<c1A>& src, zTNav<c1BGRA>& dst);
  static void Copy(const zTNav<unsigned char>& src, zTNav<c1BGRA>& dst);
  static void Copy(const zTNav<c1BGRA>& src, zTNav<c1A>& dst);
  static void Copy(const zTNav<c1BGRA>& src, zTNav<unsigned char>& dst);
  // One channel into an 8-bit plane.
  static void CopyB(const zTNav<c1BGRA>& src, zTNav<unsigned char>& dst);
  static void CopyG(const zTNav<c1BGRA>& src, zTNav<unsigned char>& dst);
  static void CopyR(const zTNav<c1BGRA>& src, zTNav<unsigned char>& dst);
  static void CopyA(const zTNav<c1BGRA>& src, zTNav<unsigned char>& dst);
  static void CopyA(const zTNav<c1ARGB>& src, zTNav<unsigned char>& dst);
  static void CopyR(const zTNav<c1ARGB>& src, zTNav<unsigned char>& dst);
  static void CopyG(const zTNav<c1ARGB>& src, zTNav<unsigned char>& dst);
  static void CopyB(const zTNav<c1ARGB>& src, zTNav<unsigned char>& dst);

  // In place on 32-bit words (the pitch must be a multiple of 4).
  static void RotateLeft8(zCNav& nav);   // b0 b1 b2 b3 -> b3 b0 b1 b2
  static void RotateRight8(zCNav& nav);  // b0 b1 b2 b3 -> b1 b2 b3 b0
  static void Flip(zCNav& nav);          // b0 b1 b2 b3 -> b3 b2 b1 b0
  static void Swap0and2(zCNav& nav);     // b0 b1 b2 b3 -> b2 b1 b0 b3

  // The grey of a colour as every conversion to one grey byte computes it.
  static unsigned char Grey(unsigned char r, unsigned char g, unsigned char b) {
    return (unsigned char)((77u * r + 151u * g + 28u * b) >> 8);
  }
};
