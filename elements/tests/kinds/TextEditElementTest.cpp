// The text-edit element: its option bits and its 'teel' record.
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/TextEditElement.h"
#include "elements/tests/kinds/KindRecordFile.h"

namespace {

// Uses KindRecordTest's env, Put and ElemRecord to write 'elem' and 'teel' records.
class TextEditTest : public KindRecordTest {};

// TeOption answers 1 when any bit of the mask is set: 0x4&0x6 gives 1, 0x4&0x3 and a mask of 0
// give 0. SetTeOption clears the bits with 0 (0x7 becomes 0x4) and sets them with 1 (0x4 becomes
// 0x14).
TEST_F(TextEditTest, OptionBitsAreSetAndTestedByMask) {
  CTeElement element(CElemCreate(CiRect(0, 0, 10, 10)));
  EXPECT_EQ(0u, element.TeOptions());
  element.SetTeOptions(0x4);
  EXPECT_EQ(1, element.TeOption(0x6));
  EXPECT_EQ(0, element.TeOption(0x3));
  EXPECT_EQ(0, element.TeOption(0));
  element.SetTeOptions(0x7);
  element.SetTeOption(0x3, 0);
  EXPECT_EQ(0x4u, element.TeOptions());
  element.SetTeOption(0x10, 1);
  EXPECT_EQ(0x14u, element.TeOptions());
  EXPECT_EQ('teel', element.Identity());
}

// 4+4+16+4 makes 28 bytes; resize pads the record or cuts it to the size asked for.
std::string TeelRecord(unsigned long options, size_t size = 28) {
  CBeBytes b;
  b.Text("teel", 4).Text("0100", 4).Text("", 16).U32(options);
  std::string s = b.Str();
  s.resize(size, '\0');
  return s;
}

// All 32 option bits come through, the top one included. Without a record the options are 0; a
// record of 27 or 29 bytes or with another tag is refused and no element is returned.
TEST_F(TextEditTest, RecordsApplyTheOptionsAndDamagedOnesAreRefused) {
  struct SCase {
    const char* what;
    long id;
    std::string record;  // empty: none
    long status;
    unsigned long options;
  } cases[] = {
      {"options", 80, TeelRecord(0x80000005), 0, 0x80000005},
      {"no record", 81, "", 0, 0},
      {"27 bytes", 82, TeelRecord(1, 27), kErrInvalidFormat, 0},
      {"29 bytes", 83, TeelRecord(1, 29), kErrInvalidFormat, 0},
      {"another tag", 84, "teex" + TeelRecord(1).substr(4), kErrInvalidFormat, 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    Put("elem", c.id, "", ElemRecord(CiRect(0, 0, 10, 10), 0x3));
    if (!c.record.empty()) Put("teel", c.id, "", c.record);
    CTeElement* element = nullptr;
    EXPECT_EQ(c.status, CTeElement::CreateFromRes(element, *env, c.id));
    if (c.status) {
      EXPECT_EQ(nullptr, element);
      continue;
    }
    ASSERT_NE(nullptr, element);
    EXPECT_EQ(c.options, element->TeOptions());
    EXPECT_EQ(1, element->Visible());
    delete element;
  }
}

// The element starts at (0,0,5,5) under the root. Setting it up from the record gives it the
// record's location, and the last invalidation that reaches the root is expected to cover that new
// location.
TEST_F(TextEditTest, SettingUpAShownElementDrawsItAgain) {
  Put("elem", 90, "edit", ElemRecord(CiRect(2, 3, 12, 13), 0x3));
  Put("teel", 90, "edit", TeelRecord(2));
  CRecordingRoot root(CiRect(0, 0, 100, 100));
  CTeElement* element = new CTeElement(CElemCreate(CiRect(0, 0, 5, 5), 1, 1));
  ASSERT_EQ(kErrNone, root.AddDescendent(element, 1, 0));
  root.repaints.clear();
  ASSERT_EQ(kErrNone, element->SetupFromRes(*env, "edit"));
  EXPECT_EQ(2u, element->TeOptions());
  ASSERT_FALSE(root.repaints.empty());
  EXPECT_EQ(CiRect(2, 3, 12, 13), root.repaints.back());
}

}  // namespace
