/*
 * Keeps extension objects in a spool dynamic table of rows, each pairing an object pointer with a
 * priority, a user value, a message procedure and four data words. Registering or giving a row a
 * new priority only sets sortPending; the walks that need priority order (finds, messages,
 * unregistering) call SortIfPending first, which sorts the rows in place with qsort. Every by-key
 * operation builds a CKey and filters rows through Matches. Rows are read and changed under a
 * CHolder, and Index, CountBy, FindBy and MessageBy also raise the scan count through CScanScope.
 * The registration hooks run after the hold is released, except in SetExObject.
 */
#include "core/runtime/code/ExSystem.h"

#include <cstdlib>
#include <cstring>

#include "core/application/Appl.h"
#include "core/runtime/spool/SpoolSys.h"

namespace {

// Adapts PrioritySortP to the comparator qsort expects; qsort reads only the sign of the answer.
int CompareRowsByPriority(const void* a, const void* b) {
  return (int)CExSystem::PrioritySortP(static_cast<const CExSystemEntry*>(a), static_cast<const CExSystemEntry*>(b));
}

// A null text becomes the empty string, so Matches never hands strcmp a null pointer; since a null
// name clears an object's field, a null key matches the objects whose field is empty.
const char* TextOrEmpty(const char* text) { return text ? text : ""; }

// Raises the table's scan count for the duration of a scan.
class CScanScope {
 public:
  // FirstEntry is called only for the scan count it raises; the iterator is thrown away, and
  // raised records whether a scan began so the destructor ends no scan it did not start.
  explicit CScanScope(CExSystem& table) : table(table) {
    CIterator iterator;
    raised = table.FirstEntry(iterator);
  }
  ~CScanScope() {
    if (raised) table.EndScan();
  }
  CScanScope(const CScanScope&) = delete;
  CScanScope& operator=(const CScanScope&) = delete;

 private:
  CExSystem& table;
  unsigned char raised;
};

// Word-by-word comparison of a row's data words before and after a procedure call.
bool SameData(const CCFEntryData& a, const CCFEntryData& b) {
  return a.Data0() == b.Data0() && a.Data1() == b.Data1() && a.Data2() == b.Data2() && a.Data3() == b.Data3();
}

}  // namespace

bool ExSysStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CSdtParms<CExSystemEntry>::StorageP(block, message, argument);
}

// Null when there is no application object.
CSpoolSys* CExSysCreation::DefaultSystem() {
  CAppl* appl = CAppl::Appl();
  return appl ? appl->SpObjectsEnv() : nullptr;
}

// --- construction ---

CExSystem::CExSystem(const CExSysCreation& creation, const CExSysParms& parms)
    : CSpoolDynTable<CExSystemEntry>(creation, parms), sortPending(0) {}

// Destroy and shrink are both on; a failing hook's status is dropped here, yet UnregisterAll still
// takes every row out and deletes its object.
CExSystem::~CExSystem() { UnregisterAll(1, 1); }

// --- order ---

long CExSystem::PrioritySortP(const CExSystemEntry* a, const CExSystemEntry* b) {
  return CCmFunction::PrioritySortP(a, b);
}

// Compares the addresses as unsigned integers and answers -1, 0 or 1.
long CExSystem::ExObjectSortP(const CExSystemEntry* a, const CExSystemEntry* b) {
  uintptr_t x = (uintptr_t)a->Identity(), y = (uintptr_t)b->Identity();
  if (x < y) return -1;
  return x > y ? 1 : 0;
}

long CExSystem::SortIfPending() {
  // A table with no sort pending returns at once, without taking a hold.
  if (!sortPending) return 0;
  // The hold form with 1 is the one every operation here takes before changing rows.
  CHolder holder(this, 1);
  if (!holder.IsHeld()) return HoldFailure();
  // Zero or one row needs no sort. The flag is cleared only after the sort, so a failed hold
  // leaves it set and the next walk tries again.
  if (Used() > 1) std::qsort(Entry(0), Used(), sizeof(CExSystemEntry), CompareRowsByPriority);
  sortPending = 0;
  return 0;
}

long CExSystem::SortByPriority() { return SortIfPending(); }

