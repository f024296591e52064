#pragma once
// Files: a thin wrapper of a Windows file handle named by a CFileSp, and the scratch file that
// lives as long as its object. Every operation answers a status (0 success); Windows errors are
// mapped to the system's statuses. Operations with a resolve flag follow the named file's
// redirect files first and work on the file the chain names; the object's own name is never
// changed by that.
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/memory/MemPool.h"
#include "core/qelcorvix_export.h"

class CMemBlock;

class QELCORVIX_API CFile : public CBaseObject {
 public:
  // Access and sharing of Open: read shares read, write shares write, read-write shares read,
  // read-write shared shares both. Any other value opens with no access and no sharing.
  enum EPermission { kPermRead = 1, kPermWrite = 2, kPermReadWrite = 3, kPermReadWriteShared = 4 };
  // Origin of SetFilePos, as the Windows seek service takes it.
  enum EPosMode { kPosStart = 0, kPosCurrent = 1, kPosEnd = 2 };

  // Rename service of Exchange (answers non-zero on success, like MoveFileA).
  typedef int (*CMoveProc)(const char* from, const char* to);
  // Write service of every write (answers non-zero on success and sets written, like WriteFile).
  typedef int (*CWriteProc)(void* handle, const char* data, unsigned long count, unsigned long& written);

  CFile();
  explicit CFile(const CFileSp& fsp);
  CFile(const CFile& other);             // ends the program: files are not copied
  CFile& operator=(const CFile& other);  // ends the program
  ~CFile() override;

  // Creates the file exclusively (kErrInUse when it exists) and closes it at once. The creator and
  // type codes are accepted for the callers' sake and not used.
  long Create(const char* creator = nullptr, const char* type = nullptr);
  long Delete(unsigned char resolve);
  long Open(EPermission permission, unsigned char resolve);
  long Close();
  long Flush() const;

  long GetSize(unsigned long& size) const;
  long SetSize(unsigned long size);
  long GetFilePos(long& pos) const;
  long SetFilePos(EPosMode mode, long offset);

  // Reads up to count bytes; count receives the bytes read. Reaching the end of the file is
  // not an error unless eofIsError is set (then -39). The block forms refuse a count larger
  // than the block's data (plain) or whole memory ('_') with 21.
  long Read(unsigned long& count, char* buffer, unsigned char eofIsError) const;
  long Read(unsigned long& count, CMemBlock& block, unsigned char eofIsError) const;
  long Read_(unsigned long& count, CMemBlock& block, unsigned char eofIsError) const;
  // Writes count bytes; count receives the bytes written. Fewer bytes than asked is a failure
  // (-34, disk full), also when the platform reports success. Block forms as for Read.
  long Write(unsigned long& count, const char* data);
  long Write(unsigned long& count, const CMemBlock& block);
  long Write_(unsigned long& count, const CMemBlock& block);

  long Exists(unsigned char resolve);
  long GetFSize(unsigned long& size, unsigned char resolve);
  long IsLocked(unsigned char& locked, unsigned char resolve) const;
  long IsReadOnly(unsigned char& readOnly, unsigned char resolve) const;
  long IsOnReadOnlyVolume(unsigned char& readOnly, unsigned char resolve) const;
  // Free bytes of the file's drive, at most 0xFFFFFFFF (a larger amount is answered as that).
  long FreeSpaceOnVolume(unsigned long& bytes, unsigned char resolve) const;

  // The folder that the file name names.
  long CreateDirectoryA(long* unused = nullptr);
  long DeleteDirectory();
  long ExistsDirectory(unsigned char keepCreated);

  // Swaps the contents of two files, each name keeping its modification time. When a rename
  // fails, the renames already done are undone, so both files stay as they were.
  static long Exchange(CFileSp& a, CFileSp& b);
  static long Exchange(CFile& a, CFile& b);
  // Replaces the rename service of Exchange (null restores MoveFileA); answers the previous one.
  // Lets tests make a chosen rename fail.
  static CMoveProc SetExchangeMoveProc(CMoveProc proc);
  // Replaces the write service of every file (null restores WriteFile); answers the previous
  // one. Lets tests make writes fail or come up short.
  static CWriteProc SetWriteProc(CWriteProc proc);

  unsigned char IsOpen() const { return open; }
  EPermission Permission() const { return permission; }
  void* FileRef() const { return handle; }
  const CFileSp& FileSp() const { return fsp; }

 protected:
  long ResolveRef(FSSpec& out) const;
  unsigned char ValidRef() const;
  // The path an operation works on: the object's own, or the end of its redirect chain.
  long TargetPath(unsigned char resolve, FSSpec& target) const;

  CFileSp fsp;
  void* handle;
  EPermission permission;
  unsigned char open;
};

// A scratch file in the temporary folder that exists for the life of the object, open for
// reading and writing.
class QELCORVIX_API CTmpFile : public CFile {
 public:
  CTmpFile();
  CTmpFile(const CTmpFile& other);             // ends the program
  CTmpFile& operator=(const CTmpFile& other);  // ends the program
  ~CTmpFile() override;

  unsigned char IsValid() const { return valid; }

  // Last resort of a memory block's resize when the pool cannot provide the new total even
  // after recovery: the block's whole allocation goes out to a scratch file, its memory goes
  // back to the pool, the new total is asked for and the contents are read back (min(old, new
  // total) bytes with keep, else the prologue alone). Answers 1 with the fields describing the
  // new allocation; 0 with the block as it was. Ends the program when memory the block held a
  // moment ago cannot be had again or its saved contents cannot be read back.
  static unsigned char ResizeThroughFile(CMemPool* pool, char*& base, unsigned long& totalSize, char*& data,
                                         unsigned long& dataSize, unsigned long newTotalSize,
                                         unsigned long newDataSize, unsigned char keep);

 private:
  unsigned char valid;
};
