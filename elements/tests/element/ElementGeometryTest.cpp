// Element geometry: the option bits, set-location and its notices, deltas, conversions, clipping
// and resizing around the children.
#include "core/runtime/status/CorvixStatus.h"
#include "elements/tests/element/ElementTestSupport.h"

namespace {

class ElementGeometryTest : public ElementTest {};

TEST_F(ElementGeometryTest, OptionBitsPlaceTheRequestInTheParent) {
  // Rectangles read top, left, bottom, right and vectors x, y, as the expected values show: the
  // centred case puts an 11 by 21 request in a 100 by 200 parent at top 44.5 and left 89.5, which
  // come out as 45 and 90.
  struct Case {
    const char* what;
    unsigned long options;
    C2Vector positioning, scaling;
    CiRect parent, request, expected;
  } cases[] = {
      {"centred", 0x400 | 0x800, C2Vector(0, 0), C2Vector(1, 1), CiRect(0, 0, 100, 200), CiRect(0, 0, 11, 21),
       CiRect(45, 90, 56, 111)},
      {"scaled width truncates", 0x1, C2Vector(0, 0), C2Vector(0.5f, 1), CiRect(0, 0, 10, 99), CiRect(0, 0, 5, 5),
       CiRect(0, 0, 5, 49)},
      {"scaled height", 0x2, C2Vector(0, 0), C2Vector(1, 0.25f), CiRect(0, 0, 40, 10), CiRect(2, 0, 3, 5),
       CiRect(2, 0, 12, 5)},
      {"positioned at fractions", 0x4 | 0x8, C2Vector(0.5f, 0.25f), C2Vector(1, 1), CiRect(0, 0, 100, 100),
       CiRect(0, 0, 10, 10), CiRect(25, 50, 35, 60)},
      {"positioned and self-centred", 0x10 | 0x20, C2Vector(0.5f, 0.5f), C2Vector(1, 1), CiRect(0, 0, 100, 100),
       CiRect(0, 0, 10, 20), CiRect(45, 40, 55, 60)},
      {"top and left snaps", 0x40 | 0x80, C2Vector(0, 0), C2Vector(1, 1), CiRect(0, 0, 100, 100),
       CiRect(30, 30, 40, 45), CiRect(0, 0, 10, 15)},
      {"bottom and right snaps", 0x100 | 0x200, C2Vector(0, 0), C2Vector(1, 1), CiRect(0, 0, 100, 100),
       CiRect(30, 30, 40, 45), CiRect(90, 85, 100, 100)},
      {"kept inside", 0x4000 | 0x8000, C2Vector(0, 0), C2Vector(1, 1), CiRect(0, 0, 100, 100),
       CiRect(-5, 95, 10, 110), CiRect(0, 85, 15, 100)},
      {"too wide ends on the left edge", 0x4000, C2Vector(0, 0), C2Vector(1, 1), CiRect(0, 0, 100, 100),
       CiRect(0, 10, 10, 160), CiRect(0, 0, 10, 150)},
      {"high bits do nothing", 0xFFFF0000, C2Vector(0, 0), C2Vector(1, 1), CiRect(0, 0, 100, 100),
       CiRect(1, 2, 3, 4), CiRect(1, 2, 3, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CElement parent(CElemCreate(c.parent, 1, 1, 0, "p"));
    CElement* child = Make("c", CiRect(0, 0, 1, 1));
    ASSERT_EQ(kErrNone, Add(&parent, child, 20));
    child->SetPositioning(c.positioning, 0);
    child->SetScaling(c.scaling, 0);
    child->SetOptions(c.options, 0);
    // With 0x1 and x scale 0.5 the width 99 becomes 49.5 and is cut to 49; with 0x4000 alone a
    // request 150 wide in a 100 wide parent starts at left 0; with both keep-inside bits top -5
    // moves to 0 and left 95 to 85, so the right meets 100.
    child->SetLocation(c.request, 0);
    EXPECT_EQ(c.expected, child->Location());
  }
}

TEST_F(ElementGeometryTest, AnchorBitsKeepTheirPointOnlyThroughSetLocation) {
  CElement e(CElemCreate(CiRect(0, 0, 20, 20), 1, 1, 0, "e"));
  e.SetPositioning(C2Vector(0.5f, 0.5f), 0);
  e.SetOptions(0x1000 | 0x2000, 0);
  // The 10 by 10 request lands at 5,5,15,15, centred on 10,10, the point at fractions 0.5 of the
  // old 20 by 20 location.
  EXPECT_EQ(kErrNone, e.SetLocation(CiRect(0, 0, 10, 10), 0));
  EXPECT_EQ(CiRect(5, 5, 15, 15), e.Location());
  // SetLocation_ takes the rectangle as given, and the anchor bits stay set.
  EXPECT_EQ(kErrNone, e.SetLocation_(CiRect(0, 0, 4, 4), 0));
  EXPECT_EQ(CiRect(0, 0, 4, 4), e.Location());
  EXPECT_EQ(0x3000ul, e.Options());
}

TEST_F(ElementGeometryTest, UnchangedLocationSendsNoNoticeAndAMoveKeepsTheChildren) {
  CElement e(CElemCreate(CiRect(0, 0, 20, 20), 1, 1, 0, "e"));
  e.SetCustomProcedure(LoggingCustom);
  CElement* child = Make("c", CiRect(0, 0, 5, 5));
  child->SetOptions(0x200, 0);  // right-aligned: placed again only when the parent's size changes
  ASSERT_EQ(kErrNone, Add(&e, child, 20));
  EXPECT_EQ(CiRect(0, 15, 5, 20), child->Location());
  log.lines.clear();
  // The same rectangle again logs no notice from the custom procedure.
  EXPECT_EQ(kErrNone, e.SetLocation(CiRect(0, 0, 20, 20), 0));
  EXPECT_EQ("", log.Joined());
  // A move to left 7, top 3 keeps the size and logs one notice; the child keeps its place in the
  // parent's coordinates.
  EXPECT_EQ(kErrNone, e.SetLocation(C2iVector(7, 3), 0));
  EXPECT_EQ(CiRect(3, 7, 23, 27), e.Location());
  EXPECT_EQ("e:4", log.Joined());
  EXPECT_EQ(CiRect(0, 15, 5, 20), child->Location());
  // Widening to 30 places the right-aligned child again: its left goes from 15 to 30 - 5 = 25.
  EXPECT_EQ(kErrNone, e.SetLocation(CiRect(0, 0, 20, 30), 0));
  EXPECT_EQ(CiRect(0, 25, 5, 30), child->Location());
}

TEST_F(ElementGeometryTest, DeltasAreClampedAndWidenThePhysicalLocation) {
  CElement e(CElemCreate(CiRect(10, 10, 20, 20), 1, 1, 0, "e"));
  // Upper components above 0 and lower components below 0 become 0; the remaining -2 and 4 move
  // the physical top from 10 to 8 and the bottom from 20 to 24.
  EXPECT_EQ(kErrNone, e.SetPhDelta(C2iVector(3, -2), C2iVector(-1, 4), 0));
  EXPECT_EQ(C2iVector(0, -2), e.PhDeltaUpper());
  EXPECT_EQ(C2iVector(0, 4), e.PhDeltaLower());
  EXPECT_EQ(CiRect(8, 10, 24, 20), e.PhLocation());
}

TEST_F(ElementGeometryTest, OriginsMapBetweenCoordinatesAndClipStopsAtEdges) {
  CElement root(CElemCreate(CiRect(0, 0, 100, 100), 1, 1, 0, "root"));
  CElement* child = Make("c", CiRect(10, 20, 30, 60));
  ASSERT_EQ(kErrNone, Add(&root, child, 20));
  child->SetOriginMap(C2Vector(0.5f, 0.5f), 0);  // local (0, 0) at the centre
  // The child spans left 20 to 60 and top 10 to 30, so its centre is 40, 20 in the parent and 0, 0
  // locally.
  EXPECT_EQ(C2iVector(0, 0), child->ParentToLocal(C2iVector(40, 20)));
  EXPECT_EQ(C2iVector(40, 20), child->LocalToParent(C2iVector(0, 0)));
  EXPECT_EQ(C2iVector(40, 20), child->Translate(C2iVector(0, 0), nullptr));
  EXPECT_EQ(C2iVector(3, 4), child->Translate(C2iVector(3, 4), child));
  EXPECT_EQ(CiRect(-10, -20, 10, 20), child->LocalLocation());
  // A point hits up to but not including the right and bottom edges: x 19 is below 20 and y 9
  // below 10.
  EXPECT_EQ(1, child->Clip(C2iVector(19, 9), nullptr));
  EXPECT_EQ(0, child->Clip(C2iVector(20, 0), nullptr));  // x = right
  EXPECT_EQ(CiRect(-10, -20, 10, 0), child->Clip(CiRect(-50, -50, 50, 0), nullptr));
  root.SetLocation(CiRect(0, 0, 100, 30), 0);  // the parent now cuts the child at x = 30
  // The child's right at 60 in the parent is cut to 30, which is -10 locally.
  EXPECT_EQ(CiRect(-10, -20, 10, -10), child->Clip(CiRect(-50, -50, 50, 50), nullptr));
}

TEST_F(ElementGeometryTest, ResizeAroundCoversTheVisibleChildrenAndKeepsLocalPlaces) {
  CElement root(CElemCreate(CiRect(0, 0, 200, 200), 1, 1, 0, "root"));
  CElement* box = Make("box", CiRect(100, 100, 110, 110));
  ASSERT_EQ(kErrNone, Add(&root, box, 20));
  CElement* a = Make("a", CiRect(5, 5, 15, 25));
  CElement* b = Make("b", CiRect(20, 30, 40, 35));
  CElement* hidden = Make("h", CiRect(-50, -50, -40, -40), 0);
  ASSERT_EQ(kErrNone, Add(box, a, 20));
  ASSERT_EQ(kErrNone, Add(box, b, 21));
  ASSERT_EQ(kErrNone, Add(box, hidden, 22));
  const C2iVector aInRoot = a->Translate(C2iVector(0, 0), nullptr);
  // The box grows around a and b only, top 5, left 5, bottom 40, right 35 in its own terms, so it
  // moves to 105,105,140,135, and a still maps to the same point in the root.
  EXPECT_EQ(kErrNone, box->ResizeAroundDe(0, 1, 0, 0, 0, 0, C2iVector(0, 0), C2iVector(0, 0)));
  EXPECT_EQ(CiRect(105, 105, 140, 135), box->Location());
  EXPECT_EQ(aInRoot, a->Translate(C2iVector(0, 0), nullptr));
  // With no child contributing the area and origin stay.
  CElement lone(CElemCreate(CiRect(0, 0, 10, 10), 1, 1, 0, "lone"));
  ASSERT_EQ(kErrNone, Add(&lone, Make("x", CiRect(1, 1, 2, 2), 0), 20));
  EXPECT_EQ(kErrNone, lone.ResizeAroundDe(0, 1, 0, 0, 0, 0, C2iVector(0, 0), C2iVector(0, 0)));
  EXPECT_EQ(CiRect(0, 0, 10, 10), lone.Location());
  EXPECT_EQ(C2iVector(0, 0), lone.Origin());
}

}  // namespace
