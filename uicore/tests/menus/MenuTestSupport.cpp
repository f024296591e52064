/*
 * Implements the menu test helpers. It holds the counters behind CTestClock, writes the shared
 * "vexaos\\data\\popupmenu.dat" as a resource file with one text table per name, and builds a menu
 * of solid grey entries. MenuTest::SetUp resets the clock counters before each test.
 */
#include "uicore/tests/menus/MenuTestSupport.h"

#include <windows.h>

#include "core/runtime/resources/ResourceEnv.h"
#include "elements/kinds/ColorElement.h"
#include "uicore/menus/PopUpMenu.h"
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
  // Both folder levels are created in order, and the results are ignored, so folders that already
  // exist do not stop Make.
  CreateDirectoryA((folder / "vexaos").c_str(), nullptr);
  CreateDirectoryA((folder / "vexaos\\data").c_str(), nullptr);
  CFileSp fsp;
  // A non-zero result from Set means no file is written and Make returns false.
  if (fsp.Set(Path().c_str(), 0, 0) != 0) return false;
  CResourceEnv* env = new CResourceEnv(fsp, CFile::kPermReadWrite, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                                       CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 1,
                                       CSpoolSys::MRCFProc, 0x3FFFFFFF, 0);
  bool ok = env && env->IsValid();
  long identity = 1;
  // Tables get identities 1, 2 and so on in vector order. Once one Put fails, the && skips every
  // later Put.
  for (const auto& table : tables)
    ok = ok && CResWriter::Put(env, "ixtx", identity++, table.first.c_str(), IxTextBlock(0, table.second));
  // The environment is deleted whether or not every Put succeeded.
  delete env;
  return ok;
}

CPopUpMenu* NewSolidMenu(CElement* parent, long n) {
  CPopUpMenu* menu = new CPopUpMenu(parent, 1000);
  // The loop does not run if menu is null.
  for (long i = 0; menu && i < n; ++i) {
    CCoElement* entry = new CCoElement(CElemCreate(CiRect(0, 0, 18, 120), 1, 1, 0));
    entry->SetSolidFill(1, 0);
    entry->SetFillColor(CImVector(0xFF404040ul), 0);
    menu->AppendCustomMenuItem(entry, 0);
    // A callerOwned of 0 leaves each entry owned by the menu rather than the caller.
    CPopUpMenu::GetMenuItemData(entry)->callerOwned = 0;
    menu->SetDefaultCallbackState(i, 1);
  }
  return menu;
}
