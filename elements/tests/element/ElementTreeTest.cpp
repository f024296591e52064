// The element object and its tree: creation, registration and notices, priorities, paths and
// links, destruction.
#include <cstring>

#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/tests/element/ElementTestSupport.h"

namespace {

class ElementTreeTest : public ElementTest {
 protected:
  void TearDown() override {
    // LoggingCustom reads these globals in every test, so resetting them here keeps one test's
    // veto from refusing notices in the next.
    gVetoValue = -1;
    gVetoAnswer = 0;
    ElementTest::TearDown();
  }
};

TEST_F(ElementTreeTest, NewElementHasTheDocumentedDefaults) {
  CElement e(CElemCreate(CiRect(1, 2, 3, 4), 0, 0, 0, "e"));
  EXPECT_TRUE(e.IsValid());
  EXPECT_EQ(0x10001ul, e.WantsMask());
  EXPECT_EQ(16, e.RelativePriority());
  EXPECT_EQ(1.0f, e.Scaling().x);
  EXPECT_EQ(1.0f, e.Scaling().y);
  EXPECT_EQ(1, e.BlitterOpt());
  // The six flags are ORed so that one check shows each of them is 0; visible and active are 0
  // because the creation arguments passed 0 for them.
  EXPECT_EQ(0, e.Visible() | e.Active() | e.Blitter() | e.BlitterDirect() | e.HitOnButton() | e.ContainerMode());
  EXPECT_EQ(nullptr, e.Parent());
  EXPECT_EQ(nullptr, e.Descendency());
  EXPECT_EQ(CiRect(1, 2, 3, 4), e.Location());
}

TEST_F(ElementTreeTest, RemovingTheLastChildLeavesNoDescendency) {
  CElement parent(CElemCreate(CiRect(0, 0, 50, 50), 1, 1, 0, "p"));
  CElement* child = Make("c");
  ASSERT_EQ(kErrNone, Add(&parent, child, 20));
  EXPECT_EQ(&parent, child->Parent());
  ASSERT_EQ(kErrNone, parent.DestroyDescendent(child, 1, 0));
  EXPECT_EQ(nullptr, parent.Descendency());
  // An element is not its own descendent, so the pointer form answers kErrNotFound, while the name
  // form below answers kErrNone for a name that is no longer there.
  EXPECT_EQ(kErrNotFound, parent.DestroyDescendent(&parent, 0, 0));
  EXPECT_EQ(kErrNone, parent.DestroyDescendentByName("c", 1, 0));
}

TEST_F(ElementTreeTest, ReparentingMovesTheChildAndASecondParentIsRefused) {
  CElement a(CElemCreate(CiRect(0, 0, 50, 50), 1, 1, 0, "a"));
  CElement b(CElemCreate(CiRect(0, 0, 50, 50), 1, 1, 0, "b"));
  CElement* child = Make("c");
  ASSERT_EQ(kErrNone, Add(&a, child, 20));
  EXPECT_EQ(kErrUnexpectedStatus, Add(&b, child, 20));
  EXPECT_EQ(&a, child->Parent());
  // With the flags 0 and 1 the child is only detached, not deleted: it has no parent and can join
  // b below.
  ASSERT_EQ(kErrNone, a.DestroyDescendent(child, 0, 1));
  EXPECT_EQ(nullptr, child->Parent());
  ASSERT_EQ(kErrNone, Add(&b, child, 20));
  EXPECT_EQ("c", ChildNames(&b));
  EXPECT_EQ("", ChildNames(&a));
}

TEST_F(ElementTreeTest, RegistrationSendsNoticesAndAVetoLeavesTheElementUnowned) {
  CElement parent(CElemCreate(CiRect(0, 0, 50, 50), 1, 1, 0, "p"));
  CElement* child = Make("c");
  child->SetCustomProcedure(LoggingCustom);
  ASSERT_EQ(kErrNone, Add(&parent, child, 20));
  EXPECT_EQ("c:0 c:1", log.Joined());

  CElement* refusing = Make("r");
  refusing->SetCustomProcedure(LoggingCustom);
  gVetoValue = 0;
  gVetoAnswer = 77;
  // Vetoing notice 0 stops registration at its first notice: Add answers the veto value 77 and
  // leaves r with no parent, no host and no row in p's table.
  EXPECT_EQ(77, Add(&parent, refusing, 30));
  EXPECT_EQ(nullptr, refusing->Parent());
  EXPECT_EQ(nullptr, refusing->Host());
  EXPECT_EQ("c", ChildNames(&parent));
  // Unowned, it can join another parent, and only that parent deletes it.
  gVetoValue = -1;
  CElement other(CElemCreate(CiRect(0, 0, 50, 50), 1, 1, 0, "o"));
  EXPECT_EQ(kErrNone, Add(&other, refusing, 30));
}

TEST_F(ElementTreeTest, DestructionDeletesChildrenHighestPriorityFirstEvenAfterAVeto) {
  CElement* parent = Make("p", CiRect(0, 0, 50, 50));
  const char* names[] = {"low", "high", "mid"};
  const long priorities[] = {1, 50, 20};
  for (int i = 0; i < 3; ++i) {
    CElement* c = Make(names[i]);
    c->SetCustomProcedure(LoggingCustom);
    ASSERT_EQ(kErrNone, Add(parent, c, priorities[i]));
  }
  // Clearing drops notices 0 and 1 from the three additions, so only the notices sent during
  // destruction are compared.
  log.lines.clear();
  gVetoValue = 2;  // every child refuses to be unregistered
  gVetoAnswer = 5;
  delete parent;
  // Children go by priority 50, 20, 1, and each gets notices 2, 6 and 3; the answer 5 to notice 2
  // stops neither the later notices nor the next child.
  EXPECT_EQ("high:2 high:6 high:3 mid:2 mid:6 mid:3 low:2 low:6 low:3", log.Joined());
}

TEST_F(ElementTreeTest, PrioritiesFollowTheirFloorsAndCeilings) {
  // Siblings are added in order, with the element under test first: an only child at 16 moves up
  // to 17, lowest among {40, 17} gives 16, and {40, 16} is refused and keeps 40 because 16 is the
  // floor.
  struct Case {
    const char* what;
    std::vector<long> siblings;  // the element itself is the first
    bool highest;
    long status;
    long priority;  // the element's priority afterwards
  } cases[] = {
      {"only child bumps itself", {16}, true, 0, 17},
      {"no positive priority", {0, -5}, true, kErrInvalidParameter, 0},
      {"ceiling reached", {1, 0x7FFFFFEE}, true, kErrInvalidParameter, 1},
      {"lowest above the floor", {40, 17}, false, 0, 16},
      {"lowest at the floor", {40, 16}, false, kErrInvalidParameter, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CElement parent(CElemCreate(CiRect(0, 0, 50, 50), 1, 1, 0, "p"));
    CElement* self = nullptr;
    for (size_t i = 0; i < c.siblings.size(); ++i) {
      CElement* e = Make(i == 0 ? "self" : "sib");
      if (i == 0) self = e;
      ASSERT_EQ(kErrNone, Add(&parent, e, c.siblings[i]));
    }
    EXPECT_EQ(c.status, c.highest ? self->SetHighestPriority(0) : self->SetLowestPriority(0));
    long p = -1;
    EXPECT_EQ(kErrNone, self->Priority(p));
    EXPECT_EQ(c.priority, p);
  }
  CElement orphan{CElemCreate()};
  long p;
  EXPECT_EQ(kErrUnexpectedStatus, orphan.Priority(p));
  EXPECT_EQ(kErrUnexpectedStatus, orphan.SetHighestPriority(0));
}

TEST_F(ElementTreeTest, StatesAndVisibilityNotifyOnlyOnChangeAndAVetoKeepsTheState) {
  CElement e(CElemCreate(CiRect(0, 0, 5, 5), 0, 0, 0, "e"));
  e.SetCustomProcedure(LoggingCustom);
  // Setting state 0 to the value it already has, and hiding an element that is already hidden,
  // send no notice.
  EXPECT_EQ(0, e.SetState0(0, 0));
  EXPECT_EQ(kErrNone, e.Hide(0));
  EXPECT_EQ("", log.Joined());
  EXPECT_EQ(kErrNone, e.Show(0));
  EXPECT_EQ(kErrNone, e.Show(0));
  gVetoValue = 9;
  gVetoAnswer = 3;
  EXPECT_EQ(3, e.SetState0(-4, 0));
  EXPECT_EQ(0, e.State0());
  gVetoValue = -1;
  EXPECT_EQ(0, e.SetState0(-4, 0));
  EXPECT_EQ(-4, e.State0());
  // The first Show logs 5 and the second logs nothing; both state changes log 9, because the
  // vetoed change was still announced before it was refused.
  EXPECT_EQ("e:5 e:9 e:9", log.Joined());
}

// root { a { a1, a2 }, b }
class ElementPathTest : public ElementTreeTest {
 protected:
  void SetUp() override {
    ElementTreeTest::SetUp();
    root = Make("root", CiRect(0, 0, 100, 100));
    a = Make("a");
    b = Make("b");
    a1 = Make("a1");
    ASSERT_EQ(kErrNone, Add(root, a, 20));
    ASSERT_EQ(kErrNone, Add(root, b, 21));
    ASSERT_EQ(kErrNone, Add(a, a1, 20));
    // a2 has no field of its own; it is reached only by path and goes away with the tree when
    // TearDown deletes root.
    ASSERT_EQ(kErrNone, Add(a, Make("a2"), 21));
  }
  void TearDown() override {
    delete root;
    ElementTreeTest::TearDown();
  }

 public:
  CElement *root, *a, *b, *a1;
};

TEST_F(ElementPathTest, PathsFindElementsOrAnswerTheirStatus) {
  // A 31-character name is still looked up and simply not found, while a 32-character name is
  // refused as too long.
  const std::string name31(31, 'n'), name32(32, 'n');
  // A path starts at the element itself, a leading "@" jumps to the top of the tree and each
  // leading "|" climbs one parent before names step down: from a1, "||" climbs through a to root.
  struct Case {
    CElement* ElementPathTest::*from;
    std::string path;
    // From root, which has children, the missing "x" answers kErrUnexpectedType, but "a1" from b,
    // which has none, answers kErrNotFound.
    long status;
    const char* found;
  } cases[] = {
      {&ElementPathTest::a, "", 0, "a"},
      {&ElementPathTest::a1, "@", 0, "root"},
      {&ElementPathTest::a1, "@|b", 0, "b"},
      {&ElementPathTest::a, "|b", 0, "b"},
      {&ElementPathTest::a1, "||", 0, "root"},
      {&ElementPathTest::root, "a|a2", 0, "a2"},
      {&ElementPathTest::root, "x", kErrUnexpectedType, nullptr},
      {&ElementPathTest::root, "a||", kErrNotFound, nullptr},
      {&ElementPathTest::root, "|", kErrNotFound, nullptr},
      {&ElementPathTest::b, "a1", kErrNotFound, nullptr},
      {&ElementPathTest::root, name31, kErrUnexpectedType, nullptr},
      {&ElementPathTest::root, name32, kErrTooManyEntries, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // found starts as a non-null junk value, so the checks prove that a failed search writes
    // nullptr.
    CElement* found = reinterpret_cast<CElement*>(1);
    EXPECT_EQ(c.status, (this->*c.from)->FindByPathName(c.path.c_str(), found));
    if (c.found) {
      ASSERT_NE(nullptr, found);
      EXPECT_STREQ(c.found, found->Name());
    } else {
      EXPECT_EQ(nullptr, found);
    }
  }
}

TEST_F(ElementPathTest, LinkPathsAreTheShortestAndResolveBack) {
  struct Case {
    CElement* ElementPathTest::*from;
    CElement* ElementPathTest::*to;
    // Each path is the shortest from the linking element: a sibling is one "|" up and then across,
    // and a1 to b climbs two and steps down once.
    const char* path;
  } cases[] = {
      {&ElementPathTest::a, &ElementPathTest::b, "|b"},
      {&ElementPathTest::root, &ElementPathTest::a1, "a|a1"},
      {&ElementPathTest::a1, &ElementPathTest::root, "||"},
      {&ElementPathTest::a1, &ElementPathTest::b, "||b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CElement* from = this->*c.from;
    ASSERT_EQ(kErrNone, from->SetLink(this->*c.to));
    ASSERT_NE(nullptr, from->Link());
    EXPECT_STREQ(c.path, from->Link()->Get());
    // After ResetLinkTarget, the lookup below must reach the same element again from the stored
    // path text.
    from->ResetLinkTarget();
    CElement* target = nullptr;
    EXPECT_EQ(kErrNone, from->LinkTarget(target));
    EXPECT_EQ(this->*c.to, target);
  }
  CElement stranger(CElemCreate(CiRect(0, 0, 5, 5), 1, 1, 0, "s"));
  CElement* strangerChild = Make("sc");
  ASSERT_EQ(kErrNone, Add(&stranger, strangerChild, 20));
  CMemBlock* path = reinterpret_cast<CMemBlock*>(1);
  // Elements in separate trees have no path between them, so the call fails and writes nullptr
  // over the junk value.
  EXPECT_EQ(kErrInvalidParameter, CElement::MakeLinkPath(path, a1, strangerChild));
  EXPECT_EQ(nullptr, path);
  CElement* none = nullptr;
  CCFEntryParms message(1, 2, 0, 0, 0, 0);
  // b has no link, so messaging its target is not an error, and asking for the target gives no
  // element.
  EXPECT_EQ(kErrNone, b->TargetMsg(message));
  EXPECT_EQ(kErrNone, b->LinkTarget(none));
  EXPECT_EQ(nullptr, none);
}

}  // namespace
