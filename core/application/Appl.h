#pragma once
// The single application object of a process that uses the framework. It owns the start-up
// sequence, the running loop with its nested and modal forms and the orderly tear-down; the
// application's lists (heartbeat HCF, receivers RCF, operating system OCF, notifications, memory
// recovery) and the asynchronous system queue; the spool environment, the default resource
// environment, the code-fragment system and the cover canvas. Library code reaches it through
// CAppl::Appl() to report statuses (Tell, NotifyError) and to find its environments.
//
// The platform layer (CPlatform) implements the operations that need the window system. Here they
// have neutral base forms (no key is down, no message is queued, nothing is drawn), so that a
// headless application, such as the tests', can run the whole life cycle.
//
// The receiver lists' procedures receive {Class 0, Value = event code, Par0 = the CReceiverData's
// address, Par1 = extra}. The lists are the call-forward lists' sorted sends: an entry removed
// while its list is being sent is never called again, and rows move only when the outermost send
// of that list has returned.
#include <cstdint>

#include "core/geometry/IntRect.h"
#include "core/geometry/IntVector.h"
#include "core/runtime/memory/MemRecover.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/qelcorvix_export.h"

class CCanvas;
class CFileSp;
class CFragmentSys;
class CMemBlock;
class CReceiverData;
class CResourceEnv;
class CSpoolEnv;

// A procedure posted to the asynchronous system queue, called later with a copy of its message.
typedef long (*CSysQueueProc)(CCFEntryParms& message);

// An entry of the asynchronous system queue: a procedure and a full copy of its message.
class QELCORVIX_API CSysQueueEntry : public CBaseObject {
 public:
  CSysQueueEntry() : procedure(nullptr) {}
  CSysQueueEntry(CSysQueueProc procedure, const CCFEntryParms& data) : procedure(procedure), data(data) {}
  CSysQueueEntry(const CSysQueueEntry&) = default;
  CSysQueueEntry& operator=(const CSysQueueEntry&) = default;

  CSysQueueProc Procedure() const { return procedure; }
  void SetProcedure(CSysQueueProc v) { procedure = v; }
  const CCFEntryParms& Data() const { return data; }
  CCFEntryParms& Data() { return data; }
  void SetData(const CCFEntryParms& v) { data = v; }

 private:
  CSysQueueProc procedure;
  CCFEntryParms data;
};

class QELCORVIX_API CApplParms : public CBaseObject {
 public:
  CApplParms(const char* name, unsigned long objPool, unsigned long spObjPool, unsigned long dataPool)
      : name(name), objPoolSize(objPool), spObjPoolSize(spObjPool), dataPoolSize(dataPool) {}
  CApplParms(const CApplParms&) = default;
  const char* Name() const { return name; }
  unsigned long ObjPoolSize() const { return objPoolSize; }
  unsigned long SpObjPoolSize() const { return spObjPoolSize; }
  unsigned long DataPoolSize() const { return dataPoolSize; }
  void SetObjPoolSize(unsigned long size) { objPoolSize = size; }
  void SetSpObjPoolSize(unsigned long size) { spObjPoolSize = size; }
  void SetDataPoolSize(unsigned long size) { dataPoolSize = size; }

 private:
  const char* name;
  unsigned long objPoolSize;
  unsigned long spObjPoolSize;
  unsigned long dataPoolSize;
};

// Receiver event codes (the Value of an RCF message).
enum EReceiverEvent : long {
  kEvButtonDown = 0,
  kEvKey = 1,
  kEvUpdate = 2,
  kEvSuspend = 3,
  kEvResume = 4,
  kEvCommand = 5,
  kEvPointer = 6,
  kEvModality = 7,
  kEvOsModality = 8,
  kEvGlobalRepaint = 9,
  kEvWindowsMessage = 0x2000000  // plus the window message number
};

class QELCORVIX_API CAppl : public CBaseObject {
 public:
  static CAppl* appl_;
  static CAppl* Appl() { return appl_; }
  static const char envloc_[];       // "[envloc].dat"
  static const char persistency_[];  // "Vexacraft"
  static const char* EnvLocDataFile() { return envloc_; }

  // Priorities of the application's own entries.
  enum : long {
    kApplErrorsPriority = 0x7FFFFFEE,
    kCoverPriority = 0x7FFFFFEE,
    kSpoolRecoverPriority = 0x400003FF,
    kResEnvRecoverPriority = 0x3FFFFFFF
  };
  enum : unsigned long { kNameSize = 32, kPersNameChars = 27, kProgressLevels = 64 };

