/*
 * Builds resource references, copying the type and name into fixed fields that are always
 * terminated.
 */
#include "core/runtime/resources/ResRef.h"

namespace {

// Copies at most size - 1 characters and always terminates; a null text is empty.
void CopyBounded(char* destination, unsigned long size, const char* text) {
  unsigned long i = 0;
  if (text) {
    // For example, size 16 and a 20-character text copy 15 characters; "abc" copies 3, and the
    // remaining 13 bytes are zeroed.
    for (; i + 1 < size && text[i]; ++i) destination[i] = text[i];
  }
  for (; i < size; ++i) destination[i] = 0;
}

}  // namespace

// The default reference has an empty type and name, identity 0, and is looked up by identity.
CResRef::CResRef() : type{}, identity(0), name{}, byName(0), canBeGlobal(0) {}

CResRef::CResRef(const char* type, long identity, unsigned char canBeGlobal)
    : type{}, identity(identity), name{}, byName(0), canBeGlobal(canBeGlobal) {
  SetType(type);
}

CResRef::CResRef(const char* type, const char* name, unsigned char canBeGlobal)
    : type{}, identity(0), name{}, byName(1), canBeGlobal(canBeGlobal) {
  SetType(type);
  SetName(name);
}

void CResRef::SetType(const char* text) { CopyBounded(type, kTypeSize, text); }

void CResRef::SetName(const char* text) { CopyBounded(name, kNameSize, text); }
