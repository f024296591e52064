#pragma once
// The tables of a resource file and their rows.
//  CTypeEntry:    a row of the master table: one resource type and the two entries of its
//                 type table (stored, 32 bytes).
//  CResEntry:     a row of a type table: one resource, its two entries, its name and four user
//                 words (stored, 60 bytes).
//  CKnownEntry:   a row of the known-types cache (memory only): a type with its open type table,
//                 its link-id table and the sorted index over its rows (ResTypeIndex.h).
//  CSharedEntry:  a row of the shared-resource table (memory only): a shared object and its count
//                 of users.
//  CMasterTable,
//  CResTypeTable: the two stored tables, with storage procedures that keep the rows big-endian
//                 in the file.
//
// Stored rows (every number a big-endian 32-bit word; texts NUL-terminated, the bytes after the
// terminator carry no meaning):
//   CTypeEntry  0 type char[16] | 16 data entry | 20 header entry | 24 two reserved zero words
//   CResEntry   0 identity (signed) | 4 data entry | 8 header entry | 12 name char[32] |
//               44 User0 | 48 User1 | 52 User2 | 56 User3
// Rows read from a file are outside input: the read procedure terminates every type and name
// inside its field, so that no later copy or comparison runs past it.
#include <cstdint>

#include "core/runtime/spool/SpoolDynTable.h"
#include "core/qelcorvix_export.h"

class CResTypeTable;
class CResTypeIndex;

enum : unsigned long {
  kResTypeSize = 16,  // a type: at most 15 significant characters
  kResNameSize = 32   // a name: at most 31 significant characters
};

// Bounded copy of a text into a fixed field: longer texts are cut, the field is always
// terminated and zero behind the text; a null text clears it.
QELCORVIX_API void CorvixCopyField_(char* field, unsigned long fieldSize, const char* text);

class QELCORVIX_API CResEntry {
 public:
  CResEntry();
  CResEntry(long identity, const char* name, const CSmRef& entries);
  CResEntry(const CResEntry& other) = default;
  CResEntry& operator=(const CResEntry& other) = default;

  long Identity() const { return identity; }
  void SetIdentity(long value) { identity = (int32_t)value; }
  const char* Name() const { return name; }
  void SetName(const char* text) { CorvixCopyField_(name, kResNameSize, text); }
  CSmRef Reference() const { return CSmRef(dataEntry, headerEntry); }
  void SetReference(const CSmRef& entries);
  long User0() const { return user[0]; }
  long User1() const { return user[1]; }
  long User2() const { return user[2]; }
  long User3() const { return user[3]; }
  void SetUser0(long value) { user[0] = (int32_t)value; }
  void SetUser1(long value) { user[1] = (int32_t)value; }
  void SetUser2(long value) { user[2] = (int32_t)value; }
  void SetUser3(long value) { user[3] = (int32_t)value; }
  // User word 0 to 3 (the caller checks the index).
  long User(unsigned long index) const { return user[index & 3]; }
  void SetUser(unsigned long index, long value) { user[index & 3] = (int32_t)value; }

  // Swaps the byte order of the numbers in place (identity, entries, user words).
  void Flip_();
  // Terminates the name inside its field (after reading it from a file).
  void Terminate_() { name[kResNameSize - 1] = 0; }

 private:
  int32_t identity;
  uint32_t dataEntry;
  uint32_t headerEntry;
  char name[kResNameSize];
  int32_t user[4];
};
static_assert(sizeof(CResEntry) == 60, "a type-table row is stored as 60 bytes");

class QELCORVIX_API CTypeEntry {
 public:
  CTypeEntry();
  CTypeEntry(const char* type, const CSmRef& entries);
  CTypeEntry(const CTypeEntry& other) = default;
  CTypeEntry& operator=(const CTypeEntry& other) = default;

  const char* Type() const { return type; }
  void SetType(const char* text) { CorvixCopyField_(type, kResTypeSize, text); }
  CSmRef Reference() const { return CSmRef(dataEntry, headerEntry); }
  void SetReference(const CSmRef& entries);

  // Swaps the byte order of the two entry numbers in place.
  void Flip_();
  // Terminates the type inside its field (after reading it from a file).
  void Terminate_() { type[kResTypeSize - 1] = 0; }

 private:
  char type[kResTypeSize];
  uint32_t dataEntry;
  uint32_t headerEntry;
  uint32_t reserved[2];
};
static_assert(sizeof(CTypeEntry) == 32, "a master-table row is stored as 32 bytes");

