/*
 * Exercises zPlatformUtils through table-driven gtest cases. FormatTypeString is called through a
 * helper that turns a failing status into "<n>", and ScaleActiveRect is compared with hand-worked
 * rectangles. FillRect and FrameInRect draw into an 8 by 8 top-down 32-bit DIB whose pixels are
 * read back. The file helpers run inside a CTestFolder that each FileUtilsTest fixture creates,
 * and every file case builds its CFileSp through FileAt.
 */
#include "components/zPlatformUtils/PlatformUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/TempFolder.h"

namespace {

// Pre-fills the buffer with 'x' and a final terminator, so output that stops short of its own
// terminator shows up as x's in the comparison. A non-zero status comes back as "<status>", so a
// failed case prints its code instead of stale text.
std::string Format(zEParmTypes type, const void* value, long* status = nullptr) {
  char buffer[256];
  std::memset(buffer, 'x', sizeof buffer);
  buffer[sizeof buffer - 1] = 0;
  long answer = zPlatformUtils::FormatTypeString(type, (char*)value, buffer, sizeof buffer);
  if (status) *status = answer;
  return answer ? "<" + std::to_string(answer) + ">" : std::string(buffer);
}

// Carries an integer in the pointer argument itself, for the cases below that pass the value in
// the word rather than an address to it.
char* Word(intptr_t v) { return (char*)v; }

TEST(zPlatformUtils, FormatTypeStringTable) {
  const unsigned char flagByte = 0, u8 = 200;
  const signed char i8 = -5;
  const int16_t i16 = -300;
  const uint16_t u16 = 65000;
  const int32_t i32 = -70000, vector[4] = {1, -2, 3, -4};
  const uint32_t u32 = 4000000000u;
  const float real = 1.5f, reals[4] = {0.5f, -1.25f, 2, 3};
  const double dbl = -2.5;
  // The float's bit pattern is copied into a 32-bit word so kParmReal can receive 2.25 by value
  // through Word; a plain cast would convert the number instead of keeping its bits.
  float bitsOf = 2.25f;
  uint32_t floatWord;
  std::memcpy(&floatWord, &bitsOf, 4);
  struct Case {
    zEParmTypes type;
    const void* value;
    const char* want;
  };
  // kParmFlag prints any non-zero word as true, as the value 2 shows. The vector and rect types
  // read the first two or four elements of the same arrays, and reals print with six decimals. For
  // kParmColour the word 0x7F102030 prints its low three bytes 0x10, 0x20 and 0x30 as "16 32 48"
  // and leaves the top byte out.
  const Case cases[] = {
      {kParmFlag, Word(2), "true"},
      {kParmFlag, Word(0), "false"},
      {kParmFlagAt, &flagByte, "false"},
      {kParmInt8, Word(-12), "-12"},
      {kParmInt32, Word(123456), "123456"},
      {kParmInt8At, &i8, "-5"},
      {kParmInt16At, &i16, "-300"},
      {kParmInt32At, &i32, "-70000"},
      {kParmUInt16, Word(65535), "65535"},
      {kParmUInt8At, &u8, "200"},
      {kParmUInt16At, &u16, "65000"},
      {kParmUInt32At, &u32, "4000000000"},
      {kParmReal, Word((intptr_t)floatWord), "2.250000"},
      {kParmRealAt, &real, "1.500000"},
      {kParmDoubleAt, &dbl, "-2.500000"},
      {kParm2iVector, vector, "1 -2"},
      {kParm4iVector, vector, "1 -2 3 -4"},
      {kParmIntRect, vector, "1 -2 3 -4"},
      {kParm2rVector, reals, "0.500000 -1.250000"},
      {kParm4rVector, reals, "0.500000 -1.250000 2.000000 3.000000"},
      {kParmRealRect, reals, "0.500000 -1.250000 2.000000 3.000000"},
      {kParmColour, Word(0x7F102030), "16 32 48"},
  };
  // The type is streamed in hex on failure because the case table carries no names.
  for (const Case& c : cases) EXPECT_EQ(c.want, Format(c.type, c.value)) << std::hex << (long)c.type;
}

TEST(zPlatformUtils, FormatTypeStringRefusesWithoutTouchingTheBuffer) {
  // Each of these values prints in fixed notation as dozens of characters, so four of them need
  // far more than the 8-byte buffer.
  const float large[4] = {3e38f, -3e38f, 3e38f, -3e38f};
  // Every refusal below must leave "keepme" in place, which the check after the refusals confirms.
  char small[8] = "keepme";
  EXPECT_EQ(kErrBufferSize, zPlatformUtils::FormatTypeString(kParm4rVector, (char*)large, small, sizeof small));
  EXPECT_EQ(kErrBufferSize, zPlatformUtils::FormatTypeString(kParmFlag, Word(0), small, 5));  // "false" needs 6
  EXPECT_EQ(kErrNotFound, zPlatformUtils::FormatTypeString((zEParmTypes)'none', Word(1), small, sizeof small));
  // A null address for an At type and a zero buffer size are both parameter errors.
  EXPECT_EQ(kErrInvalidParameter, zPlatformUtils::FormatTypeString(kParmInt32At, nullptr, small, sizeof small));
  EXPECT_EQ(kErrInvalidParameter, zPlatformUtils::FormatTypeString(kParmFlag, Word(1), small, 0));
  EXPECT_STREQ("keepme", small);
  // Five bytes hold "true" plus its terminator exactly, so the size check counts the terminator.
  char exact[5];
  EXPECT_EQ(kErrNone, zPlatformUtils::FormatTypeString(kParmFlag, Word(1), exact, sizeof exact));
  EXPECT_STREQ("true", exact);
  // The longest text of all fits a buffer of 200 bytes.
  char longest[200];
  EXPECT_EQ(kErrNone, zPlatformUtils::FormatTypeString(kParm4rVector, (char*)large, longest, sizeof longest));
}

TEST(zPlatformUtils, ScaleActiveRectTable) {
  struct Case {
    CiRect frame, content, want;
  };
  // CiRect fields are top, left, bottom, right, as the failure message prints them. In the third
  // case the 10 by 100 frame and the 150 by 200 content scale by the width, 100 / 200, to 75 tall,
  // centred on the frame's middle row 5: 5 - 37.5 truncates to -32 and the bottom lands at 43,
  // outside the frame. In the last case a content 1 high scaled by 10 / 1000 rounds to zero
  // height, which becomes 1.
  const Case cases[] = {
      {{0, 0, 100, 100}, {0, 0, 200, 400}, {25, 0, 75, 100}},     // wider: 100 x 50, centred
      {{0, 0, 100, 100}, {10, 20, 60, 70}, {10, 20, 60, 70}},     // fits: unchanged, not moved
      {{0, 0, 10, 100}, {0, 0, 150, 200}, {-32, 0, 43, 100}},     // the wider side decides: 100 x 75
      {{0, 0, 100, 100}, {0, 0, 400, 50}, {0, 44, 100, 56}},      // taller only: 12 x 100
      {{10, 10, 20, 20}, {0, 0, 1, 1000}, {15, 10, 16, 20}},      // a zero side becomes 1
  };
  for (const Case& c : cases) {
    CiRect got = zPlatformUtils::ScaleActiveRect(c.frame, c.content);
    // The comparison is wrapped in EXPECT_TRUE, so the fields are printed by hand.
    EXPECT_TRUE(got == c.want) << got.top << " " << got.left << " " << got.bottom << " " << got.right;
  }
}

TEST(zPlatformUtils, FrameAndFillDrawWithTheColour) {
  // A memory DC with an 8 by 8 DIB section gives direct access to the pixels. The negative height
  // makes row 0 the top, so pixel (row, column) is pixels[row * 8 + column].
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 8;
  info.bmiHeader.biHeight = -8;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(bitmap);
  HGDIOBJ old = SelectObject(dc, bitmap);
  uint32_t* pixels = (uint32_t*)bits;
  EXPECT_EQ(kErrNone, zPlatformUtils::FillRect(dc, CiRect(0, 0, 8, 8), CImVector(0xFF102030)));
  // The frame is expected one pixel wide along the inside of the rectangle, whose bottom and right
  // are exclusive: (2,2) and (5,5) are framed while (3,3) and (6,6) keep the fill.
  EXPECT_EQ(kErrNone, zPlatformUtils::FrameInRect(dc, CiRect(2, 2, 6, 6), CImVector(0x00FF0000), 3));
  // GdiFlush makes batched GDI drawing reach the DIB before its memory is read.
  GdiFlush();
  // The top byte is masked off in every check, so only the 0xRRGGBB part of each pixel is
  // compared.
  EXPECT_EQ(0x102030u, pixels[0] & 0xFFFFFF);
  EXPECT_EQ(0xFF0000u, pixels[2 * 8 + 2] & 0xFFFFFF);  // frame corner
  EXPECT_EQ(0xFF0000u, pixels[5 * 8 + 5] & 0xFFFFFF);  // inside the area's last pixel
  EXPECT_EQ(0x102030u, pixels[3 * 8 + 3] & 0xFFFFFF);  // one pixel wide
  EXPECT_EQ(0x102030u, pixels[6 * 8 + 6] & 0xFFFFFF);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST(zPlatformUtils, LoadStringAnswersForMissingStrings) {
  char buffer[16] = "keep";
  // The test executable's own module is the source, and string 4711 is expected to be absent from
  // it.
  intptr_t self = (intptr_t)GetModuleHandleA(nullptr);
  // A null buffer and a zero size are both refused as parameter errors.
  EXPECT_EQ(kErrInvalidParameter, zPlatformUtils::LoadStringA(self, 1, nullptr, 16));
  EXPECT_EQ(kErrInvalidParameter, zPlatformUtils::LoadStringA(self, 1, buffer, 0));
  EXPECT_EQ(kErrNotFound, zPlatformUtils::LoadStringA(self, 4711, buffer, sizeof buffer));
}

class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.IsValid()); }
  // Uses EXPECT rather than ASSERT because ASSERT cannot return from a helper that returns a
  // value; a bad path is reported and the test goes on.
  CFileSp FileAt(const std::string& path) {
    CFileSp fsp;
    EXPECT_EQ(kErrNone, fsp.Set(path.c_str(), 0, 0));
    return fsp;
  }
  CTestFolder folder;
};

