/*
 * Checks that CorvixError_ turns a zero status into kErrGeneric (1).
 */
#include <gtest/gtest.h>
#include "CorvixStatus.h"
TEST(Status, ErrorOfZeroIsGeneric) { EXPECT_EQ(1, CorvixError_(0)); }
