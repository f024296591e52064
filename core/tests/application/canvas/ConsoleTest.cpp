#include <string>

#include "core/application/canvas/Console.h"
#include "core/tests/application/canvas/CanvasFixture.h"

namespace {

class Console : public CanvasFixture {
 protected:
  CConsole* Make(unsigned long pageSize, unsigned long pageCount, unsigned char visible = 0) {
    const CImVector black(0xFF000000ul);
    return new CConsole(pageSize, pageCount, CiRect(100, 100, 160, 300), visible, CCanvas::kStylePopup, nullptr,
                        &black, 100);
  }
};

}  // namespace

TEST_F(Console, KeepsTheNewestPagesOfItsRing) {
  CConsole* console = Make(16, 3);
  ASSERT_TRUE(console->IsValid());
  EXPECT_EQ(0u, console->UsedPages());
  EXPECT_EQ(3u, console->FreePages());
  EXPECT_STREQ("", console->CurrentPage());
  for (int i = 1; i <= 5; ++i) console->SetN("message %ld", i, 0);
  EXPECT_EQ(3u, console->UsedPages());
  EXPECT_EQ(0u, console->FreePages());
  EXPECT_STREQ("message 5", console->CurrentPage());
  EXPECT_TRUE(console->HasPrevious());
  EXPECT_FALSE(console->HasNext());
  console->GotoFirst(0);
  EXPECT_STREQ("message 3", console->CurrentPage());
  EXPECT_FALSE(console->HasPrevious());
  console->GotoPrevious(0);
  EXPECT_STREQ("message 3", console->CurrentPage());
  console->GotoNext(0);
  EXPECT_STREQ("message 4", console->CurrentPage());
  console->GotoLast(0);
  EXPECT_STREQ("message 5", console->CurrentPage());
  console->ResetPages();
  EXPECT_EQ(0u, console->UsedPages());
  delete console;
}

TEST_F(Console, CutsTextsToThePage) {
  CConsole* console = Make(8, 2);
  console->Set("1234567", 0);
  EXPECT_STREQ("1234567", console->CurrentPage());
  console->Set("12345678", 0);
  EXPECT_STREQ("1234567", console->CurrentPage());
  delete console;
  // Formatted results longer than the shared buffer are cut to it.
  console = Make(2000, 1);
  const std::string longValue(3000, 'x');
  console->SetS("[%s]", longValue.c_str(), 0);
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
  for (unsigned long pixel : ReadPixels(console->DestWindow(), console->Local())) ASSERT_EQ(0u, pixel);
  console->Set("WWWW", 1);
  bool drawn = false;
  for (unsigned long pixel : ReadPixels(console->DestWindow(), console->Local())) drawn = drawn || pixel != 0;
  EXPECT_TRUE(drawn);
  // A repaint right after a resize paints through a bitmap of the new size.
  console->Resize(C2iVector(120, 40), 1);
  EXPECT_TRUE(console->ValidOfs());
  EXPECT_TRUE(console->Repaint(nullptr));
  delete console;
}
