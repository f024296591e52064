/*
 * Finds the test program's folder from its module path, opens the records file beside it
 * read-only, and copies the fixture fragment into a code subfolder of a given folder.
 */
#include "elements/tests/TestRecords.h"

#include <windows.h>

#include "core/runtime/files/FileSpec.h"
#include "core/runtime/resources/ResourceEnv.h"

std::string TestProgramFolder() {
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::string path = program;
  // Keeps the trailing backslash; with none, npos + 1 wraps to 0 and the result is empty.
  return path.substr(0, path.find_last_of('\\') + 1);
}

CResourceEnv* OpenTestRecords() {
  CFileSp fsp;
  fsp.Set((TestProgramFolder() + "elements_test.dat").c_str(), 0, 0);
  return new CResourceEnv(fsp, CFile::kPermRead, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                          CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 1, CSpoolSys::MRCFProc,
                          CSpoolSys::kDefaultPriority, 0);
}

bool CopyTestFragment(const std::string& folder) {
  const std::string code = folder + "\\code";
  return CreateDirectoryA(code.c_str(), nullptr) &&
         CopyFileA((TestProgramFolder() + "elfrag.dll").c_str(), (code + "\\elfrag.dll").c_str(), FALSE);
}
