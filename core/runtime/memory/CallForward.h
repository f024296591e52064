#pragma once
// Call-forward lists: the framework's callbacks. Subscribers register a procedure under an
// identity; a send offers a message to the procedures in order until one answers non-zero.
//  CCFEntryParms: the message {Class, Value, Par0 .. Par3}.
//  CCFEntryData:  four words of per-entry state that belong to the subscriber.
//  CCFEntry:      one subscription {Identity, Procedure, CmFunc0 (priority), CmFunc1, Data}.
//  CCmFunction:   the list, a table of entries with forward and backward sends; lists that order
//                 their entries by priority (notifications, memory recovery, spool subscribers,
//                 the application's receivers) use its priority operations and sorted sends.
// Identities, message words, entry data and user values often carry addresses, so they are
// pointer-sized.
#include <cstdint>

#include "core/runtime/memory/DynTable.h"

class QELCORVIX_API CCFEntryParms : public CBaseObject {
 public:
  CCFEntryParms() : classWord(0), value(0), par0(0), par1(0), par2(0), par3(0) {}
  CCFEntryParms(long messageClass, long value, intptr_t par0, intptr_t par1, intptr_t par2, intptr_t par3)
      : classWord(messageClass), value(value), par0(par0), par1(par1), par2(par2), par3(par3) {}
  CCFEntryParms(const CCFEntryParms&) = default;
  CCFEntryParms& operator=(const CCFEntryParms&) = default;

  long Class() const { return classWord; }
  long Value() const { return value; }
  intptr_t Par0() const { return par0; }
  intptr_t Par1() const { return par1; }
  intptr_t Par2() const { return par2; }
  intptr_t Par3() const { return par3; }
  void SetClass(long v) { classWord = v; }
  void SetValue(long v) { value = v; }
  void SetPar0(intptr_t v) { par0 = v; }
  void SetPar1(intptr_t v) { par1 = v; }
  void SetPar2(intptr_t v) { par2 = v; }
  void SetPar3(intptr_t v) { par3 = v; }

 private:
  long classWord;
  long value;
  intptr_t par0;
  intptr_t par1;
  intptr_t par2;
  intptr_t par3;
};

class QELCORVIX_API CCFEntryData : public CBaseObject {
 public:
  CCFEntryData() : data0(0), data1(0), data2(0), data3(0) {}
  CCFEntryData(intptr_t d0, intptr_t d1, intptr_t d2, intptr_t d3) : data0(d0), data1(d1), data2(d2), data3(d3) {}
  CCFEntryData(const CCFEntryData&) = default;
  CCFEntryData& operator=(const CCFEntryData&) = default;

  intptr_t Data0() const { return data0; }
  intptr_t Data1() const { return data1; }
  intptr_t Data2() const { return data2; }
  intptr_t Data3() const { return data3; }
  void SetData0(intptr_t v) { data0 = v; }
  void SetData1(intptr_t v) { data1 = v; }
  void SetData2(intptr_t v) { data2 = v; }
  void SetData3(intptr_t v) { data3 = v; }

 private:
  intptr_t data0;
  intptr_t data1;
  intptr_t data2;
  intptr_t data3;
};

// A subscriber's procedure: its identity, the message and its entry's data.
typedef long (*CCFProcedure)(intptr_t identity, const CCFEntryParms* message, CCFEntryData* data);

class QELCORVIX_API CCFEntry : public CBaseObject {
 public:
  CCFEntry() : identity(0), procedure(nullptr), cmFunc0(0), cmFunc1(0) {}
  CCFEntry(intptr_t identity, CCFProcedure procedure, long cmFunc0 = 0, intptr_t cmFunc1 = 0)
      : identity(identity), procedure(procedure), cmFunc0(cmFunc0), cmFunc1(cmFunc1) {}
  CCFEntry(const CCFEntry&) = default;
  CCFEntry& operator=(const CCFEntry&) = default;

  intptr_t Identity() const { return identity; }
  CCFProcedure Procedure() const { return procedure; }
  long CmFunc0() const { return cmFunc0; }  // the priority in lists that sort (lower first)
  intptr_t CmFunc1() const { return cmFunc1; }  // a user value of the list's owner
  CCFEntryData& Data() { return data; }
  const CCFEntryData& Data() const { return data; }
  void SetIdentity(intptr_t v) { identity = v; }
  void SetProcedure(CCFProcedure v) { procedure = v; }
  void SetCmFunc0(long v) { cmFunc0 = v; }
  void SetCmFunc1(intptr_t v) { cmFunc1 = v; }
  void SetData(const CCFEntryData& v) { data = v; }

