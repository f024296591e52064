/*
 * Wraps one Windows file handle per CFile, with every path-taking operation going through
 * TargetPath, which uses the object's own spec or the end of its redirect chain. The fields
 * handle, permission and open are set together only by a successful Open and cleared together only
 * by Close. Every write goes through the file-scope writeProc and every Exchange rename through
 * exchangeMove; both pointers are shared by all objects and replaced by the static setters.
 * CTmpFile reserves a temporary name, creates and opens it, and deletes it when destroyed;
 * ResizeThroughFile uses one to hold a memory block's bytes while its pool allocation is freed and
 * requested again.
 */
#include "core/runtime/files/File.h"

#include <windows.h>

#include <cstring>

#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/memory/MemBlock.h"

namespace {

struct SAccess {
  DWORD access;
  DWORD share;
};

// Any value outside the enum falls through the switch to zero access and no sharing.
SAccess AccessOf(CFile::EPermission permission) {
  switch (permission) {
    case CFile::kPermRead: return {GENERIC_READ, FILE_SHARE_READ};
    case CFile::kPermWrite: return {GENERIC_WRITE, FILE_SHARE_WRITE};
    // Read-write shares only reading: another opener may read the file but not write it while this
    // handle is open.
    case CFile::kPermReadWrite: return {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ};
    case CFile::kPermReadWriteShared: return {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE};
  }
  return {0, 0};
}

HANDLE OpenExisting(const char* path, DWORD access, DWORD share) {
  return CreateFileA(path, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE CreateExclusive(const char* path) {
  // CREATE_NEW fails when the name already exists, and share 0 keeps every other opener out while
  // the handle lives.
  return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int DefaultMove(const char* from, const char* to) { return MoveFileA(from, to); }

// One pointer for the whole program; SetExchangeMoveProc swaps it, and Move calls it for every
// rename of Exchange.
CFile::CMoveProc exchangeMove = DefaultMove;

int DefaultWrite(void* handle, const char* data, unsigned long count, unsigned long& written) {
  DWORD done = 0;
  BOOL ok = WriteFile(handle, data, count, &done, nullptr);
  // written is filled even when WriteFile fails, so a caller still sees how many bytes went out.
  written = done;
  return ok;
}

CFile::CWriteProc writeProc = DefaultWrite;

// Renames from to to; the mapped Windows error on failure.
long Move(const char* from, const char* to) { return exchangeMove(from, to) ? kErrNone : CvWE_(); }

// Gives each of the two names the other's last-write time, so that after a swap of contents
// every name keeps the time it had before.
long SwapWriteTimes(const char* a, const char* b) {
  // Share 0 keeps others from opening the file between reading and setting its time; write access
  // is what SetFileTime needs.
  HANDLE ha = OpenExisting(a, GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0);
  if (ha == INVALID_HANDLE_VALUE) return CvWE_();
  HANDLE hb = OpenExisting(b, GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0);
  long status = kErrNone;
  FILETIME timeA, timeB;
  // Both times are read before either is set, so the second SetFileTime still uses a's original
  // time.
  if (hb == INVALID_HANDLE_VALUE)
    status = CvWE_();
  else if (!GetFileTime(ha, nullptr, nullptr, &timeA) || !GetFileTime(hb, nullptr, nullptr, &timeB))
    status = CvWE_();
  else if (!SetFileTime(ha, nullptr, nullptr, &timeB) || !SetFileTime(hb, nullptr, nullptr, &timeA))
    status = CvWE_();
  // hb is closed only when it was opened; ha always was, since the function returned early
  // otherwise.
  if (hb != INVALID_HANDLE_VALUE) CloseHandle(hb);
  CloseHandle(ha);
  return status;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

CFile::CFile() : handle(INVALID_HANDLE_VALUE), permission(kPermReadWrite), open(0) {}

// The file stays closed with an invalid handle until Open succeeds.
CFile::CFile(const CFileSp& fsp) : fsp(fsp), handle(INVALID_HANDLE_VALUE), permission(kPermReadWrite), open(0) {}

CFile::CFile(const CFile& other) : CBaseObject(other) { CORVIX_ILLEGAL_COPY(CFile); }

CFile& CFile::operator=(const CFile&) {
  CORVIX_ILLEGAL_ASSIGN(CFile);
  return *this;
}

CFile::~CFile() {
  // Close flushes first when the permission allows writing.
  if (open) Close();
}

// ---------------------------------------------------------------------------------------------
// Naming

long CFile::ResolveRef(FSSpec& out) const { return fsp.ResolveRef(out); }

// True when closed, or when open with a real handle.
unsigned char CFile::ValidRef() const { return !open || handle != INVALID_HANDLE_VALUE; }

// ResolveRef is const and writes only into target, so following the chain never changes the
// object's own spec.
long CFile::TargetPath(unsigned char resolve, FSSpec& target) const {
  if (!resolve) {
    target = fsp.Fss();
    return kErrNone;
  }
  return ResolveRef(target);
}

// ---------------------------------------------------------------------------------------------
// Creating, deleting, opening and closing

long CFile::Create(const char*, const char*) {
  // Create ignores any redirect file and always works on the object's own path.
  HANDLE h = CreateExclusive(fsp.Path());
  if (h == INVALID_HANDLE_VALUE) return CvWE_();
  CloseHandle(h);
  return kErrNone;
}

long CFile::Delete(unsigned char resolve) {
  FSSpec target;
  long status = TargetPath(resolve, target);
  if (status) return status;
  return DeleteFileA(target.path) ? kErrNone : CvWE_();
}

long CFile::Open(EPermission newPermission, unsigned char resolve) {
  if (open) return kErrInUse;  // a second open would lose the first handle
  FSSpec target;
  long status = TargetPath(resolve, target);
  if (status) return status;
  SAccess access = AccessOf(newPermission);
  HANDLE h = OpenExisting(target.path, access.access, access.share);
  if (h == INVALID_HANDLE_VALUE) return CvWE_();
  // State changes only after the open succeeded, so a failed Open leaves the object closed with
  // its previous permission.
  handle = h;
  permission = newPermission;
  open = 1;
  return kErrNone;
}

long CFile::Close() {
  if (!open) return kErrNone;
  if (permission != kPermRead) FlushFileBuffers(handle);  // a flush error does not stop the close
  long status = CloseHandle(handle) ? kErrNone : CvWE_();
  // Reset even when CloseHandle fails, so the destructor does not close the same handle again.
  handle = INVALID_HANDLE_VALUE;
  open = 0;
  return status;
}

long CFile::Flush() const {
  // A read-only file has nothing to flush, so the platform is not asked.
  if (permission == kPermRead) return kErrNone;
  return FlushFileBuffers(handle) ? kErrNone : CvWE_();
}

// ---------------------------------------------------------------------------------------------
// Size and position (32 bits: files are limited to 4 GB)

long CFile::GetSize(unsigned long& size) const {
  DWORD high = 0;
  // 0xFFFFFFFF is also a legal low word, so only the last error tells a real failure apart. For
  // example, a 5 GB file gives high 1 and is refused.
  DWORD low = GetFileSize(handle, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return CvWE_();
  if (high) return kErrInvalidSize;  // does not fit the 32-bit size
  size = low;
  return kErrNone;
}

long CFile::SetSize(unsigned long size) {
  LONG high = 0;  // with a high word the low word counts unsigned, up to 4 GB
  // Cleared first because INVALID_SET_FILE_POINTER is also the legal position 0xFFFFFFFF.
  SetLastError(NO_ERROR);
  if (SetFilePointer(handle, (LONG)size, &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
    return CvWE_();
  // The end is set at the pointer, so the file is cut or extended to size and the pointer is left
  // there.
  return SetEndOfFile(handle) ? kErrNone : CvWE_();
}

long CFile::GetFilePos(long& pos) const {
  SetLastError(NO_ERROR);
  DWORD at = SetFilePointer(handle, 0, nullptr, FILE_CURRENT);
  if (at == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return CvWE_();
  pos = (long)at;
  return kErrNone;
}

long CFile::SetFilePos(EPosMode mode, long offset) {
  SetLastError(NO_ERROR);
  // The enum's values 0, 1 and 2 are passed as the move method directly. With no high word, offset
  // is a signed 32-bit distance.
  if (SetFilePointer(handle, offset, nullptr, (DWORD)mode) == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
    return CvWE_();
  return kErrNone;
}

// ---------------------------------------------------------------------------------------------
// Reading and writing

long CFile::Read(unsigned long& count, char* buffer, unsigned char eofIsError) const {
  unsigned long wanted = count;
  DWORD got = 0;
  // Reads from the current position; count is updated whether or not the read succeeded.
  BOOL ok = ReadFile(handle, buffer, wanted, &got, nullptr);
  count = got;
  long status = ok ? kErrNone : CvWE_();
  // A short read counts as end of file. For example, 100 bytes asked with 60 left gives count 60
  // and kErrEndOfFile, which becomes 0 unless eofIsError is set.
  if (status == kErrNone && got < wanted) status = kErrEndOfFile;
  if (status == kErrEndOfFile && !eofIsError) status = kErrNone;
  return status;
}

long CFile::Read(unsigned long& count, CMemBlock& block, unsigned char eofIsError) const {
  // The check comes before any read, so a refused call leaves count and the file position
  // unchanged.
  if (count > block.Size()) return kErrBufferSize;
  return Read(count, block.Get(), eofIsError);
}

long CFile::Read_(unsigned long& count, CMemBlock& block, unsigned char eofIsError) const {
  if (count > block.Size_()) return kErrBufferSize;
  return Read(count, block.Get_(), eofIsError);
}

// A write that the platform reports as done but that wrote fewer bytes than asked fails: the bytes
// that did not arrive must not be taken for written.
long CFile::Write(unsigned long& count, const char* data) {
  unsigned long wanted = count, written = 0;
  int ok = writeProc(handle, data, wanted, written);
  count = written;
  if (!ok) return CvWE_();
  // For example, 100 bytes asked and 40 written leaves count at 40 and answers kErrDiskFull.
  return written < wanted ? kErrDiskFull : kErrNone;
}

CFile::CWriteProc CFile::SetWriteProc(CWriteProc proc) {
  CWriteProc previous = writeProc;
  // The previous pointer is returned so a caller can put it back afterwards.
  writeProc = proc ? proc : DefaultWrite;
  return previous;
}

long CFile::Write(unsigned long& count, const CMemBlock& block) {
  if (count > block.Size()) return kErrBufferSize;
  return Write(count, block.Get());
}

long CFile::Write_(unsigned long& count, const CMemBlock& block) {
  if (count > block.Size_()) return kErrBufferSize;
  return Write(count, block.Get_());
}

// ---------------------------------------------------------------------------------------------
// Questions about the file and its volume

long CFile::Exists(unsigned char resolve) {
  FSSpec target;
  long status = TargetPath(resolve, target);
  if (status) return status;
  // Existence is tested by opening for reading, so a file that exists but cannot be opened reports
  // that open's error.
  SAccess access = AccessOf(kPermRead);
  HANDLE h = OpenExisting(target.path, access.access, access.share);
  if (h == INVALID_HANDLE_VALUE) return CvWE_();
  CloseHandle(h);
  return kErrNone;
}

long CFile::GetFSize(unsigned long& size, unsigned char resolve) {
  // An open file answers from its own handle, and resolve is ignored.
  if (open) return GetSize(size);
  // A temporary object opens the same spec; its destructor closes the handle on every return path.
  CFile probe(fsp);
  long status = probe.Open(kPermRead, resolve);
  if (status) return status;
  return probe.GetSize(size);  // the probe closes when it goes
}

long CFile::IsLocked(unsigned char& locked, unsigned char resolve) const {
  FSSpec target;
  long status = TargetPath(resolve, target);
  if (status) return status;
  DWORD attributes = GetFileAttributesA(target.path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return CvWE_();
  locked = (attributes & FILE_ATTRIBUTE_READONLY) ? 1 : 0;
  return kErrNone;
}

long CFile::IsReadOnly(unsigned char& readOnly, unsigned char resolve) const {
  // An open read-only file answers 1 without asking the disk.
  if (open && permission == kPermRead) {
    readOnly = 1;
    return kErrNone;
  }
  long status = IsLocked(readOnly, resolve);
  if (status) return status;
  // The volume is probed only when the file is closed and not locked.
  if (!readOnly && !open) return IsOnReadOnlyVolume(readOnly, resolve);
  return kErrNone;
}

long CFile::IsOnReadOnlyVolume(unsigned char& readOnly, unsigned char resolve) const {
  readOnly = 0;
  FSSpec target;
  long status = TargetPath(resolve, target);
  if (status) return status;
  CFileSp like;
  like.Set_(target);
  CFileSp probe;
  // Reserving a name creates and deletes a file in the target's folder; only a permission error is
  // read as a read-only volume, and any other error is returned with readOnly at 0.
  status = CFileSp::MakeTemporarySpecSimilarTo(like, probe);
  if (status == kErrPermission) {
    readOnly = 1;
    return kErrNone;
  }
  return status;
}

long CFile::FreeSpaceOnVolume(unsigned long& bytes, unsigned char resolve) const {
  bytes = 0;
  FSSpec target;
  long status = TargetPath(resolve, target);
  if (status) return status;
  char drive[CFileSp::kPathSize], dir[CFileSp::kPathSize], name[CFileSp::kPathSize], ext[CFileSp::kPathSize];
  // For "C:\a\b.txt" the drive part is "C:", which makes the root "C:\".
  _splitpath(target.path, drive, dir, name, ext);
  char root[CFileSp::kPathSize + 1];
  std::strcpy(root, drive);
  std::strcat(root, "\\");
  ULARGE_INTEGER available, total, totalFree;
  if (!GetDiskFreeSpaceExA(root, &available, &total, &totalFree)) return CvWE_();
  // Counted in 64 bits; a volume with more free space than 32 bits hold reports the maximum,
  // never a wrapped (possibly tiny) amount.
  bytes = available.QuadPart > 0xFFFFFFFFull ? 0xFFFFFFFFul : (unsigned long)available.QuadPart;
  return kErrNone;
}

// ---------------------------------------------------------------------------------------------
// Folders

long CFile::CreateDirectoryA(long*) { return ::CreateDirectoryA(fsp.Path(), nullptr) ? kErrNone : CvWE_(); }

long CFile::DeleteDirectory() { return RemoveDirectoryA(fsp.Path()) ? kErrNone : CvWE_(); }

// The test creates the folder. kErrDuplicated means it already existed (answer 0); success means
// it did not (kErrFileNotFound, even when it is kept).
long CFile::ExistsDirectory(unsigned char keepCreated) {
  long status = CreateDirectoryA(nullptr);
  if (status == kErrDuplicated) return kErrNone;
  if (status) return status;
  // The folder did not exist: it was made just now.
  if (!keepCreated) (void)DeleteDirectory();
  return kErrFileNotFound;
}

// ---------------------------------------------------------------------------------------------
// Exchange

CFile::CMoveProc CFile::SetExchangeMoveProc(CMoveProc proc) {
  CMoveProc previous = exchangeMove;
  exchangeMove = proc ? proc : DefaultMove;
  return previous;
}

long CFile::Exchange(CFileSp& a, CFileSp& b) {
  CFileSp parked;
  // The parking name is reserved and then freed in a's folder, so the first rename has a free
  // target.
  long status = CFileSp::MakeTemporarySpecSimilarTo(a, parked);
  if (status) return status;
  // Three renames; a failing one undoes those before it, so no file is lost or left parked.
  status = Move(a.Path(), parked.Path());
  if (status) return status;
  status = Move(b.Path(), a.Path());
  if (status) {
    (void)Move(parked.Path(), a.Path());
    return status;
  }
  status = Move(parked.Path(), b.Path());
  if (status) {
    (void)Move(a.Path(), b.Path());
    (void)Move(parked.Path(), a.Path());
    return status;
  }
  // After the swap each name carries the other's time, so swapping the times restores them. A
  // failure here leaves the contents swapped.
  return SwapWriteTimes(a.Path(), b.Path());
}

long CFile::Exchange(CFile& a, CFile& b) { return Exchange(a.fsp, b.fsp); }

// ---------------------------------------------------------------------------------------------
// Scratch files

CTmpFile::CTmpFile() : valid(0) {
  // Each early return leaves valid at 0, so the destructor neither closes nor deletes anything.
  if (CFileSp::MakeTemporarySpec(fsp)) return;
  if (Create()) return;
  // A file that was created but cannot be opened is deleted, so no scratch file is left behind.
  if (Open(kPermReadWrite, 0)) {
    (void)Delete(0);
    return;
  }
  valid = 1;
}

CTmpFile::CTmpFile(const CTmpFile& other) : CFile() {
  (void)other;
  CORVIX_ILLEGAL_COPY(CTmpFile);
}

CTmpFile& CTmpFile::operator=(const CTmpFile&) {
  CORVIX_ILLEGAL_ASSIGN(CTmpFile);
  return *this;
}

CTmpFile::~CTmpFile() {
  if (!valid) return;
  (void)Close();  // flushes first
  (void)Delete(0);
}

namespace {

// Reads count bytes from the start of the scratch file into memory; any failure is fatal, since
// these bytes exist nowhere else any more.
void ReadBackOrDie(CTmpFile& file, char* memory, unsigned long count) {
  // Nothing to restore, and no file access is made.
  if (!count) return;
  unsigned long got = count;
  if (file.SetFilePos(CFile::kPosStart, 0) || file.Read(got, memory, 1) || got != count)
    Fatality_(__FILE__, __LINE__, "Fatal cache block failure.");
}

}  // namespace

unsigned char CTmpFile::ResizeThroughFile(CMemPool* pool, char*& base, unsigned long& totalSize, char*& data,
                                          unsigned long& dataSize, unsigned long newTotalSize,
                                          unsigned long newDataSize, unsigned char keep) {
  if (!pool || !base) return 0;
  // For example, totalSize 1000 and dataSize 900 give prologue 100, and data is later set 100
  // bytes into the new memory.
  unsigned long prologue = totalSize - dataSize;
  CTmpFile file;
  if (!file.IsValid()) return 0;
  unsigned long written = totalSize;
  // Any failure here returns 0 before the memory is freed, so the block is untouched.
  if (file.SetSize(totalSize) || file.SetFilePos(kPosStart, 0) || file.Write(written, base) || written != totalSize)
    return 0;

  // From here on the block's bytes exist only in the file.
  pool->Dispose(base);
  char* memory = static_cast<char*>(pool->Allocate(newTotalSize));
  if (memory) {
    // For example, with keep 1000 to 4000 carries 1000 and 1000 to 600 carries 600; without keep
    // only the 100-byte prologue comes back.
    unsigned long carried = keep ? (totalSize < newTotalSize ? totalSize : newTotalSize) : prologue;
    ReadBackOrDie(file, memory, carried);
    base = memory;
    data = memory + prologue;
    totalSize = newTotalSize;
    dataSize = newDataSize;
    return 1;
  }
  // The new size could not be had, so the old size is requested again and all bytes are restored.
  // Sizes stay as they were, and 0 is answered.
  memory = static_cast<char*>(pool->Allocate(totalSize));
  if (!memory) Fatality_(__FILE__, __LINE__, "Cache block reallocation failure. Very rare, but fatal.");
  ReadBackOrDie(file, memory, totalSize);
  base = memory;
  data = memory + prologue;
  return 0;
}
