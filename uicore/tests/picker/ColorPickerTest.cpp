/*
 * Tests the colour picker. Setup finds the bars by name under a group element and sets the group's
 * deltas. PickColor runs a tracking loop over the points that the scripted application supplies.
 * It sends one message per pass to the root, which CMessageRoot records, and reads the screen
 * through the function that SetScreenReader installs. SetLocation places the group around an
 * anchor and either moves it into its parent or grows the parent.
 */
#include "uicore/picker/ColorPicker.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ImageElement.h"
#include "testsupport/SpoolAppl.h"
#include "uicore/messages/UIMsg.h"
#include "uicore/tests/support/ScriptedPointerAppl.h"

namespace {

// The fields hold one recorded message: Par4 as the colour and Par5 as the alpha-only flag.
struct SSeen {
  zCUIMsg::EUIMsgType type;
  C2iVector xy0, xy1;
  unsigned long colour;
  intptr_t alphaOnly;
};

class CMessageRoot : public CElement {
 public:
  CMessageRoot() : CElement(CElemCreate(CiRect(0, 0, 600, 800), 1, 1, 0, "root")) {}
  // Records only the notifications that FromParms turns into a zCUIMsg, and answers 0 to all of
  // them.
  long Notification(CCFEntryParms& message, CElement*) override {
    if (zCUIMsg* m = zCUIMsg::FromParms(&message))
      seen.push_back({m->MsgType(), m->XY0(), m->XY1(), static_cast<unsigned long>(m->Par4()), m->Par5()});
    return 0;
  }
  std::vector<SSeen> seen;
};

// A nonzero value makes FakeScreen fail with that status and leave the colour unchanged. SetUp
// sets it back to 0 so that each test starts with a readable screen.
long gScreenStatus = 0;
long FakeScreen(const C2iVector&, CImVector& colour) {
  if (gScreenStatus) return gScreenStatus;
  colour = CImVector(0xFF102030ul);
  return 0;
}

class ColorPickerTest : public ::testing::Test {
 protected:
  // CiRect takes top, left, bottom, right. The three bars are therefore stacked rows 0-20, 20-40
  // and 40-60 of the group, whose top-left corner is at row 300, column 100.
  void SetUp() override {
    ASSERT_TRUE(appl.IsValid());
    zCColorPicker::SetScreenReader(FakeScreen);
    gScreenStatus = 0;
    root = new CMessageRoot;
    group = new CElement(CElemCreate(CiRect(300, 100, 360, 300), 0, 1, 0, "picker"));
    root->AddDescendent(group, 5);
    group->AddDescendent(new CImElement(CElemCreate(CiRect(0, 0, 20, 200), 1, 1, 0, "color bar")), 1);
    group->AddDescendent(new CImElement(CElemCreate(CiRect(20, 0, 40, 200), 1, 1, 0, "alpha bar")), 2);
    group->AddDescendent(new CElement(CElemCreate(CiRect(40, 0, 60, 200), 1, 1, 0, "none bar")), 3);
    client = new CElement(CElemCreate(CiRect(0, 0, 10, 10), 1, 1, 0, "gradient bar"));
    root->AddDescendent(client, 6);
  }
  // Clears the reader before root is deleted. Only root is deleted explicitly; everything else was
  // added beneath it.
  void TearDown() override {
    zCColorPicker::SetScreenReader(nullptr);
    delete root;
  }
  CScriptedPointerAppl appl;
  CMessageRoot* root = nullptr;
  CElement* group = nullptr;
  CElement* client = nullptr;
};
}  // namespace

