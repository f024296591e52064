#pragma once
// In-memory sorted orders over the rows of one type table, so that a resource is found by
// identity or by name in logarithmic time although the table keeps its rows in order of addition.
//  CResRowOrder:  pairs {key, row number} of a type table sorted by key, then by row number. The
//                 key is a 32-bit word made from the row (its identity, or a hash of its name);
//                 a search finds the pairs of the key and confirms each row with the exact
//                 comparison, in row order, so that it answers the first matching row as a scan
//                 of the table would, also when a damaged file holds the same identity or name
//                 twice.
//  CResTypeIndex: the two orders of one type table (by identity and by name), kept with the
//                 type's row of the known-types cache.
//
// The orders live in a spool system of their own (the application's spool environment), never in
// the resource file. They are kept up to date by the environment's row operations (append,
// remove, change of identity or name). An order whose upkeep failed, or whose row count no
// longer matches its table, is stale: the next search rebuilds it, and a search that cannot use
// it answers a status so that the caller scans the table instead.
#include <cstdint>

#include "core/runtime/resources/ResTables.h"
#include "core/qelcorvix_export.h"

// A pair of an order: the key of a row and the row's number.
struct CResOrderEntry {
  uint32_t key;
  uint32_t row;
};

class QELCORVIX_API CResRowOrder : public CBaseRecord {
 public:
  // The key of a row: rows that match have equal keys; equal keys need not match.
  typedef uint32_t (*CRowKey)(const CResEntry* row);
  // The exact comparison of two rows (0 = they match).
  typedef long (*CRowCompare)(const CResEntry* a, const CResEntry* b);

  CResRowOrder(CSpoolSys* system, CRowKey key, CRowCompare compare);
  CResRowOrder(const CResRowOrder&) = delete;
  CResRowOrder& operator=(const CResRowOrder&) = delete;
  ~CResRowOrder();

  unsigned char IsValid() const;
  unsigned char IsCurrent(const CResTypeTable* table) const;

  // Sorts all rows of the table anew. Answers a status (0 success).
  long Build(CResTypeTable* table);
  // The first row (in row order) that matches the key row; found 0 when none does. A stale order
  // is rebuilt first; a status other than 0 means the order could not answer.
  long Find(CResTypeTable* table, const CResEntry& key, unsigned char& found, unsigned long& row);

  // Upkeep, each called after the table changed; a failure leaves the order stale.
  long RowAppended(CResTypeTable* table);                    // the last row is new
  long RowRemoved(CResTypeTable* table, unsigned long row);  // the rows behind it moved down
  long RowChanged(CResTypeTable* table, unsigned long row);  // its key may have changed

 private:
  typedef CSpoolDynTable<CResOrderEntry> COrderTable;

  long Rebuild(CResTypeTable* table);
  long Reserve(unsigned long rows);
  // Inserts a row at its place; the order must not hold it.
  long Insert(CResTypeTable* table, unsigned long row);
  // Takes a row out and, when shift is set, renumbers the rows behind it one down.
  long Remove(unsigned long row, unsigned char shift);
  long Stale(long status) {
    current = 0;
    return status;
  }

  COrderTable* order;
  CRowKey keyOf;
  CRowCompare compare;
  unsigned char current;
};

class QELCORVIX_API CResTypeIndex : public CBaseRecord {
 public:
  // Orders by identity and by name, in the spool system's memory; the comparisons decide which
  // rows match (the identity compare must match rows of equal identity only, the name compare
  // rows whose names agree in their first 31 characters).
  CResTypeIndex(CSpoolSys* system, CResRowOrder::CRowCompare byIdentity, CResRowOrder::CRowCompare byName);

  // The keys: the identity with its sign bit flipped (so that keys sort as identities do), and a
  // hash of the name's first 31 characters.
  static uint32_t IdentityKey(const CResEntry* row);
  static uint32_t NameKey(const CResEntry* row);
  CResTypeIndex(const CResTypeIndex&) = delete;
  CResTypeIndex& operator=(const CResTypeIndex&) = delete;

  unsigned char IsValid() const { return identities.IsValid() && names.IsValid(); }

  long Build(CResTypeTable* table);
  long Find(CResTypeTable* table, const CResEntry& key, unsigned char byName, unsigned char& found,
            unsigned long& row) {
    return (byName ? names : identities).Find(table, key, found, row);
  }
  long RowAppended(CResTypeTable* table);
  long RowRemoved(CResTypeTable* table, unsigned long row);
  long RowChanged(CResTypeTable* table, unsigned long row);

 private:
  CResRowOrder identities;
  CResRowOrder names;
};
