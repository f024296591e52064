#pragma once
// The resource records of the element kinds (first used by the colour element, shared by every
// kind of this folder): fixed-size big-endian records with a four-character kind and "0100".
//  CKindRecord:  loads and holds the kind record of the same identity or name as an element; a
//                missing record is not an error.
//  CKindRecordRef: one resource a record names (given, by name, or the record's own reference).
// Names in records are outside input: they are copied bounded (32 bytes, terminator added).
#include <cstdint>
#include <cstring>

#include "core/application/canvas/CanvasRecord.h"
#include "core/runtime/memory/CallForward.h"
#include "elements/element/ElRegistry.h"
#include "elements/element/Element.h"
#include "elements/qelcorvixui_export.h"

class CResourceEnv;

struct QELCORVIXUI_API CKindRecordRef {
  unsigned char present;
  unsigned char byName;
  long id;
  char name[33];

  const char* Name() const { return byName ? name : nullptr; }
};

class QELCORVIXUI_API CKindRecord {
 public:
  // The record is looked up by name when name is given, else by identity.
  CKindRecord(CResourceEnv& env, long id, const char* name);
  CKindRecord(const CKindRecord&) = delete;
  CKindRecord& operator=(const CKindRecord&) = delete;

  // 0 when held; 0 and Missing() when the environment has no such record; otherwise the
  // status of the step that failed.
  long Load(const char* type, CSmStorageProc storage, unsigned long size);
  unsigned char Missing() const { return missing; }
  const unsigned char* Bytes() const { return record.Bytes(); }

  long Long(unsigned long offset) const;
  unsigned long Flags(unsigned long offset) const { return (unsigned long)Long(offset); }
  float Float(unsigned long offset) const;
  // A text field of size bytes into out (size + 1 bytes).
  void Text(unsigned long offset, unsigned long size, char* out) const;
  // A resource named by the record: bits present, byName and same (the record's own identity
  // when it was found by identity, its name when it was found by name); else the identity at
  // idOffset and the 32-byte name at nameOffset.
  CKindRecordRef Reference(unsigned long flags, unsigned presentBit, unsigned byNameBit, unsigned sameBit,
                           unsigned long idOffset, unsigned long nameOffset) const;

 private:
  CResourceEnv& env;
  CCanvasRecord record;
  long id;
  char name[33];
  unsigned char missing;
};

// Runs the procedure text that ref names with {Class 0, Value 0, the element, env, 0, 0}.
QELCORVIXUI_API long ElCallRecordProc(CResourceEnv& env, const CKindRecordRef& ref, CElement* element);

// The body of every kind's RegistryP: answers a construction request for the kind (compared on
// 15 characters) with the creation procedure by name or by identity; 1 when handled.
template <class TKind>
long ElKindRegistryP(const char* kind, const CCFEntryParms* message) {
  if (!message || message->Class() != 0 || message->Value() != 0) return 0;
  CConstructR* request = reinterpret_cast<CConstructR*>(message->Par0());
  if (!request || !request->kind || std::strncmp(request->kind, kind, 15) != 0) return 0;
  TKind* element = nullptr;
  request->result = request->byName ? TKind::CreateFromRes(element, *request->environment, request->name)
                                    : TKind::CreateFromRes(element, *request->environment, request->id);
  request->element = element;
  return 1;
}

// The body of every kind's CreateFromRes: a new hidden element of the kind set up from env.
template <class TKind>
long ElKindCreateFromRes(TKind*& element, CResourceEnv& env, long id, const char* name) {
  element = new TKind(CElemCreate());
  if (!element) return 9;
  if (!element->IsValid()) {
    delete element;
    element = nullptr;
    return 13;
  }
  long status = element->SetupFromRes(env, id, name);
  if (status) {
    delete element;
    element = nullptr;
  }
  return status;
}

// The creation and registration statics that every kind defines the same way.
#define QELV_KIND_REGISTRATION(Kind, type)                                                         \
  long Kind::CreateFromRes(Kind*& element, CResourceEnv& env, long id) {                          \
    return ElKindCreateFromRes(element, env, id, nullptr);                                         \
  }                                                                                                \
  long Kind::CreateFromRes(Kind*& element, CResourceEnv& env, const char* name) {                 \
    return ElKindCreateFromRes(element, env, 0, name);                                             \
  }                                                                                                \
  long Kind::RegistryP(intptr_t, const CCFEntryParms* message, CCFEntryData*) {                   \
    return ElKindRegistryP<Kind>(type, message);                                                   \
  }                                                                                                \
  unsigned char Kind::Initialize() {                                                               \
    return CCorvixUI::ElRegistry().SubscribeToERCF(reinterpret_cast<intptr_t>(type), RegistryP);   \
  }                                                                                                \
  unsigned char Kind::Terminate() {                                                                \
    CCorvixUI::ElRegistry().RemoveFromERCF(reinterpret_cast<intptr_t>(type));                      \
    return 1;                                                                                      \
  }

// The typed FindByPathName of a kind: kErrUnexpectedType when the path names another kind.
template <class TKind>
long ElFindKind(CElement* from, const char* path, TKind*& found) {
  CElement* element = nullptr;
  found = nullptr;
  long status = from->CElement::FindByPathName(path, element);
  if (status) return status;
  found = dynamic_cast<TKind*>(element);
  return found ? 0 : 14;
}
