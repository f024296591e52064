/*
 * Rebuilds the chunk table from the screen's font enumeration. BuildList empties the table, clears
 * appendFailed and runs EnumFontFamiliesExA with AddFont as the callback and this object as its
 * parameter. AddFont appends one chunk per reported font, and a failed append is reported through
 * appendFailed.
 */
#include "components/zPlatformUtils/FontList.h"

#include <cstring>

#include "core/runtime/status/CorvixStatus.h"

long zCFontList::BuildList() {
  RemoveAll(0);
  HDC screen = GetDC(nullptr);
  if (!screen) return kErrOutOfMemory;
  LOGFONTA all = {};
  appendFailed = 0;
  EnumFontFamiliesExA(screen, &all, AddFont, (LPARAM)this, 0);
  ReleaseDC(nullptr, screen);
  return appendFailed ? (long)kErrOutOfMemory : 0L;
}

int CALLBACK zCFontList::AddFont(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM list) {
  zCFontList* self = reinterpret_cast<zCFontList*>(list);
  const ENUMLOGFONTEXA* full = reinterpret_cast<const ENUMLOGFONTEXA*>(font);
  const char* name = (const char*)full->elfFullName;
  // The name is capped at LF_FULLFACESIZE - 1 characters, so its zero always fits in named.
  unsigned long length = (unsigned long)strnlen(name, LF_FULLFACESIZE - 1);
  char named[LF_FULLFACESIZE];
  std::memcpy(named, name, length);
  named[length] = 0;
  // Returning 1 lets the enumeration go on; returning 0 after a failed append stops it.
  if (self->Grow((char*)font, sizeof(LOGFONTA), named, length + 1)) return 1;
  self->appendFailed = 1;
  return 0;
}
