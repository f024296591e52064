// The MMX emulator: one table per instruction family (value form, register form and memory
// form agree), the emulator against the processor's own MMX instructions on random operands,
// moves, the capability flags and the nesting guard.
#include <gtest/gtest.h>
#include <mmintrin.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "core/imaging/mmx/Mmx64.h"

#pragma GCC target("mmx")

namespace {

// Pointer to a value-form member, named with a trailing underscore (op##_), which changes this
// value in place using a second 64-bit operand; the hardware table and CheckBinary both call
// through it.
typedef void (mmx64::*ValueOp)(const mmx64&);
// Register form: a static function on the shared register array mmx64::mmx, destination register
// first; CheckBinary expects the destination to take the result and the source register to keep
// its value.
typedef void (*RegisterOp)(mmx64::EReg, mmx64::EReg);
// Memory form: a destination register and a pointer to a 64-bit operand that the call only reads.
typedef void (*MemoryOp)(mmx64::EReg, const mmx64*);

// One row of a family table: the destination d, the source s and the expected result, each written
// as a 64-bit quad with the highest lane in the top bits.
struct BinaryCase {
  const char* name;
  ValueOp value;
  RegisterOp reg;
  MemoryOp memory;  // null for the low unpacks, whose memory operand is 32 bits
  uint64_t d, s, expected;
};

// The static_casts choose between the same-named overloads of mmx64::op, one taking a register
// source and one a memory source, and #op gives the name shown by SCOPED_TRACE.
#define BINARY_ROW(op, d, s, e) \
  { #op, &mmx64::op##_, static_cast<RegisterOp>(&mmx64::op), static_cast<MemoryOp>(&mmx64::op), d, s, e }
// The memory form is left null, so CheckBinary skips it; LowUnpacksFromThirtyTwoBits tests these
// three with a 32-bit memory operand instead.
#define LOW_UNPACK_ROW(op, d, s, e) \
  { #op, &mmx64::op##_, static_cast<RegisterOp>(&mmx64::op), nullptr, d, s, e }

// Value puts q >> 32 in hi and q in lo, and Quad puts hi back in the top 32 bits and ORs lo in
// below it; every table compares through this pair.
mmx64 Value(uint64_t q) { return mmx64(static_cast<unsigned long>(q >> 32), static_cast<unsigned long>(q)); }
uint64_t Quad(const mmx64& v) { return (static_cast<uint64_t>(v.hi) << 32) | v.lo; }

// Lanes wrap on their own and carry nothing into the next lane. In paddb the top bytes give 0x7F +
// 0x01 = 0x80, 0x80 + 0x80 = 0x00 and 0xFF + 0x01 = 0x00, and the high bytes of the result stay
// untouched.
const BinaryCase kWrappingCases[] = {
    BINARY_ROW(paddb, 0x7F80FF0001FE8000ULL, 0x0180010001027F80ULL, 0x800000000200FF80ULL),
    BINARY_ROW(paddw, 0x7FFF8000FFFF0001ULL, 0x00018000000100FFULL, 0x8000000000000100ULL),
    BINARY_ROW(paddd, 0x7FFFFFFFFFFFFFFFULL, 0x0000000100000001ULL, 0x8000000000000000ULL),
    BINARY_ROW(psubb, 0x0080000102FF7F00ULL, 0x0101010001FF80FFULL, 0xFF7FFF010100FF01ULL),
    BINARY_ROW(psubw, 0x80000000FFFF0001ULL, 0x0001000100010002ULL, 0x7FFFFFFFFFFEFFFFULL),
    BINARY_ROW(psubd, 0x8000000000000000ULL, 0x0000000100000001ULL, 0x7FFFFFFFFFFFFFFFULL),
};

// Signed forms clamp to -128..127 or -32768..32767, and unsigned forms clamp to 0..255 or
// 0..65535. In paddsb, 0x64 + 0x64 (100 + 100) gives 0x7F, 0x9C + 0x9C (-200) gives 0x80, and 0x7F
// + 0xFF gives 0x7E.
const BinaryCase kSaturatingCases[] = {
    BINARY_ROW(paddsb, 0x7F807F8001FF649CULL, 0x0180FF0101FF649CULL, 0x7F807E8102FE7F80ULL),
    BINARY_ROW(paddsw, 0x7FFF80007FFF8000ULL, 0x0001FFFF80007FFFULL, 0x7FFF8000FFFFFFFFULL),
    BINARY_ROW(psubsb, 0x7F807F80009C6400ULL, 0xFF01807F64649C80ULL, 0x7F807F809C807F7FULL),
    BINARY_ROW(psubsw, 0x7FFF800000000001ULL, 0xFFFF000180008001ULL, 0x7FFF80007FFF7FFFULL),
    BINARY_ROW(paddusb, 0xFF80FF0001FE7F80ULL, 0x0180000001027F80ULL, 0xFFFFFF0002FFFEFFULL),
    BINARY_ROW(paddusw, 0xFFFF800000010000ULL, 0x00018000FFFF0000ULL, 0xFFFFFFFFFFFF0000ULL),
    BINARY_ROW(psubusb, 0x00807F01FF00FF10ULL, 0x01807F0200FF0F20ULL, 0x00000000FF00F000ULL),
    BINARY_ROW(psubusw, 0x00008000FFFF0010ULL, 0x0001800000010020ULL, 0x00000000FFFE0000ULL),
};

// 0x7FFF * 0x7FFF = 0x3FFF0001, so pmullw keeps 0x0001 and pmulhw keeps 0x3FFF. In pmaddwd the top
// dword adds 0x8000 * 0x8000 twice, 2^30 + 2^30 = 0x80000000, which is the one sum that does not
// fit a signed dword.
const BinaryCase kMultiplyCases[] = {
    BINARY_ROW(pmullw, 0x0100FFFF80007FFFULL, 0x0100FFFF80007FFFULL, 0x0000000100000001ULL),
    BINARY_ROW(pmulhw, 0x0100FFFF80007FFFULL, 0x0100FFFF80007FFFULL, 0x0001000040003FFFULL),
    BINARY_ROW(pmulhw, 0x0064FED40003FFFEULL, 0xFD44012CFFFE0003ULL, 0xFFFEFFFEFFFFFFFFULL),
    BINARY_ROW(pmaddwd, 0x800080007FFF0002ULL, 0x800080007FFF0003ULL, 0x800000003FFF0007ULL),
    BINARY_ROW(pmaddwd, 0xFFFF00640007FFFBULL, 0x03E8FC18FFF50009ULL, 0xFFFE7578FFFFFF86ULL),
};

// pandn complements the destination and not the source, giving ~d & s: the second byte gives ~0x00
// & 0x0F = 0x0F.
const BinaryCase kLogicCases[] = {
    BINARY_ROW(pand, 0xFF00F0F012345678ULL, 0x0F0FFF00FFFF0000ULL, 0x0F00F00012340000ULL),
    BINARY_ROW(pandn, 0xFF00F0F012345678ULL, 0x0F0FFF00FFFF0000ULL, 0x000F0F00EDCB0000ULL),
    BINARY_ROW(por, 0xFF00F0F012345678ULL, 0x0F0FFF00FFFF0000ULL, 0xFF0FFFF0FFFF5678ULL),
    BINARY_ROW(pxor, 0xFF00F0F012345678ULL, 0x0F0FFF00FFFF0000ULL, 0xF00F0FF0EDCB5678ULL),
};

// A true lane becomes all ones and a false one becomes zero, and the greater-than forms compare
// signed lanes. In pcmpgtb, 0x7F > 0x80 holds because 0x80 is -128, while 0x80 > 0x7F does not.
const BinaryCase kCompareCases[] = {
    BINARY_ROW(pcmpeqb, 0x0102030405060708ULL, 0x0102030405060708ULL, 0xFFFFFFFFFFFFFFFFULL),
    BINARY_ROW(pcmpeqb, 0x0102030405060708ULL, 0x1020304050607080ULL, 0x0000000000000000ULL),
    BINARY_ROW(pcmpeqb, 0x0102030405060708ULL, 0x0100030005000700ULL, 0xFF00FF00FF00FF00ULL),
    BINARY_ROW(pcmpeqw, 0x12345678ABCDEF01ULL, 0x12345679ABCDEF01ULL, 0xFFFF0000FFFFFFFFULL),
    BINARY_ROW(pcmpeqd, 0x1234567800000001ULL, 0x1234567800000000ULL, 0xFFFFFFFF00000000ULL),
    BINARY_ROW(pcmpgtb, 0x7F80FF0001000080ULL, 0x807F00FF00017F80ULL, 0xFF0000FFFF000000ULL),
    BINARY_ROW(pcmpgtw, 0x0000FFFF80007FFFULL, 0xFFFF00007FFF8000ULL, 0xFFFF00000000FFFFULL),
    BINARY_ROW(pcmpgtd, 0x7FFFFFFFFFFFFFFFULL, 0x80000000FFFFFFFEULL, 0xFFFFFFFFFFFFFFFFULL),
};

// The destination's lanes fill the low half of the result and the source's lanes fill the high
// half, each lane saturated. In packuswb the signed word 0xFFFF (-1) gives 0x00, 0x0100 gives 0xFF
// and 0x8000 gives 0x00.
const BinaryCase kPackCases[] = {
    BINARY_ROW(packuswb, 0x010000FF0000FFFFULL, 0x0080000180007FFFULL, 0x800100FFFFFF0000ULL),
    BINARY_ROW(packsswb, 0x007FFF8000C8FF38ULL, 0xFFFF00000080FF7FULL, 0xFF007F807F807F80ULL),
    BINARY_ROW(packssdw, 0x800000007FFFFFFFULL, 0xFFFF7FFF00007FFFULL, 0x80007FFF80007FFFULL),
};

// The lanes interleave with the destination's lane placed lower in each pair. In punpcklbw, bytes
// 0x00 and 0x10 give the low word 0x1000, and the high forms take the upper halves instead.
const BinaryCase kUnpackCases[] = {
    LOW_UNPACK_ROW(punpcklbw, 0x0706050403020100ULL, 0x1716151413121110ULL, 0x1303120211011000ULL),
    LOW_UNPACK_ROW(punpcklwd, 0x0706050403020100ULL, 0x1716151413121110ULL, 0x1312030211100100ULL),
    LOW_UNPACK_ROW(punpckldq, 0x0706050403020100ULL, 0x1716151413121110ULL, 0x1312111003020100ULL),
    BINARY_ROW(punpckhbw, 0x0706050403020100ULL, 0x1716151413121110ULL, 0x1707160615051404ULL),
    BINARY_ROW(punpckhwd, 0x0706050403020100ULL, 0x1716151413121110ULL, 0x1716070615140504ULL),
    BINARY_ROW(punpckhdq, 0x0706050403020100ULL, 0x1716151413121110ULL, 0x1716151407060504ULL),
};


// A shift row: the count is a byte, and it is checked in value and register form only.
struct ShiftCase {
  const char* name;
  void (mmx64::*value)(unsigned char);
  void (*reg)(mmx64::EReg, unsigned char);
  uint64_t d;
  unsigned char count;
  uint64_t expected;
};

// Each shift is tested at the lane width, just past it and at 200. Logical shifts give zero from
// the width on (16, 32 or 64), and arithmetic ones fill with the sign as they would at width - 1.
// For example, psraw by 1 turns 0x8001 into 0xC000 and 0x0001 into 0x0000.
const ShiftCase kShiftCases[] = {
    {"psllw", &mmx64::psllw_, &mmx64::psllw, 0x80017FFFFFFF0001ULL, 0, 0x80017FFFFFFF0001ULL},
    {"psllw", &mmx64::psllw_, &mmx64::psllw, 0x80017FFFFFFF0001ULL, 1, 0x0002FFFEFFFE0002ULL},
    {"psllw", &mmx64::psllw_, &mmx64::psllw, 0x80017FFFFFFF0001ULL, 15, 0x8000800080008000ULL},
    {"psllw", &mmx64::psllw_, &mmx64::psllw, 0x80017FFFFFFF0001ULL, 16, 0x0000000000000000ULL},
    {"psllw", &mmx64::psllw_, &mmx64::psllw, 0x80017FFFFFFF0001ULL, 17, 0x0000000000000000ULL},
    {"psllw", &mmx64::psllw_, &mmx64::psllw, 0x80017FFFFFFF0001ULL, 200, 0x0000000000000000ULL},
    {"pslld", &mmx64::pslld_, &mmx64::pslld, 0x80017FFFFFFF0001ULL, 0, 0x80017FFFFFFF0001ULL},
    {"pslld", &mmx64::pslld_, &mmx64::pslld, 0x80017FFFFFFF0001ULL, 1, 0x0002FFFEFFFE0002ULL},
    {"pslld", &mmx64::pslld_, &mmx64::pslld, 0x80017FFFFFFF0001ULL, 31, 0x8000000080000000ULL},
    {"pslld", &mmx64::pslld_, &mmx64::pslld, 0x80017FFFFFFF0001ULL, 32, 0x0000000000000000ULL},
    {"pslld", &mmx64::pslld_, &mmx64::pslld, 0x80017FFFFFFF0001ULL, 33, 0x0000000000000000ULL},
    {"pslld", &mmx64::pslld_, &mmx64::pslld, 0x80017FFFFFFF0001ULL, 200, 0x0000000000000000ULL},
    {"psllq", &mmx64::psllq_, &mmx64::psllq, 0x80017FFFFFFF0001ULL, 0, 0x80017FFFFFFF0001ULL},
    {"psllq", &mmx64::psllq_, &mmx64::psllq, 0x80017FFFFFFF0001ULL, 1, 0x0002FFFFFFFE0002ULL},
    {"psllq", &mmx64::psllq_, &mmx64::psllq, 0x80017FFFFFFF0001ULL, 32, 0xFFFF000100000000ULL},
    {"psllq", &mmx64::psllq_, &mmx64::psllq, 0x80017FFFFFFF0001ULL, 40, 0xFF00010000000000ULL},
    {"psllq", &mmx64::psllq_, &mmx64::psllq, 0x80017FFFFFFF0001ULL, 63, 0x8000000000000000ULL},
    {"psllq", &mmx64::psllq_, &mmx64::psllq, 0x80017FFFFFFF0001ULL, 64, 0x0000000000000000ULL},
    {"psllq", &mmx64::psllq_, &mmx64::psllq, 0x80017FFFFFFF0001ULL, 65, 0x0000000000000000ULL},
    {"psllq", &mmx64::psllq_, &mmx64::psllq, 0x80017FFFFFFF0001ULL, 200, 0x0000000000000000ULL},
    {"psrlw", &mmx64::psrlw_, &mmx64::psrlw, 0x80017FFFFFFF0001ULL, 0, 0x80017FFFFFFF0001ULL},
    {"psrlw", &mmx64::psrlw_, &mmx64::psrlw, 0x80017FFFFFFF0001ULL, 1, 0x40003FFF7FFF0000ULL},
    {"psrlw", &mmx64::psrlw_, &mmx64::psrlw, 0x80017FFFFFFF0001ULL, 15, 0x0001000000010000ULL},
    {"psrlw", &mmx64::psrlw_, &mmx64::psrlw, 0x80017FFFFFFF0001ULL, 16, 0x0000000000000000ULL},
    {"psrlw", &mmx64::psrlw_, &mmx64::psrlw, 0x80017FFFFFFF0001ULL, 17, 0x0000000000000000ULL},
    {"psrlw", &mmx64::psrlw_, &mmx64::psrlw, 0x80017FFFFFFF0001ULL, 200, 0x0000000000000000ULL},
    {"psrld", &mmx64::psrld_, &mmx64::psrld, 0x80017FFFFFFF0001ULL, 0, 0x80017FFFFFFF0001ULL},
    {"psrld", &mmx64::psrld_, &mmx64::psrld, 0x80017FFFFFFF0001ULL, 1, 0x4000BFFF7FFF8000ULL},
    {"psrld", &mmx64::psrld_, &mmx64::psrld, 0x80017FFFFFFF0001ULL, 31, 0x0000000100000001ULL},
    {"psrld", &mmx64::psrld_, &mmx64::psrld, 0x80017FFFFFFF0001ULL, 32, 0x0000000000000000ULL},
    {"psrld", &mmx64::psrld_, &mmx64::psrld, 0x80017FFFFFFF0001ULL, 33, 0x0000000000000000ULL},
    {"psrld", &mmx64::psrld_, &mmx64::psrld, 0x80017FFFFFFF0001ULL, 200, 0x0000000000000000ULL},
    {"psrlq", &mmx64::psrlq_, &mmx64::psrlq, 0x80017FFFFFFF0001ULL, 0, 0x80017FFFFFFF0001ULL},
    {"psrlq", &mmx64::psrlq_, &mmx64::psrlq, 0x80017FFFFFFF0001ULL, 1, 0x4000BFFFFFFF8000ULL},
    {"psrlq", &mmx64::psrlq_, &mmx64::psrlq, 0x80017FFFFFFF0001ULL, 32, 0x0000000080017FFFULL},
    {"psrlq", &mmx64::psrlq_, &mmx64::psrlq, 0x80017FFFFFFF0001ULL, 40, 0x000000000080017FULL},
    {"psrlq", &mmx64::psrlq_, &mmx64::psrlq, 0x80017FFFFFFF0001ULL, 63, 0x0000000000000001ULL},
    {"psrlq", &mmx64::psrlq_, &mmx64::psrlq, 0x80017FFFFFFF0001ULL, 64, 0x0000000000000000ULL},
    {"psrlq", &mmx64::psrlq_, &mmx64::psrlq, 0x80017FFFFFFF0001ULL, 65, 0x0000000000000000ULL},
    {"psrlq", &mmx64::psrlq_, &mmx64::psrlq, 0x80017FFFFFFF0001ULL, 200, 0x0000000000000000ULL},
    {"psraw", &mmx64::psraw_, &mmx64::psraw, 0x80017FFFFFFF0001ULL, 0, 0x80017FFFFFFF0001ULL},
    {"psraw", &mmx64::psraw_, &mmx64::psraw, 0x80017FFFFFFF0001ULL, 1, 0xC0003FFFFFFF0000ULL},
    {"psraw", &mmx64::psraw_, &mmx64::psraw, 0x80017FFFFFFF0001ULL, 15, 0xFFFF0000FFFF0000ULL},
    {"psraw", &mmx64::psraw_, &mmx64::psraw, 0x80017FFFFFFF0001ULL, 16, 0xFFFF0000FFFF0000ULL},
    {"psraw", &mmx64::psraw_, &mmx64::psraw, 0x80017FFFFFFF0001ULL, 17, 0xFFFF0000FFFF0000ULL},
    {"psraw", &mmx64::psraw_, &mmx64::psraw, 0x80017FFFFFFF0001ULL, 200, 0xFFFF0000FFFF0000ULL},
    {"psrad", &mmx64::psrad_, &mmx64::psrad, 0x80017FFFFFFF0001ULL, 0, 0x80017FFFFFFF0001ULL},
    {"psrad", &mmx64::psrad_, &mmx64::psrad, 0x80017FFFFFFF0001ULL, 1, 0xC000BFFFFFFF8000ULL},
    {"psrad", &mmx64::psrad_, &mmx64::psrad, 0x80017FFFFFFF0001ULL, 31, 0xFFFFFFFFFFFFFFFFULL},
    {"psrad", &mmx64::psrad_, &mmx64::psrad, 0x80017FFFFFFF0001ULL, 32, 0xFFFFFFFFFFFFFFFFULL},
    {"psrad", &mmx64::psrad_, &mmx64::psrad, 0x80017FFFFFFF0001ULL, 33, 0xFFFFFFFFFFFFFFFFULL},
    {"psrad", &mmx64::psrad_, &mmx64::psrad, 0x80017FFFFFFF0001ULL, 200, 0xFFFFFFFFFFFFFFFFULL},
};

// Runs one row through every form it has. Each form uses its own registers (mm2 and mm5, then
// mm7), so a write to the wrong register or a change to the source shows up as a mismatch.
void CheckBinary(const BinaryCase& c) {
  SCOPED_TRACE(c.name);
  mmx64 v = Value(c.d);
  (v.*c.value)(Value(c.s));
  EXPECT_EQ(c.expected, Quad(v)) << "value form";

  // mmx64::mmx is static and holds whatever earlier rows and tests left in it, so both operands
  // are loaded right before each call.
  mmx64::mmx[mmx64::mm2] = Value(c.d);
  mmx64::mmx[mmx64::mm5] = Value(c.s);
  c.reg(mmx64::mm2, mmx64::mm5);
  EXPECT_EQ(c.expected, Quad(mmx64::mmx[mmx64::mm2])) << "register form";
  EXPECT_EQ(c.s, Quad(mmx64::mmx[mmx64::mm5])) << "source register kept";

  // The low unpacks have a null memory form and skip this step.
  if (c.memory) {
    const mmx64 source = Value(c.s);
    mmx64::mmx[mmx64::mm7] = Value(c.d);
    c.memory(mmx64::mm7, &source);
    EXPECT_EQ(c.expected, Quad(mmx64::mmx[mmx64::mm7])) << "memory form";
  }
}

// N is deduced from the array, so a row added to a table is checked without any other edit.
template <size_t N>
void CheckFamily(const BinaryCase (&cases)[N]) {
  for (const BinaryCase& c : cases) CheckBinary(c);
}

// Each family runs as its own test, so a failure names the family, and SCOPED_TRACE names the
// instruction.
TEST(Mmx64Emulator, WrappingAddAndSubtract) { CheckFamily(kWrappingCases); }
TEST(Mmx64Emulator, SaturatingAddAndSubtract) { CheckFamily(kSaturatingCases); }
TEST(Mmx64Emulator, Multiply) { CheckFamily(kMultiplyCases); }
TEST(Mmx64Emulator, Logic) { CheckFamily(kLogicCases); }
TEST(Mmx64Emulator, Compare) { CheckFamily(kCompareCases); }
TEST(Mmx64Emulator, Pack) { CheckFamily(kPackCases); }
TEST(Mmx64Emulator, Unpack) { CheckFamily(kUnpackCases); }

// The same row drives the value form and the register form, and mm3 is reloaded for each row.
TEST(Mmx64Emulator, Shifts) {
  for (const ShiftCase& c : kShiftCases) {
    SCOPED_TRACE(testing::Message() << c.name << " by " << int(c.count));
    mmx64 v = Value(c.d);
    (v.*c.value)(c.count);
    EXPECT_EQ(c.expected, Quad(v)) << "value form";
    mmx64::mmx[mmx64::mm3] = Value(c.d);
    c.reg(mmx64::mm3, c.count);
    EXPECT_EQ(c.expected, Quad(mmx64::mmx[mmx64::mm3])) << "register form";
  }
}

// A register may be its own source (pxor r, r clears it; paddw r, r doubles it).
TEST(Mmx64Emulator, RegisterAsItsOwnSource) {
  // Adding the register to itself word by word doubles each lane and wraps: 0x4567 becomes 0x8ACE,
  // 0x89AB becomes 0x11356, kept as 0x1356, and 0xCDEF becomes 0x9BDE.
  mmx64::mmx[mmx64::mm1] = Value(0x0123456789ABCDEFULL);
  mmx64::paddw(mmx64::mm1, mmx64::mm1);
  EXPECT_EQ(0x02468ACE13569BDEULL, Quad(mmx64::mmx[mmx64::mm1]));
  mmx64::pxor(mmx64::mm1, mmx64::mm1);
  EXPECT_EQ(0u, Quad(mmx64::mmx[mmx64::mm1]));
}

// The low unpacks read a 32-bit memory operand.
TEST(Mmx64Emulator, LowUnpacksFromThirtyTwoBits) {
  // The expected values are the same as the unpack table rows, whose source has 0x13121110 as its
  // low half. So a 32-bit operand is enough, and the form reads no further than word.
  const unsigned long word = 0x13121110;
  struct Case {
    const char* name;
    void (*op)(mmx64::EReg, const unsigned long*);
    uint64_t expected;
  } cases[] = {
      {"punpcklbw", &mmx64::punpcklbw, 0x1303120211011000ULL},
      {"punpcklwd", &mmx64::punpcklwd, 0x1312030211100100ULL},
      {"punpckldq", &mmx64::punpckldq, 0x1312111003020100ULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mmx64::mmx[mmx64::mm4] = Value(0x0706050403020100ULL);
    c.op(mmx64::mm4, &word);
    EXPECT_EQ(c.expected, Quad(mmx64::mmx[mmx64::mm4]));
  }
}

TEST(Mmx64Emulator, Moves) {
  // mm0 starts as all ones, so a movd that left the high half in place would show up.
  mmx64::mmx[mmx64::mm0] = Value(0xFFFFFFFFFFFFFFFFULL);
  const unsigned long word = 0x89ABCDEF;
  mmx64::movd(mmx64::mm0, word);
  EXPECT_EQ(0x0000000089ABCDEFULL, Quad(mmx64::mmx[mmx64::mm0])) << "movd clears the high word";
  mmx64::mmx[mmx64::mm1] = Value(0xFFFFFFFF00000000ULL);
  mmx64::movd(mmx64::mm1, &word);
  EXPECT_EQ(0x0000000089ABCDEFULL, Quad(mmx64::mmx[mmx64::mm1]));

  mmx64::mmx[mmx64::mm6] = Value(0x1122334455667788ULL);
  unsigned long low = 0, low2 = 0;
  // The two movd forms, by reference and by pointer, must both take only the low dword of the
  // register.
  mmx64::movd(low, mmx64::mm6);
  mmx64::movd(&low2, mmx64::mm6);
  EXPECT_EQ(0x55667788u, low);
  EXPECT_EQ(0x55667788u, low2);

  mmx64 stored(0, 0);
  mmx64::movq(mmx64::mm2, mmx64::mm6);
  mmx64::movq(&stored, mmx64::mm2);
  EXPECT_EQ(0x1122334455667788ULL, Quad(stored));
  // The halves differ, so the regmem check below can tell the low word from the high one.
  const mmx64 loaded = Value(0xCAFEBABE12345678ULL);
  mmx64::movq(mmx64::mm3, &loaded);
  EXPECT_EQ(0xCAFEBABE12345678ULL, Quad(mmx64::mmx[mmx64::mm3]));
  // Register i is regmem[2i] (low) and regmem[2i + 1] (high).
  EXPECT_EQ(0x12345678u, mmx64::regmem[6]);
  EXPECT_EQ(0xCAFEBABEu, mmx64::regmem[7]);
}

// ---- The emulator against the processor's MMX instructions ----

__m64 M(uint64_t q) {
  // M and Q copy the bits between a quad and __m64 with memcpy and no reinterpreting cast, so the
  // intrinsic and Value see the same 64 bits.
  __m64 v;
  std::memcpy(&v, &q, sizeof v);
  return v;
}
uint64_t Q(__m64 v) {
  uint64_t q;
  std::memcpy(&q, &v, sizeof q);
  return q;
}

// Pairs the emulator's value form with the intrinsic that performs the same instruction on the
// processor.
struct HardwareCase {
  const char* name;
  ValueOp emulated;
  uint64_t (*hardware)(uint64_t, uint64_t);
};

// Each lambda captures nothing, so it converts to the plain function pointer that the hardware
// field holds.
#define HW(op, intrinsic) \
  { #op, &mmx64::op##_, [](uint64_t d, uint64_t s) { return Q(intrinsic(M(d), M(s))); } }

// Lists every binary instruction from the family tables, so that each one is also checked against
// the processor.
const HardwareCase kHardwareCases[] = {
    HW(paddb, _mm_add_pi8),        HW(paddw, _mm_add_pi16),         HW(paddd, _mm_add_pi32),
    HW(psubb, _mm_sub_pi8),        HW(psubw, _mm_sub_pi16),         HW(psubd, _mm_sub_pi32),
    HW(paddsb, _mm_adds_pi8),      HW(paddsw, _mm_adds_pi16),       HW(psubsb, _mm_subs_pi8),
    HW(psubsw, _mm_subs_pi16),     HW(paddusb, _mm_adds_pu8),       HW(paddusw, _mm_adds_pu16),
    HW(psubusb, _mm_subs_pu8),     HW(psubusw, _mm_subs_pu16),      HW(pmullw, _mm_mullo_pi16),
    HW(pmulhw, _mm_mulhi_pi16),    HW(pmaddwd, _mm_madd_pi16),      HW(pand, _mm_and_si64),
    HW(pandn, _mm_andnot_si64),    HW(por, _mm_or_si64),            HW(pxor, _mm_xor_si64),
    HW(pcmpeqb, _mm_cmpeq_pi8),    HW(pcmpeqw, _mm_cmpeq_pi16),     HW(pcmpeqd, _mm_cmpeq_pi32),
    HW(pcmpgtb, _mm_cmpgt_pi8),    HW(pcmpgtw, _mm_cmpgt_pi16),     HW(pcmpgtd, _mm_cmpgt_pi32),
    HW(packsswb, _mm_packs_pi16),  HW(packssdw, _mm_packs_pi32),    HW(packuswb, _mm_packs_pu16),
    HW(punpcklbw, _mm_unpacklo_pi8), HW(punpcklwd, _mm_unpacklo_pi16), HW(punpckldq, _mm_unpacklo_pi32),
    HW(punpckhbw, _mm_unpackhi_pi8), HW(punpckhwd, _mm_unpackhi_pi16), HW(punpckhdq, _mm_unpackhi_pi32),
};

// Random operands, biased towards lanes at the saturation edges.
uint64_t Operand(std::mt19937& random) {
  // Each 16-bit lane is taken from edges about one time in four ((random() & 3) == 0) and is
  // otherwise random. The edges hold the signed and unsigned limits of both words and bytes.
  static const uint16_t edges[] = {0x0000, 0xFFFF, 0x7FFF, 0x8000, 0x00FF, 0xFF00, 0x0080, 0x7F80};
  uint64_t q = 0;
  for (int i = 0; i < 4; ++i) {
    const uint64_t word = (random() & 3) == 0 ? edges[random() % 8] : (random() & 0xFFFF);
    q |= word << (16 * i);
  }
  return q;
}

TEST(Mmx64Emulator, AgreesWithTheProcessor) {
  if (!mmx64::hasmmx_) GTEST_SKIP() << "the processor has no MMX";
  // A fixed seed makes each run repeat the same 2000 operand pairs per instruction, and ASSERT_EQ
  // stops at the first mismatch, printing d and s in hex.
  std::mt19937 random(20261217);
  for (const HardwareCase& c : kHardwareCases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 2000; ++i) {
      const uint64_t d = Operand(random), s = Operand(random);
      mmx64 v = Value(d);
      (v.*c.emulated)(Value(s));
      ASSERT_EQ(c.hardware(d, s), Quad(v)) << std::hex << d << " " << s;
    }
  }
  // The intrinsics leave the processor in MMX state, and _mm_empty clears it so later
  // floating-point code can run.
  _mm_empty();
}

// Every count from 0 to 255 is compared. The count reaches the intrinsic as a 64-bit operand, so
// the processor's own rule for large counts is the reference.
TEST(Mmx64Emulator, ShiftsAgreeWithTheProcessor) {
  if (!mmx64::hasmmx_) GTEST_SKIP() << "the processor has no MMX";
  struct Case {
    const char* name;
    void (mmx64::*emulated)(unsigned char);
    __m64 (*hardware)(__m64, __m64);
  } cases[] = {
      {"psllw", &mmx64::psllw_, [](__m64 v, __m64 n) { return _mm_sll_pi16(v, n); }},
      {"pslld", &mmx64::pslld_, [](__m64 v, __m64 n) { return _mm_sll_pi32(v, n); }},
      {"psllq", &mmx64::psllq_, [](__m64 v, __m64 n) { return _mm_sll_si64(v, n); }},
      {"psrlw", &mmx64::psrlw_, [](__m64 v, __m64 n) { return _mm_srl_pi16(v, n); }},
      {"psrld", &mmx64::psrld_, [](__m64 v, __m64 n) { return _mm_srl_pi32(v, n); }},
      {"psrlq", &mmx64::psrlq_, [](__m64 v, __m64 n) { return _mm_srl_si64(v, n); }},
      {"psraw", &mmx64::psraw_, [](__m64 v, __m64 n) { return _mm_sra_pi16(v, n); }},
      {"psrad", &mmx64::psrad_, [](__m64 v, __m64 n) { return _mm_sra_pi32(v, n); }},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (unsigned count = 0; count < 256; ++count) {
      const uint64_t d = Operand(random);
      mmx64 v = Value(d);
      (v.*c.emulated)(static_cast<unsigned char>(count));
      // M(count) puts the count in the low bits, with the rest zero.
      ASSERT_EQ(Q(c.hardware(M(d), M(count))), Quad(v)) << "count " << count;
    }
  }
  _mm_empty();
}

// ---- Capability flags and the nesting guard ----

// Restores the MMX flag after a test that switches it.
struct MmxFlagRestorer {
  // Takes the flag when the restorer is built, so any change the test makes is undone when it
  // leaves scope.
  unsigned char saved = mmx64::hasmmx;
  ~MmxFlagRestorer() { mmx64::hasmmx = saved; }
};

// hasmmx_ is what the processor reports and hasmmx is the switch the kernels read. DisableMMX
// clears the switch, and EnableMMX sets it back to the processor's value.
TEST(Mmx64Capability, FlagsFollowTheProcessor) {
  MmxFlagRestorer restore;
  EXPECT_EQ(mmx64::hasmmx_, mmx64::HasMMX_());
  mmx64::DisableMMX();
  EXPECT_EQ(0, mmx64::HasMMX());
  mmx64::EnableMMX();
  EXPECT_EQ(mmx64::hasmmx_, mmx64::HasMMX());

  // A processor without MMX: EnableMMX cannot switch the kernels on.
  const unsigned char processor = mmx64::hasmmx_;
  // Lets the test act as if the processor had no MMX. The real value is put back right after,
  // because other tests skip on hasmmx_.
  mmx64::hasmmx_ = 0;
  mmx64::EnableMMX();
  EXPECT_EQ(0, mmx64::HasMMX());
  mmx64::hasmmx_ = processor;
}

// emmsExecuted counts EMMS calls, and EMMS adds to it only while hasmmx is set.
TEST(Mmx64Capability, EmmsOnlyWithMmx) {
  MmxFlagRestorer restore;
  const unsigned long before = mmx64::emmsExecuted;
  mmx64::DisableMMX();
  mmx64::EMMS();
  EXPECT_EQ(before, mmx64::emmsExecuted);
  mmx64::hasmmx = 1;
  mmx64::EMMS();
  EXPECT_EQ(before + 1, mmx64::emmsExecuted);
}

TEST(Mmx64Capability, NestedContextsEndTheStateOnce) {
  MmxFlagRestorer restore;
  // The loop runs once with MMX on and once with it off. refcount counts the live contexts, and
  // only the outermost one, when it ends, issues EMMS.
  for (unsigned char flag : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "hasmmx " << int(flag));
    mmx64::hasmmx = flag;
    const unsigned long before = mmx64::emmsExecuted;
    {
      CMMXContext outer;
      {
        CMMXContext inner;
        EXPECT_EQ(2, CMMXContext::refcount);
      }
      EXPECT_EQ(before, mmx64::emmsExecuted) << "the inner guard ends nothing";
    }
    EXPECT_EQ(0, CMMXContext::refcount);
    // flag is 1 or 0, so exactly one EMMS is expected with MMX on and none with it off.
    EXPECT_EQ(before + flag, mmx64::emmsExecuted);
  }
}

}  // namespace
