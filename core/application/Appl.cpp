// The application object: construction, the start-up and release steps, the loops, key
// processing and error reporting. Lists and queue: ApplLists.cpp; modality and pointer:
// ApplPointer.cpp; persistent environment and scratch location: ApplPersist.cpp; the cover:
// ApplCover.cpp.
#include "core/application/Appl.h"

#include <float.h>

#include <cstdio>
#include <cstring>

#include "core/application/IntlSupport.h"
#include "core/application/Progress.h"
#include "core/application/ReceiverData.h"
#include "core/application/Timer.h"
#include "core/geometry/MathTables.h"
#include "core/runtime/code/Fragment.h"
#include "core/runtime/files/File.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/SpoolSys.h"
#include "core/runtime/status/CorvixSys.h"

// Each constructor points this at itself; the destructor clears it only while it still names the
// object being destroyed, so deleting an older application leaves a newer one reachable through
// Appl().
CAppl* CAppl::appl_ = nullptr;
// Shared by every instance: the constructor sets it only after the pools and all lists exist, and
// the destructor clears it first, so IsValid answers 0 after any early return from construction.
unsigned char CAppl::valid = 0;
const char CAppl::envloc_[] = "[envloc].dat";
const char CAppl::persistency_[] = "Vexacraft";

namespace {

// Every floating-point exception masked, as the running loop wants it on each pass.
const unsigned int kFpMask = 0x8001F;

// Resolved relative to the application module; SetupResEnv tries kFallbackResFile only when this
// path fails to resolve.
const char kDefaultResFile[] = "vexaos\\data\\system.dat";
const char kFallbackResFile[] = "vexaos\\system.dat";
// Shown both when neither default path resolves (kErrInvalidPath) and when the resolved file does
// not exist (kErrFileNotFound); other statuses get a coded message instead.
const char kResNotFound[] = "The default corvix application resource environment could not be found.";

// Nulling the pointer makes a second release harmless, since deleting nullptr does nothing;
// DeleteLists can therefore run after a partial construction.
template <class T>
void DeleteAndClear(T*& object) {
  delete object;
  object = nullptr;
}

}  // namespace

// An early return leaves valid at 0 with whatever lists were made; the destructor still releases
// them through DeleteLists.
CAppl::CAppl(const CApplParms& parms) {
  appl_ = this;
  pointerTicks = CorvixTicks_();
  if (parms.Name()) {
    // Names longer than kNameSize - 1 characters are cut off and terminated; a null name leaves
    // the buffer empty, as it is zero-initialized.
    std::strncpy(name, parms.Name(), sizeof name - 1);
    name[sizeof name - 1] = 0;
  }
  // Pools are created only when none exist yet, so a second application reuses them and ignores
  // its own pool sizes.
  if (!CMemPool::Data() &&
      !CMemPool::Initialize(parms.ObjPoolSize(), parms.SpObjPoolSize(), parms.DataPoolSize()))
    return;
  CMath::Initialize();
  if (!CreateLists()) return;

  // The identity is the object's address; ApplErrorsP casts it back to reach this object's
  // NotifyError.
  notification->SubscribeTo(reinterpret_cast<intptr_t>(this), ApplErrorsP, kApplErrorsPriority);
  // Progress is reported from the start (also by runs without a user interface), so the
  // application starts the default progress thread when nobody has.
  if (!CProgress::ThreadListenersCF())
    ownsProgressThread = CProgress::InitializeDefaultThread(kProgressLevels, CDynParms(4, 4));
  eraseOpt = 1;
  valid = 1;
}

// Every list is allocated before any is checked, so a failure of one still leaves the others for
// DeleteLists; the result is 0 when any allocation is null or reports itself invalid.
unsigned char CAppl::CreateLists() {
  notification = new CNotification(CDynParms(4, 8));
  memRecover = new CMemRecover(CMemPool::Data(), CDynParms(32, 16));
  heartbeatCF = new CCmFunction(CDynParms(64, 32));
  receiversCF = new CCmFunction(CDynParms(16, 16));
  operSysCF = new CCmFunction(CDynParms(16, 16));
  asySysQ = new CDynQueue<CSysQueueEntry>(CDynParms(64, 32));
  return notification && notification->IsValid() && memRecover && memRecover->IsValid() && heartbeatCF &&
         heartbeatCF->IsValid() && receiversCF && receiversCF->IsValid() && operSysCF && operSysCF->IsValid() &&
         asySysQ && asySysQ->IsValid();
}

