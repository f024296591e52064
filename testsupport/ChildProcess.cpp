/*
 * Starts the running test program again as a child that runs only the tests the filter matches. It
 * sets an environment variable that IsChildTest lets the child see, waits for the child and
 * answers its exit code.
 */
#include "testsupport/ChildProcess.h"

#include <cstring>
#include <string>

namespace {

std::string ProgramPath() {
  char self[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
  // A path cut at MAX_PATH gives an empty string, which RunChildTest answers with kChildFailed.
  return std::string(self, length < MAX_PATH ? length : 0);
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

DWORD RunChildTest(const char* filter, const char* variable, const char* value, DWORD timeoutMs) {
  std::string self = ProgramPath();
  if (self.empty()) return kChildFailed;
  std::string command = "\"" + self + "\" --gtest_also_run_disabled_tests --gtest_filter=" + filter;
  std::string folder = FolderOf(self);
  SetEnvironmentVariableA(variable, value);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // The child inherits the variable set just before; CreateProcessA needs the writable command
  // buffer.
  BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                                &process);
  SetEnvironmentVariableA(variable, nullptr);
  if (!started) return kChildFailed;
  DWORD code = kChildFailed;
  if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &code);
  } else {
    // On timeout the child is killed and the answer stays kChildFailed.
    TerminateProcess(process.hProcess, kChildFailed);
    WaitForSingleObject(process.hProcess, 5000);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

bool IsChildTest(const char* variable) { return GetEnvironmentVariableA(variable, nullptr, 0) != 0; }