TEST_F(FileUtilsTest, DuplicateFileCopiesInPieces) {
  std::string contents(600000, 0);
  // Each byte mixes its index with its 4096-byte block number, so misplaced or repeated pieces in
  // the copy would not compare equal.
  for (size_t i = 0; i < contents.size(); ++i) contents[i] = (char)(i * 31 + i / 4096);
  ASSERT_TRUE(CTestFolder::Write(folder / "source.bin", contents));
  // The target starts shorter and different, so the copy must replace its contents entirely;
  // fresh.bin then checks a target that does not exist yet.
  ASSERT_TRUE(CTestFolder::Write(folder / "target.bin", "older and different"));
  CFileSp source = FileAt(folder / "source.bin"), target = FileAt(folder / "target.bin");
  EXPECT_EQ(kErrNone, zPlatformUtils::DuplicateFile(source, target));
  EXPECT_TRUE(CTestFolder::Read(folder / "target.bin") == contents);
  CFileSp fresh = FileAt(folder / "fresh.bin");
  EXPECT_EQ(kErrNone, zPlatformUtils::DuplicateFile(source, fresh));
  EXPECT_TRUE(CTestFolder::Read(folder / "fresh.bin") == contents);
}

TEST_F(FileUtilsTest, DuplicateFileOntoItselfTouchesNothing) {
  // The sub folder must exist for the "sub\\..\\Same.txt" spelling to reach Same.txt.
  ASSERT_TRUE(CreateDirectoryA((folder / "sub").c_str(), nullptr));
  ASSERT_TRUE(CTestFolder::Write(folder / "Same.txt", "keep me"));
  CFileSp source = FileAt(folder / "Same.txt");
  // Exact, upper-case and dotted spellings of the source are all recognised as the same file,
  // refused, and leave it unchanged.
  const std::string spellings[] = {folder / "Same.txt", folder / "SAME.TXT", folder / "sub\\..\\Same.txt"};
  for (const std::string& spelling : spellings) {
    CFileSp target = FileAt(spelling);
    EXPECT_EQ(kErrInvalidParameter, zPlatformUtils::DuplicateFile(source, target)) << spelling;
    EXPECT_EQ("keep me", CTestFolder::Read(folder / "Same.txt")) << spelling;
  }
  CFileSp missing = FileAt(folder / "missing.txt"), target = FileAt(folder / "t.txt");
  // A missing source is reported as kErrFileNotFound, and no target file is created.
  EXPECT_EQ(kErrFileNotFound, zPlatformUtils::DuplicateFile(missing, target));
  EXPECT_FALSE(CTestFolder::Exists(folder / "t.txt"));
}

