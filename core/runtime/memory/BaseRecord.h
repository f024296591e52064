#pragma once
// Root classes of the framework.
//  CBaseRecord: objects come zero-filled from the C run-time heap, so constructors may rely on
//               every field starting at 0; operator new never throws (null on failure).
//  CBaseObject: adds the virtual destructor of every polymorphic framework class.
#include <cstddef>

#include "core/qelcorvix_export.h"

class QELCORVIX_API CBaseRecord {
 public:
  static void* operator new(size_t size) noexcept;
  static void* operator new[](size_t size) noexcept;
  static void operator delete(void* p) noexcept;
  static void operator delete[](void* p) noexcept;
  static unsigned long Compare(unsigned long a, unsigned long b) { return a - b; }
  // Slot of key in a table of size entries (size a power of two).
  static unsigned long Hash(unsigned long key, unsigned long size) { return key & (size - 1); }
};

class QELCORVIX_API CBaseObject : public CBaseRecord {
 public:
  CBaseObject() {}
  CBaseObject(const CBaseObject&) {}
  CBaseObject& operator=(const CBaseObject&) = default;
  virtual ~CBaseObject();
};
