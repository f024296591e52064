#include "hostplugin/QelvHub/zCPSAppl.h"

#include <float.h>

#include <cstdio>
#include <cstring>

#include "components/zCComponent/zCComponent.h"
#include "core/application/IntlSupport.h"
#include "core/runtime/files/File.h"
#include "core/runtime/memory/MemPool.h"
#include "core/runtime/status/CorvixStatus.h"
#include "hostplugin/QelvHub/zCCompLoader.h"
#include "hostplugin/zPSUtils/zCPSFilter.h"

const char zCPSAppl::kApplName[] = "QELV";
const char zCPSAppl::kScratchNameFormat[] = "qelx%ld";
zCCompLoader* zCPSAppl::loader = nullptr;
zCComponent* zCPSAppl::effect = nullptr;

namespace {
const char kPrefsFolder[] = "|prefs|";
const unsigned long kObjectPoolSize = 0x100000;
const unsigned long kSpObjectPoolSize = 0x10000;
const long kScratchNameStep = 3;
const long kScratchNameLimit = 100;
const unsigned int kFpMask = _MCW_EM | _MCW_IC;
// A folder given instead of "|prefs|" (SetPrefsFolder); empty when none.
char prefsFolderForTests[zCPSAppl::kPrefsFolderSize] = "";

const char* PrefsFolderText() { return prefsFolderForTests[0] ? prefsFolderForTests : kPrefsFolder; }
}  // namespace

unsigned char zCPSAppl::SetPrefsFolder(const char* folder) {
  if (!folder) folder = "";
  if (std::strlen(folder) >= sizeof prefsFolderForTests) return 0;  // cut, it would name another folder
  std::snprintf(prefsFolderForTests, sizeof prefsFolderForTests, "%s", folder);
  return 1;
}

zCPSAppl::zCPSAppl(const CPlatformParms& parms) : CPlatform(parms, 0) {
  std::snprintf(prefsFolder, sizeof prefsFolder, "%s", PrefsFolderText());
}

zCPSAppl::~zCPSAppl() {}

unsigned char zCPSAppl::CreatePSAppl(zCPSAppl*& application, HINSTANCE instance) {
  application = nullptr;
  CPlatformParms parms(kApplName, kObjectPoolSize, kSpObjectPoolSize, (unsigned long)CMemPool::BufferSpace(),
                       instance, reinterpret_cast<HWND>(zCPSFilter::GetOwnerWindow()), 0, 0);
  zCPSAppl* made = new zCPSAppl(parms);
  if (!made) return 0;
  if (!made->IsValid() || !made->Initialize(parms)) {
    delete made;
    return 0;
  }
  application = made;
  return 1;
}

// Like the core's run, but without the remembered scratch location and the starting and
// finishing extras, and with a loop only when the run shows its dialog.
void zCPSAppl::Run() {
  unsigned int savedFp = _controlfp(0, 0);
  running = 1;
  CIntlSupport::Initialize();
  CreateEnvironments(nullptr, nullptr, nullptr);
  if (running) CreateCover();
  if (running) SetupResEnv(nullptr);
  if (running) SetupCodeFragments(nullptr);
  if (running) RunBegin();
  if (zCPSFilter::UseUI()) {
    inRunningLoop = 1;
    while (running) RunningLoop();
    inRunningLoop = 0;
  } else {
    running = 0;
  }
  RunEnd();
  ReleaseCodeFragments();
  ReleaseResEnv();
  DestroyCover();
  DestroyEnvironments();
  CIntlSupport::Terminate();
  _clearfp();
  _controlfp(savedFp & kFpMask, kFpMask);
}

// A name is taken only when its file could be made exclusively, so that a scratch file of
// another running copy is never touched; the empty file is removed again for the core to create.
long zCPSAppl::FindScratchSpec(const char* folder, CFileSp& out) {
  for (long n = 0; n < kScratchNameLimit; n += kScratchNameStep) {
    char name[32];
    std::snprintf(name, sizeof name, kScratchNameFormat, n);
    char path[CFileSp::kPathSize];
    int written = std::snprintf(path, sizeof path, "%s%s.tmp", folder, name);
    if (written < 0 || (size_t)written >= sizeof path) return kErrTooManyEntries;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    CloseHandle(file);
    DeleteFileA(path);
    return out.Set(path, 0, 0);
  }
  return kErrInUse;
}

