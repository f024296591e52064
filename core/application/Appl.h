#pragma once
// The single application object of a process that uses the framework. Library code reaches it
// through CAppl::Appl() to report statuses (Tell, NotifyError), to find the spool and resource
// environments and the fragment system, and to resolve paths relative to the application.
//
// This class carries the data and operations the core runtime relies on; the platform layer
// derives from it and implements the abstract operations.
#include <cstdint>

#include "core/runtime/memory/MemRecover.h"
#include "core/qelcorvix_export.h"

class CCanvas;
class CFileSp;
class CFragmentSys;
class CResourceEnv;
class CSpoolEnv;

// A procedure posted to the asynchronous system queue, called later with a copy of its message.
typedef long (*CSysQueueProc)(CCFEntryParms& message);

// An entry of the asynchronous system queue: a procedure and a copy of its message.
struct CSysQueueEntry {
  CSysQueueProc procedure;
  CCFEntryParms message;
};

class QELCORVIX_API CApplParms : public CBaseObject {
 public:
  CApplParms(const char* name, unsigned long objPool, unsigned long spObjPool, unsigned long dataPool)
      : name(name), objPoolSize(objPool), spObjPoolSize(spObjPool), dataPoolSize(dataPool) {}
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

class QELCORVIX_API CAppl : public CBaseObject {
 public:
  static CAppl* appl_;
  static CAppl* Appl() { return appl_; }

  explicit CAppl(const CApplParms& parms);
  CAppl(const CAppl&);
  CAppl& operator=(const CAppl&);
  ~CAppl() override;

  // Environments and systems the application owns while it runs.
  CSpoolEnv* SpoolEnv() const { return spoolEnv; }
  CSpoolEnv* SpObjectsEnv() const { return spoolEnv; }
  CSpoolEnv* DiscardEnv() const { return spoolEnv; }
  CResourceEnv* ResEnv() const { return resEnv; }
  CFragmentSys* FragmentSys() const { return fragmentSys; }

  virtual unsigned char IsValid() const { return valid; }
  virtual unsigned char IsRunning() const { return running; }
  virtual const char* Name() const { return name; }

  // Lists the application owns from construction to destruction.
  virtual CMemRecover& MemRecoverCF() const { return *memRecover; }
  virtual CMemRecover& SoMemRecoverCF() const { return *memRecover; }
  virtual CNotification& Notification() { return *notification; }
  virtual CCmFunction& HeartbeatCF() const { return *heartbeatCF; }
  virtual CCmFunction& ReceiversCF() const { return *receiversCF; }
  virtual CCmFunction& OperSysCF() const { return *operSysCF; }
  virtual CDynQueue<CSysQueueEntry>& AsySysQ() const { return *asySysQ; }

  // Error reporting: a status goes out as the notification "errors_".
  virtual void Tell(long status);
  virtual void Tell(const char* selector, long value, long par0);
  virtual void Tell(const CNotificationParms& parms);
  virtual void TellFatal(long status);
  virtual void TellFatal(const char* selector, long value, long par0);
  virtual void TellFatal(const CNotificationParms& parms);

  // The platform's error box.
  virtual void NotifyError(const char* text) = 0;
  virtual unsigned char MenuBarHidden() const { return menuBarHidden; }
  virtual unsigned char ShowMenuBar();

  // Resolves a path relative to the application's folder (a leading '|' marks a universal path).
  virtual long ResolveApplRelative(char* const path, CFileSp& out) = 0;

  // Loops.
  virtual void Stop() { StopNow(); }
  virtual void StopNow() { running = 0; }

 protected:
  // The application's subscriber to the notification list: shows every reportable status.
  static long ApplErrorsP(intptr_t identity, const CCFEntryParms* message, CCFEntryData* data);

  // Every field starts cleared, also for an object that is not made with new.
  char name[32] = {};
  CCanvas* cover = nullptr;
  CNotification* notification = nullptr;
  CMemRecover* memRecover = nullptr;
  CCmFunction* heartbeatCF = nullptr;
  unsigned long hbCurrentPulse = 0;
  CCmFunction* receiversCF = nullptr;
  unsigned char unsorted = 0;
  CCmFunction* operSysCF = nullptr;
  unsigned char unsortedOS = 0;
  CDynQueue<CSysQueueEntry>* asySysQ = nullptr;
  CFileSp* envLoc = nullptr;
  CSpoolEnv* spoolEnv = nullptr;
  CResourceEnv* resEnv = nullptr;
  CFragmentSys* fragmentSys = nullptr;
  unsigned long nesting = 0;
  unsigned char nestedLoop = 0;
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

  static unsigned char valid;
};
