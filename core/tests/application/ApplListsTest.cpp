// The application's receiver, operating-system and heartbeat lists, the system queue, modality
// events and the pointer heart, with a headless test application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/application/Appl.h"
#include "core/application/Modality.h"
#include "core/application/ReceiverData.h"
#include "core/application/Timer.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestAppl.h"

namespace {

// Receivers record "<name>:<code>" into a shared trace; the identity is the receiver.
struct SReceiver {
  std::string name;
  std::vector<std::string>* trace;
  long answer = 0;
  void (*action)(SReceiver*) = nullptr;
  CAppl* appl = nullptr;
  SReceiver* other = nullptr;
};

long ReceiverP(intptr_t identity, const CCFEntryParms* message, CCFEntryData*) {
  SReceiver* r = reinterpret_cast<SReceiver*>(identity);
  r->trace->push_back(r->name + ":" + std::to_string(message->Value()));
  if (r->action) r->action(r);
  return r->answer;
}

intptr_t Id(SReceiver& r) { return reinterpret_cast<intptr_t>(&r); }

class ApplLists : public ::testing::Test {
 protected:
  CTestAppl appl;
  std::vector<std::string> trace;
  SReceiver Make(const char* name) {
    SReceiver r;
    r.name = name;
    r.trace = &trace;
    r.appl = &appl;
    return r;
  }
  long SendCode(long code, bool backwards = false) {
    CReceiverData data;
    return backwards ? appl.SendBackwards(code, data, 0) : appl.Send(code, data, 0);
  }
};

TEST_F(ApplLists, SendsByAscendingPriorityAndBackwardsInReverse) {
  EXPECT_EQ(kErrNone, SendCode(1));  // an empty list answers 0
  SReceiver ten = Make("ten"), five = Make("five");
  ASSERT_TRUE(appl.SubscribeToRCF(Id(ten), ReceiverP, 10));
  ASSERT_TRUE(appl.SubscribeToRCF(Id(five), ReceiverP, 5));
  EXPECT_TRUE(appl.Unsorted());
  SendCode(1);
  EXPECT_FALSE(appl.Unsorted());
  SendCode(2, true);
  EXPECT_EQ((std::vector<std::string>{"five:1", "ten:1", "ten:2", "five:2"}), trace);

  EXPECT_TRUE(appl.SetRCFSubscriberPriority(Id(ten), 10));
  EXPECT_FALSE(appl.Unsorted());  // the same priority marks no re-sort
  EXPECT_TRUE(appl.SetRCFSubscriberPriority(Id(ten), 1));
  EXPECT_TRUE(appl.Unsorted());
  long priority = 0;
  EXPECT_TRUE(appl.GetRCFSubscriberPriority(Id(ten), priority));
  EXPECT_EQ(1, priority);
  trace.clear();
  five.answer = 26;
  EXPECT_EQ(kErrHandled, SendCode(3));  // the first non-zero answer ends the send
  EXPECT_EQ((std::vector<std::string>{"ten:3", "five:3"}), trace);
  EXPECT_TRUE(appl.RemoveFromRCF(Id(ten)));
  EXPECT_FALSE(appl.RemoveFromRCF(Id(ten)));
  EXPECT_FALSE(appl.IsRCFSubscriber(Id(ten)));
  long unused;
  EXPECT_FALSE(appl.GetRCFSubscriberPriority(Id(ten), unused));
}

// A receiver deleted from inside a handler is never called afterwards, and no other receiver is
// skipped or called twice, also when a nested send re-sorts the list.
TEST_F(ApplLists, RemovalAndResortDuringASendSkipNobody) {
  SReceiver a = Make("a"), b = Make("b"), c = Make("c"), d = Make("d");
  appl.SubscribeToRCF(Id(a), ReceiverP, 1);
  appl.SubscribeToRCF(Id(b), ReceiverP, 2);
  appl.SubscribeToRCF(Id(c), ReceiverP, 3);
  appl.SubscribeToRCF(Id(d), ReceiverP, 4);
  SendCode(0);
  trace.clear();
  // a removes itself and c; b sends again (nested) after moving d to the front.
  a.other = &c;
  a.action = [](SReceiver* r) {
    r->appl->RemoveFromRCF(reinterpret_cast<intptr_t>(r));
    r->appl->RemoveFromRCF(reinterpret_cast<intptr_t>(r->other));
  };
  b.other = &d;
  b.action = [](SReceiver* r) {
    r->action = nullptr;
    r->appl->SetRCFSubscriberPriority(reinterpret_cast<intptr_t>(r->other), 0);
    CReceiverData nested;
    r->appl->Send(9, nested, 0);
  };
  SendCode(1);
  EXPECT_EQ((std::vector<std::string>{"a:1", "b:1", "b:9", "d:9", "d:1"}), trace);
  trace.clear();
  SendCode(2);  // the re-sort waited for this send
  EXPECT_EQ((std::vector<std::string>{"d:2", "b:2"}), trace);
}

TEST_F(ApplLists, OperatingSystemListIsItsOwn) {
  SReceiver os = Make("os"), rcf = Make("rcf");
  appl.SubscribeToOCF(Id(os), ReceiverP, 7);
  appl.SubscribeToRCF(Id(rcf), ReceiverP, 7);
  CReceiverData data;
  appl.SendOS(data);
  EXPECT_EQ(std::vector<std::string>{"os:0"}, trace);
  EXPECT_TRUE(appl.IsOCFSubscriber(Id(os)));
  EXPECT_FALSE(appl.IsOCFSubscriber(Id(rcf)));
}

TEST_F(ApplLists, GlobalRepaintOfAnEmptyRectangleSendsNothing) {
  SReceiver r = Make("r");
  appl.SubscribeToRCF(Id(r), ReceiverP, 0);
  appl.GlobalRepaint(CiRect(10, 10, 10, 20));
  EXPECT_TRUE(trace.empty());
  appl.GlobalRepaint(CiRect(0, 0, 10, 20));
  EXPECT_EQ(std::vector<std::string>{"r:9"}, trace);
}

// The heartbeat runs HCF in subscription order with the pulse; a non-zero answer ends the pass
// and is told (silently for 24).
TEST_F(ApplLists, HeartbeatStopsAtANonZeroAnswerAndTellsIt) {
  SReceiver first = Make("first"), second = Make("second");
  appl.SubscribeToHCF(Id(first), ReceiverP);
  appl.SubscribeToHCF(Id(second), ReceiverP);
  appl.Heartbeat(0, 0, 0);
  EXPECT_EQ(1u, appl.HBCurrentPulse());
  first.answer = 24;
  appl.Heartbeat(0, 0, 0);
  EXPECT_TRUE(appl.messages.empty());
  first.answer = 9;
  appl.Heartbeat(0, 0, 0);
  EXPECT_EQ((std::vector<std::string>{"first:0", "second:0", "first:0", "first:0"}), trace);
  ASSERT_EQ(1u, appl.messages.size());
  EXPECT_EQ("An unexpected error has occurred (out of memory).", appl.messages[0]);
  EXPECT_TRUE(appl.RemoveFromHCF(Id(first)));
  EXPECT_FALSE(appl.IsHCFSubscriber(Id(first)));
}

std::vector<long>* queueTrace;
CAppl* queueAppl;

long Queued(CCFEntryParms& parms) {
  queueTrace->push_back(parms.Value());
  if (parms.Value() == 1000) queueAppl->PostToASQ(Queued, CCFEntryParms(0, 1001, 0, 0, 0, 0));
  return parms.Value() == 5 ? 16 : 0;
}

TEST_F(ApplLists, SystemQueueKeepsOrderGrowsAndDefersNewPosts) {
  std::vector<long> calls;
  queueTrace = &calls;
  queueAppl = &appl;
  for (long i = 0; i < 70; ++i) ASSERT_EQ(kErrNone, appl.PostToASQ(Queued, CCFEntryParms(0, i, 0, 0, 0, 0)));
  ASSERT_EQ(kErrNone, appl.PostToASQ(Queued, CCFEntryParms(0, 1000, 0, 0, 0, 0)));
  appl.ProcessASQ();
  ASSERT_EQ(71u, calls.size());
  for (long i = 0; i < 70; ++i) EXPECT_EQ(i, calls[i]);
  EXPECT_EQ(1000, calls[70]);
  ASSERT_EQ(1u, appl.messages.size());  // entry 5 answered 16
  EXPECT_EQ(1u, appl.AsySysQ().Count());  // posted while processing: waits for the next call
  appl.Heartbeat(0, 0, 1);
  EXPECT_EQ(1001, calls.back());
  EXPECT_EQ(0u, appl.AsySysQ().Count());
}

// Modality changes go forwards on Begin and backwards on End with the depth before the change.
long ModalityReceiver(intptr_t identity, const CCFEntryParms* message, CCFEntryData*) {
  SReceiver* r = reinterpret_cast<SReceiver*>(identity);
  const CReceiverData* data = reinterpret_cast<const CReceiverData*>(message->Par0());
  r->trace->push_back(r->name + ":" + std::to_string(message->Value()) + "/" + std::to_string(data->Message0()));
  return 0;
}

TEST_F(ApplLists, ModalityEventsAndGuardsRestoreState) {
  SReceiver low = Make("low"), high = Make("high");
  appl.SubscribeToRCF(Id(low), ModalityReceiver, 1);
  appl.SubscribeToRCF(Id(high), ModalityReceiver, 2);
  {
    COsModality modal;
    EXPECT_EQ(1u, appl.Modality());
    EXPECT_EQ(1u, appl.OsModality());
    EXPECT_TRUE(appl.PointerSystem());
    EXPECT_FALSE(appl.CanActivate(1));
  }
  EXPECT_EQ(0u, appl.Modality());
  EXPECT_EQ(0u, appl.OsModality());
  EXPECT_FALSE(appl.PointerSystem());
  EXPECT_TRUE(appl.CanActivate(0));
  EXPECT_EQ((std::vector<std::string>{"low:7/0", "high:7/0", "low:8/0", "high:8/0", "high:8/1", "low:8/1", "high:7/1",
                                      "low:7/1"}),
            trace);

  appl.SetPointerBusy();
  {
    CPointerBusy busy;  // already busy: nothing changes at either end
    CPointerReady ready;
    EXPECT_FALSE(appl.PointerBusy());
  }
  EXPECT_TRUE(appl.PointerBusy());
  appl.HidePointer();
  {
    CPointerShower shower;
    EXPECT_FALSE(appl.PointerHidden());
  }
  EXPECT_TRUE(appl.PointerHidden());
}

// The pointer heart: at most one throttled heart per tick, the receivers' pointer mark counts as
// taken, and masking holds until unmasked.
class CPointerAppl : public CTestAppl {
 public:
  int hearts = 0;
  std::vector<std::string> primitives;
  long answer = 0;
  unsigned char mark = 0;
  long heart_p() override {
    ++hearts;
    CReceiverData data;
    if (mark) SetPointerHandled(data);
    return answer ? answer : (PointerHandled(data) ? 26 : 0);
  }
  void show_p() override { primitives.push_back("show"); }
  void hide_p() override { primitives.push_back("hide"); }
  void setbusy_p() override { primitives.push_back("busy"); }
  void setready_p() override { primitives.push_back("ready"); }
};

TEST(ApplPointer, HeartThrottlesPerTickAndFollowsTheState) {
  CPointerAppl appl;
  // Both hearts must fall into the tick the first one ran in: the second is then throttled. A
  // busy machine may move the clock on between them, which the next attempt tries again.
  for (int attempt = 0; attempt < 200; ++attempt) {
    appl.hearts = 0;
    appl.PointerHeart(0);
    const unsigned long tick = appl.PointerTicks();
    appl.PointerHeart(1);
    if (CorvixTicks_() == tick) break;
  }
  EXPECT_EQ(1, appl.hearts);

  struct SCase {
    unsigned char hidden, busy, mark;
    std::vector<std::string> primitives;
  } cases[] = {
      {0, 0, 0, {"ready", "show"}},
      {0, 1, 0, {"busy", "show"}},
      {1, 0, 0, {"hide"}},
      {0, 1, 1, {"show"}},  // a receiver shows its own pointer: no shape is forced
      {1, 0, 1, {"hide"}},
  };
  for (const SCase& c : cases) {
    CPointerAppl state;
    state.HidePointer();
    if (!c.hidden) state.ShowPointer();
    if (c.busy) state.SetPointerBusy();
    state.mark = c.mark;
    state.primitives.clear();
    state.PointerHeart(0);
    EXPECT_EQ(c.primitives, state.primitives);
  }

  CPointerAppl masked;
  masked.mark = 1;  // the heart keeps the mask only while a receiver draws the pointer
  masked.MaskPointer();
  masked.primitives.clear();
  masked.ShowPointer();
  EXPECT_EQ(std::vector<std::string>{"hide"}, masked.primitives);
  masked.primitives.clear();
  masked.UnmaskPointer();
  EXPECT_EQ((std::vector<std::string>{"show", "show"}), masked.primitives);
}

}  // namespace

// Copying a modality guard would end the modality twice: the copy ends the program instead.
namespace {
const char kGuardCopyChild[] = "QELV_GUARD_COPY_CHILD";
}  // namespace

TEST(ApplGuards, DISABLED_ChildCopiesAModalityGuard) {
  if (!IsChildTest(kGuardCopyChild)) GTEST_SKIP();
  CTestAppl appl;
  CModality modality;
  CModality copy(modality);
}

TEST(ApplGuards, CopyingAGuardEndsTheProgram) {
  EXPECT_EQ((DWORD)kCorvixFatalityExitCode, RunChildTest("ApplGuards.DISABLED_ChildCopiesAModalityGuard", kGuardCopyChild));
}
