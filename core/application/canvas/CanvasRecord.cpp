/*
 * Loads and checks the fixed-size resource records of canvases. CCanvasRecord::Load subscribes its
 * block to a record, found by name or by id, with a storage procedure. For each record form that
 * procedure is CorvixCanvasRecordStorage_, which swaps the listed words to native order and checks
 * the kind and the version. Load then holds the block, and Bytes exposes the memory only while it
 * is held. CorvixRecordSelf_ and CorvixRecordText_ recover the id and name pair of a record and
 * copy bounded text fields that may lack a terminator.
 */
#include "core/application/canvas/CanvasRecord.h"

#include <cstring>

#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {

// Subscription priority passed for every record load.
const long kRecordPriority = 0x3FFFFFFF;

}  // namespace

bool CorvixCanvasRecordStorage_(const CCanvasRecordForm& form, CSpoolMem* block, CSpoolMem::EStorageMsg message,
                                unsigned long* argument) {
  if (!block) return false;
  switch (message) {
    case CSpoolMem::kSmReadPost:
    case CSpoolMem::kSmWritePre:
    case CSpoolMem::kSmWritePost: {
      unsigned char* record = reinterpret_cast<unsigned char*>(block->Get());
      // The block's size must equal the form's size exactly, and a block without memory fails the
      // same way.
      if (block->Size() != form.size || !record) {
        block->SetSmResult(kErrInvalidFormat);
        return false;
      }
      // Each offset in form.swapped names a 32-bit word that is flipped in place; flipping on
      // write-pre and again on write-post leaves the memory in native order once the write is
      // done.
      for (unsigned long i = 0; i < form.swappedCount; ++i) CorvixFlip32_(record + form.swapped[i]);
      // The kind and the version are compared after the swap, so an offset below 8 in swapped
      // would flip the very bytes compared here.
      if (std::memcmp(record, form.kind, 4) != 0 || std::memcmp(record + 4, "0100", 4) != 0) {
        block->SetSmResult(kErrInvalidFormat);
        return false;
      }
      block->SetSmResult(kErrNone);
      return true;
    }
    default:
      return CSpoolMem::StorageP(block, message, argument);
  }
}

void CorvixRecordText_(const unsigned char* field, unsigned long size, char* out) {
  // Copies at most size bytes, stopping at the first zero; for a 32-byte field with no zero, out
  // gets 32 characters plus the terminator, so out needs size + 1 bytes.
  unsigned long length = 0;
  while (length < size && field[length]) ++length;
  std::memcpy(out, field, length);
  out[length] = 0;
}

CRecordSelf CorvixRecordSelf_(CResourceEnv& env, const char* type, long id, const char* name) {
  CRecordSelf self;
  self.id = id;
  self.name[0] = 0;
  CResourceEnv* where = nullptr;
  if (name) {
    // At most 32 characters are kept (sizeof name is 33, one byte for the terminator).
    CorvixRecordText_(reinterpret_cast<const unsigned char*>(name), sizeof self.name - 1, self.name);
    CResRef ref(type, name, 0);
    // The id is replaced only when the table resolves the name; otherwise the id passed in stays.
    if (env.NameToIdentityReC(ref, where)) self.id = ref.Identity();
  } else {
    CResRef ref(type, id, 0);
    // The name is filled only when the table knows the id, so it stays empty otherwise.
    if (env.GetResEntryNameReC(ref, where))
      CorvixRecordText_(reinterpret_cast<const unsigned char*>(ref.Name()), sizeof self.name - 1, self.name);
  }
  return self;
}

CCanvasRecord::CCanvasRecord(CResourceEnv& env) : env(env), block(CSuCreation(&env, 0, 0)) {}

CCanvasRecord::~CCanvasRecord() {
  // Only a block that Hold succeeded on is released; a subscription whose hold failed is not
  // released here.
  if (held) block.Release(0, 0);
}

long CCanvasRecord::Load(const char* type, long id, const char* name, CSmStorageProc storage, unsigned long size) {
  // The subscriber made in the constructor may be invalid, and then the environment's status is
  // answered.
  if (!block.IsValid()) return CorvixError_(env.ResResult());
  CResRef reference = name ? CResRef(type, name, 0) : CResRef(type, id, 0);
  CSuParms parms(1, reference, CSmRef(), storage, CSpoolSys::SSCFProc, kRecordPriority);
  if (!block.Subscribe(parms)) return CorvixError_(env.ResResult());
  // Set before the hold, so that Subscribed() tells a failed subscription apart from a failed
  // hold.
  subscribed = 1;
  if (!block.Hold()) return CorvixError_(block.SmResult());
  held = 1;
  // An empty entry is read without the storage procedure, so the size is checked here too.
  return block.Size() == size ? kErrNone : kErrInvalidFormat;
}

const unsigned char* CCanvasRecord::Bytes() const {
  // Null until Load has held the block.
  return held ? reinterpret_cast<const unsigned char*>(block.Get()) : nullptr;
}
