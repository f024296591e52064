/*
 * Keeps one preset resource file open through an owned CResourceEnv and holds the preset list, the
 * info type's table taken from that environment, whose User0 words carry the selection marks. Open
 * drops the list and the environment, builds a new environment and re-reads the list through
 * UpdateResList. The public methods check the environment or the list before they act. The list
 * must be let go of before the environment is deleted. Deleting presets reopens the file for
 * writing, lets the loaders delete by number, renumbers every type through ReorderIDs, then
 * reopens the file in its earlier mode.
 */
#include "components/zPlatformUtils/PresetFile.h"

#include <windows.h>

#include <cstring>

#include "components/zPlatformUtils/ResEnvUtils.h"
#include "core/application/Appl.h"
#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/files/File.h"
#include "core/runtime/memory/DynTable.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/Subscriber.h"
#include "core/runtime/status/CorvixStatus.h"

const char zCPresetFile::presetcreator[] = ".QEL";
const char zCPresetFile::presettype[] = ".qel";
const char zCPresetFile::presetinforestype[] = "zCPinfo";
const char zCPresetFile::presetprevimrestype[] = "zCPprevim";
const char zCPresetFile::presetdatarestype[] = "zCPdata";

namespace {

// Free blocks (tags included) beyond which closing with compaction rebuilds the file.
const unsigned long kRebuildThreshold = 0x80000;

// Identities while a type is renumbered: out of the way of every preset number.
long ParkedIdentity(unsigned long target) { return (long)(int32_t)(0x80000000u + target); }

// The identities of a spool table's rows, copied out under a hold; 0 when memory fails.
unsigned char CopyIdentities(CResTypeTable* table, CDynTable<long>& out) {
  // A failed hold and a failed insert both answer 0, and callers report either one as
  // kErrOutOfMemory.
  CHolder holder(table, 0, 0, nullptr, 1);
  if (!holder.IsHeld()) return 0;
  for (unsigned long i = 0; i < table->Used(); ++i) {
    long identity = table->Entry(i)->Identity();
    if (!out.InsertEntries(&identity, 1)) return 0;
  }
  return 1;
}

}  // namespace

// Both pointers null is the closed state that the public methods test for.
zCPresetFile::zCPresetFile() : environment(nullptr), presetList(nullptr) {}

zCPresetFile::~zCPresetFile() {
  // The list is a table of the environment, so it is let go of first.
  LetGoOfList();
  CloseEnvironment();
}

// --- Opening and closing ---

void zCPresetFile::LetGoOfList() {
  if (!presetList) return;
  ClearUser0(presetList);
  // The marks are cleared before the release, so a writable list carries no selection into the
  // file; the first argument is set only when the list is writable.
  presetList->Release(!presetList->IsReadOnly(), 0);
  presetList = nullptr;
}

void zCPresetFile::CloseEnvironment() {
  delete environment;
  environment = nullptr;
}

long zCPresetFile::CloseWritten() {
  LetGoOfList();
  // kErrNone comes back when nothing was open; otherwise Close's status is returned, and that
  // covers writing the tables.
  long status = environment ? environment->Close() : kErrNone;
  CloseEnvironment();
  return status;
}

long zCPresetFile::Open(const CFileSp& fsp, unsigned char ignoreOpenFailure, unsigned char forWriting,
                        const char* creator, const char* type, unsigned char probe) {
  LetGoOfList();
  CloseEnvironment();
  if (probe) {
    CFile file(fsp);
    long status = file.Exists(1);
    // A missing file is not a failure here. It falls through to building the environment, and any
    // problem then shows in IsValid. Any other probe failure stops the open unless
    // ignoreOpenFailure is set.
    if (status && !ignoreOpenFailure && status != kErrNotFound) return status;
  }
  environment = new CResourceEnv(fsp, forWriting ? CFile::kPermReadWrite : CFile::kPermRead,
                                 CResourceEnv::DefFormat(), creator, type, nullptr, CSpoolSys::kSortByAccess, 1,
                                 CSpoolSys::MRCFProc, CSpoolSys::kDefaultPriority, 0);
  if (!environment) return kErrOutOfMemory;
  // An invalid environment is deleted, so the object stays closed and the environment's result is
  // returned.
  if (!environment->IsValid()) {
    long status = CorvixError_(environment->ResResult());
    CloseEnvironment();
    return status;
  }
  // A file without the info type opens with no list, so TotalPresets is 0.
  return UpdateResList();
}

long zCPresetFile::OpenPresetFile(const CFileSp& fsp, unsigned char ignoreOpenFailure, unsigned char forWriting) {
  return Open(fsp, ignoreOpenFailure, forWriting, CResourceEnv::DefCreator(), CResourceEnv::DefType(), 1);
}