// --- keys ---

CExSystem::CKey CExSystem::TextKey(CKey::EKind kind, const char* text) {
  CKey key = {kind, TextOrEmpty(text), nullptr, 0};
  return key;
}

CExSystem::CKey CExSystem::ProcKey(CCFProcedure procedure) {
  CKey key = {CKey::kProc, "", procedure, 0};
  return key;
}

CExSystem::CKey CExSystem::ValueKey(CKey::EKind kind, intptr_t value) {
  CKey key = {kind, "", nullptr, value};
  return key;
}

// Name, class and group kinds need a row object, so a row holding null can match only kAll, kProc,
// kPriority or kUserData; a kind outside the enum matches nothing.
bool CExSystem::Matches(const CExSystemEntry& row, const CKey& key) {
  const CExObject* object = row.ExObject();
  switch (key.kind) {
    case CKey::kAll:
      return true;
    case CKey::kName:
      return object && std::strcmp(object->Name(), key.text) == 0;
    case CKey::kClass:
      return object && std::strcmp(object->Class(), key.text) == 0;
    case CKey::kGroup:
      return object && std::strcmp(object->Group(), key.text) == 0;
    case CKey::kProc:
      return row.Procedure() == key.procedure;
    case CKey::kPriority:
      return row.Priority() == key.value;
    case CKey::kUserData:
      return row.UserData() == key.value;
  }
  return false;
}

// --- hooks ---

long CExSystem::Register_(CExObject* object) { return object->Registering(this); }

long CExSystem::Unregister_(CExObject* object) { return object->Unregistering(this); }

// --- registration ---

long CExSystem::Register(CExObject* object, long priority, intptr_t userData, CCFProcedure procedure) {
  // Checks run cheapest first: null, an object already hosted, then a scan of this table for the
  // same address.
  if (!object) return kErrInvalidParameter;
  if (object->Host()) return kErrUnexpectedStatus;
  unsigned char found = 0;
  long status = Contains(object, found);
  if (status) return status;
  if (found) return kErrDuplicated;
  {
    CHolder holder(this, 1);
    if (!holder.IsHeld()) return HoldFailure();
    // The row is inserted with no position chosen by priority, so the table is marked unsorted:
    // priorities 5 then 1 stay in that order until the next sorting walk makes them 1, 5.
    CExSystemEntry row(object, priority, userData, procedure);
    if (!InsertEntries(&row, 1)) return kErrExpansion;
    sortPending = 1;
  }
  // The hook runs after the hold is released, and its status is the answer.
  return Register_(object);
}

CExObject* CExSystem::TakeRow(unsigned long index) {
  // The object pointer is read before the row is removed.
  CExObject* object = Entry(index)->ExObject();
  RemoveEntries(index, 1);
  return object;
}

long CExSystem::Unregister(CExObject* object, unsigned char destroy, unsigned char shrink) {
  // The pending sort runs first, and its status, like a failing hook's, is also kept in err_.
  long status = err_ = SortIfPending();
  if (status) return status;
  if (Used() == 0) return kErrNotFound;
  {
    CHolder holder(this, 1);
    if (!holder.IsHeld()) return HoldFailure();
    unsigned long index = kNoIndex;
    for (unsigned long i = 0; i < Used() && index == kNoIndex; ++i)
      if (Entry(i)->ExObject() == object) index = i;
    if (index == kNoIndex) return kErrNotFound;
    // The row leaves the table before the hook runs; a failing hook returns before the delete and
    // the shrink, so the object is out of the table but still alive.
    TakeRow(index);
  }
  status = Unregister_(object);
  if (status) {
    err_ = status;
    return status;
  }
  if (destroy) delete object;
  if (shrink) ShrinkToUsed();
  return 0;
}

long CExSystem::FinishUnregistering(CExObject* object, unsigned char destroy) {
  // A null object skips the hook, and deleting null does nothing.
  long status = object ? Unregister_(object) : 0;
  if (destroy) delete object;
  return status;
}

