#include "filtershell/system/zCPSFilterSys.h"

#include <windows.h>

#include <cstring>
#include <initializer_list>

#include "core/application/Progress.h"
#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/host/zCGridCPSImage.h"
#include "filtershell/system/zCEffectImports.h"
#include "filtershell/system/zCPSEffect.h"
#include "hostplugin/zPSUtils/zCPSFilter.h"

namespace {
unsigned long SystemTicks() { return (unsigned long)((unsigned long long)timeGetTime() * 3 / 50); }

zCPSFilterSys::CTickSource tickSource = SystemTicks;
zTOneInstance<zCPSFilterSys> one;

const unsigned long kProgressLevels = 8;

zCComponent::zCRegistrar registrar(kFilterSysClass, kFilterSysClass, zCPSFilterSys::PSFilterSysClassProc);

// The three images of one apply, each with one user while it lasts.
struct SApplyParms {
  zCGridCPSImage* source = nullptr;
  zCGridCPSImage* destination = nullptr;
  zCGridCPSImage* mask = nullptr;

  long Make() {
    source = new zCGridCPSImage(zCGridCPSImage::kSource);
    destination = new zCGridCPSImage(zCGridCPSImage::kDestination);
    mask = new zCGridCPSImage(zCGridCPSImage::kMask);
    if (!source || !destination || !mask) return kErrOutOfMemory;
    source->AddUser();
    destination->AddUser();
    mask->AddUser();
    return kErrNone;
  }
  ~SApplyParms() {
    for (zCGridCPSImage* parm : {source, destination, mask}) {
      if (!parm) continue;
      if (parm->CanDestroy()) delete parm;
      else zCSharedBase::Delete(parm);
    }
  }
};

// The progress stack exists only while the UI library runs; an apply without a dialog starts it
// for its own time, so that the editor's progress bar and abort test still work.
class CProgressThreadGuard {
 public:
  CProgressThreadGuard() {
    if (!CProgress::ThreadActive()) started = CProgress::InitializeDefaultThread(kProgressLevels, CDynParms(4, 4));
  }
  ~CProgressThreadGuard() {
    if (started) CProgress::TerminateDefaultThread();
  }

 private:
  unsigned char started = 0;
};

class CProgressListenerGuard {
 public:
  explicit CProgressListenerGuard(intptr_t id) : id(id) { CProgress::SubscribeToTLCF(id, zCPSFilterSys::ApplyProgressProc); }
  ~CProgressListenerGuard() { CProgress::RemoveFromTLCF(id); }

 private:
  intptr_t id;
};
}  // namespace

void zCPSFilterSys::SetTickSource(CTickSource source) { tickSource = source ? source : SystemTicks; }

zCPSFilterSys* zCPSFilterSys::Instance() { return one.Instance(); }

zCPSFilterSys::~zCPSFilterSys() {
  server.RemoveAll();
  effects.RemoveComps();
}

long zCPSFilterSys::MessageProc(zCCompMsg& message) {
  if (message.msgClass != kFilterSysClass) return 0;
  if (message.msgCode == kMsgGetAttribute) return PSFilterSysGetAttr(message);
  if (message.msgCode != kMsgSetAttribute || message.msgType != kFilterSysClass) return 0;
  if (message.msgDataType != kFilterSysClass) return kErrUnexpectedType;
  return PSFilterSysOK();
}

long zCPSFilterSys::PSFilterSysGetAttr(zCCompMsg& message) {
  switch (message.msgType) {
    case kAttrEffectList:
      if (message.msgDataType != kAttrEffectList) return kErrUnexpectedType;
      message.msgData = reinterpret_cast<intptr_t>(&effects);
      return kErrNone;
    case kParmServerClass:
      if (message.msgDataType != kParmServerClass) return kErrUnexpectedType;
      message.msgData = reinterpret_cast<intptr_t>(&server);
      return kErrNone;
    case kFilterSysClass:
      if (message.msgDataType != kFilterSysClass) return kErrUnexpectedType;
      return PSFilterSysRestoreFromHost();
    default:
      return 0;
  }
}

long zCPSFilterSys::PSFilterSysRestoreFromHost() {
  HostHandle handle = zCPSFilter::GetParmHandle(0);
  if (!handle) return kErrNone;
  if (!zCPSFilter::HandleProcsUsable(nullptr)) return kErrNotFound;
  HandleProcs& procs = *zCPSFilter::HandleProcs_();
  int32_t size = procs.getSizeProc(handle);
  if (size <= 0) return kErrNone;
  char* text = procs.lockProc(handle, 0);
  if (!text) return kErrOutOfMemory;
  long status = RestoreList(text, (unsigned long)size, effects);
  procs.unlockProc(handle);
  return status;
}

// A save that failed leaves the editor without repeat parameters: that is a failure too.
long zCPSFilterSys::PSFilterSysOK() {
  zCPSFilter::SetResult(0);
  long status = PSFilterSysSaveToHost();
  if (status) {
    zCPSFilter::SetResult(1);
    return status;
  }
  if (effects.Count() == 0) return kErrNone;
  status = PSFilterSysApplyEffects();
  // A cancel is the user's choice, not a failure: the editor hears its own cancel answer.
  if (status == kErrCancelled) zCPSFilter::SetResult(kHostUserCanceled);
  else if (status) zCPSFilter::SetResult(1);
  return status;
}