void zCPSAppl::CreateEnvironments(const CFileSp*, const CFileSp*, const CFileSp*) {
  CFileSp temporary;
  CFileSp scratch;
  long status = CFileSp::MakeTemporarySpec(temporary);
  if (status == 0) {
    char folder[CFileSp::kPathSize];
    std::memcpy(folder, temporary.Path(), sizeof folder);
    char* lastSeparator = std::strrchr(folder, '\\');
    if (lastSeparator) lastSeparator[1] = 0;
    // Every name of the series in use: the core's own fresh name serves.
    if (FindScratchSpec(folder, scratch) != 0) scratch = temporary;
  }
  CAppl::CreateEnvironments(status == 0 ? &scratch : nullptr, status == 0 ? &scratch : nullptr,
                            status == 0 ? &scratch : nullptr);
}

void zCPSAppl::RunBegin() {
  std::snprintf(prefsFolder, sizeof prefsFolder, "%s", PrefsFolderText());
  ResetPrefsOnShift();
  long status = BeginComponents();
  if (status == 0) return;
  Tell(status);
  Stop();
}

long zCPSAppl::BeginComponents() {
  VRect selection;
  long status = zCPSFilter::GetDocArea(&selection, nullptr);
  if (status) return status;
  if (selection.right - selection.left < 2 || selection.bottom - selection.top < 2) {
    zCPSFilter::SetResult(1);
    return kErrInvalidSize;
  }
  status = zCComponent::Initialize();
  frameworkStarted = 1;
  if (status) return status;
  zCComponent* made = nullptr;
  status = zCComponent::CreateComponent(kCompLoaderClass, kCompLoaderClass, made);
  if (status == 0 && !made) status = kErrNotFound;
  if (status) return status;
  loader = static_cast<zCCompLoader*>(made);
  loader->AddUser();
  if (effect) {
    zCSharedBase::Delete(effect);
    effect = nullptr;
  }
  loader->zCompLoaderUnloadAll();
  zEClass cls = 0;
  long type = 0;
  status = loader->zCompLoaderLoadPlugin(zCComponent::ComponentPDPath(), zCPSFilter::GetEntryName(), cls, type);
  if (status) return status;
  made = nullptr;
  status = zCComponent::CreateComponent(cls, type, made);
  if (status == 0 && !made) status = kErrNotFound;
  if (status) return status;
  effect = made;
  effect->AddUser();
  return kErrNone;
}

// The filter system holds effects whose code lives in the modules: it ends while they are still
// loaded, before the loader unloads them.
void zCPSAppl::ReleaseComponents() {
  if (effect) zCSharedBase::Delete(effect);
  effect = nullptr;
  char* scratch = nullptr;
  if (frameworkStarted) zCComponent::SendMessageToTarget(zCCompMsg(kMsgTerm, kFilterSysClass, kFilterSysClass), scratch);
  if (loader) {
    loader->zCompLoaderUnloadAll();
    zCSharedBase::Delete(loader);
  }
  loader = nullptr;
}

void zCPSAppl::RunEnd() {
  ReleaseComponents();
  // Only a framework that this run started is ended: a run that failed before must not end the
  // framework of the next one.
  if (frameworkStarted) zCComponent::Terminate();
  frameworkStarted = 0;
}

void zCPSAppl::ResetPrefsOnShift() {
  if (!ShiftDown()) return;
  CFileSp file;
  if (ResolvePersEnv_(file) == 0) CFile(file).Delete(0);
}

long zCPSAppl::ResolvePersRelative(char* const path, CFileSp& out) { return ResolveApplRel_(path, prefsFolder, out); }

// The core's heartbeat, and a pause while the application is in the background.
void zCPSAppl::Heartbeat(unsigned char dispatch, unsigned char pointer, unsigned char asq) {
  CPlatform::Heartbeat(dispatch, pointer, asq);
  if (!IsFrontProcess() || Minimized()) Sleep(1);
}
