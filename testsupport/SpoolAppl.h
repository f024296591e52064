#pragma once
// A test application with a spool environment of its own (a scratch file in the temporary
// folder), as the symbol tables, fragments and extension systems expect of the application.
// It can also be given a resource environment, a fragment system (which it then deletes) and the
// folder that application-relative paths are resolved against.
#include <string>

#include "core/runtime/files/FileSpec.h"
#include "core/runtime/code/Fragment.h"
#include "core/runtime/spool/SpoolSys.h"
#include "testsupport/TestAppl.h"

class CSpoolTestAppl : public CTestAppl {
 public:
  // The application's fields are zero only when it comes from the framework's allocator; a test
  // may make it on the stack or as a member.
  CSpoolTestAppl() {
    resEnv = nullptr;
    fragmentSys = nullptr;
    ownEnv = new CSpoolEnv();
    spoolEnv = ownEnv;
  }
  ~CSpoolTestAppl() override {
    delete fragmentSys;
    fragmentSys = nullptr;
    spoolEnv = nullptr;
    delete ownEnv;
  }

  CSpoolEnv* OwnEnv() const { return ownEnv; }
  void SetResEnv(CResourceEnv* env) { resEnv = env; }
  // The application deletes the system when it goes.
  void SetFragmentSys(CFragmentSys* system) {
    delete fragmentSys;
    fragmentSys = system;
  }
  void SetApplFolder(const std::string& folder) { applFolder = folder; }

  // Relative paths are taken relative to the folder set for the test, without changing the
  // process's current folder.
  long ResolveApplRelative(char* const path, CFileSp& out) override {
    if (applFolder.empty()) return CTestAppl::ResolveApplRelative(path, out);
    return CFileSp::ResolveRelativeTo(applFolder.c_str(), path, out);
  }

 private:
  CSpoolEnv* ownEnv = nullptr;
  std::string applFolder;
};
