/*
 * Tests of CSymbolTable, a table of named addresses, each with a class and two user words.
 * Additions only set a needs-sorting flag, and the next lookup sorts the rows by byte-wise name
 * once, after which lookups find rows by name and removals keep the order. The fixture builds a
 * default table on the test application's environment. Names reads the rows while a CHolder holds
 * the table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/runtime/code/SymbolTable.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/SpoolAppl.h"

namespace {

class SymbolTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(appl.OwnEnv()->IsValid());
    table = new CSymbolTable(CSymTabCreation(), CSymTabParms());
    ASSERT_TRUE(table->IsValid());
  }
  void TearDown() override { delete table; }

  // Makes distinct pointer values from small integers to serve as symbol addresses.
  static char* Address(uintptr_t value) { return reinterpret_cast<char*>(value); }

  // The names in row order.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    CHolder holder(table);
    for (unsigned long i = 0; i < table->Used(); ++i) names.push_back(table->Entry(i)->Name());
    return names;
  }

  CSpoolTestAppl appl;
  CSymbolTable* table = nullptr;
};

}  // namespace

TEST_F(SymbolTableTest, AnEmptyTableFindsNothing) {
  unsigned long index = 0;
  EXPECT_EQ(kErrNotFound, table->Index("a", index));
  // A miss sets the index to 0xFFFFFFFF, and GetSymbol nulls its output.
  EXPECT_EQ(0xFFFFFFFFul, index);
  EXPECT_EQ(kErrNotFound, table->Contains("a"));
  char* symbol = Address(1);
  EXPECT_EQ(kErrNotFound, table->GetSymbol(symbol, "a", 'proc'));
  EXPECT_EQ(nullptr, symbol);
  EXPECT_EQ(kErrNotFound, table->RemoveSymbol("a", 0));
}

TEST_F(SymbolTableTest, AdditionsSortOnceAtTheNextLookup) {
  ASSERT_EQ(kErrNone, table->AddSymbol(Address(2), "b", 'proc'));
  ASSERT_EQ(kErrNone, table->AddSymbol(Address(3), "c", 'proc'));
  ASSERT_EQ(kErrNone, table->AddSymbol(Address(1), "a", 'proc'));
  EXPECT_EQ(1, table->NeedsSorting());
  // Until a lookup, rows keep the order in which they were added.
  EXPECT_EQ((std::vector<std::string>{"b", "c", "a"}), Names());  // order of addition until then

  unsigned long index = 99;
  // The first lookup sorts the rows and clears the flag, so "a" lands at 0 and "c" at 2.
  EXPECT_EQ(kErrNone, table->Index("a", index));
  EXPECT_EQ(0ul, index);
  EXPECT_EQ(0, table->NeedsSorting());
  EXPECT_EQ(kErrNone, table->Index("c", index));
  EXPECT_EQ(2ul, index);
  EXPECT_EQ(kErrNotFound, table->Index("bb", index));
  EXPECT_EQ(0xFFFFFFFFul, index);

  // SetUnsorted and SetSorted only move the flag.
  table->SetUnsorted();
  EXPECT_EQ(1, table->NeedsSorting());
  table->SetSorted();
  EXPECT_EQ(0, table->NeedsSorting());
}

TEST_F(SymbolTableTest, NamesCompareByteWiseAndCaseSensitively) {
  const char* names[] = {"zeta", "\xE9t\xE9", "button", "Button", "butto", "0"};
  for (const char* name : names) ASSERT_EQ(kErrNone, table->AddSymbol(Address(7), name, 'e_bu'));
  ASSERT_EQ(kErrNone, table->SortByName());
  // Names compare as unsigned bytes: digits before capitals before small letters, a prefix before
  // its longer name, and bytes above 127 last. So "BUTTON" matches no row.
  EXPECT_EQ((std::vector<std::string>{"0", "Button", "butto", "button", "zeta", "\xE9t\xE9"}), Names());
  for (const char* name : names) EXPECT_EQ(kErrNone, table->Contains(name)) << name;
  EXPECT_EQ(kErrNotFound, table->Contains("BUTTON"));

  CSymbolTableEntry a(nullptr, "\xE9", 0), b(nullptr, "z", 0);
  EXPECT_GT(CSymbolTable::SymbolNameSortP(&a, &b), 0);  // bytes above 127 sort after ASCII
}

TEST_F(SymbolTableTest, GetSymbolChecksTheClassAndHandsOutTheUserWords) {
  ASSERT_EQ(kErrNone, table->AddSymbol(Address(0x1234), "Render", 'proc', 11, 22));
  char* symbol = nullptr;
  intptr_t user0 = 0, user1 = 0;
  EXPECT_EQ(kErrNone, table->GetSymbol(symbol, user0, user1, "Render", 'proc'));
  EXPECT_EQ(Address(0x1234), symbol);
  EXPECT_EQ(11, user0);
  EXPECT_EQ(22, user1);

  // On a class mismatch the symbol and both user words are reset, not left from the earlier hit.
  EXPECT_EQ(kErrUnexpectedType, table->GetSymbol(symbol, user0, user1, "Render", 'data'));
  EXPECT_EQ(nullptr, symbol);
  EXPECT_EQ(0, user0);
  EXPECT_EQ(0, user1);
}

TEST_F(SymbolTableTest, RemovalsKeepTheNameOrder) {
  for (const char* name : {"c", "a", "b"}) ASSERT_EQ(kErrNone, table->AddSymbol(Address(1), name, 'proc'));
  ASSERT_EQ(kErrNone, table->SortByName());
  EXPECT_EQ(kErrNotFound, table->RemoveSymbol("x", 1));
  EXPECT_EQ(3ul, table->Used());

  // A removal keeps the sorted order, so the flag stays clear. With the last argument 1 the
  // capacity shrinks to the 2 used rows.
  EXPECT_EQ(kErrNone, table->RemoveSymbol("b", 1));
  EXPECT_EQ(0, table->NeedsSorting());
  EXPECT_EQ((std::vector<std::string>{"a", "c"}), Names());
  EXPECT_EQ(2ul, table->Capacity());  // shrunk to the used rows
  unsigned long index = 0;
  EXPECT_EQ(kErrNone, table->Index("c", index));
  EXPECT_EQ(1ul, index);

  ASSERT_EQ(kErrNone, table->AddSymbol(Address(1), "d", 'proc'));
  EXPECT_EQ(1, table->NeedsSorting());
  // Removing everything empties the rows and the capacity and clears the flag. The next addition
  // sets the flag again.
  EXPECT_EQ(kErrNone, table->RemoveAllSymbols(1));
  EXPECT_EQ(0, table->NeedsSorting());
  EXPECT_EQ(0ul, table->Used());
  EXPECT_EQ(0ul, table->Capacity());
  ASSERT_EQ(kErrNone, table->AddSymbol(Address(1), "e", 'proc'));
  EXPECT_EQ(1, table->NeedsSorting());
}

TEST_F(SymbolTableTest, NamesOfMoreThan31CharactersAreRefusedOrCut) {
  const std::string fits(31, 'n');
  const std::string tooLong(32, 'n');
  EXPECT_EQ(kErrNone, table->AddSymbol(Address(1), fits.c_str(), 'proc'));
  // AddSymbol refuses names over 31 characters, while an entry built directly cuts the name to 31.
  // SetName(nullptr) gives an empty name.
  EXPECT_EQ(kErrTooManyEntries, table->AddSymbol(Address(1), tooLong.c_str(), 'proc'));
  EXPECT_EQ(1ul, table->Used());
  EXPECT_EQ(kErrNone, table->Contains(fits.c_str()));
  EXPECT_EQ(kErrNotFound, table->Contains(tooLong.c_str()));

  CSymbolTableEntry row(nullptr, tooLong.c_str(), 'proc');
  EXPECT_EQ(fits, row.Name());
  row.SetName(nullptr);
  EXPECT_STREQ("", row.Name());
}

TEST_F(SymbolTableTest, ATableThatCannotGrowRefusesTheFirstAddition) {
  // CDynParms(0, 0) gives a table that cannot grow. The failed addition leaves no row and does not
  // set the flag.
  CSymbolTable fixed(CSymTabCreation(appl.OwnEnv(), CDynParms(0, 0)), CSymTabParms());
  ASSERT_TRUE(fixed.IsValid());
  EXPECT_EQ(kErrExpansion, fixed.AddSymbol(Address(1), "a", 'proc'));
  EXPECT_EQ(0ul, fixed.Used());
  EXPECT_EQ(0, fixed.NeedsSorting());
}

TEST_F(SymbolTableTest, TwoRowsOfTheSameNameFindOneOfThem) {
  ASSERT_EQ(kErrNone, table->AddSymbol(Address(1), "twin", 'proc'));
  ASSERT_EQ(kErrNone, table->AddSymbol(Address(2), "twin", 'proc'));
  char* symbol = nullptr;
  EXPECT_EQ(kErrNone, table->GetSymbol(symbol, "twin", 'proc'));
  // Duplicate names are allowed, and a lookup may land on either row.
  EXPECT_TRUE(symbol == Address(1) || symbol == Address(2));
}

TEST_F(SymbolTableTest, LookupsWorkAfterTheRowsWerePurged) {
  // Added, purged before the first sort, sorted after the reload, purged again and searched.
  const unsigned long count = 100;
  for (unsigned long i = 0; i < count; ++i) {
    // (i*37)%100 visits every number from 0 to 99 once, since 37 and 100 share no factor; for
    // example i = 1, 2, 3 give 37, 74, 11. The rows therefore start out of name order.
    std::string name = "sym" + std::to_string((i * 37) % count);
    ASSERT_EQ(kErrNone, table->AddSymbol(Address(0x1000 + (i * 37) % count), name.c_str(), 'proc'));
  }
  // Purge drops the storage before the first sort. Index reloads the rows and sorts them, and
  // after the second purge each lookup must still find sym<i> at 0x1000+i.
  ASSERT_TRUE(table->Purge());
  EXPECT_FALSE(table->IsAllocated());
  unsigned long index = 0;
  ASSERT_EQ(kErrNone, table->Index("sym0", index));
  ASSERT_TRUE(table->Purge());
  for (unsigned long i = 0; i < count; ++i) {
    std::string name = "sym" + std::to_string(i);
    char* symbol = nullptr;
    ASSERT_EQ(kErrNone, table->GetSymbol(symbol, name.c_str(), 'proc')) << name;
    EXPECT_EQ(Address(0x1000 + i), symbol);
  }
  EXPECT_EQ(count, table->Used());
}
