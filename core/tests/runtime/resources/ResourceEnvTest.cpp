#include <cstring>
#include <random>
#include <set>

#include "core/geometry/Random.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/status/CorvixSys.h"
#include "testsupport/ResTestSupport.h"

namespace {

class ResourceEnv : public ResFixture {};

// A subscriber linked to a resource for the length of a scope.
struct CLinked {
  CLinked(CResourceEnv* env, const CResRef& ref) : block(new CSubscriber(CSuCreation(env, 0, 0))) {
    subscribed = block->Subscribe(CSuParms(1, ref));
  }
  ~CLinked() { delete block; }
  CSubscriber* block;
  unsigned char subscribed;
};

// The reference answer of a lookup: the first row of the type table, in row order, whose identity
// (or name, on 31 characters) matches. Answers the row's data entry, or kNone when no row matches
// or the type has no table.
unsigned long ScanForRow(CResourceEnv* env, const char* type, const long* identity, const char* name) {
  CResTypeTable* table;
  CSpoolDynTable<long>* links;
  if (!env->GetResTypeTable(type, table, links) || table->Used() == 0) return CSmRef::kNone;
  CHolder holder(table, 0, 0, nullptr, 1);
  if (!holder.IsHeld()) return CSmRef::kNone;
  for (unsigned long i = 0; i < table->Used(); ++i) {
    const CResEntry* row = table->Entry(i);
    if (identity ? row->Identity() == *identity : std::strncmp(row->Name(), name, 31) == 0)
      return row->Reference().DataR();
  }
  return CSmRef::kNone;
}

// The data entry of the row a lookup answers, or kNone when it fails with "not found".
unsigned long LookUp(CResourceEnv* env, const CResRef& ref) {
  CResEntry row;
  if (env->GetResEntry(ref, row)) return row.Reference().DataR();
  EXPECT_EQ(kErrNotFound, env->ResResult());
  return CSmRef::kNone;
}

// A write service that fails as a full disk does.
int DiskFullWrite(void*, const char*, unsigned long, unsigned long& written) {
  written = 0;
  SetLastError(ERROR_DISK_FULL);
  return 0;
}

}  // namespace

TEST_F(ResourceEnv, NewFileHasReservedEntriesAndAnEmptyMasterTable) {
  CResourceEnv* env = Open("new.res");
  ASSERT_TRUE(env->IsValid()) << env->ResResult();
  EXPECT_EQ(CSpoolSys::kSysResourceEnv, env->Identify());
  EXPECT_EQ(nullptr, env->ReCLink());
  Close(env);

  CFileSp fsp;
  fsp.Set(Path("new.res").c_str(), 0, 0);
  CCmFile file(fsp);
  ASSERT_EQ(kErrNone, file.Open(CFile::kPermRead, CResourceEnv::DefFormat()));
  for (unsigned long entry = 0; entry < 18; ++entry) {
    EXPECT_TRUE(file.EntryIsUsed(entry)) << entry;
    if (entry < 17) {
      EXPECT_EQ(0u, file.EntrySize(entry)) << entry;
    }
  }
  EXPECT_FALSE(file.EntryIsUsed(18));
  file.Close();
  // The master table's header: unit size 32, capacity 16, grow step 16, used 0, 16 zero bytes.
  EXPECT_EQ(CBeBytes().U32(32).U32(16).U32(16).U32(0).Text("", 16).Str(), EntryBytes("new.res", 17));
}

TEST_F(ResourceEnv, MissingFileIsCreatedOnlyForWriting) {
  CResourceEnv* reader = Open("missing.res", CFile::kPermRead);
  EXPECT_FALSE(reader->IsValid());
  EXPECT_EQ(kErrFileNotFound, reader->ResResult());
  EXPECT_FALSE(CTestFolder::Exists(Path("missing.res")));
  CResourceEnv* writer = Open("missing.res", CFile::kPermReadWrite);
  EXPECT_TRUE(writer->IsValid());
  EXPECT_TRUE(CTestFolder::Exists(Path("missing.res")));
  EXPECT_FALSE(CTestFolder::Exists(Path("missing^.res")));  // a companion is never created
}

TEST_F(ResourceEnv, RowsAreStoredBigEndian) {
  CResourceEnv* env = Open("rows.res");
  ASSERT_TRUE(env->IsValid());
  CResRef ref("PICT", 1L, 0);
  ref.SetName("splash");
  ASSERT_TRUE(env->AddResEntry(ref));
  ASSERT_TRUE(env->SetResEntryUser2(CResRef("PICT", 1L, 0), -2));
  Close(env);

  // The master row names the type table's entries 18 and 19; the resource took 20 and 21.
  EXPECT_EQ(CBeBytes().Text("PICT", 16).U32(18).U32(19).U32(0).U32(0).Str(), EntryBytes("rows.res", 16).substr(0, 32));
  std::string row = EntryBytes("rows.res", 18).substr(0, 60);
  EXPECT_EQ(CBeBytes().U32(1).U32(20).U32(21).Text("splash", 32).U32(0).U32(0).U32(0xFFFFFFFE).U32(0).Str(), row);
  EXPECT_EQ(CBeBytes().U32(60).U32(32).U32(32).U32(1).Text("", 16).Str(), EntryBytes("rows.res", 19));

  env = Open("rows.res", CFile::kPermRead);
  ASSERT_TRUE(env->IsValid()) << env->ResResult();
  CResEntry read;
  ASSERT_TRUE(env->GetResEntry(CResRef("PICT", "splash", 0), read));
  EXPECT_EQ(1, read.Identity());
  EXPECT_EQ(20u, read.Reference().DataR());
  EXPECT_EQ(-2, read.User2());
}

