// The input walks: order front to back, offer tests, self-only, a target set on entry, and
// handlers that delete or add elements while a walk runs.
#include "core/runtime/status/CorvixStatus.h"
#include "elements/tests/element/ElementTestSupport.h"

namespace {

CElement* gVictim = nullptr;  // what DeletingButton removes

// Logs the element's name and leaves the target alone, so the walk goes on.
long LoggingButton(CElement* element, CElement*&, const C2iVector&, CPlatformData&) {
  gLog->Add(element->Name());
  return 0;
}

// Claims the click by setting the target to itself, which ends the walk after this handler.
long TakingButton(CElement* element, CElement*& target, const C2iVector&, CPlatformData&) {
  gLog->Add(element->Name());
  target = element;
  return 0;
}

// Destroys gVictim through its parent when it still has one, then clears it so later clicks
// destroy nothing more.
long DeletingButton(CElement* element, CElement*&, const C2iVector&, CPlatformData&) {
  gLog->Add(element->Name());
  if (gVictim && gVictim->Parent()) gVictim->Parent()->DestroyDescendent(gVictim, 1, 0);
  gVictim = nullptr;
  return 0;
}

// Adds a fresh element named late under the handler's parent at priority 1000, ahead of every
// other sibling in these tests.
long AddingButton(CElement* element, CElement*&, const C2iVector&, CPlatformData&) {
  gLog->Add(element->Name());
  CElement* late = new CElement(CElemCreate(CiRect(0, 0, 100, 100), 1, 1, 0, "late"));
  late->SetButtonProcedure(LoggingButton);
  element->Parent()->AddDescendent(late, 1000, 0);
  return 0;
}

long LoggingHeartbeat(CElement* element, const C2iVector&) {
  gLog->Add(element->Name());
  return 0;
}

class ElementInputTest : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    root = Make("root", CiRect(0, 0, 100, 100));
    root->SetButtonProcedure(LoggingButton);
  }
  void TearDown() override {
    delete root;
    gVictim = nullptr;
    ElementTest::TearDown();
  }
  CElement* Child(const char* name, long priority, ElementButtonProc proc = LoggingButton) {
    CElement* e = Make(name, CiRect(0, 0, 100, 100));
    e->SetButtonProcedure(proc);
    EXPECT_EQ(kErrNone, Add(root, e, priority));
    return e;
  }
  // Starts with no target and clicks at 50, 50, inside each child, since each covers 0,0,100,100.
  long Click(CElement*& target) {
    target = nullptr;
    CPlatformData event(nullptr, WM_LBUTTONDOWN, 0, 0, 0);
    return root->Button(target, C2iVector(50, 50), event);
  }

  CElement* root;
};

TEST_F(ElementInputTest, WalksGoFrontToBackAroundTheOwnHandler) {
  struct Case {
    const char* what;
    long relative;
    unsigned long selfOnly;
    const char* order;
  } cases[] = {
      {"default relative priority", 16, 0, "p30 p16 root p5"},
      {"relative above all", 100, 0, "root p30 p16 p5"},
      {"self only", 16, kSelfOnlyButton, "root"},
  };
  // With relative priority 16 the root's own handler runs after children of priority 16 or more
  // and before p5; at 100 it runs before all of them; self-only offers the click to the root
  // alone.
  Child("p5", 5);
  Child("p30", 30);
  Child("p16", 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.lines.clear();
    root->SetRelativePriority(c.relative, 0);
    root->SetWanted(kSelfOnlyButton, c.selfOnly != 0);
    CElement* target;
    EXPECT_EQ(kErrNone, Click(target));
    EXPECT_EQ(c.order, log.Joined());
  }
}

