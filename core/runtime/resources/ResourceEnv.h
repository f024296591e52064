#pragma once
// CResourceEnv: the spool system of one resource file.
//
// A resource file is a composite file whose entries hold typed resources, each addressed by a
// type text and a 32-bit identity, optionally named, with four user words. The file keeps a
// master table of types (entries 16 and 17) and one type table of resource rows per type; every
// table and every resource takes two entries, its data and its header (see ResTables.h for the
// rows). Entries 0 to 15 are reserved and never touched here.
//
// The environment keeps the master table and the type tables as its own subscribers, links every
// other subscriber that asks for a resource to the resource's two entries (one subscriber per
// resource at a time; sharing goes through SharedRes.h), and adds, removes, renames and
// renumbers resources. A companion environment, opened from the file name with "^" before its
// extension (system.dat -> system^.dat), is asked first for every resource, so a companion file
// overrides resources of the main file. Companions are never created.
//
// Rows stay in the type tables in order of addition, as the file stores them; lookups by identity
// and by name go through sorted orders of each known type's rows (ResTypeIndex.h), which every
// row operation here keeps up to date. Change rows only through these operations.
//
// Every operation that answers unsigned char clears the result first and answers 1 for success;
// a failure answers 0 and leaves the status in ResResult().
#include <cstdint>

#include "core/runtime/files/File.h"
#include "core/runtime/resources/ResTables.h"
#include "core/runtime/spool/SpoolSys.h"
#include "core/qelcorvix_export.h"

class CCmFile;
class CResTypeIndex;

class QELCORVIX_API CResourceEnv : public CSpoolSys {
 public:
  static const char kDfFormat[];      // "Resource Composite File"
  static const char kDfCreator[];     // "Corv"
  static const char kDfType[];        // ".res"
  static const char kReservedRoot[];  // "ResRes:", the root of the tables' own types
  static const char kMasterType[];    // "ResRes:Master"
  static const char kTypeTableType[];  // "ResRes:Type"

  enum : unsigned long {
    kReservedEntries = 16,  // entries 0 to 15 of every resource file
    kMasterDataEntry = 16,
    kMasterHeaderEntry = 17
  };

  static const char* DefFormat() { return kDfFormat; }
  static const char* DefCreator() { return kDfCreator; }
  static const char* DefType() { return kDfType; }
  static const char* DefReservedRoot() { return kReservedRoot; }

  // Opens the file (creating it when it is missing, the permission is read-write and
  // companionOnly is 0) and its companion chain. The outcome is in ResResult / IsValid.
  CResourceEnv(const CFileSp& file, CFile::EPermission permission, const char* format, const char* creator,
               const char* type, CMemPool* pool, ESortBy sortBy, unsigned char recover, CCFProcedure mrProc,
               long priority, unsigned char companionOnly);
  CResourceEnv(const CResourceEnv& other);             // ends the program
  CResourceEnv& operator=(const CResourceEnv& other);  // ends the program
  ~CResourceEnv() override;
  // Writes the changed tables and closes the file as the destructor does, answering the first
  // failure that the destructor can only tell the user (a caller that replaces a good file with
  // this one must know that it is whole). The environment is invalid afterwards.
  long Close();

  // A file of the given name (with extension) in the folder of this environment's file.
  long ConstructSimilar(CResourceEnv*& out, const char* name, CFile::EPermission permission, const char* format,
                        const char* creator, const char* type, CMemPool* pool, ESortBy sortBy, unsigned char recover,
                        CCFProcedure mrProc, long priority, unsigned char companionOnly);
  // A file named relative to the application (CAppl::ResolveApplRelative).
  static long ConstructRel(CResourceEnv*& out, const char* relativePath, CFile::EPermission permission,
                           const char* format, const char* creator, const char* type, CMemPool* pool, ESortBy sortBy,
                           unsigned char recover, CCFProcedure mrProc, long priority, unsigned char companionOnly);

  unsigned char IsValid() const;
  ESystemId Identify() override { return kSysResourceEnv; }
  unsigned char Subscribe(CSubscriber* subscriber, const CSuParms& parms) override;
  unsigned char Unsubscribe(CSubscriber* subscriber) override;

  CResourceEnv* ReCLink() const { return companion; }
  // The environment takes ownership of the new companion (the old one is not deleted).
  void ReCSetLink(CResourceEnv* env) { companion = env; }
  CSpoolDynTable<CSharedEntry>* SharedResTable() const { return sharedTable; }
  long ResResult() const { return result; }
  void SetResResult(long status) { result = status; }
  unsigned char GetMasterTable(CMasterTable*& table) const {
    table = masterTable;
    return 1;
  }
  unsigned char GetResTypeTable(const char* type, CResTypeTable*& table, CSpoolDynTable<long>*& linkIds);
  const CFileSp& FileSpec() const { return fileSpec; }

