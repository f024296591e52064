// The shared data folder that the build writes beside the test program: the default resource
// file with its status messages, localizable texts and fragment search path.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "core/runtime/resources/IxText.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/ResTestSupport.h"
#include "testsupport/SharedResFile.h"

namespace {

TEST(DataFolder, SystemFileHoldsTheMessageTables) {
  CResTestAppl appl;
  // The relative path resolves against the working folder; when the file can't be opened, the
  // assertion prints the full path it tried.
  CSharedResFile systemFile("data\\system.dat");
  ASSERT_TRUE(systemFile.IsValid()) << systemFile.Path();
  CResourceEnv& env = systemFile.Env();

  CIxTextLocal errors(env, errors_, kIxNoIndex);
  ASSERT_EQ(kErrNone, errors.Result());
  // Positive and negative statuses are both checked: each status's index must lead to an entry
  // equal to the built-in text for that status.
  const long statuses[] = {1, 9, 27, 110, 121, -34, -43, -120};
  for (long status : statuses)
    EXPECT_STREQ(CorvixBuiltInErrorText_(status), errors.Text((unsigned long)CorvixErrorIndex_(status))) << status;
  // Entry 0 holds the generic format used for statuses that have no text of their own.
  EXPECT_STREQ(kCorvixGenericErrorFormat, errors.Text(0));

  CIxTextLocal strings(env, strings_, kIxNoIndex);
  ASSERT_EQ(kErrNone, strings.Result());
  EXPECT_STREQ("Error while linking the code fragment \"%s\" (library not found).", strings.Text(2));
  EXPECT_STREQ(" The default location will be used instead.", strings.Text(20));
  EXPECT_STREQ("The requested directory could not be used as the corvix scratch location (%s).%s", strings.Text(31));

  CIxTextLocal fragments(env, fragments_, kIxNoIndex);
  ASSERT_EQ(kErrNone, fragments.Result());
  // The fragment table must have exactly two entries; only entry 1, the search path prefix, is
  // compared.
  ASSERT_EQ(2u, fragments.Entries());
  EXPECT_STREQ("vexaos\\fragment\\", fragments.Text(1));
}

}  // namespace
