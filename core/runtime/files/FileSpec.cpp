#include "core/runtime/files/FileSpec.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "core/application/Appl.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/files/File.h"
#include "core/runtime/memory/MemBlock.h"

const char dir_[] = "\\";
const char dircurrent_[] = "";

namespace {

// Counter of temporary names: starts at the top and goes down by one for every name tried,
// shared by both temporary-name services and never reset.
uint32_t temporaryNameCounter = 0xFFFFFFFFu;

// Names the temporary-name loop tries before it gives up (the service offers 65535 per folder).
const unsigned long kMaxTemporaryNameTries = 0x10000;

const char kTemporaryPrefix[] = "cvx";
const char kRedirectMark = '$';
const unsigned long kRedirectMaxExt = 4;
const unsigned long kContentsBlockSize = 256;
const unsigned long kShownNameCut = 28;
const unsigned long kShownNameMax = 32;

unsigned long BoundedLength(const char* text, unsigned long limit) {
  unsigned long n = 0;
  while (n < limit && text[n]) ++n;
  return n;
}

// Copies text into a buffer of bufferSize bytes; false (buffer untouched) when it does not fit.
bool CopyBounded(char* out, unsigned long bufferSize, const char* text) {
  unsigned long length = BoundedLength(text, bufferSize);
  if (length >= bufferSize) return false;
  std::memcpy(out, text, length + 1);
  return true;
}

void ClearSpec(FSSpec& fsp) {
  fsp.word0 = 0;
  fsp.word1 = 0;
  std::memset(fsp.path, 0, sizeof fsp.path);
}

// Makes name absolute against the current folder into fsp (cleared first): 0, or 16.
long MakeAbsolute(FSSpec& fsp, const char* name) {
  char absolute[CFileSp::kPathSize];
  ClearSpec(fsp);
  if (!_fullpath(absolute, name, sizeof absolute)) return kErrInvalidParameter;
  std::memcpy(fsp.path, absolute, sizeof absolute);
  return kErrNone;
}

// True for a path that does not depend on a folder: a drive letter, a root or a network name.
bool IsAnchoredPath(const char* path) {
  if (path[0] == '\\' || path[0] == '/') return true;
  return path[0] && path[1] == ':';
}

bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Display form of a name: more than 32 characters become the first 28 and "...".
void WriteShownName(char* out, const char* name) {
  unsigned long length = BoundedLength(name, CFileSp::kPathSize);
  if (length > kShownNameMax) {
    std::memcpy(out, name, kShownNameCut);
    std::memcpy(out + kShownNameCut, "...", 4);
    return;
  }
  std::memcpy(out, name, length);
  out[length] = 0;
}

struct SPathParts {
  char drive[CFileSp::kPathSize];
  char dir[CFileSp::kPathSize];
  char name[CFileSp::kPathSize];
  char ext[CFileSp::kPathSize];
};

// Each part is no longer than the path (at most 259 characters), so every buffer is large enough.
void SplitPath(const char* path, SPathParts& parts) {
  _splitpath(path, parts.drive, parts.dir, parts.name, parts.ext);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and setting

CFileSp::CFileSp() { result = Set(nullptr, 0, 0); }

CFileSp::CFileSp(const char* name, long a, long b) { result = Set(name, a, b); }

CFileSp::CFileSp(const FSSpec& from) { result = Set(from); }

CFileSp::~CFileSp() {}

long CFileSp::Set(const char* name, long a, long b) {
  if (!name && a == 0 && b == 0) {
    ClearSpec(fsp);
    return kErrNone;
  }
  if (!name) name = "";
  if (BoundedLength(name, kPathSize) > kMaxPathLength) return kErrTooManyEntries;
  char universal[kPathSize];
  if (IsUniversalRP(name)) {
    err_ = ResolveUniversalRP(universal, sizeof universal, name);
    if (err_) return err_;
    name = universal;
  }
  return MakeAbsolute(fsp, name);
}

long CFileSp::Set(const FSSpec& from) {
  char path[kPathSize];
  if (!CopyBounded(path, sizeof path, from.path)) return kErrTooManyEntries;
  return MakeAbsolute(fsp, path);
}

// ---------------------------------------------------------------------------------------------
// Universal relative paths

namespace {

// Length of the platform form of a universal path: every extra leading bar becomes "..\".
unsigned long UniversalResultLength(const char* path, unsigned long& parentSteps) {
  const char* rest = path + 1;
  parentSteps = 0;
  while (rest[parentSteps] == '|') ++parentSteps;
  return (unsigned long)std::strlen(rest) + 2 * parentSteps;
}

void WriteUniversalResult(char* out, const char* path, unsigned long parentSteps) {
  for (unsigned long i = 0; i < parentSteps; ++i, out += 3) std::memcpy(out, "..\\", 3);
  for (const char* p = path + 1 + parentSteps; *p; ++p) *out++ = (*p == '|') ? '\\' : *p;
  *out = 0;
}

}  // namespace

long CFileSp::ResolveUniversalRP(CMemBlock*& out, const char* path, unsigned char) {
  out = nullptr;
  if (!IsUniversalRP(path)) return kErrInvalidParameter;
  unsigned long parentSteps;
  unsigned long length = UniversalResultLength(path, parentSteps);
  CMemBlock* block = new CMemBlock(length + 1, CMemPool::Data());
  if (!block || !block->IsValid()) {
    delete block;
    return kErrOutOfMemory;
  }
  WriteUniversalResult(block->Get(), path, parentSteps);
  out = block;
  return kErrNone;
}

long CFileSp::ResolveUniversalRP(char* out, unsigned long bufferSize, const char* path) {
  if (!IsUniversalRP(path)) return kErrInvalidParameter;
  unsigned long parentSteps;
  unsigned long length = UniversalResultLength(path, parentSteps);
  if (length >= bufferSize) return kErrTooManyEntries;
  WriteUniversalResult(out, path, parentSteps);
  return kErrNone;
}

long CFileSp::PlatformForm(const char* path, char* buffer, unsigned long bufferSize, const char*& platform) {
  platform = path;
  if (!IsUniversalRP(path)) return kErrNone;
  long status = ResolveUniversalRP(buffer, bufferSize, path);
  if (!status) platform = buffer;
  return status;
}

long CFileSp::ResolveRelativeTo(const char* folder, const char* path, CFileSp& out) {
  if (!path) return kErrInvalidParameter;
  char converted[kPathSize];
  long status = PlatformForm(path, converted, sizeof converted, path);
  if (status) return status;
  if (!folder || IsAnchoredPath(path)) return out.Set(path, 0, 0);
  // folder + separator + path, refused when it does not fit a path.
  char joined[kPathSize];
  unsigned long folderLength = BoundedLength(folder, kPathSize);
  bool needsSeparator = folderLength && folder[folderLength - 1] != '\\' && folder[folderLength - 1] != '/';
  unsigned long pathLength = BoundedLength(path, kPathSize);
  if (folderLength + (needsSeparator ? 1 : 0) + pathLength > kMaxPathLength) return kErrTooManyEntries;
  std::memcpy(joined, folder, folderLength);
  if (needsSeparator) joined[folderLength++] = '\\';
  std::memcpy(joined + folderLength, path, pathLength + 1);
  return out.Set(joined, 0, 0);
}

long operator==(const CFileSp& a, const CFileSp& b) {
  return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a.Path(), -1, b.Path(), -1) == CSTR_EQUAL;
}

long operator!=(const CFileSp& a, const CFileSp& b) { return !(a == b); }

// ---------------------------------------------------------------------------------------------
// Redirect files

namespace {

// Resolves the text of a redirect file relative to the application (its folder), or, when no
// application object exists, relative to the current folder.
long ResolveRedirectText(char* text, CFileSp& out) {
  if (CAppl::appl_) return CAppl::appl_->ResolveApplRelative(text, out);
  return CFileSp::ResolveRelativeTo(nullptr, text, out);
}

}  // namespace

long CFileSp::ResolveARP(const CFileSp& in, FSSpec& out, unsigned char* resolved) {
  if (resolved) *resolved = 0;
  FSSpec original = in.fsp;  // in and out may be the same record
  out = original;
  FSSpec redirect = original;
  unsigned long pos;
  err_ = IndInsert(redirect, pos, kRedirectMark, kRedirectMaxExt);
  if (err_) return kErrInvalidParameter;

  CFileSp redirectSpec;
  err_ = redirectSpec.Set(redirect);
  if (err_) return kErrInvalidParameter;
  CMemBlock* text = nullptr;
  unsigned long size = 0;
  err_ = redirectSpec.Contents(text, &size);
  if (err_ == kErrFileNotFound) {  // no redirect file: nothing to do
    err_ = kErrNone;
    return kErrNone;
  }
  if (err_) return kErrInvalidParameter;
  text->Get()[size] = 0;  // the block is longer than the file; the text ends at the first NUL

  CFileSp target;
  err_ = ResolveRedirectText(text->Get(), target);
  delete text;
  if (err_) return err_;
  out = target.fsp;
  if (resolved) *resolved = 1;
  return kErrNone;
}

long CFileSp::ResolveARP(CFileSp& fsp, unsigned char* resolved) { return ResolveARP(fsp, fsp.fsp, resolved); }

long CFileSp::ResolveARP(unsigned char* resolved) { return ResolveARP(*this, fsp, resolved); }

long CFileSp::ResolveARP(FSSpec& out, unsigned char* resolved) const { return ResolveARP(*this, out, resolved); }

long CFileSp::ResolveRef(const CFileSp& in, FSSpec& out) {
  CFileSp working(in);
  // A chain longer than the bound, or a loop of redirect files, is refused instead of followed.
  for (unsigned long hops = 0; hops <= kMaxRedirectHops; ++hops) {
    unsigned char resolved = 0;
    long status = ResolveARP(working, &resolved);
    if (status) return status;
    if (!resolved) {
      out = working.fsp;
      return kErrNone;
    }
  }
  err_ = kErrInvalidNesting;
  return kErrInvalidNesting;
}

long CFileSp::ResolveRef(CFileSp& fsp) { return ResolveRef(fsp, fsp.fsp); }

long CFileSp::ResolveRef() { return ResolveRef(*this, fsp); }

long CFileSp::ResolveRef(FSSpec& out) const { return ResolveRef(*this, out); }

// ---------------------------------------------------------------------------------------------
// Name parts

long CFileSp::VolumeName(char* out) const {
  SPathParts parts;
  SplitPath(fsp.path, parts);
  WriteShownName(out, parts.drive);
  return kErrNone;
}

long CFileSp::DirectoryName(char* out) const {
  SPathParts parts;
  SplitPath(fsp.path, parts);
  unsigned long length = (unsigned long)std::strlen(parts.dir);
  if (length <= 1) {
    std::memcpy(out, "\\", 2);
    return kErrNone;
  }
  // The folder part ends in a separator: the last folder lies between the last two separators.
  char* dir = parts.dir;
  if (dir[length - 1] == '\\' || dir[length - 1] == '/') dir[--length] = 0;
  const char* last = dir;
  for (const char* p = dir; *p; ++p)
    if (*p == '\\' || *p == '/') last = p + 1;
  WriteShownName(out, last);
  return kErrNone;
}

long CFileSp::FileName(char* out, unsigned char withoutExtension) const {
  SPathParts parts;
  SplitPath(fsp.path, parts);
  char name[2 * kPathSize];
  std::strcpy(name, parts.name);
  if (!withoutExtension) std::strcat(name, parts.ext);  // both parts come from one path: they fit
  WriteShownName(out, name);
  return kErrNone;
}

long CFileSp::ResolveDirectory(unsigned char* appended) {
  if (appended) *appended = 0;
  unsigned long length = BoundedLength(fsp.path, kPathSize);
  if (length < 2) return kErrInvalidParameter;
  if (fsp.path[length - 1] == '\\') return kErrNone;
  if (length >= kMaxPathLength) return kErrTooManyEntries;
  fsp.path[length] = '\\';
  fsp.path[length + 1] = 0;
  if (appended) *appended = 1;
  return kErrNone;
}

// ---------------------------------------------------------------------------------------------
// Contents

long CFileSp::Contents(CMemBlock& block, unsigned long* size) const {
  if (size) *size = 0;
  CFile file(*this);
  long status = file.Open(CFile::kPermRead, 0);
  if (status) return status;
  unsigned long fileSize = 0;
  status = file.GetSize(fileSize);
  if (status) return status;
  // One byte more than the file, so that a text read into the block is always terminated.
  if (block.Size() <= fileSize) {
    if (fileSize == 0xFFFFFFFFul || !block.Resize(fileSize + 1, 0)) return kErrOutOfMemory;
  }
  status = file.SetFilePos(CFile::kPosStart, 0);
  if (status) return status;
  unsigned long count = fileSize;
  status = file.Read(count, block, 1);
  if (status) return status;
  if (size) *size = fileSize;
  file.Close();  // read permission: nothing to flush, and the contents are already in
  return kErrNone;
}

long CFileSp::Contents(CMemBlock*& block, unsigned long* size) const {
  if (size) *size = 0;
  block = new CMemBlock(kContentsBlockSize, CMemPool::Data());
  if (!block) return kErrOutOfMemory;
  long status = block->IsValid() ? Contents(*block, size) : kErrCorruptedMemory;
  if (status) {
    delete block;
    block = nullptr;
  }
  return status;
}

// ---------------------------------------------------------------------------------------------
// Editing around the extension

long CFileSp::IndInsert(FSSpec& fsp, unsigned long& pos, char c, unsigned long maxExt) {
  pos = 0xFFFFFFFFul;
  unsigned long length = BoundedLength(fsp.path, kPathSize);
  if (length == 0 || length >= kMaxPathLength) return kErrInvalidParameter;
  unsigned long window = maxExt < length ? maxExt : length;
  unsigned long at = length;
  for (unsigned long i = length - window; i < length; ++i)
    if (fsp.path[i] == '.') at = i;
  std::memmove(fsp.path + at + 1, fsp.path + at, length - at + 1);
  fsp.path[at] = c;
  pos = at;
  return kErrNone;
}

long CFileSp::IndRemove(FSSpec& fsp, unsigned long pos, char) {
  unsigned long length = BoundedLength(fsp.path, kPathSize);
  if (length < 2 || length > kMaxPathLength || pos >= length) return kErrInvalidParameter;
  std::memmove(fsp.path + pos, fsp.path + pos + 1, length - pos);
  return kErrNone;
}

// ---------------------------------------------------------------------------------------------
// Temporary names

long CFileSp::ReserveTemporaryName(const char* folder, FSSpec& out) {
  FSSpec candidate;
  ClearSpec(candidate);
  for (unsigned long tries = 0; tries < kMaxTemporaryNameTries; ++tries) {
    unsigned long unique = temporaryNameCounter-- & 0xFFFFu;
    if (unique == 0) continue;  // with 0 the service would create a file of its own choosing
    if (!GetTempFileNameA(folder, kTemporaryPrefix, (UINT)unique, candidate.path)) return CvWE_();
    // A name with a redirect file beside it would lead whoever resolves it elsewhere: skip it.
    FSSpec redirect = candidate;
    unsigned long pos;
    if (IndInsert(redirect, pos, kRedirectMark, kRedirectMaxExt) == kErrNone && FileExists(redirect.path)) continue;
    HANDLE h = CreateFileA(candidate.path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      long status = CvWE_();
      if (status == kErrInUse || FileExists(candidate.path)) continue;  // taken: try the next name
      return status;
    }
    CloseHandle(h);
    // The file is ours: deleting it frees the name. A failure to delete is not the caller's.
    if (!DeleteFileA(candidate.path)) (void)CvWE_();
    out = candidate;
    return kErrNone;
  }
  return kErrTooManyEntries;
}

long CFileSp::MakeTemporarySpec(CFileSp& out) {
  char folder[kPathSize];
  DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0) return CvWE_();
  if (length >= sizeof folder) return kErrTooManyEntries;
  return ReserveTemporaryName(folder, out.fsp);
}

long CFileSp::MakeTemporarySpecSimilarTo(const CFileSp& like, CFileSp& out) {
  SPathParts parts;
  SplitPath(like.fsp.path, parts);
  char folder[2 * kPathSize];
  std::strcpy(folder, parts.drive);
  std::strcat(folder, parts.dir);  // both parts come from one path: they fit
  return ReserveTemporaryName(folder, out.fsp);
}
