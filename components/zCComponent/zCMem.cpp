/*
 * Implements the byte buffer on the C heap, keeping mem null exactly when size is 0. Text is held
 * with its NUL counted in size; AppendFromCString writes over that NUL, while AppendData adds raw
 * bytes at the end.
 */
#include "components/zCComponent/zCMem.h"

#include <cstdlib>
#include <cstring>

zCMem::zCMem(unsigned long bytes, unsigned char zero) : size(0), mem(nullptr) {
  if (bytes == 0) return;
  mem = static_cast<char*>(zero ? std::calloc(bytes, 1) : std::malloc(bytes));
  if (mem) size = bytes;
}

zCMem::~zCMem() {
  // An empty buffer holds no block, so there is nothing to free.
  if (size) std::free(mem);
}

unsigned char zCMem::Resize(unsigned long newSize, unsigned char, unsigned char zeroFill) {
  if (newSize == size) return 1;
  if (newSize == 0) {
    std::free(mem);
    mem = nullptr;
    size = 0;
    return 1;
  }
  char* block;
  if (mem) {
    // On failure realloc leaves the old block, so the buffer stays as it was; zeroFill clears only
    // the grown part.
    block = static_cast<char*>(std::realloc(mem, newSize));
    if (block && zeroFill && newSize > size) std::memset(block + size, 0, newSize - size);
  } else {
    block = static_cast<char*>(zeroFill ? std::calloc(newSize, 1) : std::malloc(newSize));
  }
  if (!block) return 0;
  mem = block;
  size = newSize;
  return 1;
}

unsigned char zCMem::FromCString(const char* text) {
  unsigned long length = static_cast<unsigned long>(std::strlen(text));
  if (!Resize(length + 1, 1, 0)) return 0;
  std::memcpy(mem, text, length + 1);
  return 1;
}

unsigned char zCMem::AppendFromCString(const char* text) {
  // An empty buffer has no NUL to write over. Otherwise, holding "ab" (size 3) and appending "cd"
  // gives size 5, with "cd" and its NUL copied from offset 2.
  if (size == 0) return FromCString(text);
  unsigned long length = static_cast<unsigned long>(std::strlen(text));
  unsigned long oldSize = size;
  unsigned long newSize;
  if (!CorvixSizeSum(oldSize, length, newSize)) return 0;
  if (!Resize(newSize, 1, 0)) return 0;
  std::memcpy(mem + oldSize - 1, text, length + 1);
  return 1;
}

unsigned char zCMem::AppendData(const char* data, unsigned long length, const char* text) {
  unsigned long textBytes = text ? static_cast<unsigned long>(std::strlen(text)) + 1 : 0;
  unsigned long oldSize = size;
  unsigned long added, newSize;
  if (!CorvixSizeSum(length, textBytes, added) || !CorvixSizeSum(oldSize, added, newSize)) return 0;
  if (!Resize(newSize, 1, 0)) return 0;
  if (length) std::memcpy(mem + oldSize, data, length);
  // text lands after the raw bytes, with its NUL.
  if (text) std::memcpy(mem + oldSize + length, text, textBytes);
  return 1;
}

void zCMem::Copy(char* destination, const char* source, unsigned long n) {
  if (n) std::memmove(destination, source, n);
}

long zCMem::Compare(const char* a, const char* b, unsigned long n) {
  for (unsigned long i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}
