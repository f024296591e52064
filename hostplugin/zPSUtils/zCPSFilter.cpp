#include "hostplugin/zPSUtils/zCPSFilter.h"

#include <cstring>

#include "core/runtime/memory/MemPool.h"
#include "core/runtime/memory/SysHeap.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/status/CorvixSys.h"

FilterRecord* zCPSFilter::filterrec = nullptr;
zCPSFilter* zCPSFilter::curfilter = nullptr;
char zCPSFilter::entryname[kEntryNameSize] = {};
unsigned char zCPSFilter::useui = 0;
unsigned char zCPSFilter::readpixlocked = 0;
unsigned char zCPSFilter::writepixlocked = 0;
unsigned char zCPSFilter::maskpixlocked = 0;
long zCPSFilter::result = 0;

// A null record is allowed: the services then answer neutral values.
zCPSFilter::zCPSFilter(FilterRecord* record) {
  curfilter = this;
  filterrec = record;
  if (record) record->dummyPlaneValue = 255;
}

zCPSFilter::~zCPSFilter() {
  if (curfilter == this) curfilter = nullptr;
}

long zCPSFilter::Selector(short selector) {
  long answer = 0;
  switch (selector) {
    case kSelectorAbout: answer = DoAbout(); break;
    // The parameters and prepare selectors begin a run: the answer of an earlier run that
    // failed must not stop this one before it starts.
    case kSelectorParameters:
      result = 0;
      answer = DoParameters();
      break;
    case kSelectorPrepare:
      result = 0;
      answer = DoPrepare();
      break;
    case kSelectorStart:
      result = 1;
      answer = DoStart();
      // A start that did not succeed ends the run at once.
      if (answer != 0 || result != 0) DoFinish();
      break;
    case kSelectorContinue: answer = DoContinue(); break;
    case kSelectorFinish: answer = DoFinish(); break;
    default: break;
  }
  return answer != 0 ? answer : result;
}

long zCPSFilter::DoParameters() {
  useui = 1;
  return 0;
}

long zCPSFilter::DoPrepare() {
  if (filterrec) filterrec->bufferSpace = kPrepareBufferSpace;
  return 0;
}

// Starts the core on the editor's memory.
long zCPSFilter::DoStart() {
  CorvixSysInitialize_(0, 0, 1);
  if (!filterrec || !filterrec->bufferProcs) return kHostMissingService;
  BufferProcs* procs = filterrec->bufferProcs;
  if (filterrec->hostSig != kHostSigOwnMemory) {
    SetMemAllocProc(procs->allocateProc);
    SetMemLockProc(procs->lockProc);
    SetMemUnlockProc(procs->unlockProc);
    SetMemFreeProc(procs->freeProc);
  }
  CMemPool::SetBufferProcs(procs->allocateProc, procs->lockProc, procs->unlockProc, procs->freeProc,
                           procs->spaceProc);
  if (filterrec->supportsAbsolute) filterrec->wantsAbsolute = 1;
  unsigned long space = (unsigned long)CMemPool::BufferSpace();
  return CMemPool::Initialize(space, space, space) ? kErrNone : kErrOutOfMemory;
}

// Stops the pools and the core and forgets the call. The raw memory procedures stay installed:
// the heap's segments that came from the editor go back through them.
long zCPSFilter::DoFinish() {
  CMemPool::Terminate();
  CorvixSysTerminate_(0);
  useui = 0;
  filterrec = nullptr;
  curfilter = nullptr;
  readpixlocked = writepixlocked = maskpixlocked = 0;
  return 0;
}

long zCPSFilter::SetEntryName(const char* name) {
  if (!name) return kErrInvalidParameter;
  size_t length = std::strlen(name);
  if (length >= kEntryNameSize) {
    entryname[0] = 0;  // no module is loaded under an earlier or a cut name
    return kErrTooManyEntries;
  }
  std::memcpy(entryname, name, length + 1);
  return kErrNone;
}
