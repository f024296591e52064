// The software emulator of the MMX instruction set: lane arithmetic on 64-bit values and the
// register, memory and value forms of every instruction.
#include "core/imaging/mmx/Mmx64.h"

#include <cstdint>

// Backing store of the software register file. `mmx` reinterprets it as an array of mmx64, so
// `mmx[d]` is register d; alignas(8) gives each 8-byte register its natural alignment.
alignas(8) unsigned long mmx64::regmem[16] = {};
mmx64* const mmx64::mmx = reinterpret_cast<mmx64*>(mmx64::regmem);

namespace {

// Joins the halves with hi in bits 32..63 and lo in bits 0..31, e.g. hi 0x1, lo 0x2 gives
// 0x0000000100000002.
uint64_t Quad(const mmx64& v) { return (static_cast<uint64_t>(v.hi) << 32) | v.lo; }

// The inverse of Quad: bits 32..63 go to Set's first (hi) argument and the value cast from q to
// its second (lo).
void Store(mmx64& v, uint64_t q) { v.Set(static_cast<unsigned long>(q >> 32), static_cast<unsigned long>(q)); }

template <int Bits>
uint64_t LaneMask() {
  // A 64-bit lane needs its own branch, because shifting a 64-bit 1 left by 64 is undefined.
  if constexpr (Bits == 64) {
    return ~uint64_t(0);
  } else {
    return (uint64_t(1) << Bits) - 1;
  }
}

// Lane i of width Bits, as unsigned and as signed.
template <int Bits>
uint64_t Lane(uint64_t q, int i) {
  // Lane i occupies bits i*Bits up to (i+1)*Bits - 1; e.g. Lane<8>(0xAABB, 1) is 0xAA.
  return (q >> (i * Bits)) & LaneMask<Bits>();
}
template <int Bits>
int64_t SignedLane(uint64_t q, int i) {
  const uint64_t u = Lane<Bits>(q, i);
  const uint64_t sign = uint64_t(1) << (Bits - 1);
  // Sign extension by flipping and then subtracting the sign bit: for Bits 8, 0xFF becomes 0x7F -
  // 0x80 = -1, and 0x7F becomes 0xFF - 0x80 = 127.
  return static_cast<int64_t>(u ^ sign) - static_cast<int64_t>(sign);
}

// Applies op to every pair of lanes (as signed 64-bit numbers when Signed) and keeps the low
// Bits bits of each answer.
template <int Bits, bool Signed, class Op>
uint64_t MapLanes(uint64_t d, uint64_t s, Op op) {
  uint64_t result = 0;
  // 64 / Bits lanes: 8 bytes, 4 words, 2 doublewords or 1 quadword.
  for (int i = 0; i < 64 / Bits; ++i) {
    const int64_t a = Signed ? SignedLane<Bits>(d, i) : static_cast<int64_t>(Lane<Bits>(d, i));
    const int64_t b = Signed ? SignedLane<Bits>(s, i) : static_cast<int64_t>(Lane<Bits>(s, i));
    // Masking the answer gives each lane wrapping arithmetic with no carry into its neighbour,
    // e.g. the byte 0x01 - 0x02 = -1 is stored as 0xFF.
    result |= (static_cast<uint64_t>(op(a, b)) & LaneMask<Bits>()) << (i * Bits);
  }
  return result;
}

int64_t Clamp(int64_t v, int64_t low, int64_t high) { return v < low ? low : (v > high ? high : v); }

template <int Bits>
int64_t SignedMin() {
  // SignedMin<8> is -128 and SignedMax<8> is 127; SignedMin<16> is -32768.
  return -(int64_t(1) << (Bits - 1));
}
template <int Bits>
int64_t SignedMax() {
  return (int64_t(1) << (Bits - 1)) - 1;
}

template <int Bits>
uint64_t AddWrap(uint64_t d, uint64_t s) {
  // Wraps within each lane: the bytes 0xFF + 0x01 give 0x00, and the carry is dropped.
  return MapLanes<Bits, false>(d, s, [](int64_t a, int64_t b) { return a + b; });
}
template <int Bits>
uint64_t SubWrap(uint64_t d, uint64_t s) {
  return MapLanes<Bits, false>(d, s, [](int64_t a, int64_t b) { return a - b; });
}
template <int Bits>
uint64_t AddSigned(uint64_t d, uint64_t s) {
  // Saturates to the signed lane range: the bytes 100 + 100 = 200 give 127.
  return MapLanes<Bits, true>(d, s,
                              [](int64_t a, int64_t b) { return Clamp(a + b, SignedMin<Bits>(), SignedMax<Bits>()); });
}
template <int Bits>
uint64_t SubSigned(uint64_t d, uint64_t s) {
  return MapLanes<Bits, true>(d, s,
                              [](int64_t a, int64_t b) { return Clamp(a - b, SignedMin<Bits>(), SignedMax<Bits>()); });
}
template <int Bits>
uint64_t AddUnsigned(uint64_t d, uint64_t s) {
  // Saturates to 0..lane maximum: the bytes 200 + 100 give 255.
  return MapLanes<Bits, false>(d, s, [](int64_t a, int64_t b) { return Clamp(a + b, 0, int64_t(LaneMask<Bits>())); });
}
template <int Bits>
uint64_t SubUnsigned(uint64_t d, uint64_t s) {
  // A negative difference stops at 0: the bytes 10 - 20 give 0.
  return MapLanes<Bits, false>(d, s, [](int64_t a, int64_t b) { return Clamp(a - b, 0, int64_t(LaneMask<Bits>())); });
}
template <int Bits>
uint64_t CompareEqual(uint64_t d, uint64_t s) {
  // A lane is all ones on equality and zero otherwise, so the result can serve as a select mask
  // for pand, pandn and por.
  return MapLanes<Bits, false>(d, s, [](int64_t a, int64_t b) { return a == b ? int64_t(-1) : 0; });
}
template <int Bits>
uint64_t CompareGreater(uint64_t d, uint64_t s) {
  // The comparison is signed, so the byte 0x80 (-128) is not greater than 0x01.
  return MapLanes<Bits, true>(d, s, [](int64_t a, int64_t b) { return a > b ? int64_t(-1) : 0; });
}

// Packs the signed lanes of d (low half) and s (high half) into lanes of half the width,
// saturated to [low, high].
template <int Bits>
uint64_t Pack(uint64_t d, uint64_t s, int64_t low, int64_t high) {
  // For Pack<16> there are 4 lanes and narrow is 8. Word i of d goes to byte i and word i of s to
  // byte i + 4. A word of 300 packed with [-128, 127] becomes 0x7F; packed with [0, 255], a word
  // of -5 becomes 0x00.
  const int lanes = 64 / Bits;
  const int narrow = Bits / 2;
  uint64_t result = 0;
  for (int i = 0; i < lanes; ++i) {
    const uint64_t mask = (uint64_t(1) << narrow) - 1;
    result |= (static_cast<uint64_t>(Clamp(SignedLane<Bits>(d, i), low, high)) & mask) << (i * narrow);
    result |= (static_cast<uint64_t>(Clamp(SignedLane<Bits>(s, i), low, high)) & mask) << ((i + lanes) * narrow);
  }
  return result;
}

// Interleaves the lanes of the low (high = false) or high halves of d and s: d0, s0, d1, s1, ...
template <int Bits>
uint64_t Unpack(uint64_t d, uint64_t s, bool high) {
  // half is the number of lanes in 32 bits, and high selects lanes half..2*half-1. For Unpack<8>
  // low, result byte 2i is byte i of d and byte 2i+1 is byte i of s.
  const int half = 32 / Bits;
  const int first = high ? half : 0;
  uint64_t result = 0;
  for (int i = 0; i < half; ++i) {
    result |= Lane<Bits>(d, first + i) << (2 * i * Bits);
    result |= Lane<Bits>(s, first + i) << ((2 * i + 1) * Bits);
  }
  return result;
}

template <int Bits>
uint64_t ShiftLeft(uint64_t d, unsigned char count) {
  // Any count at or past the lane width clears every lane. This test also keeps the 64-bit lane
  // from a shift by 64, which would be undefined.
  if (count >= Bits) return 0;
  return MapLanes<Bits, false>(d, 0, [count](int64_t a, int64_t) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) << count);
  });
}
template <int Bits>
uint64_t ShiftRight(uint64_t d, unsigned char count) {
  if (count >= Bits) return 0;
  return MapLanes<Bits, false>(d, 0, [count](int64_t a, int64_t) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) >> count);
  });
}
template <int Bits>
uint64_t ShiftRightSigned(uint64_t d, unsigned char count) {
  // The count is capped at Bits - 1, so a large count fills the lane with its sign: the 16-bit
  // lane -5 shifted by 20 is shifted by 15 and gives 0xFFFF.
  const int n = count > Bits - 1 ? Bits - 1 : count;
  return MapLanes<Bits, true>(d, 0, [n](int64_t a, int64_t) { return a >> n; });
}

