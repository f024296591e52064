#include "components/zPlatformUtils/CodeLibrary.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/application/Appl.h"
#include "core/runtime/code/Fragment.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {

const char kLinkFailedText[] = "Error linking code fragment \"%s\", code %d.";

// The core library is always loaded; its name in any spelling is never loaded again.
bool NamesTheCore(const char* name) {
  for (const char* p = name; *p; ++p)
    if (_strnicmp(p, "corvix", 6) == 0) return true;
  return false;
}

}  // namespace

CDLL::CDLL(char* name, char* folder) : valid(0), module(nullptr) {
  if (!name || !*name || NamesTheCore(name)) return;
  CFileSp fsp;
  if (BuildPathName(fsp, name, folder)) return;
  Load(fsp, name);
}

CDLL::~CDLL() {
  if (valid && module && !FreeLibrary((HMODULE)module)) CorvixError_(CorvixWinError_());
  valid = 0;
  module = nullptr;
}

long CDLL::ResolveSymbol(char*& address, char* symbol) {
  address = nullptr;
  if (!valid || !symbol) return kErrNotFound;
  address = (char*)GetProcAddress((HMODULE)module, symbol);
  return address ? 0L : (long)kErrNotFound;
}

// folder\name.dll against the application's folder, through redirects, confined to the code
// folders; 0 only when the library file exists there.
long CDLL::BuildPathName(CFileSp& fsp, char* const name, char* const folder) {
  return CFragment::TryFolder(fsp, folder, name);
}

// The library's own folder is searched first for the libraries that it imports.
void CDLL::Load(const CFileSp& fsp, const char* name) {
  HMODULE library = LoadLibraryExA(fsp.Path(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library) {
    module = library;
    valid = 1;
    return;
  }
  long status = CorvixError_(CorvixWinError_());
  CAppl* appl = CAppl::Appl();
  if (!appl) return;
  char message[CFileSp::kPathSize + sizeof kLinkFailedText + 16];
  std::snprintf(message, sizeof message, kLinkFailedText, name, (int)status);
  appl->NotifyError(message);
}