  // Resources of this environment.
  unsigned char AddResEntry(const CResRef& ref);
  unsigned char RemoveResEntry(const CResRef& ref);
  unsigned char UniqueIdentity(CResRef& ref);
  unsigned char NameToIdentity(CResRef& ref);
  unsigned char SetResEntryIdentity(const CResRef& ref, long identity);
  unsigned char GetResEntryName(CResRef& ref);
  unsigned char SetResEntryName(const CResRef& ref);
  unsigned char ResEntryIsLinked(const CResRef& ref, unsigned char& linked);
  unsigned char ResEntryPersSize(const CResRef& ref, unsigned long& bytes);
  unsigned char ResEntryDataSize(const CResRef& ref, unsigned long& bytes);
  unsigned char GetResEntryUser0(const CResRef& ref, long& value) { return GetResEntryUser(ref, 0, value); }
  unsigned char GetResEntryUser1(const CResRef& ref, long& value) { return GetResEntryUser(ref, 1, value); }
  unsigned char GetResEntryUser2(const CResRef& ref, long& value) { return GetResEntryUser(ref, 2, value); }
  unsigned char GetResEntryUser3(const CResRef& ref, long& value) { return GetResEntryUser(ref, 3, value); }
  unsigned char SetResEntryUser0(const CResRef& ref, long value) { return SetResEntryUser(ref, 0, value); }
  unsigned char SetResEntryUser1(const CResRef& ref, long value) { return SetResEntryUser(ref, 1, value); }
  unsigned char SetResEntryUser2(const CResRef& ref, long value) { return SetResEntryUser(ref, 2, value); }
  unsigned char SetResEntryUser3(const CResRef& ref, long value) { return SetResEntryUser(ref, 3, value); }
  unsigned char GetResEntry(const CResRef& ref, CResEntry& row);
  unsigned char GetResEntry(const CResRef& ref, CResEntry& row, CResTypeTable*& table,
                            CSpoolDynTable<long>*& linkIds);

  // Companion-first forms: the companion chain is asked front to back, then this environment;
  // where names the environment that answered (null on failure). A companion that lacks the
  // resource (kErrNotFound) passes the question on; any other companion failure is this one's.
  unsigned char RemoveResEntryReC(const CResRef& ref, CResourceEnv*& where);
  unsigned char NameToIdentityReC(CResRef& ref, CResourceEnv*& where);
  unsigned char GetResEntryNameReC(CResRef& ref, CResourceEnv*& where);
  unsigned char ResEntryIsLinkedReC(const CResRef& ref, unsigned char& linked, CResourceEnv*& where);
  unsigned char ResEntryPersSizeReC(const CResRef& ref, unsigned long& bytes, CResourceEnv*& where);
  unsigned char ResEntryDataSizeReC(const CResRef& ref, unsigned long& bytes, CResourceEnv*& where);
  unsigned char GetResEntryUser0ReC(const CResRef& ref, long& value, CResourceEnv*& where) {
    return GetResEntryUserReC(ref, 0, value, where);
  }
  unsigned char GetResEntryUser1ReC(const CResRef& ref, long& value, CResourceEnv*& where) {
    return GetResEntryUserReC(ref, 1, value, where);
  }
  unsigned char GetResEntryUser2ReC(const CResRef& ref, long& value, CResourceEnv*& where) {
    return GetResEntryUserReC(ref, 2, value, where);
  }
  unsigned char GetResEntryUser3ReC(const CResRef& ref, long& value, CResourceEnv*& where) {
    return GetResEntryUserReC(ref, 3, value, where);
  }
  unsigned char GetResEntryReC(const CResRef& ref, CResEntry& row, CResourceEnv*& where);
  unsigned char GetResEntryReC(const CResRef& ref, CResEntry& row, CResTypeTable*& table,
                               CSpoolDynTable<long>*& linkIds, CResourceEnv*& where);

  // Compare procedures over the rows (0 = match).
  static long MtTypeSortP(const CTypeEntry* a, const CTypeEntry* b);
  static long KTtTypeSortP(const CKnownEntry* a, const CKnownEntry* b);
  static long TTtIdSortP(const CResEntry* a, const CResEntry* b);
  static long TTtNameSortP(const CResEntry* a, const CResEntry* b);
  static long LItSortP(const long* a, const long* b);

