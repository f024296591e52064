// The plug-in application's scratch file: a fresh name of the series, made exclusively; the files
// of other running copies are never touched.
#include <gtest/gtest.h>

#include <fstream>

#include "core/runtime/files/FileSpec.h"
#include "core/runtime/status/CorvixStatus.h"
#include "hostplugin/QelvHub/zCPSAppl.h"
#include "testsupport/TempFolder.h"

TEST(ScratchFile, TakesTheFirstFreeNameAndLeavesTheOthers) {
  CTestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  std::ofstream(folder / "qelx0.tmp") << "another copy's";
  std::ofstream(folder / "qelx3.tmp") << "another copy's";
  CFileSp fsp;
  ASSERT_EQ(kErrNone, zCPSAppl::FindScratchSpec((folder.Path() + "\\").c_str(), fsp));
  EXPECT_EQ(folder / "qelx6.tmp", fsp.Path());
  EXPECT_EQ(2u, folder.Names().size());  // the name is free again for the core to create

  for (long n = 0; n < 100; n += 3) std::ofstream(folder / ("qelx" + std::to_string(n) + ".tmp")) << "x";
  EXPECT_EQ(kErrInUse, zCPSAppl::FindScratchSpec((folder.Path() + "\\").c_str(), fsp));
  EXPECT_EQ(34u, folder.Names().size());
}