  explicit CAppl(const CApplParms& parms);
  CAppl(const CAppl&);             // ends the program
  CAppl& operator=(const CAppl&);  // ends the program
  ~CAppl() override;

  // Environments and systems the application owns while it runs.
  CSpoolEnv* SpoolEnv() const { return spoolEnv; }
  CSpoolEnv* SpObjectsEnv() const { return spoolEnv; }
  CSpoolEnv* DiscardEnv() const { return spoolEnv; }
  CResourceEnv* ResEnv() const { return resEnv; }
  CFragmentSys* FragmentSys() const { return fragmentSys; }

  // --- Scratch location (the folder of the spool file) and the persistent environment.
  virtual const CFileSp* EnvLoc() const { return envLoc; }
  virtual long SetEnvLoc(const CFileSp* fsp, unsigned char validate, unsigned char notify);
  virtual const char* EnvLocVolume();
  virtual const char* EnvLocDirectory();
  virtual unsigned long Nesting() const { return nesting; }

  // --- Start-up and release steps, in the order Run calls them.
  virtual void BeginEnvironmentsLoc();
  virtual void EndEnvironmentsLoc();
  virtual void CreateEnvironments(const CFileSp* first, const CFileSp* second, const CFileSp* spool);
  virtual void DestroyEnvironments();
  virtual void CreateCover();
  virtual void DestroyCover();
  virtual void SetupResEnv(const CFileSp* fsp);
  virtual void ReleaseResEnv();
  virtual void SetupCodeFragments(const char* searchPath);
  virtual void ReleaseCodeFragments();
  virtual void StartingExtras();
  virtual void FinishingExtras() {}
  virtual void RunBegin() {}
  virtual void RunEnd() {}
  // A key event that no receiver consumed; non-zero means consumed.
  virtual long DefaultKeyProcessing(CReceiverData& data);

  virtual unsigned char Initialize(const CApplParms&) { return 1; }
  virtual unsigned char Terminate() { return 1; }
  // One pass: floating-point exceptions masked, Heartbeat (1, 1, 1), Process.
  virtual void RunningLoop();

  // --- Loops. Run is the whole start-up, loop and release sequence; it gives back the host's
  // floating-point control word and C run-time locale when it returns.
  virtual void Run();
  virtual void Stop() { StopNow(); }
  virtual void StopNow() { running = 0; }
  virtual void RunNested();
  virtual void StopNested() { nestedLoop = 0; }
  // Ends the nested loop at depth (1 is the outermost) once control is back in it: the loops
  // above it run on until they are stopped themselves. A depth that no loop has is ignored.
  void StopNestedAt(unsigned long depth);
  virtual void RunModal(unsigned char showPointer, unsigned char systemPointer);
  virtual void Process() {}
  virtual void Dispatch() {}  // the platform's message pump

  // --- Modality.
  virtual unsigned long Modality() const { return modality; }
  virtual unsigned long OsModality() const { return osModality; }
  virtual unsigned char CanActivate(unsigned long depth);
  virtual void BeginModality();
  virtual void EndModality();
  virtual void BeginOsModality();
  virtual void EndOsModality();

  virtual unsigned char IsValid() const { return valid; }
  virtual unsigned char IsRunning() const { return running; }
  virtual unsigned char InRunningLoop() const { return running && inRunningLoop; }
  virtual const char* Name() const { return name; }

  // --- Platform queries (the platform layer answers them from the window system).
  virtual const char* Platform() const { return "none"; }
  virtual unsigned char IsFrontProcess() const { return 1; }
  virtual void WaitClick(unsigned char, unsigned char, unsigned char) {}
  virtual unsigned char ButtonDown() { return 0; }
  virtual unsigned char ButtonStillDown() { return 0; }
  virtual unsigned char EitherButtonDown() { return 0; }
  virtual unsigned char EitherButtonStillDown() { return 0; }
  virtual C2iVector PointerLoc() { return C2iVector(0, 0); }
  virtual void SetPointerLoc(const C2iVector&, unsigned long) {}

