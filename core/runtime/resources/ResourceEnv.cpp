/*
 * Opens a resource composite file as a spool system, with a master table holding one row per
 * resource type. Each master row names the two entries of that type's table, whose rows give each
 * resource an identity, a name, user values and a data and a header entry. Type tables are opened
 * on first use and cached in a known-types table in the application's spool environment, together
 * with their link-id tables (identities that have a subscriber) and their sorted index.
 * Construction opens or creates the file, then builds the spool system, the master table, the
 * application tables and a companion file, each step needing the one before. Subscribe and the
 * forms ending in ReC ask the companion chain before this file. The other operations answer 1 or 0
 * and keep the status for ResResult.
 */
#include "core/runtime/resources/ResourceEnv.h"

#include <cmath>
#include <cstring>

#include "core/application/Appl.h"
#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/geometry/Random.h"
#include "core/runtime/resources/ResTypeIndex.h"
#include "core/runtime/spool/Subscriber.h"

const char CResourceEnv::kDfFormat[] = "Resource Composite File";
// OpenFile uses these two in place of a null creator or type when it creates a file.
const char CResourceEnv::kDfCreator[] = "Corv";
const char CResourceEnv::kDfType[] = ".res";
// Types that begin with kReservedRoot belong to the environment itself: AddResEntry refuses them,
// and Subscribe sends the two below down the master-table and type-table paths instead of the
// resource path.
const char CResourceEnv::kReservedRoot[] = "ResRes:";
const char CResourceEnv::kMasterType[] = "ResRes:Master";
const char CResourceEnv::kTypeTableType[] = "ResRes:Type";

