// Invalidation: the climb to the root, hidden ancestors, the container hand-down; render
// analysis order; blit images.
#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/RenderEntries.h"
#include "elements/tests/element/ElementTestSupport.h"

namespace {

// Builds root, box at 10,10 in the root, and leaf at 5,5 in the box; the recording root keeps each
// rectangle it is asked to repaint.
class ElementInvalidationTest : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    root = new CRecordingRoot(CiRect(0, 0, 200, 200));
    box = Make("box", CiRect(10, 10, 110, 110));
    leaf = Make("leaf", CiRect(5, 5, 15, 15));
    ASSERT_EQ(kErrNone, Add(root, box, 20));
    ASSERT_EQ(kErrNone, Add(box, leaf, 20));
  }
  void TearDown() override {
    delete root;
    ElementTest::TearDown();
  }
  CRecordingRoot* root;
  CElement *box, *leaf;
};

TEST_F(ElementInvalidationTest, InvalidationsClimbClippedThroughVisibleAncestors) {
  EXPECT_EQ(kErrNone, leaf->Invalidated(0));
  ASSERT_EQ(1u, root->repaints.size());
  // The leaf's 10 by 10 area, offset by 10 and then 5, reaches the root as 15,15,25,25.
  EXPECT_EQ(CiRect(15, 15, 25, 25), root->repaints[0]);
  // A part outside the element is cut to its location.
  EXPECT_EQ(kErrNone, leaf->Invalidated(CiRect(-100, -100, 100, 7), 0));
  // The part is in the leaf's own coordinates: its right 7 becomes 15 + 7 = 22 in the root, and
  // the rest is cut to the leaf.
  EXPECT_EQ(CiRect(15, 15, 25, 22), root->repaints[1]);
  // The element's own visibility is not tested; a hidden ancestor swallows the climb.
  leaf->Hide(0);
  EXPECT_EQ(kErrNone, leaf->Invalidated(0));
  EXPECT_EQ(3u, root->repaints.size());
  box->Hide(0);  // without update: nothing repainted
  EXPECT_EQ(3u, root->repaints.size());
  EXPECT_EQ(kErrNone, leaf->Invalidated(0));
  EXPECT_EQ(3u, root->repaints.size());
}

TEST_F(ElementInvalidationTest, AContainerHandsTheInvalidationToItsRenderingChildren) {
  CElement* second = Make("second", CiRect(50, 50, 60, 60));
  ASSERT_EQ(kErrNone, Add(box, second, 30));
  ASSERT_EQ(kErrNone, Add(box, Make("quiet", CiRect(70, 70, 80, 80), 0), 40));
  box->SetContainerMode(1);
  // Passing 1 in container mode repaints the children rather than the box; the hidden child quiet
  // adds nothing, and second, at 50,50 in the box, lands at 60,60 in the root.
  EXPECT_EQ(kErrNone, box->Invalidated(1));
  ASSERT_EQ(2u, root->repaints.size());
  EXPECT_EQ(CiRect(60, 60, 70, 70), root->repaints[0]);  // highest priority first
  EXPECT_EQ(CiRect(15, 15, 25, 25), root->repaints[1]);
  root->repaints.clear();
  // Passing 0 repaints the box's own location.
  EXPECT_EQ(kErrNone, box->Invalidated(0));
  ASSERT_EQ(1u, root->repaints.size());
  EXPECT_EQ(CiRect(10, 10, 110, 110), root->repaints[0]);
}

TEST_F(ElementInvalidationTest, RenderAnalysisListsTheTreeBackToFront) {
  CElement* front = Make("front", CiRect(0, 0, 50, 50));
  CElement* back = Make("back", CiRect(0, 0, 50, 50));
  CElement* away = Make("away", CiRect(150, 150, 160, 160));
  ASSERT_EQ(kErrNone, Add(root, front, 30));
  ASSERT_EQ(kErrNone, Add(root, back, 5));
  ASSERT_EQ(kErrNone, Add(root, away, 40));
  ASSERT_EQ(kErrNone, Add(back, Make("hiddenkid", CiRect(0, 0, 5, 5), 0), 20));
  CDynTable<CRendEntry> list(CDynParms(8, 8));
  ASSERT_EQ(kErrNone, root->RenderAnalysis(list, CiRect(0, 0, 100, 100), C2iVector(0, 0)));
  std::string order;
  for (unsigned long i = 0; i < list.Count(); ++i) order += std::string(order.empty() ? "" : " ") + list.Entry(i)->Element()->Name();
  // back, at priority 5, comes before the root's own entry at the default relative priority; away
  // lies outside the 100 by 100 area and hiddenkid is hidden, so neither is listed.
  EXPECT_EQ("back root box leaf front", order);
  EXPECT_EQ(CiRect(0, 0, 10, 10), list.Entry(3)->Area());  // leaf: its share in its own coordinates
  EXPECT_EQ(C2iVector(-15, -15), list.Entry(3)->MapVector());
  // A relative priority of 1000 puts the root's own entry after every child's.
  root->SetRelativePriority(1000, 0);
  list.RemoveAllEntries();
  ASSERT_EQ(kErrNone, root->RenderAnalysis(list, CiRect(0, 0, 100, 100), C2iVector(0, 0)));
  EXPECT_EQ(root, list.Entry(list.Count() - 1)->Element());
}

TEST_F(ElementInvalidationTest, BlitImagesFollowTheVisiblePartOfTheElement) {
  CImage* image = nullptr;
  // Before EnableBlitter the box returns no image and no error.
  EXPECT_EQ(kErrNone, box->BlitImage(image));
  EXPECT_EQ(nullptr, image);
  box->EnableBlitter(0);
  box->SetPhDelta(C2iVector(-2, -2), C2iVector(0, 0), 0);
  ASSERT_EQ(kErrNone, box->BlitImage(image));
  ASSERT_NE(nullptr, image);
  // The upper delta of -2 widens the 100 wide box to 102, and the image's logical origin sits at
  // -2, -2.
  EXPECT_EQ(102ul, image->Width());
  EXPECT_EQ(C2iVector(-2, -2), image->LogicalOrigin());
  CImage* again = nullptr;
  box->SetLocation(C2iVector(20, 20), 0);  // same size: the image stays
  ASSERT_EQ(kErrNone, box->BlitImage(again));
  EXPECT_EQ(image, again);
  box->SetLocation(C2iVector(150, 150), 0);  // the root now cuts it: a smaller image
  ASSERT_EQ(kErrNone, box->BlitImage(again));
  ASSERT_NE(nullptr, again);
  // At 150 the physical area runs from 148 to 250, and the 200 wide root cuts it to 52.
  EXPECT_EQ(52ul, again->Width());
  box->SetLocation(C2iVector(500, 500), 0);  // nothing visible: no image
  ASSERT_EQ(kErrNone, box->BlitImage(again));
  EXPECT_EQ(nullptr, again);
}

}  // namespace
