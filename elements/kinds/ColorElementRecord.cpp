/*
 * Loads the fixed-size record of an element kind and reads typed fields from it by byte offset.
 * CKindRecord keeps the identity or name the element was set up with, so Reference can hand it
 * back for a reference that names the record's own resource. Load turns an environment's not-found
 * into Missing instead of an error. ElCallRecordProc then runs a named procedure against the
 * element.
 */
#include "elements/kinds/ColorElementRecord.h"

#include "core/runtime/code/PdProc.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"

CKindRecord::CKindRecord(CResourceEnv& env, long id, const char* name)
    : env(env), record(env), id(name ? 0 : id), missing(0) {
  this->name[0] = 0;
  // Without a name, the stored name stays empty and Load passes null.
  if (name) CorvixRecordText_(reinterpret_cast<const unsigned char*>(name), 32, this->name);
}

long CKindRecord::Load(const char* type, CSmStorageProc storage, unsigned long size) {
  long status = record.Load(type, id, name[0] ? name : nullptr, storage, size);
  // The record counts as missing only when the load failed, nothing was subscribed and the
  // environment reports kErrNotFound. Every other failure is returned.
  if (status && !record.Subscribed() && env.ResResult() == kErrNotFound) {
    missing = 1;
    return 0;
  }
  return status;
}

long CKindRecord::Long(unsigned long offset) const { return CorvixGet_<long>(Bytes() + offset); }

float CKindRecord::Float(unsigned long offset) const { return CorvixGet_<float>(Bytes() + offset); }

void CKindRecord::Text(unsigned long offset, unsigned long size, char* out) const {
  CorvixRecordText_(Bytes() + offset, size, out);
}

CKindRecordRef CKindRecord::Reference(unsigned long flags, unsigned presentBit, unsigned byNameBit, unsigned sameBit,
                                      unsigned long idOffset, unsigned long nameOffset) const {
  CKindRecordRef ref;
  ref.present = (flags >> presentBit) & 1;
  ref.byName = (flags >> byNameBit) & 1;
  if ((flags >> sameBit) & 1) {
    // A record found by name has identity 0, one found by identity an empty name.
    ref.id = id;
    std::memcpy(ref.name, name, sizeof(ref.name));
  } else {
    ref.id = Long(idOffset);
    Text(nameOffset, 32, ref.name);
  }
  return ref;
}

long ElCallRecordProc(CResourceEnv& env, const CKindRecordRef& ref, CElement* element) {
  CCFEntryParms message(0, 0, reinterpret_cast<intptr_t>(element), reinterpret_cast<intptr_t>(&env), 0, 0);
  // The byName bit chooses between the name and the identity; the other one is ignored.
  return ref.byName ? CPdProc::call_(env, ref.name, &message) : CPdProc::call_(env, ref.id, &message);
}
