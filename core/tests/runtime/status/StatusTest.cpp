/*
 * Tests the status helpers. Zero becomes the generic error, a fixed set of statuses is never
 * reported, and Windows error codes are mapped to statuses. Built-in texts and message table
 * indexes are looked up by status. Byte flips reverse integers, and floats and doubles are
 * reversed as raw bits, with big-endian words read and written at any address. The fatal end is
 * checked by running a disabled test in a child copy of this program and reading its exit code,
 * plus a log file that the child's application hooks append to.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestAppl.h"

TEST(Status, ErrorTurnsOnlyZeroIntoGeneric) {
  // Each pair is {input, expected}, and only 0 is changed, becoming 1.
  const long cases[][2] = {{0, 1}, {-43, -43}, {25, 25}, {1, 1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(c[1], CorvixError_(c[0])) << c[0];
  EXPECT_EQ(kErrGeneric, CvE_(0));
}

TEST(Status, OnlyTheSilentSetIsNotReported) {
  // Exactly 0, 24, 25 and 26 are silent. Neighbours such as 23 and 27, and negative or large
  // codes, are all reported.
  const long silent[] = {0, 24, 25, 26};
  for (long s : silent) EXPECT_EQ(0, CorvixReportError_(s)) << s;
  const long loud[] = {1, 23, 27, -34, -120, 100, 121, -1, 999, -999999};
  for (long s : loud) EXPECT_EQ(1, CorvixReportError_(s)) << s;
}

TEST(Status, WindowsErrorsMapToStatuses) {
  const struct {
    long winError;
    long status;
  } cases[] = {
      {0, 0},       {2, -43},   {3, -43},     {4, 19},     {5, -54},     {19, -54},  {32, -54},
      {33, -54},    {110, -54}, {6, 10},      {7, 10},     {9, 10},      {12, 10},   {13, 10},
      {8, 9},       {14, 9},    {15, -120},   {123, -120}, {161, -120},  {206, -120}, {267, -120},
      {29, -36},    {30, -36},  {1117, -36},  {1127, -36}, {38, -39},    {39, -34},  {112, -34},
      {80, 17},     {87, 16},   {170, 18},    {183, 7},    {-5, 1},      {16, 1},    {1000, 1},
  };
  // The cast makes -5 a very large unsigned code, and like 16 and 1000 it falls to the generic
  // status 1 because no mapping covers it.
  for (const auto& c : cases) EXPECT_EQ(c.status, CorvixWinError_((unsigned long)c.winError)) << c.winError;
}

TEST(Status, LastWindowsErrorIsNeverSuccessThroughTheErrorForms) {
  SetLastError(0);
  // With no argument, the last Windows error is read, and 0 maps to success.
  EXPECT_EQ(kErrNone, CorvixWinError_());
  SetLastError(0);
  // The "E" forms and the CvWE_ shorthand turn a success code into the generic error, whether the
  // code is read from the last error or passed in.
  EXPECT_EQ(kErrGeneric, CorvixWinE_());
  SetLastError(0);
  EXPECT_EQ(kErrGeneric, CvWE_());
  SetLastError(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(kErrFileNotFound, CvWE_());
  EXPECT_EQ(kErrGeneric, CorvixWinE_(0));
  // A passed code takes precedence over the last error, which is still the file-not-found error
  // set above.
  EXPECT_EQ(kErrDiskFull, CvWE_(112));
}

TEST(Status, BuiltInTextsAndMessageTableIndexes) {
  const struct {
    long status;
    long index;
    const char* text;
  } cases[] = {
      {1, 1, "An unexpected error has occurred (generic failure)."},
      {2, 9, "An unexpected error has occurred (invalid format)."},
      {9, 16, "An unexpected error has occurred (out of memory)."},
      {23, 30, "An unexpected error has occurred (invalid nesting)."},
      {27, 31, "This feature has not yet been implemented."},
      {29, 33, "An unexpected error has occurred (impossible to expand)."},
      {100, 34, "A file error has occurred (composite file expected)."},
      {110, 35, "Unable to link corvix code fragments (no default system)."},
      {121, 37, "An unexpected error occurred while updating the canvas."},
      {-34, 6, "A disk error has occurred (disk full)."},
      {-36, 2, "A file error has occurred (damaged media)."},
      {-43, 4, "A file error has occurred (file not found)."},
      {-54, 8, "An unexpected error has occurred (permission error)."},
      {-120, 7, "A disk error has occurred (invalid path or directory)."},
      {0, 0, nullptr},
      {24, 0, nullptr},
      {25, 0, nullptr},
      {26, 0, nullptr},
      {12345, 0, nullptr},
  };
  for (const auto& c : cases) {
    // Silent and unknown statuses share index 0 and have no built-in text.
    EXPECT_EQ(c.index, CorvixErrorIndex_(c.status)) << c.status;
    const char* text = CorvixBuiltInErrorText_(c.status);
    if (c.text)
      EXPECT_STREQ(c.text, text) << c.status;
    else
      EXPECT_EQ(nullptr, text) << c.status;
  }
  EXPECT_STREQ("An unexpected error (code %d) has occurred.", kCorvixGenericErrorFormat);
  EXPECT_STREQ("errors_", errors_);
}

TEST(ByteFlip, IntegersReverseTheirBytes) {
  EXPECT_EQ((short)0x3412, CorvixByteFlip_((short)0x1234));
  EXPECT_EQ((unsigned short)0xFF00, CorvixByteFlip_((unsigned short)0x00FF));
  EXPECT_EQ(0x78563412L, CorvixByteFlip_(0x12345678L));
  EXPECT_EQ(0x78563412UL, CorvixByteFlip_(0x12345678UL));
  long l = 0x12345678;
  // The _X forms flip the variable in place rather than returning a value.
  CorvixByteFlip_X(l);
  EXPECT_EQ(0x78563412L, l);
  unsigned short us = 0xABCD;
  CorvixByteFlip_X(us);
  EXPECT_EQ(0xCDAB, us);
}

// Floats and doubles are flipped as bits and answered as bits, in the value form as in place, so
// that a pattern that is (or becomes) a signalling NaN keeps every bit.
TEST(ByteFlip, FloatsAndDoublesKeepEveryBitPattern) {
  const struct {
    uint32_t bits, flipped;
  } floats[] = {
      {0x0100807Fu, 0x7F800001u},  // flips into a signalling NaN
      {0x7F800123u, 0x2301807Fu},  // a signalling NaN with a payload
      {0x0000803Fu, 0x3F800000u},  // 1.0 as stored, big-endian
  };
  for (const auto& c : floats) {
    float f = CorvixBitCast_<float>(c.bits);
    // The value form of a float flip answers an integer holding the flipped bits, not a float.
    EXPECT_EQ(c.flipped, CorvixByteFlip_(f)) << std::hex << c.bits;
    CorvixByteFlip_X(f);
    EXPECT_EQ(c.flipped, CorvixBitCast_<uint32_t>(f)) << std::hex << c.bits;
  }
  const struct {
    uint64_t bits, flipped;
  } doubles[] = {
      {0x010000000000F07Full, 0x7FF0000000000001ull},
      {0x7FF0000000000F01ull, 0x010F00000000F07Full},
      {0x000000000000F83Full, 0x3FF8000000000000ull},  // 1.5
  };
  for (const auto& c : doubles) {
    double d = CorvixBitCast_<double>(c.bits);
    EXPECT_EQ(c.flipped, CorvixByteFlip_(d)) << std::hex << c.bits;
    CorvixByteFlip_X(d);
    EXPECT_EQ(c.flipped, CorvixBitCast_<uint64_t>(d)) << std::hex << c.bits;
  }
  // Flipping 1.5, reading the bits back as a double, and flipping again restores the original
  // value.
  EXPECT_EQ(1.5, CorvixBitCast_<double>(CorvixByteFlip_(CorvixBitCast_<double>(CorvixByteFlip_(1.5)))));
}

TEST(ByteFlip, BigEndianWordsAtAnyAddress) {
  unsigned char bytes[6] = {0xEE, 0, 0, 0, 0, 0xEE};
  // Writing starts one byte in, so the word sits unaligned between two guard bytes that must stay
  // untouched.
  CorvixPutBE32_(bytes + 1, 0x12345678ul);
  EXPECT_EQ((std::vector<unsigned char>{0xEE, 0x12, 0x34, 0x56, 0x78, 0xEE}), std::vector<unsigned char>(bytes, bytes + 6));
  EXPECT_EQ(0x12345678ul, CorvixGetBE32_(bytes + 1));
  // Read from the first byte, the guard byte becomes the most significant byte.
  EXPECT_EQ(0xEE123456ul, CorvixGetBE32_(bytes));
}

// The fatal end runs in a child copy of this test program, which calls it from a disabled test.
namespace {

// The variable marks the child process and, in the second fatal test, carries the log file path.
const char kFatalChildVariable[] = "QELV_FATALITY_CHILD";

}  // namespace

TEST(Fatality, DISABLED_ChildEndsWithoutApplication) {
  // Skipping unless the variable is set keeps a deliberately run disabled test from ending a
  // normal test process.
  if (!IsChildTest(kFatalChildVariable)) GTEST_SKIP();
  Fatality_(__FILE__, __LINE__, "test: fatal end without an application");
}

TEST(Fatality, EndsTheProcessWithAFailureCode) {
  // The child's exit code is the only result, because Fatality_ ends the process.
  DWORD code = RunChildTest("Fatality.DISABLED_ChildEndsWithoutApplication", kFatalChildVariable);
  EXPECT_EQ((DWORD)kCorvixFatalityExitCode, code);
}

namespace {

// The child appends what the application is asked to do to the file its parent named.
std::string ChildLogPath() {
  char path[MAX_PATH] = "";
  // The buffer stays empty if the variable is not set.
  GetEnvironmentVariableA(kFatalChildVariable, path, MAX_PATH);
  return path;
}

void AppendToChildLog(const char* line) {
  // OPEN_ALWAYS with append access creates the log if needed and adds to its end.
  HANDLE file = CreateFileA(ChildLogPath().c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, line, (DWORD)std::strlen(line), &written, nullptr);
  WriteFile(file, "\n", 1, &written, nullptr);
  CloseHandle(file);
}

}  // namespace

TEST(Fatality, DISABLED_ChildEndsWithApplication) {
  if (!IsChildTest(kFatalChildVariable)) GTEST_SKIP();
  CTestAppl* appl = new CTestAppl;
  // The application hooks record the notify text and the menu bar request in the order Fatality_
  // makes them.
  appl->onNotify = AppendToChildLog;
  appl->onShowMenuBar = [] { AppendToChildLog("menu bar"); };
  Fatality_(__FILE__, __LINE__, "CTest: illegal copy constructor");
}

TEST(Fatality, TellsTheApplicationThenEnds) {
  char folder[MAX_PATH], log[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  // A unique value of 0 makes GetTempFileNameA create the empty file, which the child then appends
  // to.
  GetTempFileNameA(folder, "qft", 0, log);
  DWORD code = RunChildTest("Fatality.DISABLED_ChildEndsWithApplication", kFatalChildVariable, log);
  EXPECT_EQ((DWORD)kCorvixFatalityExitCode, code);
  HANDLE file = CreateFileA(log, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  char text[512] = "";
  DWORD read = 0;
  // One byte is left free in the buffer, and the string is built from the bytes read, so no
  // terminator is needed.
  ReadFile(file, text, sizeof text - 1, &read, nullptr);
  CloseHandle(file);
  DeleteFileA(log);
  // The fatal message comes first, then the menu bar request, each on its own line.
  EXPECT_EQ(std::string(kCorvixFatalityMessage) + "\nmenu bar\n", std::string(text, read));
}
