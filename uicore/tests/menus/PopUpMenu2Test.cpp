/*
 * Exercises zCPopUpMenu2, whose resource environment from the shared menu file is counted per
 * object: it is not kept when the file fails to open, and it is closed when the last object goes.
 * A menu set up on a button posts the chosen entry as a UI message that carries the button's name.
 * The fixture creates the UI message system and registers Receive, which records each delivered
 * message's type, name and fourth parameter in gSeen. Nothing reaches gSeen until Deliver drains
 * the application's queue.
 */
#include "uicore/menus/PopUpMenu2.h"

#include <windows.h>

#include <vector>

#include "core/application/ReceiverData.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ColorElement.h"
#include "testsupport/TempFolder.h"
#include "uicore/menus/PopUpMenu.h"
#include "uicore/messages/UIMsgSys.h"
#include "uicore/tests/menus/MenuTestSupport.h"

namespace {
struct SSeen {
  zCUIMsg::EUIMsgType type;
  std::string name;
  intptr_t par4;
};
std::vector<SSeen> gSeen;

// Returns 0 after recording, and keeps a copy of the name so that the message need not outlive the
// call.
long Receive(intptr_t, zCUIMsg* msg, CCFEntryData*) {
  gSeen.push_back({msg->MsgType(), msg->IDName(), msg->Par4()});
  return 0;
}

class PopUpMenu2Test : public MenuFolderTest {
 protected:
  void SetUp() override {
    MenuFolderTest::SetUp();
    // The message system must exist before Add registers the receiver. TearDown disposes of it
    // before the base fixture tears down.
    ASSERT_EQ(zCUIMsgSys::Create(), kErrNone);
    zCUIMsgSys::MsgSys()->Add(1, Receive);
    gSeen.clear();
    // The button's edges are top 100, left 50, bottom 120 and right 150. The menu's opening place
    // below is worked out from its bottom and left edges.
    button = new CElement(CElemCreate(CiRect(100, 50, 120, 150), 1, 1, 0, "options button", nullptr, "canvas"));
    parent->AddDescendent(button, 10);
  }
  void TearDown() override {
    zCUIMsgSys::Dispose();
    MenuFolderTest::TearDown();
  }
  void MakeSharedFile() { ASSERT_TRUE(CSharedMenuFile(folder).Make()); }
  void Deliver() { appl.ProcessASQ(); }

  CElement* button = nullptr;
};
}  // namespace

TEST_F(PopUpMenu2Test, ASharedFileThatDoesNotOpenIsNotKept) {
  {
    zCPopUpMenu2 first;
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(zCPopUpMenu2::ResEnv(), nullptr);
    // Without a file, Setup reports kErrFailedCreation and leaves the object not set up.
    EXPECT_EQ(first.Setup(button, nullptr, 0), kErrFailedCreation);
    EXPECT_FALSE(first.IsSetup());
    zCPopUpMenu2 second;  // tries again and fails the same way
    EXPECT_FALSE(second.IsValid());
    // Both objects count as users even though neither opened the file. The count drops back to 0
    // once both leave the block.
    EXPECT_EQ(zCPopUpMenu2::UserCount(), 2u);
    // Operations that need the menu refuse.
    EXPECT_EQ(second.SetShadowData(C2iVector(2, 2), 3, 0.5f), kErrOutOfMemory);
    EXPECT_EQ(second.SetChecked(0, 1), kErrUnexpectedStatus);
    EXPECT_EQ(second.DestroyMenu(), kErrUnexpectedStatus);
    EXPECT_EQ(second.SetupContents(nullptr), kErrUnexpectedStatus);
  }
  EXPECT_EQ(zCPopUpMenu2::UserCount(), 0u);
  // Once the file is there the next object opens it; the last one out closes it.
  MakeSharedFile();
  {
    zCPopUpMenu2 menu;
    EXPECT_TRUE(menu.IsValid());
    EXPECT_NE(zCPopUpMenu2::ResEnv(), nullptr);
  }
  // Destroying the only user also drops the shared environment.
  EXPECT_EQ(zCPopUpMenu2::ResEnv(), nullptr);
}

TEST_F(PopUpMenu2Test, ChoicesArePostedFromTheButton) {
  MakeSharedFile();
  zCPopUpMenu2 options;
  ASSERT_EQ(options.Setup(button, nullptr, 0), kErrNone);
  ASSERT_TRUE(options.IsSetup());
  // Once the menu is set up, a null text list is refused as a bad parameter rather than a bad
  // state.
  EXPECT_EQ(options.SetupContents(nullptr), kErrInvalidParameter);
  EXPECT_EQ(options.SetShadowData(C2iVector(2, 2), 3, 0.5f), kErrNone);
  CPopUpMenu* menu = options.Menu();
  ASSERT_NE(menu, nullptr);
  // Entries made here stand for text entries; their records carry id and owner as the menu's own do.
  for (long id = 0; id < 4; ++id) {
    CElement* entry = new CElement(CElemCreate(CiRect(0, 0, 18, 60), 1, 1, 0));
    menu->AppendCustomMenuItem(entry, 0);
    CMenuItemData* record = CPopUpMenu::GetMenuItemData(entry);
    // This id comes back as the fourth parameter of the posted message, so choosing entry 3
    // reports 3.
    record->userData1 = id;
    record->userDataUser = reinterpret_cast<intptr_t>(&options);
    record->callerOwned = 0;
    menu->SetDefaultCallbackState(id, 1);
  }
  // BuildMenu and ResizeContainer lay the appended entries out before HandleMenu shows the menu.
  options.BuildMenu();
  menu->ResizeContainer();
  EXPECT_EQ(options.HandleMenu(), kErrNone);
  ASSERT_TRUE(menu->Visible());
  CiRect r;
  menu->Location(r);
  EXPECT_EQ(r.top, 120 - 9);  // 9 pixels above the button's bottom edge
  EXPECT_EQ(r.left, 51);      // one pixel right of its left edge

  CElement* target = nullptr;
  CPlatformData data(nullptr, 0, 0, 0, 0);
  // Pressing entry 3 hides the menu and queues a kEndTrack message from the button, rather than
  // delivering it at once.
  CPopUpMenu::MenuDefaultButtonDownCbk(menu->MenuEntry(3), target, C2iVector(5, 5), data);
  EXPECT_FALSE(menu->Visible());
  EXPECT_TRUE(gSeen.empty());  // posted, not sent
  Deliver();
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].type, zCUIMsg::kEndTrack);
  EXPECT_EQ(gSeen[0].name, "options button");
  EXPECT_EQ(gSeen[0].par4, 3);

  // Closing also posts a message, with a fourth parameter of -1 instead of an entry index.
  options.CloseNotify();
  Deliver();
  ASSERT_EQ(gSeen.size(), 2u);
  EXPECT_EQ(gSeen[1].par4, -1);
}
