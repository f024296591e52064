// Element records from a resource file written by the data program: 'elem' and 'eset' set-up,
// damaged records, the registry, and procedures bound by name from a code fragment.
#include <windows.h>

#include <cstring>

#include "core/runtime/code/Fragment.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElRegistry.h"
#include "elements/tests/TestRecords.h"
#include "elements/tests/element/ElementTestSupport.h"
#include "testsupport/TempFolder.h"

namespace {

class ElementRecordsTest : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    ASSERT_EQ(kErrNone, CCorvixUI::Initialize());
    env = OpenTestRecords();
    ASSERT_TRUE(env->IsValid());
  }
  void TearDown() override {
    appl.SetFragmentSys(nullptr);
    delete env;
    CCorvixUI::Terminate();
    ElementTest::TearDown();
  }

  // The fixture fragment in a folder "code" of a fresh application folder, found through the
  // search path text of the records file.
  void UseFragments() {
    ASSERT_TRUE(CopyTestFragment(folder.Path()));
    appl.SetApplFolder(folder.Path());
    CFragmentSys* system = new CFragmentSys;
    appl.SetFragmentSys(system);
    ASSERT_EQ(kErrNone, system->SetSearchPath(*env, "path"));
  }

  CTestFolder folder;
  CResourceEnv* env = nullptr;
};

TEST_F(ElementRecordsTest, AnElementRecordSetsUpTheElementAndItsChildren) {
  UseFragments();
  CElement* panel = nullptr;
  ASSERT_EQ(kErrNone, CElement::CreateFromRes(panel, *env, 100));
  EXPECT_STREQ("panel", panel->Name());  // empty in the record: the resource's name
  EXPECT_STREQ("cls", panel->Class());
  EXPECT_STREQ("grp", panel->Group());
  EXPECT_EQ(-4, panel->UserData3());
  EXPECT_EQ(CiRect(10, 20, 110, 220), panel->Location());
  EXPECT_EQ(40, panel->RelativePriority());
  EXPECT_EQ(0x10033ul, panel->WantsMask());
  EXPECT_EQ(-2, panel->State1());
  EXPECT_EQ(1, panel->Visible());
  EXPECT_EQ(1, panel->Active());
  long id = 0;
  EXPECT_EQ(kErrNone, panel->LastSetupId(id));
  EXPECT_EQ(100, id);
  // The set stops at the kind that nobody knows: two children of three entries before it.
  EXPECT_EQ("button label", ChildNames(panel));
  CElement* button = nullptr;
  ASSERT_EQ(kErrNone, panel->FindByPathName("button", button));
  long priority = 0;
  EXPECT_EQ(kErrNone, button->Priority(priority));
  EXPECT_EQ(20, priority);
  EXPECT_EQ(1, button->HitOnButton());
  EXPECT_NE(nullptr, button->ButtonProcedure());
  EXPECT_EQ(nullptr, button->KeyProcedure());
  EXPECT_NE(nullptr, button->PointerProcedure());
  // The bound procedure takes a press.
  CElement* target = nullptr;
  CPlatformData event(nullptr, WM_LBUTTONDOWN, 0, 0, 0);
  EXPECT_EQ(kErrNone, panel->Button(target, C2iVector(5, 5), event));
  EXPECT_EQ(button, target);
  EXPECT_EQ(1, button->UserData3());
  delete panel;
}

TEST_F(ElementRecordsTest, SymbolTablesBindClearAndStopAtTheSeventhEntry) {
  UseFragments();
  CElement e{CElemCreate()};
  e.SetButtonProcedure(reinterpret_cast<ElementButtonProc>(1));
  EXPECT_EQ(kErrNone, e.LinkSymbolReferenceTable(*env, 301, nullptr));  // the symbol "NULL" clears
  EXPECT_EQ(nullptr, e.ButtonProcedure());
  EXPECT_EQ(kErrNone, e.LinkSymbolReferenceTable(*env, "eight"));  // entries 3 and 7 are never read
  EXPECT_NE(nullptr, e.HeartbeatProcedure());
  appl.SetFragmentSys(nullptr);
  EXPECT_EQ(kErrNoFragmentSystem, e.LinkSymbolReferenceTable(*env, 301, nullptr));
}

