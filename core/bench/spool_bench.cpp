// Paging through spool memory: fills about 2 GB of spool blocks of 1 MB each while the host grants
// the framework only 64 MB, so that nearly every block is written to the scratch composite file
// and purged; then holds every block again (read back from the file) and checks its contents.
// The same bytes go through a plain CFile in the same run, and the program prints both rates,
// their ratio, the blocks lost (must be 0) and the process's peak memory.
//
// Usage: spool_bench [megabytes]   (default 2048 MB; three rounds, best of each kept)
#define PSAPI_VERSION 2
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/application/Appl.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/files/File.h"
#include "core/runtime/memory/MemPool.h"
#include "core/runtime/spool/Subscriber.h"
#include "core/runtime/memory/SysHeap.h"

namespace {

const unsigned long kBlockBytes = 1024ul * 1024;
const unsigned long kHostBudget = 64ul * 1024 * 1024;

// --- The host's memory: a budget of 64 MB ---
// Like an editor's buffer suite, the host keeps buffers it got back for the next request of the
// same size; what it holds, handed out or kept, never exceeds the budget.

struct HostBuffer {
  unsigned long long size;
  HostBuffer* nextKept;
};

unsigned long long hostHeld = 0;  // handed out and kept
unsigned long long hostPeak = 0;
unsigned long hostRefusals = 0;
HostBuffer* kept = nullptr;

void ReleaseKept() {
  while (kept) {
    HostBuffer* buffer = kept;
    kept = buffer->nextKept;
    hostHeld -= buffer->size;
    VirtualFree(buffer, 0, MEM_RELEASE);
  }
}

short HostAlloc(long size, intptr_t* bufferId) {
  unsigned long long bytes = (unsigned long long)size + sizeof(HostBuffer);
  for (HostBuffer** link = &kept; *link; link = &(*link)->nextKept) {
    if ((*link)->size != bytes) continue;
    HostBuffer* buffer = *link;
    *link = buffer->nextKept;
    *bufferId = reinterpret_cast<intptr_t>(buffer);
    return 0;
  }
  if (size > 0 && hostHeld + bytes > kHostBudget) ReleaseKept();
  if (size <= 0 || hostHeld + bytes > kHostBudget) {
    ++hostRefusals;
    return -108;
  }
  void* memory = VirtualAlloc(nullptr, (SIZE_T)bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!memory) return -108;
  static_cast<HostBuffer*>(memory)->size = bytes;
  hostHeld += bytes;
  if (hostHeld > hostPeak) hostPeak = hostHeld;
  *bufferId = reinterpret_cast<intptr_t>(memory);
  return 0;
}

char* HostLock(intptr_t bufferId, unsigned char) { return reinterpret_cast<char*>(bufferId) + sizeof(HostBuffer); }

void HostUnlock(intptr_t) {}

void HostFree(intptr_t bufferId) {
  HostBuffer* buffer = reinterpret_cast<HostBuffer*>(bufferId);
  buffer->nextKept = kept;
  kept = buffer;
}

// --- The application object the spool environment reports to ---

class CBenchAppl : public CAppl {
 public:
  CBenchAppl() : CAppl(CApplParms("spool_bench", kHostBudget, kHostBudget, kHostBudget)) {}
  void NotifyError(const char* text) override { std::fprintf(stderr, "error: %s\n", text ? text : ""); }
  long ResolveApplRelative(char* const, CFileSp&) override { return kErrNotImplemented; }
  void Tell(long status) override {
    if (status) std::fprintf(stderr, "status %ld reported\n", status);
  }
  using CAppl::Tell;
};

// --- Contents of block i ---

void FillBlock(char* memory, unsigned long block) {
  uint32_t* words = reinterpret_cast<uint32_t*>(memory);
  uint32_t value = block * 2654435761u;
  for (unsigned long i = 0; i < kBlockBytes / 4; ++i) words[i] = value + (uint32_t)i;
}

bool CheckBlock(const char* memory, unsigned long block) {
  const uint32_t* words = reinterpret_cast<const uint32_t*>(memory);
  uint32_t value = block * 2654435761u;
  for (unsigned long i = 0; i < kBlockBytes / 4; ++i)
    if (words[i] != value + (uint32_t)i) return false;
  return true;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Figures {
  double writeSeconds = 0;
  double readSeconds = 0;
  unsigned long lost = 0;
};

double Rate(unsigned long blocks, double seconds) { return seconds > 0 ? blocks * (kBlockBytes / 1048576.0) / seconds : 0; }

// --- The plain file: the same bytes written and read back in 1 MB pieces ---

Figures RunPlainFile(unsigned long blocks) {
  Figures figures;
  CFileSp fsp;
  if (CFileSp::MakeTemporarySpec(fsp) != 0) return figures;
  CFile file(fsp);
  if (file.Create() != 0 || file.Open(CFile::kPermReadWrite, 0) != 0) {
    figures.lost = blocks;
    return figures;
  }
  std::unique_ptr<char[]> buffer(new char[kBlockBytes]);
  auto start = std::chrono::steady_clock::now();
  for (unsigned long i = 0; i < blocks; ++i) {
    FillBlock(buffer.get(), i);
    unsigned long count = kBlockBytes;
    if (file.Write(count, buffer.get()) != 0 || count != kBlockBytes) ++figures.lost;
  }
  figures.writeSeconds = Seconds(start);
  file.SetFilePos(CFile::kPosStart, 0);
  start = std::chrono::steady_clock::now();
  for (unsigned long i = 0; i < blocks; ++i) {
    unsigned long count = kBlockBytes;
    if (file.Read(count, buffer.get(), 1) != 0 || !CheckBlock(buffer.get(), i)) ++figures.lost;
  }
  figures.readSeconds = Seconds(start);
  file.Close();
  file.Delete(0);
  return figures;
}

// --- Spool memory: every block a subscriber of the application's spool environment ---

Figures RunSpool(CSpoolEnv& env, unsigned long blocks, unsigned long& peakUsed) {
  Figures figures;
  std::vector<std::unique_ptr<CSubscriber>> subscribers(blocks);
  auto start = std::chrono::steady_clock::now();
  for (unsigned long i = 0; i < blocks; ++i) {
    subscribers[i].reset(new CSubscriber(CSuCreation(&env, kBlockBytes, 0), CSuParms()));
    CHolder holder(subscribers[i].get(), 1, 0);
    if (!subscribers[i]->IsValid() || !holder.IsHeld()) {
      ++figures.lost;
      continue;
    }
    FillBlock(subscribers[i]->Get(), i);
  }
  figures.writeSeconds = Seconds(start);
  env.UsedMem(peakUsed);
  start = std::chrono::steady_clock::now();
  for (unsigned long i = 0; i < blocks; ++i) {
    CHolder holder(subscribers[i].get());
    if (!holder.IsHeld() || !CheckBlock(subscribers[i]->Get(), i)) ++figures.lost;
  }
  figures.readSeconds = Seconds(start);
  subscribers.clear();
  return figures;
}

PROCESS_MEMORY_COUNTERS MemoryCounters() {
  PROCESS_MEMORY_COUNTERS counters;
  std::memset(&counters, 0, sizeof counters);
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters;
}

double MB(unsigned long long bytes) { return bytes / 1048576.0; }


void Print(const char* name, unsigned long blocks, const Figures& figures) {
  std::printf("%-20s%10.1f  %10.1f  %10.1f  %12lu\n", name, Rate(blocks, figures.writeSeconds),
              Rate(blocks, figures.readSeconds), Rate(2 * blocks, figures.writeSeconds + figures.readSeconds),
              figures.lost);
}

// One spool run with its own application object and spool environment (a new scratch file).
Figures RunSpoolInOwnEnvironment(unsigned long blocks, unsigned long& residentAfterFill) {
  Figures figures;
  figures.lost = blocks;
  CBenchAppl appl;
  if (!appl.IsValid()) {
    std::fprintf(stderr, "the application object could not start\n");
    return figures;
  }
  CSpoolEnv env;
  if (!env.IsValid()) {
    std::fprintf(stderr, "the spool environment could not open its scratch file\n");
    return figures;
  }
  return RunSpool(env, blocks, residentAfterFill);
}

// The better of two figures (page-cache writeback makes single runs noisy).
void KeepBest(Figures& best, const Figures& run) {
  if (best.writeSeconds == 0 || run.writeSeconds < best.writeSeconds) best.writeSeconds = run.writeSeconds;
  if (best.readSeconds == 0 || run.readSeconds < best.readSeconds) best.readSeconds = run.readSeconds;
  best.lost += run.lost;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2048;
  if (megabytes == 0) megabytes = 2048;
  const unsigned long blocks = megabytes;
  const int kRounds = 3;

  // The host's memory procedures go in before the framework takes its first byte.
  SetMemAllocProc(HostAlloc);
  SetMemLockProc(HostLock);
  SetMemUnlockProc(HostUnlock);
  SetMemFreeProc(HostFree);
  PROCESS_MEMORY_COUNTERS atStart = MemoryCounters();

  std::printf("spool_bench: %lu blocks of 1 MB (%.2f GB) through a host budget of %.0f MB, %d rounds\n", blocks,
              blocks * (double)kBlockBytes / 1e9, MB(kHostBudget), kRounds);
  std::printf("                      write MB/s   read MB/s   both MB/s   lost blocks\n");
  Figures plain, spool;
  unsigned long residentAfterFill = 0;
  for (int round = 0; round < kRounds; ++round) {
    Figures plainRun = RunPlainFile(blocks);
    Figures spoolRun = RunSpoolInOwnEnvironment(blocks, residentAfterFill);
    Print("  plain CFile", blocks, plainRun);
    Print("  spool (paging)", blocks, spoolRun);
    KeepBest(plain, plainRun);
    KeepBest(spool, spoolRun);
  }
  PROCESS_MEMORY_COUNTERS atEnd = MemoryCounters();

  std::printf("best of %d rounds:\n", kRounds);
  Print("  plain CFile", blocks, plain);
  Print("  spool (paging)", blocks, spool);
  double plainWrite = Rate(blocks, plain.writeSeconds), plainRead = Rate(blocks, plain.readSeconds);
  double spoolWrite = Rate(blocks, spool.writeSeconds), spoolRead = Rate(blocks, spool.readSeconds);
  double plainBoth = Rate(2 * blocks, plain.writeSeconds + plain.readSeconds);
  double spoolBoth = Rate(2 * blocks, spool.writeSeconds + spool.readSeconds);
  std::printf("  paging / plain      %10.2f  %10.2f  %10.2f\n", plainWrite > 0 ? spoolWrite / plainWrite : 0,
              plainRead > 0 ? spoolRead / plainRead : 0, plainBoth > 0 ? spoolBoth / plainBoth : 0);
  std::printf("memory: host budget peak %.1f MB (%lu refusals), blocks in memory after the fill %.1f MB\n",
              MB(hostPeak), hostRefusals, MB(residentAfterFill));
  std::printf("        peak working set %.1f MB (%.1f MB at start)\n", MB(atEnd.PeakWorkingSetSize),
              MB(atStart.WorkingSetSize));
  std::printf("        peak pagefile usage %.1f MB (%.1f MB at start)\n", MB(atEnd.PeakPagefileUsage),
              MB(atStart.PagefileUsage));
  return plain.lost || spool.lost ? 2 : 0;
}