long zCPresetFile::CreatePresetFile(const CFileSp& fsp, char* const creator, char* const type) {
  // Creating skips the existence probe and always opens for writing.
  return Open(fsp, 1, 1, creator, type, 0);
}

long zCPresetFile::CloseFile(unsigned char forceCompaction, unsigned char compact) {
  LetGoOfList();
  // Compaction runs only when compact is set and a file is open. Optimize closes the environment
  // itself, so the following CloseEnvironment finds null.
  if (environment && compact) Optimize(forceCompaction);
  CloseEnvironment();
  return 0;
}

long zCPresetFile::UpdateResList() {
  LetGoOfList();
  if (!environment) return kErrNotFound;
  CResTypeTable* table = nullptr;
  CSpoolDynTable<long>* linkIds = nullptr;
  if (!environment->GetResTypeTable(InfoResType(), table, linkIds)) {
    long status = environment->ResResult();
    // A missing info type counts as success and leaves no list.
    return status == kErrNotFound ? 0 : CorvixError_(status);
  }
  if (!table) return 0;
  // The table stays held while it is the list, and LetGoOfList releases it.
  if (!table->Hold()) return CorvixError_(table->SmResult());
  presetList = table;
  // Every re-read starts with nothing selected.
  return ClearUser0(presetList);
}

long zCPresetFile::ClearUser0(CResTypeTable* table) {
  CHolder holder(table, 0, 0, nullptr, 1);
  // The answer is 0 even when the hold fails, and the marks are then left as they were.
  if (!holder.IsHeld()) return 0;
  for (unsigned long i = 0; i < table->Used(); ++i) table->Entry(i)->SetUser0(0);
  return 0;
}

// --- Selection ---

unsigned long zCPresetFile::TotalPresets() const { return presetList ? presetList->Used() : 0; }

unsigned long zCPresetFile::SelectedPresetAmount() const {
  unsigned long amount = 0;
  // Any nonzero mark is counted here, while IsSelected at the next method counts only a mark equal
  // to 1.
  for (unsigned long i = 0; i < TotalPresets(); ++i) amount += presetList->Entry(i)->User0() != 0;
  return amount;
}

unsigned char zCPresetFile::IsSelected(unsigned long index) const {
  return index < TotalPresets() && presetList->Entry(index)->User0() == 1;
}

long zCPresetFile::SelNextPreset(unsigned char forward, unsigned long& index) {
  unsigned long rows = TotalPresets();
  if (rows == 0) return kErrNotFound;
  unsigned long first = 0;
  while (first < rows && presetList->Entry(first)->User0() == 0) ++first;
  // Only the first marked row counts. With rows = 5: a mark at 2 goes forward to 3 or back to 1,
  // and a mark at 4 goes forward to 5, which wraps to 0. With no mark, first = 5, so forward gives
  // 6, which wraps to 0, and backward gives 4.
  unsigned long chosen = forward ? first + 1 : (first == 0 ? rows - 1 : first - 1);
  if (chosen >= rows) chosen = 0;
  // Every other mark is cleared, leaving exactly one row selected.
  for (unsigned long i = 0; i < rows; ++i) presetList->Entry(i)->SetUser0(i == chosen);
  index = chosen;
  return 0;
}

long zCPresetFile::FindFirstSelected(unsigned long& index) const {
  for (unsigned long i = 0; i < TotalPresets(); ++i) {
    if (presetList->Entry(i)->User0()) {
      index = i;
      return 0;
    }
  }
  return kErrNotFound;
}

long zCPresetFile::SelectPreset(unsigned long index, unsigned char select) {
  if (index >= TotalPresets()) return kErrNotFound;
  presetList->Entry(index)->SetUser0(select);
  return 0;
}

long zCPresetFile::DeSelectAll() {
  if (!presetList) return kErrNotFound;
  return ClearUser0(presetList);
}

long zCPresetFile::SelFromFirstSelected(unsigned long index) {
  if (index >= TotalPresets()) return kErrNotFound;
  bool inRange = false;
  // Only a mark equal to 1 starts the range. For a mark at row 1 and index 4, rows 2 and 3 get
  // marked here and row 4 gets marked below; rows after index keep their marks.
  for (unsigned long i = 0; i < index; ++i) {
    CResEntry* row = presetList->Entry(i);
    if (inRange) {
      row->SetUser0(1);
    } else if (row->User0() == 1) {
      inRange = true;
    }
  }
  presetList->Entry(index)->SetUser0(1);
  return 0;
}

// --- Presets and resources ---

