/*
 * Record allocation takes C heap memory, clears it before any constructor runs, and answers null
 * on failure, with every form freed by free.
 */
#include "core/runtime/memory/BaseRecord.h"

#include <cstdlib>
#include <cstring>

void* CBaseRecord::operator new(size_t size) noexcept {
  // Zero bytes are asked as one, so an empty record still gets its own non-null address.
  void* p = std::malloc(size ? size : 1);
  if (p) std::memset(p, 0, size);
  return p;
}

void* CBaseRecord::operator new[](size_t size) noexcept { return CBaseRecord::operator new(size); }
void CBaseRecord::operator delete(void* p) noexcept { std::free(p); }
void CBaseRecord::operator delete[](void* p) noexcept { std::free(p); }

CBaseObject::~CBaseObject() {}
