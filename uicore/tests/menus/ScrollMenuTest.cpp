/*
 * Exercises CScrollMenuCore through CTestScrollMenu, which builds its own up and down strips (each
 * a 20-high element holding an arrow image) and its own 18-high entries. The constructor sets the
 * window limit and both strips, then fills the inner menu. Assemble places the strips and the
 * clipped inner menu in the frame, and Disassemble empties both, so that Fill followed by Assemble
 * rebuilds the menu. The tests cover scroll bounds and snapping, which partly hidden entries
 * react, the accelerating repeat while a strip is held, scrolling faster the farther the pointer
 * is beyond a strip, and a rebuild that gives the same frame.
 */
#include "uicore/menus/ScrollMenuCore.h"

#include <vector>

#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ImageElement.h"
#include "uicore/menus/PopUpMenu.h"
#include "uicore/tests/menus/MenuTestSupport.h"

namespace {
// A scrolling menu over strips made here (the real ones come from resource records).
class CTestScrollMenu : public CScrollMenuCore {
 public:
  // The window limit and both strips are set before Fill and before any assembly.
  CTestScrollMenu(CElement* parent, unsigned long entries, long maxHeight) : CScrollMenuCore(parent, 100, 0) {
    maxWindowHeight = maxHeight;
    topStrip = Strip(upArrow);
    bottomStrip = Strip(downArrow);
    Fill(entries);
  }
  void Fill(unsigned long entries) {
    for (unsigned long i = 0; i < entries; ++i) {
      CElement* entry = new CElement(CElemCreate(CiRect(0, 0, 18, 60), 1, 1, 0));
      inner->AppendCustomMenuItem(entry, 0);
      // Hands each entry to the menu, so Disassemble and the destructor deal with it and not the
      // test.
      CPopUpMenu::GetMenuItemData(entry)->callerOwned = 0;
    }
  }
  long Assemble() { return AssembleParts(nullptr); }
  void Disassemble() { DisassembleParts(); }
  long InnerTop() const { return inner->Container()->Location().top; }
  CElement* Up() const { return topStrip; }
  CElement* Down() const { return bottomStrip; }
  CImElement* UpArrow() const { return upArrow; }
  CImElement* DownArrow() const { return downArrow; }
  long WindowHeight() const { return clip->Location().Height(); }

 private:
  // Returns a new 20-high strip. Through the reference it also hands back the arrow placed inside
  // the strip, so the caller keeps the arrow in upArrow or downArrow.
  static CElement* Strip(CImElement*& arrow) {
    CElement* strip = new CElement(CElemCreate(CiRect(0, 0, 20, 60), 1, 1, 0));
    arrow = new CImElement(CElemCreate(CiRect(0, 0, 6, 10), 1, 1, 0));
    strip->AddDescendent(arrow, 0x6000);
    return strip;
  }
};

class ScrollMenuTest : public MenuTest {};
}  // namespace

TEST_F(ScrollMenuTest, ScrollIsBoundedAndSnapsToWholeEntries) {
  // 11 entries: 8 + 198 + 6 = 212 pixels in a window of 180.
  CTestScrollMenu menu(parent, 11, 180);
  ASSERT_TRUE(menu.IsValid());
  ASSERT_EQ(menu.Assemble(), kErrNone);
  menu.SetVisible(1, 0);
  EXPECT_EQ(menu.WindowHeight(), 180);
  // At the start nothing is hidden above, so only the down arrow shows.
  EXPECT_FALSE(menu.UpArrow()->Visible());
  EXPECT_TRUE(menu.DownArrow()->Visible());
  EXPECT_FALSE(menu.Scroll(5));  // at the start
  EXPECT_TRUE(menu.Scroll(-18));
  EXPECT_TRUE(menu.Scroll(-18));  // stops at the end: 32 pixels in all
  // The first step moves 18 pixels; the second is cut to 14, because the window hides only 212 -
  // 180 = 32 pixels.
  EXPECT_EQ(menu.InnerTop(), -32);
  EXPECT_FALSE(menu.Scroll(-18));
  EXPECT_TRUE(menu.UpArrow()->Visible());
  EXPECT_FALSE(menu.DownArrow()->Visible());
  EXPECT_TRUE(menu.Scroll(5));
  EXPECT_EQ(menu.InnerTop(), -27);
  menu.Snap();  // last scroll up: towards the start
  // -27 lies 9 pixels past -18, and the last move went up, so snapping returns it to -18.
  EXPECT_EQ(menu.InnerTop(), -18);
  EXPECT_TRUE(menu.Scroll(-5));
  menu.Snap();  // last scroll down: on to the next entry
  // Scrolling down 5 gives -23, and snapping goes on the 13 pixels to -36.
  EXPECT_EQ(menu.InnerTop(), -36);
}

