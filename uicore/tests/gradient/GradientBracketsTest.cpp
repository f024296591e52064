/*
 * Checks how CGradientBrackets places and drags its brackets over a gradient. The fixture builds a
 * root element holding a 512-wide container, with three bracket image elements and a fill element
 * inside it. It gives the brackets a gradient whose range is 100 to 200 and places them. Each test
 * then either reads bracket centres at once or replays a scripted pointer drag through Track. It
 * then checks both the element positions and the gradient's Lo_ and Hi_.
 */
#include "uicore/gradient/GradientBrackets.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/imaging/Gradient.h"
#include "elements/kinds/ImageElement.h"
#include "testsupport/SpoolAppl.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/tests/support/ScriptedInput.h"

namespace {
class GradientBracketsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(appl.IsValid());
    gradient.reset(new CSpGradient(CGradCreation(appl.SpoolEnv())));
    ASSERT_TRUE(gradient->IsValid());
    gradient->SetRange(100, 200);
    root = new CElement(CElemCreate(CiRect(0, 0, 300, 600), 1, 1, 0, "root"));
    // The rect reads top, left, bottom, right, so the container is 512 pixels wide: one pixel per
    // gradient position, which is why a bracket's centre equals its position.
    container = new CElement(CElemCreate(CiRect(50, 0, 70, 512), 1, 1, 0, "gradient bracket"));
    root->AddDescendent(container, 1);
    left = Bracket("bracket l");
    middle = Bracket("bracket m");
    right = Bracket("bracket r");
    fill = new CElement(CElemCreate(CiRect(5, 0, 15, 10), 1, 1, 0, "bracket fill"));
    container->AddDescendent(fill, 1);
    brackets.SetParts(container, left, middle, right, fill);
    brackets.SetGradient(gradient.get());
    brackets.Place(0);
    // Without this, the first Track in a test could count as the second press of a double click,
    // and Drag(left, {}) in the meeting test would reset nothing.
    zCUICanvas::IsItemDoubleClicked(root);  // the last press was elsewhere
  }
  // Only root is deleted here; the other elements were added under it and are not deleted on their
  // own.
  void TearDown() override { delete root; }
  CImElement* Bracket(const char* name) {
    CImElement* b = new CImElement(CElemCreate(CiRect(0, 0, 10, 10), 1, 1, 0, name));
    container->AddDescendent(b, 2);
    return b;
  }
  static long Centre(CElement* e) { return e->Location().Center().x; }
  // A drag on the bracket: each step's pointer x relative to the click.
  void Drag(CImElement* bracket, std::initializer_list<long> moves) {
    // (5, 5) is the middle of the 10 x 10 bracket.
    const C2iVector click(5, 5);
    C2iVector start = bracket->LocalToCorvixDesktop(click);
    input.pointer = start;
    // Offsets are from the press point, not cumulative: {150, 30} puts the pointer at start + 150,
    // then at start + 30.
    for (long dx : moves) input.steps.push_back({C2iVector(start.x + dx, start.y), 10});
    brackets.Track(bracket, click);
  }

  CSpoolTestAppl appl;
  CScriptedInput input;
  std::unique_ptr<CSpGradient> gradient;
  CElement* root = nullptr;
  CElement* container = nullptr;
  CImElement* left = nullptr;
  CImElement* middle = nullptr;
  CImElement* right = nullptr;
  CElement* fill = nullptr;
  CGradientBrackets brackets;
};
}  // namespace

TEST_F(GradientBracketsTest, PlacedAtTheRangeWithTheFillBetween) {
  EXPECT_EQ(Centre(left), 100);
  EXPECT_EQ(Centre(right), 200);
  EXPECT_EQ(Centre(middle), 150);
  EXPECT_EQ(fill->Location().left, left->Location().right);
  EXPECT_EQ(fill->Location().right, right->Location().left);
}

TEST_F(GradientBracketsTest, APushedBracketHandsOffAndNeverCrosses) {
  Drag(left, {150, 30});
  // The left bracket stops where it meets the right one at 200, and the rest of the drag moves the
  // right bracket to 230.
  EXPECT_EQ(Centre(left), 200);
  EXPECT_EQ(Centre(right), 230);
  EXPECT_EQ(gradient->Lo_(), 200ul);
  EXPECT_EQ(gradient->Hi_(), 230ul);
}

TEST_F(GradientBracketsTest, BracketsThatMeetHideTheMiddleAndADoubleClickResets) {
  Drag(left, {150});
  EXPECT_EQ(gradient->Lo_(), gradient->Hi_());  // the ends meet
  EXPECT_FALSE(middle->Visible());  // the outer brackets overlap
  EXPECT_FALSE(fill->Visible());
  // With no steps this is a bare second press, read as a double click, which resets the range to
  // the container's full 0 to 512.
  Drag(left, {});  // a second press on the same bracket at once
  EXPECT_EQ(gradient->Lo_(), 0ul);
  EXPECT_EQ(gradient->Hi_(), 512ul);
  EXPECT_TRUE(middle->Visible());
}

TEST_F(GradientBracketsTest, ShiftMovesAFifthAsFar) {
  input.shift = 1;
  Drag(right, {10, 10});  // 2 x 10 pixels a fifth as far
  EXPECT_EQ(Centre(right), 204);
  EXPECT_EQ(gradient->Hi_(), 204ul);
}

TEST_F(GradientBracketsTest, MiddleMovesTheWholeRange) {
  // Both ends shift by the same 40: 100 to 60, 200 to 160, and the middle centre 150 to 110.
  Drag(middle, {-40});
  EXPECT_EQ(gradient->Lo_(), 60ul);
  EXPECT_EQ(gradient->Hi_(), 160ul);
  EXPECT_EQ(Centre(middle), 110);
}