TEST_F(ResourceEnv, AddingRefusesReservedTypesAndDuplicates) {
  CResourceEnv* env = Open("add.res");
  ASSERT_TRUE(env->IsValid());
  CResRef named("TEXT", 5L, 0);
  named.SetName("intro");
  ASSERT_TRUE(env->AddResEntry(named));
  struct {
    const char* what;
    const char* type;
    long identity;
    const char* name;
    long status;
  } cases[] = {
      {"master type", "ResRes:Master", 1, "", kErrInvalidParameter},
      {"any reserved type", "ResRes:Other", 1, "", kErrInvalidParameter},
      {"same identity", "TEXT", 5, "", kErrDuplicated},
      {"same name", "TEXT", 6, "intro", kErrDuplicated},
      {"name cut to 31 characters", "TEXT", 7, "intro", kErrDuplicated},
  };
  for (const auto& c : cases) {
    CResRef ref(c.type, c.identity, 0);
    ref.SetName(c.name);
    EXPECT_FALSE(env->AddResEntry(ref)) << c.what;
    EXPECT_EQ(c.status, env->ResResult()) << c.what;
  }
  CResRef empty("TEXT", 8L, 0);  // empty names may repeat
  EXPECT_TRUE(env->AddResEntry(empty));
}

TEST_F(ResourceEnv, TypesMatchOnFifteenCharactersAndNamesOnThirtyOne) {
  CResourceEnv* env = Open("long.res");
  ASSERT_TRUE(env->IsValid());
  CResRef ref("ABCDEFGHIJKLMNOxxx", 3L, 0);
  ref.SetName("0123456789012345678901234567890-first");
  ASSERT_TRUE(env->AddResEntry(ref));
  CResEntry row;
  EXPECT_TRUE(env->GetResEntry(CResRef("ABCDEFGHIJKLMNOyyy", 3L, 0), row));
  EXPECT_STREQ("0123456789012345678901234567890", row.Name());
  EXPECT_TRUE(env->GetResEntry(CResRef("ABCDEFGHIJKLMNO", "0123456789012345678901234567890-other", 0), row));
}

TEST_F(ResourceEnv, RemovingTheLastResourceRemovesItsType) {
  CResourceEnv* env = Open("remove.res");
  ASSERT_TRUE(env->IsValid());
  ASSERT_TRUE(env->AddResEntry(CResRef("TEXT", 1L, 0)));
  ASSERT_TRUE(env->AddResEntry(CResRef("TEXT", 2L, 0)));
  CMasterTable* master;
  env->GetMasterTable(master);
  EXPECT_EQ(1u, master->Used());
  EXPECT_TRUE(env->RemoveResEntry(CResRef("TEXT", 1L, 0)));
  EXPECT_FALSE(env->RemoveResEntry(CResRef("TEXT", 1L, 0)));
  EXPECT_EQ(kErrNotFound, env->ResResult());
  EXPECT_TRUE(env->RemoveResEntry(CResRef("TEXT", 2L, 0)));
  EXPECT_EQ(0u, master->Used());
  CResTypeTable* table;
  CSpoolDynTable<long>* links;
  EXPECT_FALSE(env->GetResTypeTable("TEXT", table, links));
  EXPECT_EQ(kErrNotFound, env->ResResult());
  Close(env);
  // Only the reserved entries and the master table are left in use; the type stays gone.
  CFileSp fsp;
  fsp.Set(Path("remove.res").c_str(), 0, 0);
  CCmFile file(fsp);
  ASSERT_EQ(kErrNone, file.Open(CFile::kPermRead, nullptr));
  EXPECT_EQ(18u, file.DirData().count);
  file.Close();
  env = Open("remove.res");
  ASSERT_TRUE(env->IsValid());
  env->GetMasterTable(master);
  EXPECT_EQ(0u, master->Used());
}

TEST_F(ResourceEnv, RenameAndRenumber) {
  CResourceEnv* env = Open("rename.res");
  ASSERT_TRUE(env->IsValid());
  ASSERT_TRUE(env->AddResEntry(CResRef("TEXT", 1L, 0)));
  CResRef two("TEXT", 2L, 0);
  two.SetName("two");
  ASSERT_TRUE(env->AddResEntry(two));

  CResRef rename("TEXT", 1L, 0);
  rename.SetName("two");
  EXPECT_FALSE(env->SetResEntryName(rename));
  EXPECT_EQ(kErrDuplicated, env->ResResult());
  rename.SetName("one");
  EXPECT_TRUE(env->SetResEntryName(rename));
  EXPECT_TRUE(env->SetResEntryName(rename));  // the same name again changes nothing
  CResRef byName("TEXT", "one", 0);
  ASSERT_TRUE(env->NameToIdentity(byName));
  EXPECT_EQ(1, byName.Identity());

  EXPECT_TRUE(env->SetResEntryIdentity(CResRef("TEXT", 1L, 0), 1));  // to itself
  EXPECT_FALSE(env->SetResEntryIdentity(CResRef("TEXT", 1L, 0), 2));
  EXPECT_EQ(kErrInUse, env->ResResult());
  EXPECT_FALSE(env->SetResEntryIdentity(CResRef("TEXT", 9L, 0), 10));
  EXPECT_EQ(kErrNotFound, env->ResResult());
  EXPECT_TRUE(env->SetResEntryIdentity(CResRef("TEXT", "one", 0), 100));
  CResRef named("TEXT", 100L, 0);
  ASSERT_TRUE(env->GetResEntryName(named));
  EXPECT_STREQ("one", named.Name());
}

