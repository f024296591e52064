/*
 * Keeps a linear undo history of the effect's attribute text, moves the effect between those
 * snapshots, and stores or fetches the same text in global recall slots. position counts the
 * snapshots up to the current state, so snapshot position-1 is the current one: undo restores
 * position-2 and redo restores position. Snapshot restores run with suppressed set, so any
 * PushUndo reached during them returns 0 without recording. Each successful restore restarts the
 * preview and calls UpdateAllControls, a hook the canvas overrides.
 */
#include "filtershell/presets/zCPSEffectHistory.h"

#include <cstdio>
#include <cstring>

#include "components/zPlatformUtils/ResEnvUtils.h"
#include "core/application/Appl.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/Subscriber.h"
#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/system/zCBusyPointer.h"

const char zCPSEffectHistory::defaultsFileName[] = "defaults.dat";

namespace {

// Restores the recording flag when an undo or redo ends.
class CSuppressRecording {
 public:
  // Remembers the flag's value and sets it to 1. The destructor puts the old value back, so an
  // early return or a nested restore still leaves the flag as it was found.
  explicit CSuppressRecording(unsigned char& flag) : flag(flag), previous(flag) { flag = 1; }
  CSuppressRecording(const CSuppressRecording&) = delete;
  CSuppressRecording& operator=(const CSuppressRecording&) = delete;
  ~CSuppressRecording() { flag = previous; }

 private:
  unsigned char& flag;
  unsigned char previous;
};

}  // namespace

zCPSEffectHistory::zCPSEffectHistory(zCProgressivePreview& preview)
    : preview(preview), snapshots(4), position(0), suppressed(0) {
  // The section stays empty until SetSection is called, so slot names are then stored under an
  // empty section.
  section[0] = 0;
}

zCPSEffectHistory::~zCPSEffectHistory() { ClearUndo(); }

void zCPSEffectHistory::SetSection(const char* canvasName) {
  // "%.15s" cuts the name to kSectionLength characters, which leaves room for the terminator. A
  // null name gives an empty section.
  std::snprintf(section, sizeof section, "%.15s", canvasName ? canvasName : "");
}

void zCPSEffectHistory::SlotName(long slot, char (&name)[kNameSize]) {
  // "%.2ld" pads the slot number to two digits: slot 5 gives "global recall 05".
  std::snprintf(name, sizeof name, "global recall %.2ld", slot);
}

void zCPSEffectHistory::UpdateAllControls() {}

// Serialises the effect with SaveComp into a new zCMem that the caller owns. On any failure out
// stays null and the text is freed here.
long zCPSEffectHistory::Snapshot(zCMem*& out) {
  out = nullptr;
  zCMem* text = new zCMem;
  if (!text) return kErrOutOfMemory;
  if (zCComponent::SaveComp(*text, preview.Effect()) != 0) {
    delete text;
    return kErrOutOfMemory;
  }
  out = text;
  return 0;
}

// Deletes from the end so the table never keeps a pointer to a freed snapshot. An index of 0
// empties the table.
void zCPSEffectHistory::DropSnapshotsFrom(unsigned long index) {
  while (snapshots.Count() > index) {
    unsigned long last = snapshots.Count() - 1;
    delete snapshots[last];
    snapshots.RemoveAt(last, 0);
  }
}

long zCPSEffectHistory::PushUndo() {
  if (suppressed) return 0;
  if (!preview.Effect()) return kErrNotFound;
  zCMem* snapshot = nullptr;
  long status = Snapshot(snapshot);
  if (status) return status;
  // A new state recorded after undos discards the redo branch. With 5 snapshots and position 3,
  // snapshots 3 and 4 are freed and the new one becomes index 3.
  DropSnapshotsFrom(position);
  if (!snapshots.Append(snapshot)) {
    // No room: the history goes, the current state stays recorded.
    ClearUndo();
    // After ClearUndo the history holds only this snapshot, so position becomes 1.
    if (!snapshots.Append(snapshot)) {
      delete snapshot;
      return kErrOutOfMemory;
    }
  }
  // After a successful push, position equals the snapshot count.
  ++position;
  return 0;
}

long zCPSEffectHistory::RestoreSnapshot(unsigned long index) {
  // An index past the end, or a null entry, restores nothing and answers 0.
  if (index >= snapshots.Count() || !snapshots[index]) return 0;
  CSuppressRecording quiet(suppressed);
  zCMem* snapshot = snapshots[index];
  long status = zCComponent::RestoreComp(snapshot->GetMem(), snapshot->Size(), preview.Effect());
  // On a failed restore the preview is not restarted and the controls are not updated.
  if (status) return status;
  preview.Restart();
  UpdateAllControls();
  return 0;
}

long zCPSEffectHistory::PopUndo() {
  if (!preview.Effect()) return kErrNotFound;
  // Position 1 means that only the current state is recorded, so there is nothing to undo. From
  // position 3, snapshot 1 is restored and position becomes 2.
  if (position < 2) return 0;
  long status = RestoreSnapshot(position - 2);
  if (status == 0) --position;
  return status;
}

long zCPSEffectHistory::PushRedo() {
  if (!preview.Effect()) return kErrNotFound;
  // When position equals the count, no undone state remains. Otherwise snapshot position is the
  // next state forward, and position advances only if its restore succeeds.
  if (position >= snapshots.Count()) return 0;
  long status = RestoreSnapshot(position);
  if (status == 0) ++position;
  return status;
}

