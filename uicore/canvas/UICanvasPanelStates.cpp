// Panel-state persistence: the default layouts in "defaults.dat" (big-endian words, keyed by the
// window size) and the last layouts in the application's persistent store (machine order, keyed
// by slot).
#include <cstdio>
#include <cstring>

#include "components/zPlatformUtils/ResEnvUtils.h"
#include "core/application/Appl.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/Subscriber.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/input/UIInput.h"
#include "uicore/panels/UIPanel.h"

namespace {

// Every stored panel state, in the defaults file and in the persistent store, must have exactly
// this size. Restoring from the store only requires at least this size.
const unsigned long kStateRecordSize = zCUIPanel::SPanelStateInfo::kSize;

// Remembers the descendants' places in batch mode and repaints what moved afterwards.
class CBatchMove {
 public:
  // When batch is 0, or the root is null, Begin and End do nothing and return 0.
  CBatchMove(CElement* root, unsigned char batch) : root(root), batch(batch) {}
  // Frees the table of places that Begin filled, also on early returns of the callers.
  ~CBatchMove() { delete places; }
  CBatchMove(const CBatchMove&) = delete;
  CBatchMove& operator=(const CBatchMove&) = delete;
  long Begin() { return batch && root ? root->RememberPhLocations(places, 0) : 0; }
  // Repaints the difference between the remembered places and the current ones, once for the whole
  // batch.
  long End() { return batch && root ? root->UpdatePhDifference(places, 1, 1) : 0; }

 private:
  CElement* root;
  unsigned char batch;
  CDynTable<CiRect>* places = nullptr;
};

bool CopyIntoBlock(CSubscriber* block, const zCUIPanel::SPanelStateInfo& info) {
  // The block's data is written only while the holder keeps it held; an unheld block reports false
  // and is left unwritten.
  CHolder holder(block, 1, 0, nullptr, 1);
  if (!holder.IsHeld()) return false;
  std::memcpy(block->Get(), &info, kStateRecordSize);
  return true;
}

zCUIPanel::SPanelStateInfo StateOf(zCUIPanel* panel) {
  // Zero-initialised so that fields the panel does not fill go to storage as zeros.
  zCUIPanel::SPanelStateInfo info = {};
  panel->GetPanelStateInfo(info);
  return info;
}

}  // namespace

// Maps a window size onto a size for the default layouts. Example: 1280 by 1024 becomes 1024 by
// 768, 1000 by 700 becomes 800 by 600, and 900 by 500 becomes 640 by 480. A height of exactly 600
// or 768, or of 20 or less, keeps the height.
void zCUICanvas::SnapDefaultsSize(long& w, long& h) {
  if (w > 1024) w = 1024;
  if (h > 768) {
    h = 768;
  } else if (h > 600 && h < 768) {
    w = 800;
    h = 600;
  } else if (h > 20 && h < 600) {
    w = 640;
    h = 480;
  }
}

void zCUICanvas::SectionName(char (&out)[16], const char* canvasName) {
  // Keeps at most 15 characters, so the name always fits the 16-byte buffer with its terminator.
  std::snprintf(out, sizeof out, "%.15s", canvasName ? canvasName : "");
}

void zCUICanvas::DefaultsEntryName(char (&out)[32], const char* containerName, long w, long h) {
  // Container name, at most 12 characters, followed by width and height. Example: "Tools", 800 and
  // 600 give "Tools800600".
  std::snprintf(out, sizeof out, "%.12s%ld%ld", containerName ? containerName : "", w, h);
}

void zCUICanvas::SlotEntryName(char (&out)[32], const char* containerName, long slot) {
  // The precision pads the slot to at least two digits: "Tools" and slot 3 give "Tools03".
  std::snprintf(out, sizeof out, "%.12s%.2ld", containerName ? containerName : "", slot);
}

