// The shadow and glow pair that colour, image and text elements share: a setter that finds its
// value changes nothing, a new shape drops the computed image, and the owner draws again what the
// change shows, or moves what goes onto or off the physical location.
#include <string>
#include <vector>

#include "elements/kinds/ShadowGlow.h"
#include "elements/tests/kinds/KindTestSupport.h"

namespace {

// An owner that records what the pair asks of it; an automatic glow shows while shown is 1.
class CRecordingOwner : public CShadowGlow::COwner {
 public:
  unsigned char GlowShown(unsigned char automatic) const override { return automatic ? shown : 1; }
  long Redraw(unsigned char update, bool condition, unsigned char shadow, unsigned char glow) const override {
    calls.push_back(Call("redraw", update, condition, shadow, glow));
    return 0;
  }
  long Move(unsigned char update, bool condition, unsigned char shadow, unsigned char glow, unsigned char& field,
            unsigned char value) const override {
    field = value;
    calls.push_back(Call("move", update, condition, shadow, glow));
    return 0;
  }

  unsigned char shown = 1;
  mutable std::vector<std::string> calls;

 private:
  static std::string Call(const char* kind, unsigned char update, bool condition, unsigned char shadow,
                          unsigned char glow) {
    return std::string(kind) + (update ? "" : " later") + (condition ? " shown " : " hidden ") +
           (shadow ? "shadow" : "") + (glow ? "glow" : "");
  }
};

typedef long (*TSetter)(CShadowGlow&, const CRecordingOwner&);

class ShadowGlowTest : public KindFixture {};

}  // namespace

TEST_F(ShadowGlowTest, TheValuesAlreadySetChangeNothing) {
  CShadowGlow pair;
  CRecordingOwner owner;
  const TSetter same[] = {
      [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetHasShadow(0, 1, o); },
      [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetShadowOnPhysical(0, 1, o); },
      [](CShadowGlow& p, const CRecordingOwner& o) {
        return p.SetShadowData(CShadowData(C2iVector(12, 12), 16), 1, o);
      },
      [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetShadowLayer(1, 1, o); },
      [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetHasGlow(0, 1, o); },
      [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetGlowOnPhysical(0, 1, o); },
      [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetGlowData(CShadowData(C2iVector(0, 0), 16), 1, o); },
      [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetGlowColor(CImVector(0xFFFFFFFFul), 1, o); },
      [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetGlowUseFillColor(0, 1, o); },
      [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetGlowAuto(0, 1, o); },
      [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetGlowLayer(1, 1, o); },
  };
  for (TSetter set : same) EXPECT_EQ(kErrNone, set(pair, owner));
  EXPECT_TRUE(owner.calls.empty());
}

// Each change asks the owner once, for the part it concerns, and says whether that part shows: a
// shadow when it is on, a glow when it is on and shown (its colour only when the fill colour is
// not used instead), the switch of the automatic glow whenever a glow is on. The glows here are
// automatic.
TEST_F(ShadowGlowTest, ChangesAskTheOwnerForWhatTheyShow) {
  const struct {
    const char* what;
    unsigned char hasShadow, hasGlow, useFill, shown;
    TSetter set;
    const char* call;
  } cases[] = {
      {"shadow on", 0, 0, 0, 1, [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetHasShadow(1, 1, o); },
       "redraw shown shadow"},
      {"layer of no shadow", 0, 0, 0, 1,
       [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetShadowLayer(3, 1, o); }, "redraw hidden shadow"},
      {"shadow onto the physical location", 1, 0, 0, 1,
       [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetShadowOnPhysical(1, 0, o); },
       "move later shown shadow"},
      {"glow on, automatic glow hidden", 0, 0, 0, 0,
       [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetHasGlow(1, 1, o); }, "redraw hidden glow"},
      {"glow shape, glow hidden", 0, 1, 0, 0,
       [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetGlowData(CShadowData(C2iVector(1, 1), 2), 1, o); },
       "redraw hidden glow"},
      {"glow colour beside the fill colour", 0, 1, 1, 1,
       [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetGlowColor(CImVector(0xFF00FF00ul), 1, o); },
       "redraw hidden glow"},
      {"glow colour", 0, 1, 0, 1,
       [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetGlowColor(CImVector(0xFF00FF00ul), 1, o); },
       "redraw shown glow"},
      {"automatic switch off, glow hidden while automatic", 0, 1, 0, 0,
       [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetGlowAuto(0, 1, o); }, "redraw shown glow"},
      {"glow off the physical location, glow off", 0, 0, 0, 1,
       [](CShadowGlow& p, const CRecordingOwner& o) { return p.SetGlowOnPhysical(1, 1, o); }, "move hidden glow"},
  };
  for (const auto& c : cases) {
    CShadowGlow pair;
    pair.hasShadow = c.hasShadow;
    pair.hasGlow = c.hasGlow;
    pair.glowUseFillColor = c.useFill;
    pair.glowAuto = 1;
    CRecordingOwner owner;
    owner.shown = c.shown;
    EXPECT_EQ(kErrNone, c.set(pair, owner)) << c.what;
    EXPECT_EQ(std::vector<std::string>{c.call}, owner.calls) << c.what;
  }
}

TEST_F(ShadowGlowTest, ANewShapeDropsTheComputedImageAndMovesSetTheirField) {
  CShadowGlow pair;
  CRecordingOwner owner;
  pair.shadowImage = NewImage(4, 4, 0);
  pair.glowImage = NewImage(4, 4, 0);
  EXPECT_EQ(kErrNone, pair.SetShadowLayer(2, 1, owner));
  EXPECT_NE(nullptr, pair.shadowImage) << "a layer is no shape";
  EXPECT_EQ(kErrNone, pair.SetShadowData(CShadowData(C2iVector(3, 3), 16), 1, owner));
  EXPECT_EQ(nullptr, pair.shadowImage);
  EXPECT_EQ(C2iVector(3, 3), pair.shadowData.Offset());
  EXPECT_NE(nullptr, pair.glowImage);
  EXPECT_EQ(kErrNone, pair.SetGlowData(CShadowData(C2iVector(0, 0), 4), 1, owner));
  EXPECT_EQ(nullptr, pair.glowImage);
  EXPECT_EQ(4ul, pair.glowData.BlurRadius());
  EXPECT_EQ(kErrNone, pair.SetGlowOnPhysical(1, 1, owner));
  EXPECT_EQ(1, pair.glowOnPhysical);
}