  // --- Pointer state.
  virtual void ResetPointer();
  virtual void RestartPointer();
  virtual void ShowPointer();
  virtual void HidePointer();
  virtual void MaskPointer();
  virtual void UnmaskPointer();
  virtual void SetPointerBusy();
  virtual void SetPointerReady();
  virtual void BeginPointerSys();
  virtual void EndPointerSys();
  virtual unsigned char PointerHidden() const { return pointerHidden; }
  virtual unsigned char PointerBusy() const { return pointerBusy; }
  virtual unsigned char PointerMasked() const { return pointerMasked; }
  virtual unsigned char PointerSystem() const { return pointerSystem; }
  virtual unsigned long PointerTicks() const { return pointerTicks; }
  virtual unsigned char PointerPulse() const { return pointerPulse; }
  // Whether the framework itself draws the pointer at this modality depth.
  virtual unsigned char PointerCorvix(unsigned long depth);
  // The pointer-handled mark of a pointer event (code 6): Message0 = 26.
  static unsigned char PointerHandled(const CReceiverData& data);
  static void SetPointerHandled(CReceiverData& data);

  // --- Keys and the message queue (live state; all false in the base).
  virtual unsigned char IsKeyDown(unsigned long) { return 0; }
  virtual unsigned char ShiftDown() { return IsKeyDown(0x10); }
  virtual unsigned char ControlDown() { return IsKeyDown(0x11); }
  virtual unsigned char OptionDown() { return IsKeyDown(0x12); }
  virtual unsigned char CommandDown() { return IsKeyDown(0x11); }
  virtual unsigned char CapsLockDown() { return IsKeyDown(0x14); }
  virtual unsigned char SpaceDown() { return IsKeyDown(0x20); }
  virtual unsigned char EscapeDown() { return IsKeyDown(0x1B); }
  virtual unsigned char RightArrowDown() { return IsKeyDown(0x27); }
  virtual unsigned char LeftArrowDown() { return IsKeyDown(0x25); }
  virtual unsigned char UpArrowDown() { return IsKeyDown(0x26); }
  virtual unsigned char DownArrowDown() { return IsKeyDown(0x28); }
  virtual unsigned char UserCancelDown() { return IsKeyDown(0x1B); }
  virtual unsigned char ProcessingPending() { return 0; }
  virtual unsigned char ButtonDownsInQueue() { return 0; }
  virtual unsigned char KeyDownsInQueue() { return 0; }
  virtual unsigned char InterruptionInQueue() { return 0; }
  virtual unsigned char UpdatesInQueue() { return 0; }
  virtual void FlushQueue() {}
  // The desktop work area, at least 640 x 480.
  virtual CiRect CorvixDesktop() { return CiRect(0, 0, 480, 640); }
  // The platform's error box.
  virtual void NotifyError(const char* text) = 0;

  // --- Menu bar.
  virtual unsigned char MenuBarHidden() const { return menuBarHidden; }
  virtual unsigned long MenuBarHeight() const { return menuBarHeight; }
  virtual CiRect MenuBarRect() { return CiRect(0, 0, (long)menuBarHeight, 0); }
  virtual unsigned char HideMenuBar();
  virtual unsigned char ShowMenuBar();
  virtual unsigned char MenuBarAuto() const { return menuBarAuto; }
  virtual void SetAutoMenuBar(unsigned char v) { menuBarAuto = v; }

  // --- Cover and erasing.
  virtual unsigned char Covered();
  virtual CCanvas* CorvixCover() const { return cover; }
  virtual unsigned char HideCover();
  virtual unsigned char ShowCover();
  virtual unsigned char Minimized() { return 0; }
  virtual unsigned char EraseOpt() const { return eraseOpt; }
  virtual unsigned char UseEraseOpt() const { return InRunningLoop() && eraseOpt; }
  virtual void SetEraseOpt(unsigned char v) { eraseOpt = v; }

  // --- Dialogs and paths. Each answers a status; paths fill out.
  virtual long GetDirectory(CFileSp&, const char*) { return kErrNotImplemented; }
  virtual long GetFile(CFileSp&, const char*, const char*, const char*) { return kErrNotImplemented; }
  virtual long PutFile(CFileSp&, unsigned char& replacing, const char*, const char*, const char*) {
    replacing = 0;
    return kErrNotImplemented;
  }
  // Relative to the folder of the application module (a leading '|' marks a universal path).
  virtual long ResolveApplRelative(char* const path, CFileSp& out) = 0;
  // Relative to the persistent folder.
  virtual long ResolvePersRelative(char* const, CFileSp&) { return kErrNotImplemented; }
  virtual long ResolveVexaOSRelative(char* const path, CFileSp& out);
  virtual long ResolveDataRelative(char* const path, CFileSp& out);
  virtual long ResolveTarnRelative(char* const path, CFileSp& out);
  virtual long ResolveFragmentRelative(char* const path, CFileSp& out);

