#pragma once
// Shared loading of resources: one subscriber object per resource, shared by all its users.
//
// The first request for a resource creates the object, subscribes it to the resource and records
// it with a user count in the shared-resource table of the environment that holds the resource
// (a companion first, see ResourceEnv.h); later requests answer the same object and count one
// more user; ReleaseSharedSubscriber_ counts one less and deletes the object with its last user.
// A shared object is read-only: it is never written back. A reference with CanBeGlobal set that
// the given environment lacks is looked up in the application's default resource environment.
//
// GetSharedObject_ is the loader for any object kind: a subscriber class constructed from its
// creation record (TObject(const TCreation&)), whose creation record has SetSystem and whose
// parameter record has SetReference. GetSharedSubscriber_ is its plain-subscriber form; every
// loading procedure answers a status (0 success) and leaves out null on failure.
#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/Subscriber.h"
#include "core/qelcorvix_export.h"

// The steps of the loader that do not depend on the object kind.
// The system as a valid resource environment: kErrInvalidParameter when it is missing or invalid,
// kErrUnexpectedType when it is another kind of system.
QELCORVIX_API long CorvixSharedEnv_(CSpoolSys* system, CResourceEnv*& env);
// Finds the resource, companions first: the environment that holds it and the reference resolved
// to its identity (ByName 0, CanBeGlobal 0). kErrNotFound when it is missing.
QELCORVIX_API long CorvixSharedLocate_(CResourceEnv* env, const CResRef& reference, CResRef& resolved,
                                       CResourceEnv*& holding);
// The object already shared for the resource (its user count raised by one), or null.
QELCORVIX_API long CorvixSharedLookup_(CResourceEnv* holding, const CResRef& resolved, CSubscriber*& found);
// Records a new shared object with one user; it becomes read-only and belongs logically to the
// requested environment.
QELCORVIX_API long CorvixSharedRecord_(CResourceEnv* holding, CSubscriber* object, CSpoolSys* requested);
// The application's default resource environment when it is neither of the two given ones.
QELCORVIX_API CResourceEnv* CorvixSharedGlobalEnv_(const CResourceEnv* requested, const CResourceEnv* holding);

template <class TObject, class TCreation, class TParms>
long CorvixCreateShared_(TObject*& out, const TCreation& creation, const TParms& parms, const CResRef& resolved,
                         CResourceEnv* holding, CResourceEnv* requested) {
  CSubscriber* existing = nullptr;
  long status = CorvixSharedLookup_(holding, resolved, existing);
  if (status) return status;
  if (existing) {
    out = static_cast<TObject*>(existing);
    return kErrNone;
  }
  // Made in the holding environment, so that the subscription finds the very row that was
  // resolved, also when a companion holds another resource of the same identity.
  TCreation here(creation);
  here.SetSystem(holding);
  TObject* object = new TObject(here);
  if (!object) return kErrOutOfMemory;
  if (!object->IsValid()) {
    delete object;
    return kErrFailedCreation;
  }
  TParms linked(parms);
  linked.SetReference(resolved);
  if (!object->Subscribe(linked)) {
    status = CorvixError_(holding->ResResult());
    delete object;
    return status;
  }
  status = CorvixSharedRecord_(holding, object, requested);
  if (status) {
    delete object;
    return status;
  }
  out = object;
  return kErrNone;
}

template <class TObject, class TCreation, class TParms>
long GetSharedObject_(TObject*& out, const TCreation& creation, const TParms& parms) {
  out = nullptr;
  CResourceEnv* requested = nullptr;
  long status = CorvixSharedEnv_(creation.System(), requested);
  if (status) return status;
  CResRef resolved;
  CResourceEnv* holding = nullptr;
  status = CorvixSharedLocate_(requested, parms.Reference(), resolved, holding);
  if (status == kErrNone) status = CorvixCreateShared_(out, creation, parms, resolved, holding, requested);
  if (status != kErrNotFound || !parms.Reference().CanBeGlobal()) return status;
  CResourceEnv* global = CorvixSharedGlobalEnv_(requested, holding);
  if (!global) return status;
  TCreation there(creation);
  there.SetSystem(global);
  err_ = status = GetSharedObject_(out, there, parms);
  if (status == kErrNone) out->SetSystemLog(requested);
  return status;
}

QELCORVIX_API long GetSharedSubscriber_(CSubscriber*& out, const CSuCreation& creation, const CSuParms& parms);
// One more user of an object already shared (a copy of its holder takes a user of its own);
// kErrNotFound when no shared table of its environment lists it.
QELCORVIX_API long CorvixSharedAddUser_(CSubscriber* object);
// Gives back one use of a shared object of any kind; the last one deletes it. The pointer is
// cleared on success. kErrNotFound when no shared table of its environment lists it.
QELCORVIX_API long ReleaseSharedSubscriber_(CSubscriber*& object);
