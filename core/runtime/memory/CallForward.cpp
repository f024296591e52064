#include "core/runtime/memory/CallForward.h"

#include <algorithm>

unsigned char CFTableFirst(CDynTable<CCFEntry>& table, CIterator& iterator) { return table.FirstEntry(iterator); }

unsigned char CFTableFind(const CDynTable<CCFEntry>& table, const CCFEntry* key, CIterator& iterator,
                          CCFCompareProc compare) {
  return table.FindNextEntry(key, iterator, compare);
}

CCmFunction::CCmFunction() : CCmFunction(CDynParms(0, 8), nullptr, 0) {}

CCmFunction::CCmFunction(const CDynParms& parms, CMemPool* pool, unsigned long prologueSize)
    : CDynTable<CCFEntry>(parms, pool, prologueSize),
      backwards(0),
      sortPending(0),
      sendDepth(0),
      removedCount(0),
      sortOrder(PrioritySortP) {}

unsigned char CCmFunction::AddMember(const CCFEntry* entry) { return InsertEntries(entry, 1); }

unsigned char CCmFunction::RemoveMember(const CCFEntry* entry) {
  unsigned long index;
  if (!entry || !IdToEntry(entry->Identity(), index)) return 0;
  return RemoveAt(index);
}

// While a Send runs the entry is only marked: the rows stay where the walk expects them.
unsigned char CCmFunction::RemoveAt(unsigned long index) {
  if (!sendDepth) return RemoveEntries(index, 1);
  Entry(index)->SetProcedure(RemovedEntryP);
  ++removedCount;
  return 1;
}

unsigned char CCmFunction::RemoveAllMembers() {
  if (!sendDepth) return RemoveAllEntries();
  for (unsigned long i = 0; i < Count(); ++i)
    if (!IsRemoved(*Entry(i))) RemoveAt(i);
  return 1;
}

long CCmFunction::RemovedEntryP(intptr_t, const CCFEntryParms*, CCFEntryData*) { return 0; }

CCFEntry* CCmFunction::IdToEntry(intptr_t identity) {
  unsigned long index;
  return IdToEntry(identity, index);
}

// Entries marked removed are passed over: they are gone for everybody but the running walk.
CCFEntry* CCmFunction::IdToEntry(intptr_t identity, unsigned long& index) {
  CIterator iterator;
  if (!CFTableFirst(*this, iterator)) return nullptr;
  CCFEntry key(identity, nullptr);
  unsigned char found = CFTableFind(*this, &key, iterator, IdentitySortP);
  while (found && IsRemoved(*Entry(iterator.Index()))) {
    iterator.SetIndex(iterator.Index() + 1);
    found = CFTableFind(*this, &key, iterator, IdentitySortP);
  }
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

// --- Lists with priorities ---

unsigned char CCmFunction::SubscribeTo(intptr_t identity, CCFProcedure procedure, long priority) {
  sortPending = 1;
  CCFEntry entry(identity, procedure, priority, 0);
  return AddMember(&entry);
}

unsigned char CCmFunction::RemoveFrom(intptr_t identity) {
  unsigned long index;
  if (!IdToEntry(identity, index)) return 0;
  return RemoveAt(index);
}

unsigned char CCmFunction::IsSubscriber(intptr_t identity) { return IdToEntry(identity) != nullptr; }

unsigned char CCmFunction::GetSubscriberPriority(intptr_t identity, long& priority) {
  CCFEntry* entry = IdToEntry(identity);
  if (!entry) return 0;
  priority = entry->CmFunc0();
  return 1;
}

unsigned char CCmFunction::SetSubscriberPriority(intptr_t identity, long priority) {
  CCFEntry* entry = IdToEntry(identity);
  if (!entry) return 0;
  if (entry->CmFunc0() != priority) {
    entry->SetCmFunc0(priority);
    sortPending = 1;
  }
  return 1;
}

long CCmFunction::Send(const CCFEntryParms* message) { return SortedSend(message, 0); }

long CCmFunction::SendBackwards(const CCFEntryParms* message) { return SortedSend(message, 1); }

long CCmFunction::SortedSend(const CCFEntryParms* message, unsigned char backwardsWalk) {
  SortIfPending();
  ++sendDepth;
  long result = backwardsWalk ? ExecuteBackwards(message) : Execute(message);
  EndSend();
  return result;
}

// The outermost Send takes the marked entries out, last first so that no index moves before it
// is reached.
void CCmFunction::EndSend() {
  if (--sendDepth || !removedCount) return;
  for (unsigned long i = Count(); i-- > 0;)
    if (IsRemoved(*Entry(i))) RemoveEntries(i, 1);
  removedCount = 0;
}

void CCmFunction::SortIfPending() {
  if (!sortPending || sendDepth) return;
  SortEntries(sortOrder);
  sortPending = 0;
}

long CCmFunction::PrioritySortP(const CCFEntry* a, const CCFEntry* b) {
  if (a->CmFunc0() < b->CmFunc0()) return -1;
  return a->CmFunc0() > b->CmFunc0() ? 1 : 0;
}

// Between two sorts usually only a few entries change places (a new subscriber, a new priority, or
// in access order the blocks held since), so an insertion sort puts the list in order in about one
// pass. When the order changed more than that, a merge sort finishes the work.
void CCmFunction::SortEntries(COrderProc order) {
  if (sendDepth || Count() < 2) return;
  CCFEntry* entries = Entry(0);
  unsigned long count = Count();
  unsigned long movesLeft = 8 * count + 64;
  for (unsigned long i = 1; i < count && movesLeft; ++i) {
    if (order(&entries[i], &entries[i - 1]) >= 0) continue;
    CCFEntry moving(entries[i]);
    unsigned long j = i;
    for (; j > 0 && movesLeft && order(&moving, &entries[j - 1]) < 0; --j, --movesLeft) entries[j] = entries[j - 1];
    entries[j] = moving;
  }
  if (movesLeft) return;
  std::stable_sort(entries, entries + count,
                   [order](const CCFEntry& a, const CCFEntry& b) { return order(&a, &b) < 0; });
}
