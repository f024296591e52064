#pragma once
// A resource file of the shared data folder, open for reading as the programs open it (sorted by
// access, no purge procedure).
#include <memory>
#include <string>

#include "core/runtime/files/FileSpec.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/SharedData.h"

class CSharedResFile {
 public:
  // relative as for SharedDataPath, e.g. "data\\system.dat".
  explicit CSharedResFile(const char* relative) : path(SharedDataPath(relative)) {
    CFileSp file;
    if (file.Set(path.c_str(), 0, 0) != kErrNone) return;
    env.reset(new CResourceEnv(file, CFile::kPermRead, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                               CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 0, nullptr,
                               CSpoolSys::kDefaultPriority, 0));
  }

  bool IsValid() const { return env && env->IsValid(); }
  CResourceEnv& Env() const { return *env; }
  const std::string& Path() const { return path; }

 private:
  std::string path;
  std::unique_ptr<CResourceEnv> env;
};
