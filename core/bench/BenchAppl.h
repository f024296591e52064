#pragma once
// What the benchmark programs share: an application with a spool environment of its own that
// prints its errors and takes relative paths from the current folder, and a clock in seconds.
#include <windows.h>

#include <cstdio>

#include "core/application/Appl.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/spool/SpoolSys.h"

class CBenchAppl : public CAppl {
 public:
  explicit CBenchAppl(const CApplParms& parms) : CAppl(parms) {
    if (IsValid()) spoolEnv = new CSpoolEnv();
  }
  ~CBenchAppl() override {
    delete spoolEnv;
    spoolEnv = nullptr;
  }
  void NotifyError(const char* text) override { std::fprintf(stderr, "bench: %s\n", text); }
  long ResolveApplRelative(char* const path, CFileSp& out) override { return CFileSp::ResolveRelativeTo(nullptr, path, out); }
};

inline double BenchSeconds() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return (double)counter.QuadPart / (double)frequency.QuadPart;
}
