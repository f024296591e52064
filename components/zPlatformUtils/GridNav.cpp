/*
 * Converts pixel layouts between typed navigators and reorders bytes in place. Each layout pair is
 * one thin overload that passes a per-pixel mover to CopyBlock. Same-layout pairs pass whole rows
 * to memmove, and the in-place byte operations pass a word function to ChangeWords. Every copy
 * covers only the shared top-left block and does nothing when either side has no data.
 */
#include "components/zPlatformUtils/GridNav.h"

#include <cstring>

namespace {

unsigned long Smaller(unsigned long a, unsigned long b) { return a < b ? a : b; }

// The common top-left block, row by row; convert(s, d) moves one pixel. Instantiated once per
// pair of layouts, so the inner loop has no branch of its own.
template <class S, class D, class Convert>
void CopyBlock(const zTNav<S>& src, zTNav<D>& dst, Convert convert) {
  // The block sizes are taken first; a navigator without data then ends the copy before any row is
  // touched.
  unsigned long width = Smaller(src.TotalX(), dst.TotalX());
  unsigned long height = Smaller(src.TotalY(), dst.TotalY());
  if (!src.B_() || !dst.B_()) return;
  for (unsigned long r = 0; r < height; ++r) {
    const S* s = src.RowT(r);
    D* d = dst.RowT(r);
    for (unsigned long x = 0; x < width; ++x) convert(s[x], d[x]);
  }
}

// Every 32-bit word of the navigator's extent becomes change(word).
template <class Change>
void ChangeWords(zCNav& nav, Change change) {
  if (!nav.B_()) return;
  for (unsigned long r = 0; r < nav.TotalY(); ++r) {
    char* p = nav.Row(r);
    for (unsigned long x = 0; x < nav.TotalX(); ++x, p += 4) {
      // Each pixel is read and written through memcpy, so a row needs no 4-byte alignment; the
      // word has the host's byte order, little-endian on Windows.
      uint32_t v;
      std::memcpy(&v, p, 4);
      v = change(v);
      std::memcpy(p, &v, 4);
    }
  }
}

// Rows are moved whole, width times the pixel size, with memmove, so a source and destination that
// share memory still copy correctly.
template <class T>
void CopySame(const zTNav<T>& src, zTNav<T>& dst) {
  unsigned long width = Smaller(src.TotalX(), dst.TotalX());
  unsigned long height = Smaller(src.TotalY(), dst.TotalY());
  if (!src.B_() || !dst.B_()) return;
  for (unsigned long r = 0; r < height; ++r) std::memmove(dst.Row(r), src.Row(r), width * sizeof(T));
}

// Channels by name: the pixel structs differ only in where each channel lies.
struct MoveColour {
  // Any two pixel structs with r, g and b members work, whatever their byte order, and the
  // destination's alpha is left as it was.
  template <class S, class D>
  void operator()(const S& s, D& d) const {
    d.r = s.r;
    d.g = s.g;
    d.b = s.b;
  }
};

struct MoveColourAndAlpha {
  template <class S, class D>
  void operator()(const S& s, D& d) const {
    MoveColour()(s, d);
    d.a = s.a;
  }
};

// Only the low byte of the caller's value is kept, so 0x1FF stores 0xFF.
struct MoveColourSetAlpha {
  unsigned char alpha;
  template <class S, class D>
  void operator()(const S& s, D& d) const {
    MoveColour()(s, d);
    d.a = alpha;
  }
};

// One byte of each pixel into an 8-bit plane.
template <class S, unsigned char S::*channel>
void CopyChannel(const zTNav<S>& src, zTNav<unsigned char>& dst) {
  // The channel is a pointer to a member fixed at compile time, so each instantiation reads one
  // fixed byte offset.
  CopyBlock(src, dst, [](const S& s, unsigned char& d) { d = s.*channel; });
}

}  // namespace

void zCGridNav::Copy(const zTNav<c1BGRA>& src, zTNav<c1BGRA>& dst) { CopySame(src, dst); }
void zCGridNav::Copy(const zTNav<c1ARGB>& src, zTNav<c1ARGB>& dst) { CopySame(src, dst); }
void zCGridNav::Copy(const zTNav<c1RGB>& src, zTNav<c1RGB>& dst) { CopySame(src, dst); }
void zCGridNav::Copy(const zTNav<c1BGR>& src, zTNav<c1BGR>& dst) { CopySame(src, dst); }

void zCGridNav::Copy(const zTNav<c1ARGB>& src, zTNav<c1RGB>& dst) { CopyBlock(src, dst, MoveColour()); }
void zCGridNav::Copy(const zTNav<c1RGB>& src, zTNav<c1ARGB>& dst) { CopyBlock(src, dst, MoveColour()); }
void zCGridNav::Copy(const zTNav<c1BGRA>& src, zTNav<c1RGB>& dst) { CopyBlock(src, dst, MoveColour()); }
void zCGridNav::Copy(const zTNav<c1RGB>& src, zTNav<c1BGRA>& dst) { CopyBlock(src, dst, MoveColour()); }
void zCGridNav::Copy(const zTNav<c1BGR>& src, zTNav<c1RGB>& dst) { CopyBlock(src, dst, MoveColour()); }
void zCGridNav::Copy(const zTNav<c1RGB>& src, zTNav<c1BGR>& dst) { CopyBlock(src, dst, MoveColour()); }
void zCGridNav::Copy(const zTNav<c1BGRA>& src, zTNav<c1ARGB>& dst) { CopyBlock(src, dst, MoveColourAndAlpha()); }
void zCGridNav::Copy(const zTNav<c1ARGB>& src, zTNav<c1BGRA>& dst) { CopyBlock(src, dst, MoveColourAndAlpha()); }