long zCPSEffectHistory::ClearUndo() {
  DropSnapshotsFrom(0);
  snapshots.Shrink();
  // The next PushUndo then starts again at index 0.
  position = 0;
  return 0;
}

long zCPSEffectHistory::SaveGlobalRecall(long slot) {
  if (!preview.Effect()) return kErrNotFound;
  zCBusyPointer busy;
  zCMem text;
  // An empty text counts as a failure, just as a failed SaveComp does.
  if (zCComponent::SaveComp(text, preview.Effect()) != 0 || text.Size() == 0) return kErrOutOfMemory;
  // The default slot is written to the defaults file, never to the persistent environment.
  if (slot == kDefaultSlot) return SaveDefaultSlot(text);
  CAppl* appl = CAppl::Appl();
  if (!appl) return 0;
  // The text is copied into a data-pool block, which is what PersAdd takes.
  CMemBlock block(text.Size(), CMemPool::Data());
  if (!block.IsValid()) return kErrOutOfMemory;
  std::memcpy(block.Get(), text.GetMem(), text.Size());
  char name[kNameSize];
  SlotName(slot, name);
  appl->PersAdd(section, name, block);  // a failed store is not reported
  return 0;
}

long zCPSEffectHistory::SaveDefaultSlot(const zCMem& text) {
  CAppl* appl = CAppl::Appl();
  // Without Shift or Option held down, the default slot is left as it is and 0 is answered.
  if (!appl || !(appl->ShiftDown() || appl->OptionDown())) return 0;
  CSubscriber block(CSuCreation(appl->SpoolEnv(), text.Size(), 0), CSuParms());
  if (!block.IsValid()) return kErrOutOfMemory;
  {
    // The block is held only while the bytes are copied. The holder is released at the brace,
    // before the block goes to AddResource.
    CHolder holder(&block, 1, 0, nullptr, 1);
    if (!holder.IsHeld()) return kErrOutOfMemory;
    std::memcpy(block.Get(), text.GetMem(), text.Size());
  }
  CResourceEnv* env = nullptr;
  // A defaults file that cannot be opened for writing is passed over, and the answer is still 0.
  if (zCResEnvUtils::CreateData(env, (char*)defaultsFileName, CFile::kPermReadWrite) != 0) return 0;
  char name[kNameSize];
  SlotName(kDefaultSlot, name);
  zCResEnvUtils::AddResource(env, &block, CSuParms(0, CResRef(section, name, 0)), 1);
  delete env;
  return 0;
}

long zCPSEffectHistory::RestoreGlobalRecall(long slot) {
  if (!preview.Effect()) return kErrNotFound;
  zCBusyPointer busy;
  unsigned char restored = 0;
  // Only the default-slot path can set restored. A persistent slot succeeds or fails through its
  // status alone.
  long status = slot == kDefaultSlot ? RestoreDefaultSlot(restored) : RestorePersistentSlot(slot);
  if (status) return status;
  if (slot == kDefaultSlot && !restored) return 0;  // no "defaults.dat": nothing to restore
  preview.Restart();
  // A restored slot is recorded as a new undo state, so it can be undone like any other edit.
  PushUndo();
  UpdateAllControls();
  return 0;
}

long zCPSEffectHistory::RestoreText(char* text, unsigned long length) {
  return zCComponent::RestoreComp(text, length, preview.Effect());
}

long zCPSEffectHistory::RestoreDefaultSlot(unsigned char& restored) {
  restored = 0;
  CAppl* appl = CAppl::Appl();
  if (!appl) return 0;
  CResourceEnv* env = nullptr;
  // A defaults file that cannot be opened answers 0 with restored clear. The caller then skips the
  // restart.
  if (zCResEnvUtils::CreateData(env, (char*)defaultsFileName, CFile::kPermRead) != 0) return 0;
  char name[kNameSize];
  SlotName(kDefaultSlot, name);
  CSubscriber block(CSuCreation(appl->SpoolEnv(), 0, 0));
  CSuParms parms(1, CResRef(section, name, 0));
  long status = zCResEnvUtils::LoadResource(env, block, parms, 0);
  if (status == 0) {
    {
      CHolder holder(&block, 0, 0, nullptr, 1);
      // The block is held while RestoreText reads its bytes. A failed hold gives kErrOutOfMemory
      // and leaves restored clear.
      status = holder.IsHeld() ? RestoreText(block.Get(), block.Size()) : kErrOutOfMemory;
    }
    restored = status == 0;
    block.Unsubscribe();  // before the file closes
  }
  delete env;
  return status;
}

long zCPSEffectHistory::RestorePersistentSlot(long slot) {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kErrNotFound;
  char name[kNameSize];
  SlotName(slot, name);
  CMemBlock* block = nullptr;
  // PersAtom hands back a block that this function deletes. Status 0 with no block restores
  // nothing and answers 0.
  long status = appl->PersAtom(section, name, block);
  if (status == 0 && block) status = RestoreText(block->Get(), block->Size());
  delete block;
  return status;
}

long zCPSEffectHistory::ClearGlobalRecall(long slot) {
  // The default slot is never cleared. Other slots are removed from the persistent environment,
  // and PersRemove's result is ignored.
  if (slot == kDefaultSlot) return 0;
  CAppl* appl = CAppl::Appl();
  if (!appl) return 0;
  char name[kNameSize];
  SlotName(slot, name);
  appl->PersRemove(section, name);
  return 0;
}
