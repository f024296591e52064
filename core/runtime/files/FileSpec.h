#pragma once
// File specifications: the one way the system names a file or a folder (its absolute path), and
// the path conventions that go with it:
//  - universal relative paths: a leading '|', further leading bars for parent folders and '|' as
//    the separator, so that data records name files independently of the platform separator;
//  - redirect files: beside name.ext a small text file name$.ext may name another path, which is
//    used instead (chains are followed, up to kMaxRedirectHops steps);
//  - temporary names: unique names reserved in the temporary folder or beside a given file.
#include <cstdint>

#include "core/runtime/memory/MemPool.h"
#include "core/qelcorvix_export.h"

class CMemBlock;

// Texts of path building: the folder separator (one backslash) and the current folder as a path
// prefix (empty).
extern QELCORVIX_API const char dir_[];
extern QELCORVIX_API const char dircurrent_[];

// A file's name as records and file lists carry it. The two words are always 0 here.
struct FSSpec {
  int32_t word0;
  int32_t word1;
  char path[260];  // absolute path, NUL-terminated; empty when no file is named
};
static_assert(sizeof(FSSpec) == 268, "FSSpec is two words and a 260-byte path");

class QELCORVIX_API CFileSp : public CBaseObject {
 public:
  enum : unsigned long {
    kPathSize = sizeof(((FSSpec*)nullptr)->path),  // bytes of a path buffer, NUL included
    kMaxPathLength = kPathSize - 1,
    kShownNameSize = 33,    // VolumeName, DirectoryName and FileName never write more bytes
    kMaxRedirectHops = 16   // longest redirect chain that ResolveRef follows
  };

  CFileSp();
  CFileSp(const char* name, long a, long b);
  explicit CFileSp(const FSSpec& fsp);
  CFileSp(const CFileSp& other) = default;
  CFileSp& operator=(const CFileSp& other) = default;
  ~CFileSp() override;

  // Setting. A name is made absolute against the current folder; a universal path is turned
  // into a platform path first. Too long (more than 259 characters): 19, unchanged.
  long Set(const char* name, long a, long b);
  long Set(const FSSpec& fsp);
  void Set_(const FSSpec& fsp) { this->fsp = fsp; }
  long Result() const { return result; }
  const FSSpec& Fss() const { return fsp; }
  const char* Path() const { return fsp.path; }

  // Universal relative paths.
  static unsigned char IsUniversalRP(const char* path) { return path && path[0] == '|'; }
  static long ResolveUniversalRP(CMemBlock*& out, const char* path, unsigned char unused);
  // The same into a caller's buffer of bufferSize bytes; kErrTooManyEntries when the result does
  // not fit.
  static long ResolveUniversalRP(char* out, unsigned long bufferSize, const char* path);
  // Makes path absolute against folder (the current folder when folder is null), without
  // changing the process's current folder. A leading '|' marks a universal path.
  static long ResolveRelativeTo(const char* folder, const char* path, CFileSp& out);
  // Points platform at the platform form of path: a universal path converted into buffer, any
  // other path itself. The conversion's status (kErrTooManyEntries when buffer is too small).
  static long PlatformForm(const char* path, char* buffer, unsigned long bufferSize, const char*& platform);

  // Redirects: one step (name$.ext beside the file) and the whole chain.
  static long ResolveARP(const CFileSp& in, FSSpec& out, unsigned char* resolved);
  static long ResolveARP(CFileSp& fsp, unsigned char* resolved);
  long ResolveARP(unsigned char* resolved);
  long ResolveARP(FSSpec& out, unsigned char* resolved) const;
  static long ResolveRef(const CFileSp& in, FSSpec& out);
  static long ResolveRef(CFileSp& fsp);
  long ResolveRef();
  long ResolveRef(FSSpec& out) const;

  // Name parts for display; each writes at most kShownNameSize bytes. A directory or file name
  // of more than 32 characters is shown as its first 28 characters and "...".
  long VolumeName(char* out) const;
  long DirectoryName(char* out) const;
  long FileName(char* out, unsigned char withoutExtension) const;
  long ResolveDirectory(unsigned char* appended);

  // Reads the whole file (by its own path, no redirects) into a block.
  long Contents(CMemBlock& block, unsigned long* size) const;
  long Contents(CMemBlock*& block, unsigned long* size) const;

  // Editing a path around its extension.
  static long IndInsert(FSSpec& fsp, unsigned long& pos, char c, unsigned long maxExt);
  static long IndRemove(FSSpec& fsp, unsigned long pos, char unused);

  // Temporary names: a name that no file has, reserved by creating the file exclusively and
  // deleting it again. Names with a redirect file beside them are passed over.
  static long MakeTemporarySpec(CFileSp& out);
  static long MakeTemporarySpecSimilarTo(const CFileSp& like, CFileSp& out);

 private:
  static long ReserveTemporaryName(const char* folder, FSSpec& out);

  FSSpec fsp;
  long result;
};

QELCORVIX_API long operator==(const CFileSp& a, const CFileSp& b);
QELCORVIX_API long operator!=(const CFileSp& a, const CFileSp& b);
