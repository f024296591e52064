#pragma once
// A folder of a benchmark's own under the temporary folder ("qelv_<name>_<process>"), removed at
// the end when the benchmark has deleted its files, and the process pool the file benchmarks run
// on. Each says on the console when it could not be made.
#include <windows.h>

#include <cstdio>
#include <string>

#include "core/runtime/files/FileSpec.h"
#include "core/runtime/memory/MemPool.h"

class CBenchFolder {
 public:
  explicit CBenchFolder(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    path = std::string(temp) + "qelv_" + name + "_" + std::to_string(GetCurrentProcessId());
    // One left by a run that was stopped (process numbers come again) is taken as it is.
    made = CreateDirectoryA(path.c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
    if (!made) std::printf("cannot make %s\n", path.c_str());
  }
  ~CBenchFolder() {
    if (made) RemoveDirectoryA(path.c_str());
  }
  CBenchFolder(const CBenchFolder&) = delete;
  CBenchFolder& operator=(const CBenchFolder&) = delete;

  bool IsValid() const { return made; }
  const std::string& Path() const { return path; }
  // A file in the folder.
  CFileSp FileAt(const char* file) const {
    CFileSp fsp;
    fsp.Set((path + "\\" + file).c_str(), 0, 0);
    return fsp;
  }

 private:
  std::string path;
  bool made;
};

// The process pool of a benchmark that works without an application; ends it on the way out.
class CBenchPool {
 public:
  CBenchPool() : made(CMemPool::Initialize(64ul << 20, 64ul << 20, 64ul << 20) != 0) {
    if (!made) std::printf("no process pool\n");
  }
  ~CBenchPool() {
    if (made) CMemPool::Terminate();
  }
  CBenchPool(const CBenchPool&) = delete;
  CBenchPool& operator=(const CBenchPool&) = delete;
  bool IsValid() const { return made; }

 private:
  bool made;
};
