// Parameter and behaviour elements: stored and procedure-bound values, bounded texts, the order
// of terminate and setup around a set-up from records, and the one-time behaviour procedure.
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElRegistry.h"
#include "elements/kinds/BehaviourElement.h"
#include "elements/tests/kinds/KindTestSupport.h"

namespace {

// Collects the names of the bound setup and terminate procedures in the order they run; SetUp
// clears it, so each test compares the whole string from empty.
std::string gCalls;

// Bound as the real getter, it reports 7.5 where 2.5 is stored; the test expects 7.5, so a bound
// getter takes the place of the storage.
long ProcGetR(CPaElement*, float& value) {
  value = 7.5f;
  return 0;
}
// An integer setter that stores nothing; after it is bound, DynSetI(9) is expected to leave the
// stored 5 as it was.
long ProcSetI(CPaElement*, long) { return 0; }
// Writes an 18-character text; read through a 5-byte buffer, it is expected to come back as
// "from", its first four characters.
long ProcGetT(CPaElement*, char* text) {
  std::strcpy(text, "from the procedure");
  return 0;
}
long ProcSetup(CPaElement*) {
  gCalls += "setup ";
  return 0;
}
long ProcTerminate(CPaElement*) {
  gCalls += "terminate ";
  return 0;
}
// A terminate that reports 24; SetupFromRes is expected to answer kErrCancelled rather than pass
// the 24 on.
long ProcFailingTerminate(CPaElement*) { return 24; }
// Returns 0 where ProcOtherButton returns 1, so the two are distinct and the test can tell which
// one was installed.
long ProcButton(CSeElement*, CElement*&, const C2iVector&, CPlatformData&) { return 0; }
long ProcOtherButton(CSeElement*, CElement*&, const C2iVector&, CPlatformData&) { return 1; }

class ParamElementTest : public KindFixture {
 protected:
  // Clears the call log only after the base set-up has run.
  void SetUp() override {
    KindFixture::SetUp();
    gCalls.clear();
  }
};

TEST_F(ParamElementTest, ValuesWithAndWithoutProcedures) {
  CPaElement element(CElemCreate(CiRect(0, 0, 4, 4)));
  float r = 0;
  long i = 0;
  char text[CPaElement::kTextSize];
  EXPECT_EQ(kErrNone, element.DynSetR(2.5f));
  EXPECT_EQ(kErrNone, element.DynGetR(r));
  EXPECT_EQ(2.5f, r);
  EXPECT_EQ(kErrNone, element.DynSetI(5));
  EXPECT_EQ(kErrNone, element.DynGetI(i));
  EXPECT_EQ(5, i);
  EXPECT_EQ(kErrNone, element.DynSetT(const_cast<char*>("five")));
  EXPECT_EQ(kErrNone, element.DynGetT(text));
  EXPECT_STREQ("five", text);

  element.SetDynGetR(ProcGetR);
  element.SetDynSetI(ProcSetI);
  element.SetDynGetT(ProcGetT);
  EXPECT_EQ(kErrNone, element.DynGetR(r));
  EXPECT_EQ(7.5f, r) << "the procedure wins over the stored value";
  EXPECT_EQ(kErrNone, element.DynSetI(9));
  // GetIParm reads the storage and not the bound setter, which is why the 5 from before the
  // binding is still there.
  EXPECT_EQ(kErrNone, element.GetIParm(i));
  EXPECT_EQ(5, i) << "a bound procedure replaces the storage";
  char small[5];
  // A 5-byte limit leaves room for 4 characters and the terminator.
  EXPECT_EQ(kErrNone, element.DynGetT(small, sizeof(small)));
  EXPECT_STREQ("from", small);
}

TEST_F(ParamElementTest, TextsAreCutTo63Characters) {
  CPaElement element(CElemCreate(CiRect(0, 0, 4, 4)));
  const std::string longText(100, 'x');
  EXPECT_EQ(kErrNone, element.SetTParm(const_cast<char*>(longText.c_str())));
  // Filled with '#' past kTextSize, so a missing terminator or a copy longer than 63 characters
  // would show up in strlen.
  char text[CPaElement::kTextSize + 8];
  std::memset(text, '#', sizeof(text));
  EXPECT_EQ(kErrNone, element.GetTParm(text, sizeof(text)));
  EXPECT_EQ(63u, std::strlen(text));
  // With a limit of 3, two characters fit before the terminator: "xx".
  char tiny[3];
  EXPECT_EQ(kErrNone, element.GetTParm(tiny, sizeof(tiny)));
  EXPECT_STREQ("xx", tiny);
}

// Record 1 is complete, record 2 has no 'pael' record and record 3's 'pael' record is one byte
// short, which covers the three outcomes of SetupFromRes.
TEST_F(ParamElementTest, SetupRunsTerminateFirstAndSetupAfterTheValues) {
  CResourceEnv* env = Open("pael.res");
  std::string pael = KindRecord("pael", 180);
  // From offset 96: a real, the integer -3 as its 32-bit two's complement, a 64-byte text, Data0
  // 11, Data1 12 and flags 0; 96+4+4+64+4+4+4 fills the 180 bytes exactly.
  Patch(pael, 96, CBeBytes().F32(1.25f).U32((unsigned long)-3).Text("label", 64).U32(11).U32(12).U32(0));
  ASSERT_TRUE(Put(env, "elem", 1, "", ElemRecord(CiRect(0, 0, 4, 4))));
  ASSERT_TRUE(Put(env, "pael", 1, "", pael));
  ASSERT_TRUE(Put(env, "elem", 2, "", ElemRecord(CiRect(0, 0, 4, 4))));
  ASSERT_TRUE(Put(env, "elem", 3, "", ElemRecord(CiRect(0, 0, 4, 4))));
  ASSERT_TRUE(Put(env, "pael", 3, "", pael.substr(0, 179)));

  CPaElement element(CElemCreate(CiRect(0, 0, 4, 4)));
  element.SetDynSetup(ProcSetup);
  element.SetDynTerminate(ProcTerminate);
  ASSERT_EQ(kErrNone, element.SetupFromRes(*env, 1, nullptr));
  // The bound terminate runs first, then the values are read and the bound setup runs, even with
  // flags 0.
  EXPECT_EQ("terminate setup ", gCalls) << "flags 0 still run the bound setup";
  float r = 0;
  long i = 0;
  char text[CPaElement::kTextSize];
  element.GetRParm(r);
  element.GetIParm(i);
  element.GetTParm(text);
  EXPECT_EQ(1.25f, r);
  EXPECT_EQ(-3, i);
  EXPECT_STREQ("label", text);
  EXPECT_EQ(11, element.Data0());
  EXPECT_EQ(12, element.Data1());

  gCalls.clear();
  EXPECT_EQ(kErrNone, element.SetupFromRes(*env, 2, nullptr));
  EXPECT_EQ("terminate ", gCalls) << "without a record nothing is set up";
  // The 179-byte record is refused with kErrInvalidFormat.
  EXPECT_EQ(kErrInvalidFormat, element.SetupFromRes(*env, 3, nullptr));
  element.SetDynTerminate(ProcFailingTerminate);
  // Any non-zero status from terminate stops the set-up and becomes kErrCancelled.
  EXPECT_EQ(kErrCancelled, element.SetupFromRes(*env, 1, nullptr));
  element.SetDynTerminate(nullptr);
}

// Installing a behaviour is expected to set the identity to 'none', clear the self-only-button
// wish and cause one invalidation that reaches the root.
TEST_F(ParamElementTest, BehaviourProcedureIsInstalledOnce) {
  CKindRoot root(CiRect(0, 0, 50, 50));
  CSeElement* element = new CSeElement(CElemCreate(CiRect(0, 0, 10, 10), 1, 1));
  ASSERT_EQ(kErrNone, root.AddDescendent(element, 16));
  element->SetWanted(kSelfOnlyButton, 1);
  EXPECT_EQ(kErrNone, element->SetSeBehavior(ProcButton, 1));
  EXPECT_EQ(long('none'), element->SeBehavior());
  EXPECT_EQ(ProcButton, element->TButton());
  EXPECT_FALSE(element->Wanted(kSelfOnlyButton));
  EXPECT_EQ(1u, root.repaints.size());
  // A second install with another procedure is accepted but leaves the first procedure in place.
  EXPECT_EQ(kErrNone, element->SetSeBehavior(ProcOtherButton, 1));
  EXPECT_EQ(ProcButton, element->TButton());
  EXPECT_EQ(long('seel'), element->Identity());
  EXPECT_EQ(long('seel'), element->Category());
}

TEST_F(ParamElementTest, BehaviourRecords) {
  CResourceEnv* env = Open("seel.res");
  // Only id 1, with exactly 100 bytes and version "0100", builds from a 'seel' record; 99 or 101
  // bytes or another version fail with 2; id 5 has no 'seel' record, yet an element is still
  // built.
  const struct {
    long id;
    size_t size;
    const char* version;
    long status;
  } cases[] = {{1, 100, "0100", 0}, {2, 99, "0100", 2}, {3, 101, "0100", 2}, {4, 100, "0200", 2}, {5, 0, "", 0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Put(env, "elem", c.id, "", ElemRecord(CiRect(0, 0, 4, 4))));
    if (c.size) {
      std::string seel = KindRecord("seel", c.size);
      // Overwrites the version that KindRecord wrote at offset 4.
      Patch(seel, 4, CBeBytes().Text(c.version, 4));
      ASSERT_TRUE(Put(env, "seel", c.id, "", seel));
    }
    CSeElement* element = nullptr;
    EXPECT_EQ(c.status, CSeElement::CreateFromRes(element, *env, c.id)) << c.id;
    // An element comes back exactly when the status is zero; deleting the null pointer of a failed
    // case does nothing.
    EXPECT_EQ(c.status != 0, element == nullptr) << c.id;
    delete element;
  }
}

// Initialize is expected to register both kinds by the address of their type strings, and
// RegistryP to build only the kind its request names.
TEST_F(ParamElementTest, KindsAreStartedAndBuiltThroughTheRegistry) {
  ASSERT_EQ(kErrNone, CCorvixUI::Initialize());
  for (const char* type : {kCPaElementResType, kCSeElementResType})
    EXPECT_TRUE(CCorvixUI::ElRegistry().IsERCFSubscriber(reinterpret_cast<intptr_t>(type))) << type;
  CResourceEnv* env = Open("reg.res");
  ASSERT_TRUE(Put(env, "elem", 4, "", ElemRecord(CiRect(0, 0, 4, 4))));
  // A request for kind "seel" with id 4, for which only the 'elem' record exists; RegistryP writes
  // result and element into it.
  CConstructR request = {env, "seel", 4, nullptr, 0, nullptr, nullptr, -1};
  // The message carries the request's address as an intptr_t.
  CCFEntryParms message(0, 0, reinterpret_cast<intptr_t>(&request), 0, 0, 0);
  // 1 means the request was handled; for another kind's request the answer is 0.
  EXPECT_EQ(1, CSeElement::RegistryP(0, &message, nullptr));
  EXPECT_EQ(kErrNone, request.result);
  ASSERT_NE(nullptr, request.element);
  EXPECT_EQ(long('seel'), request.element->Identity());
  delete request.element;
  request.kind = "pael";
  EXPECT_EQ(0, CSeElement::RegistryP(0, &message, nullptr)) << "another kind's request";
  CCorvixUI::Terminate();
}

}  // namespace
