#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "components/zPlatformUtils/ResEnvUtils.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/spool/Subscriber.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/application/canvas/CanvasFixture.h"
#include "testsupport/TempFolder.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/panels/UIPanel.h"
#include "uicore/tests/support/ScriptedInput.h"

namespace {

TEST(PanelStateKeysTest, DefaultsAreSnappedToTheSizesTheyAreMadeFor) {
  struct Case {
    long w, h, snappedW, snappedH;
  } const cases[] = {{1280, 960, 1024, 768}, {700, 650, 800, 600}, {900, 900, 900, 768}, {1000, 500, 640, 480},
                     {1300, 600, 1024, 600}, {500, 768, 500, 768},  {2000, 20, 1024, 20}, {300, 21, 640, 480}};
  for (const Case& c : cases) {
    long w = c.w, h = c.h;
    zCUICanvas::SnapDefaultsSize(w, h);
    EXPECT_EQ(c.snappedW, w) << c.w << "x" << c.h;
    EXPECT_EQ(c.snappedH, h) << c.w << "x" << c.h;
  }
}

TEST(PanelStateKeysTest, NamesAreCutToTheirFields) {
  char section[16];
  zCUICanvas::SectionName(section, "AVeryLongCanvasNameIndeed");
  EXPECT_STREQ("AVeryLongCanva", std::string(section).substr(0, 14).c_str());
  EXPECT_EQ(15u, std::string(section).size());
  char a[32], b[32];
  zCUICanvas::DefaultsEntryName(a, "Colour panel one", 1024, 768);
  EXPECT_STREQ("Colour panel1024768", a);
  zCUICanvas::SlotEntryName(a, "Colour panel one", 3);
  zCUICanvas::SlotEntryName(b, "Colour panel two", 3);
  EXPECT_STREQ("Colour panel03", a);
  EXPECT_STREQ(a, b);  // twelve equal characters share an entry
  zCUICanvas::SlotEntryName(a, "p", 12);
  EXPECT_STREQ("p12", a);
}

// A platform whose application folder and persistent store lie in a temporary folder.
class CStorePlatform : public CCanvasTestPlatform {
 public:
  explicit CStorePlatform(const std::string& root) : root(root) {}
  long ResolveApplRelative(char* const path, CFileSp& out) override {
    return CFileSp::ResolveRelativeTo(root.c_str(), path, out);
  }
  long ResolvePersRelative(char* const path, CFileSp& out) override {
    return CFileSp::ResolveRelativeTo(root.c_str(), path, out);
  }
  void UseSpool(CSpoolEnv* env) { spoolEnv = env; }
  std::string root;
};

class CStateCanvas : public zCUICanvas {
 public:
  CStateCanvas() : zCUICanvas(zCUIMsgSys::MsgSys(), kStylePopup) {}
  const char* CanvasName() const override { return "States"; }
  using zCUICanvas::ClearLastPanelStates;
  using zCUICanvas::RestoreDefPanelStates;
  using zCUICanvas::RestoreLastPanelStates;
  using zCUICanvas::SaveDefPanelStates;
  using zCUICanvas::SaveLastPanelStates;
};

class PanelStatesTest : public CanvasFixture {
 protected:
  void SetUp() override {
    CanvasFixture::SetUp();
    delete platform;
    platform = new CStorePlatform(root.Path());
    ASSERT_TRUE(CreateDirectoryA((root / "vexaos").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((root / "vexaos\\data").c_str(), nullptr));
    ASSERT_EQ(kErrNone, zCUICanvas::Initialize());
    canvas = new CStateCanvas;
    ASSERT_TRUE(canvas->IsValid());
    canvas->Resize(C2iVector(800, 600), 0);
    for (int i = 0; i < 2; ++i) {
      const char* name = i ? "second panel" : "first panel";
      CElement* container = new CElement(CElemCreate(CiRect(10, 10 + 200 * i, 110, 110 + 200 * i), 1, 1, 0, name));
      ASSERT_EQ(kErrNone, canvas->HoElement()->AddDescendent(container, 100, 0));
      container->SetOptions(0, 0);
      panels[i] = new zCUIPanel(container, nullptr);
      canvas->AddToActivatable(panels[i]);
    }
  }
  void TearDown() override {
    delete canvas;
    for (auto* p : panels) delete p;
    zCUICanvas::Terminate();
    CanvasFixture::TearDown();
  }
  // The bytes of a default in "defaults.dat" as the file holds them (not flipped); empty when
  // there is none.
  std::string StoredDefault(const char* entry) {
    CResourceEnv* env = nullptr;
    if (zCResEnvUtils::CreateData(env, (char*)"defaults.dat", CFile::kPermRead)) return std::string();
    std::string bytes;
    CSubscriber block(CSuCreation(platform->SpoolEnv(), 0, 0));
    CSuParms parms(1, CResRef("States", entry, 0));
    if (!zCResEnvUtils::LoadResource(env, block, parms, 0)) {
      CHolder holder(&block, 0, 0, nullptr, 1);
      if (holder.IsHeld()) bytes.assign(static_cast<const char*>(block.Get()), block.Size());
    }
    block.Unsubscribe();
    delete env;
    return bytes;
  }
  CTestFolder root;
  CStateCanvas* canvas = nullptr;
  zCUIPanel* panels[2] = {};
};

TEST_F(PanelStatesTest, LastStatesGoToThePersistentStoreBySlot) {
  EXPECT_EQ(kErrNotFound, canvas->RestoreLastPanelStates(3, 0));  // nothing saved yet
  panels[0]->SetPanelLocation(C2iVector(40, 50), 0);
  ASSERT_EQ(kErrNone, canvas->SaveLastPanelStates(3));
  panels[0]->SetPanelLocation(C2iVector(5, 25), 0);
  ASSERT_EQ(kErrNone, canvas->RestoreLastPanelStates(3, 1));
  EXPECT_EQ(40, panels[0]->PanelLocation().x);
  EXPECT_EQ(50, panels[0]->PanelLocation().y);
  // The store keeps the record's bytes as they lie in memory.
  CMemBlock* raw = nullptr;
  ASSERT_EQ(kErrNone, platform->PersAtom("States", "first panel03", raw));
  ASSERT_EQ(76ul, raw->Size());
  zCUIPanel::SPanelStateInfo info = {};
  std::memcpy(&info, raw->Get(), 76);
  EXPECT_EQ(40, info.words[2]);
  EXPECT_EQ(50, info.words[3]);
  delete raw;
  EXPECT_EQ(kErrNotFound, canvas->RestoreLastPanelStates(4, 0));
  EXPECT_EQ(kErrNone, canvas->ClearLastPanelStates(3));
  EXPECT_EQ(kErrNotFound, canvas->RestoreLastPanelStates(3, 0));
}

TEST_F(PanelStatesTest, DefaultsNeedShiftOrOptionAndAreStoredBigEndian) {
  CScriptedInput input;
  panels[1]->SetPanelLocation(C2iVector(300, 200), 0);
  ASSERT_EQ(kErrNone, canvas->SaveDefPanelStates());  // neither key: nothing written
  CResourceEnv* env = nullptr;
  EXPECT_NE(kErrNone, zCResEnvUtils::CreateData(env, (char*)"defaults.dat", CFile::kPermRead));
  input.shift = 1;
  ASSERT_EQ(kErrNone, canvas->SaveLastPanelStates(5));
  panels[1]->SetPanelLocation(C2iVector(300, 300), 0);
  ASSERT_EQ(kErrNone, canvas->SaveLastPanelStates(5));  // a second save replaces the first
  panels[1]->SetPanelLocation(C2iVector(0, 30), 0);
  ASSERT_EQ(kErrNone, canvas->RestoreLastPanelStates(5, 0));
  EXPECT_EQ(300, panels[1]->PanelLocation().x);
  EXPECT_EQ(300, panels[1]->PanelLocation().y);
  EXPECT_EQ(kErrNone, canvas->ClearLastPanelStates(5));  // the defaults are not cleared
  const std::string stored = StoredDefault("second panel800600");
  ASSERT_EQ(76u, stored.size());
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(stored.data());
  EXPECT_EQ(0u, bytes[8]);  // word 2, x = 300 = 0x0000012C, most significant byte first
  EXPECT_EQ(0x01u, bytes[10]);
  EXPECT_EQ(0x2Cu, bytes[11]);
}

// A panel whose state is a fixed record with a different value in every word, and that keeps the
// record it is given.
class CFixedStatePanel : public zCUIPanel {
 public:
  using zCUIPanel::zCUIPanel;
  static int32_t Word(unsigned long i) {
    const uint32_t b = 0x10u + (uint32_t)i;  // bytes b, b + 0x20, b + 0x40, b + 0x60, first to last
    return (int32_t)(b << 24 | (b + 0x20u) << 16 | (b + 0x40u) << 8 | (b + 0x60u));
  }
  long GetPanelStateInfo(SPanelStateInfo& info) override {
    for (unsigned long i = 0; i < SPanelStateInfo::kWords; ++i) info.words[i] = Word(i);
    return 0;
  }
  long SetPanelStateInfo(SPanelStateInfo info) override {
    given.assign(info.words, info.words + SPanelStateInfo::kWords);
    return 0;
  }
  std::vector<int32_t> given;
};

// "defaults.dat" holds every one of the 19 words most significant byte first, and gives each
// back to the panel unchanged.
TEST_F(PanelStatesTest, EveryWordOfADefaultIsStoredBigEndian) {
  CElement* container = new CElement(CElemCreate(CiRect(300, 300, 340, 380), 1, 1, 0, "fixed"));
  ASSERT_EQ(kErrNone, canvas->HoElement()->AddDescendent(container, 100, 0));
  CFixedStatePanel fixed(container, nullptr);
  canvas->AddToActivatable(&fixed);
  CScriptedInput input;
  input.shift = 1;
  ASSERT_EQ(kErrNone, canvas->SaveLastPanelStates(5));
  std::string expected;
  for (unsigned long i = 0; i < zCUIPanel::SPanelStateInfo::kWords; ++i)
    for (int shift = 24; shift >= 0; shift -= 8) expected += (char)((uint32_t)CFixedStatePanel::Word(i) >> shift);
  EXPECT_EQ(expected, StoredDefault("fixed800600"));

  ASSERT_EQ(kErrNone, canvas->RestoreLastPanelStates(5, 0));
  std::vector<int32_t> words;
  for (unsigned long i = 0; i < zCUIPanel::SPanelStateInfo::kWords; ++i) words.push_back(CFixedStatePanel::Word(i));
  EXPECT_EQ(words, fixed.given);
  canvas->ClearActivatable();
}

// Spool memory that refuses the first block of a panel state's 76 bytes and gives every other
// block what it asks for: a pool that is always full, whose recovery makes room for the request.
class CStarvedSpool {
 public:
  CStarvedSpool()
      : pool(1 << 20, Recover, reinterpret_cast<intptr_t>(this)),
        spool(nullptr, &pool, CDynParms(64, 64), CSpoolSys::kSortByAccess, 0, CSpoolSys::MRCFProc,
              CSpoolSys::kDefaultPriority) {
    pool.OutsideAlloc_(pool.FreeTotal());
  }
  CStarvedSpool(const CStarvedSpool&) = delete;
  CStarvedSpool& operator=(const CStarvedSpool&) = delete;
  CSpoolEnv* Spool() { return spool.IsValid() ? &spool : nullptr; }
  bool Refused() const { return refused; }

