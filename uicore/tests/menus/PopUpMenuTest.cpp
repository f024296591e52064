#include "uicore/menus/PopUpMenu.h"

#include <vector>

#include "core/application/ReceiverData.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/ImageElement.h"
#include "uicore/tests/menus/MenuTestSupport.h"

namespace {
int gActions = 0;
CPopUpMenu* gMenuToDelete = nullptr;
void CountAction(void*) { ++gActions; }
void DeleteMenuAction(void*) {
  ++gActions;
  delete gMenuToDelete;
  gMenuToDelete = nullptr;
}

class PopUpMenuTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    gActions = 0;
  }
  // A menu of n caller entries 18 high with the default procedures and the counting action.
  CPopUpMenu* MenuOf(unsigned long n) {
    CPopUpMenu* menu = new CPopUpMenu(parent, 100);
    EXPECT_TRUE(menu->IsValid());
    for (unsigned long i = 0; i < n; ++i) {
      CElement* e = Entry(18);
      owned.push_back(e);
      menu->AppendCustomMenuItem(e, 0);
      menu->SetDefaultCallbackState(static_cast<long>(i), 1);
    }
    menu->SetMenuAction(0ul, CountAction, 1);
    menu->ResizeContainer();
    return menu;
  }
  void TearDown() override {
    for (CElement* e : owned)
      if (!e->Parent()) delete e;
    owned.clear();
    MenuTest::TearDown();
  }
  static long Beat(CPopUpMenu* menu, long index, const C2iVector& p) {
    return CPopUpMenu::MenuDefaultHeartbeatCbk(menu->MenuEntry(index), p);
  }
  static long Press(CPopUpMenu* menu, long index) {
    CElement* target = nullptr;
    CPlatformData data(nullptr, 0, 0, 0, 0);
    return CPopUpMenu::MenuDefaultButtonDownCbk(menu->MenuEntry(index), target, C2iVector(5, 5), data);
  }
  std::vector<CElement*> owned;
};
}  // namespace

TEST_F(PopUpMenuTest, LayoutStacksEntriesAndClampsTheWidth) {
  CPopUpMenu menu(parent, 100);
  ASSERT_TRUE(menu.IsValid());
  EXPECT_FALSE(menu.Visible());
  menu.ResizeContainer();
  CiRect r;
  menu.Location(r);
  EXPECT_EQ(r.Height(), 14);  // empty: 8 above, 6 below
  EXPECT_EQ(r.Width(), 30);   // the 10-pixel container raised to the minimum

  CElement* tall = Entry(700, 100);
  CElement* small = Entry(18, 600);  // wider than the maximum
  owned = {tall, small};
  menu.AppendCustomMenuItem(tall, 0);
  menu.AppendCustomMenuItem(small, 0);
  menu.ResizeContainer();
  EXPECT_EQ(tall->Location().top, 8);
  EXPECT_EQ(small->Location().top, 608);  // the tall entry advances by 600 only
  menu.Location(r);
  EXPECT_EQ(r.Height(), 8 + 600 + 18 + 6);
  EXPECT_EQ(r.Width(), 480);
  menu.RemoveEntry(1, 0);
  menu.ResizeContainer();
  menu.Location(r);
  EXPECT_EQ(r.Width(), 480);  // removing never narrows
  EXPECT_EQ(menu.Entries(), 1u);
}

TEST_F(PopUpMenuTest, DestroyDetachesEveryCallerEntryOnce) {
  CPopUpMenu* menu = MenuOf(5);
  // Two entries become the menu's own; the other three stay the caller's.
  CPopUpMenu::GetMenuItemData(menu->MenuEntry(1))->callerOwned = 0;
  CPopUpMenu::GetMenuItemData(menu->MenuEntry(3))->callerOwned = 0;
  CElement* kept[3] = {owned[0], owned[2], owned[4]};
  owned = {owned[0], owned[2], owned[4]};
  delete menu;
  for (CElement* e : kept) {
    EXPECT_EQ(e->Parent(), nullptr);
    EXPECT_EQ(e->UserData(CExObject::kUserData1), 0);
  }
}

TEST_F(PopUpMenuTest, CheckMarksRefusedForBadIndicesAndDisabledEntries) {
  CPopUpMenu* menu = MenuOf(3);
  // A check mark without a resource file: the entry gets an indicator made here.
  CImElement* mark = new CImElement(CElemCreate(CiRect(0, 0, 8, 8), 0, 1, 0, "check"));
  menu->MenuEntry(0)->AddDescendent(mark, 0x6000);
  CPopUpMenu::GetMenuItemData(menu->MenuEntry(0))->indicator = mark;
  menu->SetChecked(0, 1);
  EXPECT_TRUE(menu->IsChecked(0));
  EXPECT_TRUE(mark->Visible());
  menu->SetChecked(-1, 1);
  menu->SetChecked(3, 1);
  EXPECT_FALSE(menu->IsChecked(-1));
  EXPECT_FALSE(menu->IsChecked(3));
  menu->SetEnabled(2, 0);
  menu->SetChecked(2, 1);
  EXPECT_FALSE(menu->IsChecked(2));
  menu->SetChecked(0, 0);
  EXPECT_FALSE(mark->Visible());
  EXPECT_EQ(menu->SetText(0, nullptr, nullptr, 1), kErrNone);  // no text: nothing changes
  delete menu;
}

