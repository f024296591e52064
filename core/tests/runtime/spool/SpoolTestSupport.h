#pragma once
// Helpers of the spool tests: a scratch composite file in a fresh folder, a storage procedure
// that records the messages it receives (and fails the ones it is told to), and fills and checks
// of block contents.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/spool/SpoolMem.h"
#include "testsupport/TempFolder.h"

// A composite file made for the test and opened with the given permission.
class CScratchCmFile {
 public:
  explicit CScratchCmFile(CFile::EPermission permission = CFile::kPermReadWrite, const char* name = "scratch.cmf")
      : path(folder / name) {
    fsp.Set(path.c_str(), 0, 0);
    file = new CCmFile(fsp);
    createStatus = file->Create(CDynParms(16, 16), nullptr, nullptr, nullptr);
    openStatus = createStatus ? createStatus : file->Open(permission, nullptr);
  }
  ~CScratchCmFile() { delete file; }
  CScratchCmFile(const CScratchCmFile&) = delete;
  CScratchCmFile& operator=(const CScratchCmFile&) = delete;

  bool IsOpen() const { return file && file->IsOpen(); }
  CCmFile* File() const { return file; }
  const std::string& Path() const { return path; }
  const CFileSp& FileSp() const { return fsp; }
  CTestFolder& Folder() { return folder; }

  long createStatus = 0;
  long openStatus = 0;

 private:
  CTestFolder folder;
  std::string path;
  CFileSp fsp;
  CCmFile* file = nullptr;
};

// Recreated() is logged as this value beside the storage messages.
const int kLoggedRecreated = 100;

// The messages a RecordingStorageP received, in order; the ones in failing answer false.
struct CStorageLog {
  static std::vector<int>& Messages() {
    static std::vector<int> messages;
    return messages;
  }
  static std::set<int>& Failing() {
    static std::set<int> failing;
    return failing;
  }
  static void Clear() {
    Messages().clear();
    Failing().clear();
  }
};

inline bool RecordingStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  CStorageLog::Messages().push_back(message);
  if (CStorageLog::Failing().count(message)) return false;
  return CSpoolMem::StorageP(block, message, argument);
}

inline bool RecordingRecreatedP(CSpoolMem*) {
  CStorageLog::Messages().push_back(kLoggedRecreated);
  return true;
}

// Byte i of a pattern that differs per seed.
inline unsigned char PatternByte(unsigned long seed, unsigned long i) {
  return (unsigned char)((i * 131u + seed * 7u + (i >> 8)) & 0xFF);
}

// Fills the whole memory (prologue included) of a held block.
inline void FillPattern(CSpoolMem& block, unsigned long seed) {
  char* memory = block.Get_();
  for (unsigned long i = 0; i < block.Size_(); ++i) memory[i] = (char)PatternByte(seed, i);
}

inline bool HasPattern(const CSpoolMem& block, unsigned long seed) {
  const char* memory = block.Get_();
  for (unsigned long i = 0; i < block.Size_(); ++i)
    if ((unsigned char)memory[i] != PatternByte(seed, i)) return false;
  return true;
}

inline bool IsAllZero(const CSpoolMem& block) {
  const char* memory = block.Get_();
  for (unsigned long i = 0; i < block.Size_(); ++i)
    if (memory[i] != 0) return false;
  return true;
}

// Holds the block and checks it holds the pattern.
inline bool ComesBackWithPattern(CSpoolMem& block, unsigned long seed) {
  if (!block.Hold()) return false;
  bool same = HasPattern(block, seed);
  block.Release(0, 0);
  return same;
}
