#include "uicore/tests/menus/MenuTestSupport.h"

#include <windows.h>

#include "core/runtime/resources/ResourceEnv.h"
#include "testsupport/ResTestSupport.h"

unsigned long CTestClock::nowMs = 0;
unsigned long CTestClock::nowUs = 0;

namespace {
// Reaches the fixture's resource writer.
struct CResWriter : ResFixture {
  using ResFixture::Put;
};
}  // namespace

std::string CSharedMenuFile::Path() const { return folder / "vexaos\\data\\popupmenu.dat"; }

bool CSharedMenuFile::Make(const std::vector<std::pair<std::string, std::vector<std::string>>>& tables) {
  CreateDirectoryA((folder / "vexaos").c_str(), nullptr);
  CreateDirectoryA((folder / "vexaos\\data").c_str(), nullptr);
  CFileSp fsp;
  if (fsp.Set(Path().c_str(), 0, 0) != 0) return false;
  CResourceEnv* env = new CResourceEnv(fsp, CFile::kPermReadWrite, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                                       CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 1,
                                       CSpoolSys::MRCFProc, 0x3FFFFFFF, 0);
  bool ok = env && env->IsValid();
  long identity = 1;
  for (const auto& table : tables)
    ok = ok && CResWriter::Put(env, "ixtx", identity++, table.first.c_str(), IxTextBlock(0, table.second));
  delete env;
  return ok;
}
