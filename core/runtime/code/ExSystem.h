#pragma once
// Extension systems: registries of extension objects.
//  CExSystemEntry: one row {object, message procedure, priority, user value, four data words}.
//  CExSystem:      a spool dynamic table of rows kept in ascending priority, sorted lazily (a
//                  registration or a new priority only marks the table; the operations that walk
//                  it in priority order sort it first). Objects are found, counted, messaged and
//                  unregistered by name, class, group, procedure, priority or user value.
//  CExSysCreation,
//  CExSysParms:    how a system is made: by default in the application's spool-objects
//                  environment, growing by 32 rows, with ExSysStorageP as its storage procedure.
// The element framework derives its element systems from CExSystem and overrides the two
// registration hooks.
#include <cstdint>

#include "core/runtime/memory/CallForward.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/code/ExObject.h"
#include "core/runtime/spool/SpoolDynTable.h"
#include "core/qelcorvix_export.h"

class QELCORVIX_API CExSystemEntry : public CCFEntry {
 public:
  CExSystemEntry() {}
  CExSystemEntry(CExObject* object, long priority, intptr_t userData, CCFProcedure procedure)
      : CCFEntry(reinterpret_cast<intptr_t>(object), procedure, priority, userData) {}
  CExSystemEntry(const CExSystemEntry&) = default;
  CExSystemEntry& operator=(const CExSystemEntry&) = default;

  CExObject* ExObject() const { return reinterpret_cast<CExObject*>(Identity()); }
  void SetExObject(CExObject* object) { SetIdentity(reinterpret_cast<intptr_t>(object)); }
  long Priority() const { return CmFunc0(); }
  void SetPriority(long value) { SetCmFunc0(value); }
  intptr_t UserData() const { return CmFunc1(); }
  void SetUserData(intptr_t value) { SetCmFunc1(value); }
};
// A row is 40 bytes where pointers are 32 bits; it grows with the pointer size elsewhere.
static_assert(sizeof(void*) != 4 || sizeof(CExSystemEntry) == 40, "an extension-system row is 40 bytes");

// The storage procedure of extension systems (the table header; rows as they lie in memory).
QELCORVIX_API bool ExSysStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

class QELCORVIX_API CExSysCreation : public CSdtCreation<CExSystemEntry> {
 public:
  // Defaults: the application's spool-objects environment, no rows preallocated, growth by 32.
  explicit CExSysCreation(CSpoolSys* system = DefaultSystem(), const CDynParms& sizes = CDynParms(0, 32))
      : CSdtCreation<CExSystemEntry>(system, sizes) {}

  static CSpoolSys* DefaultSystem();
};

class QELCORVIX_API CExSysParms : public CSdtParms<CExSystemEntry> {
 public:
  CExSysParms()
      : CSdtParms<CExSystemEntry>(0, CResRef(), CSmRef(), ExSysStorageP, CSpoolSys::SSCFProc,
                                  CSpoolSys::kDefaultPriority) {}
};

class QELCORVIX_API CExSystem : public CSpoolDynTable<CExSystemEntry> {
 public:
  enum : unsigned long { kNoIndex = 0xFFFFFFFFul };

  CExSystem(const CExSysCreation& creation, const CExSysParms& parms);
  // Copies end the program through the spool block's copy guard.
  // Unregisters and deletes every object still registered (through this class's hooks: a
  // derived system that needs its own hooks empties itself in its own destructor).
  ~CExSystem() override;

  // Registration. The row stays registered whatever the registration hook answers.
  long Register(CExObject* object, long priority, intptr_t userData, CCFProcedure procedure);
  long Unregister(CExObject* object, unsigned char destroy, unsigned char shrink);
  long UnregisterByName(const char* key, unsigned char destroy, unsigned char shrink);
  long UnregisterByClass(const char* key, unsigned char destroy, unsigned char shrink);
  long UnregisterByGroup(const char* key, unsigned char destroy, unsigned char shrink);
  long UnregisterByProc(CCFProcedure key, unsigned char destroy, unsigned char shrink);
  long UnregisterByPriority(long key, unsigned char destroy, unsigned char shrink);
  long UnregisterByUserData(intptr_t key, unsigned char destroy, unsigned char shrink);
  // Every object, from the highest priority down; goes on past a failing hook and answers the
  // first hook status that was not 0.
  long UnregisterAll(unsigned char destroy, unsigned char shrink);

  // Queries in the current row order (no sort).
  long Contains(const CExObject* object, unsigned char& found);
  long Index(const CExObject* object, unsigned long& index);
  long CountByName(const char* key, unsigned long& count);
  long CountByClass(const char* key, unsigned long& count);
  long CountByGroup(const char* key, unsigned long& count);
  long CountByProc(CCFProcedure key, unsigned long& count);
  long CountByPriority(long key, unsigned long& count);
  long CountByUserData(intptr_t key, unsigned long& count);

