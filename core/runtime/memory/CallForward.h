#pragma once
// Call-forward lists: the framework's callbacks. Subscribers register a procedure under an
// identity; a send offers a message to the procedures in order until one answers non-zero.
//  CCFEntryParms: the message {Class, Value, Par0 .. Par3}.
//  CCFEntryData:  four words of per-entry state that belong to the subscriber.
//  CCFEntry:      one subscription {Identity, Procedure, CmFunc0 (priority), CmFunc1, Data}.
//  CCmFunction:   the list, a table of entries with forward and backward sends.
// Identities, message words and entry data often carry addresses, so they are pointer-sized.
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
  CCFEntry(intptr_t identity, CCFProcedure procedure, long cmFunc0 = 0, long cmFunc1 = 0)
      : identity(identity), procedure(procedure), cmFunc0(cmFunc0), cmFunc1(cmFunc1) {}
  CCFEntry(const CCFEntry&) = default;
  CCFEntry& operator=(const CCFEntry&) = default;

  intptr_t Identity() const { return identity; }
  CCFProcedure Procedure() const { return procedure; }
  long CmFunc0() const { return cmFunc0; }  // the priority in lists that sort (lower first)
  long CmFunc1() const { return cmFunc1; }  // a user value of the list's owner
  CCFEntryData& Data() { return data; }
  const CCFEntryData& Data() const { return data; }
  void SetIdentity(intptr_t v) { identity = v; }
  void SetProcedure(CCFProcedure v) { procedure = v; }
  void SetCmFunc0(long v) { cmFunc0 = v; }
  void SetCmFunc1(long v) { cmFunc1 = v; }
  void SetData(const CCFEntryData& v) { data = v; }

 private:
  intptr_t identity;
  CCFProcedure procedure;
  long cmFunc0;
  long cmFunc1;
  CCFEntryData data;
};

class QELCORVIX_API CCmFunction : public CDynTable<CCFEntry> {
 public:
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

 protected:
  // Lists with priorities: ascending CmFunc0, compared as signed numbers.
  static long PriorityCompare_(const CCFEntry* a, const CCFEntry* b);
  void SortByPriority_();

 private:
  unsigned char backwards;
};