 protected:
  unsigned char GetTTt(const char* type, CResTypeTable*& table, CSpoolDynTable<long>*& linkIds, unsigned char create);
  unsigned char AddToKTt(const char* type, unsigned long masterRow, CResTypeTable*& table,
                         CSpoolDynTable<long>*& linkIds);
  unsigned char RemoveFromKTt(unsigned long index);
  unsigned char RemoveAllKTt();
  unsigned char FindInKTt(const char* type, unsigned char& found, unsigned long& index);
  unsigned char FindInMt(const char* type, unsigned char& found, unsigned long& index);
  unsigned char RemoveFromMt(const char* type);
  unsigned char GetTypeEntry(unsigned long index, CTypeEntry& row);
  unsigned char CreateTTt(const char* type, CResTypeTable*& table, CSpoolDynTable<long>*& linkIds);
  unsigned char DestroyTTt(const char* type);
  unsigned char FindInTTt(CResTypeTable* table, const CResRef& ref, unsigned char& found, unsigned long& index,
                          unsigned char allowName);
  unsigned char RemoveFromTTt(CResTypeTable* table, unsigned long index);
  unsigned char FindInLIt(CSpoolDynTable<long>* linkIds, long identity, unsigned char& found, unsigned long& index);
  unsigned char AddToLIt(CSpoolDynTable<long>* linkIds, long identity);
  unsigned char RemoveFromLIt(CSpoolDynTable<long>* linkIds, long identity);
  unsigned char ReserveEntries(CSmRef& entries);
  unsigned char FreeEntries(const CSmRef& entries);
  unsigned char SubMasterTable(CSubscriber* subscriber, const CSuParms& parms);
  unsigned char SubTypeTable(CSubscriber* subscriber, const CSuParms& parms);
  unsigned char SubResource(CSubscriber* subscriber, const CSuParms& parms);
  unsigned char UnsubMasterTable(CSubscriber* subscriber);
  unsigned char UnsubTypeTable(CSubscriber* subscriber);
  unsigned char UnsubResource(CSubscriber* subscriber);
  unsigned char GetResEntryUser(const CResRef& ref, unsigned long index, long& value);
  unsigned char SetResEntryUser(const CResRef& ref, unsigned long index, long value);
  unsigned char GetResEntryUserReC(const CResRef& ref, unsigned long index, long& value, CResourceEnv*& where);

  // Records a failure: result = status, answer 0.
  unsigned char Fail(long status) {
    result = status;
    return 0;
  }

 private:
  void Construct(CFile::EPermission permission, const char* format, const char* creator, const char* type,
                 CMemPool* pool, ESortBy sortBy, unsigned char recover, CCFProcedure mrProc, long priority,
                 unsigned char companionOnly);
  long OpenFile(CFile::EPermission permission, const char* format, const char* creator, const char* type,
                unsigned char companionOnly);
  long CreateMasterTable();
  long CreateAppTables();
  long OpenCompanion(CFile::EPermission permission, const char* format, const char* creator, const char* type,
                     CMemPool* pool, ESortBy sortBy, unsigned char recover, CCFProcedure mrProc, long priority);
  void UndoConstruction(long status);
  // The identity of a reference: its own, or the one its name resolves to.
  unsigned char ResolveIdentity(const CResRef& ref, long& identity);
  // The row of an identity in the type's table (kErrNotFound when missing).
  unsigned char FindRowById(const char* type, long identity, CResTypeTable*& table, CSpoolDynTable<long>*& linkIds,
                            unsigned long& index, CResEntry& row);
  // The row of ref whose user value index (0 to 3) is read or written.
  unsigned char FindEntryForUser(const CResRef& ref, unsigned long index, CResTypeTable*& table,
                                 unsigned long& row, CResEntry& entry);
  unsigned char IsLinkedId(CSpoolDynTable<long>* linkIds, long identity, unsigned char& linked);
  unsigned char GetUnlinkedTTt(const char* type, long identity, CResTypeTable*& table,
                               CSpoolDynTable<long>*& linkIds);
  // The sorted index of a cached type table (null when it has none), and a new one built over a
  // table's rows (null when it cannot be made: the rows are then scanned).
  CResTypeIndex* IndexOf(CResTypeTable* table);
  static CResTypeIndex* NewIndex(CSpoolEnv* spool, CResTypeTable* table);
  unsigned char EntrySizeOf(const CResRef& ref, unsigned char header, unsigned long& bytes);
  unsigned char FileIsReadOnly(unsigned char& readOnly);
  // After a companion failed in a ...ReC form: 1 when the question goes on to this environment
  // (the companion lacks the resource), else 0 with the companion's status taken over.
  unsigned char PassedOn();
  template <class CompanionAsk, class OwnAsk>
  unsigned char AskCompanionFirst(CResourceEnv*& where, CompanionAsk askCompanion, OwnAsk askHere);
  static long ConstructAt(CResourceEnv*& out, const CFileSp& fsp, CFile::EPermission permission, const char* format,
                          const char* creator, const char* type, CMemPool* pool, ESortBy sortBy, unsigned char recover,
                          CCFProcedure mrProc, long priority, unsigned char companionOnly);

  CResourceEnv* companion;
  CMasterTable* masterTable;
  CSpoolDynTable<CKnownEntry>* knownTypes;
  CSpoolDynTable<CSharedEntry>* sharedTable;
  long result;
  unsigned char valid;
  CFileSp fileSpec;
  CCmFile* cmFile;
  unsigned char createdFile;
};
