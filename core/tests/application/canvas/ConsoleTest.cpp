/*
 * Tests CConsole, a canvas that holds a ring of fixed-size text pages. The tests check that the
 * ring keeps the newest pages once full and can be walked page by page. They also check that text
 * is cut to the page and to the shared format buffer, and that the console paints through an
 * offscreen bitmap that must follow resizes. Make builds every console at the same place, top 100
 * and left 100, 60 high and 200 wide.
 */
#include <string>

#include "core/application/canvas/Console.h"
#include "core/tests/application/canvas/CanvasFixture.h"

namespace {

class Console : public CanvasFixture {
 protected:
  // 200 pixels wide and 60 high, on the given background.
  CConsole* Make(unsigned long pageSize, unsigned long pageCount, unsigned char visible = 0,
                 CImVector background = CImVector(0xFF000000ul)) {
    return new CConsole(pageSize, pageCount, CiRect(100, 100, 160, 300), visible, CCanvas::kStylePopup, nullptr,
                        &background, 100);
  }
};

}  // namespace

TEST_F(Console, KeepsTheNewestPagesOfItsRing) {
  CConsole* console = Make(16, 3);
  ASSERT_TRUE(console->IsValid());
  EXPECT_EQ(0u, console->UsedPages());
  EXPECT_EQ(3u, console->FreePages());
  EXPECT_STREQ("", console->CurrentPage());
  // Five messages into three pages: messages 1 and 2 are overwritten, leaving 3, 4 and 5 with 5
  // current.
  for (int i = 1; i <= 5; ++i) console->SetN("message %ld", i, 0);
  EXPECT_EQ(3u, console->UsedPages());
  EXPECT_EQ(0u, console->FreePages());
  EXPECT_STREQ("message 5", console->CurrentPage());
  EXPECT_TRUE(console->HasPrevious());
  EXPECT_FALSE(console->HasNext());
  console->GotoFirst(0);
  EXPECT_STREQ("message 3", console->CurrentPage());
  EXPECT_FALSE(console->HasPrevious());
  // At the first page, GotoPrevious stays put instead of wrapping to the newest page.
  console->GotoPrevious(0);
  EXPECT_STREQ("message 3", console->CurrentPage());
  console->GotoNext(0);
  EXPECT_STREQ("message 4", console->CurrentPage());
  console->GotoLast(0);
  EXPECT_STREQ("message 5", console->CurrentPage());
  // ResetPages empties the ring, so UsedPages drops back to 0.
  console->ResetPages();
  EXPECT_EQ(0u, console->UsedPages());
  delete console;
}

TEST_F(Console, CutsTextsToThePage) {
  CConsole* console = Make(8, 2);
  console->Set("1234567", 0);
  EXPECT_STREQ("1234567", console->CurrentPage());
  // An 8-byte page holds 7 characters and the terminator, so the eighth character is dropped.
  console->Set("12345678", 0);
  EXPECT_STREQ("1234567", console->CurrentPage());
  delete console;
  // Formatted results longer than the shared buffer are cut to it.
  console = Make(2000, 1);
  const std::string longValue(3000, 'x');
  console->SetS("[%s]", longValue.c_str(), 0);
  // The 3002-character result is cut to the format buffer, one byte being kept for the terminator.
  EXPECT_EQ(CConsole::kFormatBufferSize - 1, std::string(console->CurrentPage()).size());
  console->SetRR("%.1f %.2f", 1.5f, 2.25f, 0);
  EXPECT_STREQ("1.5 2.25", console->CurrentPage());
  console->SetSS("%s-%s", "a", "b", 0);
  EXPECT_STREQ("a-b", console->CurrentPage());
  delete console;
}

TEST_F(Console, PaintsThroughItsOffscreenBitmap) {
  CConsole* console = Make(64, 4, 1);
  ASSERT_TRUE(console->IsValid());
  Pump();
  // Empty: only the background.
  EXPECT_TRUE(console->Repaint(nullptr));
  // The background 0xFF000000 reads as 0 once ReadPixels has dropped the alpha byte.
  for (unsigned long pixel : ReadPixels(console->DestWindow(), console->Local())) ASSERT_EQ(0u, pixel);
  // A final argument of 1 draws at once: the pixels change without any Repaint or pump.
  console->Set("WWWW", 1);
  bool drawn = false;
  for (unsigned long pixel : ReadPixels(console->DestWindow(), console->Local())) drawn = drawn || pixel != 0;
  EXPECT_TRUE(drawn);
  delete console;
}

// A repaint right after a resize paints through a bitmap of the new size: a text wider and
// taller than the old size reaches the strips beyond the old right and bottom edges.
TEST_F(Console, ARepaintAfterAResizeCoversTheNewSize) {
  const unsigned long background = 0x2040A0;
  CConsole* console = Make(64, 4, 1, CImVector(0xFF000000ul | background));
  ASSERT_TRUE(console->IsValid());
  Pump();
  // Fifty W's and seven lines make the text wider than the old 200 pixels and taller than the old
  // 60.
  console->Set((std::string(50, 'W') + "\n2\n3\n4\n5\n6\n7").c_str(), 0);
  console->Resize(C2iVector(300, 120), 1);
  ASSERT_EQ(300, console->Local().Width());
  EXPECT_TRUE(console->Repaint(nullptr));
  // The strips are rows 0 to 20 at columns 200 to 300, right of the old width, and rows 60 to 120
  // at columns 0 to 40, below the old height.
  const CiRect beyondRight(0, 200, 20, 300), beyondBottom(60, 0, 120, 40);
  for (const CiRect& strip : {beyondRight, beyondBottom}) {
    bool drawn = false;
    // Any pixel other than the background colour, compared without alpha, counts as drawn text.
    for (unsigned long pixel : ReadPixels(console->DestWindow(), strip)) drawn = drawn || pixel != background;
    EXPECT_TRUE(drawn) << "text beyond the old size at " << strip.left << ", " << strip.top;
  }
  delete console;
}
