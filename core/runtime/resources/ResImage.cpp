#include "core/runtime/resources/ResImage.h"

#include "core/application/Appl.h"
#include "core/runtime/resources/SharedRes.h"

namespace {

// A valid resource environment that shares its pool with the application's spool environment.
long CheckLocalEnv(CSpoolSys* system) {
  if (!system) return kErrUnexpectedStatus;
  if (system->Identify() != CSpoolSys::kSysResourceEnv) return kErrUnexpectedType;
  if (!static_cast<CResourceEnv*>(system)->IsValid()) return kErrUnexpectedStatus;
  CSpoolEnv* spool = CAppl::Appl() ? CAppl::Appl()->SpoolEnv() : nullptr;
  if (!spool || spool->Pool() != system->Pool()) return kErrInvalidParameter;
  return kErrNone;
}

// A new image of the creation record subscribed with the parameters; the environment's status
// when the subscription fails.
long NewSubscribedImage(CImage*& out, const CImCreation& creation, const CImParms& parms, CResourceEnv* env) {
  out = nullptr;
  CImage* image = new CImage(creation);
  if (!image) return kErrOutOfMemory;
  if (!image->IsValid()) {
    delete image;
    return kErrFailedCreation;
  }
  if (!image->Subscribe(parms)) {
    long status = CorvixError_(env->ResResult());
    delete image;
    return status;
  }
  out = image;
  return kErrNone;
}

// Reads the pixels, then moves the image out of its resource into the application's spool
// environment, where it is written to the scratch file when purged.
long MakeLocal(CImage* image) {
  {
    CHolder reading(image, 0, 0, nullptr, 1);
    if (!reading.IsHeld()) return CorvixError_(image->SmResult());
  }
  image->SetPurgeDisabled(1);
  unsigned char done = image->Unsubscribe();
  image->SetReadOnly(0);
  CSpoolEnv* spool = CAppl::Appl()->SpoolEnv();
  if (done) done = image->MoveToSystem(spool, 1);
  if (done) done = image->Subscribe(CImParms(0, CImResRef(0l, 1)));
  if (done) {
    CHolder changed(image, 1, 0, nullptr, 1);
    done = changed.IsHeld();
  }
  image->SetPurgeDisabled(0);
  return done ? kErrNone : CorvixError_(image->SmResult());
}

}  // namespace

long GetSharedImage_(CImage*& out, const CImCreation& creation, const CImParms& parms) {
  return GetSharedObject_<CImage, CImCreation, CImParms>(out, creation, parms);
}

long NewResImage_(CImage*& out, const CImCreation& creation, const CImParms& parms) {
  out = nullptr;
  CResourceEnv* env = nullptr;
  long status = CorvixSharedEnv_(creation.System(), env);
  if (status) return status;
  return NewSubscribedImage(out, creation, parms, env);
}

long GetLocalImage_(CImage*& out, const CImCreation& creation, const CImParms& parms) {
  out = nullptr;
  long status = CheckLocalEnv(creation.System());
  if (status) return status;
  CImage* image = nullptr;
  status = NewSubscribedImage(image, creation, parms, static_cast<CResourceEnv*>(creation.System()));
  if (status) return status;
  // The resource may have come from a companion or the application's environment.
  if (image->SystemPhy() != creation.System()) status = CheckLocalEnv(image->SystemPhy());
  if (status == kErrNone) status = MakeLocal(image);
  if (status) {
    delete image;
    return status;
  }
  out = image;
  return kErrNone;
}
