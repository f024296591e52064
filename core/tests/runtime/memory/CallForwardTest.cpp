#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/runtime/memory/CallForward.h"

namespace {

// What a send did: the identities called in order, with an optional action that runs inside the
// procedure (to change the list during the send).
struct SendLog {
  std::vector<intptr_t> called;
  std::vector<unsigned char> backwardsSeen;
  CCmFunction* list = nullptr;
  std::function<void(intptr_t identity)> action;
};

// Answers its entry's Data0; the message's Par0 carries the log.
long Recording(intptr_t identity, const CCFEntryParms* message, CCFEntryData* data) {
  SendLog* log = reinterpret_cast<SendLog*>(message->Par0());
  long answer = (long)data->Data0();  // read now: the action may move the table
  log->called.push_back(identity);
  if (log->list) log->backwardsSeen.push_back(log->list->Backwards());
  if (log->action) log->action(identity);
  return answer;
}

class CallForwardTest : public ::testing::Test {
 public:  // the per-case changes below act on the fixture from outside the test body
  CMemPool pool{1ul << 20, nullptr, 0};
  CCmFunction list{CDynParms(2, 2), &pool};
  SendLog log;
  CCFEntryParms message{0, 0, 0, 0, 0, 0};

  void SetUp() override {
    message.SetPar0(reinterpret_cast<intptr_t>(&log));
    log.list = &list;
  }
  void Add(intptr_t identity, long answer = 0, CCFProcedure procedure = Recording) {
    CCFEntry entry(identity, procedure);
    entry.Data().SetData0(answer);
    ASSERT_EQ(1, list.AddMember(&entry));
  }
  void Remove(intptr_t identity) {
    CCFEntry key(identity, nullptr);
    EXPECT_EQ(1, list.RemoveMember(&key));
  }
  std::vector<intptr_t> Identities() {
    std::vector<intptr_t> ids;
    for (unsigned long i = 0; i < list.Count(); ++i) ids.push_back(list.Entry(i)->Identity());
    return ids;
  }
};

typedef std::vector<intptr_t> Ids;

}  // namespace

TEST_F(CallForwardTest, AnEmptyListAnswersZeroWithoutCallingAnything) {
  EXPECT_EQ(0, list.Execute(&message));
  EXPECT_EQ(0, list.ExecuteBackwards(&message));
  EXPECT_TRUE(log.called.empty());
  EXPECT_EQ(0ul, list.AccessCount());
}

TEST_F(CallForwardTest, TheFirstNonZeroAnswerEndsTheSend) {
  Add(1, 0);
  Add(2, 7);
  Add(3, 3);
  EXPECT_EQ(7, list.Execute(&message));
  EXPECT_EQ((Ids{1, 2}), log.called);
  log.called.clear();
  EXPECT_EQ(3, list.ExecuteBackwards(&message));
  EXPECT_EQ((Ids{3}), log.called);
  EXPECT_EQ(0ul, list.AccessCount());
}

TEST_F(CallForwardTest, EntriesWithoutProcedureAnswerZero) {
  Add(1, 0, nullptr);
  Add(2, 0);
  Add(3, 0, nullptr);
  EXPECT_EQ(0, list.Execute(&message));
  EXPECT_EQ((Ids{2}), log.called);
  EXPECT_EQ(0, CCmFunction::Execute(list.Entry(0), &message));
}

TEST_F(CallForwardTest, TheBackwardsFlagTellsTheDirectionAndIsRestored) {
  Add(1);
  Add(2);
  list.SetBackwards(1);
  list.Execute(&message);
  EXPECT_EQ(1, list.Backwards());
  list.SetBackwards(0);
  list.ExecuteBackwards(&message);
  EXPECT_EQ(0, list.Backwards());
  EXPECT_EQ((Ids{1, 2, 2, 1}), log.called);
  EXPECT_EQ((std::vector<unsigned char>{0, 0, 1, 1}), log.backwardsSeen);
}

// The procedure gets its entry's data by address and may keep state there.
TEST_F(CallForwardTest, ProceduresKeepStateInTheirEntryData) {
  CCFProcedure counting = [](intptr_t, const CCFEntryParms*, CCFEntryData* data) -> long {
    data->SetData1(data->Data1() + 1);
    return 0;
  };
  Add(1, 0, counting);
  list.Execute(&message);
  list.ExecuteBackwards(&message);
  EXPECT_EQ(2, list.Entry(0)->Data().Data1());
}

