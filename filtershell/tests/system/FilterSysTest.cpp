// The filter system: its messages, the repeat parameters it writes and reads, the OK step with
// its apply, the progress pacing and the mask in the parameter server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/system/zCEffectImports.h"
#include "filtershell/system/zCPSEffect.h"
#include "filtershell/system/zCPSFilterSys.h"
#include "filtershell/tests/support/ShellFixtures.h"
#include "hostplugin/zPSUtils/tests/FakeHost.h"
#include "testsupport/GuardedBytes.h"

namespace {
const long kTestEffectType = 'tefx';
std::vector<std::string> applied;  // values of the effects in the order they were applied
bool sawMask = false;

class CTestEffect : public CValueEffect {
 public:
  CTestEffect() : CValueEffect("zCTestEffect", kTestEffectType) {}
  long ApplyEffect(zCGridParm* destination, zCGridParm* source, zCParmServer* server) override {
    applied.push_back(value);
    if (!destination || destination->IsReadOnly() || !source || !source->IsReadOnly()) return 16;
    sawMask = server && server->ParmRequest(zCEffect::MainMaskImageName());
    return answer;
  }

  static long ClassProc(const zCCompMsg& message, char*& result) {
    if (message.msgCode == kMsgClassName) return AnswerClassName(message, "zCTestEffect");
    if (message.msgClass != kEffectClass || message.msgType != kTestEffectType) return 0;
    if (message.msgCode == kMsgCreate) result = reinterpret_cast<char*>(new CTestEffect);
    return 0;
  }

  long answer = 0;
};

zCComponent::zCRegistrar registrar(kEffectClass, kTestEffectType, CTestEffect::ClassProc);

// A component that is no effect.
class CPlainComponent : public zCComponent {
 public:
  long Type() override { return 'plan'; }
  zEClass DerivedFrom() override { return kCompClass; }
  unsigned char IsDerivedFrom(zEClass cls) override { return cls == kCompClass; }
};

std::string Block(const std::string& value) {
  std::string text = "!Begin!zCTestEffect::value::" + value + ";;zCComponent::oid::0;;!!!End!";
  text.push_back('\0');
  return text;
}

unsigned long fakeTicks = 0;
unsigned long FakeTicks() { return fakeTicks; }
int progressCalls = 0;
void CountProgress(int32_t, int32_t) { ++progressCalls; }
int abortAfter = -1;
int abortCalls = 0;
unsigned char AbortWhenTold() {
  ++abortCalls;
  return abortAfter >= 0 && progressCalls > abortAfter;
}

class FilterSys : public ::testing::Test {
 protected:
  void SetUp() override {
    applied.clear();
    sawMask = false;
    filter = new zCPSFilter(&host.record);
    system = new zCPSFilterSys;
    zCPSFilter::SetResult(1);
  }
  void TearDown() override {
    delete system;
    delete filter;
    zCPSFilterSys::SetTickSource(nullptr);
    if (host.record.parameters) SFakeHost::Dispose(host.record.parameters);
    EXPECT_EQ(0, SFakeHost::handlesOut);
  }
  CTestEffect* Add(const std::string& value, long answer = 0) {
    CTestEffect* effect = new CTestEffect;
    effect->value = value;
    effect->answer = answer;
    system->Effects().AddComp(effect);
    return effect;
  }
  long Send(zEMessage code, long attribute, long dataType) {
    zCCompMsg message(code, kFilterSysClass, attribute, 0, dataType);
    return system->MessageProc(message);
  }

  SFakeHost host;
  zCPSFilter* filter = nullptr;
  zCPSFilterSys* system = nullptr;
};
}  // namespace

TEST_F(FilterSys, Messages) {
  zCCompMsg list(kMsgGetAttribute, kFilterSysClass, 'elst', 0, 'elst');
  EXPECT_EQ(kErrNone, system->MessageProc(list));
  EXPECT_EQ(reinterpret_cast<intptr_t>(&system->Effects()), list.msgData);
  zCCompMsg server(kMsgGetAttribute, kFilterSysClass, kParmServerClass, 0, kParmServerClass);
  EXPECT_EQ(kErrNone, system->MessageProc(server));
  EXPECT_EQ(reinterpret_cast<intptr_t>(&system->Server()), server.msgData);

  zCCompMsg wrongType(kMsgGetAttribute, kFilterSysClass, 'elst', 7, kTypeCString);
  EXPECT_EQ(kErrUnexpectedType, system->MessageProc(wrongType));
  EXPECT_EQ(7, wrongType.msgData);
  EXPECT_EQ(kErrUnexpectedType, Send(kMsgSetAttribute, kFilterSysClass, kTypeCString));
  zCCompMsg otherClass(kMsgGetAttribute, kParmServerClass, 'elst', 0, 'elst');
  EXPECT_EQ(kErrNone, system->MessageProc(otherClass));
  EXPECT_EQ(kErrNone, Send(kMsgGetAttribute, 'what', 'what'));
}

