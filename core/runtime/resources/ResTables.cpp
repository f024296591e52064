/*
 * Fills and byte-swaps the rows of a resource file's tables, with bounded copies into fixed text
 * fields.
 */
#include "core/runtime/resources/ResTables.h"

#include <cstring>

#include "core/runtime/status/ByteOrder.h"

void CorvixCopyField_(char* field, unsigned long fieldSize, const char* text) {
  if (!field || fieldSize == 0) return;
  std::memset(field, 0, fieldSize);
  if (!text) return;
  // strnlen reads at most fieldSize - 1 characters; for example, a field of 16 and a text of 20
  // keep 15 characters, and byte 15 stays 0 from the memset.
  size_t length = strnlen(text, fieldSize - 1);
  std::memcpy(field, text, length);
}

// --- CResEntry ---

CResEntry::CResEntry() : identity(0), dataEntry(CSmRef::kNone), headerEntry(CSmRef::kNone), name{}, user{} {}

CResEntry::CResEntry(long identity, const char* name, const CSmRef& entries)
    : identity((int32_t)identity), dataEntry(entries.DataR()), headerEntry(entries.PersR()), name{}, user{} {
  SetName(name);
}

void CResEntry::SetReference(const CSmRef& entries) {
  dataEntry = entries.DataR();
  headerEntry = entries.PersR();
}

void CResEntry::Flip_() {
  CorvixFlip32_(&identity);
  CorvixFlip32_(&dataEntry);
  CorvixFlip32_(&headerEntry);
  // sizeof user / 4 is the four user words; the name is text and is not swapped.
  CorvixFlip32_(user, sizeof user / 4);
}

// --- CTypeEntry ---

CTypeEntry::CTypeEntry() : type{}, dataEntry(CSmRef::kNone), headerEntry(CSmRef::kNone), reserved{} {}

CTypeEntry::CTypeEntry(const char* type, const CSmRef& entries)
    : type{}, dataEntry(entries.DataR()), headerEntry(entries.PersR()), reserved{} {
  SetType(type);
}

void CTypeEntry::SetReference(const CSmRef& entries) {
  dataEntry = entries.DataR();
  headerEntry = entries.PersR();
}

void CTypeEntry::Flip_() {
  // Only the two entry numbers are swapped; the type is text, and the reserved words are written
  // as zero.
  CorvixFlip32_(&dataEntry);
  CorvixFlip32_(&headerEntry);
}

// --- CKnownEntry ---

CKnownEntry::CKnownEntry(const char* type, CResTypeTable* table, CSpoolDynTable<long>* linkIds,
                         CResTypeIndex* index)
    : type{}, typeTable(table), linkIdTable(linkIds), index(index) {
  SetType(type);
}
