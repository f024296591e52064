#pragma once
// zCUIMsgSys: the process-wide registry of UI message receivers (the UI canvases). A call-forward
// list of {canvas, entry procedure}; Send delivers at once in the order of registration, PostMsg
// later through the application's asynchronous system queue, to every canvas.
//
// A posted message travels as a copy that owns its three names (each cut to 127 characters). The
// system keeps the copies that are still queued: when it is disposed of they are freed, and their
// queue entries, when they run, find nothing and deliver nothing.
#include "core/runtime/memory/CallForward.h"
#include "uicore/messages/UIMsg.h"

class zCUIPostedMsg;

class UICORE_API zCUIMsgSys : public CCmFunction {
 public:
  typedef long (*EntryProc)(intptr_t id, zCUIMsg* msg, CCFEntryData* data);
  enum : unsigned long { kGrowth = 64, kPostedNameSize = 128 };

  zCUIMsgSys(const CDynParms& parms, CMemPool* pool, unsigned long flags);
  ~zCUIMsgSys() override;
  zCUIMsgSys(const zCUIMsgSys&) = delete;
  zCUIMsgSys& operator=(const zCUIMsgSys&) = delete;

  unsigned char IsValid() const { return valid; }

  // The singleton: Create answers 0, kErrOutOfMemory without memory, kErrUnexpectedStatus when a
  // system already exists.
  static long Create();
  static long Dispose();
  static zCUIMsgSys* MsgSys() { return defuicmf; }

  // Appends {id, proc} (no look for an existing id); 0 when the table cannot grow.
  unsigned char Add(intptr_t id, EntryProc proc);
  unsigned char Remove(intptr_t id);
  using CCmFunction::IdToEntry;

  // The first non-zero answer of the receivers, in order; 0 when all answer 0 or none is there.
  long Send(const zCUIMsg* msg);
  // Queues a copy for every canvas: 0, or kErrOutOfMemory when the copy or the queue entry cannot
  // be made.
  long PostMsg(const zCUIMsg& msg);
  // Posted copies not yet delivered.
  unsigned long Outstanding() const { return outstanding.Count(); }

  static long UICoreQueueProc(CCFEntryParms& parms);

 private:
  struct SOutstanding {
    zCUIPostedMsg* copy;
    unsigned long serial;
  };
  // Takes the copy out of the outstanding list: 1 when it was there (still alive).
  unsigned char TakeOutstanding(const zCUIPostedMsg* copy, unsigned long serial);
  void FreeOutstanding();

  static zCUIMsgSys* defuicmf;
  static unsigned long postSerial;

  unsigned char valid;
  CDynTable<SOutstanding> outstanding;
};