void zCGridNav::CopySetA(const zTNav<c1RGB>& src, zTNav<c1ARGB>& dst, unsigned long value) {
  CopyBlock(src, dst, MoveColourSetAlpha{(unsigned char)value});
}

void zCGridNav::CopySetA(const zTNav<c1RGB>& src, zTNav<c1BGRA>& dst, unsigned long value) {
  CopyBlock(src, dst, MoveColourSetAlpha{(unsigned char)value});
}

void zCGridNav::Copy(const zTNav<c1A>& src, zTNav<c1BGRA>& dst) {
  // The grey byte goes into all three colour channels, and the source alpha is kept.
  CopyBlock(src, dst, [](const c1A& s, c1BGRA& d) {
    d.b = d.g = d.r = s.grey;
    d.a = s.a;
  });
}

void zCGridNav::Copy(const zTNav<unsigned char>& src, zTNav<c1BGRA>& dst) {
  CopyBlock(src, dst, [](const unsigned char& s, c1BGRA& d) {
    // A plain 8-bit plane has no alpha, so every pixel becomes opaque.
    d.b = d.g = d.r = s;
    d.a = 255;
  });
}

void zCGridNav::Copy(const zTNav<c1BGRA>& src, zTNav<c1A>& dst) {
  CopyBlock(src, dst, [](const c1BGRA& s, c1A& d) {
    // The weights add up to 256, so white stays white: (77 + 151 + 28) × 255 >> 8 = 255.
    d.grey = Grey(s.r, s.g, s.b);
    d.a = s.a;
  });
}

void zCGridNav::Copy(const zTNav<c1BGRA>& src, zTNav<unsigned char>& dst) {
  CopyBlock(src, dst, [](const c1BGRA& s, unsigned char& d) { d = Grey(s.r, s.g, s.b); });
}

void zCGridNav::CopyB(const zTNav<c1BGRA>& src, zTNav<unsigned char>& dst) { CopyChannel<c1BGRA, &c1BGRA::b>(src, dst); }
void zCGridNav::CopyG(const zTNav<c1BGRA>& src, zTNav<unsigned char>& dst) { CopyChannel<c1BGRA, &c1BGRA::g>(src, dst); }
void zCGridNav::CopyR(const zTNav<c1BGRA>& src, zTNav<unsigned char>& dst) { CopyChannel<c1BGRA, &c1BGRA::r>(src, dst); }
void zCGridNav::CopyA(const zTNav<c1BGRA>& src, zTNav<unsigned char>& dst) { CopyChannel<c1BGRA, &c1BGRA::a>(src, dst); }
void zCGridNav::CopyA(const zTNav<c1ARGB>& src, zTNav<unsigned char>& dst) { CopyChannel<c1ARGB, &c1ARGB::a>(src, dst); }
void zCGridNav::CopyR(const zTNav<c1ARGB>& src, zTNav<unsigned char>& dst) { CopyChannel<c1ARGB, &c1ARGB::r>(src, dst); }
void zCGridNav::CopyG(const zTNav<c1ARGB>& src, zTNav<unsigned char>& dst) { CopyChannel<c1ARGB, &c1ARGB::g>(src, dst); }
void zCGridNav::CopyB(const zTNav<c1ARGB>& src, zTNav<unsigned char>& dst) { CopyChannel<c1ARGB, &c1ARGB::b>(src, dst); }

void zCGridNav::RotateLeft8(zCNav& nav) {
  // For v = b3<<24 | b2<<16 | b1<<8 | b0, v << 8 gives b2 b1 b0 in the upper three bytes, and v >>
  // 24 brings b3 down into byte 0.
  ChangeWords(nav, [](uint32_t v) { return (v << 8) | (v >> 24); });
}

void zCGridNav::RotateRight8(zCNav& nav) {
  ChangeWords(nav, [](uint32_t v) { return (v >> 8) | (v << 24); });
}

void zCGridNav::Flip(zCNav& nav) {
  // A byte swap of the word reverses all four bytes in memory.
  ChangeWords(nav, [](uint32_t v) { return __builtin_bswap32(v); });
}

// For v = 0xAABBCCDD, the rotate gives 0xCCDDAABB, the mask keeps 0x00DD00BB, and the kept
// 0xAA00CC00 makes 0xAADDCCBB: the bytes DD CC BB AA become BB CC DD AA.
void zCGridNav::Swap0and2(zCNav& nav) {
  // Rotating by 16 bits moves byte 0 to 2 and byte 2 to 0.
  ChangeWords(nav, [](uint32_t v) { return (v & 0xFF00FF00u) | (((v << 16) | (v >> 16)) & 0x00FF00FFu); });
}