TEST_F(ResourceEnv, ALinkedResourceCannotChangeOrBeLinkedTwice) {
  CResourceEnv* env = Open("linked.res");
  ASSERT_TRUE(env->IsValid());
  ASSERT_TRUE(Put(env, "DATA", 7, "seven", "abc"));
  {
    CLinked first(env, CResRef("DATA", "seven", 0));
    ASSERT_TRUE(first.subscribed) << env->ResResult();
    EXPECT_EQ(7, first.block->ResourceRef().Identity());
    EXPECT_FALSE(first.block->ResourceRef().ByName());
    EXPECT_EQ(3u, first.block->Size());
    unsigned char linked = 0;
    EXPECT_TRUE(env->ResEntryIsLinked(CResRef("DATA", 7L, 0), linked));
    EXPECT_TRUE(linked);

    EXPECT_FALSE(env->RemoveResEntry(CResRef("DATA", 7L, 0)));
    EXPECT_EQ(kErrBusy, env->ResResult());
    CResRef rename("DATA", 7L, 0);
    rename.SetName("other");
    EXPECT_FALSE(env->SetResEntryName(rename));
    EXPECT_EQ(kErrBusy, env->ResResult());
    EXPECT_FALSE(env->SetResEntryIdentity(CResRef("DATA", 7L, 0), 8));
    EXPECT_EQ(kErrBusy, env->ResResult());

    CLinked second(env, CResRef("DATA", 7L, 0));
    EXPECT_FALSE(second.subscribed);
    EXPECT_EQ(kErrInUse, env->ResResult());
  }
  unsigned char linked = 1;
  EXPECT_TRUE(env->ResEntryIsLinked(CResRef("DATA", 7L, 0), linked));
  EXPECT_FALSE(linked);
  EXPECT_TRUE(env->RemoveResEntry(CResRef("DATA", 7L, 0)));
}

TEST_F(ResourceEnv, DataAndUserWordsSurviveReopening) {
  CResourceEnv* env = Open("data.res");
  ASSERT_TRUE(env->IsValid());
  ASSERT_TRUE(Put(env, "DATA", 3, "", "hello, world"));
  ASSERT_TRUE(env->SetResEntryUser0(CResRef("DATA", 3L, 0), 11));
  ASSERT_TRUE(env->SetResEntryUser3(CResRef("DATA", 3L, 0), -33));
  long value = 0;
  EXPECT_FALSE(env->SetResEntryUser0(CResRef("DATA", 4L, 0), 1));
  EXPECT_EQ(kErrNotFound, env->ResResult());
  Close(env);

  env = Open("data.res", CFile::kPermRead);
  ASSERT_TRUE(env->IsValid());
  EXPECT_TRUE(env->GetResEntryUser0(CResRef("DATA", 3L, 0), value));
  EXPECT_EQ(11, value);
  EXPECT_TRUE(env->GetResEntryUser3(CResRef("DATA", 3L, 0), value));
  EXPECT_EQ(-33, value);
  unsigned long bytes = 0;
  EXPECT_TRUE(env->ResEntryDataSize(CResRef("DATA", 3L, 0), bytes));
  EXPECT_EQ(12u, bytes);
  EXPECT_TRUE(env->ResEntryPersSize(CResRef("DATA", 3L, 0), bytes));
  EXPECT_EQ(0u, bytes);
  CLinked reader(env, CResRef("DATA", 3L, 0));
  ASSERT_TRUE(reader.subscribed);
  CHolder holder(reader.block, 0, 0, nullptr, 1);
  ASSERT_TRUE(holder.IsHeld());
  EXPECT_EQ("hello, world", std::string(reader.block->Get(), reader.block->Size()));
  EXPECT_FALSE(env->AddResEntry(CResRef("DATA", 4L, 0)));
  EXPECT_EQ(kErrPermission, env->ResResult());
}

// User words through a reference by name land on the named resource. The fixture has a resource
// whose identity is the bare identity such a reference carries (0), so that a name taken for that
// identity shows.
TEST_F(ResourceEnv, UserWordsThroughAReferenceByName) {
  CResourceEnv* env = Open("byname.res");
  ASSERT_TRUE(env->IsValid());
  ASSERT_TRUE(Put(env, "DATA", 0, "zero", "0"));
  ASSERT_TRUE(Put(env, "DATA", 7, "seven", "7"));
  ASSERT_TRUE(env->SetResEntryUser1(CResRef("DATA", 0L, 0), -100));
  const CResRef seven("DATA", "seven", 0);
  ASSERT_TRUE(seven.ByName());
  ASSERT_EQ(0, seven.Identity());

  ASSERT_TRUE(env->SetResEntryUser1(seven, 77)) << env->ResResult();
  struct {
    const char* what;
    CResRef ref;
    long value;
  } const cases[] = {
      {"by name", seven, 77},
      {"the named resource by identity", CResRef("DATA", 7L, 0), 77},
      {"the resource of the bare identity", CResRef("DATA", 0L, 0), -100},
  };
  for (const auto& c : cases) {
    long value = 0;
    EXPECT_TRUE(env->GetResEntryUser1(c.ref, value)) << c.what;
    EXPECT_EQ(c.value, value) << c.what;
  }
  // A name that no resource has is not taken for the bare identity either.
  long value = 0;
  EXPECT_FALSE(env->GetResEntryUser1(CResRef("DATA", "missing", 0), value));
  EXPECT_EQ(kErrNotFound, env->ResResult());
  EXPECT_FALSE(env->SetResEntryUser1(CResRef("DATA", "missing", 0), 5));
  EXPECT_EQ(kErrNotFound, env->ResResult());
  EXPECT_TRUE(env->GetResEntryUser1(CResRef("DATA", 0L, 0), value));
  EXPECT_EQ(-100, value);
}

