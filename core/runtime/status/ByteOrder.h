#pragma once
// Byte order and field access of stored records. Every record the system stores is big-endian and
// every machine it runs on is little-endian, so one swap of a word's bytes serves both directions;
// all helpers here are made of CorvixSwapBytes_.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/qelcorvix_export.h"

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the byte-order helpers expect a little-endian machine"
#endif

// The same bytes seen as another type of the same size (the bits of a float or double, a number
// from its bits).
template <class To, class From>
inline To CorvixBitCast_(const From& from) {
  static_assert(sizeof(To) == sizeof(From), "a bit cast keeps the size");
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

// The bytes of an unsigned word in reverse order.
template <class U>
inline U CorvixSwapBytes_(U bits) {
  static_assert(std::is_unsigned<U>::value, "the bytes of an unsigned word");
  U swapped = 0;
  for (unsigned i = 0; i < sizeof(U); ++i) swapped = static_cast<U>((swapped << 8) | ((bits >> (8 * i)) & 0xFF));
  return swapped;
}

// Fields in the machine's order (records that their storage procedure has converted, values in
// memory) at any address: T says what the bytes hold, for example long, unsigned long or float
// for a 32-bit field of a record.
template <class T>
inline T CorvixGet_(const void* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

template <class T>
inline void CorvixPut_(void* at, const T& value) {
  std::memcpy(at, &value, sizeof value);
}

// Reverses the bytes of count words of type U at any address in place. The bytes travel as an
// integer, so a float's pattern is never altered on its way.
template <class U>
inline void CorvixSwapWords_(void* at, unsigned long count = 1) {
  unsigned char* b = static_cast<unsigned char*>(at);
  for (unsigned long i = 0; i < count; ++i, b += sizeof(U)) CorvixPut_(b, CorvixSwapBytes_(CorvixGet_<U>(b)));
}

// Stored 32-bit and 16-bit words between file order and the machine's, in place.
inline void CorvixFlip32_(void* at, unsigned long count = 1) { CorvixSwapWords_<uint32_t>(at, count); }
inline void CorvixFlip16_(void* at, unsigned long count = 1) { CorvixSwapWords_<uint16_t>(at, count); }

// Big-endian 32-bit words of stored records, at any address.
inline unsigned long CorvixGetBE32_(const void* at) { return CorvixSwapBytes_(CorvixGet_<uint32_t>(at)); }
inline void CorvixPutBE32_(void* at, unsigned long value) {
  CorvixPut_(at, CorvixSwapBytes_(static_cast<uint32_t>(value)));
}

// The swap of single values. A float or double is answered as its swapped bits: returned as a
// number, a pattern that looks like a signalling NaN could change on its way through the x87 unit
// (32-bit build). Turn the bits into the number with CorvixBitCast_ where it is a number again.
QELCORVIX_API short CorvixByteFlip_(short v);
QELCORVIX_API unsigned short CorvixByteFlip_(unsigned short v);
QELCORVIX_API long CorvixByteFlip_(long v);
QELCORVIX_API unsigned long CorvixByteFlip_(unsigned long v);
QELCORVIX_API unsigned long CorvixByteFlip_(float v);
QELCORVIX_API unsigned long long CorvixByteFlip_(double v);
// The same in place.
QELCORVIX_API void CorvixByteFlip_X(short& v);
QELCORVIX_API void CorvixByteFlip_X(unsigned short& v);
QELCORVIX_API void CorvixByteFlip_X(long& v);
QELCORVIX_API void CorvixByteFlip_X(unsigned long& v);
QELCORVIX_API void CorvixByteFlip_X(float& v);
QELCORVIX_API void CorvixByteFlip_X(double& v);
