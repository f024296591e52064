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

// The facts are the platform's own: the version word and what it says of the system, the
// processors and the screen.
TEST_F(WindowsEnvTest, TheFactsAreThePlatformsOwn) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const DWORD version = GetVersion();
#pragma GCC diagnostic pop
  EXPECT_EQ(version, CWindowsEnv::OSGetVersion());
  EXPECT_EQ(version & 0xFF, CWindowsEnv::OSMajorVersion());
  EXPECT_EQ((version >> 8) & 0xFF, CWindowsEnv::OSMinorVersion());
  ASSERT_EQ(0ul, version & 0x80000000ul) << "the NT family, as every system this runs on";
  EXPECT_EQ(CWindowsEnv::kOSWindowsNT, CWindowsEnv::OSType());
  EXPECT_STREQ("Windows NT", CWindowsEnv::OSDescription());

  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_EQ(info.dwNumberOfProcessors, CWindowsEnv::NumberProcessors());
  EXPECT_EQ(info.dwProcessorType, CWindowsEnv::ProcessorType());
  const char* expected = info.dwProcessorType == 386   ? "Intel i386"
                         : info.dwProcessorType == 486 ? "Intel i486"
                         : info.dwProcessorType == 586 ? "Intel Pentium"
                                                       : "Unknown Processor";
  EXPECT_STREQ(expected, CWindowsEnv::ProcessorDescription());

  HDC screen = GetDC(nullptr);
  ASSERT_NE(nullptr, screen);
  EXPECT_EQ((unsigned long)GetDeviceCaps(screen, BITSPIXEL), CWindowsEnv::OSScreenDepth());
  ReleaseDC(nullptr, screen);
}

TEST_F(WindowsEnvTest, DIBRowBytesAndMissingResources) {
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

// Ticks are sixtieths of a second of the platform's clock: over half a second measured by the
// performance counter they advance by 30, give or take the moments at which the clocks are read.
TEST(Timer, TicksAreSixtyASecondOfThePlatformClock) {
  LARGE_INTEGER frequency, start, end;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  CTimer timer;
  QueryPerformanceCounter(&start);
  timer.RememberTicks();
  timer.RememberMilliSeconds();
  Sleep(500);
  const unsigned long ticks = timer.DeltaTicks();
  const unsigned long milliSeconds = timer.DeltaMilliSeconds();
  QueryPerformanceCounter(&end);
  const double seconds = (double)(end.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
  EXPECT_NEAR(seconds * 60.0, (double)ticks, 2.0) << seconds << " s";
  EXPECT_NEAR(seconds * 1000.0, (double)milliSeconds, 2.0) << seconds << " s";

  unsigned long before = 0xFFFFFFF0ul, after = 0x10ul;
  EXPECT_EQ(0x20ul, after - before);  // readings are compared by difference
  timer.RememberMilliSeconds();
  timer.DelayMilliSeconds(5);
  EXPECT_GE(timer.DeltaMilliSeconds(), 5u);
}