// The tables written while the environment stays open, by an update of each changed table or by a
// write of the whole environment: afterwards every resource is still found by identity and by name
// in the same session, one more is added, and the file reopens with all of them.
TEST_F(ResourceEnv, TablesWrittenDuringASessionStayUsable) {
  struct SResource {
    const char* type;
    long identity;
    const char* name;
    const char* data;
  } const resources[] = {{"TEXT", 1, "one", "first"}, {"TEXT", 2, "two", "second one"}, {"PICT", 300, "splash", "p"}};
  const SResource added = {"TEXT", 3, "three", "the third"};
  auto updateTables = [](CResourceEnv* env) {
    CMasterTable* master;
    CResTypeTable* table;
    CSpoolDynTable<long>* links;
    env->GetMasterTable(master);
    bool written = master->Update();
    for (const char* type : {"TEXT", "PICT"})
      written = env->GetResTypeTable(type, table, links) && table->Update() && written;
    return written;
  };
  auto writeAll = [](CResourceEnv* env) { return env->WriteAll() != 0; };
  struct {
    const char* how;
    bool (*write)(CResourceEnv*);
  } const ways[] = {{"update of each table", updateTables}, {"write of the environment", writeAll}};
  auto expectFound = [](CResourceEnv* env, const SResource& r) {
    SCOPED_TRACE(r.name);
    CResEntry byIdentity, byName;
    ASSERT_TRUE(env->GetResEntry(CResRef(r.type, r.identity, 0), byIdentity)) << env->ResResult();
    ASSERT_TRUE(env->GetResEntry(CResRef(r.type, r.name, 0), byName)) << env->ResResult();
    EXPECT_STREQ(r.name, byIdentity.Name());
    EXPECT_EQ(r.identity, byName.Identity());
    EXPECT_EQ(r.identity * 10, byName.User2());
    EXPECT_EQ(byIdentity.Reference().DataR(), byName.Reference().DataR());
    unsigned long bytes = 0;
    EXPECT_TRUE(env->ResEntryDataSize(CResRef(r.type, r.name, 0), bytes));
    EXPECT_EQ(std::strlen(r.data), bytes);
  };
  auto put = [](CResourceEnv* env, const SResource& r) {
    return Put(env, r.type, r.identity, r.name, r.data) &&
           env->SetResEntryUser2(CResRef(r.type, r.identity, 0), r.identity * 10);
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    const std::string name = std::string(way.how) + ".res";
    CResourceEnv* env = Open(name);
    ASSERT_TRUE(env->IsValid());
    for (const SResource& r : resources) ASSERT_TRUE(put(env, r));
    ASSERT_TRUE(way.write(env));
    for (const SResource& r : resources) expectFound(env, r);
    ASSERT_TRUE(put(env, added)) << env->ResResult();
    expectFound(env, added);
    Close(env);

    env = Open(name, CFile::kPermRead);
    ASSERT_TRUE(env->IsValid()) << env->ResResult();
    for (const SResource& r : resources) expectFound(env, r);
    expectFound(env, added);
    Close(env);
  }
}

TEST_F(ResourceEnv, UniqueIdentityPrefersSmallFreeIdentities) {
  CResourceEnv* env = Open("unique.res");
  ASSERT_TRUE(env->IsValid());
  CResRef ref("UNIQ", 99L, 0);
  ASSERT_TRUE(env->UniqueIdentity(ref));
  EXPECT_EQ(0, ref.Identity());  // a type without resources

  CRandom::globalseed_().SetSeed(12345);
  std::set<long> taken;
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(env->UniqueIdentity(ref));
    EXPECT_LT(ref.Identity(), 127);
    EXPECT_EQ(0u, taken.count(ref.Identity()));
    taken.insert(ref.Identity());
    ASSERT_TRUE(env->AddResEntry(ref));
  }
  for (long id = 0; id < 127; ++id) {
    if (!taken.count(id)) {
      ASSERT_TRUE(env->AddResEntry(CResRef("UNIQ", id, 0)));
    }
  }
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(env->UniqueIdentity(ref));
    EXPECT_GE(ref.Identity(), 128);
    EXPECT_NE(4095, ref.Identity());
    EXPECT_LT(ref.Identity(), 2147483647L);
  }
}

