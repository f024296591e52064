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
// The n-th temporary name beside target: "<target>.part<process>-<n>", or, where that would pass
// the path limit, "~<n>" in the target's folder, which is never longer than a target with an
// image file's extension, so that every target that can be written directly can be written so.
std::string TemporaryName(const std::string& target, unsigned n) {
  std::string suffix = ".part" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n);
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(target.c_str(), sizeof full, full, nullptr);
  if (length > 0 && length < sizeof full && length + suffix.size() < MAX_PATH) return target + suffix;
  size_t separator = target.find_last_of("\\/:");
  return target.substr(0, separator == std::string::npos ? 0 : separator + 1) + "~" + std::to_string(n);
}

// Creates the first free temporary name beside target with the flags given; the open handle and
// its name, or INVALID_HANDLE_VALUE with the reason in error.
HANDLE CreateBeside(const std::string& target, DWORD flags, std::string& name, std::string& error) {
  for (unsigned n = 0; n < 100; ++n) {
    std::string candidate = TemporaryName(target, n);
    HANDLE file = CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | flags,
                              nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      name = candidate;
      return file;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  error = SystemFailure("cannot write beside it", GetLastError());
  return INVALID_HANDLE_VALUE;
}
}  // namespace

COutputFile::~COutputFile() {
  if (!temporary.empty() && !placed) DeleteFileA(temporary.c_str());
}

bool COutputFile::ProveWritable(std::string& error) const {
  std::string probe;
  HANDLE file = CreateBeside(target, FILE_FLAG_DELETE_ON_CLOSE, probe, error);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool COutputFile::Reserve(std::string& error) {
  HANDLE file = CreateBeside(target, 0, temporary, error);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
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