bool zCUICanvas::PanelStateStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  if (!block) return false;
  switch (message) {
    case CSpoolMem::kSmReadPost:
    case CSpoolMem::kSmWritePre:
    case CSpoolMem::kSmWritePost:
      // On reads and writes the size is checked before any conversion, and a record of another
      // size fails with kErrInvalidFormat.
      if (block->Size() != kStateRecordSize) {
        block->SetSmResult(kErrInvalidFormat);
        return false;
      }
      // Converts the kWords 32-bit words between file order and machine order. Before a write it
      // converts to file order, and after the write it converts back, so the caller's data stays
      // in machine order.
      CorvixFlip32_(block->Get(), zCUIPanel::SPanelStateInfo::kWords);
      return block->SmResult() == 0;
    default:
      return CSpoolMem::StorageP(block, message, argument);
  }
}

long zCUICanvas::SaveDefPanelStates() {
  // The defaults are written only while Shift or Option is held; otherwise nothing is saved and 0
  // is returned.
  if (!zCUIInput::ShiftDown() && !zCUIInput::OptionDown()) return 0;
  CResourceEnv* env = nullptr;
  long status = zCResEnvUtils::CreateData(env, const_cast<char*>(defaultpers), CFile::kPermReadWrite);
  if (status) return status;  // a defaults file that cannot be written is reported
  char section[16];
  SectionName(section, CanvasName());
  const long w = Local().Width(), h = Local().Height();
  long failed = 0;
  // The saved entries are named after the window's actual size. RestoreDefPanelStates looks them
  // up under the snapped size.
  for (unsigned long i = 0; i < PanelCount(); ++i) {
    zCUIPanel* panel = Panel(i);
    if (!panel->Container()) continue;
    const zCUIPanel::SPanelStateInfo info = StateOf(panel);
    CSubscriber* block = new CSubscriber(CSuCreation(CAppl::Appl()->SpoolEnv(), kStateRecordSize, 0), CSuParms());
    // A block that cannot be held would go to the file empty, over the panel's old record.
    if (!block || !block->IsValid() || !CopyIntoBlock(block, info)) {
      delete block;
      delete env;
      return kErrOutOfMemory;
    }
    char entry[32];
    DefaultsEntryName(entry, panel->Container()->Name(), w, h);
    CResRef ref(section, entry, 0);
    CSuParms parms(0, ref, CSmRef(), PanelStateStorageP, CSpoolSys::SSCFProc, kDefaultPriority);
    // Saving again under the same name replaces the old defaults.
    long added = zCResEnvUtils::AddResource(env, block, parms, 1);
    // Keeps the first failing status and goes on saving the remaining panels.
    if (added && !failed) failed = added;
    delete block;
  }
  delete env;
  return failed;
}

long zCUICanvas::RestoreDefPanelStates(unsigned char batch) {
  CResourceEnv* env = nullptr;
  // Defaults that cannot be opened are not an error: the panels keep their states and 0 is
  // returned.
  if (zCResEnvUtils::CreateData(env, const_cast<char*>(defaultpers), CFile::kPermRead)) return 0;
  CBatchMove moves(HoElement(), batch);
  // Places are remembered before any panel changes, so that End repaints everything the restore
  // moved.
  long status = moves.Begin();
  if (status) {
    delete env;
    return status;
  }
  char section[16];
  SectionName(section, CanvasName());
  long w = Local().Width(), h = Local().Height();
  SnapDefaultsSize(w, h);
  for (unsigned long i = 0; i < PanelCount(); ++i) {
    zCUIPanel* panel = Panel(i);
    if (!panel->Container()) continue;
    char entry[32];
    DefaultsEntryName(entry, panel->Container()->Name(), w, h);
    CSubscriber block(CSuCreation(CAppl::Appl()->SpoolEnv(), 0, 0));
    CSuParms parms(1, CResRef(section, entry, 0), CSmRef(), PanelStateStorageP, CSpoolSys::SSCFProc,
                   kDefaultPriority);
    // A panel with no saved entry for this size keeps its current state.
    if (zCResEnvUtils::LoadResource(env, block, parms, 0)) continue;
    {
      // A record of another size is not loaded and the panel keeps its state: the storage
      // procedure refuses it as it is read, and an empty one, read without the procedure, here.
      CHolder holder(&block, 0, 0, nullptr, 1);
      // kErrInvalidFormat from the storage procedure marks a record of the wrong size and is
      // skipped like a missing entry. Any other failure to hold the block is reported as out of
      // memory.
      if (!holder.IsHeld() && block.SmResult() != kErrInvalidFormat) {
        block.Unsubscribe();
        delete env;
        return kErrOutOfMemory;
      }
      if (holder.IsHeld() && block.Size() == kStateRecordSize) {
        zCUIPanel::SPanelStateInfo info;
        std::memcpy(&info, block.Get(), kStateRecordSize);
        panel->SetPanelStateInfo(info);
      }
    }
    // Releases the loaded data before the next panel reuses the same entry name pattern.
    block.Unsubscribe();
  }
  delete env;
  return moves.End();
}