TEST_F(ResourceEnv, CompanionOverridesAndIsSearchedFirst) {
  // The main file first: once the companion exists, writes through the main environment go to
  // the companion's resources of the same identity.
  CResourceEnv* env = Open("base.res");
  ASSERT_TRUE(Put(env, "TEXT", 1, "both", "main"));
  ASSERT_TRUE(Put(env, "TEXT", 2, "", "main only"));
  Close(env);
  CResourceEnv* extra = Open("base^.res");
  ASSERT_TRUE(Put(extra, "TEXT", 1, "both", "companion"));
  ASSERT_TRUE(Put(extra, "TEXT", 3, "", "companion only"));
  Close(extra);
  env = Open("base.res");
  ASSERT_TRUE(env->IsValid()) << env->ResResult();
  ASSERT_NE(nullptr, env->ReCLink());

  struct {
    long identity;
    CResourceEnv* where;
    unsigned long bytes;
  } cases[] = {{1, env->ReCLink(), 9}, {2, env, 9}, {3, env->ReCLink(), 14}};
  for (const auto& c : cases) {
    CResourceEnv* where = nullptr;
    unsigned long bytes = 0;
    EXPECT_TRUE(env->ResEntryDataSizeReC(CResRef("TEXT", c.identity, 0), bytes, where)) << c.identity;
    EXPECT_EQ(c.where, where) << c.identity;
    EXPECT_EQ(c.bytes, bytes) << c.identity;
  }
  CResourceEnv* where = env;
  CResRef missing("TEXT", 4L, 0);
  EXPECT_FALSE(env->GetResEntryNameReC(missing, where));
  EXPECT_EQ(nullptr, where);
  EXPECT_EQ(kErrNotFound, env->ResResult());

  // Removal takes the companion's row first, then the main file's.
  EXPECT_TRUE(env->RemoveResEntryReC(CResRef("TEXT", "both", 0), where));
  EXPECT_EQ(env->ReCLink(), where);
  EXPECT_TRUE(env->RemoveResEntryReC(CResRef("TEXT", "both", 0), where));
  EXPECT_EQ(env, where);
  EXPECT_FALSE(env->RemoveResEntryReC(CResRef("TEXT", "both", 0), where));
  EXPECT_EQ(kErrNotFound, env->ResResult());
}

TEST_F(ResourceEnv, CompanionChainAndDamagedCompanion) {
  CResourceEnv* second = Open("chain^^.res");
  ASSERT_TRUE(Put(second, "TEXT", 1, "", "second"));
  Close(second);
  CResourceEnv* first = Open("chain^.res");  // opens chain^^.res as its own companion
  ASSERT_NE(nullptr, first->ReCLink());
  Close(first);
  CResourceEnv* env = Open("chain.res");
  ASSERT_TRUE(env->IsValid());
  ASSERT_TRUE(Put(env, "TEXT", 1, "", "main"));
  CResourceEnv* where = nullptr;
  CResEntry row;
  EXPECT_TRUE(env->GetResEntryReC(CResRef("TEXT", 1L, 0), row, where));
  EXPECT_EQ(env->ReCLink()->ReCLink(), where);
  Close(env);

  ASSERT_TRUE(CTestFolder::Write(Path("broken^.res"), std::string(2000, 'x')));
  CResourceEnv* broken = Open("broken.res");
  EXPECT_FALSE(broken->IsValid());
  EXPECT_NE(kErrNone, broken->ResResult());
  EXPECT_FALSE(CTestFolder::Exists(Path("broken.res")));  // the file it created is gone again
}

TEST_F(ResourceEnv, DamagedTablesAreRefusedOrBounded) {
  CResourceEnv* env = Open("damaged.res");
  ASSERT_TRUE(env->AddResEntry(CResRef("TEXT", 1L, 0)));
  Close(env);
  // A type-table row whose name fills all 32 bytes: read back terminated at 31 characters.
  std::string rows = EntryBytes("damaged.res", 18);
  rows.replace(12, 32, std::string(32, 'N'));
  ASSERT_EQ(kErrNone, PatchEntry("damaged.res", 18, rows));
  env = Open("damaged.res", CFile::kPermRead);
  ASSERT_TRUE(env->IsValid());
  CResRef named("TEXT", 1L, 0);
  ASSERT_TRUE(env->GetResEntryName(named));
  EXPECT_EQ(std::string(31, 'N'), named.Name());
  Close(env);

  // A master-table header announcing 60-byte rows does not load.
  ASSERT_EQ(kErrNone, PatchEntry("damaged.res", 17, CBeBytes().U32(60).U32(16).U32(16).U32(0).Text("", 16).Str()));
  env = Open("damaged.res", CFile::kPermRead);
  EXPECT_FALSE(env->IsValid());
  EXPECT_EQ(kErrInvalidParameter, env->ResResult());
  EXPECT_TRUE(CTestFolder::Exists(Path("damaged.res")));  // an existing file is never deleted
}

