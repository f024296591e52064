#include "examples/TestHost/DeliveryBuffer.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <mutex>

#include "examples/TestHost/ByteRoom.h"

namespace {
// Every retired block of the process, for the fault handler.
struct SRetired {
  std::mutex lock;
  std::vector<std::pair<uintptr_t, size_t>> blocks;
  bool handlerInstalled = false;
};
SRetired& Retired() {
  static SRetired* retired = new SRetired;  // kept to the end of the process, for the handler
  return *retired;
}

// A fault in a retired block is a plug-in that kept a pointer across an advance.
LONG CALLBACK StalePointerHandler(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2)
    return EXCEPTION_CONTINUE_SEARCH;
  const uintptr_t address = (uintptr_t)record->ExceptionInformation[1];
  bool stale = false;
  {
    std::lock_guard<std::mutex> held(Retired().lock);
    for (const auto& block : Retired().blocks) stale = stale || (address >= block.first && address - block.first < block.second);
  }
  if (!stale) return EXCEPTION_CONTINUE_SEARCH;
  std::fprintf(stderr,
               "\nthe plug-in %s a buffer that the editor had handed out before its last advance (address %p): "
               "a pointer that the editor hands out is good only until its next advance\n",
               record->ExceptionInformation[0] ? "wrote into" : "read from", (void*)address);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), CDeliveryBuffer::kStalePointerExit);
  return EXCEPTION_CONTINUE_SEARCH;
}
}  // namespace

unsigned char* CDeliveryBuffer::Make(size_t size, bool move) {
  if (!move) {
    // Every byte is written before the plug-in reads it: a larger block need not keep the old ones.
    if (kept.size() < size && !AssignBytes(kept, size, 0)) return nullptr;
    return kept.data();
  }
  Retire();
  moving = static_cast<unsigned char*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  movingSize = moving ? size : 0;
  return moving;
}

void CDeliveryBuffer::Retire() {
  if (!moving) return;
  {
    std::lock_guard<std::mutex> held(Retired().lock);
    if (!Retired().handlerInstalled) Retired().handlerInstalled = AddVectoredExceptionHandler(1, StalePointerHandler) != nullptr;
    Retired().blocks.push_back({(uintptr_t)moving, movingSize});
  }
  VirtualFree(moving, 0, MEM_DECOMMIT);
  retired.push_back({moving, movingSize});
  moving = nullptr;
  movingSize = 0;
}

void CDeliveryBuffer::Clear() {
  Retire();
  {
    std::lock_guard<std::mutex> held(Retired().lock);
    auto& all = Retired().blocks;
    for (const auto& mine : retired)
      for (size_t i = all.size(); i-- > 0;)
        if (all[i].first == (uintptr_t)mine.first) all.erase(all.begin() + (long)i);
  }
  for (const auto& block : retired) VirtualFree(block.first, 0, MEM_RELEASE);
  retired.clear();
  std::vector<unsigned char>().swap(kept);
}
