/*
 * Exercises zCPopupItem and zCChopsItem over the shared menu file. A popup item opens the file on
 * Setup, tries again on a later Setup if it was missing, and makes its scroll menu scroll for more
 * than fifteen texts. It reports a button value through a UI message that climbs to the root.
 * zCChopsItem finds its "chops button" under the element it is given, keeps one check mark on the
 * current chop, and its button callback must cope with a selector that has already been destroyed.
 * CNoticeRoot collects each message's fourth parameter; AddCheckableEntries supplies entries with
 * indicators.
 */
#include "uicore/menus/PopupItem.h"

#include <new>
#include <string>
#include <vector>

#include "core/application/ReceiverData.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ImageElement.h"
#include "testsupport/GuardedBytes.h"
#include "uicore/menus/ChopsItem.h"
#include "uicore/menus/PopUpMenu.h"
#include "uicore/menus/PopUpScrollMenu.h"
#include "uicore/messages/UIMsg.h"
#include "uicore/tests/menus/MenuTestSupport.h"

namespace {
// A root that keeps the UI messages that climb to it.
class CNoticeRoot : public CElement {
 public:
  CNoticeRoot() : CElement(CElemCreate(CiRect(0, 0, 600, 800), 1, 1, 0, "root")) {}
  // Only parameters that convert to a zCUIMsg are recorded. Returning 0 ends the handling here.
  long Notification(CCFEntryParms& message, CElement*) override {
    if (zCUIMsg* msg = zCUIMsg::FromParms(&message)) seen.push_back(msg->Par4());
    return 0;
  }
  std::vector<intptr_t> seen;
};

// Gives "item 0" up to "item n-1", so each list of n texts is distinct.
std::vector<std::string> Texts(int n) {
  std::vector<std::string> texts;
  for (int i = 0; i < n; ++i) texts.push_back("item " + std::to_string(i));
  return texts;
}

class PopupItemTest : public MenuFolderTest {
 protected:
  void SetUp() override {
    MenuFolderTest::SetUp();
    root = new CNoticeRoot;
    button = new CElement(CElemCreate(CiRect(100, 50, 120, 150), 1, 1, 0, "chops button"));
    root->AddDescendent(button, 10);
  }
  void TearDown() override {
    delete root;
    MenuFolderTest::TearDown();
  }
  // Entries with a check mark made here (the real ones come from "popupmenu.dat").
  static void AddCheckableEntries(CPopUpMenu* menu, int n) {
    for (int i = 0; i < n; ++i) {
      CElement* entry = new CElement(CElemCreate(CiRect(0, 0, 18, 60), 1, 1, 0));
      menu->AppendCustomMenuItem(entry, 0);
      CMenuItemData* record = CPopUpMenu::GetMenuItemData(entry);
      // Each entry becomes the menu's own. Its indicator is the mark that SetChecked shows or
      // hides.
      record->callerOwned = 0;
      CImElement* mark = new CImElement(CElemCreate(CiRect(0, 0, 8, 8), 0, 1, 0));
      entry->AddDescendent(mark, 0x6000);
      record->indicator = mark;
    }
  }

  CNoticeRoot* root = nullptr;
  CElement* button = nullptr;
};
}  // namespace

TEST_F(PopupItemTest, WithoutTheSharedFile) {
  zCPopupItem item;
  EXPECT_STREQ(zCPopupItem::Name(), "popup item");
  EXPECT_EQ(item.SetChecked(0, 1), kErrUnexpectedStatus);  // before Setup
  // Without the file, Setup fails and keeps no environment, so the same object succeeds once the
  // file has been written.
  EXPECT_NE(item.Setup(button, nullptr, 0), kErrNone);
  EXPECT_EQ(zCPopupItem::ResEnv(), nullptr);  // not kept: the next Setup tries again
  ASSERT_TRUE(CSharedMenuFile(folder).Make());
  EXPECT_EQ(item.Setup(button, nullptr, 0), kErrNone);
  EXPECT_TRUE(item.IsSetup());
  EXPECT_EQ(item.SetChecked(40, 1), kErrNone);  // forwarded, also for an index without an entry
  EXPECT_EQ(item.SetupContents(nullptr), kErrInvalidParameter);
}