 private:
  intptr_t identity;
  CCFProcedure procedure;
  long cmFunc0;
  intptr_t cmFunc1;
  CCFEntryData data;
};

// Searches of a table of entries: CFTableFirst starts an iteration at entry 0 (0 for an empty
// table; the caller ends it with EndAccess), CFTableFind finds from the iterator's index the
// first entry that compare reports equal (0) to key and leaves its index in the iterator.
typedef long (*CCFCompareProc)(const CCFEntry* entry, const CCFEntry* key);
QELCORVIX_API unsigned char CFTableFirst(CDynTable<CCFEntry>& table, CIterator& iterator);
QELCORVIX_API unsigned char CFTableFind(const CDynTable<CCFEntry>& table, const CCFEntry* key, CIterator& iterator,
                                        CCFCompareProc compare);

// Sends come in two kinds. Execute and ExecuteBackwards walk the table as it stands: an entry
// removed during the walk shifts the later ones down, so the walk passes over the one that moved
// into its place. Send and SendBackwards are the sends of priority lists: they sort first when a
// re-sort is marked, and while any Send of the list runs (nested ones included) a removed entry is
// only marked, never called or found again, and the table is compacted and re-sorted only after
// the outermost Send, so no entry is passed over or called twice.
class QELCORVIX_API CCmFunction : public CDynTable<CCFEntry> {
 public:
  typedef long (*COrderProc)(const CCFEntry* a, const CCFEntry* b);

  CCmFunction();  // no entries at creation, grows by 8, the process pool
  explicit CCmFunction(const CDynParms& parms, CMemPool* pool = nullptr, unsigned long prologueSize = 0);
  CCmFunction(const CCmFunction&) = default;
  CCmFunction& operator=(const CCmFunction&) = default;

  unsigned char AddMember(const CCFEntry* entry);
  unsigned char RemoveMember(const CCFEntry* entry);  // the first entry with the same identity
  unsigned char RemoveAllMembers();
  CCFEntry* IdToEntry(intptr_t identity);
  CCFEntry* IdToEntry(intptr_t identity, unsigned long& index);
  static long IdentitySortP(const CCFEntry* a, const CCFEntry* b);

  // Sends: the first non-zero answer ends the send and is its result; 0 when all answered 0.
  long Execute(const CCFEntryParms* message);
  long ExecuteBackwards(const CCFEntryParms* message);
  static long Execute(CCFEntry* entry, const CCFEntryParms* message);

  unsigned char Backwards() const { return backwards; }
  void SetBackwards(unsigned char v) { backwards = v; }

  // --- Lists with priorities: ascending CmFunc0 (or the list's own order), sorted lazily ---
  // Appends {identity, procedure, priority, 0} and marks a re-sort (also when the append fails).
  unsigned char SubscribeTo(intptr_t identity, CCFProcedure procedure, long priority);
  unsigned char RemoveFrom(intptr_t identity);  // the first entry with that identity
  unsigned char IsSubscriber(intptr_t identity);
  unsigned char GetSubscriberPriority(intptr_t identity, long& priority);
  // Marks a re-sort only when the priority changes.
  unsigned char SetSubscriberPriority(intptr_t identity, long priority);

  // The re-sort mark: SetSorted marks a sort as pending, SetUnsorted clears the mark.
  void SetSorted() { sortPending = 1; }
  void SetUnsorted() { sortPending = 0; }
  unsigned char Unsorted() const { return sortPending; }

  // Sorts when a re-sort is marked and no Send runs, then sends forwards (backwards).
  long Send(const CCFEntryParms* message);
  long SendBackwards(const CCFEntryParms* message);
  void SortIfPending();
  // A stable sort by order; does nothing while a Send runs.
  void SortEntries(COrderProc order);
  // The order of SortIfPending (PrioritySortP unless set).
  void SetSortOrder(COrderProc order) { sortOrder = order ? order : PrioritySortP; }
  // The sign of a's priority minus b's, compared as signed numbers (never overflows).
  static long PrioritySortP(const CCFEntry* a, const CCFEntry* b);

 private:
  static long RemovedEntryP(intptr_t identity, const CCFEntryParms* message, CCFEntryData* data);
  static unsigned char IsRemoved(const CCFEntry& entry) { return entry.Procedure() == RemovedEntryP; }
  unsigned char RemoveAt(unsigned long index);
  long SortedSend(const CCFEntryParms* message, unsigned char backwardsWalk);
  void EndSend();

  unsigned char backwards;
  unsigned char sortPending;
  unsigned long sendDepth;     // Sends of this list running now
  unsigned long removedCount;  // entries marked removed during those Sends
  COrderProc sortOrder;
};