class QELCORVIX_API CKnownEntry {
 public:
  CKnownEntry() : type{}, typeTable(nullptr), linkIdTable(nullptr), index(nullptr) {}
  CKnownEntry(const char* type, CResTypeTable* table, CSpoolDynTable<long>* linkIds, CResTypeIndex* index = nullptr);
  CKnownEntry(const CKnownEntry& other) = default;
  CKnownEntry& operator=(const CKnownEntry& other) = default;

  const char* Type() const { return type; }
  void SetType(const char* text) { CorvixCopyField_(type, kResTypeSize, text); }
  CResTypeTable* TypeTable() const { return typeTable; }
  void SetTypeTable(CResTypeTable* table) { typeTable = table; }
  CSpoolDynTable<long>* LinkIdTable() const { return linkIdTable; }
  void SetLinkIdTable(CSpoolDynTable<long>* table) { linkIdTable = table; }
  // The type table's rows sorted by identity and by name; null when it could not be made (the
  // rows are then scanned).
  CResTypeIndex* Index() const { return index; }
  void SetIndex(CResTypeIndex* value) { index = value; }

 private:
  char type[kResTypeSize];
  CResTypeTable* typeTable;
  CSpoolDynTable<long>* linkIdTable;
  CResTypeIndex* index;
};

class QELCORVIX_API CSharedEntry {
 public:
  CSharedEntry() : subscriber(nullptr), users(0) {}
  CSharedEntry(CSubscriber* subscriber, unsigned long users) : subscriber(subscriber), users(users) {}
  CSharedEntry(const CSharedEntry& other) = default;
  CSharedEntry& operator=(const CSharedEntry& other) = default;

  CSubscriber* Subscriber() const { return subscriber; }
  void SetSubscriber(CSubscriber* value) { subscriber = value; }
  unsigned long Users() const { return users; }
  void SetUsers(unsigned long value) { users = value; }
  void AddUser() { ++users; }
  void RemoveUser() { --users; }

 private:
  CSubscriber* subscriber;
  unsigned long users;
};

// A stored table of rows that the file keeps big-endian (TRow: CTypeEntry or CResEntry, with their
// Flip_ and Terminate_). Its storage procedure swaps the rows to file order before every write and
// back after it and after every read; the header is kept as every spool dynamic table keeps it.
template <class TRow>
class CBigEndianRowTable : public CSpoolDynTable<TRow> {
 public:
  explicit CBigEndianRowTable(const CSdtCreation<TRow>& creation) : CSpoolDynTable<TRow>(creation) {}

  static bool StorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
    if (!block) return false;
    CBigEndianRowTable* table = static_cast<CBigEndianRowTable*>(block);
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

  // The row swaps of the storage procedure: after reading (which also terminates every text inside
  // its field, whatever the file held), before and after writing.
  bool SpReadPost_() {
    FlipRows();
    const unsigned long rows = RowsInMemory();
    for (unsigned long i = 0; i < rows; ++i) this->Entry(i)->Terminate_();
    return true;
  }
  bool SpWritePre_() {
    FlipRows();
    return true;
  }
  bool SpWritePost_() {
    FlipRows();
    return true;
  }

 protected:
  // Only the rows below the used count carry meaning; the rows beyond it are stored as they lie.
  void FlipRows() {
    const unsigned long rows = RowsInMemory();
    for (unsigned long i = 0; i < rows; ++i) this->Entry(i)->Flip_();
  }

 private:
  // The used rows that the memory really holds: a block read short of its capacity never lets a
  // used count beyond its memory reach the swaps.
  unsigned long RowsInMemory() const {
    const unsigned long rows = this->Size() / (unsigned long)sizeof(TRow);
    return this->Used() < rows ? this->Used() : rows;
  }
};

// The master table: one row per resource type (row size 32).
class QELCORVIX_API CMasterTable : public CBigEndianRowTable<CTypeEntry> {
 public:
  explicit CMasterTable(const CSdtCreation<CTypeEntry>& creation) : CBigEndianRowTable<CTypeEntry>(creation) {}
};

// A type table: one row per resource of a type (row size 60).
class QELCORVIX_API CResTypeTable : public CBigEndianRowTable<CResEntry> {
 public:
  explicit CResTypeTable(const CSdtCreation<CResEntry>& creation) : CBigEndianRowTable<CResEntry>(creation) {}
};
