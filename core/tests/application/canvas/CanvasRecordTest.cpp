/*
 * Checks that canvas records built by the fixture's CanvRecord and TecaRecord helpers load into
 * canvases by name or by number, and that CCanvasRecord::Load refuses a record whose byte count,
 * four-character kind or version differs from what its storage procedure expects. It also checks
 * that CorvixRecordText_ copies a fixed-width text field and stops at a zero byte.
 */
#include <string>

#include "core/application/canvas/Canvas.h"
#include "core/application/canvas/CanvasRecord.h"
#include "core/application/canvas/TeCanvas.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/application/canvas/CanvasFixture.h"

namespace {

class CanvasRecords : public CanvasFixture {};

const C2Vector kNoAnchor(0, 0), kWhole(1, 1);

}  // namespace

TEST_F(CanvasRecords, SetUpACanvasFromItsRecord) {
  CResourceEnv* env = Open("canvas.res");
  // The record is stored as type "canv" with id 7 and name "panel", so the test below can look it
  // up both by name and by number.
  ASSERT_TRUE(Put(env, "canv", 7, "panel", CanvRecord(CiRect(10, 20, 60, 120), 0, kNoAnchor, kWhole, 0xFF123456ul, 3)));
  CCanvas* canvas = nullptr;
  ASSERT_EQ(kErrNone, CCanvas::CreateFromRes(canvas, *env, "panel"));
  ASSERT_NE(nullptr, canvas);
  EXPECT_EQ(CiRect(10, 20, 60, 120), canvas->Destination());
  // The background word is taken from the record unchanged, alpha byte included.
  EXPECT_EQ(0xFF123456ul, canvas->BkColor().Word);
  EXPECT_TRUE(canvas->Visible());
  delete canvas;
  ASSERT_EQ(kErrNone, CCanvas::CreateFromRes(canvas, *env, 7));
  delete canvas;
  // No record has id 8: the call answers kErrNotFound and leaves the out pointer null.
  EXPECT_EQ(kErrNotFound, CCanvas::CreateFromRes(canvas, *env, 8));
  EXPECT_EQ(nullptr, canvas);
}

TEST_F(CanvasRecords, RefusesRecordsOfTheWrongSizeKindOrVersion) {
  CResourceEnv* env = Open("bad.res");
  // CanvRecord writes 24 header bytes, 20 for the rectangle and flags and 24 for the vectors,
  // colour and options, 68 in all, so the cases below are one byte short and one byte long.
  const std::string good = CanvRecord(CiRect(0, 0, 1, 1), 0, kNoAnchor, kWhole, 0, 0);
  std::string wrongKind = good;
  wrongKind[0] = 'x';
  struct {
    const char* what;
    const char* type;
    std::string bytes;
    unsigned long size;
    CSmStorageProc storage;
  } cases[] = {
      {"canv of 67 bytes", "canv", good.substr(0, 67), CCanvas::kRecordSize, CCanvas::CanvasStorageP},
      {"canv of 69 bytes", "canv", good + '\0', CCanvas::kRecordSize, CCanvas::CanvasStorageP},
      {"canv version 0101", "canv", CanvRecord(CiRect(0, 0, 1, 1), 0, kNoAnchor, kWhole, 0, 0, "0101"),
       CCanvas::kRecordSize, CCanvas::CanvasStorageP},
      {"canv of another kind", "canv", wrongKind, CCanvas::kRecordSize, CCanvas::CanvasStorageP},
      {"teca of 275 bytes", "teca", TecaRecord(CTecaFields()).substr(0, 275), CTeCanvas::kRecordSize,
       CTeCanvas::TextCanvasStorageP},
  };
  // Each case is stored under its own id so that no earlier entry answers for a later one.
  long id = 1;
  for (const auto& c : cases) {
    ASSERT_TRUE(Put(env, c.type, id, nullptr, c.bytes)) << c.what;
    CCanvasRecord record(*env);
    EXPECT_EQ(kErrInvalidFormat, record.Load(c.type, id, nullptr, c.storage, c.size)) << c.what;
    ++id;
  }
  // The intact 68-byte record loads, which shows that each refusal above came from its one defect.
  CCanvasRecord record(*env);
  ASSERT_TRUE(Put(env, "canv", 100, nullptr, good));
  EXPECT_EQ(kErrNone, record.Load("canv", 100, nullptr, CCanvas::CanvasStorageP, CCanvas::kRecordSize));
}

TEST(CanvasRecordText, IsBoundedByItsField) {
  const unsigned char full[4] = {'a', 'b', 'c', 'd'};
  char out[5];
  // All four bytes of a field without a zero are copied, and the output is terminated after them,
  // so it needs five chars.
  CorvixRecordText_(full, 4, out);
  EXPECT_STREQ("abcd", out);
  const unsigned char shortText[4] = {'x', 0, 'y', 'z'};
  // The zero at index 1 ends the text, so "yz" is never copied.
  CorvixRecordText_(shortText, 4, out);
  EXPECT_STREQ("x", out);
}
