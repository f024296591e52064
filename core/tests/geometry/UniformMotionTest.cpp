// CUniMotion: the journeys between the zones, rests, the acceleration profiles and their
// phase timing, Reset, and the degenerate journeys (zero length, no acceleration).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry/Random.h"
#include "core/geometry/UniformMotion.h"

namespace {

class UniformMotionTest : public ::testing::Test {
 protected:
  void SetUp() override { CRandom::globalseed_().SetSeed(1234ul); }

  // A motion between point zones low = 0 and high = `high`, without the middle zone, with fixed
  // velocity and acceleration, resting `rest` units at the high zone.
  static CUniMotion Between(float start, float high, float velocity, float acceleration, CUniMotion::EAccType type,
                            float rest = 5.0f) {
    CUniMotion m(start, CRange(0, 0), CRange(0.5f, 0.5f), CRange(high, high), CRange(velocity, velocity),
                 CRange(acceleration, acceleration), type, 0);
    m.SetUMStabilityHigh(CRange(rest, rest));
    return m;
  }

  static std::vector<float> Positions(CUniMotion& m, int units) {
    std::vector<float> out;
    for (int k = 0; k < units; ++k) {
      m.TimeUnit();
      out.push_back(m.Position());
    }
    return out;
  }
};

TEST_F(UniformMotionTest, ConstantVelocityBetweenTwoZones) {
  CUniMotion m = Between(0.0f, 1.0f, 0.25f, 0.0f, CUniMotion::kUMNone, 2.0f);
  const std::vector<float> expected = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f,
                                       0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 0.75f};
  EXPECT_EQ(Positions(m, static_cast<int>(expected.size())), expected);
}

TEST_F(UniformMotionTest, StateDuringAJourneyAndARest) {
  CUniMotion m = Between(0.0f, 1.0f, 0.25f, 0.0f, CUniMotion::kUMNone, 2.0f);
  m.TimeUnit();
  EXPECT_TRUE(m.Moving());
  EXPECT_FALSE(m.Stable());
  EXPECT_EQ(m.Destination(), 1.0f);
  EXPECT_EQ(m.Origin(), 0.0f);
  EXPECT_EQ(m.EventPulse(), 1.0f);
  EXPECT_EQ(m.Velocity(), 0.25f);
  EXPECT_EQ(m.MaxVelocity(), 0.25f);
  EXPECT_EQ(m.AvVelocity(), 0.25f);
  Positions(m, 3);
  EXPECT_FALSE(m.Moving());
  EXPECT_TRUE(m.Stable());
  EXPECT_EQ(m.Stability(), 2.0f);
  EXPECT_EQ(m.EventPulse(), 0.0f);
  EXPECT_EQ(m.Velocity(), 0.0f);
  EXPECT_EQ(m.MaxVelocity(), 0.0f);
  EXPECT_EQ(m.AvVelocity(), 0.0f);
}

TEST_F(UniformMotionTest, AFractionalStayRestsForTheNextWholeUnit) {
  CUniMotion m = Between(0.0f, 1.0f, 0.5f, 0.0f, CUniMotion::kUMNone, 3.7f);
  Positions(m, 2);
  ASSERT_TRUE(m.Stable());
  std::vector<float> stays;
  while (m.Stable()) {
    stays.push_back(m.Stability());
    m.TimeUnit();
  }
  ASSERT_EQ(stays.size(), 4u);
  EXPECT_FLOAT_EQ(stays[0], 3.7f);
  EXPECT_FLOAT_EQ(stays[3], 0.7f);
  m.TimeUnit();
  EXPECT_EQ(m.Position(), 0.5f);  // on its way back down
}

TEST_F(UniformMotionTest, FirstZoneFollowsTheStart) {
  const CRange low(0.0f, 0.2f), middle(0.4f, 0.6f), high(0.8f, 1.0f);
  const struct {
    float start;
    unsigned char useMiddle;
    CRange expected;
  } cases[] = {
      {0.5f, 1, high},   {0.9f, 1, middle}, {0.1f, 1, middle}, {0.3f, 1, middle},
      {0.9f, 0, low},    {0.1f, 0, high},   {0.5f, 0, high},
  };
  for (const auto& c : cases) {
    CUniMotion m(c.start, low, middle, high, CRange(0.01f, 0.02f), CRange(0, 0), CUniMotion::kUMNone, c.useMiddle);
    m.TimeUnit();
    EXPECT_GE(m.Destination(), c.expected.low) << c.start << " " << int(c.useMiddle);
    EXPECT_LE(m.Destination(), c.expected.high) << c.start << " " << int(c.useMiddle);
  }
}

