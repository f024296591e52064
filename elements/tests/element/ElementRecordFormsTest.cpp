// Damaged forms of the element records 'elem' and 'eset', written raw into a fresh resource file:
// each is refused with a status before anything of it is used.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/Subscriber.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElRegistry.h"
#include "elements/tests/element/ElementTestSupport.h"
#include "testsupport/TempFolder.h"

namespace {

const unsigned long kElemSize = 472;
const unsigned long kSetHeader = 76;
const unsigned long kSetEntry = 80;

// A sound 'elem' record: tag, version and zeros (no name, no references, flags 0).
std::string ElemRecord() {
  std::string r(kElemSize, '\0');
  std::memcpy(&r[0], "elem0100", 8);
  return r;
}

// An 'eset' record of n entries of the kind "elem" by identity 500 (stored big-endian).
std::string SetRecord(unsigned long n) {
  std::string r(kSetHeader, '\0');
  std::memcpy(&r[0], "eset0100", 8);
  CorvixPutBE32_(&r[72], n);
  for (unsigned long i = 0; i < n; ++i) {
    std::string entry(kSetEntry, '\0');
    std::memcpy(&entry[0], "elem", 4);
    CorvixPutBE32_(&entry[16], 500);
    r += entry;
  }
  return r;
}

class ElementRecordFormsTest : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    ASSERT_EQ(0, CCorvixUI::Initialize());
    ASSERT_TRUE(folder.IsValid());
    CFileSp fsp;
    fsp.Set((folder / "forms.res").c_str(), 0, 0);
    env.reset(new CResourceEnv(fsp, CFile::kPermReadWrite, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                               CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 1, CSpoolSys::MRCFProc,
                               CSpoolSys::kDefaultPriority, 0));
    ASSERT_TRUE(env->IsValid());
    ASSERT_TRUE(Put(kCElementResType, 500, ElemRecord()));
  }
  void TearDown() override {
    env.reset();
    CCorvixUI::Terminate();
    ElementTest::TearDown();
  }

  // A resource of raw bytes, written without the records' storage procedures.
  bool Put(const char* type, long id, const std::string& bytes) {
    if (!env->AddResEntry(CResRef(type, id, 0))) return false;
    std::unique_ptr<CSubscriber> block(new CSubscriber(CSuCreation(env.get(), (unsigned long)bytes.size(), 0)));
    if (!block->IsValid() || !block->Subscribe(CSuParms(0, CResRef(type, id, 0)))) return false;
    CHolder holder(block.get(), 1, 1, nullptr, 1);
    if (!holder.IsHeld()) return false;
    if (!bytes.empty()) std::memcpy(block->Get(), bytes.data(), bytes.size());
    return true;
  }

  CTestFolder folder;
  std::unique_ptr<CResourceEnv> env;
};

struct SForm {
  std::string name;
  std::string bytes;
  long status;
};

TEST_F(ElementRecordFormsTest, DamagedElementRecordsAreRefused) {
  const std::string sound = ElemRecord();
  std::vector<SForm> forms = {{"sound", sound, kErrNone},
                              {"one byte long", sound + '\0', kErrInvalidFormat},
                              {"tag", "elex" + sound.substr(4), kErrInvalidFormat},
                              {"version", "elem0101" + sound.substr(8), kErrInvalidFormat}};
  for (size_t cut : {0, 4, 8, 24, 56, 88, 120, 136, 140, 172, 236, 240, 272, 276, 280, 312, 316, 348, 352, 384,
                     400, 404, 412, 420, 428, 436, 444, 452, 456, 460, 464, 468, 471})
    forms.push_back({"cut at " + std::to_string(cut), sound.substr(0, cut), kErrInvalidFormat});
  std::string longPath = sound;
  std::memset(&longPath[172], 'p', 64);  // the path field without its terminator
  forms.push_back({"a path that fills its field", longPath, kErrInvalidParameter});
  long id = 1;
  for (const SForm& f : forms) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(Put(kCElementResType, id, f.bytes));
    CElement* element = reinterpret_cast<CElement*>(1);
    EXPECT_EQ(f.status, CElement::CreateFromRes(element, *env, id++));
    EXPECT_EQ(f.status == kErrNone, element != nullptr);
    delete element;
  }
}

// The count of an 'eset' record at 0, 1, one more than its entries, its largest value and where
// 80 x count passes 32 bits; the record cut at every field boundary of its header and entry.
TEST_F(ElementRecordFormsTest, DamagedElementSetsAreRefused) {
  const std::string one = SetRecord(1);
  std::string counted = one;
  std::vector<SForm> forms = {{"no entries", SetRecord(0), kErrNone},
                              {"one entry", one, kErrNone},
                              {"one byte long", one + '\0', kErrInvalidFormat},
                              {"tag", "esex" + one.substr(4), kErrInvalidFormat}};
  for (unsigned long n : {2ul, 0xFFFFFFFFul, 0x03333334ul}) {
    CorvixPutBE32_(&counted[72], n);
    forms.push_back({"count " + std::to_string(n), counted, kErrInvalidFormat});
  }
  for (size_t cut : {0, 4, 8, 72, 75, 76, 92, 96, 128, 132, 136, 140, 155})
    forms.push_back({"cut at " + std::to_string(cut), one.substr(0, cut), kErrInvalidFormat});
  long id = 1;
  for (const SForm& f : forms) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(Put(kCElRegistryResType, id, f.bytes));
    CElement parent{CElemCreate()};
    EXPECT_EQ(f.status, CCorvixUI::ElRegistry().ConstructFromRes(&parent, *env, id++, nullptr));
    EXPECT_EQ(f.bytes == one ? 1ul : 0ul, parent.Descendency() ? parent.Descendency()->Used() : 0ul);
  }
}

}  // namespace
