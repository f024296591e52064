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

// A module in the list for the scope of a test.
class CListedModule {
 public:
  explicit CListedModule(const char* file) : module(LoadLibraryA(file)) {
    listed = module && CWindowsEnv::AddResReference(reinterpret_cast<intptr_t>(module));
  }
  ~CListedModule() {
    Unlist();
    if (module) FreeLibrary(module);
  }
  CListedModule(const CListedModule&) = delete;
  CListedModule& operator=(const CListedModule&) = delete;
  void Unlist() {
    if (listed) CWindowsEnv::RemoveResReference(reinterpret_cast<intptr_t>(module));
    listed = false;
  }
  HMODULE module;
  bool listed;
};

long WidthOf(HBITMAP bitmap) {
  BITMAP header;
  const long width = bitmap && GetObjectA(bitmap, sizeof header, &header) ? header.bmWidth : -1;
  if (bitmap) DeleteObject(bitmap);
  return width;
}

// The module listed last answers first, as the application's instance does before the core
// library: both fixtures have cursor 100, the cursor "POINTER" and bitmap 100 (its width,
// 2 + variant, tells them apart).
TEST_F(WindowsEnvTest, ModulesListedLaterShadowTheEarlierOnes) {
  CListedModule first("resmodule1.dll"), second("resmodule2.dll");
  ASSERT_TRUE(first.listed && second.listed);
  struct SCase {
    HMODULE answering;  // null: none of the two is listed any more
    long width;
  } cases[] = {{second.module, 4}, {first.module, 3}, {nullptr, -1}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.width);
    HCURSOR byId = c.answering ? LoadCursorA(c.answering, MAKEINTRESOURCEA(100)) : nullptr;
    HCURSOR byName = c.answering ? LoadCursorA(c.answering, "POINTER") : nullptr;
    EXPECT_TRUE(!c.answering || (byId && byName));
    EXPECT_EQ(byId, CWindowsEnv::GetCursorResource(100));
    EXPECT_EQ(byName, CWindowsEnv::GetCursorResource("POINTER"));
    EXPECT_EQ(c.width, WidthOf(CWindowsEnv::GetDDBResource(100)));
    EXPECT_EQ(nullptr, CWindowsEnv::GetCursorResource(101));
    EXPECT_EQ(nullptr, CWindowsEnv::GetDDBResource(101));
    if (second.listed) second.Unlist();
    else first.Unlist();
  }
  EXPECT_NE(LoadCursorA(first.module, MAKEINTRESOURCEA(100)), LoadCursorA(second.module, MAKEINTRESOURCEA(100)));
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