// Lists are deleted whether or not the construction completed, so a failed start leaks nothing.
void CAppl::DeleteLists() {
  DeleteAndClear(asySysQ);
  DeleteAndClear(operSysCF);
  DeleteAndClear(receiversCF);
  DeleteAndClear(heartbeatCF);
  DeleteAndClear(memRecover);
  // The application's own subscription is withdrawn before the list goes away.
  if (notification) notification->RemoveFrom(reinterpret_cast<intptr_t>(this));
  DeleteAndClear(notification);
}

CAppl::CAppl(const CAppl& other) : CBaseObject(other) { CORVIX_ILLEGAL_COPY(CAppl); }

CAppl& CAppl::operator=(const CAppl&) {
  CORVIX_ILLEGAL_ASSIGN(CAppl);
  return *this;
}

// The default progress thread is ended only when this object started it in the constructor;
// otherwise its starter keeps it.
CAppl::~CAppl() {
  valid = 0;
  if (ownsProgressThread) CProgress::TerminateDefaultThread();
  DeleteLists();
  if (appl_ == this) appl_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Run and the loops

void CAppl::Run() {
  // The host's floating-point control word and C run-time locale come back when Run returns.
  unsigned int savedFp = _controlfp(0, 0);
  // Each start-up step may call StopNow, which skips the later steps and the loop; every release
  // step still runs, and each one tolerates what was never created.
  running = 1;
  CIntlSupport::Initialize();
  BeginEnvironmentsLoc();
  if (running) CreateEnvironments(nullptr, nullptr, nullptr);
  if (running) CreateCover();
  if (running) SetupResEnv(nullptr);
  if (running) SetupCodeFragments(nullptr);
  if (running) StartingExtras();
  if (running) RunBegin();

  // Lets InRunningLoop and UseEraseOpt tell the main loop apart from the start-up and release
  // steps.
  inRunningLoop = 1;
  while (running) RunningLoop();
  inRunningLoop = 0;

  RunEnd();
  FinishingExtras();
  ReleaseCodeFragments();
  ReleaseResEnv();
  DestroyCover();
  DestroyEnvironments();
  EndEnvironmentsLoc();
  CIntlSupport::Terminate();
  _clearfp();
  // Only the bits in kFpMask are written, so the host's saved exception masks come back and the
  // control word's other bits are left alone.
  _controlfp(savedFp & kFpMask, kFpMask);
}

void CAppl::RunningLoop() {
  // The masks are applied again on every pass instead of once, so a change made during one pass
  // does not carry into the next.
  _clearfp();
  _controlfp(kFpMask, kFpMask);
  Heartbeat(1, 1, 1);
  Process();
}

// StopNested ends the innermost nested loop: the flag is set again on return so that an enclosing
// nested loop keeps running. StopNestedAt marks one loop's own frame, which only that loop reads.
void CAppl::RunNested() {
  // The frame lives on this call's stack and is linked in only while the loop runs; StopNestedAt
  // finds it through nestedFrames.
  SNestedFrame frame = {nestedFrames, 0};
  nestedFrames = &frame;
  ++nesting;
  nestedLoop = 1;
  do {
    RunningLoop();
  } while (nestedLoop && !frame.stopped);
  nestedLoop = 1;
  --nesting;
  nestedFrames = frame.outer;
}

// Example: with nesting 3 and depth 1, the walk starts at the innermost frame (d = 3) and follows
// outer twice to reach the outermost frame, which is marked.
void CAppl::StopNestedAt(unsigned long depth) {
  if (depth == 0 || depth > nesting) return;
  SNestedFrame* frame = nestedFrames;
  for (unsigned long d = nesting; frame && d > depth; --d) frame = frame->outer;
  if (frame) frame->stopped = 1;
}

// Only the pointer states it actually changes before the nested loop are put back afterwards, so a
// pointer already shown, ready or system is left as it was.
void CAppl::RunModal(unsigned char showPointer, unsigned char systemPointer) {
  BeginModality();
  unsigned char hidden = PointerHidden(), busy = PointerBusy(), system = PointerSystem();
  if (showPointer && hidden) ShowPointer();
  if (busy) SetPointerReady();
  if (systemPointer && !system) BeginPointerSys();
  PointerHeart(0);
  RunNested();
  if (showPointer && hidden) HidePointer();
  if (busy) SetPointerBusy();
  if (systemPointer && !system) EndPointerSys();
  EndModality();
  PointerHeart(0);
}

// ---------------------------------------------------------------------------------------------
// Start-up and release steps

void CAppl::BeginEnvironmentsLoc() {
  // A failed restore is reported with the default location and skips validation.
  long status = EnvLocRestore_();
  if (status) {
    EnvLocNotify_(status, nullptr, 1);
    return;
  }
  // A non-zero status from validation means the stored location is unusable, so its reference is
  // reset.
  if (envLoc && EnvLocValidate_(*envLoc, 1, 1)) EnvLocResetRef_();
}

void CAppl::EndEnvironmentsLoc() { EnvLocResetRef_(); }

void CAppl::CreateEnvironments(const CFileSp*, const CFileSp*, const CFileSp* spool) {
  CFileSp temporary;
  // Starting from a non-zero status means the caller's spool spec is used unless a temporary spec
  // next to envLoc was made successfully.
  long status = kErrCancelled;
  if (envLoc && !spool) status = CFileSp::MakeTemporarySpecSimilarTo(*envLoc, temporary);
  spoolEnv = new CSpoolEnv(status == 0 ? &temporary : spool, nullptr, CDynParms(256, 128), CSpoolSys::kSortByAccess, 1,
                           CSpoolSys::MRCFProc, kSpoolRecoverPriority);
  if (!spoolEnv || !spoolEnv->IsValid()) {
    NotifyError("Unexpected error while creating the corvix virtual memory environments.");
    StopNow();
  }
}

void CAppl::DestroyEnvironments() { DeleteAndClear(spoolEnv); }

// Texts with one status: "%d" is replaced by the status, into a bounded buffer.
void CAppl::ReportSetupFailure(const char* format, long status) {
  // Messages longer than 255 characters are cut off; the status is passed as int to match "%d".
  char text[256];
  std::snprintf(text, sizeof text, format, (int)status);
  NotifyError(text);
  StopNow();
}

void CAppl::SetupResEnv(const CFileSp* fsp) {
  CFileSp file;
  if (fsp) {
    file = *fsp;
  } else {
    // The fallback's status replaces the first one, so only the second attempt's failure is judged
    // below.
    long status = ResolveApplRelative(const_cast<char*>(kDefaultResFile), file);
    if (status) status = ResolveApplRelative(const_cast<char*>(kFallbackResFile), file);
    if (status == kErrInvalidPath) {
      NotifyError(kResNotFound);
      StopNow();
      return;
    }
    if (status) {
      ReportSetupFailure("Error (code %d) while locating the default corvix application resource environment.", status);
      return;
    }
  }
  // Checked before construction so that a missing file gets the plain not-found text rather than
  // an error code.
  long status = CFile(file).Exists(1);
  if (status == kErrFileNotFound) {
    NotifyError(kResNotFound);
    StopNow();
    return;
  }
  if (status) {
    ReportSetupFailure("Error (code %d) while accessing the default corvix application resource environment.", status);
    return;
  }
  resEnv = new CResourceEnv(file, CFile::kPermRead, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                            CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 1, CSpoolSys::MRCFProc,
                            kResEnvRecoverPriority, 0);
  // status is 0 here, so it changes only when the environment could not be made.
  if (!resEnv) status = kErrOutOfMemory;
  else if (!resEnv->IsValid()) status = CorvixError_(resEnv->ResResult());
  if (status) ReportSetupFailure("Error (code %d) while trying to setup the default corvix resource environment.", status);
}

void CAppl::ReleaseResEnv() { DeleteAndClear(resEnv); }

void CAppl::SetupCodeFragments(const char* searchPath) {
  // Fragments need the resource environment for their search path; a failed SetupResEnv already
  // stopped Run, but direct callers reach this check.
  if (!resEnv) {
    NotifyError("The default corvix fragment system cannot be created (no resource environment).");
    StopNow();
    return;
  }
  fragmentSys = new CFragmentSys();
  if (!fragmentSys) {
    NotifyError("Not enough objects memory to create the default corvix fragment system.");
    StopNow();
    return;
  }
  if (!fragmentSys->IsValid()) {
    NotifyError("Error while attempting to create the default corvix fragment system.");
    StopNow();
    return;
  }
  // A null searchPath falls back to the class's fragments_ search path.
  long status = fragmentSys->SetSearchPath(*resEnv, searchPath ? searchPath : fragments_);
  if (status) ReportSetupFailure("Error (code %d) while trying to setup the default corvix fragment system.", status);
}

void CAppl::ReleaseCodeFragments() { DeleteAndClear(fragmentSys); }

// Holding Shift at start resets the user's settings.
void CAppl::StartingExtras() {
  // In the base ShiftDown answers 0 through IsKeyDown, so nothing is deleted; a failure to resolve
  // the file skips the deletion, and the delete's status is ignored.
  if (!ShiftDown()) return;
  CFileSp file;
  if (ResolvePersEnv_(file) == 0) CFile(file).Delete(0);
}

// ---------------------------------------------------------------------------------------------
// Keys and error reporting

// Key messages carry virtual-key codes in CharCode, which overlap the letters ('q' is VK_F2), so
// a key-down is tested by its key code and only a character message by its character.
long CAppl::DefaultKeyProcessing(CReceiverData& data) {
  unsigned long keyCode = data.KeyCode();
  unsigned long charCode = data.CharCode();
  // Example: a key-down for Q has keyCode 'Q'; a character message has keyCode 0 and charCode 'q'
  // or 'Q'.
  unsigned char isQ = keyCode ? keyCode == 'Q' : (charCode == 'Q' || charCode == 'q');
  if (data.CommandWasDown() && isQ) {
    Stop();
    return kErrHandled;
  }
  unsigned char isSpace = keyCode ? keyCode == ' ' : charCode == ' ';
  if (!isSpace) return 0;
  unsigned char shift = data.ShiftWasDown(), control = data.ControlWasDown(), option = data.OptionWasDown();
  // Shift+Space toggles the menu bar and Control+Space the cover; any other modifier mix falls
  // through as not consumed.
  if (shift && !control && !option) {
    if (MenuBarHidden()) ShowMenuBar();
    else HideMenuBar();
    return kErrHandled;
  }
  if (!shift && control && !option) {
    if (Covered()) HideCover();
    else ShowCover();
    return kErrHandled;
  }
  return 0;
}

// The status goes out under the errors_ selector with par0 0, which ApplErrorsP picks up.
void CAppl::Tell(long status) { Tell(errors_, status, 0); }

void CAppl::Tell(const char* selector, long value, long par0) {
  // Without a notification list (early construction failure or after destruction) the report is
  // dropped.
  if (notification) notification->Tell(selector, value, par0);
}

void CAppl::Tell(const CNotificationParms& parms) {
  if (notification) notification->Tell(parms);
}

void CAppl::TellFatal(long status) {
  Tell(status);
  // The notice is sent first so the status is shown before the fatality handling runs.
  Fatality_(__FILE__, __LINE__, "CAppl::TellFatal");
}

void CAppl::TellFatal(const char* selector, long value, long par0) {
  Tell(selector, value, par0);
  Fatality_(__FILE__, __LINE__, "CAppl::TellFatal");
}

void CAppl::TellFatal(const CNotificationParms& parms) {
  Tell(parms);
  Fatality_(__FILE__, __LINE__, "CAppl::TellFatal");
}

long CAppl::ApplErrorsP(intptr_t identity, const CCFEntryParms* message, CCFEntryData*) {
  const CNotificationParms* notice = static_cast<const CNotificationParms*>(message);
  // Other selectors answer 0; every errors_ notice answers 1, whether or not it was shown.
  if (!notice->Selector() || std::strcmp(notice->Selector(), errors_) != 0) return 0;
  // Only statuses that CorvixReportError_ accepts reach the error box.
  if (CorvixReportError_(notice->Value())) {
    char text[kCorvixErrorDescSize];
    CorvixErrorDesc_(notice->Value(), text);
    reinterpret_cast<CAppl*>(identity)->NotifyError(text);
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Menu bar and paths (the platform places the window; the base keeps the marks)

unsigned char CAppl::HideMenuBar() {
  menuBarHidden = 1;
  return 1;
}

unsigned char CAppl::ShowMenuBar() {
  menuBarHidden = 0;
  return 1;
}

// The path is converted to platform form, its relative part appended to base, and the joined text
// resolved like any application-relative path; a conversion failure is also stored in err_.
long CAppl::ResolveApplRel_(char* const path, const char* base, CFileSp& out) {
  if (!path || !base) return kErrInvalidParameter;
  char converted[CFileSp::kPathSize];
  const char* relative;
  long status = CFileSp::PlatformForm(path, converted, sizeof converted, relative);
  if (status) return err_ = status;
  char joined[2 * CFileSp::kPathSize];
  int length = std::snprintf(joined, sizeof joined, "%s%s", base, relative);
  // snprintf returns the length it wanted, so a value at or above the buffer size means the join
  // was cut short.
  if (length < 0 || (size_t)length >= sizeof joined) return kErrTooManyEntries;
  return ResolveApplRelative(joined, out);
}

// The four resolvers differ only in the base folder prefixed to the path.
long CAppl::ResolveVexaOSRelative(char* const path, CFileSp& out) { return ResolveApplRel_(path, "vexaos\\", out); }
long CAppl::ResolveDataRelative(char* const path, CFileSp& out) { return ResolveApplRel_(path, "vexaos\\data\\", out); }
long CAppl::ResolveTarnRelative(char* const path, CFileSp& out) { return ResolveApplRel_(path, "vexaos\\tarn\\", out); }
long CAppl::ResolveFragmentRelative(char* const path, CFileSp& out) {
  return ResolveApplRel_(path, "vexaos\\fragment\\", out);
}
