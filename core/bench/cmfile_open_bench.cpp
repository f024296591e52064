// Opening composite files of many entries: a file opened for writing has every chain walked first,
// which must cost in proportion to the blocks, as reading the directory does. For 25,000, 100,000
// and 400,000 entries of one block each, prints the best of several opens (each with its close)
// for reading and for writing, and the time per thousand entries; then the time to refuse a file
// whose one entry's block points at itself without holding data, so that only the walk's own
// bound ends the chain.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/bench/BenchFolder.h"
#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {

const unsigned long kEntryBytes = 16;
const int kRounds = 5;

typedef std::chrono::steady_clock Clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// A file of entries entries of kEntryBytes each, every one in its own block, with a directory
// made large enough at once.
long MakeEntries(const CFileSp& fsp, unsigned long entries) {
  DeleteFileA(fsp.Path());
  CCmFile file(fsp);
  long status = file.Create(CDynParms(entries, 128), nullptr, nullptr, nullptr);
  if (!status) status = file.Open(CFile::kPermReadWrite, nullptr);
  char data[kEntryBytes] = "entry data";
  for (unsigned long i = 0; !status && i < entries; ++i) {
    status = file.UseEntry(i);
    if (!status) status = file.AllocateEntry(i, kEntryBytes);
    if (!status) status = file.WriteEntry(i, data);
  }
  long closed = file.IsOpen() ? file.Close() : 0;
  return status ? status : closed;
}

// One entry whose only block spans bytes, then damaged on disk: its tag holds no data and names
// itself as the next block.
long MakeSelfLoop(const CFileSp& fsp, unsigned long bytes) {
  DeleteFileA(fsp.Path());
  unsigned long first = 0;
  {
    CCmFile file(fsp);
    long status = file.Create(CDynParms(4, 4), nullptr, nullptr, nullptr);
    if (!status) status = file.Open(CFile::kPermReadWrite, nullptr);
    if (!status) status = file.UseEntry(0);
    if (!status) status = file.AllocateEntry(0, bytes);
    if (!status) first = file.DirTable()->Entry(0)->first;
    long closed = file.IsOpen() ? file.Close() : 0;
    if (status || closed) return status ? status : closed;
  }
  char tail[8];
  CorvixPutBE32_(tail, 0);
  CorvixPutBE32_(tail + 4, first);
  CFile raw(fsp);
  long status = raw.Open(CFile::kPermReadWrite, 0);
  if (!status) status = raw.SetFilePos(CFile::kPosStart, (long)(first + 4));
  unsigned long count = sizeof tail;
  if (!status) status = raw.Write(count, tail);
  long closed = raw.Close();
  return status ? status : closed;
}

// The best time of kRounds opens and closes; expected is the status the open must answer.
double BestOpen(const CFileSp& fsp, CFile::EPermission permission, long expected) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    Clock::time_point start = Clock::now();
    CCmFile file(fsp);
    long status = file.Open(permission, nullptr);
    long closed = file.IsOpen() ? file.Close() : 0;
    double seconds = Seconds(start);
    if (status != expected || closed) {
      std::printf("open answered %ld (close %ld), expected %ld\n", status, closed, expected);
      return -1;
    }
    if (seconds < best) best = seconds;
  }
  return best;
}

unsigned long FileBytes(const CFileSp& fsp) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return GetFileAttributesExA(fsp.Path(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
}

}  // namespace

int main() {
  CBenchPool pool;
  CBenchFolder folder("cmfile_open_bench");
  if (!pool.IsValid() || !folder.IsValid()) return 1;
  CFileSp fsp = folder.FileAt("entries.cmf");
  bool failed = false;

  std::printf("opening and closing, best of %d\n", kRounds);
  std::printf("%10s %10s %12s %12s %14s\n", "entries", "MB", "reading ms", "writing ms", "writing us/1000");
  const unsigned long sizes[] = {25000, 100000, 400000};
  for (unsigned long entries : sizes) {
    long status = MakeEntries(fsp, entries);
    if (status) {
      std::printf("making %lu entries failed: status %ld\n", entries, status);
      failed = true;
      break;
    }
    double reading = BestOpen(fsp, CFile::kPermRead, kErrNone);
    double writing = BestOpen(fsp, CFile::kPermReadWrite, kErrNone);
    if (reading < 0 || writing < 0) {
      failed = true;
      break;
    }
    std::printf("%10lu %10.1f %12.1f %12.1f %14.1f\n", entries, FileBytes(fsp) / 1048576.0, reading * 1e3,
                writing * 1e3, writing * 1e6 / (entries / 1000.0));
  }

  const unsigned long loopSizes[] = {12ul << 20, 48ul << 20};
  for (unsigned long bytes : loopSizes) {
    if (failed) break;
    long status = MakeSelfLoop(fsp, bytes);
    double refusing = status ? -1 : BestOpen(fsp, CFile::kPermReadWrite, kErrDamagedCompositeFile);
    if (refusing < 0) {
      std::printf("the looping file of %lu MB failed: status %ld\n", bytes >> 20, status);
      failed = true;
      break;
    }
    std::printf("a %lu MB file whose block points at itself, refused for writing in %.1f ms\n", bytes >> 20,
                refusing * 1e3);
  }

  DeleteFileA(fsp.Path());
  return failed ? 1 : 0;
}
