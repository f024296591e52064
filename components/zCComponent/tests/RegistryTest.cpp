/*
 * Tests of the component class registry and of zCCompList. The Registry tests cover duplicate
 * entries, the 500-entry limit, scans, broadcast and targeted messages, nested start and end,
 * lookups by name, creation, single-instance classes and entries added by a loaded Windows module.
 * Their fixture clears Recorder and checks at the end that the registry holds as many entries as
 * at the start. Recorder is a class procedure that logs every message and answers from answerTo,
 * which lets a test steer the start and end messages. The CompList tests check that each list
 * entry holds one user of its component.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "TestComponents.h"
#include "components/zCComponent/zCCompList.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {

// Records the messages that reach it and answers what the test sets per code.
struct Recorder {
  static std::vector<zCCompMsg> seen;
  static long answerTo[4];  // answers to 'init', 'poit', 'prit', 'term'
  static long Proc(const zCCompMsg& message, char*&) {
    seen.push_back(message);
    switch (message.msgCode) {
      case kMsgInit: return answerTo[0];
      case kMsgPostInit: return answerTo[1];
      case kMsgPreTerm: return answerTo[2];
      case kMsgTerm: return answerTo[3];
      // Echoes the ping's data, so the caller can tell Recorder's answer from another procedure's.
      case 'ping': return static_cast<long>(message.msgData);
      default: return 0;
    }
  }
  static std::vector<zEMessage> Codes(zEClass cls) {
    std::vector<zEMessage> codes;
    for (const zCCompMsg& m : seen)
      if (m.msgClass == cls) codes.push_back(m.msgCode);
    return codes;
  }
};
std::vector<zCCompMsg> Recorder::seen;
long Recorder::answerTo[4];

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::seen.clear();
    for (long& answer : Recorder::answerTo) answer = 0;
    baseCount = zCComponent::RegistryCount();
  }
  void TearDown() override { EXPECT_EQ(baseCount, zCComponent::RegistryCount()); }
  unsigned long baseCount = 0;
};

long AnswerFive(const zCCompMsg& message, char*&) { return message.msgCode == 'ping' ? 5 : 0; }

TEST_F(Registry, DuplicateClassesCountUpAndUnregisteringTakesTheFirst) {
  ScopedClass first('rec1', 1, Recorder::Proc);
  ScopedClass second('rec1', 1, AnswerFive);
  EXPECT_EQ(1ul, first.index);
  // The index counts registrations of the same class and type: the first is 1, the duplicate is 2.
  EXPECT_EQ(2ul, second.index);

  char* slot = nullptr;
  zCCompMsg ping('ping', 'rec1', 1, 9);
  EXPECT_EQ(9, zCComponent::SendMessageToTarget(ping, slot));  // the first non-zero answer wins
  // Without a procedure argument the first matching entry is removed, leaving AnswerFive to answer
  // 5.
  ASSERT_EQ(kErrNone, zCComponent::UnregisterClassA('rec1', 1));
  EXPECT_EQ(5, zCComponent::SendMessageToTarget(ping, slot));
  // This new Recorder entry is the one that first's destructor later removes, since that
  // destructor unregisters by class, type and procedure.
  ASSERT_EQ(kErrNone, zCComponent::RegisterClassA({'rec1', 1, Recorder::Proc, 0}, nullptr));
  EXPECT_EQ(kErrNotFound, zCComponent::UnregisterClassA('rec1', 2));
}

TEST_F(Registry, IsFullAtFiveHundredEntriesAndRefusesUnregisteringDuringAScan) {
  std::vector<long> types;
  long status = 0;
  for (long type = 0; status == 0; ++type) {
    status = zCComponent::RegisterClassA({'full', type, nullptr, 0}, nullptr);
    if (status == 0) types.push_back(type);
  }
  // The loop registers until it is refused; how many types fit depends on baseCount, but the total
  // stops at 500.
  EXPECT_EQ(kErrOutOfMemory, status);
  EXPECT_EQ(500ul, zCComponent::RegistryCount());

  unsigned long iterator;
  ASSERT_NE(nullptr, zCComponent::RegBeginScan(iterator));
  // While a scan is open an entry cannot be removed; after RegEndScan the same call succeeds.
  EXPECT_EQ(kErrNotFound, zCComponent::UnregisterClassA('full', types.back()));
  zCComponent::RegEndScan(iterator);

  ASSERT_EQ(kErrNone, zCComponent::UnregisterClassA('full', types.back()));
  EXPECT_EQ(kErrNone, zCComponent::RegisterClassA({'full', types.back(), nullptr, 0}, nullptr));
  for (long type : types) EXPECT_EQ(kErrNone, zCComponent::UnregisterClassA('full', type));
}

long registeredDuringSend = 0;
long RegistersAnother(const zCCompMsg& message, char*&) {
  if (message.msgCode == 'ping' && !registeredDuringSend)
    registeredDuringSend = zCComponent::RegisterClassA({'late', 0, AnswerFive, 0}, nullptr) == 0;
  return 0;
}

TEST_F(Registry, SendsReachEntriesRegisteredDuringTheSendAndSkipEntriesWithoutProcedure) {
  ScopedClass bare('bare', 0, nullptr);
  ScopedClass adder('addr', 0, RegistersAnother);
  char* slot = nullptr;
  // 'bare' has no procedure and is skipped; the answer 5 comes from 'late', which was added during
  // this same send.
  EXPECT_EQ(5, zCComponent::SendMessageA(zCCompMsg('ping'), slot));
  EXPECT_EQ(kErrNone, zCComponent::UnregisterClassA('late', 0));
}

TEST_F(Registry, PrePostSendStopsAtTheFirstRefusalAndStartsNest) {
  ScopedClass a('reca', 0, Recorder::Proc);
  ScopedClass b('recb', 0, Recorder::Proc);

  ASSERT_EQ(kErrNone, zCComponent::Initialize());
  EXPECT_EQ(kErrNone, zCComponent::Initialize());
  // The second Initialize only counts up, so 'reca' received one init and one post-init.
  EXPECT_EQ((std::vector<zEMessage>{kMsgInit, kMsgPostInit}), Recorder::Codes('reca'));
  EXPECT_EQ(kErrNone, zCComponent::Terminate());
  EXPECT_EQ(2ul, Recorder::Codes('recb').size());  // nothing until the outermost end
  EXPECT_EQ(kErrNone, zCComponent::Terminate());
  EXPECT_EQ((std::vector<zEMessage>{kMsgInit, kMsgPostInit, kMsgPreTerm, kMsgTerm}), Recorder::Codes('recb'));

  // An end without a start sends nothing and leaves the count at 0.
  EXPECT_EQ(kErrNone, zCComponent::Terminate());
  EXPECT_EQ(0ul, zCComponent::InitCount());

  Recorder::seen.clear();
  Recorder::answerTo[0] = 13;
  // 'reca' refuses the init with 13: the send returns kErrFailedCreation, no post-init goes out,
  // and 'recb' receives nothing.
  EXPECT_EQ(kErrFailedCreation, zCComponent::SendPrePostMessage(kMsgInit, kMsgPostInit));
  for (const zCCompMsg& m : Recorder::seen) EXPECT_NE(kMsgPostInit, m.msgCode);
  EXPECT_EQ(1ul, Recorder::Codes('reca').size());
  EXPECT_TRUE(Recorder::Codes('recb').empty());
}

TEST_F(Registry, NamesFindClassesButTheBaseCannotBeCreated) {
  ScopedClass test(kTestCompClass, kTestCompClass, TestComp::ClassProc);
  zEClass cls = 0;
  long type = 0;
  ASSERT_EQ(kErrNone, zCComponent::ClassNameToType("zCComponent", cls, type));
  EXPECT_EQ(kCompClass, cls);
  EXPECT_EQ(kCompClass, type);
  EXPECT_EQ(kErrNotFound, zCComponent::ClassNameToType("zCNobody", cls, type));

  // Preset to a non-null value to show that a failed create writes null.
  zCComponent* made = reinterpret_cast<zCComponent*>(1);
  EXPECT_EQ(kErrNotFound, zCComponent::CreateComponent("zCComponent", made));
  EXPECT_EQ(nullptr, made);
  ASSERT_EQ(kErrNone, zCComponent::CreateComponent("zCTestComp", made));
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(kTestCompClass, made->Class());
  // A fresh component has no users, so a plain delete frees it.
  EXPECT_EQ(0ul, made->ShareCount());
  delete made;

  zCDynTable<zCComponent::zCRegData> derived(4);
  ASSERT_EQ(kErrNone, zCComponent::BuildDerivedList(derived, kCompClass));
  ASSERT_EQ(1ul, derived.Count());
  // Only TestComp answers as derived from the base here; an unknown class yields an empty list.
  EXPECT_EQ(kTestCompClass, derived[0].cls);
  zCDynTable<zCComponent::zCRegData> none(4);
  EXPECT_EQ(kErrNone, zCComponent::BuildDerivedList(none, 'xxxx'));
  EXPECT_EQ(0ul, none.Count());
}

TEST_F(Registry, OneInstanceClassesHandOutTheirInstanceBetweenStartAndEnd) {
  ScopedClass one(kTestOneClass, kTestOneClass, TestOne::ClassProc);
  zCComponent* instance = nullptr;
  // Before Initialize the single instance does not exist, so creation answers not found.
  EXPECT_EQ(kErrNotFound, zCComponent::CreateComponent(kTestOneClass, kTestOneClass, instance));

  ASSERT_EQ(kErrNone, zCComponent::Initialize());
  ASSERT_EQ(kErrNone, zCComponent::CreateComponent("zCTestOne", instance));
  zCComponent* again = nullptr;
  ASSERT_EQ(kErrNone, zCComponent::CreateComponent(kTestOneClass, kTestOneClass, again));
  EXPECT_EQ(instance, again);
  // Both creations hand out the same object without adding users.
  EXPECT_EQ(1ul, instance->ShareCount());

  instance->AddUser();  // another holder keeps it past the end
  ASSERT_EQ(kErrNone, zCComponent::Terminate());
  EXPECT_EQ(1, TestOne::live);
  EXPECT_EQ(kErrNotFound, zCComponent::CreateComponent(kTestOneClass, kTestOneClass, again));
  // Terminate dropped one user, so this Delete takes the last one and destroys the instance.
  zCSharedBase::Delete(instance);
  EXPECT_EQ(0, TestOne::live);
}

long AnswerPong(const zCCompMsg& message, char*&) {
  return message.msgClass == 'tdup' && message.msgCode == 'pong' ? 55 : 0;
}

TEST_F(Registry, AnUnloadedModuleTakesOnlyItsOwnEntryOfADuplicateClass) {
  ScopedClass mine('tdup', 'tdup', AnswerPong);
  HMODULE module = LoadLibraryA("zccomp_dupclass.dll");
  ASSERT_NE(nullptr, module);
  // The module adds its own entry; the + 2 counts it together with this test's entry.
  EXPECT_EQ(baseCount + 2, zCComponent::RegistryCount());
  zEClass cls = 0;
  long type = 0;
  EXPECT_EQ(kErrNone, zCComponent::ClassNameToType("zCFixtureDup", cls, type));

  char* slot = nullptr;
  zCCompMsg pong('pong', 'tdup', 'tdup');
  EXPECT_EQ(55, zCComponent::SendMessageToTarget(pong, slot));
  ASSERT_TRUE(FreeLibrary(module));
  EXPECT_EQ(baseCount + 1, zCComponent::RegistryCount());
  EXPECT_EQ(kErrNotFound, zCComponent::ClassNameToType("zCFixtureDup", cls, type));
  // After the unload the test's own 'tdup' entry still answers, so only the module's entry was
  // removed.
  EXPECT_EQ(55, zCComponent::SendMessageToTarget(pong, slot));
}

// Keeps track of the components it made for the list tests.
class CompList : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(0, TestComp::live); }
};

int traversed = 0;
// Returns 1 on the second call to stop Traverse early; traversed is global and is not reset.
long StopAtSecond(zCComponent**) { return ++traversed == 2 ? 1 : 0; }

TEST_F(CompList, EntriesHoldOneUserEachAndLetGoWhenRemoved) {
  TestComp* a = new TestComp;
  TestComp* b = new TestComp;
  {
    zCCompList list;
    ASSERT_EQ(kErrNone, list.AddComp(a));
    ASSERT_EQ(kErrNone, list.AddComp(b));
    ASSERT_EQ(kErrNone, list.AddComp(a));
    // The same component added twice takes two entries and two users.
    EXPECT_EQ(2ul, a->ShareCount());

    unsigned long index = 0;
    EXPECT_EQ(kErrNone, list.Index(b, index));
    EXPECT_EQ(1ul, index);
    EXPECT_EQ(1, list.Exists(kTestCompClass, kTestCompClass, &index));
    EXPECT_EQ(0ul, index);
    EXPECT_EQ(0, list.Exists('none', nullptr));
    EXPECT_EQ(a, list.GetTypedEntry(kCompClass, 0));
    EXPECT_EQ(nullptr, list.GetTypedEntry('none', 0));

    zCComponent* out = nullptr;
    EXPECT_EQ(kErrInvalidParameter, list.Component(3, out));
    EXPECT_EQ(kErrNotFound, list.RemoveComp(3, 0));
    EXPECT_EQ(kErrNone, list.Traverse(StopAtSecond));
    EXPECT_EQ(2, traversed);

    ASSERT_EQ(kErrNone, list.RemoveComp(b, 1));
    EXPECT_EQ(1, TestComp::live);  // b is gone, a stays
    EXPECT_EQ(kErrNotFound, list.Index(b, index));
    EXPECT_EQ(0xFFFFFFFFul, index);
    // Removing with 1 as the second argument shrank the capacity to the 2 remaining entries.
    EXPECT_EQ(2ul, list.Capacity());
    ASSERT_EQ(kErrNone, list.RemoveComp(0ul, 0));
    // One of a's entries is left with one user, which the list releases when it goes out of scope.
    EXPECT_EQ(1ul, a->ShareCount());
  }
  EXPECT_EQ(0, TestComp::live);
}

}  // namespace