long zCUICanvas::SaveLastPanelStates(long slot) {
  // The defaults slot goes to the defaults file, which is written only while Shift or Option is
  // held.
  if (slot == kDefaultsSlot) return SaveDefPanelStates();
  CAppl* appl = CAppl::Appl();
  if (!appl) return kErrUnexpectedStatus;
  // One buffer of exactly one record is reused for every panel; PersAdd receives it afresh each
  // time.
  CMemBlock buffer(kStateRecordSize, CMemPool::Data());
  if (!buffer.IsValid()) return kErrOutOfMemory;
  char section[16];
  SectionName(section, CanvasName());
  long failed = 0;
  for (unsigned long i = 0; i < PanelCount(); ++i) {
    zCUIPanel* panel = Panel(i);
    if (!panel->Container()) continue;
    const zCUIPanel::SPanelStateInfo info = StateOf(panel);
    std::memcpy(buffer.Get(), &info, kStateRecordSize);
    char entry[32];
    SlotEntryName(entry, panel->Container()->Name(), slot);
    // Each panel's entry is stored under the canvas section and a name made of the container name
    // and slot.
    long added = appl->PersAdd(section, entry, buffer);
    if (added && !failed) failed = added;
  }
  return failed;  // a store that cannot be written is reported
}

long zCUICanvas::RestoreLastPanelStates(long slot, unsigned char batch) {
  if (slot == kDefaultsSlot) return RestoreDefPanelStates(batch);
  CAppl* appl = CAppl::Appl();
  if (!appl) return kErrUnexpectedStatus;
  CBatchMove moves(HoElement(), batch);
  long status = moves.Begin();
  if (status) return status;
  char section[16];
  SectionName(section, CanvasName());
  bool found = false;
  for (unsigned long i = 0; i < PanelCount(); ++i) {
    zCUIPanel* panel = Panel(i);
    if (!panel->Container()) continue;
    char entry[32];
    SlotEntryName(entry, panel->Container()->Name(), slot);
    CMemBlock* data = nullptr;
    // A larger stored block is accepted, and only its first record-sized bytes are used.
    if (!appl->PersAtom(section, entry, data) && data && data->Size() >= kStateRecordSize) {
      zCUIPanel::SPanelStateInfo info;
      std::memcpy(&info, data->Get(), kStateRecordSize);
      panel->SetPanelStateInfo(info);
      found = true;
    }
    // Each fetched block is freed here, including one that was too small.
    delete data;
  }
  status = moves.End();
  if (status) return status;
  // A repaint failure takes precedence; after that, kErrNotFound means no panel had an entry in
  // this slot.
  return found ? 0 : (long)kErrNotFound;
}

long zCUICanvas::ClearLastPanelStates(long slot) {
  // The defaults are never removed through this call.
  if (slot == kDefaultsSlot) return 0;
  CAppl* appl = CAppl::Appl();
  if (!appl) return kErrUnexpectedStatus;
  char section[16];
  SectionName(section, CanvasName());
  for (unsigned long i = 0; i < PanelCount(); ++i) {
    zCUIPanel* panel = Panel(i);
    if (!panel->Container()) continue;
    char entry[32];
    SlotEntryName(entry, panel->Container()->Name(), slot);
    // Removal results are ignored, so panels without a stored entry do not stop the loop.
    appl->PersRemove(section, entry);
  }
  return 0;
}