  // --- Persistent environment: records by type (<= 15 characters) and name (<= 31).
  virtual long PersAtom(CResourceEnv* env, const char* type, const char* name, CMemBlock*& out);
  virtual long PersAtom(const char* type, const char* name, CMemBlock*& out);
  virtual long PersAtomCopy(CResourceEnv* env, const char* type, const char* name, CMemBlock& out);
  virtual long PersAtomCopy(const char* type, const char* name, CMemBlock& out);
  virtual long PersAdd(CResourceEnv* env, const char* type, const char* name, const CMemBlock& data);
  virtual long PersAdd(const char* type, const char* name, const CMemBlock& data);
  virtual long PersRemove(CResourceEnv* env, const char* type, const char* name);
  virtual long PersRemove(const char* type, const char* name);
  virtual long PersAccess(CResourceEnv*& env);

  // Lists the application owns from construction to destruction.
  virtual CMemRecover& MemRecoverCF() const { return *memRecover; }
  virtual CMemRecover& SoMemRecoverCF() const { return *memRecover; }
  virtual CNotification& Notification() { return *notification; }
  virtual CDynQueue<CSysQueueEntry>& AsySysQ() const { return *asySysQ; }

  // --- Error reporting: a status goes out as the notification "errors_".
  virtual void Tell(long status);
  virtual void Tell(const char* selector, long value, long par0);
  virtual void Tell(const CNotificationParms& parms);
  virtual void TellFatal(long status);
  virtual void TellFatal(const char* selector, long value, long par0);
  virtual void TellFatal(const CNotificationParms& parms);

  // --- Heartbeat list HCF (no priorities, subscription order).
  virtual unsigned char IsHCFSubscriber(intptr_t id);
  virtual unsigned char SubscribeToHCF(intptr_t id, CCFProcedure procedure);
  virtual unsigned char RemoveFromHCF(intptr_t id);
  virtual unsigned long HBCurrentPulse() const { return hbCurrentPulse; }
  virtual void Heartbeat(unsigned char dispatch, unsigned char pointer, unsigned char asq);
  virtual CCmFunction& HeartbeatCF() const { return *heartbeatCF; }

  // --- Receiver list RCF. SetRCFSorted marks a re-sort as pending, SetRCFUnsorted clears it.
  virtual unsigned char IsRCFSubscriber(intptr_t id);
  virtual unsigned char SubscribeToRCF(intptr_t id, CCFProcedure procedure, long priority);
  virtual unsigned char RemoveFromRCF(intptr_t id);
  virtual unsigned char GetRCFSubscriberPriority(intptr_t id, long& priority);
  virtual unsigned char SetRCFSubscriberPriority(intptr_t id, long priority);
  virtual void SetRCFUnsorted() {
    if (receiversCF) receiversCF->SetUnsorted();
  }
  virtual void SetRCFSorted() {
    if (receiversCF) receiversCF->SetSorted();
  }
  virtual long Send(long code, CReceiverData& data, intptr_t extra);
  virtual long SendBackwards(long code, CReceiverData& data, intptr_t extra);
  virtual void PointerHeart(unsigned char throttle);
  virtual unsigned char Unsorted() const { return receiversCF && receiversCF->Unsorted(); }
  virtual CCmFunction& ReceiversCF() const { return *receiversCF; }

  // --- Operating-system list OCF: raw window messages, offered before anything else.
  virtual unsigned char IsOCFSubscriber(intptr_t id);
  virtual unsigned char SubscribeToOCF(intptr_t id, CCFProcedure procedure, long priority);
  virtual unsigned char RemoveFromOCF(intptr_t id);
  virtual unsigned char GetOCFSubscriberPriority(intptr_t id, long& priority);
  virtual unsigned char SetOCFSubscriberPriority(intptr_t id, long priority);
  virtual void SetOCFUnsorted() {
    if (operSysCF) operSysCF->SetUnsorted();
  }
  virtual void SetOCFSorted() {
    if (operSysCF) operSysCF->SetSorted();
  }
  virtual long SendOS(CReceiverData& data);
  virtual long SendOSBackwards(CReceiverData& data);
  virtual unsigned char UnsortedOS() const { return operSysCF && operSysCF->Unsorted(); }
  virtual CCmFunction& OperSysCF() const { return *operSysCF; }

