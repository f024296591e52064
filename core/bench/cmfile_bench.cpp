// Entry input and output of composite files against a plain file: writes 256 MB as 4096 entries
// of 64 KB (each entry used, allocated and written), rewrites them in place, and reads them back;
// then writes, rewrites and reads the same bytes through a plain CFile in 64 KB pieces. Each phase
// includes opening and closing (the composite file's close writes its directory). Prints the best
// of three rounds of each phase, the rates, and the ratio of composite to plain (1.0 = as fast).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/bench/BenchFolder.h"
#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/files/File.h"
#include "core/runtime/memory/MemPool.h"

namespace {

// Each entry is 64 KB, and the plain file is written and read in pieces of the same size, so both
// sides move the same 256 MB in the same steps.
const unsigned long kEntrySize = 64ul * 1024;
const unsigned long kEntries = 4096;  // 256 MB
const int kRounds = 3;

typedef std::chrono::steady_clock Clock;

// Elapsed seconds since the given start, taken as a double through duration<double>.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Only one byte in each 4 KB is set: the byte at offset i gets (index + i / 4096) cut to a char,
// so entry 3 gets 3 at offset 0 and 5 at offset 8192. A 64 KB buffer gets 16 such bytes, and the
// rest keeps what it held.
void Fill(std::vector<char>& buffer, unsigned long index) {
  for (unsigned long i = 0; i < buffer.size(); i += 4096) buffer[i] = (char)(index + i / 4096);
}

// Tests the same 16 sample bytes Fill sets, so an entry read back with another entry's bytes, or
// with its pieces out of order, answers false.
bool Check(const std::vector<char>& buffer, unsigned long index) {
  for (unsigned long i = 0; i < buffer.size(); i += 4096)
    if (buffer[i] != (char)(index + i / 4096)) return false;
  return true;
}

// Each phase answers its seconds, or a negative number after printing what failed.
double WriteComposite(const CFileSp& fsp, std::vector<char>& buffer) {
  // The earlier file is removed before the clock starts, so Create begins from nothing and the
  // delete is not timed.
  DeleteFileA(fsp.Path());
  Clock::time_point start = Clock::now();
  CCmFile file(fsp);
  long status = file.Create(CDynParms(256, 256), nullptr, nullptr, nullptr);
  if (!status) status = file.Open(CFile::kPermReadWrite, nullptr);
  // Each step runs only while status is still zero, so the first failing call ends the loop and
  // its status is the one printed.
  for (unsigned long i = 0; !status && i < kEntries; ++i) {
    Fill(buffer, i);
    unsigned long index = 0;
    // UseFreeEntry answers through index the entry it hands out; that index, not i, is the one
    // allocated and written.
    status = file.UseFreeEntry(index);
    if (!status) status = file.AllocateEntry(index, kEntrySize);
    if (!status) status = file.WriteEntry(index, buffer.data());
  }
  // The close writes the directory, and it lies inside the timed phase.
  if (!status) status = file.Close();
  if (status) std::printf("composite write failed: status %ld\n", status);
  // A failed phase answers -1; SBest::Take ignores negative times, and main stops after the round.
  return status ? -1 : Seconds(start);
}

double RewriteComposite(const CFileSp& fsp, std::vector<char>& buffer) {
  Clock::time_point start = Clock::now();
  CCmFile file(fsp);
  long status = file.Open(CFile::kPermReadWrite, nullptr);
  for (unsigned long i = 0; !status && i < kEntries; ++i) {
    Fill(buffer, i);
    // Entries are addressed by i here and in ReadComposite, so both phases depend on the entries
    // made by WriteComposite being numbered 0 to kEntries - 1.
    status = file.WriteEntry(i, buffer.data());
  }
  // The file is closed whenever it is open, even after a failed write, but the close status
  // replaces only a zero status, so the first failure is the one reported.
  long closed = file.IsOpen() ? file.Close() : 0;
  if (!status) status = closed;
  if (status) std::printf("composite rewrite failed: status %ld\n", status);
  return status ? -1 : Seconds(start);
}

double ReadComposite(const CFileSp& fsp, std::vector<char>& buffer) {
  Clock::time_point start = Clock::now();
  CCmFile file(fsp);
  long status = file.Open(CFile::kPermRead, nullptr);
  for (unsigned long i = 0; !status && i < kEntries; ++i) {
    status = file.ReadEntry(i, buffer.data());
    // Data that fails Check turns into status 8, which ends the loop and fails the phase like an
    // I/O error.
    if (!status && !Check(buffer, i)) status = 8;
  }
  long closed = file.IsOpen() ? file.Close() : 0;
  if (!status) status = closed;
  if (status) std::printf("composite read failed: status %ld\n", status);
  return status ? -1 : Seconds(start);
}

double WritePlain(const CFileSp& fsp, std::vector<char>& buffer, bool rewrite) {
  // The rewrite pass keeps the file from the write pass and skips Create, so it writes over the
  // existing bytes from the start.
  if (!rewrite) DeleteFileA(fsp.Path());
  Clock::time_point start = Clock::now();
  CFile file(fsp);
  long status = rewrite ? 0 : file.Create();
  if (!status) status = file.Open(CFile::kPermReadWrite, 0);
  for (unsigned long i = 0; !status && i < kEntries; ++i) {
    Fill(buffer, i);
    unsigned long count = kEntrySize;
    status = file.Write(count, buffer.data());
  }
  // Close runs even when Create or Open failed; an earlier failure still wins over its status.
  long closed = file.Close();
  if (!status) status = closed;
  if (status) std::printf("plain write failed: status %ld\n", status);
  return status ? -1 : Seconds(start);
}

double ReadPlain(const CFileSp& fsp, std::vector<char>& buffer) {
  Clock::time_point start = Clock::now();
  CFile file(fsp);
  long status = file.Open(CFile::kPermRead, 0);
  for (unsigned long i = 0; !status && i < kEntries; ++i) {
    unsigned long count = kEntrySize;
    status = file.Read(count, buffer.data(), 1);
    if (!status && !Check(buffer, i)) status = 8;
  }
  long closed = file.Close();
  if (!status) status = closed;
  if (status) std::printf("plain read failed: status %ld\n", status);
  return status ? -1 : Seconds(start);
}

// Keeps the shortest nonnegative time; 1e30 stays until some round succeeds.
struct SBest {
  double seconds = 1e30;
  void Take(double s) {
    if (s >= 0 && s < seconds) seconds = s;
  }
  // 256 MB divided by the best seconds: 0.5 s gives 512 MB/s.
  double Rate() const { return (double)kEntrySize * kEntries / (1024.0 * 1024.0) / seconds; }
};

}  // namespace