TEST_F(ElementInputTest, OfferTestsFollowTheFlags) {
  CElement e(CElemCreate(CiRect(10, 10, 20, 20), 1, 1, 0, "e"));
  CPlatformData event(nullptr, WM_LBUTTONDOWN, 0, 0, 0);
  CCFEntryParms message;
  // 9 is neither result, so each call shows that it writes hit.
  unsigned char hit = 9;
  e.ProButton(hit, C2iVector(19, 19), event);
  EXPECT_EQ(1, hit);
  e.ProButton(hit, C2iVector(20, 15), event);
  EXPECT_EQ(0, hit);
  e.SetHitOnButton(1);  // no procedure: every point
  e.ProButton(hit, C2iVector(500, 500), event);
  EXPECT_EQ(1, hit);
  e.SetButtonProcedure(LoggingButton);
  // With a procedure set, hit-on-button no longer reaches the far point.
  e.ProButton(hit, C2iVector(500, 500), event);
  EXPECT_EQ(0, hit);
  e.SetPhDelta(C2iVector(-5, -5), C2iVector(0, 0), 0);
  e.SetPhysicalHits(1);
  // The physical location now starts at 5, 5, and physical hits test against it.
  e.ProButton(hit, C2iVector(6, 6), event);
  EXPECT_EQ(1, hit);
  e.SetWanted(kWantsKey | kWantsHeartbeat | kWantsCustom, 1);
  e.Hide(0);
  // Hidden, the element is not offered buttons, keys or heartbeats; custom messages still hit, and
  // heartbeats return once invisible beats are on.
  e.ProButton(hit, C2iVector(15, 15), event);
  EXPECT_EQ(0, hit);
  e.ProKey(hit, event);
  EXPECT_EQ(0, hit);
  e.ProHeartbeat(hit, C2iVector(0, 0));
  EXPECT_EQ(0, hit);
  e.SetInvisibleBeats(1);
  e.ProHeartbeat(hit, C2iVector(0, 0));
  EXPECT_EQ(1, hit);
  e.ProCustom(hit, C2iVector(0, 0), message);
  EXPECT_EQ(1, hit);
}

TEST_F(ElementInputTest, TheFirstTargetEndsTheWalkAndATargetOnEntryOffersNothing) {
  Child("p5", 5);
  CElement* taker = Child("p20", 20, TakingButton);
  Child("p30", 30);
  CElement* target;
  // p30 only logs; p20 takes the click, so p5 and the root are not offered.
  EXPECT_EQ(kErrNone, Click(target));
  EXPECT_EQ(taker, target);
  EXPECT_EQ("p30 p20", log.Joined());

  log.lines.clear();
  CPlatformData event(nullptr, WM_LBUTTONDOWN, 0, 0, 0);
  target = taker;
  // With a target already set, the root offers the click to no one, but a childless leaf still
  // runs its own handler.
  EXPECT_EQ(kErrNone, root->Button(target, C2iVector(50, 50), event));
  EXPECT_EQ("", log.Joined());
  CElement leaf(CElemCreate(CiRect(0, 0, 5, 5), 1, 1, 0, "leaf"));
  leaf.SetButtonProcedure(LoggingButton);
  EXPECT_EQ(kErrNone, leaf.Button(target, C2iVector(1, 1), event));
  EXPECT_EQ("leaf", log.Joined());
}

TEST_F(ElementInputTest, HeartbeatsReachEveryWantingElementUntilAStatus) {
  CElement* a = Child("a", 20);
  CElement* b = Child("b", 10);
  for (CElement* e : {root, a, b}) {
    e->SetWanted(kWantsHeartbeat, 1);
    e->SetHeartbeatProcedure(LoggingHeartbeat);
  }
  b->Hide(0);
  // b is hidden and skipped; a, at priority 20, comes before the root's own handler.
  EXPECT_EQ(kErrNone, root->Heartbeat(C2iVector(0, 0)));
  EXPECT_EQ("a root", log.Joined());
}

TEST_F(ElementInputTest, HandlersThatDeleteOrAddElementsNeverMisleadTheWalk) {
  CElement* low = Child("low", 5);
  Child("deleter", 30, DeletingButton);
  gVictim = low;  // behind the root, not yet offered when the deleter runs
  CElement* target;
  EXPECT_EQ(kErrNone, Click(target));
  // low sits behind the root and is destroyed before its turn; the walk goes on to the root
  // without reaching it.
  EXPECT_EQ("deleter root", log.Joined());

  log.lines.clear();
  CElement* self = Child("self", 40, DeletingButton);
  gVictim = self;  // deletes itself
  // The handler that destroys itself is followed by the rest of the walk.
  EXPECT_EQ(kErrNone, Click(target));
  EXPECT_EQ("self deleter root", log.Joined());

  log.lines.clear();
  Child("adder", 50, AddingButton);
  EXPECT_EQ(kErrNone, Click(target));
  // The element added during the walk is not offered in that walk; the next click offers it first.
  EXPECT_EQ("adder deleter root", log.Joined());
  log.lines.clear();
  EXPECT_EQ(kErrNone, Click(target));
  EXPECT_EQ("late adder deleter root", log.Joined().substr(0, 23));
}

}  // namespace
