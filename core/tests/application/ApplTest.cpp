/*
 * Checks the application object's lifetime and notices through the test application. Constructing
 * it makes it the one application that CAppl::Appl returns and subscribes it to its own
 * notification list, and deleting it clears that pointer. Names are kept to 31 characters, and
 * Tell shows a message only for statuses other than 0, 24, 25 and 26.
 */
#include <gtest/gtest.h>

#include "core/application/Appl.h"
#include "testsupport/TestAppl.h"

TEST(Appl, ConstructionMakesTheOneValidApplication) {
  CTestAppl* appl = new CTestAppl;
  EXPECT_EQ(appl, CAppl::Appl());
  EXPECT_TRUE(appl->IsValid());
  EXPECT_STREQ("Qelv tests", appl->Name());
  EXPECT_TRUE(appl->Notification().IsSubscriber(reinterpret_cast<intptr_t>(appl)));
  delete appl;
  EXPECT_EQ(nullptr, CAppl::Appl());
}

TEST(Appl, LongNamesAreCut) {
  // The kept name is the first 31 characters, trailing space included: "An application name far
  // longer ".
  CTestAppl* appl = new CTestAppl(CApplParms("An application name far longer than thirty-one", 0, 0, 0));
  EXPECT_STREQ("An application name far longer ", appl->Name());
  delete appl;
}

TEST(Appl, TellShowsOnlyReportableStatuses) {
  CTestAppl* appl = new CTestAppl;
  const long silent[] = {0, 24, 25, 26};
  for (long status : silent) appl->Tell(status);
  EXPECT_TRUE(appl->messages.empty());
  appl->Tell(9);
  appl->Tell(4242);
  ASSERT_EQ(2u, appl->messages.size());
  EXPECT_EQ("An unexpected error has occurred (out of memory).", appl->messages[0]);
  EXPECT_EQ("An unexpected error (code 4242) has occurred.", appl->messages[1]);
  appl->Tell("another notice", 9, 0);  // only "errors_" is shown
  EXPECT_EQ(2u, appl->messages.size());
  delete appl;
}