  // The first match at or after index (at or before it, backwards), in priority order; index is
  // left at the match, or at the last row examined.
  long FindByName(unsigned long& index, const char* key, CExObject*& object, unsigned char backwards);
  long FindByClass(unsigned long& index, const char* key, CExObject*& object, unsigned char backwards);
  long FindByGroup(unsigned long& index, const char* key, CExObject*& object, unsigned char backwards);
  long FindByProc(unsigned long& index, CCFProcedure key, CExObject*& object, unsigned char backwards);
  long FindByPriority(unsigned long& index, long key, CExObject*& object, unsigned char backwards);
  long FindByUserData(unsigned long& index, intptr_t key, CExObject*& object, unsigned char backwards);
  // The same from row 0, or from the last row when backwards.
  long FindByName(const char* key, CExObject*& object, unsigned char backwards);
  long FindByClass(const char* key, CExObject*& object, unsigned char backwards);
  long FindByGroup(const char* key, CExObject*& object, unsigned char backwards);
  long FindByProc(CCFProcedure key, CExObject*& object, unsigned char backwards);
  long FindByPriority(long key, CExObject*& object, unsigned char backwards);
  long FindByUserData(intptr_t key, CExObject*& object, unsigned char backwards);

  // Rows by index (kErrInvalidParameter for an index at or beyond the used rows).
  long ExObject(unsigned long index, CExObject*& object);
  long Priority(unsigned long index, long& value);
  long UserData(unsigned long index, intptr_t& value);
  long Procedure(unsigned long index, CCFProcedure& procedure);
  long SetExObject(unsigned long index, CExObject* object, unsigned char destroy);
  long SetPriority(unsigned long index, long priority);
  long SetUserData(unsigned long index, intptr_t value);
  long SetProcedure(unsigned long index, CCFProcedure procedure);

  // Messages: the first procedure that answers non-zero ends a walk and is its answer.
  long MessageTo(unsigned long index, const CCFEntryParms* parms);
  long MessageTo(const CExObject* object, const CCFEntryParms* parms);
  long MessageToName(const char* key, const CCFEntryParms* parms, unsigned char backwards);
  long MessageToClass(const char* key, const CCFEntryParms* parms, unsigned char backwards);
  long MessageToGroup(const char* key, const CCFEntryParms* parms, unsigned char backwards);
  long MessageToProc(CCFProcedure key, const CCFEntryParms* parms, unsigned char backwards);
  long MessageToPriority(long key, const CCFEntryParms* parms, unsigned char backwards);
  long MessageToUserData(intptr_t key, const CCFEntryParms* parms, unsigned char backwards);
  long MessageToAll(const CCFEntryParms* parms, unsigned char backwards);

  long SortByPriority();
  // The sort-pending flag: SetSorted clears it, SetUnsorted sets it; neither sorts.
  unsigned char NeedsSorting() const { return sortPending; }
  void SetSorted() { sortPending = 0; }
  void SetUnsorted() { sortPending = 1; }

  // Ascending priority; compared, never subtracted (priorities span the whole long range).
  static long PrioritySortP(const CExSystemEntry* a, const CExSystemEntry* b);
  // Ascending object address.
  static long ExObjectSortP(const CExSystemEntry* a, const CExSystemEntry* b);

 protected:
  // The registration hooks: by default the object's own Registering and Unregistering.
  virtual long Register_(CExObject* object);
  virtual long Unregister_(CExObject* object);
  // Unregisters the rows whose indexes are listed in ascending order, from the last one down;
  // stops after the first hook that answers non-zero.
  virtual long UnregisterThese(CDynTable<unsigned long>& indexes, unsigned char destroy, unsigned char shrink);

  // Calls the row's procedure with the row's object, the message and the row's data words.
  long MessageTo(CExSystemEntry* row, const CCFEntryParms* parms);

 private:
  // A key of the by-key operations.
  struct CKey {
    enum EKind { kAll, kName, kClass, kGroup, kProc, kPriority, kUserData } kind;
    const char* text;
    CCFProcedure procedure;
    intptr_t value;  // a priority or a user value
  };
  static CKey TextKey(CKey::EKind kind, const char* text);
  static CKey ProcKey(CCFProcedure procedure);
  static CKey ValueKey(CKey::EKind kind, intptr_t value);
  static bool Matches(const CExSystemEntry& row, const CKey& key);

  long HoldFailure() const { return CorvixError_(SmResult()); }
  long SortIfPending();
  long CountBy(const CKey& key, unsigned long& count);
  long FindBy(unsigned long& index, const CKey& key, CExObject*& object, unsigned char backwards);
  long FindFromEnd(const CKey& key, CExObject*& object, unsigned char backwards);
  long UnregisterBy(const CKey& key, unsigned char destroy, unsigned char shrink);
  long MessageBy(const CKey& key, const CCFEntryParms* parms, unsigned char backwards);
  // Messages row index of the held table; marks the hold changed when the row's data changed.
  long MessageRow(CHolder& holder, unsigned long index, const CCFEntryParms* parms);
  // Removes row index (held by the caller) and answers its object.
  CExObject* TakeRow(unsigned long index);
  long FinishUnregistering(CExObject* object, unsigned char destroy);
  void ShrinkToUsed() { Resize(Used(), 1, 0); }

  unsigned char sortPending;
};