TEST_F(ResourceEnv, ConstructSimilarAndRelative) {
  CResourceEnv* env = Open("first.res");
  ASSERT_TRUE(env->IsValid());
  CResourceEnv* similar = nullptr;
  EXPECT_EQ(kErrNone, env->ConstructSimilar(similar, "second.res", CFile::kPermReadWrite, CResourceEnv::DefFormat(),
                                     CResourceEnv::DefCreator(), CResourceEnv::DefType(), nullptr,
                                     CSpoolSys::kSortByAccess, 0, CSpoolSys::MRCFProc, CSpoolSys::kDefaultPriority, 0));
  ASSERT_NE(nullptr, similar);
  EXPECT_STREQ(Path("second.res").c_str(), similar->FileSpec().Path());
  delete similar;

  appl->SetApplFolder(folder.Path());
  CResourceEnv* relative = nullptr;
  EXPECT_EQ(kErrFileNotFound,
            CResourceEnv::ConstructRel(relative, "third.res", CFile::kPermRead, CResourceEnv::DefFormat(),
                                       CResourceEnv::DefCreator(), CResourceEnv::DefType(), nullptr,
                                       CSpoolSys::kSortByAccess, 0, CSpoolSys::MRCFProc, CSpoolSys::kDefaultPriority, 0));
  EXPECT_EQ(nullptr, relative);
  EXPECT_EQ(kErrNone, CResourceEnv::ConstructRel(relative, "|second.res", CFile::kPermRead, CResourceEnv::DefFormat(),
                                          CResourceEnv::DefCreator(), CResourceEnv::DefType(), nullptr,
                                          CSpoolSys::kSortByAccess, 0, CSpoolSys::MRCFProc,
                                          CSpoolSys::kDefaultPriority, 0));
  ASSERT_NE(nullptr, relative);
  delete relative;
}

// Lookups go through sorted orders of the rows; a plain scan of the rows is the reference. Random
// additions, removals (which move the rows behind), renames and renumbers, with the type emptied
// and made again and the file reopened now and then, must never make the two disagree.
TEST_F(ResourceEnv, LookupsAgreeWithAScanOfTheRowsThroughRandomChanges) {
  const long identities[] = {-2147483647L - 1, -5, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                             18, 19, 20, 100, 101, 4095, 65536, 2147483647L};
  const char* names[] = {"", "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota",
                         "0123456789012345678901234567890-cut", "0123456789012345678901234567890"};
  const int kIdentities = sizeof identities / sizeof identities[0];
  const int kNames = sizeof names / sizeof names[0];
  std::mt19937 random(20240611);
  auto anyIdentity = [&] { return identities[random() % kIdentities]; };
  auto anyName = [&] { return names[random() % kNames]; };

  CResourceEnv* env = Open("index.res");
  ASSERT_TRUE(env->IsValid());
  int typeDestroyed = 0;
  for (int step = 0; step < 900; ++step) {
    // Phases that fill the type, mix every change, and empty it.
    const int phase = (step / 100) % 3;
    const unsigned pick = random() % 10;
    const bool add = phase == 0 ? pick < 6 : (phase == 1 ? pick < 3 : pick < 1);
    const bool remove = !add && (phase == 2 ? pick < 8 : pick < 5);
    const bool rename = !add && !remove && pick % 2 == 0;
    if (add) {
      CResRef ref("TYPE", anyIdentity(), 0);
      ref.SetName(anyName());
      env->AddResEntry(ref);
    } else if (remove) {
      CResRef ref = random() % 4 ? CResRef("TYPE", anyIdentity(), 0) : CResRef("TYPE", anyName(), 0);
      CResTypeTable* table;
      CSpoolDynTable<long>* links;
      if (phase == 2 && env->GetResTypeTable("TYPE", table, links) && table->Used()) {  // mostly rows that exist
        CHolder holder(table, 0, 0, nullptr, 1);
        ASSERT_TRUE(holder.IsHeld());
        ref.SetIdentity(table->Entry(random() % table->Used())->Identity());
        ref.SetByName(0);
      }
      if (env->RemoveResEntry(ref) && !env->GetResTypeTable("TYPE", table, links)) ++typeDestroyed;
    } else if (rename) {
      CResRef ref("TYPE", anyIdentity(), 0);
      ref.SetName(anyName());
      env->SetResEntryName(ref);
    } else {
      env->SetResEntryIdentity(CResRef("TYPE", anyIdentity(), 0), anyIdentity());
    }
    if (step % 150 == 149) {  // a fresh environment builds its orders from the file
      Close(env);
      env = Open("index.res");
      ASSERT_TRUE(env->IsValid()) << step;
    }
    for (long identity : identities) {
      ASSERT_EQ(ScanForRow(env, "TYPE", &identity, nullptr), LookUp(env, CResRef("TYPE", identity, 0)))
          << "step " << step << ", identity " << identity;
    }
    for (const char* name : names) {
      ASSERT_EQ(ScanForRow(env, "TYPE", nullptr, name), LookUp(env, CResRef("TYPE", name, 0)))
          << "step " << step << ", name \"" << name << "\"";
    }
  }
  EXPECT_GT(typeDestroyed, 0);  // the type was emptied and made again on the way
}

