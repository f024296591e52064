// Attribute texts of 1,000 components: saves them as one list text and restores the list (each
// component created through its class procedure), five times, and prints the median time and the
// components per second of each direction. The components have two levels with four attributes,
// one of them 64 bytes of embedded binary data.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "components/zCComponent/tests/ComponentOfClass.h"
#include "components/zCComponent/zCCompList.h"
#include "components/zCComponent/zKeySearch.h"

namespace {

const int kComponents = 1000;
const int kRuns = 5;
// Used as both class and type when registering, and checked against msgClass before BenchClassProc
// creates a component.
const zEClass kBenchClass = 'bnch';
const char* const kKeys[] = {"label::", "amount::", "angle::", "data::"};

class BenchComp : public ComponentOfClass<kBenchClass> {
 public:
  unsigned long TotalLevels() override { return 2; }
  // Level 0 belongs to the base component, so its name, keys and key count come from zCComponent;
  // any nonzero level is the bench's own.
  const char* ClassName(unsigned long level) override { return level ? "zCBenchComp" : zCComponent::ClassName(0); }
  const char* AttrKey(unsigned long level, unsigned long index) override {
    // For level 1, index runs over the 4 keys that GetKeyRange reports, in the order
    // SetFromAttrDataLoop reads them.
    return level ? kKeys[index] : zCComponent::AttrKey(0, index);
  }
  void GetKeyRange(unsigned long level, unsigned long& count) override {
    if (level)
      count = 4;
    else
      zCComponent::GetKeyRange(0, count);
  }

  long SaveToAttrString(zCMem& out, zCMem& scratch) override {
    char text[160], header[48];
    std::snprintf(text, sizeof text, "zCBenchComp::label::%s;amount::%ld;angle::%.4f;data::", label, amount, angle);
    zKeySearch::MakeEmbedString(header, sizeof header, "raw", sizeof data);
    // The text's NUL is cut so that the embedded header follows "data::" directly. The header goes
    // in with its own NUL, then the 64 raw bytes, then ";;" with a NUL, because AppendData does
    // not drop a NUL already at the end of the buffer.
    bool ok = out.AppendFromCString(text) && out.Resize(out.Size() - 1) &&
              out.AppendData(header, static_cast<unsigned long>(std::strlen(header)) + 1, nullptr) &&
              out.AppendData(data, sizeof data, ";;");
    // If any append fails, the base level is not written and 9 is returned.
    return ok ? zCComponent::SaveToAttrString(out, scratch) : 9;
  }

  long SetFromAttrDataLoop(unsigned long level, unsigned long index, char* value) override {
    if (level == 0) return zCComponent::SetFromAttrDataLoop(level, index, value);
    char name[16];
    unsigned long size;
    char* bytes;
    switch (index) {
      case 0: std::snprintf(label, sizeof label, "%s", value); break;
      case 1: amount = std::strtol(value, nullptr, 10); break;
      case 2: angle = std::strtod(value, nullptr); break;
      default:
        // The block is copied only when its header parses and declares exactly 64 bytes; otherwise
        // data keeps its earlier contents.
        if (zKeySearch::GetEmbedInfo(value, name, sizeof name, size, bytes) == 0 && size == sizeof data)
          std::memcpy(data, bytes, size);
    }
    return 0;
  }

  char label[32];
  long amount;
  double angle;
  char data[64];
};

long BenchClassProc(const zCCompMsg& message, char*& result) {
  if (message.msgCode == kMsgClassName) return zCComponent::AnswerClassName(message, "zCBenchComp");
  // Class names are answered for any class; a component is made only for a create message aimed at
  // the bench class.
  if (message.msgCode == kMsgCreate && message.msgClass == kBenchClass) result = reinterpret_cast<char*>(new BenchComp);
  return 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // With kRuns = 5 the sorted index 5 / 2 = 2 is the middle run; the vector must not be empty.
  return v[v.size() / 2];
}

}  // namespace

int main() {
  // Keeps the class registered for all of main, so RestoreList can create each BenchComp from its
  // saved class name.
  zCComponent::zCRegistrar registrar(kBenchClass, kBenchClass, BenchClassProc);
  zCCompList list;
  for (int i = 0; i < kComponents; ++i) {
    BenchComp* c = new BenchComp;
    std::snprintf(c->label, sizeof c->label, "component %d", i);
    c->amount = i * 7;
    c->angle = i * 0.25;
    // Bytes i + j wrap in char, giving each component a different 64-byte pattern.
    for (unsigned j = 0; j < sizeof c->data; ++j) c->data[j] = static_cast<char>(i + j);
    c->SetOid(i);
    list.AddComp(c);
  }

  std::vector<double> saves, restores;
  unsigned long textSize = 0, restored = 0;
  for (int run = 0; run < kRuns; ++run) {
    zCMem text;
    auto t0 = std::chrono::steady_clock::now();
    if (zCComponent::SaveList(text, list) != 0) return 1;
    auto t1 = std::chrono::steady_clock::now();
    // A fresh list per run; it and its components are released when the iteration ends, outside
    // the timed span.
    zCCompList back;
    if (zCComponent::RestoreList(text.GetMem(), text.Size(), back) != 0) return 1;
    auto t2 = std::chrono::steady_clock::now();
    saves.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    restores.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    textSize = text.Size();
    restored = back.Count();
  }
  double save = Median(saves), restore = Median(restores);
  std::printf("%d components, text of %lu bytes, %lu restored\n", kComponents, textSize, restored);
  // Components per second is kComponents * 1000 / milliseconds; for example, 1000 components in
  // 2.5 ms give 400000.
  std::printf("save:    %8.2f ms  %10.0f components/s\n", save, kComponents * 1000.0 / save);
  std::printf("restore: %8.2f ms  %10.0f components/s\n", restore, kComponents * 1000.0 / restore);
  // Only the last run's count decides the exit code.
  return restored == static_cast<unsigned long>(kComponents) ? 0 : 1;
}