long CExSystem::UnregisterThese(CDynTable<unsigned long>& indexes, unsigned char destroy, unsigned char shrink) {
  long status = 0;
  // Goes from the last listed index to the first: with indexes 1 and 3, row 3 goes, then row 1,
  // and removing row 3 cannot shift row 1; the other way round, the old row 4 would sit at 3 when
  // its turn came.
  for (unsigned long n = indexes.Count(); n-- > 0 && status == 0;) {
    unsigned long index = *indexes.Entry(n);
    CExObject* object;
    {
      CHolder holder(this, 1);
      if (!holder.IsHeld()) {
        status = HoldFailure();
        break;
      }
      // An index that is no longer below the used count is skipped, not treated as an error.
      if (index >= Used()) continue;
      object = TakeRow(index);
    }
    status = FinishUnregistering(object, destroy);
  }
  // Shrinking happens even after a failing hook.
  if (shrink) ShrinkToUsed();
  return status;
}

long CExSystem::UnregisterBy(const CKey& key, unsigned char destroy, unsigned char shrink) {
  long status = err_ = SortIfPending();
  if (status) return status;
  CDynTable<unsigned long> indexes(CDynParms(64, 32), CMemPool::Data());
  if (!indexes.IsValid()) return kErrOutOfMemory;
  {
    CHolder holder(this, 1);
    if (!holder.IsHeld()) return HoldFailure();
    // Indexes are collected in ascending order, as UnregisterThese needs, and all before any row
    // is removed; running out of memory here leaves the table untouched.
    for (unsigned long i = 0; i < Used(); ++i)
      if (Matches(*Entry(i), key) && !indexes.InsertEntries(&i, 1)) return kErrOutOfMemory;
  }
  return UnregisterThese(indexes, destroy, shrink);
}

long CExSystem::UnregisterByName(const char* key, unsigned char destroy, unsigned char shrink) {
  return UnregisterBy(TextKey(CKey::kName, key), destroy, shrink);
}
long CExSystem::UnregisterByClass(const char* key, unsigned char destroy, unsigned char shrink) {
  return UnregisterBy(TextKey(CKey::kClass, key), destroy, shrink);
}
long CExSystem::UnregisterByGroup(const char* key, unsigned char destroy, unsigned char shrink) {
  return UnregisterBy(TextKey(CKey::kGroup, key), destroy, shrink);
}
long CExSystem::UnregisterByProc(CCFProcedure key, unsigned char destroy, unsigned char shrink) {
  return UnregisterBy(ProcKey(key), destroy, shrink);
}
long CExSystem::UnregisterByPriority(long key, unsigned char destroy, unsigned char shrink) {
  return UnregisterBy(ValueKey(CKey::kPriority, key), destroy, shrink);
}
long CExSystem::UnregisterByUserData(intptr_t key, unsigned char destroy, unsigned char shrink) {
  return UnregisterBy(ValueKey(CKey::kUserData, key), destroy, shrink);
}

// Every row goes, also behind a failing hook, and every object is deleted when asked, so that
// a hook's refusal cannot leak the objects behind it.
long CExSystem::UnregisterAll(unsigned char destroy, unsigned char shrink) {
  long status = err_ = SortIfPending();
  if (status) return status;
  long firstFailure = 0;
  // Always takes the last row, so no removal shifts a row still to come; with rows in ascending
  // priority that is the highest priority first.
  while (Used() > 0) {
    CExObject* object;
    {
      CHolder holder(this, 1);
      if (!holder.IsHeld()) return HoldFailure();
      object = TakeRow(Used() - 1);
    }
    status = FinishUnregistering(object, destroy);
    // Only the first failing status is kept; later rows are still removed and deleted.
    if (status && !firstFailure) firstFailure = status;
  }
  if (shrink) ShrinkToUsed();
  return firstFailure;
}

// --- queries ---

long CExSystem::Contains(const CExObject* object, unsigned char& found) {
  found = 0;
  unsigned long index;
  long status = Index(object, index);
  // Not-found becomes success with found 0, while a failed hold, the only other failure of Index,
  // is passed on.
  if (status == 0) found = 1;
  return status == kErrNotFound ? 0 : status;
}

