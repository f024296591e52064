/*
 * Tests the UI message object and the message-system singleton: exact name comparisons and copies,
 * the create and dispose life, Send stopping at the first nonzero answer, receivers added or
 * removed during a send, and posted copies delivered through the application's queue. Each
 * receiver is registered under the address of a Receiver struct, and the shared Receive callback
 * turns that id back into the struct, records "name/group", runs the optional hook and returns the
 * fixed answer. The fixture creates the system before each TEST_F and disposes it after, so each
 * of those tests starts with no receivers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/TestAppl.h"
#include "uicore/messages/UIMsgSys.h"

namespace {

// A receiver: records the names it saw and answers a fixed value; it may act on the system too.
struct Receiver {
  // Returned from Receive to Send; in these tests a nonzero answer ends the send.
  long answer = 0;
  std::vector<std::string> seen;
  // A plain function pointer, so the hook can only be a captureless lambda; that is why the
  // receivers it acts on are reached through the globals late and victim.
  void (*during)(Receiver&) = nullptr;
};

// The id is the Receiver address that Add registered, so the cast back is exact only for ids made
// by Add.
long Receive(intptr_t id, zCUIMsg* msg, CCFEntryData*) {
  Receiver& r = *reinterpret_cast<Receiver*>(id);
  r.seen.push_back(std::string(msg->IDName()) + "/" + msg->IDGroup());
  if (r.during) r.during(r);
  return r.answer;
}

class UIMsgSysTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(kErrNone, zCUIMsgSys::Create()); }
  void TearDown() override { zCUIMsgSys::Dispose(); }
  static zCUIMsgSys& Sys() { return *zCUIMsgSys::MsgSys(); }
  // ASSERT_TRUE in a void helper only returns from the helper, not from the calling test.
  static void Add(Receiver& r) { ASSERT_TRUE(Sys().Add(reinterpret_cast<intptr_t>(&r), Receive)); }
  CTestAppl appl;
};

TEST(UIMsgTest, NullNamesAreEmptyAndComparisonIsExact) {
  zCUIMsg msg(zCUIMsg::kSelected, nullptr, nullptr, nullptr, zCUIMsg::kNoFlags);
  EXPECT_TRUE(msg.NameEqual(""));
  EXPECT_TRUE(msg.ClassEqual(nullptr));
  EXPECT_TRUE(msg.GroupEqual(""));
  msg.SetIDName("OK");
  EXPECT_TRUE(msg.NameEqual("OK"));
  EXPECT_FALSE(msg.NameEqual("ok"));
  EXPECT_FALSE(msg.NameEqual("OK "));
  msg.SetIDGroup(nullptr);
  EXPECT_STREQ("", msg.IDGroup());
  // A copy's empty names do not point into the original.
  zCUIMsg* original = new zCUIMsg(zCUIMsg::kTracking, nullptr, nullptr, nullptr, zCUIMsg::kToEveryCanvas);
  zCUIMsg copy(*original);
  delete original;
  EXPECT_STREQ("", copy.IDName());
  EXPECT_TRUE(copy.HasFlag(zCUIMsg::kToEveryCanvas));
  EXPECT_EQ(zCUIMsg::kTracking, copy.MsgType());
}

// A plain TEST with no fixture, so no system exists at its start; a second Dispose with nothing to
// dispose still answers kErrNone.
TEST(UIMsgSysLifeTest, SingletonExistsOnlyBetweenCreateAndDispose) {
  EXPECT_EQ(nullptr, zCUIMsgSys::MsgSys());
  ASSERT_EQ(kErrNone, zCUIMsgSys::Create());
  EXPECT_NE(nullptr, zCUIMsgSys::MsgSys());
  EXPECT_NE(kErrNone, zCUIMsgSys::Create());  // one system at a time
  EXPECT_EQ(kErrNone, zCUIMsgSys::Dispose());
  EXPECT_EQ(nullptr, zCUIMsgSys::MsgSys());
  EXPECT_EQ(kErrNone, zCUIMsgSys::Dispose());
}

TEST_F(UIMsgSysTest, SendWithoutReceiversAnswersZero) {
  zCUIMsg msg(zCUIMsg::kSelected, "a", "", "g", zCUIMsg::kNoFlags);
  EXPECT_EQ(kErrNone, Sys().Send(&msg));
}

TEST_F(UIMsgSysTest, SendStopsAtTheFirstNonZeroAnswer) {
  struct Case {
    long answers[3];
    long result;
    size_t reached;  // receivers that saw the message
  } const cases[] = {{{0, 0, 0}, 0, 3}, {{26, 0, 0}, 26, 1}, {{0, 24, 7}, 24, 2}, {{0, 0, 9}, 9, 3}};
  for (const Case& c : cases) {
    // Fresh receivers each case; they are all removed at the end so Count is back to zero before
    // the next case registers new ones.
    Receiver r[3];
    for (int i = 0; i < 3; ++i) {
      r[i].answer = c.answers[i];
      Add(r[i]);
    }
    zCUIMsg msg(zCUIMsg::kSelected, "el", "", "canvas", zCUIMsg::kNoFlags);
    EXPECT_EQ(c.result, Sys().Send(&msg));
    size_t reached = 0;
    for (auto& one : r) reached += one.seen.size();
    EXPECT_EQ(c.reached, reached);
    for (auto& one : r) Sys().Remove(reinterpret_cast<intptr_t>(&one));
    EXPECT_EQ(0ul, Sys().Count());
  }
}

// Globals because the hooks are captureless lambdas that must find their target without state.
Receiver* late = nullptr;
Receiver* victim = nullptr;

TEST_F(UIMsgSysTest, ReceiversAddedDuringASendAreReachedRemovedOnesCloseTheGap) {
  Receiver first, second, third, added;
  late = &added;
  first.during = [](Receiver&) { zCUIMsgSys::MsgSys()->Add(reinterpret_cast<intptr_t>(late), Receive); };
  Add(first);
  Add(second);
  zCUIMsg msg(zCUIMsg::kSelected, "el", "", "g", zCUIMsg::kNoFlags);
  EXPECT_EQ(kErrNone, Sys().Send(&msg));
  EXPECT_EQ(1u, added.seen.size());

  // The first removes itself: the entry that moves into its place is passed over in this send.
  Sys().RemoveAllMembers();
  Receiver a, b, c;
  victim = &a;
  a.during = [](Receiver&) { zCUIMsgSys::MsgSys()->Remove(reinterpret_cast<intptr_t>(victim)); };
  Add(a);
  Add(b);
  Add(c);
  EXPECT_EQ(kErrNone, Sys().Send(&msg));
  EXPECT_EQ(1u, a.seen.size());
  EXPECT_EQ(0u, b.seen.size());
  EXPECT_EQ(1u, c.seen.size());
  // a already removed itself during the send, so a second Remove finds nothing.
  EXPECT_FALSE(Sys().Remove(reinterpret_cast<intptr_t>(&a)));
  EXPECT_EQ(nullptr, Sys().IdToEntry(reinterpret_cast<intptr_t>(&a)));
  EXPECT_NE(nullptr, Sys().IdToEntry(reinterpret_cast<intptr_t>(&b)));
}

TEST_F(UIMsgSysTest, PostedCopyOwnsItsNamesAndReachesEveryReceiver) {
  Receiver r1, r2;
  Add(r1);
  Add(r2);
  // The name lives on the heap so it can be overwritten and freed after PostMsg; the receivers
  // still seeing "Slider" shows the posted copy holds its own names.
  char* name = new char[8];
  std::strcpy(name, "Slider");
  {
    zCUIMsg msg(zCUIMsg::kEndTrack, name, "cls", "Filter", zCUIMsg::kNoFlags);  // flag 0 clear
    msg.SetPar4(-1);
    ASSERT_EQ(kErrNone, Sys().PostMsg(msg));
  }
  std::memset(name, 'x', 7);
  delete[] name;
  EXPECT_TRUE(r1.seen.empty());
  // One post waits undelivered until the application's queue is processed.
  EXPECT_EQ(1ul, Sys().Outstanding());
  appl.ProcessASQ();
  ASSERT_EQ(1u, r1.seen.size());
  EXPECT_EQ("Slider/Filter", r1.seen[0]);
  EXPECT_EQ(1u, r2.seen.size());
  EXPECT_EQ(0ul, Sys().Outstanding());
}

TEST_F(UIMsgSysTest, LongNamesAreCutInThePostedCopy) {
  Receiver r;
  Add(r);
  std::string longName(300, 'n');
  zCUIMsg msg(zCUIMsg::kSelected, longName.c_str(), longName.c_str(), "g", zCUIMsg::kNoFlags);
  ASSERT_EQ(kErrNone, Sys().PostMsg(msg));
  appl.ProcessASQ();
  ASSERT_EQ(1u, r.seen.size());
  // Both the name and the class are 300 characters, but only the name and group are recorded: 127
  // characters of the name survive.
  EXPECT_EQ(std::string(127, 'n') + "/g", r.seen[0]);
}

TEST_F(UIMsgSysTest, PostsStillQueuedAtDisposeAreFreedAndNeverRun) {
  Receiver r;
  Add(r);
  zCUIMsg msg(zCUIMsg::kSelected, "OK", "", "g", zCUIMsg::kToEveryCanvas);
  ASSERT_EQ(kErrNone, Sys().PostMsg(msg));
  ASSERT_EQ(kErrNone, Sys().PostMsg(msg));
  zCUIMsgSys::Dispose();
  ASSERT_EQ(kErrNone, zCUIMsgSys::Create());  // a new system, perhaps at the same address
  Add(r);
  appl.ProcessASQ();
  // Neither old post reaches r under the new system, and the application records no messages from
  // them.
  EXPECT_TRUE(r.seen.empty());
  EXPECT_TRUE(appl.messages.empty());
}

}  // namespace
