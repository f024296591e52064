/*
 * Tests the parameter server: records looked up by name, the use counts that let several servers
 * share one parameter, the server's registration as a component class of its own module, and
 * Restore, which turns records in a text into set-attribute messages to new components of the
 * named classes. CountedParm counts live parameters to show when servers let go of them; Recorder
 * serves as the named class and notes each message it gets in seen.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "components/zCComponent/tests/ComponentOfClass.h"
#include "components/zCParmServer/zCGridCImage.h"
#include "components/zCParmServer/zCParmServer.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/GuardedBytes.h"

namespace {

// A parameter that counts its live instances.
class CountedParm : public zCGridCImage {
 public:
  static int live;
  CountedParm() { ++live; }
  ~CountedParm() override { --live; }
};
int CountedParm::live = 0;

TEST(zCParmServer, RecordsAreFoundByExactNameInTheOrderAdded) {
  zCParmServer server;
  CountedParm* first = new CountedParm;
  CountedParm* second = new CountedParm;
  const std::string longName(300, 'n');
  ASSERT_EQ(kErrNone, server.AddParm(first, "mask", "the first"));
  // The same name again adds a second record; lookups answer the first one added.
  ASSERT_EQ(kErrNone, server.AddParm(second, "mask", nullptr));
  // Each record takes one use of its parameter, hence a share count of 2. The 300-character name
  // is kept cut to 255 characters.
  ASSERT_EQ(kErrNone, server.AddParm(second, longName.c_str(), std::string(400, 'i').c_str()));
  EXPECT_EQ(2ul, second->ShareCount());

  struct Case {
    std::string name;
    zCParm* expected;
  };
  // Names match exactly and by case; the cut name finds the record while the full 300 characters
  // do not.
  const Case cases[] = {{"mask", first},   {"Mask", nullptr}, {"mas", nullptr}, {longName.substr(0, 255), second},
                        {longName, nullptr}, {"", nullptr}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, server.ParmRequest(c.name.c_str())) << c.name.size();

  char info[zCParmServer::kTextSize];
  ASSERT_EQ(kErrNone, server.ParmInfo(first, info));
  EXPECT_STREQ("the first", info);
  ASSERT_EQ(kErrNone, server.ParmInfo(second, info));
  // ParmInfo answers the parameter's first record, whose null info reads as empty.
  EXPECT_STREQ("", info);
  CountedParm stranger;
  EXPECT_EQ(kErrNotFound, server.ParmInfo(&stranger, info));

  // RemoveAll gives back each record's use, which deletes first and second; the stranger was never
  // added.
  server.RemoveAll();
  EXPECT_EQ(nullptr, server.ParmRequest("mask"));
  EXPECT_EQ(1, CountedParm::live);  // the stranger
  EXPECT_EQ(kErrNotFound, server.ParmInfo(&stranger, info));
}

// Each server holds one use, so the parameter outlives the server that ends first and goes with
// the second.
TEST(zCParmServer, AParameterInTwoServersGoesWithTheLastOfThem) {
  CountedParm* shared = new CountedParm;
  {
    zCParmServer kept;
    {
      zCParmServer other;
      ASSERT_EQ(kErrNone, other.AddParm(shared, "image", ""));
      ASSERT_EQ(kErrNone, kept.AddParm(shared, "image", ""));
    }
    EXPECT_EQ(1, CountedParm::live);
    EXPECT_EQ(shared, kept.ParmRequest("image"));
  }
  EXPECT_EQ(0, CountedParm::live);
}

TEST(zCParmServer, IsAComponentClassOfItsOwnModule) {
  zEClass cls = 0;
  long type = 0;
  ASSERT_EQ(kErrNone, zCComponent::ClassNameToType("zCParmServer", cls, type));
  EXPECT_EQ(kParmServerClass, cls);
  EXPECT_EQ(kParmServerClass, type);

  char* slot = nullptr;
  EXPECT_EQ(kErrHandled, zCParmServer::RegistryMessageProc(
                             zCCompMsg(kMsgClassName, 0, 0, reinterpret_cast<intptr_t>("zCParmServer")), slot));
  EXPECT_EQ(kErrHandled,
            zCParmServer::RegistryMessageProc(zCCompMsg(kMsgDerives, kParmServerClass, kParmServerClass, 0, kCompClass), slot));

  zCComponent* a = nullptr;
  zCComponent* b = nullptr;
  ASSERT_EQ(kErrNone, zCComponent::CreateComponent(kParmServerClass, kParmServerClass, a));
  ASSERT_EQ(kErrNone, zCComponent::CreateComponent("zCParmServer", b));
  EXPECT_NE(a, b);
  // A new component has no users, and zCSharedBase::Delete refuses an object with 0 users, so
  // these are deleted directly.
  EXPECT_EQ(0ul, a->ShareCount());
  EXPECT_EQ(1, a->IsDerivedFrom(kCompClass));
  delete a;
  delete b;

  typedef long* (*TypeProc)(long*, long*);
  // The module's exported GETTYPEPROC writes the class and type through its arguments and answers
  // its first pointer.
  TypeProc proc = reinterpret_cast<TypeProc>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("zCParmServer.dll"), "GETTYPEPROC")));
  ASSERT_NE(nullptr, proc);
  long c = 0, t = 0;
  EXPECT_EQ(&c, proc(&c, &t));
  EXPECT_EQ(kParmServerClass, c);
  EXPECT_EQ(kParmServerClass, t);
}

// The class that parameter server texts name in these tests: records every 'seta' it gets and
// adds a parameter under the record's name to the server.
const zEClass kRecorderClass = 'recd';
struct Seen {
  zCCompMsg message;
  std::string name, value;
};
std::vector<Seen> seen;
int recordersMade = 0;

class Recorder : public ComponentOfClass<kRecorderClass> {
 public:
  long MessageProc(zCCompMsg& message) override {
    // msgData2 is a table of strings, the record's name and value and then a null; msgData is the
    // server.
    char** strings = reinterpret_cast<char**>(message.msgData2);
    seen.push_back({message, strings[0], strings[1]});
    EXPECT_EQ(nullptr, strings[2]);
    zCParmServer* server = reinterpret_cast<zCParmServer*>(message.msgData);
    // The parameter under the record's name lets the test find each sent record with ParmRequest.
    return server->AddParm(new zCGridCImage, strings[0], strings[1]);
  }
  static long ClassProc(const zCCompMsg& message, char*& result) {
    if (message.msgCode == kMsgClassName) return AnswerClassName(message, "zCRecorder");
    // Only a create message for its own class makes a Recorder, counted in recordersMade.
    if (message.msgCode == kMsgCreate && message.msgClass == kRecorderClass) {
      result = reinterpret_cast<char*>(new Recorder);
      ++recordersMade;
    }
    return 0;
  }
};

TEST(zCParmServer, RestoreSendsEachRecordToANewComponentOfItsClass) {
  // Ties kRecorderClass to Recorder::ClassProc, so the name zCRecorder in the texts reaches a
  // Recorder.
  zCComponent::zCRegistrar recorder(kRecorderClass, kRecorderClass, Recorder::ClassProc);
  const std::string name119(119, 'a'), name120(120, 'a');
  struct Case {
    const char* what;
    std::string text;
    long status;
    int made;
    std::vector<std::pair<std::string, std::string>> records;
  };
  // A record is zCParmServer:name:class:value; and the value runs to the ';', so it may hold
  // colons. An unknown class or a missing second colon is passed over with status 0; an empty name
  // or class, or a text ending behind the class's colon, gives kErrInvalidFormat. A 120-character
  // name skips its record but not the next.
  std::vector<Case> cases = {
      {"one record", "zCParmServer:mask:zCRecorder:v1;", 0, 1, {{"mask", "v1"}}},
      {"two records and noise", "x zCParmServer:a:zCRecorder:1; y zCParmServer:b:zCRecorder:2;z", 0, 2,
       {{"a", "1"}, {"b", "2"}}},
      {"value with colons", "zCParmServer:n:zCRecorder:c:\\dir:x;", 0, 1, {{"n", "c:\\dir:x"}}},
      {"unknown class", "zCParmServer:n:zCNobody:v;", 0, 0, {}},
      {"no closing ;", "zCParmServer:n:zCRecorder:v", 0, 1, {}},
      {"empty name", "zCParmServer::zCRecorder:v;", kErrInvalidFormat, 0, {}},
      {"empty class", "zCParmServer:n::v;", kErrInvalidFormat, 0, {}},
      {"nothing after the class", "zCParmServer:n:zCRecorder:", kErrInvalidFormat, 0, {}},
      {"no second colon", "zCParmServer:n", 0, 0, {}},
      {"119-character name", "zCParmServer:" + name119 + ":zCRecorder:v;", 0, 1, {{name119, "v"}}},
      {"120-character name", "zCParmServer:" + name120 + ":zCRecorder:v;zCParmServer:b:zCRecorder:2;", 0, 1,
       {{"b", "2"}}},
  };
  // The record cut at every byte (so at each of its fields): nothing is sent without the closing
  // ';', and the text that ends right behind the class name's colon has no value.
  const std::string whole = cases[0].text;
  // The class name's colon is byte 28 of whole, so a cut at 29 ends right behind it; cuts at 30
  // and 31 make a recorder but send nothing, and shorter cuts make none.
  for (size_t cut = 0; cut < whole.size(); ++cut)
    cases.push_back({"cut", whole.substr(0, cut), cut == 29 ? (long)kErrInvalidFormat : 0L, cut > 29 ? 1 : 0, {}});
  for (const Case& c : cases) {
    seen.clear();
    recordersMade = 0;
    zCParmServer server;
    CGuardedBytes text(c.text);  // the text ends where an inaccessible page begins
    ASSERT_TRUE(text.IsValid());
    EXPECT_EQ(c.status, server.Restore(text.Data(), text.Length())) << c.what << " " << c.text;
    // Restore leaves the text unwritten.
    EXPECT_EQ(c.text, std::string(text.Data(), text.Size())) << c.what;
    EXPECT_EQ(c.made, recordersMade) << c.what;
    ASSERT_EQ(c.records.size(), seen.size()) << c.what;
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(c.records[i].first, seen[i].name) << c.what;
      EXPECT_EQ(c.records[i].second, seen[i].value) << c.what;
      const zCCompMsg& m = seen[i].message;
      // Every record arrives as a set-attribute message from the server, carrying the server
      // itself and the string table.
      EXPECT_EQ(kMsgSetAttribute, m.msgCode);
      EXPECT_EQ(kRecorderClass, m.msgClass);
      EXPECT_EQ(kParmServerClass, m.msgType);
      EXPECT_EQ(reinterpret_cast<intptr_t>(&server), m.msgData);
      EXPECT_EQ(kParmServerClass, m.msgDataType);
      EXPECT_EQ(kTypeCStringTable, m.msgData2Type);
      EXPECT_NE(nullptr, server.ParmRequest(c.records[i].first.c_str())) << c.what;
    }
  }
}

}  // namespace
