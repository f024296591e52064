/*
 * Tests CExSystem, a table of rows that each hold a registered object with a priority, a user
 * value and a procedure. The tests cover priority sorting, finding and counting by each key,
 * messaging in priority order, unregistering with hooks and deletion, replacing a row's object,
 * and purging. CTestObject and the procedures write their hook calls, deletions and messages to
 * one shared event list. Each test compares that list as a joined string. The fixture builds a
 * fresh system for every test under a spool test application and deletes it afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/runtime/code/ExSystem.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/SpoolAppl.h"

namespace {

// What happened to the test objects, in order ("unreg:a", "delete:a", "msg:a", ...).
std::vector<std::string>& Events() {
  // A function-local static, so every object and procedure appends to one list; SetUp clears it.
  static std::vector<std::string> events;
  return events;
}

std::string Joined() {
  std::string all;
  // Separates events with single spaces and no leading space, giving strings like "msg:b msg:a".
  for (const std::string& event : Events()) all += (all.empty() ? "" : " ") + event;
  return all;
}

// An object whose hooks can be told to refuse, and that records its hooks and its deletion.
class CTestObject : public CExObject {
 public:
  CTestObject(const char* name, const char* className = "", const char* group = "") {
    SetName(name);
    SetClass(className);
    SetGroup(group);
  }
  // Logs the deletion so a test can tell whether the system deleted the object.
  ~CTestObject() override { Events().push_back(std::string("delete:") + Name()); }

  // With skipBaseHook the base hook never runs and the host stays null; otherwise the base status
  // is returned unless registerAnswer is non-zero.
  long Registering(CExSystem* system) override {
    if (skipBaseHook) return registerAnswer;
    long status = CExObject::Registering(system);
    return registerAnswer ? registerAnswer : status;
  }
  long Unregistering(CExSystem* system) override {
    // Logs before refusing, so a refused unregister still shows up in the events.
    Events().push_back(std::string("unreg:") + Name());
    if (unregisterAnswer) return unregisterAnswer;
    return CExObject::Unregistering(system);
  }

  long registerAnswer = 0;
  long unregisterAnswer = 0;
  bool skipBaseHook = false;  // registering leaves the host null
};

// Records the object, counts its calls in the row's first data word and answers the message's
// value.
long RecordingProc(intptr_t identity, const CCFEntryParms* parms, CCFEntryData* data) {
  // The identity is treated as the object's address.
  CExObject* object = reinterpret_cast<CExObject*>(identity);
  Events().push_back(std::string("msg:") + object->Name());
  // Counts calls in the row's first data word; two MessageToAll calls leave it at 2.
  data->SetData0(data->Data0() + 1);
  // With no parameters it answers 0, so a message to all with null parameters reports no error.
  return parms ? parms->Value() : 0;
}

// Answers non-zero for the object named "stop".
long StoppingProc(intptr_t identity, const CCFEntryParms*, CCFEntryData*) {
  CExObject* object = reinterpret_cast<CExObject*>(identity);
  Events().push_back(std::string("msg:") + object->Name());
  // The non-zero answer 22 is what stops a message by key.
  return std::string(object->Name()) == "stop" ? 22 : 0;
}

long OtherProc(intptr_t, const CCFEntryParms*, CCFEntryData*) { return 0; }

class ExSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Events().clear();
    // The application environment must be valid before a system is created.
    ASSERT_TRUE(appl.OwnEnv()->IsValid());
    system = new CExSystem(CExSysCreation(), CExSysParms());
    ASSERT_TRUE(system->IsValid());
  }
  // Deleting the system deletes every object still registered.
  void TearDown() override { delete system; }

  CTestObject* Add(const char* name, long priority, const char* className = "", const char* group = "",
                   long userData = 0, CCFProcedure procedure = RecordingProc) {
    CTestObject* object = new CTestObject(name, className, group);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(kErrNone, system->Register(object, priority, userData, procedure));
    return object;
  }

  // Names of the objects in row order.
  std::string Rows() {
    std::string names;
    // Reads by index, which does not sort, so this shows the current row order.
    for (unsigned long i = 0; i < system->Used(); ++i) {
      CExObject* object = nullptr;
      EXPECT_EQ(kErrNone, system->ExObject(i, object));
      names += (names.empty() ? "" : " ") + std::string(object ? object->Name() : "?");
    }
    return names;
  }

  CSpoolTestAppl appl;
  CExSystem* system = nullptr;
};

}  // namespace

TEST_F(ExSystemTest, MessagesToAllGoInPriorityOrderBothWays) {
  Add("a", 5);
  Add("b", 1);
  Add("c", 3);
  // Registering out of priority order leaves a sort pending; MessageToAll sorts first and clears
  // the flag.
  EXPECT_EQ(1, system->NeedsSorting());
  EXPECT_EQ(kErrNone, system->MessageToAll(nullptr, 0));
  EXPECT_EQ("msg:b msg:c msg:a", Joined());
  EXPECT_EQ(0, system->NeedsSorting());
  Events().clear();
  // A second argument of 1 walks backwards, highest priority first.
  EXPECT_EQ(kErrNone, system->MessageToAll(nullptr, 1));
  EXPECT_EQ("msg:a msg:c msg:b", Joined());
}

TEST_F(ExSystemTest, PrioritiesAtTheEndsOfTheRangeSortWithoutOverflow) {
  // 0x7FFFFFEE - (-100) does not fit a long: an order by subtraction would put it first.
  Add("top", 0x7FFFFFEE);
  Add("low", -100);
  Add("min", -0x7FFFFFFF - 1);
  Add("zero", 0);
  EXPECT_EQ(kErrNone, system->SortByPriority());
  // Ascending order with the most negative long first shows that no comparison overflowed.
  EXPECT_EQ("min low zero top", Rows());

  struct {
    long a, b, sign;
  } cases[] = {{0x7FFFFFEE, -100, 1}, {-100, 0x7FFFFFEE, -1}, {-0x7FFFFFFF - 1, 0x7FFFFFFF, -1}, {7, 7, 0}};
  for (const auto& c : cases) {
    CExSystemEntry a(nullptr, c.a, 0, nullptr), b(nullptr, c.b, 0, nullptr);
    // Only the sign is checked: 0x7FFFFFEE against -100 must be positive, and equal priorities
    // give 0.
    long order = CExSystem::PrioritySortP(&a, &b);
    EXPECT_EQ(c.sign, (order > 0) - (order < 0)) << c.a << " vs " << c.b;
  }
}

TEST_F(ExSystemTest, RegisteringRefusesObjectsThatAreAlreadyRegistered) {
  CTestObject* a = Add("a", 1);
  // The object's host is already set, so a second registration is refused.
  EXPECT_EQ(kErrUnexpectedStatus, system->Register(a, 2, 0, nullptr));  // host set, same system

  CExSystem* other = new CExSystem(CExSysCreation(), CExSysParms());
  EXPECT_EQ(kErrUnexpectedStatus, other->Register(a, 2, 0, nullptr));  // host set, other system
  delete other;

  // A hook that does not set the host: the row is found instead.
  CTestObject* hostless = new CTestObject("hostless");
  hostless->skipBaseHook = true;
  // The hook leaves the host null, so the repeat registration is caught only by finding the row.
  EXPECT_EQ(kErrNone, system->Register(hostless, 1, 0, nullptr));
  EXPECT_EQ(nullptr, hostless->Host());
  EXPECT_EQ(kErrDuplicated, system->Register(hostless, 1, 0, nullptr));

  // A refusing hook is answered, but the row stays.
  CTestObject* refused = new CTestObject("refused");
  refused->registerAnswer = 23;
  // The hook's answer is passed back while the row stays; Used becomes 3: a, hostless and refused.
  EXPECT_EQ(23, system->Register(refused, 1, 0, nullptr));
  unsigned char found = 0;
  EXPECT_EQ(kErrNone, system->Contains(refused, found));
  EXPECT_EQ(1, found);

  // A null object is rejected before any row is added.
  EXPECT_EQ(kErrInvalidParameter, system->Register(nullptr, 1, 0, nullptr));
  EXPECT_EQ(3ul, system->Used());
}

TEST_F(ExSystemTest, CountsAndFindsByEachKey) {
  Add("a", 5, "knob", "left", 10, RecordingProc);
  Add("b", 1, "knob", "right", 20, OtherProc);
  Add("c", 3, "slider", "left", 10, RecordingProc);
  Add("a", 7, "slider", "right", 30, OtherProc);
  // Priority order: b(1) c(3) a(5) a(7).

  unsigned long count = 0;
  EXPECT_EQ(kErrNone, system->CountByName("a", count));
  EXPECT_EQ(2ul, count);
  EXPECT_EQ(kErrNone, system->CountByClass("knob", count));
  EXPECT_EQ(2ul, count);
  EXPECT_EQ(kErrNone, system->CountByGroup("left", count));
  EXPECT_EQ(2ul, count);
  EXPECT_EQ(kErrNone, system->CountByProc(OtherProc, count));
  EXPECT_EQ(2ul, count);
  EXPECT_EQ(kErrNone, system->CountByPriority(3, count));
  EXPECT_EQ(1ul, count);
  EXPECT_EQ(kErrNone, system->CountByUserData(10, count));
  EXPECT_EQ(2ul, count);
  // "A" does not match "a".
  EXPECT_EQ(kErrNone, system->CountByName("A", count));  // case-sensitive
  EXPECT_EQ(0ul, count);

  // Each find forwards and backwards: {key, forward match (priority), backward match (priority)}.
  struct FindCase {
    const char* what;
    std::function<long(CExObject*&, unsigned char)> find;
    long forward, backward;
  } finds[] = {
      {"name", [&](CExObject*& o, unsigned char b) { return system->FindByName("a", o, b); }, 5, 7},
      {"class", [&](CExObject*& o, unsigned char b) { return system->FindByClass("slider", o, b); }, 3, 7},
      {"group", [&](CExObject*& o, unsigned char b) { return system->FindByGroup("right", o, b); }, 1, 7},
      {"proc", [&](CExObject*& o, unsigned char b) { return system->FindByProc(RecordingProc, o, b); }, 3, 5},
      {"priority", [&](CExObject*& o, unsigned char b) { return system->FindByPriority(5, o, b); }, 5, 5},
      {"user data", [&](CExObject*& o, unsigned char b) { return system->FindByUserData(10, o, b); }, 3, 5},
  };
  // Forward finds the first match in priority order and backwards the last; for group "right" the
  // rows are b(1) and a(7), giving 1 and 7.
  for (const FindCase& c : finds) {
    for (unsigned char backwards = 0; backwards < 2; ++backwards) {
      CExObject* object = nullptr;
      ASSERT_EQ(kErrNone, c.find(object, backwards)) << c.what;
      unsigned long index = 0;
      ASSERT_EQ(kErrNone, system->Index(object, index));
      long priority = 0;
      EXPECT_EQ(kErrNone, system->Priority(index, priority));
      EXPECT_EQ(backwards ? c.backward : c.forward, priority) << c.what << (backwards ? " backwards" : "");
    }
  }
}

TEST_F(ExSystemTest, TheLongFindWalksFromItsIndexAndReportsWhereItStopped) {
  CExObject* object = reinterpret_cast<CExObject*>(1);
  unsigned long index = 5;
  // On an empty table a miss resets the index to 0 and the object to null.
  EXPECT_EQ(kErrNotFound, system->FindByName(index, "a", object, 0));  // empty table
  EXPECT_EQ(0ul, index);
  EXPECT_EQ(nullptr, object);

  Add("a", 1);
  Add("x", 2);
  Add("a", 3);
  Add("y", 4);
  index = 4;
  // Index 4 equals Used, so it is out of range.
  EXPECT_EQ(kErrInvalidParameter, system->FindByName(index, "a", object, 0));

  // Every match, one past the previous each time.
  std::vector<unsigned long> matches;
  // Each success leaves the index on its match and the next call starts one past it; the break
  // keeps the index from reaching Used.
  for (index = 0; system->FindByName(index, "a", object, 0) == 0; ++index) {
    matches.push_back(index);
    if (index + 1 >= system->Used()) break;
  }
  EXPECT_EQ((std::vector<unsigned long>{0, 2}), matches);

  index = 3;
  EXPECT_EQ(kErrNotFound, system->FindByName(index, "none", object, 0));
  // A forward miss leaves the index on the last row examined, 3; a backward miss leaves it on 0.
  EXPECT_EQ(3ul, index);  // the last row examined
  index = 3;
  EXPECT_EQ(kErrNotFound, system->FindByName(index, "none", object, 1));
  EXPECT_EQ(0ul, index);
}

TEST_F(ExSystemTest, UnregisteringByKeyGoesFromTheHighestIndexDown) {
  Add("r0", 0, "other");
  Add("r1", 1, "button");
  Add("r2", 2, "other");
  Add("r3", 3, "button");
  Add("r4", 4, "other");
  // With the second argument 1 each object is deleted after its hook; matching rows go from the
  // highest index down.
  EXPECT_EQ(kErrNone, system->UnregisterByClass("button", 1, 0));
  EXPECT_EQ("unreg:r3 delete:r3 unreg:r1 delete:r1", Joined());
  EXPECT_EQ("r0 r2 r4", Rows());

  // Without destroy the objects are the caller's again, unregistered.
  CTestObject* kept = Add("kept", 9, "", "", 77);
  // The third argument 1 leaves Capacity equal to Used, 3 here.
  EXPECT_EQ(kErrNone, system->UnregisterByUserData(77, 0, 1));
  EXPECT_EQ(nullptr, kept->Host());
  EXPECT_EQ(3ul, system->Capacity());  // shrunk to the used rows
  delete kept;
}

TEST_F(ExSystemTest, AFailingHookStopsAnUnregisterByKeyAndTheRestStayRegistered) {
  Add("r0", 0, "button");
  CTestObject* refusing = Add("r1", 1, "button");
  Add("r2", 2, "button");
  refusing->unregisterAnswer = 23;
  EXPECT_EQ(23, system->UnregisterByClass("button", 1, 0));
  // r2 went; r1's row went and it was deleted although its hook refused; r0 stays.
  EXPECT_EQ("unreg:r2 delete:r2 unreg:r1 delete:r1", Joined());
  // Only r0 was left, because the failing hook stopped the walk before reaching it.
  EXPECT_EQ("r0", Rows());
}

TEST_F(ExSystemTest, UnregisterDeletesOnlyAfterTheHookAgreed) {
  CTestObject* a = Add("a", 1);
  CTestObject* b = Add("b", 2);
  b->unregisterAnswer = 23;
  // An address that was never registered is not found.
  EXPECT_EQ(kErrNotFound, system->Unregister(reinterpret_cast<CExObject*>(&Events()), 1, 0));

  // The hook's answer is both returned and left in err_. The row is removed but the object is not
  // deleted, so the test deletes b itself.
  EXPECT_EQ(23, system->Unregister(b, 1, 0));
  EXPECT_EQ(23, err_);
  EXPECT_EQ("unreg:b", Joined());  // the row is gone, the object is not deleted
  EXPECT_EQ("a", Rows());
  delete b;

  Events().clear();
  EXPECT_EQ(kErrNone, system->Unregister(a, 1, 1));
  EXPECT_EQ("unreg:a delete:a", Joined());
  EXPECT_EQ(0ul, system->Used());
  EXPECT_EQ(0ul, system->Capacity());
  // Once the table is empty, any object is not found.
  EXPECT_EQ(kErrNotFound, system->Unregister(a, 0, 0));  // empty table
}

TEST_F(ExSystemTest, UnregisterAllGoesOnPastAFailingHookSoNothingLeaks) {
  Add("a", 5);
  CTestObject* b = Add("b", 9);
  Add("c", 1);
  b->unregisterAnswer = 23;
  // The first failing answer is returned, but the walk goes on; objects go highest priority first:
  // b(9), a(5), c(1).
  EXPECT_EQ(23, system->UnregisterAll(1, 1));
  EXPECT_EQ("unreg:b delete:b unreg:a delete:a unreg:c delete:c", Joined());
  EXPECT_EQ(0ul, system->Used());
}

TEST_F(ExSystemTest, DestroyingTheSystemDeletesEveryObjectHighestPriorityFirst) {
  Add("a", 2);
  Add("b", 3);
  Add("c", 1);
  delete system;
  system = nullptr;
  // Destruction also goes from the highest priority down: b(3), a(2), c(1).
  EXPECT_EQ("unreg:b delete:b unreg:a delete:a unreg:c delete:c", Joined());
}

TEST_F(ExSystemTest, SettingFieldsByIndex) {
  Add("a", 1);
  Add("b", 2);
  ASSERT_EQ(kErrNone, system->SortByPriority());
  EXPECT_EQ(0, system->NeedsSorting());
  // Setting the same priority does not make a sort pending.
  EXPECT_EQ(kErrNone, system->SetPriority(0, 1));  // unchanged: no sort pending
  EXPECT_EQ(0, system->NeedsSorting());
  EXPECT_EQ(kErrNone, system->SetPriority(0, 3));
  EXPECT_EQ(1, system->NeedsSorting());
  EXPECT_EQ("a b", Rows());  // by-index access does not sort
  EXPECT_EQ(kErrNone, system->MessageToAll(nullptr, 0));
  EXPECT_EQ("b a", Rows());

  long value = 99;
  EXPECT_EQ(kErrInvalidParameter, system->Priority(2, value));
  // A failed read leaves the output untouched, unlike Procedure below, which clears it.
  EXPECT_EQ(99, value);
  EXPECT_EQ(kErrInvalidParameter, system->SetUserData(2, 1));
  // A user value is pointer-sized: every bit of an address-like value comes back.
  const intptr_t wide = (intptr_t)(UINTPTR_MAX / 3);
  intptr_t user = 0;
  EXPECT_EQ(kErrNone, system->SetUserData(1, wide));
  EXPECT_EQ(kErrNone, system->UserData(1, user));
  EXPECT_EQ(wide, user);
  CExObject* found = nullptr;
  EXPECT_EQ(kErrNone, system->FindByUserData(wide, found, 0));
  EXPECT_NE(nullptr, found);
  EXPECT_EQ(kErrNone, system->SetProcedure(1, OtherProc));
  CCFProcedure procedure = nullptr;
  EXPECT_EQ(kErrNone, system->Procedure(1, procedure));
  EXPECT_EQ(&OtherProc, procedure);
  EXPECT_EQ(kErrInvalidParameter, system->Procedure(5, procedure));
  EXPECT_EQ(nullptr, procedure);
}

TEST_F(ExSystemTest, ReplacingTheObjectOfARow) {
  CTestObject* a = Add("a", 1);
  CTestObject* b = Add("b", 2);
  // b already sits in row 1.
  EXPECT_EQ(kErrDuplicated, system->SetExObject(0, b, 0));
  CExSystem* other = new CExSystem(CExSysCreation(), CExSysParms());
  CTestObject* elsewhere = new CTestObject("elsewhere");
  ASSERT_EQ(kErrNone, other->Register(elsewhere, 1, 0, nullptr));
  // An object registered with another system is refused.
  EXPECT_EQ(kErrUnexpectedStatus, system->SetExObject(0, elsewhere, 0));
  CTestObject* fresh = new CTestObject("fresh");
  // Index 2 equals Used, so it is out of range.
  EXPECT_EQ(kErrInvalidParameter, system->SetExObject(2, fresh, 0));

  a->unregisterAnswer = 23;
  // The old object's refusal leaves the row and both objects unchanged.
  EXPECT_EQ(23, system->SetExObject(0, fresh, 1));
  EXPECT_EQ("a b", Rows());  // nothing changed
  a->unregisterAnswer = 0;
  Events().clear();
  // The old object is unregistered and deleted. The new one is registered in its place and keeps
  // the row's priority of 1.
  EXPECT_EQ(kErrNone, system->SetExObject(0, fresh, 1));
  EXPECT_EQ("unreg:a delete:a", Joined());
  EXPECT_EQ("fresh b", Rows());
  EXPECT_EQ(system, fresh->Host());
  long priority = 0;
  EXPECT_EQ(kErrNone, system->Priority(0, priority));
  EXPECT_EQ(1, priority);
  // Deleting the other system deletes elsewhere with it.
  delete other;
}

TEST_F(ExSystemTest, MessagesByKeyStopAtTheFirstNonZeroAnswer) {
  Add("a", 1, "", "g", 0, StoppingProc);
  // A row without a procedure is skipped, as if it answered 0.
  Add("none", 2, "", "g", 0, nullptr);  // no procedure: counts as 0
  Add("stop", 3, "", "g", 0, StoppingProc);
  Add("after", 4, "", "g", 0, StoppingProc);
  Add("outside", 0, "", "h", 0, StoppingProc);
  // Forward stops at "stop" after "a". Backwards starts from "after". "outside" is in group h and
  // never gets a message.
  EXPECT_EQ(22, system->MessageToGroup("g", nullptr, 0));
  EXPECT_EQ("msg:a msg:stop", Joined());
  Events().clear();
  EXPECT_EQ(22, system->MessageToGroup("g", nullptr, 1));
  EXPECT_EQ("msg:after msg:stop", Joined());
  Events().clear();
  // A key with no match is not an error.
  EXPECT_EQ(kErrNone, system->MessageToName("nobody", nullptr, 0));
  EXPECT_EQ("", Joined());

  // The single-row forms.
  CCFEntryParms parms(0, 5, 0, 0, 0, 0);
  CTestObject* single = Add("single", 9);
  // The cast selects the object overload rather than the index overload.
  EXPECT_EQ(5, system->MessageTo(static_cast<const CExObject*>(single), &parms));
  unsigned long index = 0;
  ASSERT_EQ(kErrNone, system->Index(single, index));
  EXPECT_EQ(5, system->MessageTo(index, &parms));
  // Index 99 is past the used rows.
  EXPECT_EQ(kErrInvalidParameter, system->MessageTo(99ul, &parms));
  CTestObject stranger("stranger");
  // An object that was never registered is not found.
  EXPECT_EQ(kErrNotFound, system->MessageTo(static_cast<const CExObject*>(&stranger), &parms));
}

TEST_F(ExSystemTest, RowsAndTheirDataWordsSurviveAPurge) {
  Add("a", 2);
  Add("b", 1);
  EXPECT_EQ(kErrNone, system->MessageToAll(nullptr, 0));  // sorts, and each procedure counts in Data0
  // Purge releases the storage, so the system is no longer allocated, yet the rows keep their
  // order and data.
  ASSERT_TRUE(system->Purge());
  EXPECT_FALSE(system->IsAllocated());
  Events().clear();
  EXPECT_EQ(kErrNone, system->MessageToAll(nullptr, 0));
  EXPECT_EQ("msg:b msg:a", Joined());
  ASSERT_TRUE(system->Purge());
  // The holder keeps the storage allocated while Entry is read; each row's count is 2, one for
  // each MessageToAll call.
  CHolder holder(system);
  ASSERT_TRUE(holder.IsHeld());
  EXPECT_EQ(2, system->Entry(0)->Data().Data0());
  EXPECT_EQ(2, system->Entry(1)->Data().Data0());
}