TEST_F(CallForwardTest, EntriesAppendedDuringASendAreCalledInTheSameSend) {
  Add(1);
  Add(2);  // the list is full: the append below moves the table
  log.action = [this](intptr_t identity) {
    if (identity == 2) Add(9);
  };
  EXPECT_EQ(0, list.Execute(&message));
  EXPECT_EQ((Ids{1, 2, 9}), log.called);
}

// Removals during a send move the later entries down; the send goes on at the next index and
// never runs past the current end, even when several entries go or the list empties.
TEST_F(CallForwardTest, RemovalsDuringAForwardSendNeverRunPastTheEnd) {
  struct Case {
    const char* name;
    intptr_t actor;
    std::function<void(CallForwardTest*)> change;
    Ids called;
  };
  const Case cases[] = {
      {"removes itself", 1, [](CallForwardTest* t) { t->Remove(1); }, {1, 3, 4}},
      {"removes two behind it", 2, [](CallForwardTest* t) { t->Remove(3); t->Remove(4); }, {1, 2}},
      {"removes itself and all behind", 2,
       [](CallForwardTest* t) { t->Remove(2); t->Remove(3); t->Remove(4); }, {1, 2}},
      {"empties the list", 1, [](CallForwardTest* t) { t->list.RemoveAllMembers(); }, {1}},
      {"empties the list at its last entry", 4, [](CallForwardTest* t) { t->list.RemoveAllMembers(); },
       {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.RemoveAllMembers();
    log.called.clear();
    for (intptr_t id : {1, 2, 3, 4}) Add(id);
    log.action = [&](intptr_t identity) {
      if (identity == c.actor) c.change(this);
    };
    EXPECT_EQ(0, list.Execute(&message));
    EXPECT_EQ(c.called, log.called);
    EXPECT_EQ(0ul, list.AccessCount());
  }
}

TEST_F(CallForwardTest, ABackwardSendPassesOverIndicesBeyondTheCurrentCount) {
  for (intptr_t id : {1, 2, 3, 4}) Add(id);
  log.action = [this](intptr_t identity) {
    if (identity == 4) {
      Remove(3);
      Remove(4);
    }
  };
  EXPECT_EQ(0, list.ExecuteBackwards(&message));
  EXPECT_EQ((Ids{4, 2, 1}), log.called);

  log.called.clear();
  Add(3);
  log.action = [this](intptr_t identity) {
    if (identity == 3) list.RemoveAllMembers();
  };
  EXPECT_EQ(0, list.ExecuteBackwards(&message));
  EXPECT_EQ((Ids{3}), log.called);
}

TEST_F(CallForwardTest, NestedSendsRestoreTheOuterState) {
  Add(1);
  Add(2);
  bool nested = false;
  log.action = [&](intptr_t identity) {
    if (identity != 2 || nested) return;
    nested = true;
    EXPECT_EQ(1ul, list.AccessCount());
    list.Execute(&message);
    EXPECT_EQ(1ul, list.AccessCount());
    EXPECT_EQ(1, list.Backwards());
  };
  list.ExecuteBackwards(&message);
  EXPECT_EQ((Ids{2, 1, 2, 1}), log.called);
  EXPECT_EQ((std::vector<unsigned char>{1, 0, 0, 1}), log.backwardsSeen);
  EXPECT_EQ(0ul, list.AccessCount());
}

TEST_F(CallForwardTest, MembersAreFoundAndRemovedByIdentity) {
  Add(5, 1);
  Add(6, 2);
  Add(5, 3);
  unsigned long index = 99;
  CCFEntry* found = list.IdToEntry(6, index);
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(1ul, index);
  EXPECT_EQ(list.Entry(1), found);

  EXPECT_EQ(nullptr, list.IdToEntry(7, index));
  EXPECT_EQ(1ul, index);
  EXPECT_EQ(0ul, list.AccessCount());

  Remove(5);  // only the first of the two
  EXPECT_EQ((Ids{6, 5}), Identities());
  EXPECT_EQ(3, list.Entry(1)->Data().Data0());
  CCFEntry absent(7, nullptr);
  EXPECT_EQ(0, list.RemoveMember(&absent));
  EXPECT_EQ(1, list.RemoveAllMembers());
  EXPECT_EQ(0ul, list.Count());
  EXPECT_EQ(4ul, list.Capacity());
}

// The table searches that the identity lookups use, with any compare procedure: an iteration
// starts at entry 0 (none over an empty table) and each find goes on from the iterator's index.
TEST_F(CallForwardTest, TableSearchesFindFromTheIteratorOn) {
  CIterator iterator;
  EXPECT_EQ(0, CFTableFirst(list, iterator));
  Add(5, 1);
  Add(6, 2);
  Add(7, 1);
  ASSERT_EQ(1, CFTableFirst(list, iterator));
  EXPECT_EQ(1ul, list.AccessCount());
  auto sameData0 = [](const CCFEntry* entry, const CCFEntry* key) -> long {
    return entry->Data().Data0() == key->Data().Data0() ? 0 : 1;
  };
  CCFEntry key(0, nullptr);
  key.Data().SetData0(1);
  ASSERT_EQ(1, CFTableFind(list, &key, iterator, sameData0));
  EXPECT_EQ(0ul, iterator.Index());
  iterator.SetIndex(1);
  ASSERT_EQ(1, CFTableFind(list, &key, iterator, sameData0));
  EXPECT_EQ(2ul, iterator.Index());
  iterator.SetIndex(3);
  EXPECT_EQ(0, CFTableFind(list, &key, iterator, sameData0));
  EXPECT_EQ(3ul, iterator.Index());
  list.EndAccess();
}

// Identities are addresses; on 64 bits two of them may differ by a multiple of 2^32.
TEST_F(CallForwardTest, IdentitiesThatDifferOnlyInTheirHighWordAreDistinct) {
  if (sizeof(intptr_t) < 8) GTEST_SKIP() << "identities are 32 bits wide here";
  const intptr_t low = 0x1000;
  const intptr_t high = (intptr_t)((uint64_t)low + ((uint64_t)1 << 32));
  Add(high, 1);
  Add(low, 2);
  ASSERT_NE(nullptr, list.IdToEntry(low));
  EXPECT_EQ(2, list.IdToEntry(low)->Data().Data0());
  CCFEntry a(low, nullptr), b(high, nullptr);
  EXPECT_LT(CCmFunction::IdentitySortP(&a, &b), 0);
  EXPECT_GT(CCmFunction::IdentitySortP(&b, &a), 0);
}

TEST_F(CallForwardTest, AListThatCannotGrowRefusesMembers) {
  CCmFunction fixed(CDynParms(1, 0), &pool);
  CCFEntry entry(1, Recording);
  EXPECT_EQ(1, fixed.AddMember(&entry));
  EXPECT_EQ(0, fixed.AddMember(&entry));
  EXPECT_EQ(1ul, fixed.Count());
}

TEST_F(CallForwardTest, CopiedListsSendToTheirOwnEntries) {
  Add(1);
  CCmFunction copy(list);
  CCFEntry extra(2, Recording);
  copy.AddMember(&extra);
  copy.Execute(&message);
  EXPECT_EQ((Ids{1, 2}), log.called);
  EXPECT_EQ(1ul, list.Count());
}

// --- Priority lists: sorted sends ---

TEST_F(CallForwardTest, SortedSendsGoByAscendingPriorityAndKeepTheOrderOfEqualOnes) {
  const struct {
    intptr_t identity;
    long priority;
  } subscribers[] = {{1, 10}, {2, 5}, {3, 10}, {4, -7}, {5, 5}, {6, 0x7FFFFFFF}, {7, (long)0x80000000}};
  for (const auto& s : subscribers) ASSERT_EQ(1, list.SubscribeTo(s.identity, Recording, s.priority));
  EXPECT_EQ(1, list.Unsorted());
  EXPECT_EQ(0, list.Send(&message));
  EXPECT_EQ((Ids{7, 4, 2, 5, 1, 3, 6}), log.called);
  EXPECT_EQ(0, list.Unsorted());
  log.called.clear();
  EXPECT_EQ(0, list.SendBackwards(&message));
  EXPECT_EQ((Ids{6, 3, 1, 5, 2, 4, 7}), log.called);
}

TEST_F(CallForwardTest, PrioritiesAreQueriedAndAChangeMarksAReSortOnlyWhenItChangesSomething) {
  ASSERT_EQ(1, list.SubscribeTo(1, Recording, 10));
  ASSERT_EQ(1, list.SubscribeTo(2, Recording, 5));
  list.Send(&message);
  long priority = 0;
  EXPECT_EQ(1, list.GetSubscriberPriority(1, priority));
  EXPECT_EQ(10, priority);
  EXPECT_EQ(0, list.GetSubscriberPriority(3, priority));
  EXPECT_EQ(1, list.SetSubscriberPriority(1, 10));
  EXPECT_EQ(0, list.Unsorted());
  EXPECT_EQ(1, list.SetSubscriberPriority(1, 1));
  EXPECT_EQ(1, list.Unsorted());
  EXPECT_EQ(0, list.SetSubscriberPriority(3, 1));
  log.called.clear();
  list.Send(&message);
  EXPECT_EQ((Ids{1, 2}), log.called);
  EXPECT_EQ(1, list.RemoveFrom(1));
  EXPECT_EQ(0, list.IsSubscriber(1));
  EXPECT_EQ(0, list.RemoveFrom(1));
}

// During a sorted send a removed entry is never called again, and no other entry is passed over
// or called twice, whoever removes whom; the rows go once the outermost send is over.
TEST_F(CallForwardTest, EntriesRemovedDuringASortedSendAreNeitherCalledNorFoundAndNoneIsSkipped) {
  struct Case {
    const char* name;
    intptr_t actor;
    std::vector<intptr_t> removed;  // 0: all members
    Ids forward, backward;
  };
  const Case cases[] = {
      {"removes itself", 2, {2}, {1, 2, 3, 4}, {4, 3, 2, 1}},
      {"removes the one behind it", 2, {3}, {1, 2, 4}, {4, 3, 2, 1}},
      {"removes the one before it", 3, {2}, {1, 2, 3, 4}, {4, 3, 1}},
      {"removes itself and all behind", 2, {2, 3, 4}, {1, 2}, {4, 3, 2, 1}},
      {"empties the list", 1, {0}, {1}, {4, 3, 2, 1}},
  };
  for (unsigned char backwards = 0; backwards < 2; ++backwards) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (backwards ? " (backwards)" : ""));
      list.RemoveAllMembers();
      log.called.clear();
      for (intptr_t id : {1, 2, 3, 4}) list.SubscribeTo(id, Recording, (long)id);
      log.action = [&](intptr_t identity) {
        if (identity != c.actor) return;
        for (intptr_t gone : c.removed) {
          if (gone == 0) {
            list.RemoveAllMembers();
            continue;
          }
          EXPECT_EQ(1, list.RemoveFrom(gone));
          EXPECT_EQ(0, list.IsSubscriber(gone));
          EXPECT_EQ(0, list.RemoveFrom(gone));
        }
      };
      EXPECT_EQ(0, backwards ? list.SendBackwards(&message) : list.Send(&message));
      EXPECT_EQ(backwards ? c.backward : c.forward, log.called);
      log.action = nullptr;
      Ids left;
      for (intptr_t id : {1, 2, 3, 4}) {
        bool gone = false;
        for (intptr_t r : c.removed) gone = gone || r == id || r == 0;
        if (!gone) left.push_back(id);
      }
      EXPECT_EQ(left, Identities());
      EXPECT_EQ(0ul, list.AccessCount());
    }
  }
}

