/*
 * Carries out the steps of shared loading that are the same for every object kind, and counts the
 * users of shared objects. It checks the environment, finds a resource through the environment and
 * its companions, and searches or adds to the holding environment's shared table. Releasing the
 * last user deletes the object. Lookup and record are separate calls, so the template loader
 * records only an object that it has itself created and subscribed after a lookup missed. The
 * scans here keep the table held through a CHolder while they read rows.
 */
#include "core/runtime/resources/SharedRes.h"

#include <cstring>

#include "core/application/Appl.h"

long CorvixSharedEnv_(CSpoolSys* system, CResourceEnv*& env) {
  env = nullptr;
  if (!system) return kErrInvalidParameter;
  // The kind is checked before the static_cast below, because the cast is only sound for a system
  // that reports the resource-environment kind.
  if (system->Identify() != CSpoolSys::kSysResourceEnv) return kErrUnexpectedType;
  CResourceEnv* resources = static_cast<CResourceEnv*>(system);
  if (!resources->IsValid()) return kErrInvalidParameter;
  env = resources;
  return kErrNone;
}

long CorvixSharedLocate_(CResourceEnv* env, const CResRef& reference, CResRef& resolved, CResourceEnv*& holding) {
  holding = nullptr;
  CResRef local(reference);
  // Clearing CanBeGlobal keeps this search to the environment and its companions. The loader tries
  // the application's environment itself, after kErrNotFound.
  local.SetCanBeGlobal(0);
  unsigned char found;
  if (local.ByName()) {
    found = env->NameToIdentityReC(local, holding);
  } else {
    CResEntry row;
    found = env->GetResEntryReC(local, row, holding);
  }
  // kErrNotFound passes through unchanged so that the loader can recognise it and fall back to the
  // global environment; any other result goes through CorvixError_.
  if (!found) return env->ResResult() == kErrNotFound ? kErrNotFound : CorvixError_(env->ResResult());
  // Built from local's type and identity after the search, with 0 as the third argument. A name
  // request and an identity request for the same resource then match the same shared row.
  resolved = CResRef(local.Type(), local.Identity(), 0);
  return kErrNone;
}

long CorvixSharedLookup_(CResourceEnv* holding, const CResRef& resolved, CSubscriber*& found) {
  found = nullptr;
  CSpoolDynTable<CSharedEntry>* table = holding->SharedResTable();
  if (!table) return kErrInvalidParameter;
  // Held for reading only. SetChanged is raised only when a user is added, so a search that finds
  // nothing leaves the table unmarked.
  CHolder holder(table, 0, 0, nullptr, 1);
  if (!holder.IsHeld()) return CorvixError_(table->SmResult());
  for (unsigned long i = 0; i < table->Used(); ++i) {
    CSharedEntry* row = table->Entry(i);
    CSubscriber* object = row->Subscriber();
    // A row whose subscriber is null or unlinked can never match.
    if (!object || !object->HasResourceLink()) continue;
    const CResRef& linked = object->ResourceRef();
    // Rows match by the subscriber's linked resource (same identity and equal type string), not by
    // pointer.
    if (linked.Identity() == resolved.Identity() && std::strcmp(linked.Type(), resolved.Type()) == 0) {
      row->AddUser();
      holder.SetChanged(1);
      found = object;
      return kErrNone;
    }
  }
  // No match still answers kErrNone with found null; the caller tells the two cases apart by
  // found.
  return kErrNone;
}

long CorvixSharedRecord_(CResourceEnv* holding, CSubscriber* object, CSpoolSys* requested) {
  CSpoolDynTable<CSharedEntry>* table = holding->SharedResTable();
  CSharedEntry row(object, 1);
  // On failure the object is left untouched and the caller deletes it.
  if (!table || !table->InsertEntries(&row, 1)) return kErrExpansion;
  object->SetReadOnly(1);
  object->SetSystemLog(requested);
  return kErrNone;
}

CResourceEnv* CorvixSharedGlobalEnv_(const CResourceEnv* requested, const CResourceEnv* holding) {
  CResourceEnv* global = CAppl::Appl() ? CAppl::Appl()->ResEnv() : nullptr;
  // Null when there is no application, or when its environment was already searched; this also
  // stops the loader's recursion.
  if (!global || global == requested || global == holding) return nullptr;
  return global;
}

long GetSharedSubscriber_(CSubscriber*& out, const CSuCreation& creation, const CSuParms& parms) {
  return GetSharedObject_<CSubscriber, CSuCreation, CSuParms>(out, creation, parms);
}

long CorvixSharedAddUser_(CSubscriber* object) {
  if (!object) return kErrInvalidParameter;
  CResourceEnv* env = nullptr;
  long status = CorvixSharedEnv_(object->SystemPhy(), env);
  if (status) return status;
  CSpoolDynTable<CSharedEntry>* table = env->SharedResTable();
  if (!table) return kErrInvalidParameter;
  // Held for change, because the user count is part of the stored row.
  CHolder holder(table, 1, 0, nullptr, 1);
  if (!holder.IsHeld()) return CorvixError_(table->SmResult());
  for (unsigned long index = 0; index < table->Used(); ++index) {
    if (table->Entry(index)->Subscriber() == object) {
      table->Entry(index)->AddUser();
      return kErrNone;
    }
  }
  return kErrNotFound;
}

long ReleaseSharedSubscriber_(CSubscriber*& object) {
  if (!object) return kErrInvalidParameter;
  CResourceEnv* env = nullptr;
  long status = CorvixSharedEnv_(object->SystemPhy(), env);
  if (status) return status;
  CSpoolDynTable<CSharedEntry>* table = env->SharedResTable();
  if (!table) return kErrInvalidParameter;
  unsigned char lastUser = 0;
  {
    CHolder holder(table, 1, 0, nullptr, 1);
    if (!holder.IsHeld()) return CorvixError_(table->SmResult());
    if (table->Used() == 0) return kErrNotFound;
    unsigned long index = 0;
    while (index < table->Used() && table->Entry(index)->Subscriber() != object) ++index;
    // index reaches Used only when no row names the object.
    if (index == table->Used()) return kErrNotFound;
    CSharedEntry* row = table->Entry(index);
    if (row->Users() > 1) {
      row->RemoveUser();
    } else {
      // The row is removed while the table is held, but the object is deleted only after the
      // holder's scope has closed.
      lastUser = 1;
      table->RemoveEntries(index, 1);
    }
  }
  if (lastUser) delete object;
  // Cleared even when other users remain, so this caller's pointer is no longer usable.
  object = nullptr;
  return kErrNone;
}
