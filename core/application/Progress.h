#pragma once
// Progress of long operations as a stack of nested levels. An operation makes a CProgress with its
// number of steps, advances it and deletes it when done; a level made inside it counts as a
// fraction of the current step of the level around it. Nothing is drawn here: the listeners of
// the list TLCF hear of every change (a host's progress bar, a canvas, a cancel test).
//
// The stack and the list form the default thread (InitializeDefaultThread). Without it a level
// still counts its own steps and position, but it is on no stack and nobody hears of it, so that
// library code may report progress whether or not anybody listens.
#include <cstdint>

#include "core/runtime/memory/CallForward.h"
#include "core/runtime/memory/DynTable.h"
#include "core/qelcorvix_export.h"

class QELCORVIX_API CProgress : public CBaseObject {
 public:
  // Event codes, sent as the message's Value with Par0 the innermost and Par1 the outermost level.
  enum EEvent {
    kOutermostBegins = 0,
    kLevelBegins = 1,
    kAdvanced = 2,
    kMessageChanged = 3,
    kBecameCancellable = 4,
    kBecameNotCancellable = 5,
    kLevelEnds = 6,
    kOutermostEnds = 7
  };
  enum : unsigned long { kMessageSize = 64 };  // at most 63 characters and the NUL

  static unsigned char InitializeDefaultThread(unsigned long levels, const CDynParms& listParms);
  static unsigned char TerminateDefaultThread();
  static unsigned char ThreadActive();
  static unsigned long ActiveLevel();  // levels - 1 (0xFFFFFFFF with no level)
  static CProgress* Get(unsigned long level);
  static float ThreadPosition();
  static CCmFunction* ThreadListenersCF() { return tlcf; }
  static unsigned char SubscribeToTLCF(intptr_t id, CCFProcedure procedure);
  static unsigned char RemoveFromTLCF(intptr_t id);
  static unsigned char IsTLCFSubscriber(intptr_t id);
  static long TLCFSend(long code);
  static long RefreshMessage() { return TLCFSend(kMessageChanged); }

  CProgress(unsigned long steps, const char* message, unsigned char cancellable);
  // A copy would end a level that is not its own when deleted: copying ends the program.
  CProgress(const CProgress& other);
  CProgress& operator=(const CProgress& other);
  ~CProgress() override;

  // Answers the listeners' answer to the advance (non-zero, for example kErrCancelled, asks to
  // stop).
  long Advance(const char* message, unsigned long steps);
  long AdvanceAll(const char* message) { return Advance(message, LeftoverSteps()); }
  long SetMessage(const char* message);
  long SetCancellable(unsigned char cancellable);

  unsigned long Level() const { return level; }
  const char* Message() const { return message; }
  unsigned char Cancellable() const { return cancellable; }
  unsigned long ExpectedSteps() const { return expected; }
  unsigned long CompletedSteps() const { return completed; }
  unsigned long LeftoverSteps() const { return expected - completed; }
  float StepSize() const { return stepSize; }
  float Position() const { return position; }
  unsigned long ElapsedSeconds() const;
  unsigned long ElapsedTicks() const;
  unsigned long ElapsedMilliSeconds() const;

  intptr_t UserData0() const { return userData[0]; }
  intptr_t UserData1() const { return userData[1]; }
  intptr_t UserData2() const { return userData[2]; }
  intptr_t UserData3() const { return userData[3]; }
  void SetUserData0(intptr_t v) { userData[0] = v; }
  void SetUserData1(intptr_t v) { userData[1] = v; }
  void SetUserData2(intptr_t v) { userData[2] = v; }
  void SetUserData3(intptr_t v) { userData[3] = v; }

 protected:
  static unsigned char ThreadValid();
  static CCFEntry* TLCFIdToEntry(intptr_t id);

 private:
  void StoreMessage(const char* text);
  void RecomputePositions();
  void RemoveFromStack();

  static CDynTable<CProgress*>* thar;
  static CCmFunction* tlcf;

  unsigned long level;
  char message[kMessageSize];
  unsigned long expected;
  unsigned long completed;
  float stepSize;
  float position;
  intptr_t userData[4];
  // The clock at construction: seconds, ticks (1/60 s) and milliseconds.
  unsigned long startSeconds;
  unsigned long startTicks;
  unsigned long startMilliSeconds;
  unsigned char cancellable;
  unsigned char stacked;  // on the default thread's stack
};
