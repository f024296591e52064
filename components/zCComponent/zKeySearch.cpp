/*
 * Finds keys in attribute texts while stepping over embedded binary blocks, and writes and reads
 * the headers of those blocks. ParseHeader is the only header parser: FindSkipSize uses it to tell
 * FindKey how far to jump, and both GetEmbedInfo forms reach it through ReadEmbedInfo, differing
 * only in how far the data behind the header is checked.
 */
#include "components/zCComponent/zKeySearch.h"

#include <cstdio>
#include <cstring>

#include "core/runtime/status/CorvixStatus.h"

namespace {
const unsigned long kEmbedKeyLength = 10;  // "%%ebedded%"
// Ten digits already pass 32 bits, so an eleventh digit stops the parse before the 64-bit value
// could overflow.
const unsigned long kMaxSizeDigits = 10;   // sizes are 32-bit
}  // namespace

unsigned char zKeySearch::ParseHeader(const char* text, unsigned long length, unsigned long& nameLength,
                                      unsigned long& size, unsigned long& nulOffset) {
  if (length < kEmbedKeyLength || std::memcmp(text, EmbeddedKeyName(), kEmbedKeyLength) != 0) return 0;
  unsigned long at = kEmbedKeyLength;
  while (at < length && text[at] != '%' && text[at] != '\0') ++at;
  // The name runs to the first '%'; a NUL or the end of the text before it means there is no
  // header.
  if (at >= length || text[at] != '%') return 0;
  // Example: for the key followed by img%12% and a NUL, the name is offsets 10 to 12 (nameLength
  // 3), the digits at 14 and 15 give 12, and the NUL is at 17.
  nameLength = at - kEmbedKeyLength;
  ++at;
  unsigned long digits = 0;
  unsigned long long value = 0;
  while (at < length && text[at] >= '0' && text[at] <= '9') {
    if (++digits > kMaxSizeDigits) return 0;
    value = value * 10 + static_cast<unsigned long>(text[at] - '0');
    ++at;
  }
  if (digits == 0 || value > 0xFFFFFFFFull) return 0;
  if (at >= length || text[at] != '%') return 0;
  ++at;
  // The closing '%' must be followed at once by the header's NUL.
  if (at >= length || text[at] != '\0') return 0;
  size = static_cast<unsigned long>(value);
  nulOffset = at;
  return 1;
}

unsigned long zKeySearch::FindSkipSize(unsigned long position) const {
  unsigned long nameLength, size, nul;
  if (position >= length || !ParseHeader(text + position, length - position, nameLength, size, nul)) return 0;
  unsigned long remaining = length - position - 1;  // from the header's first byte to the last byte
  unsigned long long distance = static_cast<unsigned long long>(nul) + size;
  // With the example header at position p (NUL at 17, size 12) this answers 29, the last data
  // byte, so FindKey's loop lands on p + 30. Clamping to remaining makes the loop land on length
  // and stop.
  return distance > remaining ? remaining : static_cast<unsigned long>(distance);
}

char* zKeySearch::FindKey(const char* key, unsigned long& found, unsigned long limit) const {
  unsigned long keyLength = key ? static_cast<unsigned long>(std::strlen(key)) : 0;
  if (keyLength == 0 || offset >= length || keyLength > length - offset) return nullptr;
  if (limit == 0 || limit > length) limit = length;
  if (offset > limit) return nullptr;
  unsigned long last = length - keyLength;  // the last position where the key still fits
  if (limit < last) last = limit;
  for (unsigned long at = offset; at <= last; ++at) {
    // Only a "%%" pair can start a header; a position that merely looks like one is compared with
    // the key as ordinary text.
    if (text[at] == '%' && at + 1 < length && text[at + 1] == '%') {
      unsigned long skip = FindSkipSize(at);
      if (skip) {
        at += skip;  // the loop steps onto the first byte after the data
        continue;
      }
    }
    if (std::memcmp(text + at, key, keyLength) == 0) {
      found = at;
      return text + at;
    }
  }
  return nullptr;
}

long zKeySearch::MakeEmbedString(char* destination, unsigned long destinationSize, const char* name,
                                 unsigned long size) {
  if (!destination || destinationSize == 0) return kErrBufferSize;
  int written = std::snprintf(destination, destinationSize, "%s%s%%%lu%%", EmbeddedKeyName(), name, size);
  // snprintf answers the length it wanted. Name img with size 12 needs 17 characters plus the NUL,
  // so a destinationSize of 17 fails here.
  if (written < 0 || static_cast<unsigned long>(written) >= destinationSize) {
    destination[0] = '\0';
    return kErrBufferSize;
  }
  return kErrNone;
}

long zKeySearch::ReadEmbedInfo(const char* text, unsigned long headerLength, unsigned long dataLength, char* name,
                               unsigned long nameSize, unsigned long& size, char*& data) {
  if (name && nameSize) name[0] = '\0';
  size = 0;
  data = nullptr;
  unsigned long nameLength, dataSize, nul;
  if (!text || !ParseHeader(text, headerLength, nameLength, dataSize, nul)) return kErrNotFound;
  // dataLength - nul - 1 is the room behind the NUL.
  if (dataLength && dataSize > dataLength - nul - 1) return kErrNotFound;
  // The name needs one byte more than its length for the NUL added below.
  if (!name || nameLength >= nameSize) return kErrBufferSize;
  std::memcpy(name, text + kEmbedKeyLength, nameLength);
  name[nameLength] = '\0';
  size = dataSize;
  data = const_cast<char*>(text) + nul + 1;
  return kErrNone;
}

long zKeySearch::GetEmbedInfo(const char* text, unsigned long length, char* name, unsigned long nameSize,
                              unsigned long& size, char*& data) {
  return ReadEmbedInfo(text, length, length, name, nameSize, size, data);
}

long zKeySearch::GetEmbedInfo(char* value, char* name, unsigned long nameSize, unsigned long& size, char*& data) {
  // The header's fields end at the value's NUL; the data behind it was checked by the search.
  unsigned long headerLength = value ? static_cast<unsigned long>(std::strlen(value)) + 1 : 0;
  // strlen plus one lets ParseHeader see the value's own NUL as the header's NUL.
  return ReadEmbedInfo(value, headerLength, 0, name, nameSize, size, data);
}
