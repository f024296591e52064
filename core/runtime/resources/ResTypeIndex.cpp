/*
 * Keeps type-table rows findable by identity and by name without scanning them. Each CResRowOrder
 * holds (key, row) pairs sorted by key and then by row in a spool dynamic table. Find locates the
 * first pair with the wanted key and confirms the row with the compare procedure. RowAppended,
 * RowRemoved and RowChanged keep the pairs in step after each table change when they can, and
 * otherwise hand the status to Stale. An order that is not current is built again by the next
 * Find. CResTypeIndex runs one order per key and passes each change to both.
 */
#include "core/runtime/resources/ResTypeIndex.h"

#include <algorithm>
#include <cstring>

namespace {

// The smallest capacity of an order, in pairs.
const unsigned long kMinOrderRows = 32;

// Pairs sort by key, then by row number.
bool PairLess(const CResOrderEntry& a, const CResOrderEntry& b) {
  // Ties on key fall back to row number, so the pairs of one key lie in row order and Find meets
  // the lowest matching row first.
  return a.key < b.key || (a.key == b.key && a.row < b.row);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CResRowOrder

CResRowOrder::CResRowOrder(CSpoolSys* system, CRowKey key, CRowCompare compare)
    : order(nullptr), keyOf(key), compare(compare), current(0) {
  // With any of these missing, order stays null and IsValid answers 0.
  if (!system || !key || !compare) return;
  order = new COrderTable(CSdtCreation<CResOrderEntry>(system, CDynParms(kMinOrderRows, kMinOrderRows)),
                          CSdtParms<CResOrderEntry>());
}

CResRowOrder::~CResRowOrder() { delete order; }

unsigned char CResRowOrder::IsValid() const { return order && order->IsValid(); }

unsigned char CResRowOrder::IsCurrent(const CResTypeTable* table) const {
  // Only the counts are compared; a row that changes but keeps the count reaches the order through
  // RowChanged.
  return current && table && order->Used() == table->Used();
}

// Room for rows: the order grows by doubling, so that appending stays cheap.
long CResRowOrder::Reserve(unsigned long rows) {
  unsigned long capacity = order->Capacity();
  if (rows <= capacity) return kErrNone;
  // The capacity limit keeps the doubled value within 32 bits. For example, capacity 32 and 33
  // rows give 64, while 100 rows give 100, since 64 is not enough.
  unsigned long grown = capacity <= 0x3FFFFFFFul && capacity * 2 > rows ? capacity * 2 : rows;
  if (grown < kMinOrderRows) grown = kMinOrderRows;
  if (!order->Resize(grown, 1, 0)) return CorvixError_(order->SmResult() ? order->SmResult() : kErrOutOfMemory);
  return kErrNone;
}

long CResRowOrder::Build(CResTypeTable* table) {
  // current is cleared first, so any failure below leaves the order to be rebuilt.
  current = 0;
  if (!IsValid() || !table) return kErrInvalidParameter;
  const unsigned long rows = table->Used();
  if (order->Used() && !order->RemoveEntries(0, order->Used())) return kErrGeneric;
  long status = Reserve(rows);
  if (status) return status;
  if (rows) {
    // This makes room for all pairs, which are filled in below.
    if (!order->InsertEntries(nullptr, rows)) return kErrExpansion;
    // The table is held for reading, the order for change, while the pairs are written and sorted.
    CHolder tableHolder(table, 0, 0, nullptr, 1);
    if (!tableHolder.IsHeld()) return CorvixError_(table->SmResult());
    CHolder orderHolder(order, 1, 0, nullptr, 1);
    if (!orderHolder.IsHeld()) return CorvixError_(order->SmResult());
    CResOrderEntry* first = order->Entry(0);
    for (unsigned long i = 0; i < rows; ++i) first[i] = CResOrderEntry{keyOf(table->Entry(i)), (uint32_t)i};
    std::sort(first, first + rows, PairLess);
  }
  current = 1;
  return kErrNone;
}

long CResRowOrder::Rebuild(CResTypeTable* table) { return IsCurrent(table) ? kErrNone : Build(table); }

// The pairs of the key's word, in row order; the first whose row really matches is the answer.
long CResRowOrder::Find(CResTypeTable* table, const CResEntry& key, unsigned char& found, unsigned long& row) {
  found = 0;
  long status = Rebuild(table);
  if (status) return status;
  const unsigned long rows = order->Used();
  if (rows == 0) return kErrNone;
  CHolder tableHolder(table, 0, 0, nullptr, 1);
  if (!tableHolder.IsHeld()) return CorvixError_(table->SmResult());
  CHolder orderHolder(order, 0, 0, nullptr, 1);
  if (!orderHolder.IsHeld()) return CorvixError_(order->SmResult());
  const CResOrderEntry* first = order->Entry(0);
  const CResOrderEntry* last = first + rows;
  // Row 0 sorts before every real pair of the key, so lower_bound stops at the first of them.
  const CResOrderEntry wanted{keyOf(&key), 0};
  for (const CResOrderEntry* at = std::lower_bound(first, last, wanted, PairLess); at != last && at->key == wanted.key;
       ++at) {
    // Name keys are hashes and can collide, so the compare procedure decides. A row number beyond
    // the used count is skipped.
    if (at->row < rows && compare(table->Entry(at->row), &key) == 0) {
      found = 1;
      row = at->row;
      break;
    }
  }
  return kErrNone;
}

long CResRowOrder::Insert(CResTypeTable* table, unsigned long row) {
  const unsigned long rows = order->Used();
  long status = Reserve(rows + 1);
  if (status) return status;
  CResOrderEntry pair;
  {
    CHolder tableHolder(table, 0, 0, nullptr, 1);
    if (!tableHolder.IsHeld()) return CorvixError_(table->SmResult());
    // The key is read while the table is held, and the table is let go before the order grows.
    pair = CResOrderEntry{keyOf(table->Entry(row)), (uint32_t)row};
  }
  if (!order->InsertEntries(nullptr, 1)) return kErrExpansion;
  CHolder orderHolder(order, 1, 0, nullptr, 1);
  if (!orderHolder.IsHeld()) return CorvixError_(order->SmResult());
  CResOrderEntry* first = order->Entry(0);
  // The position is searched among the old pairs only. For example, with 3 old pairs and a
  // position of 1, pairs 1 and 2 move into slots 2 and 3, the slot just added.
  CResOrderEntry* at = std::lower_bound(first, first + rows, pair, PairLess);
  std::memmove(at + 1, at, (size_t)(first + rows - at) * sizeof(CResOrderEntry));
  *at = pair;
  return kErrNone;
}

// One pass: the row leaves the order, and with shift every later row number moves one down, as
// the rows of the table did. The order of the pairs stays sorted, since renumbering keeps the
// rows' relative order.
long CResRowOrder::Remove(unsigned long row, unsigned char shift) {
  const unsigned long rows = order->Used();
  if (rows == 0) return kErrNotFound;
  unsigned char found = 0;
  {
    CHolder orderHolder(order, 1, 0, nullptr, 1);
    if (!orderHolder.IsHeld()) return CorvixError_(order->SmResult());
    CResOrderEntry* first = order->Entry(0);
    // The kept pairs are compacted toward the front in the same pass, so only the last slot is
    // left over.
    unsigned long kept = 0;
    for (unsigned long i = 0; i < rows; ++i) {
      CResOrderEntry pair = first[i];
      if (pair.row == row) {
        found = 1;
        continue;
      }
      if (shift && pair.row > row) --pair.row;
      first[kept++] = pair;
    }
  }
  if (!found) return kErrNotFound;
  // The last slot is the one left over after compaction.
  return order->RemoveEntries(rows - 1, 1) ? kErrNone : kErrGeneric;
}

long CResRowOrder::RowAppended(CResTypeTable* table) {
  if (!current) return kErrNone;  // rebuilt before the next search
  // The order must be exactly one row behind the table, or the change cannot be applied.
  if (!table || order->Used() + 1 != table->Used()) return Stale(kErrNone);
  // The appended row is the table's last.
  long status = Insert(table, table->Used() - 1);
  return status ? Stale(status) : kErrNone;
}

long CResRowOrder::RowRemoved(CResTypeTable* table, unsigned long row) {
  if (!current) return kErrNone;
  // Rows after the removed one moved down in the table, so their numbers shift too.
  long status = Remove(row, 1);
  if (status) return Stale(status);
  if (!table || order->Used() != table->Used()) return Stale(kErrNone);
  return kErrNone;
}

long CResRowOrder::RowChanged(CResTypeTable* table, unsigned long row) {
  if (!current) return kErrNone;
  if (!table || row >= table->Used()) return Stale(kErrInvalidParameter);
  // Row numbers do not change here, so nothing shifts; the pair is taken out and put back under
  // the row's new key.
  long status = Remove(row, 0);
  if (status == kErrNone) status = Insert(table, row);
  return status ? Stale(status) : kErrNone;
}

// ---------------------------------------------------------------------------------------------
// CResTypeIndex

CResTypeIndex::CResTypeIndex(CSpoolSys* system, CResRowOrder::CRowCompare byIdentity, CResRowOrder::CRowCompare byName)
    : identities(system, IdentityKey, byIdentity), names(system, NameKey, byName) {}

// Flipping the sign bit keeps the signed order: -1 becomes 0x7FFFFFFF and 0 becomes 0x80000000, so
// unsigned keys sort as the identities do.
uint32_t CResTypeIndex::IdentityKey(const CResEntry* row) { return (uint32_t)row->Identity() ^ 0x80000000u; }

// FNV-1a over the significant characters, so that names that match have the same key.
uint32_t CResTypeIndex::NameKey(const CResEntry* row) {
  const char* name = row->Name();
  uint32_t hash = 2166136261u;
  // At most 31 characters are hashed, the same bound as the name field.
  for (unsigned long i = 0; i < kResNameSize - 1 && name[i]; ++i) {
    hash ^= (unsigned char)name[i];
    hash *= 16777619u;
  }
  return hash;
}

long CResTypeIndex::Build(CResTypeTable* table) {
  // Both orders are built even when the first fails, and the first nonzero status is answered; the
  // other three methods below work the same way.
  long status = identities.Build(table);
  long other = names.Build(table);
  return status ? status : other;
}

long CResTypeIndex::RowAppended(CResTypeTable* table) {
  long status = identities.RowAppended(table);
  long other = names.RowAppended(table);
  return status ? status : other;
}

long CResTypeIndex::RowRemoved(CResTypeTable* table, unsigned long row) {
  long status = identities.RowRemoved(table, row);
  long other = names.RowRemoved(table, row);
  return status ? status : other;
}

long CResTypeIndex::RowChanged(CResTypeTable* table, unsigned long row) {
  long status = identities.RowChanged(table, row);
  long other = names.RowChanged(table, row);
  return status ? status : other;
}
