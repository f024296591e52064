/*
 * Writes and reads the filter canvas's placement and global-options records through the
 * application's persistent store. Save packs five 32-bit little-endian words into a zeroed 32-byte
 * placement block and copies the 16 option bytes as they are. RestorePlacement and RestoreOptions
 * both go through Read, which turns a missing or short record into an error before anything is
 * copied; the placement words are decoded with GetLE. The other helpers change no record:
 * clipping, the options-menu toggle and the range check on a stored panel mode.
 */
#include "filtershell/canvas/zCPSCanvasPersist.h"

#include <cstring>

#include "core/application/Appl.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/status/CorvixStatus.h"

const char zCPSCanvasPersist::placementType[] = "zCPSCanSPers";
const char zCPSCanvasPersist::optionsType[] = "Options";
const char zCPSCanvasPersist::optionsName[] = "Global";

namespace {

// Low byte first, e.g. 0x01020304 is stored as 04 03 02 01, and -1 as FF FF FF FF.
void PutLE(char* at, long value) {
  uint32_t word = (uint32_t)value;
  for (int i = 0; i < 4; ++i) at[i] = (char)((word >> (8 * i)) & 0xFF);
}

// The cast through int32_t sign-extends, so a stored -1 (FF FF FF FF) reads back as -1 and not
// 4294967295.
long GetLE(const char* at) {
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i) word |= (uint32_t)(uint8_t)at[i] << (8 * i);
  return (long)(int32_t)word;
}

// The record of type and name when it exists with at least size bytes.
long Read(const char* type, const char* name, unsigned long size, char* out) {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kErrNotFound;
  CMemBlock* block = nullptr;
  long status = appl->PersAtom(type, name, block);
  // A record shorter than size counts as damaged; a longer one is accepted and only its first size
  // bytes are copied.
  if (status == 0 && (!block || block->Size() < size)) status = kErrDamagedData;
  if (status == 0) std::memcpy(out, block->Get(), size);
  delete block;
  return status;
}

}  // namespace

long zCPSCanvasPersist::Save(const char* canvasName, const CiRect& window, long panelMode, const SOptions& options) {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kErrNotFound;
  CMemBlock placement(kPlacementSize, CMemPool::Data());
  CMemBlock global(kOptionsSize, CMemPool::Data());
  if (!placement.IsValid() || !global.IsValid()) return kErrOutOfMemory;
  // Zeroing leaves the 12 bytes after the five words at 0.
  placement.Zero();
  const long words[] = {window.top, window.left, window.bottom, window.right, panelMode};
  for (int i = 0; i < 5; ++i) PutLE(placement.Get() + 4 * i, words[i]);
  appl->PersAdd(placementType, canvasName, placement);  // its answer is not used
  std::memcpy(global.Get(), options.bytes, kOptionsSize);
  return appl->PersAdd(optionsType, optionsName, global);
}

long zCPSCanvasPersist::RestoreOptions(SOptions& options) {
  SOptions read;
  long status = Read(optionsType, optionsName, kOptionsSize, reinterpret_cast<char*>(read.bytes));
  if (status == 0) options = read;
  return status;
}

long zCPSCanvasPersist::RestorePlacement(const char* canvasName, CiRect& window, long& panelMode) {
  char bytes[kPlacementSize];
  long status = Read(placementType, canvasName, kPlacementSize, bytes);
  if (status) return status;
  window = CiRect(GetLE(bytes), GetLE(bytes + 4), GetLE(bytes + 8), GetLE(bytes + 12));
  panelMode = GetLE(bytes + 16);
  return 0;
}

CiRect zCPSCanvasPersist::ClipToWorkArea(const CiRect& window, const CiRect& workArea) {
  return CiRect::Intersection(window, workArea);
}

long zCPSCanvasPersist::GlobalOption(SOptions& options, long entry, unsigned char toggle, unsigned char& value) {
  // Entry 1 maps to the cover-shown byte, entry 3 to the alternative-buttons byte.
  if (entry != 1 && entry != 3) return 0;
  uint8_t& flag = options.bytes[entry == 1 ? kCoverShown : kAltButtons];
  if (toggle) flag = flag ? 0 : 1;
  value = flag;
  return 26;
}

long zCPSCanvasPersist::RestoredPanelMode(long stored) { return stored >= 0 && stored < kPanelModes ? stored : 0; }
