#include "core/geometry/Positioner.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/ResTestSupport.h"

namespace {

CRect Rect(float top, float left, float bottom, float right) { return CRect(top, left, bottom, right); }

void ExpectRect(const CRect& expected, const CRect& actual, const char* what) {
  EXPECT_FLOAT_EQ(expected.top, actual.top) << what;
  EXPECT_FLOAT_EQ(expected.left, actual.left) << what;
  EXPECT_FLOAT_EQ(expected.bottom, actual.bottom) << what;
  EXPECT_FLOAT_EQ(expected.right, actual.right) << what;
}

std::string PosiRecord(const char* version, const float values[10], unsigned long flags, size_t size = 68) {
  CBeBytes b;
  b.Text("posi", 4).Text(version, 4).Text("not read", 16);
  for (int i = 0; i < 10; ++i) b.F32(values[i]);
  b.U32(flags);
  std::string bytes = b.Str();
  bytes.resize(size, '\0');
  return bytes;
}

class PositionerRes : public ResFixture {};

}  // namespace

TEST(Positioner, PlacesInAReference) {
  struct {
    const char* what;
    CPositioner positioner;
    CRect reference;
    CRect placed;
  } cases[] = {
      {"inset by fixed margins", CPositioner(C2Vector(0, 0), C2Vector(10, 20), C2Vector(1, 1), C2Vector(-20, -40),
                                             C2Vector(0, 0), 0, 0, 0, 0),
       Rect(0, 0, 100, 200), Rect(20, 10, 80, 190)},
      {"centred", CPositioner(C2Vector(0.5f, 0.5f), C2Vector(0, 0), C2Vector(0, 0), C2Vector(40, 20),
                              C2Vector(0.5f, 0.5f), 0, 0, 0, 0),
       Rect(0, 0, 100, 200), Rect(40, 80, 60, 120)},
      {"bottom-right corner of a moved reference",
       CPositioner(C2Vector(1, 1), C2Vector(-5, -5), C2Vector(0, 0), C2Vector(10, 10), C2Vector(1, 1), 0, 0, 0, 0),
       Rect(50, 30, 150, 130), Rect(135, 115, 145, 125)},
  };
  for (const auto& c : cases) ExpectRect(c.placed, c.positioner.Position(c.reference), c.what);
}

TEST(Positioner, FreeAxesKeepTheCurrentRectangle) {
  const CRect current = Rect(7, 3, 27, 43);
  const CRect references[] = {Rect(0, 0, 100, 200), Rect(50, 30, 150, 130), Rect(-10, -20, 5, 5), current};
  for (const CRect& reference : references) {
    CPositioner positioner(C2Vector(0.5f, 0.25f), C2Vector(1, 2), C2Vector(0.5f, 0.5f), C2Vector(3, 4),
                           C2Vector(0.5f, 0.5f), 0, 0, 0, 0);
    ExpectRect(current, positioner.Position(reference, current), "all flags clear");
    EXPECT_EQ(C2Vector(0, 0), positioner.DPos());
    EXPECT_EQ(C2Vector(0, 0), positioner.DSize());
    ExpectRect(current, positioner.Position(reference), "the change stays in the positioner");
  }
  // Fixed axes follow the reference; the free ones keep the current rectangle.
  CPositioner widthFollows(C2Vector(0, 0), C2Vector(0, 0), C2Vector(1, 0), C2Vector(0, 0), C2Vector(0, 0), 1, 0, 0, 0);
  ExpectRect(Rect(7, 3, 27, 103), widthFollows.Position(Rect(50, 30, 150, 130), current), "width fixed");
}

TEST(Positioner, RoundsHalvesUp) {
  struct {
    float value;
    long rounded;
  } cases[] = {{2.5f, 3}, {-2.5f, -2}, {2.4f, 2}, {2.45f, 3}, {-2.6f, -3}, {0.0f, 0}, {1000000.4f, 1000000}};
  for (const auto& c : cases) EXPECT_EQ(c.rounded, CPositioner::Round_(c.value)) << c.value;
  CPositioner half(C2Vector(0, 0), C2Vector(0.5f, 0.5f), C2Vector(0, 0), C2Vector(2.5f, 2.5f), C2Vector(0, 0), 0, 0, 0, 0);
  EXPECT_EQ(CiRect(11, 1, 13, 3), half.Position(CiRect(10, 0, 20, 20)));
  EXPECT_EQ(C2iVector(1, 1), half.SiPos());
  EXPECT_EQ(C2iVector(3, 3), half.SiSize());
}

TEST_F(PositionerRes, ReadsPosiRecords) {
  CResourceEnv* env = Open("posi.res");
  const float values[10] = {0.5f, 0.25f, 10, -20, 1, 0, -4, 30, 0.5f, 1};
  ASSERT_TRUE(Put(env, "posi", 1, "all", PosiRecord("0100", values, 0x0000000F)));
  ASSERT_TRUE(Put(env, "posi", 2, "", PosiRecord("0100", values, 0xFFFFFFF0)));
  ASSERT_TRUE(Put(env, "posi", 3, "", PosiRecord("0100", values, 0, 64)));
  ASSERT_TRUE(Put(env, "posi", 4, "", PosiRecord("0100", values, 0, 72)));
  ASSERT_TRUE(Put(env, "posi", 5, "", PosiRecord("0101", values, 0)));
  ASSERT_TRUE(Put(env, "posi", 6, "", ""));

  CPositioner* all = nullptr;
  ASSERT_EQ(kErrNone, CPositioner::CreateFromRes(all, *env, "all"));
  EXPECT_EQ(C2Vector(0.5f, 0.25f), all->DPos());
  EXPECT_EQ(C2Vector(10, -20), all->SPos());
  EXPECT_EQ(C2Vector(1, 0), all->DSize());
  EXPECT_EQ(C2Vector(-4, 30), all->SSize());
  EXPECT_EQ(C2Vector(0.5f, 1), all->Align());
  EXPECT_TRUE(all->FixXSize() && all->FixYSize() && all->FixXPos() && all->FixYPos());
  delete all;

  CPositioner none;
  EXPECT_EQ(kErrNone, none.SetupFromRes(*env, 2, nullptr));
  EXPECT_FALSE(none.FixXSize() || none.FixYSize() || none.FixXPos() || none.FixYPos());

  struct {
    long identity;
    long status;
  } failures[] = {{3, kErrInvalidFormat}, {4, kErrInvalidFormat}, {5, kErrInvalidFormat}, {6, kErrInvalidFormat},
                  {99, kErrNotFound}};
  for (const auto& f : failures) {
    CPositioner* out = reinterpret_cast<CPositioner*>(&out);
    EXPECT_EQ(f.status, CPositioner::CreateFromRes(out, *env, f.identity)) << f.identity;
    EXPECT_EQ(nullptr, out) << f.identity;
  }
  unsigned char linked = 1;
  EXPECT_TRUE(env->ResEntryIsLinked(CResRef("posi", 1L, 0), linked));
  EXPECT_FALSE(linked);  // the record's block lives only for the call
}