// Each 32-bit result i is the signed sum of word products 2i and 2i+1 from d and s, e.g. words 2,
// 3 with 4, 5 give 2*4 + 3*5 = 23.
uint64_t MultiplyAdd(uint64_t d, uint64_t s) {
  uint64_t result = 0;
  for (int i = 0; i < 2; ++i) {
    const int64_t sum = SignedLane<16>(d, 2 * i) * SignedLane<16>(s, 2 * i) +
                        SignedLane<16>(d, 2 * i + 1) * SignedLane<16>(s, 2 * i + 1);
    // Only the low 32 bits are kept, so two products of -32768 * -32768 sum to 2^31 and are stored
    // as 0x80000000.
    result |= (static_cast<uint64_t>(sum) & 0xFFFFFFFFu) << (32 * i);
  }
  return result;
}

}  // namespace

// The value form computes; the register and memory forms apply it to the register file.
#define MMX64_DEFINE_BINARY(op, expr)                                        \
  void mmx64::op##_(const mmx64& s) {                                        \
    const uint64_t d = Quad(*this), q = Quad(s);                             \
    Store(*this, expr);                                                      \
  }                                                                          \
  void mmx64::op(EReg d, EReg s) { mmx[d].op##_(mmx[s]); }                   \
  void mmx64::op(EReg d, const mmx64* s) { mmx[d].op##_(*s); }

// The memory form reads one unsigned long and uses it as the low half, with a zero high half. Low
// unpacks read only the lanes of the low half.
#define MMX64_DEFINE_UNPACK_LOW(op, expr)                                    \
  void mmx64::op##_(const mmx64& s) {                                        \
    const uint64_t d = Quad(*this), q = Quad(s);                             \
    Store(*this, expr);                                                      \
  }                                                                          \
  void mmx64::op(EReg d, EReg s) { mmx[d].op##_(mmx[s]); }                   \
  void mmx64::op(EReg d, const unsigned long* s) { mmx[d].op##_(mmx64(0, *s)); }

// Shifts take only an immediate count, with no form that reads the count from a register or
// memory.
#define MMX64_DEFINE_SHIFT(op, expr)                                         \
  void mmx64::op##_(unsigned char count) {                                   \
    const uint64_t d = Quad(*this);                                          \
    Store(*this, expr);                                                      \
  }                                                                          \
  void mmx64::op(EReg d, unsigned char count) { mmx[d].op##_(count); }

// Each line defines the value form, the register form and the memory form of one instruction.
// pmullw keeps the low 16 bits of each signed word product and pmulhw keeps bits 16..31. pandn
// complements the destination, not the source.
MMX64_DEFINE_BINARY(paddb, AddWrap<8>(d, q))
MMX64_DEFINE_BINARY(paddw, AddWrap<16>(d, q))
MMX64_DEFINE_BINARY(paddd, AddWrap<32>(d, q))
MMX64_DEFINE_BINARY(psubb, SubWrap<8>(d, q))
MMX64_DEFINE_BINARY(psubw, SubWrap<16>(d, q))
MMX64_DEFINE_BINARY(psubd, SubWrap<32>(d, q))
MMX64_DEFINE_BINARY(paddsb, AddSigned<8>(d, q))
MMX64_DEFINE_BINARY(paddsw, AddSigned<16>(d, q))
MMX64_DEFINE_BINARY(psubsb, SubSigned<8>(d, q))
MMX64_DEFINE_BINARY(psubsw, SubSigned<16>(d, q))
MMX64_DEFINE_BINARY(paddusb, AddUnsigned<8>(d, q))
MMX64_DEFINE_BINARY(paddusw, AddUnsigned<16>(d, q))
MMX64_DEFINE_BINARY(psubusb, SubUnsigned<8>(d, q))
MMX64_DEFINE_BINARY(psubusw, SubUnsigned<16>(d, q))
MMX64_DEFINE_BINARY(pmullw, (MapLanes<16, true>(d, q, [](int64_t a, int64_t b) { return a * b; })))
MMX64_DEFINE_BINARY(pmulhw, (MapLanes<16, true>(d, q, [](int64_t a, int64_t b) { return (a * b) >> 16; })))
MMX64_DEFINE_BINARY(pmaddwd, MultiplyAdd(d, q))
MMX64_DEFINE_BINARY(pand, d & q)
MMX64_DEFINE_BINARY(pandn, ~d & q)
MMX64_DEFINE_BINARY(por, d | q)
MMX64_DEFINE_BINARY(pxor, d ^ q)
MMX64_DEFINE_BINARY(pcmpeqb, CompareEqual<8>(d, q))
MMX64_DEFINE_BINARY(pcmpeqw, CompareEqual<16>(d, q))
MMX64_DEFINE_BINARY(pcmpeqd, CompareEqual<32>(d, q))
MMX64_DEFINE_BINARY(pcmpgtb, CompareGreater<8>(d, q))
MMX64_DEFINE_BINARY(pcmpgtw, CompareGreater<16>(d, q))
MMX64_DEFINE_BINARY(pcmpgtd, CompareGreater<32>(d, q))
MMX64_DEFINE_BINARY(packsswb, Pack<16>(d, q, -128, 127))
MMX64_DEFINE_BINARY(packssdw, Pack<32>(d, q, -32768, 32767))
MMX64_DEFINE_BINARY(packuswb, Pack<16>(d, q, 0, 255))
MMX64_DEFINE_UNPACK_LOW(punpcklbw, Unpack<8>(d, q, false))
MMX64_DEFINE_UNPACK_LOW(punpcklwd, Unpack<16>(d, q, false))
MMX64_DEFINE_UNPACK_LOW(punpckldq, Unpack<32>(d, q, false))
MMX64_DEFINE_BINARY(punpckhbw, Unpack<8>(d, q, true))
MMX64_DEFINE_BINARY(punpckhwd, Unpack<16>(d, q, true))
MMX64_DEFINE_BINARY(punpckhdq, Unpack<32>(d, q, true))
MMX64_DEFINE_SHIFT(psllw, ShiftLeft<16>(d, count))
MMX64_DEFINE_SHIFT(pslld, ShiftLeft<32>(d, count))
MMX64_DEFINE_SHIFT(psllq, ShiftLeft<64>(d, count))
MMX64_DEFINE_SHIFT(psrlw, ShiftRight<16>(d, count))
MMX64_DEFINE_SHIFT(psrld, ShiftRight<32>(d, count))
MMX64_DEFINE_SHIFT(psrlq, ShiftRight<64>(d, count))
MMX64_DEFINE_SHIFT(psraw, ShiftRightSigned<16>(d, count))
MMX64_DEFINE_SHIFT(psrad, ShiftRightSigned<32>(d, count))

void mmx64::movd(EReg d, const unsigned long& v) { mmx[d].Set(0, v); }
// Loading 32 bits clears the high half of the register.
void mmx64::movd(EReg d, const unsigned long* v) { mmx[d].Set(0, *v); }
// Only the lo half leaves the register; hi is ignored.
void mmx64::movd(unsigned long& v, EReg s) { v = mmx[s].lo; }
void mmx64::movd(unsigned long* v, EReg s) { *v = mmx[s].lo; }
// Copies the whole 64-bit register, both halves.
void mmx64::movq(EReg d, EReg s) { mmx[d] = mmx[s]; }
void mmx64::movq(EReg d, const mmx64* s) { mmx[d] = *s; }
void mmx64::movq(mmx64* d, EReg s) { *d = mmx[s]; }