 private:
  static void Recover(unsigned long& amount, char*, intptr_t self) {
    CStarvedSpool* starved = reinterpret_cast<CStarvedSpool*>(self);
    if (amount == zCUIPanel::SPanelStateInfo::kSize && !starved->refused) {
      starved->refused = true;
      return;
    }
    starved->pool.OutsideDispose_(amount + 64);
    amount = 0;
  }
  CMemPool pool;
  CSpoolEnv spool;
  bool refused = false;
};

// A state whose block cannot be held is not saved: the failure is answered and "defaults.dat"
// keeps the panel's old record.
TEST_F(PanelStatesTest, ADefaultThatCannotBeHeldKeepsTheOldRecord) {
  CScriptedInput input;
  input.shift = 1;
  const C2iVector saved[2] = {C2iVector(40, 50), C2iVector(300, 200)};
  for (int i = 0; i < 2; ++i) panels[i]->SetPanelLocation(saved[i], 0);
  ASSERT_EQ(0, canvas->SaveLastPanelStates(5));
  CStarvedSpool starved;
  ASSERT_NE(nullptr, starved.Spool());
  CStorePlatform* store = static_cast<CStorePlatform*>(platform);
  CSpoolEnv* own = store->SpoolEnv();
  store->UseSpool(starved.Spool());
  for (zCUIPanel* panel : panels) panel->SetPanelLocation(C2iVector(120, 80), 0);
  const long answer = canvas->SaveLastPanelStates(5);
  store->UseSpool(own);
  ASSERT_TRUE(starved.Refused());
  EXPECT_EQ(kErrOutOfMemory, answer);
  for (zCUIPanel* panel : panels) panel->SetPanelLocation(C2iVector(0, 30), 0);
  ASSERT_EQ(0, canvas->RestoreLastPanelStates(5, 0));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(saved[i].x, panels[i]->PanelLocation().x) << i;
    EXPECT_EQ(saved[i].y, panels[i]->PanelLocation().y) << i;
  }
}

// Damaged forms of a stored panel state: a record of any other length than its 76 bytes (empty
// and cut at every word included) leaves the panel where it is, in the defaults file as in the
// persistent store (which takes longer records by their first 76 bytes).
TEST_F(PanelStatesTest, RecordsOfAnotherLengthLeaveThePanel) {
  panels[1]->SetPanelLocation(C2iVector(30, 40), 0);
  std::vector<unsigned long> sizes;
  for (unsigned long size = 0; size < 76; size += 4) sizes.push_back(size);
  sizes.push_back(75);
  sizes.push_back(77);
  for (unsigned long size : sizes) {
    const std::string bytes(size, '\x11');
    CResourceEnv* env = nullptr;
    ASSERT_EQ(0, zCResEnvUtils::CreateData(env, (char*)"defaults.dat", CFile::kPermReadWrite));
    CSubscriber* block = new CSubscriber(CSuCreation(platform->SpoolEnv(), size, 0), CSuParms());
    {
      CHolder holder(block, 1, 0, nullptr, 1);
      ASSERT_TRUE(holder.IsHeld());
      if (size) std::memcpy(block->Get(), bytes.data(), size);
    }
    EXPECT_EQ(0, zCResEnvUtils::AddResource(env, block, CSuParms(0, CResRef("States", "second panel800600", 0)), 1));
    delete block;
    delete env;
    EXPECT_EQ(0, canvas->RestoreDefPanelStates(0)) << size;
    EXPECT_EQ(C2iVector(30, 40), panels[1]->PanelLocation()) << size;
    if (size >= 76) continue;
    CMemBlock stored(size, CMemPool::Data());
    if (size) std::memcpy(stored.Get(), bytes.data(), size);
    ASSERT_EQ(0, platform->PersAdd("States", "second panel03", stored));
    EXPECT_EQ(kErrNotFound, canvas->RestoreLastPanelStates(3, 0)) << size;
    EXPECT_EQ(C2iVector(30, 40), panels[1]->PanelLocation()) << size;
  }
}


}  // namespace