// With the middle zone the journeys run low, middle, high, middle, low...; turning it off sends
// the next journey high.
TEST_F(UniformMotionTest, ZoneOrder) {
  const CRange low(0.0f, 1.0f), middle(4.0f, 5.0f), high(8.0f, 9.0f);
  CUniMotion m(0.5f, low, middle, high, CRange(100, 100), CRange(0, 0), CUniMotion::kUMNone, 1);
  std::vector<int> zones;
  for (int k = 0; k < 8; ++k) {
    m.TimeUnit();  // each journey takes one time unit at this velocity
    zones.push_back(static_cast<int>(m.Position()) / 4);
  }
  EXPECT_EQ(zones, (std::vector<int>{1, 2, 1, 0, 1, 2, 1, 0}));

  m.TimeUnit();  // to the middle zone again
  m.SetUMUseMiddle(0);
  EXPECT_EQ(m.UMUsingMiddle(), 0);
  m.TimeUnit();
  EXPECT_GE(m.Position(), 8.0f);
  m.TimeUnit();
  EXPECT_LE(m.Position(), 1.0f);
}

// A journey too short to reach cruising velocity ends with its first phase.
TEST_F(UniformMotionTest, ShortAcceleratingJourney) {
  CUniMotion m = Between(0.0f, 1.0f, 10.0f, 1.0f, CUniMotion::kUMAccelerate);
  m.TimeUnit();
  EXPECT_NEAR(m.Position(), 0.25f, 1e-6f);  // two units of sqrt(2)/2 from rest at 1
  EXPECT_EQ(m.Acceleration(), 1.0f);
  m.TimeUnit();
  EXPECT_EQ(m.Position(), 1.0f);
  EXPECT_TRUE(m.Stable());
}

TEST_F(UniformMotionTest, AcceleratingJourneyCruisesAfterwards) {
  CUniMotion m = Between(0.0f, 10.0f, 1.0f, 1.0f, CUniMotion::kUMAccelerate);
  m.TimeUnit();
  EXPECT_EQ(m.Position(), 0.5f);  // the cruising velocity is reached at 0.5 after one unit
  m.TimeUnit();
  EXPECT_EQ(m.Acceleration(), 0.0f);
  EXPECT_EQ(m.Velocity(), 1.0f);
  int units = 2;
  while (!m.Stable() && units < 100) m.TimeUnit(), ++units;
  EXPECT_EQ(m.Position(), 10.0f);
  EXPECT_EQ(units, 11);  // 1 accelerating + ceil(9.5) cruising
}

// A short dual journey accelerates to the midpoint and brakes at once, never reaching the
// drawn velocity.
TEST_F(UniformMotionTest, ShortDualJourney) {
  CUniMotion m = Between(0.0f, 1.0f, 10.0f, 1.0f, CUniMotion::kUMDual);
  m.TimeUnit();
  EXPECT_FLOAT_EQ(m.Position(), 0.5f);
  EXPECT_FLOAT_EQ(m.Velocity(), 1.0f);  // the peak: sqrt(2 * 1 * 0.5)
  EXPECT_EQ(m.MaxVelocity(), 10.0f);
  m.TimeUnit();
  EXPECT_EQ(m.Position(), 1.0f);
  EXPECT_TRUE(m.Stable());
}

TEST_F(UniformMotionTest, LongDualJourneyMirrorsItsPhases) {
  CUniMotion m = Between(10.0f, 10.0f, 1.0f, 1.0f, CUniMotion::kUMDual);  // starts high: goes to 0
  m.TimeUnit();
  EXPECT_EQ(m.Destination(), 0.0f);
  EXPECT_FLOAT_EQ(m.Position(), 9.5f);
  EXPECT_EQ(m.Acceleration(), -1.0f);
  int units = 1;
  float lowestVelocity = 0;
  while (m.Position() != 0.0f && units < 100) {
    m.TimeUnit(), ++units;
    lowestVelocity = std::fmin(lowestVelocity, m.Velocity());
  }
  EXPECT_EQ(units, 11);  // 1 accelerating, 9 cruising from 9.5 to 0.5, 1 braking
  EXPECT_FLOAT_EQ(lowestVelocity, -1.0f);
  EXPECT_NEAR(m.Velocity(), 0.0f, 1e-6f);  // at rest on arrival
}

TEST_F(UniformMotionTest, DeceleratingJourneys) {
  // Room to cruise: cruise to 9.5, then brake to rest in one unit.
  CUniMotion m = Between(0.0f, 10.0f, 1.0f, 1.0f, CUniMotion::kUMDecelerate);
  const std::vector<float> positions = Positions(m, 11);
  EXPECT_FLOAT_EQ(positions[9], 9.5f);
  EXPECT_EQ(positions[10], 10.0f);
  EXPECT_NEAR(m.Velocity(), 0.0f, 1e-6f);
  EXPECT_TRUE(m.Stable());

  // No room: one braking phase that starts just fast enough.
  CUniMotion n = Between(0.0f, 0.1f, 10.0f, 1.0f, CUniMotion::kUMDecelerate);
  n.TimeUnit();
  EXPECT_EQ(n.Position(), 0.1f);
  EXPECT_TRUE(n.Stable());
}

