/*
 * Implements the test components. TestComp writes and reads its own attribute level of name,
 * embedded binary blob and count. The class procedures of TestComp and TestOne answer name,
 * derives and create messages. TestOne's procedure keeps its single instance in a static
 * zTOneInstance that the init, create and term messages drive.
 */
#include "TestComponents.h"

#include <cstdlib>
#include <cstring>

#include "components/zCComponent/zKeySearch.h"

int TestComp::live = 0;
int TestOne::live = 0;

namespace {
// Index order is 0 name, 1 blob, 2 count, as SetFromAttrDataLoop reads them.
const char* const kKeys[] = {"name::", "blob::", "count::"};
}

const char* TestComp::ClassName(unsigned long level) {
  return level == 1 ? "zCTestComp" : zCComponent::ClassName(level);
}

const char* TestComp::AttrKey(unsigned long level, unsigned long index) {
  return level == 1 ? kKeys[index] : zCComponent::AttrKey(level, index);
}

void TestComp::GetKeyRange(unsigned long level, unsigned long& keys) {
  if (level == 1)
    keys = 3;
  else
    zCComponent::GetKeyRange(level, keys);
}

long TestComp::SaveToAttrString(zCMem& out, zCMem& scratch) {
  char header[64];
  // A header that does not fit in 64 bytes makes the save answer 21 before anything is written.
  if (zKeySearch::MakeEmbedString(header, sizeof header, "bin", static_cast<unsigned long>(blob.size())) != 0) return 21;
  std::string number = std::to_string(count);
  // Binary data goes where the text's NUL stands.
  bool ok = out.AppendFromCString("zCTestComp::name::") && out.AppendFromCString(name.c_str()) &&
            out.AppendFromCString(";blob::") && out.Resize(out.Size() - 1) &&
            out.AppendData(header, static_cast<unsigned long>(std::strlen(header)) + 1, nullptr) &&
            out.AppendData(blob.data(), static_cast<unsigned long>(blob.size()), ";count::") &&
            out.AppendFromCString(number.c_str()) && out.AppendFromCString(";;");
  // Any failed append returns 9, and out may already hold part of the level.
  if (!ok) return 9;
  return zCComponent::SaveToAttrString(out, scratch);
}

long TestComp::SetFromAttrDataLoop(unsigned long level, unsigned long index, char* value) {
  if (level == 0) return zCComponent::SetFromAttrDataLoop(level, index, value);
  // Checked before the index, so "fail" is refused for whichever key carries it.
  if (std::strcmp(value, "fail") == 0) return 8;
  if (index == 0) name = value;
  if (index == 2) count = std::strtol(value, nullptr, 10);
  if (index == 1) {
    char embedded[32];
    unsigned long size;
    char* data;
    long status = zKeySearch::GetEmbedInfo(value, embedded, sizeof embedded, size, data);
    // A bad header's status goes back to the restore, and blob keeps its old value.
    if (status != 0) return status;
    blob.assign(data, size);
  }
  return 0;
}

long TestComp::ClassProc(const zCCompMsg& message, char*& result) {
  if (message.msgCode == kMsgClassName) return AnswerClassName(message, "zCTestComp");
  // Names are answered for any class; the other messages only for TestComp's own class and type.
  if (message.msgClass != kTestCompClass || message.msgType != kTestCompClass) return 0;
  if (message.msgCode == kMsgDerives) return AnswerDerives(message);
  if (message.msgCode == kMsgCreate) {
    TestComp* made = new TestComp;
    if (!made) return 9;
    result = reinterpret_cast<char*>(made);
  }
  return 0;
}

long TestOne::ClassProc(const zCCompMsg& message, char*& result) {
  // One holder serves all calls: the init and term messages set it up and tear it down, and create
  // hands out its instance.
  static zTOneInstance<TestOne> one;
  if (message.msgCode == kMsgClassName) return AnswerClassName(message, "zCTestOne");
  if (message.msgClass != kTestOneClass || message.msgType != kTestOneClass) return 0;
  switch (message.msgCode) {
    case kMsgDerives:
      return AnswerDerives(message);
    case kMsgInit:
      return one.Init();
    case kMsgCreate:
      return one.Hand(result);
    case kMsgTerm:
      return one.Term();
    default:
      return 0;
  }
}