TEST_F(ScrollMenuTest, OnlyEntriesWhollyInsideTheWindowReact) {
  CTestScrollMenu menu(parent, 11, 180);
  ASSERT_EQ(menu.Assemble(), kErrNone);
  CPopUpMenu* inner = menu.InnerMenu();
  menu.Scroll(-10);  // entry 0 (8 ... 26) now at -2 ... 16
  EXPECT_FALSE(CScrollMenuCore::InsideMenu(inner->MenuEntry(0), C2iVector(5, 5)));
  EXPECT_TRUE(CScrollMenuCore::InsideMenu(inner->MenuEntry(1), C2iVector(5, 5)));
  EXPECT_FALSE(CScrollMenuCore::InsideMenu(inner->MenuEntry(1), C2iVector(5, 30)));  // not on the entry
  // After the 10-pixel shift, entry 10 spans 178 to 196, past the 180-pixel window.
  EXPECT_FALSE(CScrollMenuCore::InsideMenu(inner->MenuEntry(10), C2iVector(5, 5)));  // cut at the bottom
}

TEST_F(ScrollMenuTest, HoldingAStripRepeatsFasterAndFaster) {
  CTestScrollMenu menu(parent, 30, 180);
  ASSERT_EQ(menu.Assemble(), kErrNone);
  menu.SetVisible(1, 0);
  const C2iVector onStrip(5, 5);
  // Without a held button, the heartbeat only starts the press and repeat timers.
  CScrollMenuCore::ScrollDownHeartbeat(menu.Down(), onStrip);  // no button yet: the timers start
  appl.button = 1;
  CScrollMenuCore::ScrollDownHeartbeat(menu.Down(), onStrip);  // the press is younger than 250 ms
  EXPECT_EQ(menu.InnerTop(), 0);
  std::vector<unsigned long> waits;
  CTestClock::nowMs += 250;
  for (int i = 0; i < 4; ++i) {
    unsigned long before = CTestClock::nowMs;
    CScrollMenuCore::ScrollDownHeartbeat(menu.Down(), onStrip);
    // Each heartbeat advances the test clock by the time it waits.
    waits.push_back(CTestClock::nowMs - before);
  }
  // Each wait is three quarters of the last, rounded down. Four 18-pixel steps bring the top to
  // -72.
  EXPECT_EQ(waits, (std::vector<unsigned long>{250, 187, 140, 105}));
  EXPECT_EQ(menu.InnerTop(), -72);
  appl.button = 0;  // released: the delay starts over
  CScrollMenuCore::ScrollDownHeartbeat(menu.Down(), onStrip);
  // Releasing the button sets the repeat delay back to 250 ms.
  EXPECT_EQ(menu.ScrollDelay(), 250u);
}

TEST_F(ScrollMenuTest, BeyondTheStripSpeedGrowsWithDistance) {
  CTestScrollMenu menu(parent, 30, 180);
  ASSERT_EQ(menu.Assemble(), kErrNone);
  // Without this setting, a pointer beyond the strip would not scroll.
  menu.SetOutsideScroll(1);
  menu.Scroll(-100);
  appl.button = 1;
  unsigned long before = CTestClock::nowMs;
  // 40 pixels above the up strip's bottom edge (20 pixels high): 10 pixels a step.
  CScrollMenuCore::ScrollUpHeartbeat(menu.Up(), C2iVector(5, -20));
  // The strip's bottom edge is at 20 and the pointer at -20, which puts the pointer 40 pixels
  // beyond the strip. That gives a step of 10, moving the top from -100 to -90 after a 10 ms wait.
  EXPECT_EQ(menu.InnerTop(), -90);
  EXPECT_EQ(CTestClock::nowMs - before, 10u);
}

TEST_F(ScrollMenuTest, ReassemblingGivesTheSameFrame) {
  CTestScrollMenu menu(parent, 11, 180);
  ASSERT_EQ(menu.Assemble(), kErrNone);
  CiRect first;
  menu.FrameMenu()->Location(first);
  unsigned long entries = menu.FrameMenu()->Entries();
  menu.Disassemble();
  // Disassembling leaves both the frame and the inner menu empty, so the inner menu must be
  // refilled before assembling again.
  EXPECT_EQ(menu.FrameMenu()->Entries(), 0u);
  EXPECT_EQ(menu.InnerMenu()->Entries(), 0u);
  menu.Fill(11);
  ASSERT_EQ(menu.Assemble(), kErrNone);
  CiRect second;
  menu.FrameMenu()->Location(second);
  EXPECT_EQ(second, first);
  EXPECT_EQ(menu.FrameMenu()->Entries(), entries);
}