// Every effect's block with its NUL, in list order; entries that are no effects are skipped.
TEST_F(FilterSys, OKSavesEveryEffectThenAppliesThem) {
  host.record.parameters = SFakeHost::Make("old parameters");
  Add("a");
  system->Effects().AddComp(new CPlainComponent);
  Add("b", 25);
  Add("c");
  EXPECT_EQ(kErrNone, Send(kMsgSetAttribute, kFilterSysClass, kFilterSysClass));
  EXPECT_EQ(0, zCPSFilter::Result());
  EXPECT_EQ(Block("a") + Block("b") + Block("c"), SFakeHost::Text(host.record.parameters));
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), applied);
  EXPECT_FALSE(sawMask);
  EXPECT_EQ(0u, system->Server().Count());
}

TEST_F(FilterSys, OKWithoutEffects) {
  EXPECT_EQ(kErrNone, Send(kMsgSetAttribute, kFilterSysClass, kFilterSysClass));
  EXPECT_EQ(0, zCPSFilter::Result());
  EXPECT_EQ(nullptr, host.record.parameters);
}

// A failing effect stops the apply; a cancel is reported as the editor's cancel, not a failure.
TEST_F(FilterSys, FailuresAndCancels) {
  struct SCase {
    long answer;
    long result;
  } cases[] = {{13, 1}, {kErrCancelled, kHostUserCanceled}};
  for (const SCase& c : cases) {
    applied.clear();
    system->Effects().RemoveComps();
    Add("x", c.answer);
    Add("never");
    EXPECT_EQ(c.answer, Send(kMsgSetAttribute, kFilterSysClass, kFilterSysClass));
    EXPECT_EQ(c.result, zCPSFilter::Result());
    EXPECT_EQ(std::vector<std::string>{"x"}, applied);
  }
}

namespace {
int32_t lastDone = -1, lastTotal = -1;
void KeepProgress(int32_t done, int32_t total) {
  lastDone = done;
  lastTotal = total;
}
}  // namespace

// However the reports were paced, an apply that finished leaves the editor's bar full; a failed
// or cancelled one does not.
TEST_F(FilterSys, TheBarEndsFullWhenTheApplyFinished) {
  zCPSFilterSys::SetTickSource(FakeTicks);  // the clock stands still: every paced report is skipped
  host.record.progressProc = KeepProgress;
  for (long answer : {0L, 13L, (long)kErrCancelled}) {
    SCOPED_TRACE(answer);
    lastDone = lastTotal = -1;
    system->Effects().RemoveComps();
    Add("x", answer);
    Send(kMsgSetAttribute, kFilterSysClass, kFilterSysClass);
    EXPECT_EQ(answer == 0 ? zCPSFilterSys::kProgressScale : -1, lastDone);
    EXPECT_EQ(answer == 0 ? zCPSFilterSys::kProgressScale : -1, lastTotal);
  }
}

namespace {
HostHandle FailingNew(int32_t) { return nullptr; }
// The first block makes the handle; the second one needs a resize, which fails.
short FailingResize(HostHandle, int32_t) { return kHostMemFull; }
}  // namespace

// A save that fails disposes of what it made, answers the failure and applies nothing.
TEST_F(FilterSys, FailedSaves) {
  Add("a");
  Add("b");
  host.handles.newProc = FailingNew;
  EXPECT_EQ(kErrOutOfMemory, Send(kMsgSetAttribute, kFilterSysClass, kFilterSysClass));
  EXPECT_EQ(1, zCPSFilter::Result());
  EXPECT_TRUE(applied.empty());

  host.handles.newProc = SFakeHost::New;
  host.handles.setSizeProc = FailingResize;
  EXPECT_EQ(kErrOutOfMemory, Send(kMsgSetAttribute, kFilterSysClass, kFilterSysClass));
  EXPECT_EQ(nullptr, host.record.parameters);
  EXPECT_TRUE(applied.empty());
}