// Positive accelerates moving up and decelerates (cruises first) moving down; negative the
// other way round.
TEST_F(UniformMotionTest, DirectionalProfiles) {
  const struct {
    CUniMotion::EAccType type;
    float start;
    float firstAcceleration;
  } cases[] = {
      {CUniMotion::kUMPositive, 0.0f, 1.0f},
      {CUniMotion::kUMPositive, 10.0f, 0.0f},
      {CUniMotion::kUMNegative, 0.0f, 0.0f},
      {CUniMotion::kUMNegative, 10.0f, -1.0f},
  };
  for (const auto& c : cases) {
    CUniMotion m = Between(c.start, 10.0f, 1.0f, 1.0f, c.type);
    m.TimeUnit();
    EXPECT_EQ(m.Acceleration(), c.firstAcceleration) << c.type << " from " << c.start;
    int units = 1;
    while (m.Moving() && units < 100) m.TimeUnit(), ++units;
    EXPECT_EQ(m.Position(), 10.0f - c.start);
    EXPECT_EQ(units, 11);
  }
}

TEST_F(UniformMotionTest, ResetStopsWhereItIs) {
  CUniMotion m = Between(0.0f, 1.0f, 0.25f, 0.0f, CUniMotion::kUMNone);
  Positions(m, 2);
  m.Reset();
  EXPECT_EQ(m.Position(), 0.5f);
  EXPECT_EQ(m.Destination(), 0.5f);
  EXPECT_EQ(m.SubDestination(), 0.5f);
  EXPECT_FALSE(m.Moving());
  EXPECT_FALSE(m.Stable());
  EXPECT_EQ(m.EventPulse(), 0.0f);
  EXPECT_EQ(m.Velocity(), 0.0f);
  EXPECT_EQ(m.AvVelocity(), 0.0f);
  m.TimeUnit();  // a new journey from 0.5, to the low zone (the high zone was already drawn)
  EXPECT_EQ(m.Origin(), 0.5f);
  EXPECT_EQ(m.Position(), 0.25f);
}

// Journeys of zero length and accelerating profiles without acceleration still move properly.
TEST_F(UniformMotionTest, DegenerateJourneys) {
  const CUniMotion::EAccType types[] = {CUniMotion::kUMNone, CUniMotion::kUMAccelerate, CUniMotion::kUMDecelerate,
                                        CUniMotion::kUMDual, CUniMotion::kUMPositive, CUniMotion::kUMNegative};
  for (CUniMotion::EAccType type : types) {
    CUniMotion still = Between(0.0f, 0.0f, 1.0f, 1.0f, type, 0.0f);
    for (float p : Positions(still, 20)) ASSERT_EQ(p, 0.0f) << type;

    CUniMotion flat = Between(0.0f, 2.0f, 0.5f, 0.0f, type, 0.0f);
    EXPECT_EQ(Positions(flat, 8), (std::vector<float>{0.5f, 1.0f, 1.5f, 2.0f, 1.5f, 1.0f, 0.5f, 0.0f})) << type;
  }
}

// Random ranges, every profile: positions stay finite and within the zones.
TEST_F(UniformMotionTest, LongRunsStayWithinTheZones) {
  const CUniMotion::EAccType types[] = {CUniMotion::kUMNone, CUniMotion::kUMAccelerate, CUniMotion::kUMDecelerate,
                                        CUniMotion::kUMDual, CUniMotion::kUMPositive, CUniMotion::kUMNegative};
  for (CUniMotion::EAccType type : types) {
    for (unsigned char useMiddle = 0; useMiddle < 2; ++useMiddle) {
      CUniMotion m(3.0f, CRange(-5, 0), CRange(1, 2), CRange(4, 10), CRange(0.1f, 2.0f), CRange(0.05f, 1.0f), type,
                   useMiddle);
      m.SetUMStabilityLow(CRange(0, 3));
      m.SetUMStabilityMiddle(CRange(1, 2));
      m.SetUMStabilityHigh(CRange(0, 5));
      int arrivals = 0;
      for (int k = 0; k < 5000; ++k) {
        const bool wasMoving = m.Moving();
        m.TimeUnit();
        ASSERT_TRUE(std::isfinite(m.Position())) << type;
        ASSERT_GE(m.Position(), -5.001f) << type;
        ASSERT_LE(m.Position(), 10.001f) << type;
        arrivals += wasMoving && !m.Moving();
      }
      EXPECT_GT(arrivals, 100) << type;
    }
  }
}

TEST_F(UniformMotionTest, CopiesMoveAlike) {
  CUniMotion m(0.0f, CRange(0, 1), CRange(0, 0), CRange(5, 6), CRange(0.5f, 1.0f), CRange(0.1f, 0.3f),
               CUniMotion::kUMDual, 0);
  Positions(m, 7);
  while (!m.Moving()) m.TimeUnit();  // inside a journey
  CUniMotion copy(m);
  CUniMotion assigned = Between(0, 1, 1, 1, CUniMotion::kUMNone);
  assigned = m;
  EXPECT_EQ(copy.UMAccelerationType(), CUniMotion::kUMDual);
  EXPECT_EQ(copy.UMHigh(), CRange(5, 6));
  // Within a journey nothing is drawn, so the copies follow the original exactly.
  while (m.Moving()) {
    m.TimeUnit(), copy.TimeUnit(), assigned.TimeUnit();
    ASSERT_EQ(copy.Position(), m.Position());
    ASSERT_EQ(assigned.Position(), m.Position());
  }
}

}  // namespace
