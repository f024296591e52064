#pragma once
// CDLL: a code library loaded by name from a folder relative to the application, for effect
// modules. The library is looked for as folder\name.dll and, like a code fragment, only inside
// the code folders (the application's folder tree and the shared data folder), also at the end
// of a redirect chain. Names containing "corvix" (the core library, always loaded) are skipped.
// The object owns the loaded library and frees it when destroyed.
#include "components/zPlatformUtils/zPlatformUtils_export.h"
#include "core/runtime/memory/BaseRecord.h"

class CFileSp;

class ZPLATFORMUTILS_API CDLL : public CBaseObject {
 public:
  // Never answers a status: a library that is skipped, not found or not loadable leaves the
  // object invalid, and only a failed load tells the user.
  CDLL(char* name, char* folder);
  CDLL(const CDLL&) = delete;
  CDLL& operator=(const CDLL&) = delete;
  ~CDLL() override;

  unsigned char IsValid() const { return valid; }
  // 0 with the symbol's address; kErrNotFound (address null) when the library has no such symbol.
  long ResolveSymbol(char*& address, char* symbol);

 private:
  long BuildPathName(CFileSp& fsp, char* const name, char* const folder);
  void Load(const CFileSp& fsp, const char* name);

  unsigned char valid;
  void* module;  // HMODULE
};
