#include <gtest/gtest.h>

#include <vector>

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

// The facts are the platform's own: the version word and what another call of the platform says
// of it, the processors and the screen.
TEST_F(WindowsEnvTest, TheFactsAreThePlatformsOwn) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  EXPECT_EQ(GetVersion(), CWindowsEnv::OSGetVersion());
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExA(&version));
#pragma GCC diagnostic pop
  EXPECT_EQ(version.dwMajorVersion, CWindowsEnv::OSMajorVersion());
  EXPECT_EQ(version.dwMinorVersion, CWindowsEnv::OSMinorVersion());
  EXPECT_EQ(CWindowsEnv::kOSWindowsNT, CWindowsEnv::OSType()) << "the NT family, as every system this runs on";
  EXPECT_STREQ("Windows NT", CWindowsEnv::OSDescription());

  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_EQ(info.dwNumberOfProcessors, CWindowsEnv::NumberProcessors());
  EXPECT_EQ(info.dwProcessorType, CWindowsEnv::ProcessorType());
  EXPECT_STREQ(CWindowsEnv::ProcessorDescriptionOf(info.dwProcessorType), CWindowsEnv::ProcessorDescription());

  HDC screen = GetDC(nullptr);
  ASSERT_NE(nullptr, screen);
  EXPECT_EQ((unsigned long)GetDeviceCaps(screen, BITSPIXEL), CWindowsEnv::OSScreenDepth());
  ReleaseDC(nullptr, screen);
}

TEST(WindowsEnvWords, SystemAndProcessorNames) {
  const struct {
    unsigned long version;
    CWindowsEnv::EOSType type;
    const char* name;
  } systems[] = {
      {0x23F00206ul, CWindowsEnv::kOSWindowsNT, "Windows NT"},  // 6.2: the high bit clear
      {0x00000003ul, CWindowsEnv::kOSWindowsNT, "Windows NT"},
      {0x80000003ul, CWindowsEnv::kOSWindows32s, "Windows 32s"},  // high bit, major below 4
      {0x80000004ul, CWindowsEnv::kOSWindows95, "Windows 95"},
      {0xC0000A04ul, CWindowsEnv::kOSWindows95, "Windows 95"},
  };
  for (const auto& s : systems) {
    EXPECT_EQ(s.type, CWindowsEnv::OSTypeOf(s.version)) << std::hex << s.version;
    EXPECT_STREQ(s.name, CWindowsEnv::OSDescriptionOf(s.type));
  }
  EXPECT_STREQ("Unknown System", CWindowsEnv::OSDescriptionOf(CWindowsEnv::kOSUnknown));

  const struct {
    unsigned long type;
    const char* name;
  } processors[] = {{386, "Intel i386"},        {486, "Intel i486"},      {586, "Intel Pentium"},
                    {4000, "MIPS R4000"},       {21064, "DEC Alpha 21064"}, {8664, "Unknown Processor"},
                    {0, "Unknown Processor"}};
  for (const auto& p : processors) EXPECT_STREQ(p.name, CWindowsEnv::ProcessorDescriptionOf(p.type)) << p.type;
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

namespace {

// The reference clock: the performance counter, in seconds.
double ReferenceSeconds() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return (double)count.QuadPart / (double)frequency.QuadPart;
}

// A timer reading with the reference clock read just before and just after it: on a loaded
// machine the thread may stop anywhere, so the reading was taken somewhere in [before, after].
struct SBracketed {
  double before;
  unsigned long value;
  double after;
};

template <class TRead>
SBracketed Bracket(TRead read) {
  SBracketed b;
  b.before = ReferenceSeconds();
  b.value = read();
  b.after = ReferenceSeconds();
  return b;
}

// A timer that counts perSecond units and truncates: the difference between a start (remembered)
// and an end reading lies between what the reference saw from the start's end to the end's start
// and from the start's start to the end's end, less or more one unit of truncation.
void ExpectCounted(const SBracketed& start, const SBracketed& end, double perSecond, const char* what) {
  const double least = (end.before - start.after) * perSecond - 1.1;
  const double most = (end.after - start.before) * perSecond + 1.1;
  EXPECT_GE((double)end.value, least) << what;
  EXPECT_LE((double)end.value, most) << what;
}

}  // namespace

// Ticks are sixtieths of a second, milliseconds and microseconds what they say, and seconds
// seconds, however long the sleep between the readings took.
TEST(Timer, CountsUnitsOfTheReferenceClock) {
  const struct {
    const char* what;
    void (CTimer::*remember)();
    unsigned long (CTimer::*delta)() const;
    double perSecond;
  } units[] = {{"ticks", &CTimer::RememberTicks, &CTimer::DeltaTicks, 60.0},
               {"milliseconds", &CTimer::RememberMilliSeconds, &CTimer::DeltaMilliSeconds, 1000.0},
               {"microseconds", &CTimer::RememberMicroSeconds, &CTimer::DeltaMicroSeconds, 1000000.0},
               {"seconds", &CTimer::RememberSeconds, &CTimer::DeltaSeconds, 1.0}};
  CTimer timer;
  std::vector<SBracketed> starts;
  for (const auto& u : units) starts.push_back(Bracket([&] {
    (timer.*u.remember)();
    return 0ul;
  }));
  Sleep(300);
  for (size_t i = 0; i < starts.size(); ++i)
    ExpectCounted(starts[i], Bracket([&] { return (timer.*units[i].delta)(); }), units[i].perSecond, units[i].what);
}

// A delay returns only once the reference clock has gone on by what it asks, less the one unit
// that the truncation of the start reading may take off.
TEST(Timer, DelaysLastAtLeastWhatTheyAsk) {
  CTimer timer;
  const struct {
    const char* what;
    void (CTimer::*delay)(unsigned long);
    unsigned long n;
    double perSecond;
  } cases[] = {{"milliseconds", &CTimer::DelayMilliSeconds, 20, 1000.0},
               {"microseconds", &CTimer::DelayMicroSeconds, 5000, 1000000.0},
               {"ticks", &CTimer::DelayTicks, 2, 60.0}};
  for (const auto& c : cases) {
    const double before = ReferenceSeconds();
    (timer.*c.delay)(c.n);
    const double waited = (ReferenceSeconds() - before) * c.perSecond;
    EXPECT_GT(waited, (double)c.n - 1.1) << c.what;
  }
}
