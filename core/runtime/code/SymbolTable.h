#pragma once
// Symbol tables: names mapped to addresses.
//  CSymbolTableEntry: one row {symbol address, name of at most 31 characters, four-character
//                     class, two user words}.
//  CSymbolTable:      a spool dynamic table of rows, sorted by name lazily (an addition only
//                     marks the table; the next lookup sorts it once) and searched by binary
//                     search. The rows live in spool memory and may be paged out.
//  CSymTabCreation,
//  CSymTabParms:      how a table is made: by default in the application's spool environment,
//                     growing by 32 rows, with SymTabStorageP as its storage procedure.
#include <cstdint>

#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/spool/SpoolDynTable.h"
#include "core/qelcorvix_export.h"

class QELCORVIX_API CSymbolTableEntry {
 public:
  enum : unsigned long { kNameSize = 32, kMaxNameLength = kNameSize - 1 };

  CSymbolTableEntry();
  // The name is cut to 31 characters when it is longer.
  CSymbolTableEntry(char* symbol, const char* name, long symbolClass);
  CSymbolTableEntry(const CSymbolTableEntry&) = default;
  CSymbolTableEntry& operator=(const CSymbolTableEntry&) = default;

  char* Symbol() const { return symbol; }
  const char* Name() const { return name; }
  long Class() const { return symbolClass; }
  intptr_t User0() const { return user0; }
  intptr_t User1() const { return user1; }
  void SetSymbol(char* value) { symbol = value; }
  void SetName(const char* value);  // null clears; longer than 31 characters is cut
  void SetClass(long value) { symbolClass = value; }
  void SetUser0(intptr_t value) { user0 = value; }
  void SetUser1(intptr_t value) { user1 = value; }

 private:
  char* symbol;        // the named procedure, data item or object; not owned
  char name[kNameSize];
  long symbolClass;    // four-character code of the symbol's kind
  intptr_t user0;
  intptr_t user1;
};
// A row is 48 bytes where pointers are 32 bits; it grows with the pointer size elsewhere.
static_assert(sizeof(void*) != 4 || sizeof(CSymbolTableEntry) == 48, "a symbol row is 48 bytes");

// The storage procedure of symbol tables: keeps the 32-byte table header and refuses
// (kErrInvalidParameter) a stored header of another row size or with more rows used than allocated.
QELCORVIX_API bool SymTabStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

class QELCORVIX_API CSymTabCreation : public CSdtCreation<CSymbolTableEntry> {
 public:
  // Defaults: the application's spool environment, no rows preallocated, growth by 32 rows.
  explicit CSymTabCreation(CSpoolSys* system = DefaultSystem(), const CDynParms& sizes = CDynParms(0, 32))
      : CSdtCreation<CSymbolTableEntry>(system, sizes) {}

  static CSpoolSys* DefaultSystem();
};

class QELCORVIX_API CSymTabParms : public CSdtParms<CSymbolTableEntry> {
 public:
  // A new, empty table; SymTabStorageP; the spool system's subscriber procedure; priority
  // 0x3FFFFFFF.
  CSymTabParms()
      : CSdtParms<CSymbolTableEntry>(0, CResRef(), CSmRef(), SymTabStorageP, CSpoolSys::SSCFProc,
                                     CSpoolSys::kDefaultPriority) {}
};

class QELCORVIX_API CSymbolTable : public CSpoolDynTable<CSymbolTableEntry> {
 public:
  CSymbolTable(const CSymTabCreation& creation, const CSymTabParms& parms);
  // Copies end the program through the spool block's copy guard.
  ~CSymbolTable() override;

  // The row of the name; index is its position in name order (0xFFFFFFFF when absent: 6).
  long Index(const char* name, unsigned long& index);
  // 0 when the name is present, kErrNotFound when not.
  long Contains(const char* name);
  // The symbol of the name, when it is registered under symbolClass (kErrUnexpectedType when under
  // another).
  long GetSymbol(char*& symbol, intptr_t& user0, intptr_t& user1, const char* name, long symbolClass);
  long GetSymbol(char*& symbol, const char* name, long symbolClass);
  // Appends a row (no test for an existing row of the same name). A name of more than 31
  // characters is refused with 19.
  long AddSymbol(char* symbol, const char* name, long symbolClass, intptr_t user0 = 0, intptr_t user1 = 0);
  long RemoveSymbol(const char* name, unsigned char shrink);
  long RemoveAllSymbols(unsigned char shrink);
  long SortByName();

  // Byte-wise order of the names, as unsigned characters.
  static long SymbolNameSortP(const CSymbolTableEntry* a, const CSymbolTableEntry* b);

  // The sort-pending flag: SetSorted clears it, SetUnsorted sets it; neither sorts.
  unsigned char NeedsSorting() const { return sortPending; }
  void SetSorted() { sortPending = 0; }
  void SetUnsorted() { sortPending = 1; }

 protected:
  // The status of a failed hold: the table's own, or kErrGeneric.
  long HoldFailure() const { return CorvixError_(SmResult()); }
  // Cuts the capacity to the used rows.
  void ShrinkToUsed() { Resize(Used(), 1, 0); }

 private:
  long SortIfPending();
  void SortRows();

  unsigned char sortPending;
};
