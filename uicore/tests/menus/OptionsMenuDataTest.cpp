// The options menu over the "popupmenu.dat" that the build writes into the shared data folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "core/runtime/resources/IxText.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElSystem.h"
#include "elements/kinds/ColorElement.h"
#include "testsupport/ResTestSupport.h"
#include "uicore/menus/PopUpMenu.h"
#include "uicore/menus/PopUpMenu2.h"
#include "uicore/menus/PopUpScrollMenu2.h"
#include "uicore/tests/menus/MenuTestSupport.h"

namespace {
// Cuts the module path at its last backslash or slash, so "C:\run\tests.exe" gives "C:\run". With
// no separator, find_last_of returns npos and substr keeps the whole path.
std::string ExeFolder() {
  char path[MAX_PATH] = {0};
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of("\\/"));
}

class OptionsMenuDataTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // Pointing the application folder at the test executable's folder lets zCPopUpMenu2 find the
    // menu data placed beside the tests.
    appl.SetApplFolder(ExeFolder());
    // The rectangle reads as top, left, bottom and right, matching CiRect(0, 0, 18, 60) for an
    // 18-high entry. The button therefore spans rows 100 to 120 and columns 50 to 150.
    button = new CElement(CElemCreate(CiRect(100, 50, 120, 150), 1, 1, 0, "options button"));
    parent->AddDescendent(button, 10);
    // The texts live in a file of their own.
    ASSERT_TRUE(folder.IsValid());
    // Two lists are written. "options" mixes a plain text, a "-" separator and a "(p)" text, which
    // the first test sees as separate entry kinds. "long" has twelve texts, two more than the
    // scrolling window shows.
    ASSERT_TRUE(CSharedMenuFile(folder).Make({{"options", {"Flip", "-", "(p)Sunset", "Copy"}},
                                              {"long", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}}}));
    CFileSp fsp;
    fsp.Set(CSharedMenuFile(folder).Path().c_str(), 0, 0);
    // Opens the written file read-only. The fixture owns the environment and deletes it in
    // TearDown before the base fixture's teardown.
    texts = new CResourceEnv(fsp, CFile::kPermRead, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                             CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 1, CSpoolSys::MRCFProc,
                             0x3FFFFFFF, 0);
    ASSERT_TRUE(texts->IsValid());
  }
  void TearDown() override {
    delete texts;
    MenuTest::TearDown();
  }
  // Each entry's id is read back from its first user data word.
  static long Id(CPopUpMenu* menu, long index) { return static_cast<long>(menu->UserData1(index)); }

  CTestFolder folder;
  CResourceEnv* texts = nullptr;
  CElement* button = nullptr;
};
}  // namespace

TEST_F(OptionsMenuDataTest, FourTextsGiveTheirEntryKinds) {
  // The texts come from this fixture's own file, while zCPopUpMenu2 takes its entry templates from
  // the shared data file.
  CIxText list(*texts, "options", 0);
  ASSERT_TRUE(list.IsValid());
  zCPopUpMenu2 options;
  ASSERT_TRUE(options.IsValid()) << "vexaos\\data\\popupmenu.dat beside the tests";
  ASSERT_EQ(options.Setup(button, &list, 0), kErrNone);
  CPopUpMenu* menu = options.Menu();
  ASSERT_EQ(menu->Entries(), 4u);
  // Entry names come from templates, not from the texts. The first plain text takes "Top 0", the
  // "(p)" text takes the preset container, and a later plain text takes "Middle 0".
  EXPECT_STREQ(menu->MenuEntry(0)->Name(), "Top 0");
  EXPECT_EQ(menu->MenuEntry(1)->Location().Height(), 1);  // the one-pixel separator
  EXPECT_EQ(menu->MenuEntry(1)->Identity(), 'coel');
  EXPECT_FALSE(CPopUpMenu::GetMenuItemData(menu->MenuEntry(1))->enabled);
  EXPECT_STREQ(menu->MenuEntry(2)->Name(), "Solid Menu Preset Container");
  EXPECT_STREQ(menu->MenuEntry(3)->Name(), "Middle 0");
  // Ids follow list order with the separator included, so a chosen id maps straight back to its
  // text.
  for (long i = 0; i < 4; ++i) EXPECT_EQ(Id(menu, i), i);
  // The menu's look came from "default coel": title bar height in user word 0.
  EXPECT_EQ(menu->Container()->UserData(CExObject::kUserData0), 0);  // flags 0: no title bar
}

TEST_F(OptionsMenuDataTest, FlagTwoMakesTheFirstTextATitle) {
  CIxText list(*texts, "options", 0);
  zCPopUpMenu2 options;
  // Flag value 2 turns entry 0 into a disabled title that does not beep. It also gives the
  // container the template's 14-pixel title bar.
  ASSERT_EQ(options.Setup(button, &list, 2), kErrNone);
  CPopUpMenu* menu = options.Menu();
  ASSERT_EQ(menu->Entries(), 4u);
  CMenuItemData* title = CPopUpMenu::GetMenuItemData(menu->MenuEntry(0));
  EXPECT_FALSE(title->enabled);
  EXPECT_FALSE(title->beepWhenDisabled);
  EXPECT_EQ(menu->Container()->UserData(CExObject::kUserData0), 14);  // the template's title bar
}

TEST_F(OptionsMenuDataTest, ScrollingOptionsMenuReassemblesWithNewStrips) {
  CIxText list(*texts, "long", 0);
  ASSERT_TRUE(list.IsValid());
  zCPopUpScrollMenu2 scroll;
  ASSERT_EQ(scroll.Setup(button, &list, 0), kErrNone);
  CPopUpMenu* frame = scroll.Holder()->Menu();
  // The twelve texts live in the inner menu; the frame holds only the two strips and, between
  // them, the clip window.
  ASSERT_EQ(frame->Entries(), 3u);  // up strip, window, down strip
  EXPECT_EQ(scroll.Menu()->Entries(), 12u);
  EXPECT_EQ(frame->MenuEntry(1), scroll.Clip());
  CiRect first;
  scroll.Location(first);
  EXPECT_EQ(scroll.Clip()->Location().Height(), 180);  // ten entries of 18
  // Moves the list one 18-pixel entry towards its end. The call returns true because entries were
  // hidden below the window.
  EXPECT_TRUE(scroll.Scroll(-18));
  // Filled and assembled again: the frame holds the same three parts, made anew.
  ASSERT_EQ(scroll.Dissassemble(), kErrNone);
  EXPECT_EQ(frame->Entries(), 0u);
  for (unsigned long i = 0; i < 12; ++i) {
    CElement* entry = new CElement(CElemCreate(CiRect(0, 0, 18, 100), 1, 1, 0));
    scroll.Menu()->Menu()->AppendCustomMenuItem(entry, 0);
    // Marks each refilled entry as the menu's own, as the entries built by Setup are.
    CPopUpMenu::GetMenuItemData(entry)->callerOwned = 0;
  }
  // Assembling again with a window of 10 entries gives a frame as tall as the first one.
  ASSERT_EQ(scroll.Assemble(10), kErrNone);
  EXPECT_EQ(frame->Entries(), 3u);
  CiRect second;
  scroll.Location(second);
  EXPECT_EQ(second.Height(), first.Height());
}
