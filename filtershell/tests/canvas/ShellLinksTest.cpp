// The help document and the web address: what is opened, and what the user is told when the
// shell fails.
#include "filtershell/canvas/zCPSShellLinks.h"

#include <gtest/gtest.h>

#include <float.h>

#include <string>
#include <vector>

#include "components/zPlatformUtils/ResEnvUtils.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/tests/support/ShellFixtures.h"
#include "testsupport/ResTestSupport.h"
#include "testsupport/TempFolder.h"

namespace {

// Brings ResFixture::Put into this struct's public scope, so AddTexts can call it without an
// object as CResources::Put(env, ...).
struct CResources : ResFixture {
  using ResFixture::Put;
};

// Every target that FakeShell receives, in call order; SetUp clears it, since it is shared by all
// tests in the file.
std::vector<std::string> opened;
// What FakeShell returns. 42 is above 32, so by the rule in OpensAndTellsFailures it counts as
// success; SetUp restores it before each test.
intptr_t shellAnswer = 42;
bool shellSpoilsRounding = false;  // as a shell extension loaded into the process may
// SetUp installs this through SetShellOpen, so each help or web call lands here and returns
// shellAnswer.
intptr_t FakeShell(const char* target) {
  opened.push_back(target);
  // Changes only the rounding-control bits (mask _MCW_RC) to round-up, leaving the rest of the
  // control word as it was.
  if (shellSpoilsRounding) _controlfp(_RC_UP, _MCW_RC);
  return shellAnswer;
}
// A mask of 0 reads the control word without changing it; the & keeps just the rounding mode.
unsigned int Rounding() { return _controlfp(0, 0) & _MCW_RC; }

class ShellLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.IsValid());
    ASSERT_TRUE(appl.UseApplFolder(folder.Path()));
    // The resource file must exist before SetResEnv hands env to the application; AddTexts writes
    // into the same env.
    ASSERT_EQ(kErrNone, zCResEnvUtils::CreateData(env, (char*)"appl.res", CFile::kPermReadWrite));
    appl.SetResEnv(env);
    zCPSShellLinks::SetShellOpen(FakeShell);
    opened.clear();
    shellAnswer = 42;
    shellSpoilsRounding = false;
  }
  // Unhooks the shell and detaches env from the application before deleting env, so neither keeps
  // a pointer into freed or test-only state.
  void TearDown() override {
    zCPSShellLinks::SetShellOpen(nullptr);
    appl.SetResEnv(nullptr);
    delete env;
  }
  // Ids 1 to 4 pair each target with its error block: a title, then the message the user is shown.
  void AddTexts() {
    ASSERT_TRUE(CResources::Put(env, "ixtx", 1, "help file path", IxTextBlock(0, {"C:\\docs\\help.html"})));
    ASSERT_TRUE(CResources::Put(env, "ixtx", 2, "help file errors", IxTextBlock(0, {"title", "No help here"})));
    ASSERT_TRUE(CResources::Put(env, "ixtx", 3, "web address", IxTextBlock(0, {"https://qelv.invalid/"})));
    ASSERT_TRUE(CResources::Put(env, "ixtx", 4, "web address errors", IxTextBlock(0, {"title", "No browser"})));
  }

  CTestFolder folder;
  CShellTestAppl appl;
  CResourceEnv* env = nullptr;
};

TEST_F(ShellLinks, WithoutTextsNothingOpens) {
  char helpPath[zCPSShellLinks::kPathSize] = "";
  EXPECT_EQ(kErrNone, zCPSShellLinks::OpenHelpDocument(helpPath));
  EXPECT_EQ(kErrNone, zCPSShellLinks::OpenWebBrowser());
  // Missing texts are not an error: both calls still return kErrNone but open nothing and report
  // nothing.
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(appl.messages.empty());
}

TEST_F(ShellLinks, OpensAndTellsFailures) {
  AddTexts();
  char helpPath[zCPSShellLinks::kPathSize] = "";
  EXPECT_EQ(kErrNone, zCPSShellLinks::OpenHelpDocument(helpPath));
  EXPECT_STREQ("C:\\docs\\help.html", helpPath);  // kept for the next time
  EXPECT_EQ(kErrNone, zCPSShellLinks::OpenWebBrowser());
  ASSERT_EQ(2u, opened.size());
  EXPECT_EQ("C:\\docs\\help.html", opened[0]);
  EXPECT_EQ("https://qelv.invalid/", opened[1]);
  EXPECT_TRUE(appl.messages.empty());
  // The pointer is busy only during a call and must be restored when it returns.
  EXPECT_FALSE(appl.PointerBusy());

  shellAnswer = 32;  // 32 and below are failures
  // A failing shell still yields kErrNone; the failure appears only as the message line of each
  // error block, in call order.
  EXPECT_EQ(kErrNone, zCPSShellLinks::OpenHelpDocument(helpPath));
  EXPECT_EQ(kErrNone, zCPSShellLinks::OpenWebBrowser());
  EXPECT_EQ(std::vector<std::string>({"No help here", "No browser"}), appl.messages);
}

// Whatever the shell did to the floating-point control word is undone after each call, the help
// document's and the web address's alike.
TEST_F(ShellLinks, TheFloatingPointControlWordIsResetAfterTheShell) {
  AddTexts();
  shellSpoilsRounding = true;
  char helpPath[zCPSShellLinks::kPathSize] = "";
  EXPECT_EQ(kErrNone, zCPSShellLinks::OpenHelpDocument(helpPath));
  EXPECT_EQ((unsigned)_RC_NEAR, Rounding());
  EXPECT_EQ(kErrNone, zCPSShellLinks::OpenWebBrowser());
  EXPECT_EQ((unsigned)_RC_NEAR, Rounding());
  EXPECT_EQ(2u, opened.size());
  // Puts round-to-nearest back even if an expectation failed, so the round-up mode cannot reach
  // later tests.
  _controlfp(_RC_NEAR, _MCW_RC);
}

}  // namespace