namespace {

// Comparisons use one character fewer than the field size, so two names that agree in their first
// kNameChars characters count as equal.
const unsigned long kTypeChars = kResTypeSize - 1;  // significant characters of a type
const unsigned long kNameChars = kResNameSize - 1;  // significant characters of a name
// sizeof counts the terminating zero, hence the minus one; AddResEntry compares exactly this many
// characters, so any type starting with the reserved root is caught.
const unsigned long kReservedRootChars = sizeof CResourceEnv::kReservedRoot - 1;

// Used by TTtIdSortP and LItSortP; Sign(-2147483647, 5) answers -1, where the subtraction would
// overflow a 32-bit long.
long Sign(long a, long b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Used only to recognise kMasterType and kTypeTableType in Subscribe and Unsubscribe.
unsigned char IsType(const char* type, const char* text) {
  return std::strncmp(type, text, kResTypeSize) == 0;
}

// Null before the application exists; CreateAppTables and AddToKTt then fail with
// kErrFailedCreation.
CSpoolEnv* AppSpoolEnv() { return CAppl::Appl() ? CAppl::Appl()->SpoolEnv() : nullptr; }

// Rows are copied in and out of a held table; the answers are statuses (0 success).
template <class T>
long ReadRow(CSpoolDynTable<T>* table, unsigned long index, T& row) {
  // The bounds check comes before the hold, so an out-of-range index never holds the table.
  if (index >= table->Used()) return kErrInvalidParameter;
  CHolder holder(table, 0, 0, nullptr, 1);
  if (!holder.IsHeld()) return CorvixError_(table->SmResult());
  // The row is copied out so that the caller keeps its own copy after the holder lets go at
  // return.
  CMemPool::MemCopy(&row, table->Entry(index), sizeof(T));
  return kErrNone;
}

template <class T>
long WriteRow(CSpoolDynTable<T>* table, unsigned long index, const T& row) {
  if (index >= table->Used()) return kErrInvalidParameter;
  // Held with the same arguments as MarkChanged, so that the table is released as changed.
  CHolder holder(table, 1, 0, nullptr, 1);
  if (!holder.IsHeld()) return CorvixError_(table->SmResult());
  CMemPool::MemCopy(table->Entry(index), &row, sizeof(T));
  return kErrNone;
}

// The first row that compare matches with key; found stays 0 when none does.
template <class T>
long FindRow(CSpoolDynTable<T>* table, const T& key, long (*compare)(const T*, const T*), unsigned char& found,
             unsigned long& index) {
  // found is cleared first so that every early return answers not found; index is written only on
  // a match.
  found = 0;
  // An empty table answers not found without being held at all.
  if (table->Used() == 0) return kErrNone;
  CHolder holder(table, 0, 0, nullptr, 1);
  if (!holder.IsHeld()) return CorvixError_(table->SmResult());
  // A scan in row order that stops at the first match, so of two matching rows the lower index is
  // answered; CResRowOrder keeps the same rule.
  for (unsigned long i = 0; i < table->Used(); ++i) {
    if (compare(table->Entry(i), &key) == 0) {
      found = 1;
      index = i;
      break;
    }
  }
  return kErrNone;
}

// A stored table whose row count changed must be written with its header, also when no row
// moved (removing the last rows does not touch the memory): hold it and release it as changed.
long MarkChanged(CSpoolMem* table) {
  CHolder holder(table, 1, 0, nullptr, 1);
  return holder.IsHeld() ? kErrNone : CorvixError_(table->SmResult());
}

// Clearing the pointer lets UndoConstruction, Close and the destructor run over the same members
// without deleting anything twice.
template <class T>
void DeleteAndClear(T*& object) {
  delete object;
  object = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction

CResourceEnv::CResourceEnv(const CFileSp& file, CFile::EPermission permission, const char* format,
                           const char* creator, const char* type, CMemPool* pool, ESortBy sortBy,
                           unsigned char recover, CCFProcedure mrProc, long priority, unsigned char companionOnly)
    : CSpoolSys(sortBy),
      companion(nullptr),
      masterTable(nullptr),
      knownTypes(nullptr),
      sharedTable(nullptr),
      result(0),
      valid(0),
      fileSpec(file),
      cmFile(nullptr),
      createdFile(0) {
  // Construct records any failure through UndoConstruction, so a caller tests IsValid and
  // ResResult after the constructor.
  Construct(permission, format, creator, type, pool, sortBy, recover, mrProc, priority, companionOnly);
}

// Copying and assignment are refused: an environment owns its file, its tables and its companion.
CResourceEnv::CResourceEnv(const CResourceEnv& other) : CSpoolSys(other) { CORVIX_ILLEGAL_COPY(CSpoolSys); }

CResourceEnv& CResourceEnv::operator=(const CResourceEnv&) {
  CORVIX_ILLEGAL_ASSIGN(CSpoolSys);
  return *this;
}

void CResourceEnv::Construct(CFile::EPermission permission, const char* format, const char* creator,
                             const char* type, CMemPool* pool, ESortBy sortBy, unsigned char recover,
                             CCFProcedure mrProc, long priority, unsigned char companionOnly) {
  // The spool system needs the open file and the master table needs the spool system; the
  // companion comes last, so a failure of its own leaves nothing of it to undo.
  long status = OpenFile(permission, format, creator, type, companionOnly);
  if (status) return UndoConstruction(status);
  // Sets up the spool-system part on the composite file; its success is read back through
  // CSpoolSys::IsValid.
  Constructor_(cmFile, pool, CDynParms(64, 64), sortBy, recover, mrProc, priority);
  if (!CSpoolSys::IsValid()) return UndoConstruction(kErrFailedCreation);
  status = CreateMasterTable();
  if (status) return UndoConstruction(status);
  status = CreateAppTables();
  if (status) return UndoConstruction(status);
  status = OpenCompanion(permission, format, creator, type, pool, sortBy, recover, mrProc, priority);
  if (status) return UndoConstruction(status);
  // result and valid are set only after every step succeeded.
  result = 0;
  valid = 1;
}

// Opens the composite file; a missing one is created only when this environment may write and
// is not a companion. A new file has its reserved entries marked used.
long CResourceEnv::OpenFile(CFile::EPermission permission, const char* format, const char* creator, const char* type,
                            unsigned char companionOnly) {
  // This environment owns the composite-file object; only the destructor deletes it.
  cmFile = new CCmFile(fileSpec);
  if (!cmFile) return kErrOutOfMemory;
  long status = cmFile->Open(permission, format);
  // A companion never creates its file, so a missing companion ends the chain with
  // kErrFileNotFound instead of making an empty file.
  const unsigned char mayCreate =
      !companionOnly && (permission == CFile::kPermReadWrite || permission == CFile::kPermReadWriteShared);
  // Any other answer, success included, is returned as is; only a missing file with write
  // permission goes on to creation.
  if (status != kErrFileNotFound || !mayCreate) return status;
  status = cmFile->Create(CDynParms(128, 128), creator ? creator : kDfCreator, type ? type : kDfType, format);
  if (status) return status;
  // Set before the reopen, so that a later failure in construction makes UndoConstruction delete
  // the file made here.
  createdFile = 1;
  status = cmFile->Open(permission, format);
  // Marks entries 0 to kReservedEntries - 1 as used so that UseFreeEntry never hands them out; the
  // loop stops at the first failing status.
  for (unsigned long entry = 0; status == 0 && entry < kReservedEntries; ++entry) status = cmFile->UseEntry(entry);
  return status;
}

// The master table of an existing file is restored from entries 16 and 17; a new file gets a new
// table in the first two free entries (16 and 17) whose header is written at once.
long CResourceEnv::CreateMasterTable() {
  masterTable = new CMasterTable(CSdtCreation<CTypeEntry>(this, CDynParms(16, 16)));
  if (!masterTable) return kErrOutOfMemory;
  if (!masterTable->IsValid()) return CorvixError_(masterTable->SmResult());
  // The first argument is the restore flag: 1 for an existing file, so that SubMasterTable links
  // the fixed master entries, and 0 for a new file, which is linked without given entries.
  CSdtParms<CTypeEntry> parms(createdFile ? 0 : 1, CResRef(kMasterType, 0L, 0), CSmRef(), CMasterTable::StorageP);
  // A status this environment recorded in result during the subscription is preferred over the
  // table's own.
  if (!masterTable->Subscribe(parms)) return CorvixError_(result ? result : masterTable->SmResult());
  // A new table's header is written at once so that the file, when reopened, finds the master
  // table at its fixed entries.
  if (createdFile && !masterTable->Preserve()) return CorvixError_(masterTable->SmResult());
  return kErrNone;
}

// The known-types cache and the shared-resource table live in the application's spool
// environment, never in the resource file.
long CResourceEnv::CreateAppTables() {
  CSpoolEnv* spool = AppSpoolEnv();
  // Without an application there is no spool environment to hold the caches, so construction
  // fails.
  if (!spool) return kErrFailedCreation;
  knownTypes = new CSpoolDynTable<CKnownEntry>(CSdtCreation<CKnownEntry>(spool, CDynParms(16, 16)),
                                               CSdtParms<CKnownEntry>());
  if (!knownTypes) return kErrOutOfMemory;
  if (!knownTypes->IsValid()) return CorvixError_(knownTypes->SmResult());
  sharedTable = new CSpoolDynTable<CSharedEntry>(CSdtCreation<CSharedEntry>(spool, CDynParms(32, 32)),
                                                 CSdtParms<CSharedEntry>());
  if (!sharedTable) return kErrOutOfMemory;
  if (!sharedTable->IsValid()) return CorvixError_(sharedTable->SmResult());
  return kErrNone;
}

// The companion file carries "^" before the extension of this one (system.dat: system^.dat). It
// opens its own companion the same way, so the chain ends at the first missing file.
long CResourceEnv::OpenCompanion(CFile::EPermission permission, const char* format, const char* creator,
                                 const char* type, CMemPool* pool, ESortBy sortBy, unsigned char recover,
                                 CCFProcedure mrProc, long priority) {
  // A copy of this file's spec; IndInsert changes the copy, never fileSpec.
  FSSpec name = fileSpec.Fss();
  unsigned long position;
  if (CFileSp::IndInsert(name, position, '^', 4) != 0) return kErrInvalidParameter;
  CFileSp fsp;
  if (fsp.Set(name) != 0) return kErrInvalidParameter;
  // The last argument 1 makes the new environment a companion, so its OpenFile never creates and
  // the recursion stops at the first name that does not exist.
  CResourceEnv* env = new CResourceEnv(fsp, permission, format, creator, type, pool, sortBy, recover, mrProc, priority, 1);
  if (!env) return kErrOutOfMemory;
  if (env->IsValid()) {
    companion = env;
    return kErrNone;
  }
  // A missing companion file only ends the chain; any other companion failure fails this
  // construction too.
  long status = env->ResResult();
  delete env;
  return status == kErrFileNotFound ? kErrNone : CorvixError_(status);
}

// Takes back what a failed construction made. The composite-file object itself stays until the
// destructor, because the spool-system part still points to it; closed, it makes the system
// invalid.
void CResourceEnv::UndoConstruction(long status) {
  // Undone in reverse order of creation; RemoveAllKTt runs before knownTypes is deleted because
  // the cache rows own the type tables, link-id tables and indexes it deletes.
  DeleteAndClear(companion);
  DeleteAndClear(sharedTable);
  if (knownTypes) RemoveAllKTt();
  DeleteAndClear(knownTypes);
  DeleteAndClear(masterTable);
  if (cmFile) {
    if (cmFile->IsOpen()) cmFile->Close();
    // Only a file this construction created is deleted; an existing file is closed and kept.
    if (createdFile) cmFile->Delete(0);
  }
  createdFile = 0;
  valid = 0;
  // A zero status is replaced by kErrFailedCreation, so ResResult never answers 0 for a failed
  // construction.
  result = status ? status : kErrFailedCreation;
}

// Closing writes the changed tables and the file's directory. A destructor cannot answer, so a
// failure there (the first one) is told to the user through the application's error report:
// what was not written is lost, and nothing else would say so.
CResourceEnv::~CResourceEnv() {
  // Close does nothing for an environment whose construction failed, since valid is then 0.
  long status = Close();
  if (CorvixReportError_(status) && CAppl::Appl()) CAppl::Appl()->Tell(status);
  // Deleted after Close, because the spool-system part uses the file until then.
  DeleteAndClear(cmFile);
}

long CResourceEnv::Close() {
  // A second Close, or one after a failed construction, answers success and changes nothing.
  if (!valid) return kErrNone;
  // Its destructor closes the companion and reports the companion's own failure, so none of that
  // status reaches this Close.
  DeleteAndClear(companion);  // tells its own failures
  DeleteAndClear(sharedTable);
  // Cleared so that result keeps only failures recorded while the tables below are taken down;
  // such a failure is answered before the status of closing the file.
  result = 0;
  RemoveAllKTt();
  DeleteAndClear(knownTypes);
  DeleteAndClear(masterTable);
  // The file is closed even when taking down the tables failed, so its directory is still written.
  long closed = cmFile->Close();
  long status = result ? result : closed;
  valid = 0;
  return status;
}

long CResourceEnv::ConstructAt(CResourceEnv*& out, const CFileSp& fsp, CFile::EPermission permission,
                               const char* format, const char* creator, const char* type, CMemPool* pool,
                               ESortBy sortBy, unsigned char recover, CCFProcedure mrProc, long priority,
                               unsigned char companionOnly) {
  // out is cleared first, so a caller never keeps a pointer to an environment that failed.
  out = nullptr;
  CResourceEnv* env =
      new CResourceEnv(fsp, permission, format, creator, type, pool, sortBy, recover, mrProc, priority, companionOnly);
  if (!env) return kErrOutOfMemory;
  if (!env->IsValid()) {
    // Read before delete, because the status lives in the object.
    long status = CorvixError_(env->ResResult());
    delete env;
    return status;
  }
  out = env;
  return kErrNone;
}

long CResourceEnv::ConstructSimilar(CResourceEnv*& out, const char* name, CFile::EPermission permission,
                                    const char* format, const char* creator, const char* type, CMemPool* pool,
                                    ESortBy sortBy, unsigned char recover, CCFProcedure mrProc, long priority,
                                    unsigned char companionOnly) {
  out = nullptr;
  if (!name) return kErrInvalidParameter;
  char path[CFileSp::kPathSize];
  // Starts from this environment's own path, so the new file is looked for in the same folder.
  CorvixCopyField_(path, sizeof path, fileSpec.Path());
  // For "disk:data/system.res" and the name "user.res", the last separator is the slash at 9,
  // folderEnd becomes 10 and the path becomes "disk:data/user.res"; with no separator the name
  // replaces the whole path.
  size_t folderEnd = 0;  // just behind the last separator of the folder part
  for (size_t i = 0; path[i]; ++i)
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') folderEnd = i + 1;
  // strnlen stops at the buffer size, so a name too long to fit is caught by the test below
  // without reading past it.
  size_t nameLength = strnlen(name, sizeof path);
  // The sum must stay below the buffer size to leave a byte for the terminating zero.
  if (folderEnd + nameLength >= sizeof path) return kErrTooManyEntries;  // as CFileSp::Set answers
  std::memcpy(path + folderEnd, name, nameLength);
  path[folderEnd + nameLength] = 0;
  CFileSp fsp;
  long status = fsp.Set(path, 0, 0);
  if (status) return status;
  return ConstructAt(out, fsp, permission, format, creator, type, pool, sortBy, recover, mrProc, priority,
                     companionOnly);
}

long CResourceEnv::ConstructRel(CResourceEnv*& out, const char* relativePath, CFile::EPermission permission,
                                const char* format, const char* creator, const char* type, CMemPool* pool,
                                ESortBy sortBy, unsigned char recover, CCFProcedure mrProc, long priority,
                                unsigned char companionOnly) {
  out = nullptr;
  // Every failure here is both stored in err_ and returned.
  if (!CAppl::Appl() || !relativePath) return err_ = kErrInvalidParameter;
  char path[CFileSp::kPathSize];
  if (strnlen(relativePath, sizeof path) >= sizeof path) return err_ = kErrTooManyEntries;
  CorvixCopyField_(path, sizeof path, relativePath);
  CFileSp fsp;
  // Resolved against the application's location, which is why an application must exist.
  err_ = CAppl::Appl()->ResolveApplRelative(path, fsp);
  if (err_) return err_;
  return ConstructAt(out, fsp, permission, format, creator, type, pool, sortBy, recover, mrProc, priority,
                     companionOnly);
}

// valid covers this class's construction; the spool-system part can turn invalid on its own, as
// when its file is closed.
unsigned char CResourceEnv::IsValid() const { return valid && CSpoolSys::IsValid(); }

unsigned char CResourceEnv::GetResTypeTable(const char* type, CResTypeTable*& table, CSpoolDynTable<long>*& linkIds) {
  // Never creates a type: an unknown type answers 0 with kErrNotFound.
  result = 0;
  return GetTTt(type, table, linkIds, 0);
}

// ---------------------------------------------------------------------------------------------
// Compare procedures

long CResourceEnv::MtTypeSortP(const CTypeEntry* a, const CTypeEntry* b) {
  // Used by FindInMt to find a type's master row by its first kTypeChars characters.
  return std::strncmp(a->Type(), b->Type(), kTypeChars);
}

long CResourceEnv::KTtTypeSortP(const CKnownEntry* a, const CKnownEntry* b) {
  return std::strncmp(a->Type(), b->Type(), kTypeChars);
}

// Identities span the whole 32-bit range, so their difference is answered by its sign only.
long CResourceEnv::TTtIdSortP(const CResEntry* a, const CResEntry* b) { return Sign(a->Identity(), b->Identity()); }

// An empty name matches only another empty name.
long CResourceEnv::TTtNameSortP(const CResEntry* a, const CResEntry* b) {
  return std::strncmp(a->Name(), b->Name(), kNameChars);
}

// Link ids are compared by sign only, as identities are.
long CResourceEnv::LItSortP(const long* a, const long* b) { return Sign(*a, *b); }

// ---------------------------------------------------------------------------------------------
// Subscription

unsigned char CResourceEnv::Subscribe(CSubscriber* subscriber, const CSuParms& parms) {
  result = 0;
  if (!subscriber || !subscriber->IsValid()) return Fail(kErrInvalidParameter);
  // The reference's type chooses the path: the two reserved types open tables of this environment,
  // any other type is a resource.
  const char* type = parms.Reference().Type();
  const unsigned char isMaster = IsType(type, kMasterType);
  const unsigned char isTypeTable = IsType(type, kTypeTableType);
  if (isMaster || isTypeTable) {
    // Tables get their reference only after linking, while a resource gets its resolved reference
    // inside SubResource.
    if (!(isMaster ? SubMasterTable(subscriber, parms) : SubTypeTable(subscriber, parms))) return 0;
    subscriber->LinkResourceRef(parms.Reference());
  } else {
    // A companion that answers takes the whole subscription, SSCF and auto-preserve included, so
    // nothing more is done here; only its kErrNotFound lets this file try.
    if (companion) {
      if (companion->Subscribe(subscriber, parms)) return 1;
      if (companion->ResResult() != kErrNotFound) return Fail(CorvixError_(companion->ResResult()));
    }
    // Clears this environment's status before its own lookup.
    result = 0;
    if (!SubResource(subscriber, parms)) return 0;
  }
  // Registering with the SSCF is the last step; its failure undoes the link made above.
  if (!SubscribeToSSCF(subscriber, parms.SSCFProc(), parms.Priority())) {
    // Undone: a new table gives its fresh entries back; a resource keeps its entries.
    if (!isMaster && !isTypeTable) {
      const CResRef& linkedRef = subscriber->ResourceRef();
      CResTypeTable* table;
      CSpoolDynTable<long>* linkIds;
      if (GetTTt(linkedRef.Type(), table, linkIds, 0)) RemoveFromLIt(linkIds, linkedRef.Identity());
    }
    subscriber->LinkResourceRef(CResRef());
    subscriber->UnlinkResourceRef();
    subscriber->Unlink((isMaster || isTypeTable) && !parms.Restore());
    return Fail(kErrExpansion);
  }
  // Only a fully subscribed subscriber is pointed at this environment and set to auto-preserve.
  subscriber->SetSystemPhy(this);
  subscriber->SetAutoPreserve(1);
  return 1;
}

unsigned char CResourceEnv::SubMasterTable(CSubscriber* subscriber, const CSuParms& parms) {
  // Restoring links the fixed master entries; a new master table is linked without given entries.
  unsigned char linked = parms.Restore()
                             ? subscriber->Link(Storage(), CSmRef(kMasterDataEntry, kMasterHeaderEntry), 1,
                                                parms.StorageP())
                             : subscriber->Link(Storage(), parms.StorageP());
  return linked ? 1 : Fail(CorvixError_(subscriber->SmResult()));
}

// A restored type table finds its entries in the master row whose index the spool reference's
// data field carries.
unsigned char CResourceEnv::SubTypeTable(CSubscriber* subscriber, const CSuParms& parms) {
  // A new table from CreateTTt is linked without a reference; AddToKTt restores with the master
  // row in the data field.
  if (!parms.Restore()) {
    if (!subscriber->Link(Storage(), parms.StorageP())) return Fail(CorvixError_(subscriber->SmResult()));
    return 1;
  }
  CTypeEntry row;
  if (!GetTypeEntry(parms.SmReference().DataR(), row)) return 0;
  if (!subscriber->Link(Storage(), row.Reference(), 1, parms.StorageP()))
    return Fail(CorvixError_(subscriber->SmResult()));
  return 1;
}

unsigned char CResourceEnv::SubResource(CSubscriber* subscriber, const CSuParms& parms) {
  CResEntry row;
  CResTypeTable* table;
  CSpoolDynTable<long>* linkIds;
  // Looks the resource up by identity or by name; row gives the resolved identity and the entries
  // to link.
  if (!GetResEntry(parms.Reference(), row, table, linkIds)) return 0;
  // The identity is listed before linking, so a second subscription to the same resource fails
  // with kErrInUse before any storage is touched; a failed link removes it again.
  if (!AddToLIt(linkIds, row.Identity())) return 0;
  if (!subscriber->Link(Storage(), row.Reference(), parms.Restore(), parms.StorageP())) {
    long status = CorvixError_(subscriber->SmResult());
    RemoveFromLIt(linkIds, row.Identity());
    return Fail(status);
  }
  // The linked reference carries the identity and the stored name, so a subscriber that asked by
  // name is later unsubscribed by identity.
  CResRef resolved(parms.Reference().Type(), row.Identity(), 0);
  resolved.SetName(row.Name());
  subscriber->LinkResourceRef(resolved);
  return 1;
}

unsigned char CResourceEnv::Unsubscribe(CSubscriber* subscriber) {
  result = 0;
  if (!subscriber || !subscriber->IsValid()) return Fail(kErrInvalidParameter);
  // A subscriber the SSCF does not know was never subscribed here and is refused before any
  // unlinking.
  if (!RemoveFromSSCF(subscriber)) return Fail(kErrNotFound);
  // The path follows the linked reference's type, which Subscribe set.
  const char* type = subscriber->ResourceRef().Type();
  if (IsType(type, kMasterType)) return UnsubMasterTable(subscriber);
  if (IsType(type, kTypeTableType)) return UnsubTypeTable(subscriber);
  return UnsubResource(subscriber);
}

// Unlinking writes a changed table (data, then header) before it lets go of the entries.
unsigned char CResourceEnv::UnsubMasterTable(CSubscriber* subscriber) {
  // Unlink(0) keeps the table's entries, unlike the undo in Subscribe, which gives a new table's
  // entries back.
  unsigned char unlinked = subscriber->Unlink(0);
  // The reference is cleared even when the unlink failed, so the subscriber does not go on naming
  // a table of this file.
  subscriber->LinkResourceRef(CResRef());
  subscriber->UnlinkResourceRef();
  return unlinked ? 1 : Fail(CorvixError_(subscriber->SmResult()));
}

// Type tables are let go of exactly as the master table is.
unsigned char CResourceEnv::UnsubTypeTable(CSubscriber* subscriber) { return UnsubMasterTable(subscriber); }

// The subscriber is unlinked even when its identity was not listed, so that it never keeps
// entries of a file it no longer belongs to.
unsigned char CResourceEnv::UnsubResource(CSubscriber* subscriber) {
  // Copied because UnsubMasterTable clears the subscriber's reference.
  const CResRef reference = subscriber->ResourceRef();
  CResTypeTable* table;
  CSpoolDynTable<long>* linkIds;
  unsigned char listed = GetTTt(reference.Type(), table, linkIds, 0) && RemoveFromLIt(linkIds, reference.Identity());
  // A missing type or identity is recorded now but answered only after the unlink.
  long status = listed ? 0 : CorvixError_(result);
  if (!UnsubMasterTable(subscriber)) return 0;
  return status ? Fail(status) : 1;
}

// ---------------------------------------------------------------------------------------------
// Known types, master table, type tables

unsigned char CResourceEnv::FindInKTt(const char* type, unsigned char& found, unsigned long& index) {
  // A cache row with only its type filled is the key; KTtTypeSortP reads nothing else.
  long status = FindRow(knownTypes, CKnownEntry(type, nullptr, nullptr), KTtTypeSortP, found, index);
  return status ? Fail(status) : 1;
}

unsigned char CResourceEnv::FindInMt(const char* type, unsigned char& found, unsigned long& index) {
  long status = FindRow<CTypeEntry>(masterTable, CTypeEntry(type, CSmRef()), MtTypeSortP, found, index);
  return status ? Fail(status) : 1;
}

// A row beyond the table answers kErrInvalidParameter through ReadRow.
unsigned char CResourceEnv::GetTypeEntry(unsigned long index, CTypeEntry& row) {
  long status = ReadRow<CTypeEntry>(masterTable, index, row);
  return status ? Fail(status) : 1;
}

unsigned char CResourceEnv::GetTTt(const char* type, CResTypeTable*& table, CSpoolDynTable<long>*& linkIds,
                                   unsigned char create) {
  // Both outputs are cleared, so a failed call never leaves pointers behind.
  table = nullptr;
  linkIds = nullptr;
  if (!type || !knownTypes || !masterTable) return Fail(kErrInvalidParameter);
  unsigned char found;
  unsigned long index = 0;
  // The cache comes first; a type already opened answers its cached objects without touching the
  // file.
  if (!FindInKTt(type, found, index)) return 0;
  if (found) {
    CKnownEntry row;
    long status = ReadRow(knownTypes, index, row);
    if (status) return Fail(status);
    table = row.TypeTable();
    linkIds = row.LinkIdTable();
    return 1;
  }
  if (!FindInMt(type, found, index)) return 0;
  // Known in the file but not yet opened: open and cache it.
  if (found) return AddToKTt(type, index, table, linkIds);
  // UniqueIdentity relies on exactly kErrNotFound here for a type the file does not hold.
  if (!create) return Fail(kErrNotFound);
  return CreateTTt(type, table, linkIds);
}

// Opens the type table of master row masterRow (its stored header sets its capacity and grow
// step) and its link-id table, and caches both.
unsigned char CResourceEnv::AddToKTt(const char* type, unsigned long masterRow, CResTypeTable*& table,
                                     CSpoolDynTable<long>*& linkIds) {
  table = nullptr;
  linkIds = nullptr;
  CSpoolEnv* spool = AppSpoolEnv();
  if (!spool) return Fail(kErrFailedCreation);
  // The type table lives in this resource file; its link-id table and index below live in the
  // application's spool environment.
  CResTypeTable* typeTable = new CResTypeTable(CSdtCreation<CResEntry>(this, CDynParms(0, 0)));
  if (!typeTable) return Fail(kErrOutOfMemory);
  // Restore flag 1 with the master row in the data field leads Subscribe to SubTypeTable, which
  // reads that master row for the table's entries.
  CSdtParms<CResEntry> parms(1, CResRef(kTypeTableType, 0L, 0), CSmRef(masterRow, CSmRef::kNone),
                             CResTypeTable::StorageP);
  if (!typeTable->IsValid() || !typeTable->Subscribe(parms)) {
    long status = CorvixError_(result ? result : typeTable->SmResult());
    delete typeTable;
    return Fail(status);
  }
  CSpoolDynTable<long>* links =
      new CSpoolDynTable<long>(CSdtCreation<long>(spool, CDynParms(32, 32)), CSdtParms<long>());
  // status carries the first failure; later steps run only while it is 0.
  long status = !links ? kErrOutOfMemory : (links->IsValid() ? 0 : CorvixError_(links->SmResult()));
  // A null index is kept as such: the cache row then holds no index and FindInTTt scans.
  CResTypeIndex* index = status ? nullptr : NewIndex(spool, typeTable);
  if (status == 0) {
    CKnownEntry row(type, typeTable, links, index);
    // The cache row takes the three objects; RemoveAllKTt and DestroyTTt delete them through it.
    if (!knownTypes->InsertEntries(&row, 1)) status = kErrExpansion;
  }
  if (status) {
    // Deleted in reverse order of creation; deleting a null index or link table does nothing.
    delete index;
    delete links;
    delete typeTable;
    return Fail(status);
  }
  table = typeTable;
  linkIds = links;
  return 1;
}

// A new type: a table whose header is written at once to two fresh entries, a master row that
// names them, and the cache row.
unsigned char CResourceEnv::CreateTTt(const char* type, CResTypeTable*& table, CSpoolDynTable<long>*& linkIds) {
  CResTypeTable* fresh = new CResTypeTable(CSdtCreation<CResEntry>(this, CDynParms(32, 32)));
  if (!fresh) return Fail(kErrOutOfMemory);
  // Restore flag 0: SubTypeTable links the table without a reference, so it gets fresh entries.
  CSdtParms<CResEntry> parms(0, CResRef(kTypeTableType, 0L, 0), CSmRef(), CResTypeTable::StorageP);
  if (!fresh->IsValid() || !fresh->Subscribe(parms)) {
    long status = CorvixError_(result ? result : fresh->SmResult());
    delete fresh;
    return Fail(status);
  }
  // Read before the table is deleted, since the master row must name these entries.
  const CSmRef entries = fresh->SpoolFRef();
  long status = fresh->Preserve() ? 0 : CorvixError_(fresh->SmResult());
  delete fresh;  // the entries stay used: the table is opened again through the master row
  if (status) {
    // Entries of a table that could not be written are freed, so they do not stay used without a
    // master row.
    FreeEntries(entries);
    return Fail(status);
  }
  CTypeEntry row(type, entries);
  if (!masterTable->InsertEntries(&row, 1)) {
    FreeEntries(entries);
    return Fail(kErrExpansion);
  }
  // Relies on the new master row being the last one; AddToKTt then reopens the table through it,
  // as for any stored type.
  return AddToKTt(type, masterTable->Used() - 1, table, linkIds);
}

// The index is only a faster way to the rows: when it cannot be made, lookups scan the table.
CResTypeIndex* CResourceEnv::NewIndex(CSpoolEnv* spool, CResTypeTable* table) {
  CResTypeIndex* index = new CResTypeIndex(spool, TTtIdSortP, TTtNameSortP);
  // An index that cannot be made or built is dropped here, never cached half built.
  if (index && (!index->IsValid() || index->Build(table) != kErrNone)) DeleteAndClear(index);
  return index;
}

// A linear scan of the cache by table pointer; a table not cached, or a cache that cannot be held,
// answers null, which every caller treats as no index.
CResTypeIndex* CResourceEnv::IndexOf(CResTypeTable* table) {
  if (!knownTypes || knownTypes->Used() == 0) return nullptr;
  CHolder holder(knownTypes, 0, 0, nullptr, 1);
  if (!holder.IsHeld()) return nullptr;
  for (unsigned long i = 0; i < knownTypes->Used(); ++i) {
    const CKnownEntry* row = knownTypes->Entry(i);
    if (row->TypeTable() == table) return row->Index();
  }
  return nullptr;
}

// Only the cache row goes; the caller deletes the objects it names.
unsigned char CResourceEnv::RemoveFromKTt(unsigned long index) {
  if (!knownTypes->RemoveEntries(index, 1)) return Fail(kErrNotFound);
  return 1;
}

// From the last row to the first: the link-id table, then the type table (written back when it
// changed).
unsigned char CResourceEnv::RemoveAllKTt() {
  // i-- > 0 walks from Used() - 1 down to 0 and does nothing for an empty cache; a row that cannot
  // be read is skipped with its objects.
  for (unsigned long i = knownTypes->Used(); i-- > 0;) {
    CKnownEntry row;
    if (ReadRow(knownTypes, i, row) != 0) continue;
    CSpoolDynTable<long>* links = row.LinkIdTable();
    if (links) links->RemoveEntries(0, links->Used());
    delete links;
    delete row.Index();
    delete row.TypeTable();
  }
  // The rows are removed only after every object is gone, so the loop's indexes stay valid while
  // it runs.
  knownTypes->RemoveEntries(0, knownTypes->Used());
  return 1;
}

unsigned char CResourceEnv::RemoveFromMt(const char* type) {
  unsigned char found;
  unsigned long index = 0;
  if (!FindInMt(type, found, index)) return 0;
  if (!found) return Fail(kErrNotFound);
  if (!masterTable->RemoveEntries(index, 1)) return Fail(kErrNotFound);
  // Removing a row changes the row count, which needs the header written.
  long status = MarkChanged(masterTable);
  return status ? Fail(status) : 1;
}

// Removes a type whose table is empty: its cache row and objects, its master row and the table's
// two entries.
unsigned char CResourceEnv::DestroyTTt(const char* type) {
  unsigned char found;
  unsigned long index = 0;
  if (!FindInKTt(type, found, index)) return 0;
  // The caller has just used this type's table, so a missing cache row is a generic failure.
  if (!found) return Fail(kErrGeneric);
  CKnownEntry known;
  long status = ReadRow(knownTypes, index, known);
  if (status) return Fail(status);
  // The cache row goes before its objects are deleted, so no lookup reaches deleted objects
  // through it.
  if (!RemoveFromKTt(index)) return 0;
  CResTypeTable* table = known.TypeTable();
  table->Revert();  // its entries are freed below: nothing of it needs writing
  delete table;
  delete known.LinkIdTable();
  delete known.Index();
  // The master row is read before it is removed, because its reference names the entries to free.
  if (!FindInMt(type, found, index)) return 0;
  if (!found) return Fail(kErrNotFound);
  CTypeEntry row;
  if (!GetTypeEntry(index, row)) return 0;
  if (!RemoveFromMt(type)) return 0;
  // Freed last, once nothing refers to them.
  return FreeEntries(row.Reference());
}

unsigned char CResourceEnv::FindInTTt(CResTypeTable* table, const CResRef& ref, unsigned char& found,
                                      unsigned long& index, unsigned char allowName) {
  found = 0;
  if (!table) return Fail(kErrInvalidParameter);
  // A name is used only when the caller allows it and the reference asks by name; otherwise the
  // key holds the identity and no name.
  const unsigned char byName = allowName && ref.ByName();
  CResEntry key(ref.Identity(), byName ? ref.Name() : nullptr, CSmRef());
  // The index answers the first row in row order, as the scan does; an index that cannot answer
  // leaves the question to the scan.
  CResTypeIndex* typeIndex = IndexOf(table);
  // Any status but kErrNone from the index, a failed rebuild included, falls through to the scan,
  // so the index never makes a lookup fail.
  if (typeIndex && typeIndex->Find(table, key, byName, found, index) == kErrNone) return 1;
  // The same comparisons the index was given, so both ways agree on which row matches.
  long status = FindRow<CResEntry>(table, key, byName ? TTtNameSortP : TTtIdSortP, found, index);
  return status ? Fail(status) : 1;
}

// The index follows every change of the rows; an index that fails to follow rebuilds itself
// before its next answer.
unsigned char CResourceEnv::RemoveFromTTt(CResTypeTable* table, unsigned long index) {
  if (!table->RemoveEntries(index, 1)) return Fail(kErrNotFound);
  // Index upkeep follows the change of the table, as CResRowOrder expects; its status is not used.
  if (CResTypeIndex* typeIndex = IndexOf(table)) typeIndex->RowRemoved(table, index);
  // The table is marked changed even when the removed row was the last one.
  long status = MarkChanged(table);
  return status ? Fail(status) : 1;
}

// ---------------------------------------------------------------------------------------------
// Link-id tables

unsigned char CResourceEnv::FindInLIt(CSpoolDynTable<long>* linkIds, long identity, unsigned char& found,
                                      unsigned long& index) {
  found = 0;
  if (!linkIds) return Fail(kErrInvalidParameter);
  // Link ids are looked up by scan, with a sign comparison of the identities.
  long status = FindRow<long>(linkIds, identity, LItSortP, found, index);
  return status ? Fail(status) : 1;
}

unsigned char CResourceEnv::AddToLIt(CSpoolDynTable<long>* linkIds, long identity) {
  unsigned char found;
  unsigned long index;
  if (!FindInLIt(linkIds, identity, found, index)) return 0;
  // An identity is listed once at most, so one resource has at most one subscriber in this
  // environment.
  if (found) return Fail(kErrInUse);
  if (!linkIds->InsertEntries(&identity, 1)) return Fail(kErrExpansion);
  return 1;
}

unsigned char CResourceEnv::RemoveFromLIt(CSpoolDynTable<long>* linkIds, long identity) {
  unsigned char found;
  unsigned long index = 0;
  if (!FindInLIt(linkIds, identity, found, index)) return 0;
  if (!found) return Fail(kErrNotFound);
  if (!linkIds->RemoveEntries(index, 1)) return Fail(kErrNotFound);
  return 1;
}

// An identity that is not listed answers linked 0 with success; only a missing table fails.
unsigned char CResourceEnv::IsLinkedId(CSpoolDynTable<long>* linkIds, long identity, unsigned char& linked) {
  unsigned long index;
  return FindInLIt(linkIds, identity, linked, index);
}

// ---------------------------------------------------------------------------------------------
// Entries

unsigned char CResourceEnv::FileIsReadOnly(unsigned char& readOnly) {
  readOnly = 0;
  long status = Storage()->IsReadOnly(readOnly, 1);
  return status ? Fail(status) : 1;
}

unsigned char CResourceEnv::ReserveEntries(CSmRef& entries) {
  unsigned char readOnly;
  if (!FileIsReadOnly(readOnly)) return 0;
  // A read-only file refuses before any entry is used.
  if (readOnly) return Fail(kErrPermission);
  unsigned long data, header;
  long status = Storage()->UseFreeEntry(data);
  if (status) return Fail(status);
  status = Storage()->UseFreeEntry(header);
  if (status) {
    // The data entry is given back when no header entry follows it, so a failure leaves no entry
    // used.
    Storage()->FreeEntry(data);
    return Fail(status);
  }
  // Data entry first, header second, the order FreeEntries and EntrySizeOf read them in.
  entries = CSmRef(data, header);
  return 1;
}

unsigned char CResourceEnv::FreeEntries(const CSmRef& entries) {
  // The header entry is freed only when the data entry was; the first failure is answered.
  long status = Storage()->FreeEntry(entries.DataR());
  if (status == 0) status = Storage()->FreeEntry(entries.PersR());
  return status ? Fail(status) : 1;
}

// ---------------------------------------------------------------------------------------------
// Resource operations

unsigned char CResourceEnv::ResolveIdentity(const CResRef& ref, long& identity) {
  // A reference by identity answers at once without looking at any table, so an unknown identity
  // is caught only by later steps.
  if (!ref.ByName()) {
    identity = ref.Identity();
    return 1;
  }
  // A copy is resolved, so the caller's reference stays as given.
  CResRef byName(ref);
  if (!NameToIdentity(byName)) return 0;
  identity = byName.Identity();
  return 1;
}

unsigned char CResourceEnv::FindRowById(const char* type, long identity, CResTypeTable*& table,
                                        CSpoolDynTable<long>*& linkIds, unsigned long& index, CResEntry& row) {
  // The row is found by identity alone (allowName 0), even when the type holds names.
  if (!GetTTt(type, table, linkIds, 0)) return 0;
  unsigned char found;
  if (!FindInTTt(table, CResRef(type, identity, 0), found, index, 0)) return 0;
  if (!found) return Fail(kErrNotFound);
  long status = ReadRow<CResEntry>(table, index, row);
  return status ? Fail(status) : 1;
}

unsigned char CResourceEnv::AddResEntry(const CResRef& ref) {
  result = 0;
  // Any type starting with kReservedRoot belongs to the environment and is refused.
  if (std::strncmp(ref.Type(), kReservedRoot, kReservedRootChars) == 0) return Fail(kErrInvalidParameter);
  CResTypeTable* table;
  CSpoolDynTable<long>* linkIds;
  // create 1: the first resource of a type makes its table and master row.
  if (!GetTTt(ref.Type(), table, linkIds, 1)) return 0;
  unsigned char found;
  unsigned long index;
  // The identity is checked alone; the name is checked below only when it is not empty, so many
  // rows may share an empty name.
  if (!FindInTTt(table, ref, found, index, 0)) return 0;
  if (found) return Fail(kErrDuplicated);
  if (ref.Name()[0]) {
    if (!FindInTTt(table, CResRef(ref.Type(), ref.Name(), 0), found, index, 1)) return 0;
    if (found) return Fail(kErrDuplicated);
  }
  CSmRef entries;
  // Entries are taken only after both checks passed, so a duplicate never uses file entries.
  if (!ReserveEntries(entries)) return 0;
  CResEntry row(ref.Identity(), ref.Name(), entries);
  if (!table->InsertEntries(&row, 1)) {
    FreeEntries(entries);
    return Fail(kErrExpansion);
  }
  // The new row is the last one, which RowAppended expects.
  if (CResTypeIndex* typeIndex = IndexOf(table)) typeIndex->RowAppended(table);
  return 1;
}

// The type's tables for a change to one resource: a resource linked to a subscriber may not be
// removed, renamed or renumbered (18).
unsigned char CResourceEnv::GetUnlinkedTTt(const char* type, long identity, CResTypeTable*& table,
                                           CSpoolDynTable<long>*& linkIds) {
  if (!GetTTt(type, table, linkIds, 0)) return 0;
  unsigned char linked;
  // A missing type answers 0 before the link check; a linked identity gives kErrBusy.
  if (!IsLinkedId(linkIds, identity, linked)) return 0;
  return linked ? Fail(kErrBusy) : 1;
}

unsigned char CResourceEnv::RemoveResEntry(const CResRef& ref) {
  result = 0;
  long identity;
  // A reference by name is turned into its identity first, because link ids and the lookup below
  // use identities.
  if (!ResolveIdentity(ref, identity)) return 0;
  CResTypeTable* table;
  CSpoolDynTable<long>* linkIds;
  if (!GetUnlinkedTTt(ref.Type(), identity, table, linkIds)) return 0;
  unsigned long index;
  CResEntry row;
  // Looks the type up again to get the row and its index; table and linkIds are overwritten with
  // what GetTTt answers.
  if (!FindRowById(ref.Type(), identity, table, linkIds, index, row)) return 0;
  if (!RemoveFromTTt(table, index)) return 0;
  // The row's entries are freed after the row is gone from the table.
  if (!FreeEntries(row.Reference())) return 0;
  // The last resource of a type takes its type table, master row and cache row with it; the next
  // AddResEntry of that type makes them again.
  if (table->Used() == 0) return DestroyTTt(ref.Type());
  return 1;
}

// Candidates are drawn from four widening ranges, so that small identities are preferred while
// they are free. 127 and 4095 are never drawn.
unsigned char CResourceEnv::UniqueIdentity(CResRef& ref) {
  result = 0;
  CResTypeTable* table;
  CSpoolDynTable<long>* linkIds;
  // A type the file does not hold has no identity in use, so 0 is free; any other failure is
  // answered.
  if (!GetTTt(ref.Type(), table, linkIds, 0)) {
    if (result != kErrNotFound) return 0;
    result = 0;
    ref.SetIdentity(0);
    return 1;
  }
  struct SRange {
    unsigned long draws;
    long base;
    double span;
  };
  // Each draw gives base + trunc(r * span): with r = 0.5 the first range gives 0 + trunc(63.5) =
  // 63 and the second 128 + trunc(1983.5) = 2111; the last range ends at 32767 + 2147450880 =
  // 2147483647, the largest 32-bit signed value.
  static const SRange ranges[] = {{10, 0, 127.0}, {30, 128, 3967.0}, {100, 4096, 28671.0}, {200, 32767, 2147450880.0}};
  for (const SRange& range : ranges) {
    for (unsigned long draw = 0; draw < range.draws; ++draw) {
      double r = CRandom::real_(CRandom::globalseed_());
      ref.SetIdentity(range.base + (long)std::trunc(r * range.span));
      unsigned char found;
      unsigned long index;
      // Each candidate is checked by identity alone.
      if (!FindInTTt(table, ref, found, index, 0)) return 0;
      if (!found) return 1;
    }
  }
  // All 340 draws (10 + 30 + 100 + 200) met identities in use.
  return Fail(kErrGeneric);
}

unsigned char CResourceEnv::NameToIdentity(CResRef& ref) {
  result = 0;
  CResTypeTable* table;
  CSpoolDynTable<long>* linkIds;
  if (!GetTTt(ref.Type(), table, linkIds, 0)) return 0;
  // A copy marked by name, so FindInTTt compares names even when the caller's reference was not
  // marked.
  CResRef byName(ref);
  byName.SetByName(1);
  unsigned char found;
  unsigned long index = 0;
  if (!FindInTTt(table, byName, found, index, 1)) return 0;
  if (!found) return Fail(kErrNotFound);
  CResEntry row;
  long status = ReadRow<CResEntry>(table, index, row);
  if (status) return Fail(status);
  // Only the identity is written back; the caller's other fields stay as given.
  ref.SetIdentity(row.Identity());
  return 1;
}

unsigned char CResourceEnv::SetResEntryIdentity(const CResRef& ref, long identity) {
  result = 0;
  long current;
  if (!ResolveIdentity(ref, current)) return 0;
  CResTypeTable* table;
  CSpoolDynTable<long>* linkIds;
  if (!GetUnlinkedTTt(ref.Type(), current, table, linkIds)) return 0;
  unsigned char found;
  unsigned long index;
  // The target identity is looked up first: held by the current row, nothing changes and the call
  // succeeds; held by another row, kErrInUse.
  if (!FindInTTt(table, CResRef(ref.Type(), identity, 0), found, index, 0)) return 0;
  if (found) return identity == current ? 1 : Fail(kErrInUse);
  CResEntry row;
  // Found by its current identity, changed in the copy and written back at the same index.
  if (!FindRowById(ref.Type(), current, table, linkIds, index, row)) return 0;
  row.SetIdentity(identity);
  long status = WriteRow<CResEntry>(table, index, row);
  if (status) return Fail(status);
  // Tells the index that this row's key may have changed.
  if (CResTypeIndex* typeIndex = IndexOf(table)) typeIndex->RowChanged(table, index);
  return 1;
}

unsigned char CResourceEnv::GetResEntryName(CResRef& ref) {
  result = 0;
  CResTypeTable* table;
  CSpoolDynTable<long>* linkIds;
  unsigned long index;
  CResEntry row;
  // Looked up by ref.Identity() as it stands, even when ref asks by name.
  if (!FindRowById(ref.Type(), ref.Identity(), table, linkIds, index, row)) return 0;
  ref.SetName(row.Name());
  return 1;
}

unsigned char CResourceEnv::SetResEntryName(const CResRef& ref) {
  result = 0;
  CResTypeTable* table;
  CSpoolDynTable<long>* linkIds;
  // Looked up by identity only, and refused while the resource is linked.
  if (!GetUnlinkedTTt(ref.Type(), ref.Identity(), table, linkIds)) return 0;
  unsigned long index;
  CResEntry row;
  if (!FindRowById(ref.Type(), ref.Identity(), table, linkIds, index, row)) return 0;
  // A name unchanged in its first kNameChars characters answers success without writing.
  if (std::strncmp(row.Name(), ref.Name(), kNameChars) == 0) return 1;
  // A non-empty name must be free within the type; an empty name is allowed on any number of rows.
  if (ref.Name()[0]) {
    unsigned char found;
    unsigned long other;
    if (!FindInTTt(table, CResRef(ref.Type(), ref.Name(), 0), found, other, 1)) return 0;
    if (found) return Fail(kErrDuplicated);
  }
  row.SetName(ref.Name());
  long status = WriteRow<CResEntry>(table, index, row);
  if (status) return Fail(status);
  if (CResTypeIndex* typeIndex = IndexOf(table)) typeIndex->RowChanged(table, index);
  return 1;
}

unsigned char CResourceEnv::ResEntryIsLinked(const CResRef& ref, unsigned char& linked) {
  result = 0;
  linked = 0;
  long identity;
  if (!ResolveIdentity(ref, identity)) return 0;
  CResTypeTable* table;
  CSpoolDynTable<long>* linkIds;
  if (!GetTTt(ref.Type(), table, linkIds, 0)) return 0;
  // A missing type answers 0; a listed identity sets linked to 1.
  return IsLinkedId(linkIds, identity, linked);
}

unsigned char CResourceEnv::EntrySizeOf(const CResRef& ref, unsigned char header, unsigned long& bytes) {
  result = 0;
  CResEntry row;
  if (!GetResEntry(ref, row)) return 0;
  CSmRef entries = row.Reference();
  // header selects the header entry (PersR), otherwise the data entry is measured.
  bytes = Storage()->EntrySize(header ? entries.PersR() : entries.DataR());
  return 1;
}

unsigned char CResourceEnv::ResEntryPersSize(const CResRef& ref, unsigned long& bytes) {
  return EntrySizeOf(ref, 1, bytes);
}

unsigned char CResourceEnv::ResEntryDataSize(const CResRef& ref, unsigned long& bytes) {
  return EntrySizeOf(ref, 0, bytes);
}

// Looks up by identity or, when ref asks for it, by name.
unsigned char CResourceEnv::GetResEntry(const CResRef& ref, CResEntry& row) {
  CResTypeTable* table;
  CSpoolDynTable<long>* linkIds;
  return GetResEntry(ref, row, table, linkIds);
}

unsigned char CResourceEnv::GetResEntry(const CResRef& ref, CResEntry& row, CResTypeTable*& table,
                                        CSpoolDynTable<long>*& linkIds) {
  result = 0;
  if (!GetTTt(ref.Type(), table, linkIds, 0)) return 0;
  unsigned char found;
  unsigned long index = 0;
  if (!FindInTTt(table, ref, found, index, 1)) return 0;
  if (!found) return Fail(kErrNotFound);
  long status = ReadRow<CResEntry>(table, index, row);
  return status ? Fail(status) : 1;
}

unsigned char CResourceEnv::FindEntryForUser(const CResRef& ref, unsigned long index, CResTypeTable*& table,
                                             unsigned long& row, CResEntry& entry) {
  result = 0;
  // User indexes run from 0 to 3; anything above is refused before any lookup.
  if (index > 3) return Fail(kErrInvalidParameter);
  long identity;
  if (!ResolveIdentity(ref, identity)) return 0;
  CSpoolDynTable<long>* linkIds;
  // By identity, resolved from the name first when ref asks by name.
  return FindRowById(ref.Type(), identity, table, linkIds, row, entry);
}

unsigned char CResourceEnv::GetResEntryUser(const CResRef& ref, unsigned long index, long& value) {
  CResTypeTable* table;
  unsigned long row;
  CResEntry entry;
  if (!FindEntryForUser(ref, index, table, row, entry)) return 0;
  // Read from the copied row; nothing is written.
  value = entry.User(index);
  return 1;
}

unsigned char CResourceEnv::SetResEntryUser(const CResRef& ref, unsigned long index, long value) {
  CResTypeTable* table;
  unsigned long row;
  CResEntry entry;
  if (!FindEntryForUser(ref, index, table, row, entry)) return 0;
  entry.SetUser(index, value);
  // The copy with its new value is written back at the index FindRowById found.
  long status = WriteRow<CResEntry>(table, row, entry);
  return status ? Fail(status) : 1;
}

// ---------------------------------------------------------------------------------------------
// Companion-first forms

unsigned char CResourceEnv::PassedOn() {
  // Called only after the companion answered 0: its kErrNotFound lets this environment try, with
  // result cleared; any other status stops the search and becomes this call's status.
  long status = companion->ResResult();
  if (status == kErrNotFound) {
    result = 0;
    return 1;
  }
  result = CorvixError_(status);
  return 0;
}

// Asks the companion chain, then this environment; where names the one that answered.
template <class CompanionAsk, class OwnAsk>
unsigned char CResourceEnv::AskCompanionFirst(CResourceEnv*& where, CompanionAsk askCompanion, OwnAsk askHere) {
  where = nullptr;
  // Each ReC form runs through its companion's ReC, so in a chain A, B, C the last companion C is
  // asked first, then B, then A; the first to answer 1 sets where to itself, and the callers above
  // return without changing it.
  result = 0;
  if (companion) {
    if (askCompanion(*companion)) return 1;
    where = nullptr;
    if (!PassedOn()) return 0;
  }
  // A failure here leaves its own status in result, with where still null.
  if (!askHere()) return 0;
  where = this;
  return 1;
}

unsigned char CResourceEnv::RemoveResEntryReC(const CResRef& ref, CResourceEnv*& where) {
  // The first environment that answers removes the resource; a companion failing with anything but
  // kErrNotFound, kErrBusy for a linked resource among them, stops the removal.
  return AskCompanionFirst(
      where, [&](CResourceEnv& next) { return next.RemoveResEntryReC(ref, where); },
      [&] { return RemoveResEntry(ref); });
}

unsigned char CResourceEnv::NameToIdentityReC(CResRef& ref, CResourceEnv*& where) {
  // An identity found by name in a companion belongs to that companion's file; where tells which
  // one.
  return AskCompanionFirst(
      where, [&](CResourceEnv& next) { return next.NameToIdentityReC(ref, where); },
      [&] { return NameToIdentity(ref); });
}

unsigned char CResourceEnv::GetResEntryNameReC(CResRef& ref, CResourceEnv*& where) {
  return AskCompanionFirst(
      where, [&](CResourceEnv& next) { return next.GetResEntryNameReC(ref, where); },
      [&] { return GetResEntryName(ref); });
}

unsigned char CResourceEnv::ResEntryIsLinkedReC(const CResRef& ref, unsigned char& linked, CResourceEnv*& where) {
  // linked describes the resource in the environment named by where.
  return AskCompanionFirst(
      where, [&](CResourceEnv& next) { return next.ResEntryIsLinkedReC(ref, linked, where); },
      [&] { return ResEntryIsLinked(ref, linked); });
}

unsigned char CResourceEnv::ResEntryPersSizeReC(const CResRef& ref, unsigned long& bytes, CResourceEnv*& where) {
  // The size is of an entry in the file of the environment named by where.
  return AskCompanionFirst(
      where, [&](CResourceEnv& next) { return next.ResEntryPersSizeReC(ref, bytes, where); },
      [&] { return ResEntryPersSize(ref, bytes); });
}

unsigned char CResourceEnv::ResEntryDataSizeReC(const CResRef& ref, unsigned long& bytes, CResourceEnv*& where) {
  return AskCompanionFirst(
      where, [&](CResourceEnv& next) { return next.ResEntryDataSizeReC(ref, bytes, where); },
      [&] { return ResEntryDataSize(ref, bytes); });
}

unsigned char CResourceEnv::GetResEntryUserReC(const CResRef& ref, unsigned long index, long& value,
                                               CResourceEnv*& where) {
  return AskCompanionFirst(
      where, [&](CResourceEnv& next) { return next.GetResEntryUserReC(ref, index, value, where); },
      [&] { return GetResEntryUser(ref, index, value); });
}

unsigned char CResourceEnv::GetResEntryReC(const CResRef& ref, CResEntry& row, CResourceEnv*& where) {
  // row's entries belong to the file of the environment named by where.
  return AskCompanionFirst(
      where, [&](CResourceEnv& next) { return next.GetResEntryReC(ref, row, where); },
      [&] { return GetResEntry(ref, row); });
}

unsigned char CResourceEnv::GetResEntryReC(const CResRef& ref, CResEntry& row, CResTypeTable*& table,
                                           CSpoolDynTable<long>*& linkIds, CResourceEnv*& where) {
  // table and linkIds belong to the environment named by where, not necessarily to this one.
  return AskCompanionFirst(
      where, [&](CResourceEnv& next) { return next.GetResEntryReC(ref, row, table, linkIds, where); },
      [&] { return GetResEntry(ref, row, table, linkIds); });
}