TEST_F(ColorPickerTest, SetupFindsTheBarLayout) {
  zCColorPicker picker;
  ASSERT_EQ(picker.Setup(group), kErrNone);
  EXPECT_NE(picker.AlphaBar(), nullptr);
  EXPECT_NE(picker.NoneBar(), nullptr);
  EXPECT_EQ(group->PhDeltaUpper().x, -11);  // the large bar
  picker.SetLargeBar(0);
  EXPECT_EQ(group->PhDeltaUpper().x, -5);
  // Alpha rectangle: the alpha bar (rows 320 ... 340, columns 100 ... 300) trimmed.
  EXPECT_EQ(picker.AlphaRect(), CiRect(320, 102, 334, 294));
  zCColorPicker empty;
  CElement* bare = new CElement(CElemCreate(CiRect(0, 0, 5, 5), 1, 1, 0, "bare"));
  root->AddDescendent(bare, 7);
  bare->AddDescendent(new CElement(CElemCreate(CiRect(0, 0, 5, 5), 1, 1, 0, "color bar")), 1);
  EXPECT_EQ(empty.Setup(bare), kErrUnexpectedType);  // "alpha bar" missing
}

// Five points give six messages: the start, four passes and the end. The alpha point (198, 325)
// lies in the trimmed rect with columns 102-294, so it is 96 of 191 steps along the ramp. The
// point (150, 350) is in the none bar. The point (500, 500) is outside the group, so the screen is
// read there.
TEST_F(ColorPickerTest, MessagesFollowThePointer) {
  zCColorPicker picker;
  ASSERT_EQ(picker.Setup(group), kErrNone);
  const C2iVector start(5, 5), alphaMid(198, 325), none(150, 350), screen(500, 500);
  // The first read is the start; then one point per pass.
  appl.points = {start, start, alphaMid, none, screen};
  picker.PickColor(start, CImVector(0xFFAABBCCul), client);
  const std::vector<SSeen>& seen = root->seen;
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].type, zCUIMsg::kTracking);  // the start
  EXPECT_EQ(seen[0].colour, 0xFFAABBCCul);
  EXPECT_EQ(seen[1].xy0.x, 0);  // standing still
  EXPECT_EQ(seen[1].colour, 0u);
  EXPECT_EQ(seen[2].alphaOnly, 1);  // alpha bar: the ramp's middle
  EXPECT_EQ(seen[2].colour, 0x80AABBCCul);  // 255 x 96 / 191
  EXPECT_EQ(seen[3].alphaOnly, 1);  // none bar: alpha 0
  EXPECT_EQ(seen[3].colour, 0x00AABBCCul);
  EXPECT_EQ(seen[4].alphaOnly, 0);  // the screen, alpha 255
  EXPECT_EQ(seen[4].colour, 0xFF102030ul);
  EXPECT_EQ(seen[4].xy1.x, start.x);
  EXPECT_EQ(seen[5].type, zCUIMsg::kEndTrack);
  EXPECT_EQ(seen[5].colour, 0xFF102030ul);
  EXPECT_EQ(seen[5].xy0.x, screen.x);
  EXPECT_FALSE(group->Visible());
}

// After a failed screen read, a pass reports nothing and the end message keeps the given colour,
// not black.
TEST_F(ColorPickerTest, AScreenThatCannotBeReadIsNotBlack) {
  zCColorPicker picker;
  ASSERT_EQ(picker.Setup(group), kErrNone);
  gScreenStatus = kErrNotFound;
  appl.points = {C2iVector(5, 5), C2iVector(500, 500)};
  picker.PickColor(C2iVector(5, 5), CImVector(0xFFAABBCCul), client);
  ASSERT_EQ(root->seen.size(), 3u);
  EXPECT_EQ(root->seen[1].xy0.x, 0);  // nothing picked on that pass
  EXPECT_EQ(root->seen[2].colour, 0xFFAABBCCul);  // the end keeps the given colour
}

// Code 9 puts the group above the anchor, past the root's top. Flag 0 pulls the group down to top
// 0. Flag 1 leaves the group where it is and widens the root's upper delta instead.
TEST_F(ColorPickerTest, PlacementCodeNineMovesIntoTheParent) {
  zCColorPicker picker;
  ASSERT_EQ(picker.Setup(group), kErrNone);
  // Above an anchor near the root's top: moved down into the root.
  picker.SetLocation(C2iVector(200, 10), 9, 0);
  EXPECT_EQ(group->Location().top, 0);
  picker.SetLocation(C2iVector(200, 10), 9, 1);  // growing the parent instead
  EXPECT_LT(group->Location().top, 0);
  EXPECT_LT(root->PhDeltaUpper().y, 0);
}