TEST_F(FilterSys, RestoresEveryEffectFromTheParameters) {
  host.record.parameters = SFakeHost::Make(Block("first") + Block("second"));
  EXPECT_EQ(kErrNone, Send(kMsgGetAttribute, kFilterSysClass, kFilterSysClass));
  ASSERT_EQ(2u, system->Effects().Count());
  EXPECT_EQ("first", static_cast<CTestEffect*>(system->Effects()[0])->value);
  EXPECT_EQ("second", static_cast<CTestEffect*>(system->Effects()[1])->value);

  host.handles.lockProc = [](HostHandle, unsigned char) -> char* { return nullptr; };
  EXPECT_EQ(kErrOutOfMemory, Send(kMsgGetAttribute, kFilterSysClass, kFilterSysClass));
  EXPECT_EQ(2u, system->Effects().Count());
  host.record.handleProcs = nullptr;
  EXPECT_EQ(kErrNotFound, Send(kMsgGetAttribute, kFilterSysClass, kFilterSysClass));
}

TEST_F(FilterSys, TheMaskIsOfferedDuringTheApply) {
  host.record.haveMask = 1;
  Add("m");
  EXPECT_EQ(kErrNone, Send(kMsgSetAttribute, kFilterSysClass, kFilterSysClass));
  EXPECT_TRUE(sawMask);
  EXPECT_EQ(0u, system->Server().Count());
}

// The editor hears of progress when more than 10 ticks have passed; the abort test is asked at
// every step, before the position, so a cancel shows no position.
TEST_F(FilterSys, ProgressPacingAndAbort) {
  zCPSFilterSys::SetTickSource(FakeTicks);
  host.record.progressProc = CountProgress;
  host.record.abortProc = AbortWhenTold;
  progressCalls = 0;
  abortCalls = 0;
  abortAfter = -1;
  CCFEntryData data;
  CCFEntryParms advanced(0, 2, 0, 0, 0, 0), other(0, 3, 0, 0, 0, 0);
  struct SCase {
    unsigned long tick;
    int calls;
  } cases[] = {{100, 1}, {105, 1}, {110, 1}, {111, 2}, {122, 3}};
  for (const SCase& c : cases) {
    fakeTicks = c.tick;
    EXPECT_EQ(kErrNone, zCPSFilterSys::ApplyProgressProc(0, &advanced, &data));
    EXPECT_EQ(c.calls, progressCalls);
  }
  fakeTicks = 200;
  EXPECT_EQ(kErrNone, zCPSFilterSys::ApplyProgressProc(0, &other, &data));
  EXPECT_EQ(3, progressCalls);
  EXPECT_EQ(5, abortCalls);  // one per step, paced or not; none for other events
  abortAfter = 2;
  EXPECT_EQ(kErrCancelled, zCPSFilterSys::ApplyProgressProc(0, &advanced, &data));
  EXPECT_EQ(3, progressCalls);  // the cancel shows no position
  EXPECT_EQ(122, data.Data0());
}

// Damaged forms of the host's parameter text, read from where the host's lock puts it: a text
// that ends where an inaccessible page begins, cut at every byte of two blocks (so at each of
// their markers and fields). Only the blocks whose end marker is there are restored.
static const CGuardedBytes* hostText = nullptr;

TEST_F(FilterSys, CutParameterTextsRestoreTheWholeBlocksOnly) {
  const std::string whole = Block("first") + Block("second");
  const size_t firstEnd = Block("first").size() - 1;  // the first block without its NUL
  host.record.parameters = SFakeHost::Make("x");
  host.handles.getSizeProc = [](HostHandle) -> int32_t { return (int32_t)hostText->Size(); };
  host.handles.lockProc = [](HostHandle, unsigned char) -> char* { return hostText->Data(); };
  host.handles.unlockProc = [](HostHandle) {};
  for (size_t cut = 1; cut <= whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    CGuardedBytes text(whole.substr(0, cut));
    ASSERT_TRUE(text.IsValid());
    hostText = &text;
    delete system;
    system = new zCPSFilterSys;
    EXPECT_EQ(0, Send(kMsgGetAttribute, kFilterSysClass, kFilterSysClass));
    const unsigned long expected = cut < firstEnd ? 0 : cut < whole.size() - 1 ? 1 : 2;
    EXPECT_EQ(expected, system->Effects().Count());
    hostText = nullptr;
  }
}