long zCPresetFile::LoadPreset(zCPresetLoader* loader, long id) {
  if (!environment) return kErrNotFound;
  // The loader does the work, given this file and the preset number.
  return loader ? loader->Load(this, id) : (long)kErrInvalidParameter;
}

long zCPresetFile::SavePreset(zCPresetLoader* loader, long id) {
  if (!environment) return kErrNotFound;
  return loader ? loader->Save(this, id) : (long)kErrInvalidParameter;
}

long zCPresetFile::Load(CSubscriber& block, CSuParms& parms) {
  if (!environment) return kErrNotFound;
  // With detach 0 the block stays linked to the file's resource.
  return zCResEnvUtils::LoadResource(environment, block, parms, 0);
}

// Overwrites the resource in place, so that a failed write does not lose what was there.
long zCPresetFile::Save(CSubscriber& block, CSuParms& parms) {
  if (!environment) return kErrNotFound;
  return zCResEnvUtils::AddResource(environment, &block, parms, 1);
}

long zCPresetFile::DeleteSelectedPreset(zCPresetLoader* loader, zCPresetLoader* second) {
  if (!environment) return kErrNotFound;
  if (!presetList) return 0;
  // The numbers of the marked rows are copied out first, because reopening lets go of the list and
  // clears its marks.
  CDynTable<long> selected(CDynParms(0, 32));
  {
    CHolder holder(presetList, 0, 0, nullptr, 1);
    if (!holder.IsHeld()) return kErrOutOfMemory;
    for (unsigned long i = 0; i < presetList->Used(); ++i) {
      long identity = presetList->Entry(i)->Identity();
      if (presetList->Entry(i)->User0() && !selected.InsertEntries(&identity, 1)) return kErrOutOfMemory;
    }
  }
  CFileSp fsp = environment->FileSpec();
  // The mode is read from the list before the reopen, so that the final reopen can restore it.
  unsigned char wasWritable = !presetList->IsReadOnly();
  long status = Open(fsp, 1, 1, CResourceEnv::DefCreator(), CResourceEnv::DefType(), 1);
  if (status) return status;
  LetGoOfList();  // the loaders may change the list
  long first = 0;
  for (unsigned long i = 0; i < selected.Count(); ++i) {
    // The second loader runs only when the first is null or answers 0. Each selected preset is
    // still visited after a failure, and the first nonzero answer is kept: answers 0, 5, 7 give 5.
    long answer = loader ? loader->Delete(this, *selected.Entry(i)) : 0;
    if (answer == 0 && second) answer = second->Delete(this, *selected.Entry(i));
    if (!first) first = answer;
  }
  // The list is re-read after the deletions, so that ReorderIDs numbers the remaining presets by
  // their new rows.
  UpdateResList();
  status = ReorderIDs();
  // A renumbering failure is reported only when no loader failed, and the reopen's status only
  // when both were clean.
  if (!first) first = status;
  status = Open(fsp, 1, wasWritable, CResourceEnv::DefCreator(), CResourceEnv::DefType(), 1);
  return first ? first : status;
}

// --- Renumbering and compaction ---

long zCPresetFile::ReorderIDs() {
  if (!environment) return kErrNotFound;
  CMasterTable* master = nullptr;
  environment->GetMasterTable(master);
  if (!master) return 0;
  CDynTable<CTypeEntry> types(CDynParms(0, 16));
  {
    CHolder holder(master, 0, 0, nullptr, 1);
    if (!holder.IsHeld()) return kErrOutOfMemory;
    if (!types.InsertEntries(nullptr, master->Used())) return kErrOutOfMemory;
    // The type entries are copied while the master table is held, and the loop below runs over the
    // copy.
    for (unsigned long i = 0; i < master->Used(); ++i) *types.Entry(i) = *master->Entry(i);
  }
  // The preset at list row j becomes number j.
  CDynTable<long> order(CDynParms(0, 32));
  if (presetList && !CopyIdentities(presetList, order)) return kErrOutOfMemory;
  for (unsigned long t = 0; t < types.Count(); ++t) {
    const char* type = types.Entry(t)->Type();
    // Types whose name starts with the reserved root are never renumbered.
    if (std::strncmp(type, CResourceEnv::DefReservedRoot(), std::strlen(CResourceEnv::DefReservedRoot())) == 0) continue;
    // With no list, order is null and presets is 0, so every resource keeps its number.
    long status = RenumberType(type, order.Count() ? order.Entry(0) : nullptr, order.Count());
    if (status) return status;
  }
  return 0;
}