TEST_F(ElementRecordsTest, DamagedRecordsAreRefusedAndSetsBuildAsTheirFlagsSay) {
  struct Case {
    long id;
    long status;
  } damaged[] = {{110, kErrInvalidFormat}, {111, kErrInvalidFormat}, {112, kErrInvalidFormat},
                 {106, kErrInvalidFormat}, {999, kErrNotFound}};
  for (const Case& c : damaged) {
    SCOPED_TRACE(c.id);
    CElement* e = reinterpret_cast<CElement*>(1);
    EXPECT_EQ(c.status, CElement::CreateFromRes(e, *env, c.id));
    EXPECT_EQ(nullptr, e);
  }
  CElement* empty = nullptr;
  ASSERT_EQ(kErrNone, CElement::CreateFromRes(empty, *env, 105));
  EXPECT_EQ(nullptr, empty->Descendency());
  delete empty;
  // The deferred set is built only on request, again from the same record.
  CElement* deferred = nullptr;
  ASSERT_EQ(kErrNone, CElement::CreateFromRes(deferred, *env, "deferred"));
  EXPECT_EQ(nullptr, deferred->Descendency());
  appl.SetFragmentSys(nullptr);
  UseFragments();
  EXPECT_EQ(kErrNone, deferred->ConstructDescendents(0, 1));
  EXPECT_EQ("button label", ChildNames(deferred));
  EXPECT_EQ(kErrNone, deferred->ConstructDescendents(1, 1));
  EXPECT_EQ("button label", ChildNames(deferred));
  delete deferred;
}

// Elements that count themselves, made for the 'elem' entries of a set in place of the base kind
// for as long as the scope lasts.
int liveCounted = 0, madeCounted = 0;

class CCountedElement : public CElement {
 public:
  CCountedElement() : CElement(CElemCreate()) {
    ++liveCounted;
    ++madeCounted;
  }
  ~CCountedElement() override { --liveCounted; }
};

long CountedRegistryP(intptr_t, const CCFEntryParms* message, CCFEntryData*) {
  CConstructR* request = reinterpret_cast<CConstructR*>(message->Par0());
  if (message->Class() || message->Value() || std::strncmp(request->kind, kCElementResType, 15) != 0) return 0;
  request->element = new CCountedElement;
  return 1;
}

struct CCountedKind {
  CCountedKind() {
    liveCounted = madeCounted = 0;
    CElement::Terminate();
    CCorvixUI::ElRegistry().SubscribeToERCF(kIdentity, CountedRegistryP);
  }
  ~CCountedKind() {
    CCorvixUI::ElRegistry().RemoveFromERCF(kIdentity);
    CElement::Initialize();
  }
  static const intptr_t kIdentity = 1;
};

// A set built for no parent would leave its elements to nobody: the first one is deleted and the
// build ends with 16. With a parent, every element it made is the parent's.
TEST_F(ElementRecordsTest, ASetBuiltForNoParentKeepsNothing) {
  CCountedKind counted;
  EXPECT_EQ(kErrInvalidParameter, CCorvixUI::ElRegistry().ConstructFromRes(nullptr, *env, 200, nullptr));
  EXPECT_EQ(1, madeCounted);
  EXPECT_EQ(0, liveCounted);
  CElement* parent = Make("parent");
  EXPECT_EQ(0, CCorvixUI::ElRegistry().ConstructFromRes(parent, *env, "children"));
  EXPECT_EQ(3, madeCounted);  // two entries before the kind nobody knows
  EXPECT_EQ(2, liveCounted);
  delete parent;
  EXPECT_EQ(0, liveCounted);
}

TEST_F(ElementRecordsTest, TheRegistryIsCountedAndTheFirstKindAnswers) {
  EXPECT_EQ(1ul, CCorvixUI::InitCount());
  ASSERT_EQ(kErrNone, CCorvixUI::Initialize());
  EXPECT_EQ(1, CCorvixUI::Terminate());
  EXPECT_EQ(1, CCorvixUI::IsReady());
  EXPECT_EQ(1, CCorvixUI::ElRegistry().IsERCFSubscriber(reinterpret_cast<intptr_t>(kCElementResType)));
  EXPECT_EQ(0, CCorvixUI::ElRegistry().RemoveFromERCF(12345));
}

}  // namespace
