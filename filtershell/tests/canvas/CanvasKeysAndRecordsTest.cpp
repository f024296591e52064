// The filter canvas's keys (characters against key codes), its resize rectangles, and its
// placement and options records.
#include <gtest/gtest.h>

#include <windows.h>

#include "core/application/Appl.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/canvas/zCPSCanvasKeys.h"
#include "filtershell/canvas/zCPSCanvasPersist.h"
#include "filtershell/tests/support/ShellFixtures.h"
#include "testsupport/TempFolder.h"

namespace {

typedef zCPSCanvasKeys Keys;

TEST(CanvasKeys, Table) {
  struct Case {
    unsigned char isCharacter;
    unsigned long code;
    unsigned char command, shift;
    Keys::EAction action;
    long size;
  } cases[] = {
      {0, 'Z', 1, 0, Keys::kUndo, 0},       {0, 'Z', 1, 1, Keys::kRedo, 0},       {0, 'Y', 1, 0, Keys::kRedo, 0},
      {0, 'Y', 1, 1, Keys::kNone, 0},       {0, '3', 1, 0, Keys::kResize, 3},     {0, '0', 1, 0, Keys::kResize, 0},
      {0, '6', 1, 0, Keys::kNone, 0},       {0, 'M', 1, 0, Keys::kPanelsSmall, 0}, {0, 'O', 1, 0, Keys::kPanelsNormal, 0},
      {0, 'W', 1, 0, Keys::kPanelsMinimum, 0}, {0, 'P', 1, 0, Keys::kPresets, 0},
      {0, 0x09, 1, 0, Keys::kBringToFront, 0}, {0, 0x09, 0, 0, Keys::kPanelKey, 0},
      {0, 0x25, 1, 0, Keys::kPanelKey, 0},  {0, 0x28, 0, 0, Keys::kPanelKey, 0},
      {0, 0x21, 1, 0, Keys::kCopyPreview, 0}, {0, 0x22, 1, 0, Keys::kCopyCanvas, 0},
      {0, 0x21, 0, 0, Keys::kPanelKey, 0},  {0, 0x70, 0, 0, Keys::kHelp, 0},
      {0, 'Z', 0, 0, Keys::kNone, 0},       // no Command
      // The character that follows a key-down is no second command.
      {1, 0x1A, 1, 0, Keys::kNone, 0},      // Command+Z's control character
      {1, 'z', 1, 0, Keys::kNone, 0},       {1, '0', 1, 0, Keys::kNone, 0},       {1, 'p', 1, 0, Keys::kNone, 0},
      // Key codes that share their value with letters do not act as letters.
      {0, 0x7A, 1, 0, Keys::kNone, 0},      // F11 is not 'z'
      {0, 0x79, 1, 0, Keys::kNone, 0},      // F10 is not 'y'
      {0, 0x6D, 1, 0, Keys::kNone, 0},      // numpad minus is not 'm'
      {1, 'p', 0, 0, Keys::kNone, 0},       // a plain 'p' is no F1
      {1, 0x09, 0, 0, Keys::kNone, 0},      // Tab keys come as key-down messages
  };
  for (const Case& c : cases) {
    // The key is built in field order: character flag, code, Command, Shift.
    Keys::SDecision d = Keys::Decide(Keys::SKey{c.isCharacter, c.code, c.command, c.shift});
    // The streamed flag, code and Command state name the case that failed.
    EXPECT_EQ(c.action, d.action) << int(c.isCharacter) << " " << c.code << " " << int(c.command);
    EXPECT_EQ(c.size, d.size) << c.code;
  }
}

// Only character messages count as preview keys: key-down codes with the values of '-' and '.'
// give kPreviewNone.
TEST(CanvasKeys, PreviewKeysAreCharacters) {
  EXPECT_EQ(Keys::kZoomIn, Keys::PreviewKey(Keys::SKey{1, '=', 0, 0}));
  EXPECT_EQ(Keys::kZoomOut, Keys::PreviewKey(Keys::SKey{1, '_', 0, 0}));
  EXPECT_EQ(Keys::kNextClickMode, Keys::PreviewKey(Keys::SKey{1, '>', 0, 0}));
  EXPECT_EQ(Keys::kPreviewNone, Keys::PreviewKey(Keys::SKey{0, '-', 0, 0}));  // Insert
  EXPECT_EQ(Keys::kPreviewNone, Keys::PreviewKey(Keys::SKey{0, '.', 0, 0}));  // Delete
}

// Sizes 1, 3 and 5 keep the work area's top 28 and left 0 and end at the fixed bottom and right
// listed; size 0 is the whole work area and size 6 is an empty rectangle.
TEST(CanvasKeys, ResizeRectsAndFilterOptions) {
  const CiRect work(28, 0, 1050, 1680);
  struct Case {
    long size;
    CiRect r;
  } cases[] = {{0, work}, {1, CiRect(28, 0, 480, 640)}, {3, CiRect(28, 0, 768, 1024)}, {5, CiRect(28, 0, 960, 1280)},
               {6, CiRect()}};
  for (const Case& c : cases) {
    CiRect r = Keys::ResizeRect(c.size, work);
    EXPECT_TRUE(r.top == c.r.top && r.left == c.r.left && r.bottom == c.r.bottom && r.right == c.r.right) << c.size;
  }
  // Among the tested entries, 1 gives 0 and 3 gives 2, while 0 and 4 are out of range and give -1.
  EXPECT_EQ(-1, Keys::FilterOptionMode(0));
  EXPECT_EQ(0, Keys::FilterOptionMode(1));
  EXPECT_EQ(2, Keys::FilterOptionMode(3));
  EXPECT_EQ(-1, Keys::FilterOptionMode(4));
}

TEST(CanvasRecords, LayoutAndRoundTrip) {
  CTestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  CShellTestAppl appl;
  // Records go to a fresh temporary folder, so the first restore finds none.
  appl.persFolder = folder.Path();

  // Only the first option byte is set, to 1; it is read back through kCoverShown below.
  zCPSCanvasPersist::SOptions options = {{1, 0, 0}};
  CiRect window(-10, 20, 700, 900);
  long mode = 7;
  // A restore before any save fails and leaves mode at 7.
  EXPECT_NE(kErrNone, zCPSCanvasPersist::RestorePlacement("pscanvas", window, mode));
  EXPECT_EQ(7, mode);  // a missing record leaves things as they are
  ASSERT_EQ(kErrNone, zCPSCanvasPersist::Save("pscanvas", CiRect(-10, 20, 700, 900), 2, options));

  CMemBlock* stored = nullptr;
  // The stored record is read back by its group and name; the caller owns it and deletes it below.
  ASSERT_EQ(kErrNone, appl.PersAtom("zCPSCanSPers", "pscanvas", stored));
  // The record is 32 bytes, of which only the first 20 are compared with a fixed layout.
  ASSERT_EQ(32ul, stored->Size());
  const unsigned char expected[20] = {0xF6, 0xFF, 0xFF, 0xFF, 20, 0, 0, 0, 0xBC, 2, 0, 0, 0x84, 3, 0, 0, 2, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(expected, stored->Get(), 20));
  delete stored;

  CiRect back;
  // The round trip gives back the saved rectangle and the saved mode 2 in place of 7.
  ASSERT_EQ(kErrNone, zCPSCanvasPersist::RestorePlacement("pscanvas", back, mode));
  EXPECT_EQ(-10, back.top);
  EXPECT_EQ(900, back.right);
  EXPECT_EQ(2, mode);
  zCPSCanvasPersist::SOptions read = {{0}};
  ASSERT_EQ(kErrNone, zCPSCanvasPersist::RestoreOptions(read));
  EXPECT_EQ(1, read.bytes[zCPSCanvasPersist::kCoverShown]);

  // Only the top, -10, lies outside the work area and is raised to its top, 28; left 20, bottom
  // 700 and right 900 already fit.
  CiRect clipped = zCPSCanvasPersist::ClipToWorkArea(back, CiRect(28, 0, 800, 1280));
  EXPECT_TRUE(clipped.top == 28 && clipped.left == 20 && clipped.bottom == 700 && clipped.right == 900);
  // The 9 shows that the call below writes value.
  unsigned char value = 9;
  EXPECT_EQ(kErrHandled, zCPSCanvasPersist::GlobalOption(read, 1, 0, value));  // applied as restored
  EXPECT_EQ(1, value);
  // Entry 3 with 1 also answers handled and value 1, after which ButtonImage reports 2.
  EXPECT_EQ(kErrHandled, zCPSCanvasPersist::GlobalOption(read, 3, 1, value));
  EXPECT_EQ(1, value);
  EXPECT_EQ(2ul, zCPSCanvasPersist::ButtonImage(read));
  // Entry 1 with 1 turns the kCoverShown byte from 1 to 0.
  EXPECT_EQ(kErrHandled, zCPSCanvasPersist::GlobalOption(read, 1, 1, value));
  EXPECT_EQ(0, read.bytes[zCPSCanvasPersist::kCoverShown]);
  // Entries 0, 2, 4 and 5 are not handled and leave the options unchanged.
  for (long entry : {0, 2, 4, 5}) EXPECT_EQ(kErrNone, zCPSCanvasPersist::GlobalOption(read, entry, 1, value)) << entry;
  EXPECT_EQ(0, read.bytes[zCPSCanvasPersist::kCoverShown]);
  // A restored panel mode of 2 is kept, while 3 becomes 0.
  EXPECT_EQ(2, zCPSCanvasPersist::RestoredPanelMode(2));
  EXPECT_EQ(0, zCPSCanvasPersist::RestoredPanelMode(3));
}

}  // namespace
