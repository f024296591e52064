#pragma once
// Element tests that need records: a resource file in a fresh folder, written through the
// environment's own operations, with builders for the 'elem' and 'eset' records that kind
// records come with. The registry of the kinds is started for each test.
#include <string>
#include <vector>

#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElRegistry.h"
#include "elements/tests/element/ElementTestSupport.h"
#include "testsupport/ResTestSupport.h"
#include "testsupport/TempFolder.h"

class KindRecordTest : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    ASSERT_EQ(kErrNone, CCorvixUI::Initialize());
    CFileSp fsp;
    fsp.Set((folder / "records.dat").c_str(), 0, 0);
    env = new CResourceEnv(fsp, CFile::kPermReadWrite, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                           CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 1, CSpoolSys::MRCFProc,
                           CSpoolSys::kDefaultPriority, 0);
    ASSERT_TRUE(env->IsValid());
  }
  void TearDown() override {
    delete env;
    CCorvixUI::Terminate();
    ElementTest::TearDown();
  }

  // Adds a resource of that type, identity and name with the given bytes.
  void Put(const char* type, long identity, const char* name, const std::string& data) {
    CResRef ref(type, identity, 0);
    ref.SetName(name);
    ASSERT_TRUE(env->AddResEntry(ref));
    CSubscriber* block = new CSubscriber(CSuCreation(env, (unsigned long)data.size(), 0));
    bool ok = block->IsValid() && block->Subscribe(CSuParms(0, CResRef(type, identity, 0)));
    if (ok) {
      CHolder holder(block, 1, 1, nullptr, 1);
      ok = holder.IsHeld();
      if (ok && !data.empty()) std::memcpy(block->Get(), data.data(), data.size());
    }
    delete block;
    ASSERT_TRUE(ok);
  }

  // An 'elem' record: location, flags (bit 0 shown, bit 1 active, bit 4 an element set by
  // identity setId) and the name of the element.
  static std::string ElemRecord(const CiRect& location, unsigned long flags, long setId = 0, const char* name = "") {
    CBeBytes b;
    b.Text("elem", 4).Text("0100", 4).Text("", 16).Text(name, 32).Text("", 32).Text("", 32);
    b.U32(0).U32(0).U32(0).U32(0).U32(setId).Text("", 32).Text("", 64);
    b.U32(0).Text("", 32).U32(0).U32(0).Text("", 32).U32(0).Text("", 32).U32(0).Text("", 32);
    b.U32(location.top).U32(location.left).U32(location.bottom).U32(location.right).U32(0);
    b.F32(0).F32(0).F32(1).F32(1).U32(0).U32(0).F32(0).F32(0).U32(0).U32(0).U32(0).U32(0).U32(16);
    b.U8(0).U8(0).U8(0).U8(0).U32(0).U32(0).U32(flags);
    return b.Str();
  }

  struct SSetEntry {
    const char* kind;
    long id;
    long priority;
  };
  // An 'eset' record of children by identity.
  static std::string SetRecord(const std::vector<SSetEntry>& entries) {
    CBeBytes b;
    b.Text("eset", 4).Text("0100", 4).Text("", 64).U32((unsigned long)entries.size());
    for (const SSetEntry& e : entries) b.Text(e.kind, 16).U32(e.id).Text("", 32).U32(e.priority).U32(0).U32(0).Text("", 16);
    return b.Str();
  }

  CTestFolder folder;
  CResourceEnv* env = nullptr;
};
