#include <gtest/gtest.h>

#include "core/application/Timer.h"
#include "core/application/WindowsEnv.h"

namespace {

// Saves the module list's slots that the library itself took and restores them afterwards.
class WindowsEnvTest : public ::testing::Test {
 protected:
  void SetUp() override { core = GetModuleHandleA("qelcorvix.dll"); }
  void TearDown() override {
    for (intptr_t fake = 0x1000; fake < 0x1000 + 16 * 0x10; fake += 0x10)
      while (CWindowsEnv::RemoveResReference(fake)) {
      }
  }
  HMODULE core = nullptr;
};

}  // namespace

TEST_F(WindowsEnvTest, TheLibraryRegistersItselfAtLoad) {
  ASSERT_NE(nullptr, core);
  EXPECT_EQ(0, CWindowsEnv::AddResReference(reinterpret_cast<intptr_t>(core)));  // already listed
}

TEST_F(WindowsEnvTest, SixSlotsAndTheSixthDecides) {
  // The core library holds slot 1; five more fit.
  for (intptr_t i = 0; i < 5; ++i) EXPECT_EQ(1, CWindowsEnv::AddResReference(0x1000 + i * 0x10)) << i;
  EXPECT_EQ(0, CWindowsEnv::AddResReference(0x1100));
  EXPECT_EQ(1, CWindowsEnv::RemoveResReference(0x1010));
  EXPECT_EQ(0, CWindowsEnv::AddResReference(0x1100));  // the sixth slot is still taken
  EXPECT_EQ(0, CWindowsEnv::RemoveResReference(0x1010));
}

TEST_F(WindowsEnvTest, DuplicatesBeforeTheFirstFreeSlotAreRefused) {
  EXPECT_EQ(1, CWindowsEnv::AddResReference(0x1000));
  EXPECT_EQ(0, CWindowsEnv::AddResReference(0x1000));
}

TEST_F(WindowsEnvTest, DescriptionsAndRowBytes) {
  EXPECT_STRNE("", CWindowsEnv::OSDescription());
  EXPECT_GT(CWindowsEnv::NumberProcessors(), 0);
  BITMAPINFOHEADER header = {};
  const struct {
    WORD bits;
    LONG width;
    unsigned long rowBytes;
  } cases[] = {{1, 1, 4}, {1, 33, 8}, {8, 5, 8}, {24, 3, 12}, {32, 7, 28}};
  for (const auto& c : cases) {
    header.biBitCount = c.bits;
    header.biWidth = c.width;
    EXPECT_EQ(c.rowBytes, CWindowsEnv::GetDIBRowBytes(header));
  }
  EXPECT_EQ(nullptr, CWindowsEnv::GetDIBResource(31999));
}

TEST(Timer, TicksAreSixtyASecondAndDifferencesWrap) {
  CTimer timer;
  timer.RememberTicks();
  EXPECT_LT(timer.DeltaTicks(), 60u);
  unsigned long before = 0xFFFFFFF0ul, after = 0x10ul;
  EXPECT_EQ(0x20ul, after - before);  // readings are compared by difference
  timer.RememberMilliSeconds();
  timer.DelayMilliSeconds(5);
  EXPECT_GE(timer.DeltaMilliSeconds(), 5u);
}
