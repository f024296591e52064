#pragma once
// Helpers of the fragment and procedure-text tests: an application folder tree in a fresh
// temporary folder (the application resolves relative paths against it), a second folder outside
// it, the fixture fragment libraries copied where a test wants them, and a resource file in the
// tree ("data\system.res") for search paths, procedure texts and message tables.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/runtime/code/Fragment.h"
#include "core/runtime/resources/IxText.h"
#include "testsupport/ResTestSupport.h"
#include "testsupport/SpoolAppl.h"
#include "testsupport/TempFolder.h"
#include "core/tests/fixtures/FixtureLog.h"

class FragmentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.IsValid());
    ASSERT_TRUE(outside.IsValid());
    SetEnvironmentVariableA(QELV_FRAGMENT_LOG, "");
    appl.SetApplFolder(root.Path());
    ASSERT_TRUE(appl.OwnEnv()->IsValid());
    for (const char* folder : {"code1", "code2", "data"}) ASSERT_TRUE(CreateDirectoryA((root / folder).c_str(), nullptr));
    CFileSp fsp;
    fsp.Set((root / "data\\system.res").c_str(), 0, 0);
    env = new CResourceEnv(fsp, CFile::kPermReadWrite, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                           CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 1, CSpoolSys::MRCFProc,
                           CSpoolSys::kDefaultPriority, 0);
    ASSERT_TRUE(env->IsValid());
    appl.SetResEnv(env);
    system = new CFragmentSys;
    appl.SetFragmentSys(system);
    ASSERT_TRUE(system->IsValid());
  }
  void TearDown() override {
    appl.SetFragmentSys(nullptr);
    appl.SetResEnv(nullptr);
    delete env;
  }

  // The fixture library of that name (without ".dll") from the test program's folder, copied to
  // the path given (absolute, or relative to the application folder).
  bool CopyFixture(const char* fixture, const std::string& to) {
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string from = program;
    from = from.substr(0, from.find_last_of('\\') + 1) + fixture + ".dll";
    std::string target = IsAbsolute(to) ? to : root / to;
    return CopyFileA(from.c_str(), target.c_str(), FALSE) != 0;
  }
  static bool IsAbsolute(const std::string& path) { return path.size() > 1 && path[1] == ':'; }

  // An indexed text resource of the environment.
  bool PutText(const char* name, long identity, const std::vector<std::string>& texts) {
    CResRef ref(kCIxTextResType, identity, 0);
    ref.SetName(name);
    if (!env->AddResEntry(ref)) return false;
    std::string block = IxTextBlock(0, texts);
    CSubscriber* data = new CSubscriber(CSuCreation(env, (unsigned long)block.size(), 0));
    bool ok = data->IsValid() && data->Subscribe(CSuParms(0, CResRef(kCIxTextResType, identity, 0)));
    if (ok) {
      CHolder holder(data, 1, 1, nullptr, 1);
      ok = holder.IsHeld();
      if (ok) memcpy(data->Get(), block.data(), block.size());
    }
    delete data;
    return ok;
  }

  // A search path text of those folders, made the system's search path.
  long UseSearchPath(const std::vector<std::string>& folders, long identity = 500) {
    std::string name = "path" + std::to_string(identity);
    if (!PutText(name.c_str(), identity, folders)) return -1;
    return system->SetSearchPath(*env, name.c_str());
  }

  static std::string Log() {
    char log[4096] = "";
    GetEnvironmentVariableA(QELV_FRAGMENT_LOG, log, sizeof log);
    return log;
  }

  CTestFolder root;     // the application's folder
  CTestFolder outside;  // a folder outside the application's tree
  CSpoolTestAppl appl;
  CResourceEnv* env = nullptr;
  CFragmentSys* system = nullptr;
};