// A re-sort asked for inside a send waits for the next outermost send, so that no walk sees its
// rows change places; a nested send walks the order of the outer one.
TEST_F(CallForwardTest, ReSortsAskedForDuringASendWaitForTheNextOutermostSend) {
  for (intptr_t id : {1, 2, 3}) list.SubscribeTo(id, Recording, (long)id);
  list.Send(&message);
  log.called.clear();
  bool nested = false;
  log.action = [&](intptr_t identity) {
    if (identity != 1 || nested) return;
    nested = true;
    EXPECT_EQ(1, list.SetSubscriberPriority(3, -1));
    EXPECT_EQ(1, list.SubscribeTo(4, Recording, -2));
    list.Send(&message);  // nested: the same order, the new entry at the end
  };
  list.Send(&message);
  EXPECT_EQ((Ids{1, 1, 2, 3, 4, 2, 3, 4}), log.called);
  EXPECT_EQ(1, list.Unsorted());
  log.called.clear();
  log.action = nullptr;
  list.Send(&message);
  EXPECT_EQ((Ids{4, 3, 1, 2}), log.called);
}

TEST(CallForwardDefaults, TheDefaultListStartsEmptyOnTheProcessPool) {
  ASSERT_NE(nullptr, CMemPool::Data());
  CCmFunction list;
  EXPECT_EQ(CMemPool::Data(), list.Pool());
  EXPECT_EQ(0ul, list.Capacity());
  EXPECT_EQ(8ul, list.GrowStep());
  CCFEntry entry(1, nullptr);
  EXPECT_EQ(1, list.AddMember(&entry));
  EXPECT_EQ(8ul, list.Capacity());
}
