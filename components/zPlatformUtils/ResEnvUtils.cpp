/*
 * Implements zCResEnvUtils. The three openers share Prepare, which deletes the old environment and
 * resolves the name with one CAppl resolver, and then Open, which builds the environment and
 * deletes it again when it is invalid. AddResource gets the block's reference ready (a name
 * becomes an identity), adds the entry, moves the block into env with purging turned off,
 * subscribes and writes it, then moves it back to its home system. LoadResource subscribes a block
 * to a resource and, with detach, rebinds it into the application's spool environment.
 */
#include "components/zPlatformUtils/ResEnvUtils.h"

#include <cstdio>

#include "core/application/Appl.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/Subscriber.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {

// Deletes the environment env points to and resolves path with one of the application's
// resolvers.
long Prepare(CResourceEnv*& env, long (CAppl::*resolve)(char* const, CFileSp&), char* path, CFileSp& fsp) {
  // The environment is deleted before resolving, so a failed resolve leaves env null.
  delete env;
  env = nullptr;
  CAppl* appl = CAppl::Appl();
  if (!appl) return kErrUnexpectedStatus;
  return (appl->*resolve)(path, fsp);
}

// Holds the block once so that contents that were purged come back before it changes system.
long KeepContents(CSubscriber* block) {
  // A block that does not subscribe has no contents to bring back.
  if (!block->DoesSubscribe()) return 0;
  if (!block->Hold()) return kErrOutOfMemory;
  block->Release(0, 0);
  return 0;
}

}  // namespace

long zCResEnvUtils::Open(CResourceEnv*& env, const CFileSp& fsp, CFile::EPermission permission) {
  env = new CResourceEnv(fsp, permission, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                         CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 1, CSpoolSys::MRCFProc,
                         CSpoolSys::kDefaultPriority, 0);
  if (!env) return kErrOutOfMemory;
  if (env->IsValid()) return 0;
  long status = CorvixError_(env->ResResult());
  delete env;
  env = nullptr;
  return status;
}

long zCResEnvUtils::Create(CResourceEnv*& env, char* const folder, char* const name, CFile::EPermission permission) {
  char joined[CFileSp::kPathSize];
  // A null folder or name counts as empty. snprintf answers the full length, so a length equal to
  // or above the buffer size means the path was cut off.
  int length = std::snprintf(joined, sizeof joined, "%s%s", folder ? folder : "", name ? name : "");
  // env is deleted even when the path is too long, so every failure leaves env null.
  delete env;
  env = nullptr;
  if (length < 0 || length >= (int)sizeof joined) return kErrTooManyEntries;
  CFileSp fsp;
  long status = Prepare(env, &CAppl::ResolveApplRelative, joined, fsp);
  return status ? status : Open(env, fsp, permission);
}

long zCResEnvUtils::CreateVexaOS(CResourceEnv*& env, char* const name, CFile::EPermission permission) {
  CFileSp fsp;
  long status = Prepare(env, &CAppl::ResolveVexaOSRelative, name, fsp);
  return status ? status : Open(env, fsp, permission);
}

long zCResEnvUtils::CreateData(CResourceEnv*& env, char* const name, CFile::EPermission permission) {
  CFileSp fsp;
  long status = Prepare(env, &CAppl::ResolveDataRelative, name, fsp);
  return status ? status : Open(env, fsp, permission);
}

long zCResEnvUtils::AddResource(CResourceEnv* env, CSubscriber* block, const CSuParms& parms, unsigned char replace) {
  if (!env || !block) return kErrNotFound;
  CResRef ref = parms.Reference();
  // A named reference gets the identity of its existing resource. An unknown name gets a fresh
  // identity, and any other lookup error fails.
  if (ref.ByName() && !env->NameToIdentity(ref)) {
    if (env->ResResult() != kErrNotFound) return CorvixError_(env->ResResult());
    if (!env->UniqueIdentity(ref)) return CorvixError_(env->ResResult());
  }
  unsigned char duplicate = 0;
  if (!env->AddResEntry(ref)) {
    long status = env->ResResult();
    // A duplicate is accepted only with replace, and it then makes a failed move answer
    // kErrDuplicated.
    if (status != kErrDuplicated || !replace) return CorvixError_(status);
    duplicate = 1;
  }
  // The home system and the subscription state are taken before the move, so the block can be
  // returned as it was.
  CSpoolSys* home = block->SystemPhy();
  unsigned char subscribed = block->DoesSubscribe();
  long status = KeepContents(block);
  if (status) return status;
  unsigned char purgeDisabled = block->PurgeDisabled();
  // Purging stays off from here until the block is home, and the previous setting is restored on
  // both paths.
  block->SetPurgeDisabled(1);
  if (!block->MoveToSystem(env, 1)) {
    block->SetPurgeDisabled(purgeDisabled);
    return duplicate ? kErrDuplicated : kErrGeneric;
  }
  // A copy carries the resolved reference, so the caller's parms are not changed.
  CSuParms stored(parms);
  stored.SetReference(ref);
  if (!block->Subscribe(stored)) {
    status = CorvixError_(env->ResResult());
  } else if (!block->Hold()) {
    status = kErrOutOfMemory;
  } else if (!block->Release(1, 1)) {
    status = CorvixError_(env->ResResult());
  }
  // Back home, as an anonymous block of that system when it subscribed there before.
  if (block->MoveToSystem(home, 1) && subscribed && block->Subscribe(CSuParms()) && block->Hold()) {
    block->Release(1, 0);
  }
  block->SetPurgeDisabled(purgeDisabled);
  return status;
}

long zCResEnvUtils::LoadResource(CResourceEnv* env, CSubscriber& block, CSuParms& parms, unsigned char detach) {
  if (!env) return kErrNotFound;
  // The move's result is not checked, and only a failed subscribe is reported.
  block.MoveToSystem(env, 1);
  if (!block.Subscribe(parms)) return CorvixError_(env->ResResult());
  if (!detach) return 0;
  CAppl* appl = CAppl::Appl();
  if (!appl || !block.Hold()) return CorvixError_(block.SmResult());
  block.Release(0, 0);
  block.SetPurgeDisabled(1);
  bool done = block.Unsubscribe();
  block.SetReadOnly(0);
  parms.SetRestore(0);
  // The block is unsubscribed from the file, made writable, moved into the application's spool
  // environment and subscribed again with parms. The first failing step makes the answer the
  // block's own result.
  done = done && block.MoveToSystem(appl->SpoolEnv(), 1) && block.Subscribe(parms) && block.Hold();
  if (done) done = block.Release(1, 0);
  block.SetPurgeDisabled(0);
  return done ? 0 : CorvixError_(block.SmResult());
}
