// The shared "popupmenu.dat" of the two menu-button classes: every object of a class is a user of
// the one file that the class keeps open; the file closes when its last user goes, not before.
#include <gtest/gtest.h>

#include <memory>

#include "core/runtime/resources/IxText.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "uicore/menus/PopUpMenu2.h"
#include "uicore/menus/PopupItem.h"
#include "uicore/tests/menus/MenuTestSupport.h"

namespace {

template <class TUser>
class SharedMenuFileTest : public MenuFolderTest {
 protected:
  void SetUp() override {
    MenuFolderTest::SetUp();
    ASSERT_TRUE(CSharedMenuFile(folder).Make({{"choices", {"one", "two", "three"}}}));
    button = new CElement(CElemCreate(CiRect(100, 50, 120, 150), 1, 1, 0, "menu button"));
    parent->AddDescendent(button, 10);
  }

  CElement* button = nullptr;
};

typedef ::testing::Types<zCPopupItem, zCPopUpMenu2> CSharedFileUsers;
TYPED_TEST_SUITE(SharedMenuFileTest, CSharedFileUsers);

TYPED_TEST(SharedMenuFileTest, TheLastUserClosesTheFile) {
  std::unique_ptr<TypeParam> first(new TypeParam), second(new TypeParam);
  ASSERT_EQ(kErrNone, first->Setup(this->button, nullptr, 0));
  ASSERT_EQ(kErrNone, second->Setup(this->button, nullptr, 0));
  CResourceEnv* shared = TypeParam::ResEnv();
  ASSERT_NE(nullptr, shared);

  first.reset();
  ASSERT_EQ(shared, TypeParam::ResEnv()) << "the file closed while a user remained";
  ASSERT_TRUE(shared->IsValid());
  {
    CIxText texts(*shared, "choices", 0);  // read from the file, which is still open
    ASSERT_TRUE(texts.IsValid());
    EXPECT_EQ(kErrNone, second->SetupContents(&texts));
  }

  second.reset();
  EXPECT_EQ(nullptr, TypeParam::ResEnv());
}

}  // namespace
