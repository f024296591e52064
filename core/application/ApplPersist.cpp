// The persistent environment (the user's settings, a resource file opened for each access) and
// the scratch location remembered in entry 0 of "[envloc].dat" beside it.
#include <cstdio>
#include <cstring>

#include "core/application/Appl.h"
#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/files/File.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/Subscriber.h"

namespace {

// The location record sits in entry 0 of the envloc file and is the raw bytes of one FSSpec.
const unsigned long kEnvLocEntry = 0;
const unsigned long kEnvLocRecordSize = sizeof(FSSpec);

// A record reference by name; types and names are cut to their fields by CResRef.
CResRef PersRef(const char* type, const char* name) { return CResRef(type, name, 0); }

// Stores the status in the shared err_ and returns it, so each failure path records and reports
// the same value.
long Failed(long status) { return err_ = status; }

// The environment's status of a failed operation, never 0.
long EnvStatus(CResourceEnv* env) { return Failed(CorvixError_(env->ResResult())); }

// Fills a localizable text: each marker (two characters, "%s" or "%d") takes the next value in
// turn and "%%" becomes "%"; everything else is copied as it stands, so a translated text is never
// a format. The output is bounded by its size.
void FillText(char* out, size_t size, const char* text, const char* marker, const char* const* values, size_t count) {
  // used counts characters written so far; next indexes the next value to insert.
  size_t used = 0, next = 0;
  // Keeps one byte for the terminator: with size 4 at most 3 characters are written, and later
  // ones are dropped while the scan goes on.
  auto put = [&](char c) {
    if (used + 1 < size) out[used++] = c;
  };
  for (const char* p = text; *p; ++p) {
    // "%%" is tested before the marker, so with marker "%s" the text "%%s" gives "%s" and consumes
    // no value.
    if (p[0] == '%' && p[1] == '%') {
      put('%');
      ++p;
    } else if (p[0] == marker[0] && p[1] == marker[1] && next < count) {
      for (const char* v = values[next++]; *v; ++v) put(*v);
      ++p;
    } else {
      put(*p);
    }
  }
  // With size 0 nothing at all is written, not even the terminator.
  if (size) out[used] = 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Persistent environment

long CAppl::ResolvePersEnv_(CFileSp& out) {
  // The name is cut to kPersNameChars characters; the extra 5 bytes hold ".dat" and the
  // terminator.
  char file[kPersNameChars + 5];
  std::snprintf(file, sizeof file, "%.*s.dat", (int)kPersNameChars, name);
  return ResolvePersRelative(file, out);
}

// On success env owns a newly opened environment that the caller must delete; on failure env stays
// nullptr and err_ holds the status.
long CAppl::PersAccess(CResourceEnv*& env) {
  env = nullptr;
  CFileSp file;
  long status = ResolvePersEnv_(file);
  if (status) return Failed(status);
  CResourceEnv* opened = new CResourceEnv(file, CFile::kPermReadWrite, CResourceEnv::DefFormat(),
                                          CResourceEnv::DefCreator(), CResourceEnv::DefType(), nullptr,
                                          CSpoolSys::kSortByAccess, 1, CSpoolSys::MRCFProc, kResEnvRecoverPriority, 0);
  if (!opened) return Failed(kErrOutOfMemory);
  // The result is read before the failed environment is deleted, so the status outlives the
  // object.
  if (!opened->IsValid()) {
    status = CorvixError_(opened->ResResult());
    delete opened;
    return Failed(status);
  }
  env = opened;
  return 0;
}

// Looks up the record's size first and then copies into a block of exactly that size, so
// PersAtomCopy's size checks pass; on success the caller owns out.
long CAppl::PersAtom(CResourceEnv* env, const char* type, const char* name, CMemBlock*& out) {
  out = nullptr;
  if (!env) return Failed(kErrInvalidParameter);
  unsigned long size = 0;
  if (!env->ResEntryDataSize(PersRef(type, name), size)) return EnvStatus(env);
  CMemBlock* block = new CMemBlock(size, CMemPool::Data());
  // A zero-size record needs no valid buffer, since nothing is copied into it.
  if (!block || (size && !block->IsValid())) {
    delete block;
    return Failed(kErrOutOfMemory);
  }
  long status = PersAtomCopy(env, type, name, *block);
  if (status) {
    delete block;
    return status;
  }
  out = block;
  return 0;
}

// out must already have the record's exact size: a larger record gives kErrNotEnoughEntries, a
// smaller one kErrTooManyEntries, and in both cases nothing is copied.
long CAppl::PersAtomCopy(CResourceEnv* env, const char* type, const char* name, CMemBlock& out) {
  if (!env) return Failed(kErrInvalidParameter);
  CSubscriber* record = new CSubscriber(CSuCreation(env, 0, 0));
  if (!record) return Failed(kErrOutOfMemory);
  long status = 0;
  if (!record->IsValid() || !record->Subscribe(CSuParms(1, PersRef(type, name)))) {
    status = EnvStatus(env);
  } else {
    // The holder lives only inside this block, so it is gone before the record is deleted below.
    CHolder holder(record);
    if (!holder.IsHeld()) status = Failed(CorvixError_(record->SmResult()));
    else if (record->Size() > out.Size()) status = Failed(kErrNotEnoughEntries);
    else if (record->Size() < out.Size()) status = Failed(kErrTooManyEntries);
    else if (out.Size()) std::memcpy(out.Get(), record->Get(), out.Size());
  }
  delete record;
  return status;
}

long CAppl::PersAdd(CResourceEnv* env, const char* type, const char* name, const CMemBlock& data) {
  if (!env) return Failed(kErrInvalidParameter);
  CResRef ref = PersRef(type, name);
  // Only kErrNotFound leads to creating the entry under a new unique identity; any other lookup
  // failure returns the environment's status.
  if (!env->NameToIdentity(ref)) {
    if (env->ResResult() != kErrNotFound) return EnvStatus(env);
    if (!env->UniqueIdentity(ref) || !env->AddResEntry(ref)) return EnvStatus(env);
  }
  // The write addresses the record by the identity just found or assigned, not by name.
  CResRef byIdentity(type, ref.Identity(), 0);
  CSubscriber* record = new CSubscriber(CSuCreation(env, data.Size(), 0));
  if (!record) return Failed(kErrOutOfMemory);
  long status = 0;
  if (!record->IsValid() ||
      !record->Subscribe(CSuParms(0, byIdentity, CSmRef(), CSpoolMem::StorageP, CSpoolSys::SSCFProc,
                                  CSpoolSys::kDefaultPriority))) {
    status = EnvStatus(env);
  } else {
    CHolder holder(record, 1, 1);
    if (!holder.IsHeld()) status = Failed(CorvixError_(record->SmResult()));
    else if (data.Size()) std::memcpy(record->Get(), data.Get(), data.Size());
  }
  delete record;
  // The storage is flushed only after the record is deleted and only if writing succeeded; a flush
  // failure is recorded and returned.
  if (status == 0 && env->Storage()) {
    status = env->Storage()->Flush();
    if (status) Failed(status);
  }
  return status;
}

long CAppl::PersRemove(CResourceEnv* env, const char* type, const char* name) {
  if (!env) return Failed(kErrInvalidParameter);
  return env->RemoveResEntry(PersRef(type, name)) ? 0 : EnvStatus(env);
}

// The forms without an environment open the persistence file for the one call.
long CAppl::PersAtom(const char* type, const char* name, CMemBlock*& out) {
  // Each of these forms opens and deletes the environment once, whatever the inner status; out
  // stays nullptr when opening fails.
  out = nullptr;
  CResourceEnv* env;
  long status = PersAccess(env);
  if (status) return status;
  status = PersAtom(env, type, name, out);
  delete env;
  return status;
}

long CAppl::PersAtomCopy(const char* type, const char* name, CMemBlock& out) {
  CResourceEnv* env;
  long status = PersAccess(env);
  if (status) return status;
  status = PersAtomCopy(env, type, name, out);
  delete env;
  return status;
}

long CAppl::PersAdd(const char* type, const char* name, const CMemBlock& data) {
  CResourceEnv* env;
  long status = PersAccess(env);
  if (status) return status;
  status = PersAdd(env, type, name, data);
  delete env;
  return status;
}

long CAppl::PersRemove(const char* type, const char* name) {
  CResourceEnv* env;
  long status = PersAccess(env);
  if (status) return status;
  status = PersRemove(env, type, name);
  delete env;
  return status;
}

// ---------------------------------------------------------------------------------------------
// Scratch location

long CAppl::EnvLocRead_(CMemBlock& block, unsigned long entry) {
  // The block is emptied first, so an existing but empty entry returns success with a zero-size
  // block.
  block.Resize(0, 0);
  CFileSp file;
  long status = ResolvePersRelative(const_cast<char*>(envloc_), file);
  if (status) return Failed(status);
  CCmFile data(file);
  status = data.Open(CFile::kPermRead, nullptr);
  if (status) return Failed(status);
  unsigned long size = data.EntrySize(entry);
  // A zero-size entry is not read at all and counts as success.
  if (size) {
    if (!block.Resize(size, 0)) status = kErrOutOfMemory;
    else status = data.ReadEntry_(entry, block);
  }
  // Closed on every path after a successful Open; its status is not checked here.
  data.Close();
  return status ? Failed(status) : 0;
}

long CAppl::EnvLocWrite_(const CMemBlock& block, unsigned long entry, unsigned char create) {
  CFileSp file;
  long status = ResolvePersRelative(const_cast<char*>(envloc_), file);
  if (status) return Failed(status);
  // Only a missing file with create set leads to creating it; with create 0 the missing-file
  // status is returned, as is any other error from Exists.
  status = CFile(file).Exists(1);
  CCmFile data(file);
  if (status == kErrFileNotFound && create) status = data.Create(CDynParms(4, 4), nullptr, ".cmf", nullptr);
  if (status) return Failed(status);
  status = data.Open(CFile::kPermReadWrite, nullptr);
  if (status) return Failed(status);
  // The entry is claimed if unused, then sized to the block, written and flushed, each step only
  // if all before it succeeded.
  if (!data.EntryIsUsed(entry)) status = data.UseEntry(entry);
  if (!status) status = data.AllocateEntry(entry, block.Size());
  if (!status) status = data.WriteEntry_(entry, block);
  if (!status) status = data.Flush();
  // Close runs whenever Open succeeded; its status is returned only when every earlier step
  // succeeded.
  long closed = data.Close();
  if (!status) status = closed;
  return status ? Failed(status) : 0;
}

long CAppl::EnvLocReset_() {
  CFileSp file;
  long status = ResolvePersRelative(const_cast<char*>(envloc_), file);
  if (status) return Failed(status);
  // A file that is already gone counts as reset; other delete errors are returned without going
  // through Failed.
  status = CFile(file).Delete(1);
  return status == kErrFileNotFound ? 0 : status;
}

long CAppl::EnvLocResetRef_() {
  delete envLoc;
  envLoc = nullptr;
  return 0;
}

// Checks the location by creating and deleting a temporary file similar to it; notify reports only
// failures, since EnvLocNotify_ ignores status 0.
long CAppl::EnvLocValidate_(const CFileSp& location, unsigned char notify, unsigned char useDefault) {
  CFileSp probe;
  long status = CFileSp::MakeTemporarySpecSimilarTo(location, probe);
  if (!status) {
    CFile file(probe);
    status = file.Create();
    if (!status) status = file.Delete(0);
  }
  if (notify) EnvLocNotify_(status, &location, useDefault);
  return status;
}

// The new location is written before the old one is given up, so a failed write keeps it.
long CAppl::EnvLocSet_(const CFileSp& fsp) {
  CMemBlock record(kEnvLocRecordSize, CMemPool::Data());
  // The copy is made before the write, so running out of memory is found before the file on disk
  // changes.
  CFileSp* adopted = new CFileSp(fsp.Fss());
  if (!record.IsValid() || !adopted) {
    delete adopted;
    return Failed(kErrOutOfMemory);
  }
  std::memcpy(record.Get(), &fsp.Fss(), kEnvLocRecordSize);
  long status = EnvLocWrite_(record, kEnvLocEntry, 1);
  if (status) {
    delete adopted;
    return status;
  }
  EnvLocResetRef_();
  envLoc = adopted;
  return 0;
}

long CAppl::EnvLocRestore_() {
  CMemBlock record(0, CMemPool::Data());
  long status = EnvLocRead_(record, kEnvLocEntry);
  // A missing file or an empty entry means nothing is stored: success, and envLoc is left as it
  // is.
  if (status == kErrFileNotFound || (status == 0 && record.Size() == 0)) return 0;
  if (status) return status;
  // A record of any other size than one FSSpec is rejected before its bytes are used.
  if (record.Size() != kEnvLocRecordSize) return Failed(kErrInvalidFormat);
  FSSpec fss;
  std::memcpy(&fss, record.Get(), kEnvLocRecordSize);
  fss.path[sizeof fss.path - 1] = 0;  // a record from disk may lack its terminator
  CFileSp* adopted = new CFileSp(fss);
  if (!adopted) return Failed(kErrOutOfMemory);
  EnvLocResetRef_();
  envLoc = adopted;
  return 0;
}

long CAppl::SetEnvLoc(const CFileSp* fsp, unsigned char validate, unsigned char notify) {
  // A null location deletes the file and drops the in-memory copy, ignoring the delete status.
  if (!fsp) {
    EnvLocReset_();
    EnvLocResetRef_();
    return 0;
  }
  if (validate) {
    long status = EnvLocValidate_(*fsp, notify, 0);
    if (status) return status;
  }
  return EnvLocSet_(*fsp);
}

const char* CAppl::EnvLocVolume_(const CFileSp* fsp) {
  CFileSp temporary;
  // Without a location the temporary spec is used; the returned text lives in a member buffer that
  // the next call overwrites.
  if (!fsp && CFileSp::MakeTemporarySpec(temporary) == 0) fsp = &temporary;
  envLocVolume[0] = 0;
  if (fsp) fsp->VolumeName(envLocVolume);
  return envLocVolume;
}

const char* CAppl::EnvLocDirectory_(const CFileSp* fsp) {
  CFileSp temporary;
  if (!fsp && CFileSp::MakeTemporarySpec(temporary) == 0) fsp = &temporary;
  envLocDirectory[0] = 0;
  if (fsp) fsp->DirectoryName(envLocDirectory);
  return envLocDirectory;
}

const char* CAppl::EnvLocVolume() { return EnvLocVolume_(envLoc); }
const char* CAppl::EnvLocDirectory() { return EnvLocDirectory_(envLoc); }

void CAppl::EnvLocNotify_(long status, const CFileSp* location, unsigned char useDefault) {
  if (status == 0) return;
  const char* reasonText;
  unsigned long reasonIndex;
  // Each status picks a reason text and index; only the default text has a marker, filled below
  // with the status number.
  switch (status) {
    case kErrInvalidPath:
    case kErrFileNotFound:
      reasonText = "invalid path or directory not found", reasonIndex = 24;
      break;
    case kErrPermission:
      reasonText = "volume locked or not enough privileges", reasonIndex = 21;
      break;
    case kErrDamagedMedia:
      reasonText = "disk damaged", reasonIndex = 22;
      break;
    case kErrDiskFull:
      reasonText = "disk full", reasonIndex = 23;
      break;
    default:
      reasonText = "error code %d", reasonIndex = 25;
  }
  // reason and text cap the message; FillText cuts longer results.
  char number[16], reason[96], text[512];
  std::snprintf(number, sizeof number, "%ld", status);
  const char* const numberValue[] = {number};
  FillText(reason, sizeof reason, CIxString(reasonText, reasonIndex, nullptr, nullptr).IxString(), "%d", numberValue, 1);
  CIxString suffix(" The default location will be used instead.", 20, nullptr, nullptr);
  const char* suffixText = useDefault ? suffix.IxString() : "";
  if (location) {
    CIxString format("The directory \"%s\" on volume \"%s\" cannot be used as the corvix scratch location (%s).%s", 30,
                     nullptr, nullptr);
    // Both names are copied out of the member buffers and cut to 39 characters before formatting.
    char directory[40], volume[40];
    std::snprintf(directory, sizeof directory, "%s", EnvLocDirectory_(location));
    std::snprintf(volume, sizeof volume, "%s", EnvLocVolume_(location));
    // The values follow the markers' order in the format: directory, volume, reason, then the
    // suffix.
    const char* const values[] = {directory, volume, reason, suffixText};
    FillText(text, sizeof text, format.IxString(), "%s", values, 4);
  } else {
    CIxString format("The requested directory could not be used as the corvix scratch location (%s).%s", 31, nullptr,
                     nullptr);
    const char* const values[] = {reason, suffixText};
    FillText(text, sizeof text, format.IxString(), "%s", values, 2);
  }
  NotifyError(text);
}