long CExSystem::Index(const CExObject* object, unsigned long& index) {
  index = kNoIndex;
  if (Used() == 0) return kErrNotFound;
  // No sort here: the index is a position in the current row order, and a later sort can move the
  // object.
  CHolder holder(this);
  if (!holder.IsHeld()) return HoldFailure();
  CScanScope scan(*this);
  for (unsigned long i = 0; i < Used(); ++i) {
    if (Entry(i)->ExObject() == object) {
      index = i;
      return 0;
    }
  }
  return kErrNotFound;
}

long CExSystem::CountBy(const CKey& key, unsigned long& count) {
  count = 0;
  // An empty table answers 0 with count 0 without taking a hold.
  if (Used() == 0) return 0;
  CHolder holder(this);
  if (!holder.IsHeld()) return HoldFailure();
  CScanScope scan(*this);
  for (unsigned long i = 0; i < Used(); ++i)
    if (Matches(*Entry(i), key)) ++count;
  return 0;
}

long CExSystem::CountByName(const char* key, unsigned long& count) { return CountBy(TextKey(CKey::kName, key), count); }
long CExSystem::CountByClass(const char* key, unsigned long& count) {
  return CountBy(TextKey(CKey::kClass, key), count);
}
long CExSystem::CountByGroup(const char* key, unsigned long& count) {
  return CountBy(TextKey(CKey::kGroup, key), count);
}
long CExSystem::CountByProc(CCFProcedure key, unsigned long& count) { return CountBy(ProcKey(key), count); }
long CExSystem::CountByPriority(long key, unsigned long& count) {
  return CountBy(ValueKey(CKey::kPriority, key), count);
}
long CExSystem::CountByUserData(intptr_t key, unsigned long& count) {
  return CountBy(ValueKey(CKey::kUserData, key), count);
}

// --- finds ---

long CExSystem::FindBy(unsigned long& index, const CKey& key, CExObject*& object, unsigned char backwards) {
  object = nullptr;
  // An empty table resets index to 0; otherwise index must already name a row, also for a forward
  // search, and this is checked before the sort since sorting keeps the row count.
  if (Used() == 0) {
    index = 0;
    return kErrNotFound;
  }
  if (index >= Used()) return kErrInvalidParameter;
  long status = err_ = SortIfPending();
  if (status) return status;
  CHolder holder(this);
  if (!holder.IsHeld()) return HoldFailure();
  CScanScope scan(*this);
  // The stop test follows the match test: backwards stops once row 0 is checked, so the unsigned i
  // never wraps, and forwards stops at the last row. With 3 rows, index 1 and backwards, rows 1
  // and 0 are checked and index is left at 0.
  for (unsigned long i = index;; backwards ? --i : ++i) {
    index = i;
    if (Matches(*Entry(i), key)) {
      object = Entry(i)->ExObject();
      return 0;
    }
    if (backwards ? i == 0 : i + 1 >= Used()) break;
  }
  return kErrNotFound;
}

long CExSystem::FindFromEnd(const CKey& key, CExObject*& object, unsigned char backwards) {
  // Backwards on an empty table starts at 0, which FindBy answers as not found.
  unsigned long index = backwards && Used() ? Used() - 1 : 0;
  return FindBy(index, key, object, backwards);
}

long CExSystem::FindByName(unsigned long& index, const char* key, CExObject*& object, unsigned char backwards) {
  return FindBy(index, TextKey(CKey::kName, key), object, backwards);
}
long CExSystem::FindByClass(unsigned long& index, const char* key, CExObject*& object, unsigned char backwards) {
  return FindBy(index, TextKey(CKey::kClass, key), object, backwards);
}
long CExSystem::FindByGroup(unsigned long& index, const char* key, CExObject*& object, unsigned char backwards) {
  return FindBy(index, TextKey(CKey::kGroup, key), object, backwards);
}
long CExSystem::FindByProc(unsigned long& index, CCFProcedure key, CExObject*& object, unsigned char backwards) {
  return FindBy(index, ProcKey(key), object, backwards);
}
long CExSystem::FindByPriority(unsigned long& index, long key, CExObject*& object, unsigned char backwards) {
  return FindBy(index, ValueKey(CKey::kPriority, key), object, backwards);
}
long CExSystem::FindByUserData(unsigned long& index, intptr_t key, CExObject*& object, unsigned char backwards) {
  return FindBy(index, ValueKey(CKey::kUserData, key), object, backwards);
}

