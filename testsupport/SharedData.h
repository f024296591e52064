#pragma once
// The shared data folder that the build writes beside the test programs ("vexaos\").
#include <windows.h>

#include <string>

// The full path of a file of the shared data folder, e.g. SharedDataPath("data\\system.dat").
inline std::string SharedDataPath(const char* relative) {
  char module[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, module, sizeof module);
  std::string path(module, length < MAX_PATH ? length : 0);
  return path.substr(0, path.find_last_of('\\') + 1) + "vexaos\\" + relative;
}
