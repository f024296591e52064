/*
 * Checks that the runtime's system start and end toggle readiness, that a start with a zero last
 * argument masks every floating-point exception, and how error descriptions fall back when no
 * message table is loaded.
 */
#include <gtest/gtest.h>

#include <float.h>

#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/status/CorvixSys.h"

TEST(CorvixSys, StartAndStopAlternate) {
  // The control word is read without changing it, so the loop's effect can be compared afterwards.
  unsigned int before = _controlfp(0, 0);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(kErrNone, CorvixSysInitialize_(0, 0, 1));
    EXPECT_TRUE(CorvixIsReady_());
    EXPECT_EQ(kErrNone, CorvixSysTerminate_(0));
    EXPECT_FALSE(CorvixIsReady_());
  }
  EXPECT_EQ(before, _controlfp(0, 0));  // the keep flag leaves the control word alone
}

TEST(CorvixSys, StartMasksFloatingPointExceptions) {
  unsigned int before = _controlfp(0, 0);
  // A new value of 0 under the zero-divide mask clears only that bit and leaves the other masks as
  // they were.
  _controlfp(0, _EM_ZERODIVIDE);  // unmask one
  CorvixSysInitialize_(0, 0, 0);
  // Every bit of _MCW_EM being set means that every floating-point exception is masked again.
  EXPECT_EQ((unsigned)_MCW_EM, _controlfp(0, 0) & _MCW_EM);
  CorvixSysTerminate_(0);
  // Only the exception masks are restored, which undoes both the unmasking above and the start's
  // masking.
  _controlfp(before, _MCW_EM);
}

TEST(CorvixSys, ErrorDescriptionsWithoutAMessageTable) {
  char buffer[kCorvixErrorDescSize];
  EXPECT_STREQ("An unexpected error (code 42) has occurred.", CorvixErrorDesc_(42, buffer));
  EXPECT_STREQ("An unexpected error (code 0) has occurred.", CorvixErrorDesc_(0, buffer));
  EXPECT_STREQ("A file error has occurred (file not found).", CorvixErrorDesc_(-43, buffer));
  // The most negative long passes through the generic format in full, with no overflow in its
  // text.
  EXPECT_STREQ("An unexpected error (code -2147483648) has occurred.", CorvixErrorDesc_(-2147483647L - 1, buffer));
}