long CExSystem::FindByName(const char* key, CExObject*& object, unsigned char backwards) {
  return FindFromEnd(TextKey(CKey::kName, key), object, backwards);
}
long CExSystem::FindByClass(const char* key, CExObject*& object, unsigned char backwards) {
  return FindFromEnd(TextKey(CKey::kClass, key), object, backwards);
}
long CExSystem::FindByGroup(const char* key, CExObject*& object, unsigned char backwards) {
  return FindFromEnd(TextKey(CKey::kGroup, key), object, backwards);
}
long CExSystem::FindByProc(CCFProcedure key, CExObject*& object, unsigned char backwards) {
  return FindFromEnd(ProcKey(key), object, backwards);
}
long CExSystem::FindByPriority(long key, CExObject*& object, unsigned char backwards) {
  return FindFromEnd(ValueKey(CKey::kPriority, key), object, backwards);
}
long CExSystem::FindByUserData(intptr_t key, CExObject*& object, unsigned char backwards) {
  return FindFromEnd(ValueKey(CKey::kUserData, key), object, backwards);
}

// --- rows by index ---

long CExSystem::ExObject(unsigned long index, CExObject*& object) {
  // Cleared first, so every failure leaves object null.
  object = nullptr;
  if (index >= Used()) return kErrInvalidParameter;
  CHolder holder(this);
  if (!holder.IsHeld()) return HoldFailure();
  object = Entry(index)->ExObject();
  return 0;
}

long CExSystem::Priority(unsigned long index, long& value) {
  if (index >= Used()) return kErrInvalidParameter;
  CHolder holder(this);
  if (!holder.IsHeld()) return HoldFailure();
  value = Entry(index)->Priority();
  return 0;
}

long CExSystem::UserData(unsigned long index, intptr_t& value) {
  if (index >= Used()) return kErrInvalidParameter;
  CHolder holder(this);
  if (!holder.IsHeld()) return HoldFailure();
  value = Entry(index)->UserData();
  return 0;
}

long CExSystem::Procedure(unsigned long index, CCFProcedure& procedure) {
  procedure = nullptr;
  if (index >= Used()) return kErrInvalidParameter;
  CHolder holder(this);
  if (!holder.IsHeld()) return HoldFailure();
  procedure = Entry(index)->Procedure();
  return 0;
}

long CExSystem::SetExObject(unsigned long index, CExObject* object, unsigned char destroy) {
  // The row keeps its priority, user value and procedure; only its object changes, so the sort
  // flag stays as it is.
  if (index >= Used() || !object) return kErrInvalidParameter;
  unsigned char found = 0;
  long status = Contains(object, found);
  if (status) return status;
  if (found) return kErrDuplicated;
  if (object->Host()) return kErrUnexpectedStatus;
  CHolder holder(this, 1);
  if (!holder.IsHeld()) return HoldFailure();
  CExObject* old = Entry(index)->ExObject();
  // The old object's hook runs under the hold; if it fails, the row keeps the old object and the
  // new one is not registered.
  status = old ? Unregister_(old) : 0;
  if (status) return status;
  if (destroy) delete old;
  Entry(index)->SetExObject(object);
  // The new object's hook answer is returned, but the row already points at the new object
  // whatever it says.
  return Register_(object);
}

long CExSystem::SetPriority(unsigned long index, long priority) {
  long current = 0;
  // Priority does the range and hold checks; an equal priority changes nothing and leaves the flag
  // alone, while a new one marks the table unsorted, so the row's index can change at the next
  // sorting walk.
  long status = Priority(index, current);
  if (status || current == priority) return status;
  CHolder holder(this, 1);
  if (!holder.IsHeld()) return HoldFailure();
  Entry(index)->SetPriority(priority);
  sortPending = 1;
  return 0;
}

long CExSystem::SetUserData(unsigned long index, intptr_t value) {
  intptr_t current = 0;
  long status = UserData(index, current);
  // User values and procedures take no part in the order, so this setter and SetProcedure leave
  // the sort flag alone.
  if (status || current == value) return status;
  CHolder holder(this, 1);
  if (!holder.IsHeld()) return HoldFailure();
  Entry(index)->SetUserData(value);
  return 0;
}

