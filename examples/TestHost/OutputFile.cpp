#include "examples/TestHost/OutputFile.h"

#include <windows.h>

#include <cstdio>

namespace {
// "<step>: <the system's words> (error n)".
std::string SystemFailure(const char* step, DWORD code) {
  char words[256] = "";
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), words, sizeof words, nullptr);
  while (length > 0 && (words[length - 1] == '\n' || words[length - 1] == '\r' || words[length - 1] == '.'))
    words[--length] = 0;
  char text[400];
  std::snprintf(text, sizeof text, "%s: %s (error %lu)", step, length ? words : "failed", (unsigned long)code);
  return text;
}
}  // namespace

COutputFile::~COutputFile() {
  if (!temporary.empty() && !placed) DeleteFileA(temporary.c_str());
}

bool COutputFile::Reserve(std::string& error) {
  for (unsigned n = 0; n < 100; ++n) {
    std::string candidate = target + ".part" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n);
    HANDLE file = CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      temporary = candidate;
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  error = SystemFailure("cannot write beside it", GetLastError());
  return false;
}

bool COutputFile::Write(const std::string& bytes, std::string& error) {
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return error = SystemFailure("cannot write", GetLastError()), false;
  DWORD written = 0;
  BOOL ok = WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
  DWORD code = GetLastError();
  CloseHandle(file);
  if (!ok || written != bytes.size()) return error = SystemFailure("writing failed", ok ? ERROR_HANDLE_DISK_FULL : code), false;
  return true;
}

bool COutputFile::PutInPlace(std::string& error) {
  if (!MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return error = SystemFailure("cannot put the file in place", GetLastError()), false;
  placed = true;
  return true;
}
