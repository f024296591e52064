/*
 * Keeps a stack of nested progress levels and sends each change to the listener list tlcf. Both
 * the stack and the list exist only between InitializeDefaultThread and TerminateDefaultThread. A
 * level made while they exist pushes itself, announces its start, and sends events as it advances
 * or changes. Its destructor finishes its leftover steps, announces its end and removes itself
 * from the stack. Advance clamps the step count, recomputes the positions of every stacked level
 * from the innermost outwards, and returns the listeners' answer.
 */
#include "core/application/Progress.h"

#include <cstring>

#include "core/application/Timer.h"
#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/status/CorvixStatus.h"

// Live levels in creation order, so an index is a level number; null when the default thread is
// not set up.
CDynTable<CProgress*>* CProgress::thar = nullptr;
CCmFunction* CProgress::tlcf = nullptr;

namespace {

const char kTooManyLevels[] = "Too many nested progresses in a single thread.";

// The system clock in the units a level remembers.
unsigned long ClockSeconds() { return CTimer::Seconds(); }
unsigned long ClockTicks() { return CTimer::Ticks(); }
unsigned long ClockMilliSeconds() { return CTimer::MilliSeconds(); }

// A composite file's rebuild reports its progress as a level of its own.
void* BeginRebuildLevel(unsigned long steps) { return new CProgress(steps, nullptr, 0); }
// The listeners' answer is discarded, so a rebuild cannot be stopped through this procedure.
void AdvanceRebuildLevel(void* level) { (void)static_cast<CProgress*>(level)->Advance(nullptr, 1); }
void EndRebuildLevel(void* level) { delete static_cast<CProgress*>(level); }

struct SRebuildProgressInstaller {
  // Built during static initialization, so the composite file's procedures are installed without
  // any call.
  SRebuildProgressInstaller() { CCmFile::SetProgressProcs({BeginRebuildLevel, AdvanceRebuildLevel, EndRebuildLevel}); }
} rebuildProgressInstaller;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The default thread

unsigned char CProgress::InitializeDefaultThread(unsigned long levels, const CDynParms& listParms) {
  // A second call keeps the existing stack and list, along with any levels already on it.
  if (ThreadValid()) return 1;  // already set up
  // Clears a half-built state, for example a valid table with an invalid list.
  TerminateDefaultThread();
  // The capacity `levels` caps nesting; the constructor ends the program when it is reached.
  thar = new CDynTable<CProgress*>(CDynParms(levels, 0));
  tlcf = new CCmFunction(listParms);
  // If either object is invalid, both are freed and nulled, so ThreadValid stays 0.
  if (ThreadValid()) return 1;
  delete thar;
  delete tlcf;
  thar = nullptr;
  tlcf = nullptr;
  return 0;
}

unsigned char CProgress::TerminateDefaultThread() {
  unsigned char wasValid = ThreadValid();
  // Levels still alive stay usable on their own; they are no longer on any stack.
  if (thar) {
    // Unmarked levels will not touch the freed table or send events from their destructors, and
    // their positions count only their own steps.
    for (unsigned long i = 0; i < thar->Count(); ++i) (*thar->Entry(i))->stacked = 0;
  }
  delete thar;
  delete tlcf;
  thar = nullptr;
  tlcf = nullptr;
  return wasValid;
}

unsigned char CProgress::ThreadValid() { return thar && tlcf && thar->IsValid() && tlcf->IsValid(); }

unsigned char CProgress::ThreadActive() { return ThreadValid() && thar->Count() > 0; }

// With no level or no table, 0 - 1 wraps to the largest unsigned long.
unsigned long CProgress::ActiveLevel() { return (thar ? thar->Count() : 0) - 1; }

CProgress* CProgress::Get(unsigned long level) {
  if (!thar || level >= thar->Count()) return nullptr;
  return *thar->Entry(level);
}

// The outermost position includes every inner level's share, so it is the whole operation's
// fraction, 0 to 1.
float CProgress::ThreadPosition() {
  CProgress* outermost = Get(0);
  return outermost ? outermost->position : 0.0f;
}

unsigned char CProgress::SubscribeToTLCF(intptr_t id, CCFProcedure procedure) {
  if (!ThreadValid()) return 0;
  CCFEntry entry(id, procedure);
  return tlcf->AddMember(&entry);
}

unsigned char CProgress::RemoveFromTLCF(intptr_t id) {
  if (!ThreadValid()) return 0;
  CCFEntry entry(id, nullptr);
  return tlcf->RemoveMember(&entry);
}

unsigned char CProgress::IsTLCFSubscriber(intptr_t id) { return TLCFIdToEntry(id) != nullptr; }

CCFEntry* CProgress::TLCFIdToEntry(intptr_t id) { return ThreadValid() ? tlcf->IdToEntry(id) : nullptr; }

long CProgress::TLCFSend(long code) {
  if (!ThreadActive()) return 0;
  // Every event names the two ends of the stack, not the level that caused it.
  CCFEntryParms message(0, code, (intptr_t)*thar->Entry(thar->Count() - 1), (intptr_t)*thar->Entry(0), 0, 0);
  return tlcf->Execute(&message);
}

// ---------------------------------------------------------------------------------------------
// Levels

CProgress::CProgress(unsigned long steps, const char* text, unsigned char cancellable)
    : level(0), expected(steps ? steps : 1), completed(0), stepSize(0), position(0), userData{0, 0, 0, 0},
      startSeconds(ClockSeconds()), startTicks(ClockTicks()), startMilliSeconds(ClockMilliSeconds()),
      cancellable(0), stacked(0) {
  message[0] = 0;
  // `expected` is at least 1, so the division is defined; 4 steps give a step size of 0.25.
  stepSize = 1.0f / (float)expected;
  if (ThreadValid()) {
    if (thar->Count() >= thar->Capacity()) Fatality_(__FILE__, __LINE__, kTooManyLevels);
    level = thar->Count();
    CProgress* self = this;
    thar->InsertEntries(&self, 1);  // fits: the count is below the capacity
    stacked = 1;
    // The first level sends kOutermostBegins before kLevelBegins.
    if (level == 0) TLCFSend(kOutermostBegins);
    TLCFSend(kLevelBegins);
  }
  if (text) {
    StoreMessage(text);
    if (stacked) TLCFSend(kMessageChanged);
  }
  (void)SetCancellable(cancellable);
}

CProgress::CProgress(const CProgress& other) : CBaseObject(other) { CORVIX_ILLEGAL_COPY(CProgress); }

CProgress& CProgress::operator=(const CProgress&) {
  CORVIX_ILLEGAL_ASSIGN(CProgress);
  return *this;
}

// Finishing the leftover steps first lets listeners see the full position before kLevelEnds;
// Advance sends nothing if the level is already complete.
CProgress::~CProgress() {
  (void)Advance(nullptr, expected - completed);
  if (!stacked) return;
  TLCFSend(kLevelEnds);
  // kOutermostEnds follows kLevelEnds, mirroring the order at construction.
  if (level == 0) TLCFSend(kOutermostEnds);
  RemoveFromStack();
}

void CProgress::RemoveFromStack() {
  if (!thar) return;
  // Levels end in nested order, so this is normally the entry at this level; look for it in
  // case an outer level was deleted first.
  for (unsigned long i = thar->Count(); i-- > 0;) {
    if (*thar->Entry(i) == this) {
      thar->RemoveEntries(i, 1);
      break;
    }
  }
  stacked = 0;
}

void CProgress::StoreMessage(const char* text) {
  // Longer text is cut to 63 characters, and strncpy then leaves no NUL, which the next line
  // supplies.
  std::strncpy(message, text, kMessageSize - 1);
  message[kMessageSize - 1] = 0;
}

long CProgress::Advance(const char* text, unsigned long steps) {
  // On a complete level or zero steps, the text is not stored either and nothing is sent.
  if (completed == expected || steps == 0) return 0;
  if (text) {
    StoreMessage(text);
    if (stacked) TLCFSend(kMessageChanged);
  }
  // Comparing with the remaining steps avoids overflowing completed + steps; for example, expected
  // 10, completed 8 and steps 5 give 10.
  completed = steps > expected - completed ? expected : completed + steps;
  RecomputePositions();
  return stacked && ThreadValid() ? TLCFSend(kAdvanced) : 0;
}

// From the innermost level outwards: each level's position includes the share of its current
// step that the level inside it has completed.
void CProgress::RecomputePositions() {
  // An unstacked level counts only its own steps.
  if (!stacked || !thar) {
    position = completed == expected ? 1.0f : (float)completed * stepSize;
    return;
  }
  float carry = 0.0f;
  // Example: an inner level at 1 of 2 has position 0.5; an outer level at 3 of 10 (step 0.1) then
  // gets (3 + 0.5) x 0.1 = 0.35. A complete level is 1.0 whatever the carry.
  for (unsigned long i = thar->Count(); i-- > 0;) {
    CProgress* p = *thar->Entry(i);
    p->position = p->completed == p->expected ? 1.0f : ((float)p->completed + carry) * p->stepSize;
    carry = p->position;
  }
}

long CProgress::SetMessage(const char* text) {
  if (!text) return 0;
  StoreMessage(text);
  return stacked ? TLCFSend(kMessageChanged) : 0;
}

// The event is sent even when the value is unchanged; the constructor relies on this to announce
// the initial state.
long CProgress::SetCancellable(unsigned char value) {
  cancellable = value;
  if (!stacked) return 0;
  return TLCFSend(value ? kBecameCancellable : kBecameNotCancellable);
}

// Unsigned subtraction keeps the difference right when the clock wraps.
unsigned long CProgress::ElapsedSeconds() const { return ClockSeconds() - startSeconds; }
unsigned long CProgress::ElapsedTicks() const { return ClockTicks() - startTicks; }
unsigned long CProgress::ElapsedMilliSeconds() const { return ClockMilliSeconds() - startMilliSeconds; }
