#include "core/runtime/memory/CallForward.h"

#include <cstdlib>

CCmFunction::CCmFunction() : CDynTable<CCFEntry>(CDynParms(0, 8), nullptr, 0), backwards(0) {}

CCmFunction::CCmFunction(const CDynParms& parms, CMemPool* pool, unsigned long prologueSize)
    : CDynTable<CCFEntry>(parms, pool, prologueSize), backwards(0) {}

unsigned char CCmFunction::AddMember(const CCFEntry* entry) { return InsertEntries(entry, 1); }

unsigned char CCmFunction::RemoveMember(const CCFEntry* entry) {
  unsigned long index;
  if (!entry || !IdToEntry(entry->Identity(), index)) return 0;
  return RemoveEntries(index, 1);
}

unsigned char CCmFunction::RemoveAllMembers() { return RemoveAllEntries(); }

CCFEntry* CCmFunction::IdToEntry(intptr_t identity) {
  unsigned long index;
  return IdToEntry(identity, index);
}

CCFEntry* CCmFunction::IdToEntry(intptr_t identity, unsigned long& index) {
  CIterator iterator;
  if (!FirstEntry(iterator)) return nullptr;
  CCFEntry key(identity, nullptr);
  unsigned char found = FindNextEntry(&key, iterator, IdentitySortP);
  EndAccess();
  if (!found) return nullptr;
  index = iterator.Index();
  return Entry(index);
}

// Identities are addresses: their difference need not fit a long, so only its sign is answered.
long CCmFunction::IdentitySortP(const CCFEntry* a, const CCFEntry* b) {
  if (a->Identity() < b->Identity()) return -1;
  return a->Identity() > b->Identity() ? 1 : 0;
}

long CCmFunction::Execute(CCFEntry* entry, const CCFEntryParms* message) {
  CCFProcedure procedure = entry->Procedure();
  return procedure ? procedure(entry->Identity(), message, &entry->Data()) : 0;
}

// The count and the table address are read afresh for every entry: procedures may add or remove
// entries (or empty the list) during the send, and the send never runs past the current end.
long CCmFunction::Execute(const CCFEntryParms* message) {
  if (Count() == 0) return 0;
  unsigned char savedBackwards = backwards;
  backwards = 0;
  BeginAccess();
  long result = 0;
  for (unsigned long i = 0; i < Count() && result == 0; ++i) result = Execute(Entry(i), message);
  backwards = savedBackwards;
  EndAccess();
  return result;
}

long CCmFunction::ExecuteBackwards(const CCFEntryParms* message) {
  unsigned long start = Count();
  if (start == 0) return 0;
  unsigned char savedBackwards = backwards;
  backwards = 1;
  BeginAccess();
  long result = 0;
  for (unsigned long i = start; i-- > 0 && result == 0;) {
    if (i < Count()) result = Execute(Entry(i), message);
  }
  backwards = savedBackwards;
  EndAccess();
  return result;
}

namespace {
long ComparePriorities(const CCFEntry* a, const CCFEntry* b) {
  if (a->CmFunc0() < b->CmFunc0()) return -1;
  return a->CmFunc0() > b->CmFunc0() ? 1 : 0;
}

int QsortByPriority(const void* a, const void* b) {
  return (int)ComparePriorities(static_cast<const CCFEntry*>(a), static_cast<const CCFEntry*>(b));
}
}  // namespace

long CCmFunction::PriorityCompare_(const CCFEntry* a, const CCFEntry* b) { return ComparePriorities(a, b); }

// The C library's quick sort: entries of equal priority keep no defined order.
void CCmFunction::SortByPriority_() {
  if (Count() > 1) std::qsort(Entry(0), Count(), sizeof(CCFEntry), QsortByPriority);
}