// A damaged file may hold an identity or a name twice: the lookup answers the first such row in
// row order, as a scan does, and the second once the first is removed.
TEST_F(ResourceEnv, DuplicatesOfADamagedFileAnswerTheFirstRow) {
  CResourceEnv* env = Open("duplicates.res");
  ASSERT_TRUE(env->IsValid());
  const char* names[] = {"a", "b", "c"};
  for (long identity = 1; identity <= 3; ++identity) {
    CResRef ref("TEXT", identity, 0);
    ref.SetName(names[identity - 1]);
    ASSERT_TRUE(env->AddResEntry(ref));  // entries 20 and 21, 22 and 23, 24 and 25
  }
  Close(env);
  // The first row takes the identity and the name of the second.
  std::string rows = EntryBytes("duplicates.res", 18);
  rows.replace(0, 4, CBeBytes().U32(2).Str());
  rows.replace(12, 32, CBeBytes().Text("b", 32).Str());
  ASSERT_EQ(kErrNone, PatchEntry("duplicates.res", 18, rows));

  env = Open("duplicates.res");
  ASSERT_TRUE(env->IsValid());
  EXPECT_EQ(20u, LookUp(env, CResRef("TEXT", 2L, 0)));
  EXPECT_EQ(20u, LookUp(env, CResRef("TEXT", "b", 0)));
  EXPECT_EQ(CSmRef::kNone, LookUp(env, CResRef("TEXT", 1L, 0)));
  EXPECT_EQ(CSmRef::kNone, LookUp(env, CResRef("TEXT", "a", 0)));
  ASSERT_TRUE(env->RemoveResEntry(CResRef("TEXT", 2L, 0)));
  EXPECT_EQ(22u, LookUp(env, CResRef("TEXT", 2L, 0)));
  EXPECT_EQ(22u, LookUp(env, CResRef("TEXT", "b", 0)));
  EXPECT_EQ(24u, LookUp(env, CResRef("TEXT", "c", 0)));
}

// Rows added straight to a type table, past the environment, leave its orders short of the table:
// they are rebuilt before the next lookup.
TEST_F(ResourceEnv, OrdersShortOfTheirTableAreRebuilt) {
  CResourceEnv* env = Open("direct.res");
  ASSERT_TRUE(env->IsValid());
  ASSERT_TRUE(env->AddResEntry(CResRef("TEXT", 1L, 0)));
  EXPECT_EQ(CSmRef::kNone, LookUp(env, CResRef("TEXT", 9L, 0)));
  CResTypeTable* table;
  CSpoolDynTable<long>* links;
  ASSERT_TRUE(env->GetResTypeTable("TEXT", table, links));
  CResEntry row(9, "nine", CSmRef(70, 71));
  ASSERT_TRUE(table->InsertEntries(&row, 1));
  EXPECT_EQ(70u, LookUp(env, CResRef("TEXT", 9L, 0)));
  EXPECT_EQ(70u, LookUp(env, CResRef("TEXT", "nine", 0)));
  table->RemoveEntries(1, 1);  // the entries were never taken from the file
}

// Closing writes the changed tables and the directory; a destructor cannot answer, so a failure
// there reaches the user through the application's error report, and a clean close tells nothing.
TEST_F(ResourceEnv, AClosingThatCannotWriteIsToldThroughTheApplication) {
  CResourceEnv* env = Open("closing.res");
  ASSERT_TRUE(Put(env, "PICT", 1, "one", "data"));
  appl->messages.clear();
  CFile::CWriteProc previous = CFile::SetWriteProc(DiskFullWrite);
  Close(env);
  CFile::SetWriteProc(previous);
  char expected[192];
  CorvixErrorDesc_(kErrDiskFull, expected);
  EXPECT_EQ(std::vector<std::string>{expected}, appl->messages);

  appl->messages.clear();
  env = Open("clean.res");
  ASSERT_TRUE(env->IsValid()) << env->ResResult();
  ASSERT_TRUE(Put(env, "PICT", 2, "two", "more"));
  Close(env);
  EXPECT_TRUE(appl->messages.empty());
}