// Each resource of the type takes its preset's new number; a resource of no listed preset keeps
// its number unless that is now a preset's, then it goes behind the presets.
long zCPresetFile::RenumberType(const char* typeName, const long* order, unsigned long presets) {
  CResTypeTable* table = nullptr;
  CSpoolDynTable<long>* linkIds = nullptr;
  if (!environment->GetResTypeTable(typeName, table, linkIds) || !table) return 0;
  CDynTable<long> identities(CDynParms(0, 32)), targets(CDynParms(0, 32));
  if (!CopyIdentities(table, identities)) return kErrOutOfMemory;
  unsigned long orphans = 0;
  for (unsigned long i = 0; i < identities.Count(); ++i) {
    long old = *identities.Entry(i);
    long target = old;
    unsigned long j = 0;
    while (j < presets && order[j] != old) ++j;
    if (j < presets) {
      target = (long)j;
    } else if (old >= 0 && (unsigned long)old < presets) {
      target = (long)(presets + orphans++);
    }
    if (!targets.InsertEntries(&target, 1)) return kErrOutOfMemory;
  }
  // Two passes, so that no new number meets a resource that still has it.
  for (int pass = 0; pass < 2; ++pass) {
    for (unsigned long i = 0; i < identities.Count(); ++i) {
      long old = *identities.Entry(i), target = *targets.Entry(i);
      if (old == target) continue;
      long from = pass == 0 ? old : ParkedIdentity((unsigned long)target);
      long to = pass == 0 ? ParkedIdentity((unsigned long)target) : target;
      // The first failure stops the renumbering, and the moves already made stay.
      if (!environment->SetResEntryIdentity(CResRef(typeName, from, 0), to))
        return CorvixError_(environment->ResResult());
    }
  }
  return 0;
}

long zCPresetFile::Optimize(unsigned char force) {
  if (!environment || !environment->Storage()) return kErrNotFound;
  CCmFile::SInfo info;
  unsigned char rebuild = 0;
  // With 600 KB free, 614400 is greater than 524288, so the file is rebuilt. With force, any free
  // byte is enough. If GetInfo fails, nothing is rebuilt.
  if (environment->Storage()->GetInfo(info) == 0) rebuild = info.free.totalBytes > (force ? 0 : kRebuildThreshold);
  CFileSp fsp = environment->FileSpec();
  LetGoOfList();
  // The environment is always closed, and any rebuild happens only after that.
  CloseEnvironment();
  if (!rebuild) return 0;
  CCmFile file(fsp);
  CAppl* appl = CAppl::Appl();
  // The pointer is made busy, and later made ready, only when it was not busy already.
  unsigned char madeBusy = appl && !appl->PointerBusy();
  if (madeBusy) appl->SetPointerBusy();
  if (appl) appl->PointerHeart(0);
  file.Rebuild(nullptr, 0);
  if (madeBusy) appl->SetPointerReady();
  if (appl) appl->PointerHeart(0);
  // The answer is 0 whether or not a rebuild ran.
  return 0;
}

// --- The "last" file ---

long zCPresetFile::LoadSaveLast(zCPresetLoader* loader, char* const name, unsigned char load) {
  CAppl* appl = CAppl::Appl();
  if (!appl || !loader) return kErrInvalidParameter;
  CFileSp fsp;
  // The name is resolved against the application's persistent folder.
  long status = appl->ResolvePersRelative(name, fsp);
  if (status) return status;
  zCPresetFile file;
  if (load) {
    // Loading opens the file read-only, lets an open failure stop it, reads preset 0 and closes
    // the file uncompacted.
    status = file.OpenPresetFile(fsp, 0, 0);
    if (status == 0) status = loader->Load(&file, 0);
    file.CloseFile(0, 0);
    return status;
  }
  // Saved beside the old file first, which it replaces only once the save succeeded.
  CFileSp fresh;
  status = CFileSp::MakeTemporarySpecSimilarTo(fsp, fresh);
  if (status) return status;
  // The temporary file need not exist yet, so an open failure is ignored and the file is created
  // for writing.
  status = file.OpenPresetFile(fresh, 1, 1);
  if (status == 0) status = loader->Save(&file, 0);
  // The fresh file replaces the old one only when it is whole: its tables are written as it closes.
  long closed = file.CloseWritten();
  // The close's status counts only when the save itself succeeded.
  if (status == 0) status = closed;
  CFile freshFile(fresh);
  if (status == 0) {
    CFile old(fsp);
    // An old file is exchanged with the fresh one; when there is no old file, the fresh one is
    // renamed to the final name.
    if (old.Exists(0) == 0) {
      status = CFile::Exchange(fsp, fresh);
    } else if (!MoveFileA(fresh.Path(), fsp.Path())) {
      status = CorvixError_(CorvixWinError_());
    }
  }
  // Whatever is left under the temporary name is deleted, whether the save succeeded or failed.
  if (freshFile.Exists(0) == 0) freshFile.Delete(0);
  return status;
}