long zCPSFilterSys::AppendBlockToHandle(HostHandle& handle, int32_t& total, const zCMem& block) {
  HandleProcs& procs = *zCPSFilter::HandleProcs_();
  int32_t size = (int32_t)block.Size();
  if (!handle) {
    handle = procs.newProc(size);
    if (!handle) return kErrOutOfMemory;
  } else if (procs.setSizeProc(handle, total + size) != 0) {
    return kErrOutOfMemory;
  }
  char* bytes = procs.lockProc(handle, 0);
  if (!bytes) return kErrOutOfMemory;
  std::memcpy(bytes + total, block.GetMem(), (size_t)size);
  procs.unlockProc(handle);
  total += size;
  return kErrNone;
}

long zCPSFilterSys::PSFilterSysSaveToHost() {
  if (effects.Count() == 0) return kErrNone;
  if (!zCPSFilter::HandleProcsUsable(nullptr)) return kErrNotFound;
  HandleProcs& procs = *zCPSFilter::HandleProcs_();
  zCMem scratch;
  HostHandle handle = nullptr;
  int32_t total = 0;
  long status = kErrNone;
  for (unsigned long i = 0; i < effects.Count() && status == kErrNone; ++i) {
    zCComponent* effect = effects.GetTypedEntry(kEffectClass, i);
    if (!effect) continue;
    zCMem block;
    if (!block.AppendFromCString(CompBeginSection())) status = kErrOutOfMemory;
    if (status == kErrNone) status = effect->SaveToAttrString(block, scratch);
    if (status == kErrNone && !block.AppendFromCString(CompEndSection())) status = kErrOutOfMemory;
    if (status == kErrNone && block.Size()) status = AppendBlockToHandle(handle, total, block);
  }
  if (status) {
    if (handle) procs.disposeProc(handle);
    return status;
  }
  if (!handle) return kErrNone;
  // The previous parameters are replaced; the editor keeps the new handle.
  HostHandle previous = zCPSFilter::ParmHandle();
  zCPSFilter::SetParmHandle(handle);
  if (previous && previous != handle) procs.disposeProc(previous);
  return kErrNone;
}

long zCPSFilterSys::PSFilterSysApplyEffects() {
  SApplyParms parms;
  long status = parms.Make();
  if (status) return status;
  if (zCPSFilter::HasMask()) {
    status = server.AddParm(parms.mask, zCEffect::MainMaskImageName(), "");
    if (status) return status;
  }
  CProgressThreadGuard thread;
  status = ApplyList(parms.destination, parms.source);
  server.RemoveAll();
  // The paced reports may have skipped the last steps: the editor's bar ends full.
  if (status == kErrNone) zCPSFilter::UpdateProgress(kProgressScale, kProgressScale);
  return status;
}

long zCPSFilterSys::ApplyList(zCGridParm* destination, zCGridParm* source) {
  CProgress level(effects.Count(), nullptr, 1);
  CProgressListenerGuard listener(reinterpret_cast<intptr_t>(this));
  long status = kErrNone;
  for (unsigned long i = 0; i < effects.Count(); ++i) {
    if (!effects[i]) return kErrNotFound;
    zCPSEffect* effect = static_cast<zCPSEffect*>(effects.GetTypedEntry(kEffectClass, i));
    if (!effect) continue;
    status = effect->ApplyEffect(destination, source, &server);
    if (status == kErrNothingDone) status = kErrNone;
    if (status) return status;
    // An abort seen here comes after the effect finished its work: the next effect hears it.
    level.Advance(nullptr, 1);
  }
  return status;
}

// The abort test is asked at every step an effect reports (a strip, say), so that a cancel is
// heard however short the run; it comes before the position, so a cancelled run never shows a
// step it did not keep. The position itself is paced.
long zCPSFilterSys::ApplyProgressProc(intptr_t, const CCFEntryParms* parms, CCFEntryData* data) {
  if (!parms || parms->Value() != CProgress::kAdvanced) return 0;
  if (zCPSFilter::TestAbort()) return kErrCancelled;
  unsigned long now = tickSource();
  unsigned long last = data ? (unsigned long)data->Data0() : 0;
  if (now - last <= (unsigned long)kProgressTicks) return 0;
  const CProgress* outermost = CProgress::Get(0);
  float position = outermost ? outermost->Position() : 0.0f;
  zCPSFilter::UpdateProgress((long)(position * (float)kProgressScale), kProgressScale);
  if (data) data->SetData0((intptr_t)now);
  return 0;
}

long zCPSFilterSys::PSFilterSysClassProc(const zCCompMsg& message, char*& result) {
  return one.ClassProc(message, result, kFilterSysClass, "zCPSFilterSys");
}

extern "C" ZCPSFILTERSYS_API long* GETTYPEPROC(long* cls, long* type) {
  *cls = kFilterSysClass;
  *type = kFilterSysClass;
  return cls;
}