  // --- Asynchronous system queue: the procedure runs from the next heartbeat (or after the next
  // dispatched window message) with a copy of the message.
  virtual long PostToASQ(CSysQueueProc procedure, const CCFEntryParms& parms);
  virtual void ProcessASQOne();
  virtual void ProcessASQ();

  // Sends code 9 with the rectangle (desktop coordinates) to every receiver; nothing when empty.
  void GlobalRepaint(const CiRect& area);

 protected:

  // The scratch location ("[envloc].dat" entry 0, a raw file-name record).
  virtual long EnvLocRead_(CMemBlock& block, unsigned long entry);
  virtual long EnvLocWrite_(const CMemBlock& data, unsigned long entry, unsigned char create);
  virtual long EnvLocReset_();
  virtual long EnvLocResetRef_();
  virtual void EnvLocNotify_(long status, const CFileSp* location, unsigned char useDefault);
  virtual long EnvLocValidate_(const CFileSp& location, unsigned char notify, unsigned char useDefault);
  virtual long EnvLocSet_(const CFileSp& fsp);
  virtual long EnvLocRestore_();
  virtual const char* EnvLocVolume_(const CFileSp* fsp);
  virtual const char* EnvLocDirectory_(const CFileSp* fsp);
  // The persistence file: the first 27 characters of the name and ".dat" in the persistent folder.
  virtual long ResolvePersEnv_(CFileSp& out);
  // A path joined to a base folder text, then resolved relative to the application.
  virtual long ResolveApplRel_(char* const path, const char* base, CFileSp& out);

  // Pointer primitives of the platform: cursor visibility and shape, and the pointer event.
  virtual void reset_p() {}
  virtual void show_p() {}
  virtual void hide_p() {}
  virtual void setready_p() {}
  virtual void setbusy_p() {}
  virtual long heart_p() { return 0; }
  void heart_() { PointerHeart(0); }

  CCFEntry* HCFIdToEntry(intptr_t id);
  CCFEntry* RCFIdToEntry(intptr_t id);
  CCFEntry* OCFIdToEntry(intptr_t id);
  static long PrioritySortP(const CCFEntry* a, const CCFEntry* b);

  // The application's subscriber to the notification list: shows every reportable status.
  static long ApplErrorsP(intptr_t identity, const CCFEntryParms* message, CCFEntryData* data);

  // Every field starts cleared, also for an object that is not made with new.
  char name[kNameSize] = {};
  CCanvas* cover = nullptr;
  CNotification* notification = nullptr;
  CMemRecover* memRecover = nullptr;
  CCmFunction* heartbeatCF = nullptr;
  unsigned long hbCurrentPulse = 0;
  CCmFunction* receiversCF = nullptr;  // keeps its own re-sort mark (Unsorted)
  CCmFunction* operSysCF = nullptr;    // likewise (UnsortedOS)
  CDynQueue<CSysQueueEntry>* asySysQ = nullptr;
  CFileSp* envLoc = nullptr;
  CSpoolEnv* spoolEnv = nullptr;
  CResourceEnv* resEnv = nullptr;
  CFragmentSys* fragmentSys = nullptr;
  unsigned long nesting = 0;
  unsigned char nestedLoop = 0;
  // The nested loops now running, innermost first, each with the stop asked for it by depth.
  struct SNestedFrame {
    SNestedFrame* outer;
    unsigned char stopped;
  };
  SNestedFrame* nestedFrames = nullptr;
  unsigned long modality = 0;
  unsigned long osModality = 0;
  unsigned long menuBarHeight = 0;
  unsigned char menuBarHidden = 0;
  unsigned char menuBarAuto = 0;
  unsigned long pointerTicks = 0;
  unsigned char pointerHidden = 0;
  unsigned char pointerBusy = 0;
  unsigned char pointerMasked = 0;
  unsigned char pointerSystem = 0;
  unsigned char pointerPulse = 0;
  unsigned char running = 0;
  unsigned char inRunningLoop = 0;
  unsigned char eraseOpt = 0;
  unsigned char ownsProgressThread = 0;  // the application started the default progress thread
  // Display texts of the scratch location, rewritten by each call.
  char envLocVolume[33] = {};
  char envLocDirectory[33] = {};

  static unsigned char valid;

 private:
  void ReportSetupFailure(const char* format, long status);
  unsigned char CreateLists();
  void DeleteLists();
};
