#include "core/runtime/resources/ResTables.h"

#include <cstring>

void CorvixCopyField_(char* field, unsigned long fieldSize, const char* text) {
  if (!field || fieldSize == 0) return;
  std::memset(field, 0, fieldSize);
  if (!text) return;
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
  CorvixFlip32_(&dataEntry);
  CorvixFlip32_(&headerEntry);
}

// --- CKnownEntry ---

CKnownEntry::CKnownEntry(const char* type, CResTypeTable* table, CSpoolDynTable<long>* linkIds,
                         CResTypeIndex* index)
    : type{}, typeTable(table), linkIdTable(linkIds), index(index) {
  SetType(type);
}

// --- Storage procedures ---
// Only the rows below the used count carry meaning; the rows beyond it are stored as they lie.

namespace {

// The rows a table's memory really holds: a block read short of its capacity never lets a used
// count beyond its memory reach the flips.
template <class T>
unsigned long RowsInMemory(const CSpoolDynTable<T>* table) {
  unsigned long rows = table->Size() / (unsigned long)sizeof(T);
  return table->Used() < rows ? table->Used() : rows;
}

// Swaps the byte order of every used row in memory (the same swap serves both directions).
template <class T>
void FlipUsedRows(CSpoolDynTable<T>* table) {
  unsigned long rows = RowsInMemory(table);
  for (unsigned long i = 0; i < rows; ++i) table->Entry(i)->Flip_();
}

// After reading: native order, and every text ends inside its field whatever the file held.
template <class T>
void FlipAndTerminateUsedRows(CSpoolDynTable<T>* table) {
  FlipUsedRows(table);
  unsigned long rows = RowsInMemory(table);
  for (unsigned long i = 0; i < rows; ++i) table->Entry(i)->Terminate_();
}

// Both tables swap their rows around reads and writes and keep the header as every spool
// dynamic table of their rows does.
template <class TTable, class TRow>
bool RowTableStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  if (!block) return false;
  TTable* table = static_cast<TTable*>(block);
  switch (message) {
    case CSpoolMem::kSmReadPost:
      return table->SpReadPost_();
    case CSpoolMem::kSmWritePre:
      return table->SpWritePre_();
    case CSpoolMem::kSmWritePost:
      return table->SpWritePost_();
    default:
      return CSdtParms<TRow>::StorageP(block, message, argument);
  }
}

}  // namespace

void CMasterTable::FlipRows() { FlipUsedRows(this); }

bool CMasterTable::SpReadPost_() {
  FlipAndTerminateUsedRows(this);
  return true;
}

bool CMasterTable::SpWritePre_() {
  FlipRows();
  return true;
}

bool CMasterTable::SpWritePost_() {
  FlipRows();
  return true;
}

bool CMasterTable::StorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return RowTableStorageP<CMasterTable, CTypeEntry>(block, message, argument);
}

void CResTypeTable::FlipRows() { FlipUsedRows(this); }

bool CResTypeTable::SpReadPost_() {
  FlipAndTerminateUsedRows(this);
  return true;
}

bool CResTypeTable::SpWritePre_() {
  FlipRows();
  return true;
}

bool CResTypeTable::SpWritePost_() {
  FlipRows();
  return true;
}

bool CResTypeTable::StorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return RowTableStorageP<CResTypeTable, CResEntry>(block, message, argument);
}