// Damaged forms of the tables of a resource file with one resource: the master table (header in
// entry 17, rows in 16) and the type table (header in 19, rows in 18) cut at their field
// boundaries, their row size, capacity and used count at 0, 1 and their largest values and where
// capacity x row size passes 32 bits, and a row whose entries lie beyond the directory. The file
// is refused as it opens, or the resource as it is looked up or linked, with a status.
TEST_F(ResourceEnv, DamagedTableFormsAreRefused) {
  CResourceEnv* env = Open("tables.res");
  ASSERT_TRUE(Put(env, "TEXT", 1, "one", "data"));
  Close(env);
  const std::string master = EntryBytes("tables.res", 17), masterRows = EntryBytes("tables.res", 16);
  const std::string type = EntryBytes("tables.res", 19), typeRows = EntryBytes("tables.res", 18);
  ASSERT_EQ(32u, master.size());
  ASSERT_EQ(16u * 32, masterRows.size());
  ASSERT_EQ(32u, type.size());
  ASSERT_EQ(32u * 60, typeRows.size());
  enum EWhere { kOpening, kLookingUp, kLinking };
  struct SCase {
    std::string name;
    unsigned long entry;
    std::string bytes;
    EWhere where;
    long status;
  };
  auto with = [](const std::string& bytes, size_t at, unsigned long word) {
    std::string patched = bytes;
    CorvixPutBE32_(&patched[at], word);
    return patched;
  };
  std::vector<SCase> cases;
  for (const auto& table : {std::make_pair(17ul, master), std::make_pair(19ul, type)}) {
    const unsigned long entry = table.first;
    const std::string& header = table.second;
    const EWhere where = entry == 17 ? kOpening : kLookingUp;
    const std::string what = entry == 17 ? "master " : "type ";
    for (size_t cut : {0, 4, 8, 12, 16, 31})
      cases.push_back({what + "header cut at " + std::to_string(cut), entry, header.substr(0, cut), where,
                       kErrInvalidFormat});
    cases.push_back({what + "header one byte long", entry, header + '\0', where, kErrInvalidFormat});
    cases.push_back({what + "row size 0", entry, with(header, 0, 0), where, kErrInvalidParameter});
    cases.push_back({what + "row size 1", entry, with(header, 0, 1), where, kErrInvalidParameter});
    cases.push_back({what + "row size at its largest", entry, with(header, 0, 0xFFFFFFFFul), where,
                     kErrInvalidParameter});
    cases.push_back({what + "capacity 0", entry, with(header, 4, 0), where, kErrInvalidParameter});
    cases.push_back({what + "capacity at its largest", entry, with(header, 4, 0xFFFFFFFFul), where, kErrDamagedData});
    cases.push_back({what + "capacity x row size past 32 bits", entry, with(header, 4, 0x08000000ul), where,
                     kErrDamagedData});
    cases.push_back({what + "used at its largest", entry, with(header, 12, 0xFFFFFFFFul), where,
                     kErrInvalidParameter});
  }
  for (size_t cut : {0, 16, 31, 32, 511})
    cases.push_back({"master rows cut at " + std::to_string(cut), 16, masterRows.substr(0, cut), kOpening,
                     kErrDamagedData});
  for (size_t cut : {0, 4, 12, 44, 59, 60, 1919})
    cases.push_back({"type rows cut at " + std::to_string(cut), 18, typeRows.substr(0, cut), kLookingUp,
                     kErrDamagedData});
  cases.push_back({"a row whose entries lie beyond the directory", 18, with(typeRows, 4, 0xFFFFFFF0ul), kLinking, -1});
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(0, PatchEntry("tables.res", c.entry, c.bytes));
    env = Open("tables.res", CFile::kPermRead);
    long status = env->IsValid() ? 0 : env->ResResult();
    CResEntry row;
    if (c.where != kOpening && !status && !env->GetResEntry(CResRef("TEXT", 1L, 0), row)) status = env->ResResult();
    if (c.where == kLinking && !status) {
      CLinked linked(env, CResRef("TEXT", 1L, 0));
      status = linked.subscribed ? 0 : -1;
    }
    EXPECT_EQ(c.status, status);
    Close(env);
    const std::string sound = c.entry == 17 ? master : c.entry == 16 ? masterRows : c.entry == 19 ? type : typeRows;
    ASSERT_EQ(0, PatchEntry("tables.res", c.entry, sound));
  }
  env = Open("tables.res", CFile::kPermRead);
  CLinked linked(env, CResRef("TEXT", 1L, 0));
  EXPECT_TRUE(linked.subscribed);
}

namespace {

// The first block of each of the given entries of a closed composite file.
std::vector<unsigned long> FirstBlocks(const std::string& path, const std::vector<unsigned long>& entries) {
  CFileSp fsp;
  fsp.Set(path.c_str(), 0, 0);
  CCmFile file(fsp);
  std::vector<unsigned long> firsts;
  if (file.Open(CFile::kPermRead, nullptr) != 0) return firsts;
  for (unsigned long entry : entries) firsts.push_back(file.DirTable()->Entry(entry)->first);
  file.Close();
  return firsts;
}

}  // namespace

// A resource file whose chains cross (the tags of two blocks of different entries swapped) still
// opens after a session that opened it for writing: the opening for writing refuses it before
// anything is written. The sound file takes the new resource and opens with it.
TEST_F(ResourceEnv, AFileThatTookAWriteStillOpens) {
  CResourceEnv* env = Open("crossed.res");
  const std::string texts[] = {std::string(40, 'a'), std::string(300, 'b'), std::string(90, 'c')};
  std::vector<unsigned long> entries;
  for (long id = 1; id <= 3; ++id) {
    ASSERT_TRUE(Put(env, "DATA", id, "", texts[id - 1]));
    CResEntry row;
    ASSERT_TRUE(env->GetResEntry(CResRef("DATA", id, 0), row));
    entries.push_back(row.Reference().DataR());
  }
  entries.push_back(16);  // the master table's rows
  Close(env);
  const std::string sound = CTestFolder::Read(Path("crossed.res"));
  const std::vector<unsigned long> firsts = FirstBlocks(Path("crossed.res"), entries);
  ASSERT_EQ(4u, firsts.size());
  auto swapped = [&](size_t a, size_t b) {
    std::string bytes = sound;
    for (size_t i = 0; i < 12; ++i) std::swap(bytes[firsts[a] + i], bytes[firsts[b] + i]);
    return bytes;
  };
  struct SCase {
    const char* name;
    std::string bytes;
    long opened;  // for writing
  } cases[] = {
      {"sound", sound, kErrNone},
      {"two resources crossed", swapped(0, 1), kErrDamagedCompositeFile},
      {"a resource crossed with the master table", swapped(2, 3), kErrDamagedCompositeFile},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(CTestFolder::Write(Path("crossed.res"), c.bytes));
    env = Open("crossed.res");
    EXPECT_EQ(c.opened, env->IsValid() ? kErrNone : env->ResResult());
    if (env->IsValid()) {
      EXPECT_TRUE(Put(env, "DATA", 9, "", "added"));
      EXPECT_EQ(kErrNone, env->Close());
    }
    Close(env);
    if (c.opened) {
      EXPECT_TRUE(c.bytes == CTestFolder::Read(Path("crossed.res")));
    }
    env = Open("crossed.res", CFile::kPermRead);
    EXPECT_TRUE(env->IsValid()) << env->ResResult();
    unsigned long bytes = 0;
    EXPECT_EQ(c.opened == kErrNone, env->ResEntryDataSize(CResRef("DATA", 9L, 0), bytes) != 0);
    Close(env);
  }
}