TEST_F(FileUtilsTest, FillFileListListsFilesOnlyAndFindFileMatchesExactly) {
  ASSERT_TRUE(CreateDirectoryA((folder / "sub").c_str(), nullptr));
  ASSERT_TRUE(CTestFolder::Write(folder / "a.txt", "a"));
  ASSERT_TRUE(CTestFolder::Write(folder / "B.dat", "b"));
  // The trailing backslash makes the spec name the folder itself.
  CFileSp fsp = FileAt(folder.Path() + "\\");
  CDynTable<FSSpec> list(CDynParms(0, 4));
  ASSERT_EQ(kErrNone, zPlatformUtils::FillFileList(fsp, list));
  // Only a.txt and B.dat count; the sub folder is left out.
  ASSERT_EQ(2ul, list.Count());
  FSSpec wanted = {};
  std::snprintf(wanted.path, sizeof wanted.path, "%s", (folder / "B.dat").c_str());
  // The index starts at 99, so a match must set it.
  unsigned long index = 99;
  ASSERT_EQ(kErrNone, zPlatformUtils::FindFileInList(wanted, list, index));
  EXPECT_STREQ(wanted.path, list.Entry(index)->path);
  // The lookup compares the path case-sensitively and also compares word0, so a lower-case path or
  // a different word0 both miss.
  std::snprintf(wanted.path, sizeof wanted.path, "%s", (folder / "b.dat").c_str());
  EXPECT_EQ(kErrNotFound, zPlatformUtils::FindFileInList(wanted, list, index));
  wanted.word0 = 1;
  std::snprintf(wanted.path, sizeof wanted.path, "%s", (folder / "B.dat").c_str());
  EXPECT_EQ(kErrNotFound, zPlatformUtils::FindFileInList(wanted, list, index));

  // A table made with CDynParms(0, 0) cannot take the two entries, which FillFileList answers with
  // kErrOutOfMemory.
  CDynTable<FSSpec> rigid(CDynParms(0, 0));
  EXPECT_EQ(kErrOutOfMemory, zPlatformUtils::FillFileList(fsp, rigid));
  // A folder that does not exist fails and leaves the list empty, although the list held two
  // entries before the call.
  CFileSp nowhere = FileAt(folder / "nowhere\\");
  EXPECT_NE(kErrNone, zPlatformUtils::FillFileList(nowhere, list));
  EXPECT_EQ(0ul, list.Count());
}

}  // namespace