long CExSystem::SetProcedure(unsigned long index, CCFProcedure procedure) {
  CCFProcedure current = nullptr;
  long status = Procedure(index, current);
  if (status || current == procedure) return status;
  CHolder holder(this, 1);
  if (!holder.IsHeld()) return HoldFailure();
  Entry(index)->SetProcedure(procedure);
  return 0;
}

// --- messages ---

long CExSystem::MessageTo(CExSystemEntry* row, const CCFEntryParms* parms) {
  CCFProcedure procedure = row->Procedure();
  // A row without a procedure answers 0, so it never ends a walk.
  return procedure ? procedure(row->Identity(), parms, &row->Data()) : 0;
}

// A procedure may keep state in its row's data words: a row whose words changed is released as
// changed, so that a purge writes it out instead of dropping the new words.
long CExSystem::MessageRow(CHolder& holder, unsigned long index, const CCFEntryParms* parms) {
  // A copy of the words taken before the call, to compare against afterwards.
  CCFEntryData before = Entry(index)->Data();
  long status = MessageTo(Entry(index), parms);
  // Used is checked before the row is read again, so a call that shrank the table does not make
  // the comparison read past the used rows.
  if (index < Used() && !SameData(before, Entry(index)->Data())) holder.SetChanged(1);
  return status;
}

long CExSystem::MessageTo(unsigned long index, const CCFEntryParms* parms) {
  if (index >= Used()) return kErrInvalidParameter;
  CHolder holder(this);
  if (!holder.IsHeld()) return HoldFailure();
  return MessageRow(holder, index, parms);
}

long CExSystem::MessageTo(const CExObject* object, const CCFEntryParms* parms) {
  unsigned long index;
  long status = Index(object, index);
  return status ? status : MessageTo(index, parms);
}

long CExSystem::MessageBy(const CKey& key, const CCFEntryParms* parms, unsigned char backwards) {
  long status = SortIfPending();
  if (status) return status;
  if (Used() == 0) return 0;
  CHolder holder(this);
  if (!holder.IsHeld()) return HoldFailure();
  CScanScope scan(*this);
  for (unsigned long n = 0; n < Used(); ++n) {
    // The backwards index is computed from Used at each step: with 4 rows it visits 3, 2, 1, 0.
    unsigned long i = backwards ? Used() - 1 - n : n;
    if (!Matches(*Entry(i), key)) continue;
    status = MessageRow(holder, i, parms);
    // The first non-zero answer ends the walk; the scan scope and the hold are released on return.
    if (status) return status;
  }
  return 0;
}

long CExSystem::MessageToName(const char* key, const CCFEntryParms* parms, unsigned char backwards) {
  return MessageBy(TextKey(CKey::kName, key), parms, backwards);
}
long CExSystem::MessageToClass(const char* key, const CCFEntryParms* parms, unsigned char backwards) {
  return MessageBy(TextKey(CKey::kClass, key), parms, backwards);
}
long CExSystem::MessageToGroup(const char* key, const CCFEntryParms* parms, unsigned char backwards) {
  return MessageBy(TextKey(CKey::kGroup, key), parms, backwards);
}
long CExSystem::MessageToProc(CCFProcedure key, const CCFEntryParms* parms, unsigned char backwards) {
  return MessageBy(ProcKey(key), parms, backwards);
}
long CExSystem::MessageToPriority(long key, const CCFEntryParms* parms, unsigned char backwards) {
  return MessageBy(ValueKey(CKey::kPriority, key), parms, backwards);
}
long CExSystem::MessageToUserData(intptr_t key, const CCFEntryParms* parms, unsigned char backwards) {
  return MessageBy(ValueKey(CKey::kUserData, key), parms, backwards);
}
long CExSystem::MessageToAll(const CCFEntryParms* parms, unsigned char backwards) {
  // kAll matches every row, whatever value the key carries.
  return MessageBy(ValueKey(CKey::kAll, 0), parms, backwards);
}
