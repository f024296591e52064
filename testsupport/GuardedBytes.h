#pragma once
// A copy of some bytes that ends where an inaccessible page begins: a reader given these bytes
// that reads one byte past their end faults at once, instead of reading whatever happens to lie
// behind them. The test program then dies, which fails its test run.
#include <windows.h>

#include <cstring>
#include <string>

class CGuardedBytes {
 public:
  explicit CGuardedBytes(const std::string& bytes) : CGuardedBytes(bytes.data(), bytes.size()) {}
  CGuardedBytes(const void* bytes, size_t size) : size(size) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize;
    const size_t dataPages = (size + page - 1) / page;
    reserved = (dataPages + 1) * page;
    base = static_cast<char*>(VirtualAlloc(nullptr, reserved, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!base) return;
    DWORD previous = 0;
    if (!VirtualProtect(base + dataPages * page, page, PAGE_NOACCESS, &previous)) {
      VirtualFree(base, 0, MEM_RELEASE);
      base = nullptr;
      return;
    }
    data = base + dataPages * page - size;
    if (size) std::memcpy(data, bytes, size);
  }
  ~CGuardedBytes() {
    if (base) VirtualFree(base, 0, MEM_RELEASE);
  }
  CGuardedBytes(const CGuardedBytes&) = delete;
  CGuardedBytes& operator=(const CGuardedBytes&) = delete;

  bool IsValid() const { return base != nullptr; }
  // Makes the bytes themselves inaccessible as well: an object kept in them and then destroyed
  // faults whoever still reads it.
  bool Revoke() {
    DWORD previous = 0;
    return base && VirtualProtect(base, reserved, PAGE_NOACCESS, &previous);
  }
  // The first byte; one past the last is inaccessible. Writable, as some readers mark their
  // place in the text they read and put it back.
  char* Data() const { return data; }
  template <class T>
  const T* As() const {
    return reinterpret_cast<const T*>(data);
  }
  size_t Size() const { return size; }
  unsigned long Length() const { return (unsigned long)size; }

 private:
  char* base = nullptr;
  char* data = nullptr;
  size_t size;
  size_t reserved = 0;
};