TEST_F(PopupItemTest, MoreThanFifteenTextsScroll) {
  // Fifteen and sixteen texts sit on either side of the scrolling threshold.
  ASSERT_TRUE(CSharedMenuFile(folder).Make({{"fifteen", Texts(15)}, {"sixteen", Texts(16)}}));
  zCPopupItem item;
  ASSERT_EQ(item.Setup(button, nullptr, 0), kErrNone);
  CIxText fifteen(*zCPopupItem::ResEnv(), "fifteen", 0);
  CIxText sixteen(*zCPopupItem::ResEnv(), "sixteen", 0);
  ASSERT_TRUE(fifteen.IsValid());
  ASSERT_TRUE(sixteen.IsValid());
  EXPECT_EQ(item.SetupContents(&fifteen), kErrNone);
  EXPECT_FALSE(item.ScrollMenu()->Scrollable());
  EXPECT_EQ(item.SetupContents(&sixteen), kErrNone);
  // Sixteen texts make the menu scrollable and also turn on scrolling when the pointer is beyond
  // the strips.
  EXPECT_TRUE(item.ScrollMenu()->Scrollable());
  EXPECT_TRUE(item.ScrollMenu()->OutsideScroll());
}

TEST_F(PopupItemTest, PopupButtonReportsTheValueFromTheButton) {
  ASSERT_TRUE(CSharedMenuFile(folder).Make());
  zCPopupItem item;
  ASSERT_EQ(item.Setup(button, nullptr, 0), kErrNone);
  // Reports 7 even with the menu closed.
  item.PopupButton(7);  // menu closed
  AddCheckableEntries(item.ScrollMenu()->InnerMenu(), 2);
  item.ScrollMenu()->SetVisible(1, 0);
  // Since the menu is open, this call hides it and still reports 7. The root therefore sees 7
  // twice.
  item.PopupButton(7);  // menu open: closed, and reported all the same
  EXPECT_FALSE(item.ScrollMenu()->Visible());
  EXPECT_EQ(root->seen, (std::vector<intptr_t>{7, 7}));
}

TEST_F(PopupItemTest, ChopSelectorKeepsOneCheckMark) {
  zCChopsItem chops;
  EXPECT_EQ(chops.DoChops(nullptr), kErrUnexpectedStatus);  // before Setup
  EXPECT_STREQ(zCChopsItem::Name(), "chops item");
  ASSERT_TRUE(CSharedMenuFile(folder).Make());
  ASSERT_EQ(chops.Setup(root), kErrNone);
  EXPECT_TRUE(chops.IsSetup());
  ASSERT_NE(chops.PopupItem(), nullptr);
  // The button's file has no "chops popup": a selector without a menu; give it entries here.
  ASSERT_EQ(chops.PopupItem()->Setup(button, root, nullptr, 0), kErrNone);
  AddCheckableEntries(chops.PopupItem()->ScrollMenu()->InnerMenu(), 6);
  chops.SetCurrentChop(3);
  // Choosing chop 5 after chop 3 must clear the mark on 3, leaving exactly one entry checked.
  chops.SetCurrentChop(5);
  for (unsigned long i = 0; i < 6; ++i) EXPECT_EQ(chops.PopupItem()->IsChecked(i), i == 5) << i;
  EXPECT_EQ(chops.CurrentChop(), 5u);
}

TEST_F(PopupItemTest, ChopButtonWithoutItsSelector) {
  CElement* group = new CElement(CElemCreate(CiRect(0, 0, 50, 50), 1, 1, 0, "group"));
  root->AddDescendent(group, 20);
  group->AddDescendent(new CElement(CElemCreate(CiRect(0, 0, 5, 5), 1, 1, 0, "other")), 1);
  zCChopsItem missing;
  // The group holds only "other", so Setup returns kErrUnexpectedType and the item stays not set
  // up.
  EXPECT_EQ(missing.Setup(group), kErrUnexpectedType);  // no "chops button"
  EXPECT_FALSE(missing.IsSetup());

  // The selector lives in memory that becomes inaccessible once it is gone: the button keeps
  // the stale word, and a press that read the selector would fault.
  CGuardedBytes memory(std::string(sizeof(zCChopsItem), '\0'));
  ASSERT_TRUE(memory.IsValid());
  // The item is built in guarded bytes of exactly its size, destroyed explicitly, and then the
  // bytes are revoked. Any later read through the stale word would therefore fault.
  zCChopsItem* chops = ::new (memory.Data()) zCChopsItem;
  ASSERT_EQ(chops->Setup(root), kErrNone);
  chops->~zCChopsItem();
  ASSERT_TRUE(memory.Revoke());
  CElement* target = nullptr;
  CPlatformData data(nullptr, 0, 0, 0, 0);
  // The callback still returns kErrNone and leaves the target null.
  EXPECT_EQ(zCChopsItem::ChopsButton(button, target, C2iVector(1, 1), data), kErrNone);
  EXPECT_EQ(target, nullptr);
}