TEST_F(PopUpMenuTest, OpenedWithoutAButtonChoosesTheEntryUnderThePointer) {
  CPopUpMenu* menu = MenuOf(3);
  menu->SetVisible(1, 0);  // no button held: every entry armed
  ASSERT_TRUE(menu->Visible());
  Beat(menu, 0, C2iVector(-5, -5));  // not under the pointer: disarmed
  EXPECT_FALSE(CPopUpMenu::GetMenuItemData(menu->MenuEntry(0))->armed);
  Beat(menu, 1, C2iVector(5, 5));
  EXPECT_EQ(gActions, 1);
  EXPECT_FALSE(menu->Visible());
  delete menu;
}

TEST_F(PopUpMenuTest, ADragFromTheButtonArmsOnlyAfterHalfASecond) {
  CPopUpMenu* menu = MenuOf(2);
  appl.button = 1;
  menu->SetVisible(1, 0);  // opened with the button held: nothing armed
  Beat(menu, 0, C2iVector(5, 5));
  appl.button = 0;
  Beat(menu, 0, C2iVector(5, 5));
  EXPECT_EQ(gActions, 0);  // released before 500 ms: not chosen
  EXPECT_TRUE(menu->Visible());
  appl.button = 1;
  CTestClock::nowMs += 501;
  Beat(menu, 0, C2iVector(5, 5));
  appl.button = 0;
  Beat(menu, 0, C2iVector(5, 5));
  EXPECT_EQ(gActions, 1);
  delete menu;
}

TEST_F(PopUpMenuTest, DisabledEntriesCloseWithoutTheirAction) {
  for (int byPress = 0; byPress < 2; ++byPress) {
    gActions = 0;
    CPopUpMenu* menu = MenuOf(2);
    menu->SetEnabled(1, 0);
    menu->SetVisible(1, 0);
    if (byPress)
      Press(menu, 1);
    else
      Beat(menu, 1, C2iVector(5, 5));
    EXPECT_EQ(gActions, 0) << byPress;
    EXPECT_FALSE(menu->Visible()) << byPress;
    delete menu;
  }
}

TEST_F(PopUpMenuTest, PersistentMenuStaysAfterAChoice) {
  CPopUpMenu* menu = MenuOf(2);
  menu->SetPersistent(1);
  menu->SetVisible(1, 0);
  Press(menu, 0);
  EXPECT_EQ(gActions, 1);
  EXPECT_TRUE(menu->Visible());
  EXPECT_TRUE(menu->Active());
  EXPECT_EQ(menu->CurrentSelected(), nullptr);
  delete menu;
}

TEST_F(PopUpMenuTest, AnActionMayDeleteTheMenu) {
  for (int byPress = 0; byPress < 2; ++byPress) {
    gActions = 0;
    gMenuToDelete = MenuOf(2);
    gMenuToDelete->SetMenuAction(0ul, DeleteMenuAction, 1);
    gMenuToDelete->SetVisible(1, 0);
    if (byPress)
      Press(gMenuToDelete, 1);
    else
      Beat(gMenuToDelete, 1, C2iVector(5, 5));
    EXPECT_EQ(gActions, 1) << byPress;
    EXPECT_EQ(gMenuToDelete, nullptr) << byPress;
  }
}

TEST_F(PopUpMenuTest, SubMenuOpensAfterThePointerRests) {
  CPopUpMenu* menu = MenuOf(2);
  CPopUpMenu* sub = MenuOf(2);
  menu->AttachSubmenu(sub, 0, nullptr, 0);  // no arrow without a resource file, but linked
  EXPECT_EQ(sub->SubParent(), menu);
  appl.button = 1;
  menu->SetVisible(1, 0);
  Beat(menu, 0, C2iVector(5, 5));  // arrives: the pop timer starts
  CTestClock::nowMs += 250;
  Beat(menu, 0, C2iVector(5, 5));
  EXPECT_FALSE(sub->Visible());
  CTestClock::nowMs += 1;
  Beat(menu, 0, C2iVector(5, 5));
  EXPECT_TRUE(sub->Visible());
  EXPECT_EQ(menu->CurrentSubMenu(), sub);
  // Hiding the menu hides its sub-menu first.
  menu->SetVisible(0, 1);
  EXPECT_FALSE(sub->Visible());
  delete sub;
  delete menu;
}

TEST_F(PopUpMenuTest, ClosingWhenThePointerStaysAway) {
  CPopUpMenu* menu = MenuOf(2);
  appl.button = 1;
  menu->SetVisible(1, 0);
  const C2iVector outside(-50, -50);
  CTestClock::nowMs += 1500;
  EXPECT_FALSE(menu->CloseIfOutside(outside));  // button held, hide timer at 1500: stays
  CTestClock::nowMs += 1;
  EXPECT_TRUE(menu->CloseIfOutside(outside));
  EXPECT_FALSE(menu->Visible());

  // Without a button a menu open longer than the hide time closes even if the pointer left just now.
  appl.button = 0;
  menu->SetVisible(1, 0);
  CTestClock::nowMs += 1400;
  EXPECT_FALSE(menu->CloseIfOutside(C2iVector(5, 5)));  // inside: the hide timer restarts
  CTestClock::nowMs += 101;
  EXPECT_TRUE(menu->CloseIfOutside(outside));
  delete menu;
}
