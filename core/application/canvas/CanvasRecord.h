#pragma once
// The resource records of the canvases ("canv", "imca", "teca"): fixed-size big-endian records
// that begin with their four-character kind and the version "0100".
//  CCanvasRecordForm: size, kind and the byte offsets of the words swapped to native order.
//  CCanvasRecord:     loads one record of an environment for a scope (never global) and holds
//                     it until the scope ends.
#include "core/runtime/spool/Subscriber.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/qelcorvix_export.h"

class CResourceEnv;

struct CCanvasRecordForm {
  unsigned long size;
  const char* kind;
  const unsigned short* swapped;  // offsets of the 32-bit words that are byte-swapped
  unsigned long swappedCount;
};

// The storage procedure body of a record form: on the read and write messages the size must be
// exact, the words are swapped and then the kind and the version are checked (kErrInvalidFormat and
// false on any mismatch); every other message goes to the default procedure.
QELCORVIX_API bool CorvixCanvasRecordStorage_(const CCanvasRecordForm& form, CSpoolMem* block,
                                              CSpoolMem::EStorageMsg message, unsigned long* argument);

// A text field of a record, at most size bytes and not necessarily terminated, copied into out
// (size + 1 bytes) with its terminating zero.
QELCORVIX_API void CorvixRecordText_(const unsigned char* field, unsigned long size, char* out);

// Sets up a freshly made object (a canvas, an element) from its record id, or name when not null,
// and answers it in out; an object that could not be made (kErrOutOfMemory), is not valid
// (kErrFailedCreation) or cannot be set up (the set-up's status) is deleted and answered as null.
template <class T>
long CorvixSetupMade_(T*& out, T* made, CResourceEnv& env, long id, const char* name) {
  out = made;
  if (!out) return kErrOutOfMemory;
  long status = out->IsValid() ? out->SetupFromRes(env, id, name) : (long)kErrFailedCreation;
  if (status) {
    delete out;
    out = nullptr;
  }
  return status;
}

// The id and the name by which a record of type in env is known, whichever of the two it was
// loaded by: the name (when not null) and the id the resource table gives it, or the id and its
// name there. What the table does not know stays as asked (the name then empty).
struct CRecordSelf {
  long id;
  char name[33];
};
QELCORVIX_API CRecordSelf CorvixRecordSelf_(CResourceEnv& env, const char* type, long id, const char* name);

class QELCORVIX_API CCanvasRecord {
 public:
  explicit CCanvasRecord(CResourceEnv& env);
  CCanvasRecord(const CCanvasRecord&) = delete;
  CCanvasRecord& operator=(const CCanvasRecord&) = delete;
  ~CCanvasRecord();

  // Loads and holds the record of that type by name (when not null) or by identity; 0, or the
  // status of the step that failed: the subscriber and the subscription answer the
  // environment's status, the hold the block's.
  long Load(const char* type, long id, const char* name, CSmStorageProc storage, unsigned long size);
  // Whether the subscription succeeded (a failure before it means the record was not found).
  unsigned char Subscribed() const { return subscribed; }
  const unsigned char* Bytes() const;

 private:
  CResourceEnv& env;
  CSubscriber block;
  unsigned char subscribed = 0;
  unsigned char held = 0;
};
