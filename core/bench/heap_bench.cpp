// Mixed allocation workload through the system heap, the process pool and the C run-time heap.
// A live set of about ten thousand blocks is kept; each step frees a random live block and
// allocates a new one of 8 to 512 bytes in its place, a million times. Prints the best time of
// five runs of each allocator (the runs of the three interleaved) and its ratio to the C
// run-time's malloc/free.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/runtime/memory/MemPool.h"
#include "core/runtime/memory/SysHeap.h"

namespace {

const int kLiveBlocks = 10000;
const int kSteps = 1000000;
const int kRuns = 5;

struct Workload {
  std::vector<unsigned long> fillSizes;  // the initial live set
  std::vector<int> slots;                // which live block each step replaces
  std::vector<unsigned long> sizes;      // the size of its replacement
};

Workload MakeWorkload() {
  std::mt19937 random(20240601);
  std::uniform_int_distribution<unsigned long> size(8, 512);
  std::uniform_int_distribution<int> slot(0, kLiveBlocks - 1);
  Workload w;
  for (int i = 0; i < kLiveBlocks; ++i) w.fillSizes.push_back(size(random));
  for (int i = 0; i < kSteps; ++i) {
    w.slots.push_back(slot(random));
    w.sizes.push_back(size(random));
  }
  return w;
}

// Runs the workload once and answers the elapsed milliseconds (0 > answer: an allocation failed).
template <class Allocator>
double Run(const Workload& w, Allocator& allocator) {
  std::vector<char*> live(kLiveBlocks);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kLiveBlocks; ++i) {
    live[i] = static_cast<char*>(allocator.Allocate(w.fillSizes[i]));
    if (!live[i]) return -1;
    live[i][0] = 1;
  }
  for (int i = 0; i < kSteps; ++i) {
    char*& p = live[w.slots[i]];
    allocator.Free(p);
    p = static_cast<char*>(allocator.Allocate(w.sizes[i]));
    if (!p) return -1;
    p[0] = 1;
  }
  for (char* p : live) allocator.Free(p);
  auto stop = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(stop - start).count();
}

struct RunTimeHeap {
  void* Allocate(unsigned long n) { return std::malloc(n); }
  void Free(void* p) { std::free(p); }
};

struct SystemHeap {
  void* Allocate(unsigned long n) { return CorvixWinMalloc(n); }
  void Free(void* p) { CorvixWinFree(p); }
};

struct ProcessPool {
  CMemPool* pool;
  void* Allocate(unsigned long n) { return pool->Allocate(n); }
  void Free(void* p) { pool->Dispose(p); }
};

double Best(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

}  // namespace

int main() {
  Workload workload = MakeWorkload();
  if (!CMemPool::Initialize(0x40000000UL, 0x40000000UL, 0x40000000UL)) {
    std::printf("the process pool could not be created\n");
    return 1;
  }
  RunTimeHeap runTime;
  SystemHeap system;
  ProcessPool pool{CMemPool::Data()};
  std::vector<double> runTimeTimes, systemTimes, poolTimes;
  for (int run = 0; run < kRuns; ++run) {
    runTimeTimes.push_back(Run(workload, runTime));
    systemTimes.push_back(Run(workload, system));
    poolTimes.push_back(Run(workload, pool));
  }
  CMemPool::Terminate();

  double base = Best(runTimeTimes);
  std::printf("mixed workload: %d live blocks, %d frees and allocations of 8..512 bytes; best of %d runs\n",
              kLiveBlocks, kSteps, kRuns);
  std::printf("  %-34s %9.1f ms  ratio 1.00\n", "C run-time malloc/free", base);
  std::printf("  %-34s %9.1f ms  ratio %.2f\n", "CorvixWinMalloc/CorvixWinFree", Best(systemTimes),
              Best(systemTimes) / base);
  std::printf("  %-34s %9.1f ms  ratio %.2f\n", "CMemPool::Allocate/Dispose", Best(poolTimes),
              Best(poolTimes) / base);
  return 0;
}
