// The memory-dot rows: the routing of dot messages and each row's last recalled dot.
#include "filtershell/presets/zCMemdotRows.h"

#include <gtest/gtest.h>

namespace {

typedef zCMemdotRows Rows;

TEST(MemdotRows, Routing) {
  struct Case {
    const char* cls;
    const char* name;
    long par4;
    Rows::ERow row;
    Rows::EAction action;
    long dot;
  } cases[] = {
      {"layout dots", "layout dots title", 0, Rows::kLayoutRow, Rows::kTitle, 0},
      {"layout dots", "memdot 4", 2, Rows::kLayoutRow, Rows::kRecall, 4},
      {"layout dots", "memdot 9", 1, Rows::kLayoutRow, Rows::kStore, 9},
      {"recall dots", "memdot 1", 0, Rows::kRecallRow, Rows::kClear, 1},
      {"recall dots", "memdot 1", 7, Rows::kRecallRow, Rows::kClear, 1},  // any other action clears
      {"recall dots", "recall dots title", 2, Rows::kRecallRow, Rows::kTitle, 0},
      {"recall dots", "layout dots title", 2, Rows::kLayoutRow, Rows::kNone, 0},  // the class decides
      {"layout dots", "memdot 10", 2, Rows::kLayoutRow, Rows::kNone, 0},
      {"pscanvas", "memdot 3", 2, Rows::kLayoutRow, Rows::kNone, 0},
  };
  for (const Case& c : cases) {
    Rows::SRoute route = Rows::Route(c.cls, c.name, c.par4);
    EXPECT_EQ(c.action, route.action) << c.cls << " / " << c.name;
    if (c.action != Rows::kNone) {
      EXPECT_EQ(c.row, route.row) << c.name;
    }
    EXPECT_EQ(c.dot, route.dot) << c.name;
  }
}

TEST(MemdotRows, LastRecalledDot) {
  Rows rows;
  Rows::SChange changes[2];
  int count = 0;
  ASSERT_EQ(0, rows.SetStateLast(Rows::kRecallRow, 4, Rows::kRecalled, 3, changes, count));
  ASSERT_EQ(1, count);
  ASSERT_EQ(0, rows.SetStateLast(Rows::kRecallRow, 7, Rows::kRecalled, 3, changes, count));
  ASSERT_EQ(2, count);
  EXPECT_EQ(4, changes[0].dot);  // the previous one goes back to assigned first
  EXPECT_EQ(Rows::kAssigned, changes[0].state);
  EXPECT_EQ(7, changes[1].dot);
  EXPECT_EQ(Rows::kRecalled, changes[1].state);
  EXPECT_EQ(7, rows.LastRecalled(Rows::kRecallRow));
  EXPECT_EQ(Rows::kNoDot, rows.LastRecalled(Rows::kLayoutRow));  // rows are apart

  ASSERT_EQ(0, rows.SetStateLast(Rows::kRecallRow, 4, Rows::kEmpty, 3, changes, count));
  EXPECT_EQ(7, rows.LastRecalled(Rows::kRecallRow));  // clearing another dot keeps the last
  ASSERT_EQ(0, rows.SetStateLast(Rows::kRecallRow, 7, Rows::kEmpty, 3, changes, count));
  EXPECT_EQ(Rows::kNoDot, rows.LastRecalled(Rows::kRecallRow));

  // A dot with two images has no recalled state.
  EXPECT_EQ(1, rows.SetStateLast(Rows::kLayoutRow, 2, Rows::kRecalled, 2, changes, count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(Rows::kNoDot, rows.LastRecalled(Rows::kLayoutRow));
}

}  // namespace
