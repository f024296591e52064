#pragma once
// The states of an effect that the user keeps and gets back: undo and redo over snapshots of
// the effect's attribute text, and the global recall slots, which keep that text outside any
// preset file (slot 5, the default slot, in the shared "defaults.dat"; the others in the
// persistent environment under the canvas's name). Every restore restarts the progressive
// preview at the effect's initial level. The filter canvas owns one and updates its controls.
#include "components/zCComponent/zCMem.h"
#include "filtershell/preview/zCProgressivePreview.h"
#include "filtershell/zCPSFilterSys_export.h"

class ZCPSFILTERSYS_API zCPSEffectHistory : public zCBase {
 public:
  enum { kDefaultSlot = 5, kSectionLength = 15, kNameSize = 32 };
  static const char defaultsFileName[];  // "defaults.dat"

  // The effect is the preview's.
  explicit zCPSEffectHistory(zCProgressivePreview& preview);
  zCPSEffectHistory(const zCPSEffectHistory&) = delete;
  zCPSEffectHistory& operator=(const zCPSEffectHistory&) = delete;
  virtual ~zCPSEffectHistory();

  // The persistent section: the canvas's name cut to 15 characters.
  void SetSection(const char* canvasName);
  const char* Section() const { return section; }
  static void SlotName(long slot, char (&name)[kNameSize]);

  // Statuses: 0; kErrNotFound without an effect; kErrOutOfMemory for memory; else the failing
  // restore's status.
  long PushUndo();
  long PopUndo();   // undo
  long PushRedo();  // redo
  long ClearUndo();
  unsigned long UndoPosition() const { return position; }
  unsigned long UndoCount() const { return snapshots.Count(); }

  // The default slot is written only while Shift or Option is down and is never cleared.
  long SaveGlobalRecall(long slot);
  long RestoreGlobalRecall(long slot);
  long ClearGlobalRecall(long slot);

 protected:
  // After a restore: the canvas brings its controls up to the effect's new state.
  virtual void UpdateAllControls();

 private:
  long Snapshot(zCMem*& out);
  void DropSnapshotsFrom(unsigned long index);
  long RestoreSnapshot(unsigned long index);
  long RestoreText(char* text, unsigned long length);
  long SaveDefaultSlot(const zCMem& text);
  // 0 with restored clear when there is no "defaults.dat".
  long RestoreDefaultSlot(unsigned char& restored);
  long RestorePersistentSlot(long slot);

  zCProgressivePreview& preview;
  zCDynTable<zCMem*> snapshots;
  unsigned long position;  // snapshots up to and including the current state
  unsigned char suppressed;
  char section[kSectionLength + 1];
};