int main() {
  CBenchPool pool;
  CBenchFolder folder("cmfile_bench");
  if (!pool.IsValid() || !folder.IsValid()) return 1;
  CFileSp composite = folder.FileAt("entries.cmf");
  CFileSp plain = folder.FileAt("plain.bin");
  // One buffer serves every phase: writes fill its sample bytes, and reads overwrite it before
  // Check.
  std::vector<char> buffer(kEntrySize, 0);

  SBest cmWrite, cmRewrite, cmRead, plWrite, plRewrite, plRead;
  bool failed = false;
  for (int round = 0; round < kRounds && !failed; ++round) {
    // The order matters: the composite write makes the file its rewrite and read use, and
    // WritePlain with false creates the file that the rewrite pass and ReadPlain reuse.
    double times[6] = {WriteComposite(composite, buffer), RewriteComposite(composite, buffer),
                       ReadComposite(composite, buffer),  WritePlain(plain, buffer, false),
                       WritePlain(plain, buffer, true),   ReadPlain(plain, buffer)};
    for (double t : times) failed = failed || t < 0;
    cmWrite.Take(times[0]);
    cmRewrite.Take(times[1]);
    cmRead.Take(times[2]);
    plWrite.Take(times[3]);
    plRewrite.Take(times[4]);
    plRead.Take(times[5]);
  }
  // Both files are deleted before the failure return as well.
  DeleteFileA(composite.Path());
  DeleteFileA(plain.Path());
  if (failed) return 1;

  std::printf("256 MB in %lu entries of %lu KB, best of %d rounds\n", kEntries, kEntrySize / 1024, kRounds);
  std::printf("%-8s %14s %14s %8s\n", "phase", "composite MB/s", "plain MB/s", "ratio");
  // The ratio is plain seconds over composite seconds, so above 1.0 means the composite file is
  // faster: 2 s plain against 4 s composite prints 0.50.
  std::printf("%-8s %14.1f %14.1f %8.2f\n", "write", cmWrite.Rate(), plWrite.Rate(), plWrite.seconds / cmWrite.seconds);
  std::printf("%-8s %14.1f %14.1f %8.2f\n", "rewrite", cmRewrite.Rate(), plRewrite.Rate(),
              plRewrite.seconds / cmRewrite.seconds);
  std::printf("%-8s %14.1f %14.1f %8.2f\n", "read", cmRead.Rate(), plRead.Rate(), plRead.seconds / cmRead.seconds);
  // Write and read back: the task as a whole.
  const double megabytes = 2.0 * kEntrySize * kEntries / (1024.0 * 1024.0);
  double cmBoth = cmWrite.seconds + cmRead.seconds, plBoth = plWrite.seconds + plRead.seconds;
  std::printf("%-8s %14.1f %14.1f %8.2f\n", "both", megabytes / cmBoth, megabytes / plBoth, plBoth / cmBoth);
  return 0;
}
