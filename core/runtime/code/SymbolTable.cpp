/*
 * Keeps names mapped to symbol addresses in a spool dynamic table whose rows are put in name order
 * lazily. AddSymbol appends a row and sets sortPending. Index sorts the rows once, under a hold
 * taken with 1, when that flag is set, and then binary-searches them under a plain hold.
 * GetSymbol, Contains and RemoveSymbol all find their row through Index, so each of them sees name
 * order. RemoveAllSymbols clears the flag, since an empty table is in order.
 */
#include "core/runtime/code/SymbolTable.h"

#include <cstdlib>
#include <cstring>

#include "core/application/Appl.h"
#include "core/runtime/spool/SpoolSys.h"

namespace {

// Index stores this before anything else, so every failed lookup leaves the caller's index at this
// value.
const unsigned long kNoIndex = 0xFFFFFFFFul;

int CompareRowsByName(const void* a, const void* b) {
  long order = CSymbolTable::SymbolNameSortP(static_cast<const CSymbolTableEntry*>(a),
                                             static_cast<const CSymbolTableEntry*>(b));
  // Folds the long order into -1, 0 or 1, the int that qsort expects.
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

// --- CSymbolTableEntry ---

CSymbolTableEntry::CSymbolTableEntry() : symbol(nullptr), name(), symbolClass(0), user0(0), user1(0) {}

CSymbolTableEntry::CSymbolTableEntry(char* symbol, const char* name, long symbolClass)
    : symbol(symbol), name(), symbolClass(symbolClass), user0(0), user1(0) {
  SetName(name);
}

void CSymbolTableEntry::SetName(const char* value) {
  std::memset(name, 0, sizeof name);
  // strnlen stops at 31 bytes and the memset has zeroed all 32, so the name always ends in a NUL;
  // a 40-character name keeps its first 31.
  if (value) std::memcpy(name, value, strnlen(value, kMaxNameLength));
}

bool SymTabStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CSdtParms<CSymbolTableEntry>::StorageP(block, message, argument);
}

CSpoolSys* CSymTabCreation::DefaultSystem() {
  CAppl* appl = CAppl::Appl();
  return appl ? appl->SpoolEnv() : nullptr;
}

// --- CSymbolTable ---

CSymbolTable::CSymbolTable(const CSymTabCreation& creation, const CSymTabParms& parms)
    : CSpoolDynTable<CSymbolTableEntry>(creation, parms), sortPending(0) {}

// The rows are not followed: the table does not own its symbols.
CSymbolTable::~CSymbolTable() {}

long CSymbolTable::SymbolNameSortP(const CSymbolTableEntry* a, const CSymbolTableEntry* b) {
  return std::strcmp(a->Name(), b->Name());  // compares as unsigned characters
}

void CSymbolTable::SortRows() {
  // Sorts Used() rows in place as one array that starts at Entry(0); zero or one rows are already
  // in order.
  if (Used() > 1) std::qsort(Entry(0), Used(), sizeof(CSymbolTableEntry), CompareRowsByName);
}

long CSymbolTable::SortIfPending() {
  if (!sortPending) return 0;
  // Taken with 1, as the sort moves rows.
  CHolder holder(this, 1);
  if (!holder.IsHeld()) return HoldFailure();
  SortRows();
  sortPending = 0;
  return 0;
}

long CSymbolTable::SortByName() { return SortIfPending(); }

long CSymbolTable::Index(const char* name, unsigned long& index) {
  index = kNoIndex;
  // The sort comes before the plain hold below, so the search always runs over rows in name order.
  long status = SortIfPending();
  if (status) return status;
  if (Used() == 0 || !name) return kErrNotFound;
  CHolder holder(this);
  if (!holder.IsHeld()) return HoldFailure();
  // Bounds are 1-based so that they never go below 0.
  unsigned long low = 1, high = Used();
  while (low <= high) {
    // With 4 rows and a name below all of them: middle 2 makes high 1, then middle 1 makes high 0,
    // the loop ends, and the answer is kErrNotFound.
    unsigned long middle = low + (high - low) / 2;
    // Rows with equal names are not told apart; the first one the search meets is answered.
    int order = std::strcmp(name, Entry(middle - 1)->Name());
    if (order == 0) {
      index = middle - 1;
      return 0;
    }
    if (order < 0)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return kErrNotFound;
}

long CSymbolTable::Contains(const char* name) {
  unsigned long index;
  return Index(name, index);
}

long CSymbolTable::GetSymbol(char*& symbol, intptr_t& user0, intptr_t& user1, const char* name, long symbolClass) {
  symbol = nullptr;
  user0 = 0;
  user1 = 0;
  unsigned long index;
  long status = Index(name, index);
  if (status) return status;
  CHolder holder(this);
  if (!holder.IsHeld()) return HoldFailure();
  const CSymbolTableEntry* row = Entry(index);
  // On a class mismatch the outputs stay null and 0, as set above.
  if (row->Class() != symbolClass) return kErrUnexpectedType;
  symbol = row->Symbol();
  user0 = row->User0();
  user1 = row->User1();
  return 0;
}

long CSymbolTable::GetSymbol(char*& symbol, const char* name, long symbolClass) {
  intptr_t user0, user1;
  return GetSymbol(symbol, user0, user1, name, symbolClass);
}

long CSymbolTable::AddSymbol(char* symbol, const char* name, long symbolClass, intptr_t user0, intptr_t user1) {
  // A longer name would be cut and then never be found under the name it was given.
  if (name && strnlen(name, CSymbolTableEntry::kNameSize) > CSymbolTableEntry::kMaxNameLength)
    return kErrTooManyEntries;
  CHolder holder(this, 1);
  if (!holder.IsHeld()) return HoldFailure();
  CSymbolTableEntry row(symbol, name, symbolClass);
  row.SetUser0(user0);
  row.SetUser1(user1);
  // The row is built on the stack and passed to InsertEntries; the flag is set only when the
  // insert succeeds.
  if (!InsertEntries(&row, 1)) return kErrExpansion;
  sortPending = 1;
  return 0;
}

// Removing a row keeps the name order of the others, so the flag stays as it was.
long CSymbolTable::RemoveSymbol(const char* name, unsigned char shrink) {
  unsigned long index;
  long status = Index(name, index);
  if (status) return status;
  {
    CHolder holder(this, 1);
    if (!holder.IsHeld()) return HoldFailure();
    // A failed removal answers the table's hold status.
    if (!RemoveEntries(index, 1)) return HoldFailure();
  }
  // Runs after the hold's scope has closed.
  if (shrink) ShrinkToUsed();
  return 0;
}

long CSymbolTable::RemoveAllSymbols(unsigned char shrink) {
  {
    CHolder holder(this, 1);
    if (!holder.IsHeld()) return HoldFailure();
    if (Used()) RemoveEntries(0, Used());
  }
  if (shrink) ShrinkToUsed();
  sortPending = 0;
  return 0;
}
