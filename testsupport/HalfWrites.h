#pragma once
// Writes that come up short: while armed, every file write delivers only the first half of its
// bytes and reports success, as a write to a full disk can. CHalfWrites puts this write service
// in place of the platform's for its life, disarmed.
#include <windows.h>

#include "core/runtime/files/File.h"

class CHalfWrites {
 public:
  CHalfWrites() : previous(CFile::SetWriteProc(Write)) { armed = false; }
  ~CHalfWrites() {
    armed = false;
    CFile::SetWriteProc(previous);
  }
  CHalfWrites(const CHalfWrites&) = delete;
  CHalfWrites& operator=(const CHalfWrites&) = delete;

  static inline bool armed = false;

 private:
  static int Write(void* handle, const char* data, unsigned long count, unsigned long& written) {
    DWORD done = 0;
    BOOL ok = WriteFile(handle, data, armed ? count / 2 : count, &done, nullptr);
    written = done;
    return ok;
  }

  CFile::CWriteProc previous;
};
