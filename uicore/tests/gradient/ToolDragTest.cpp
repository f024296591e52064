/*
 * Drives CToolDrag::Track with scripted pointer steps over the red-to-blue gradient and records
 * what it produces. CToolsRoot collects every zCUIMsg that reaches the root from the "gradient
 * tools" element. CRecordingView records the chosen tool and each z that is applied. The tests
 * check the order and values of the raised messages, that a disabled external tool only reports,
 * and that a release before any movement raises only the start.
 */
#include "uicore/gradient/ToolDrag.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/imaging/Gradient.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/Element.h"
#include "uicore/messages/UIMsg.h"
#include "uicore/tests/gradient/GradientTestSupport.h"
#include "uicore/tests/support/ScriptedInput.h"

namespace {
// One raised message reduced to its type, Par4, the x of RealXY (used as the tool's value v) and
// its flags.
struct SRaised {
  zCUIMsg::EUIMsgType type;
  intptr_t par4;
  float v;
  unsigned long flags;
};

class CToolsRoot : public CElement {
 public:
  CToolsRoot() : CElement(CElemCreate(CiRect(0, 0, 100, 100), 1, 1, 0, "root")) {}
  long Notification(CCFEntryParms& message, CElement*) override {
    // Only notifications that FromParms turns into a zCUIMsg are kept, in arrival order.
    if (zCUIMsg* m = zCUIMsg::FromParms(&message)) raised.push_back({m->MsgType(), m->Par4(), m->RealXY().x, m->Flags()});
    return 0;
  }
  std::vector<SRaised> raised;
};

class CRecordingView : public CToolDragView {
 public:
  void ToolChosen(long tool, unsigned char) override { chosen = tool; }
  void Applied(float z) override { zs.push_back(z); }
  long chosen = -1;
  std::vector<float> zs;
};

class ToolDragTest : public RedToBlueTest {
 protected:
  void SetUp() override {
    RedToBlueTest::SetUp();
    root = new CToolsRoot;
    tools = new CElement(CElemCreate(CiRect(0, 0, 20, 100), 1, 1, 0, "gradient tools"));
    // The tools element sits under root, so messages it raises reach root's Notification.
    root->AddDescendent(tools, 1);
  }
  void TearDown() override { delete root; }
  // Each x is an offset from start. Because Track holds the pointer at start, each step is the
  // movement since the previous one.
  void Script(std::initializer_list<long> xs) {
    input.pointer = start;
    for (long x : xs) input.steps.push_back({C2iVector(start.x + x, start.y), 10});
  }
  CScriptedInput input;
  CToolsRoot* root = nullptr;
  CElement* tools = nullptr;
  CRecordingView view;
  const C2iVector start{300, 300};
};
}  // namespace

TEST_F(ToolDragTest, ADragAppliesOneValueToTheStartingGradient) {
  Script({40, 0, 40});  // brightness: +20, standing still, +20 more
  // Tool 2 is brightness; 40 pixels give an amount of 20, raised as v = 0.2.
  ASSERT_EQ(CToolDrag::Track(2, start, 0, 0.0f, tools, edit, &view), kErrNone);
  const std::vector<SRaised>& r = root->raised;
  // One kBeginTrack, three kTracking (one per step) and one kEndTrack.
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].type, zCUIMsg::kBeginTrack);
  EXPECT_EQ(r[0].flags, static_cast<unsigned long>(zCUIMsg::kToEveryCanvas));
  EXPECT_EQ(r[1].type, zCUIMsg::kTracking);
  EXPECT_FLOAT_EQ(r[1].v, 0.2f);
  EXPECT_EQ(r[2].par4, 0);  // standing still
  EXPECT_FLOAT_EQ(r[3].v, 0.4f);
  EXPECT_EQ(r[4].type, zCUIMsg::kEndTrack);
  EXPECT_EQ(view.chosen, 2);
  ASSERT_EQ(view.zs.size(), 2u);
  // The second step's v of 0.4 gives z = 0.7.
  EXPECT_FLOAT_EQ(view.zs[1], 0.7f);  // (v + 1) / 2
  EXPECT_EQ(input.pointer.x, start.x);  // held at the start
}

TEST_F(ToolDragTest, ADisabledExternalToolOnlyReports) {
  unsigned long before = Colour(100);
  Script({60, 400});
  // Disabled tool 7 starts from the external 0.5, that is amount 50. The 60-pixel step adds 30,
  // and the 400-pixel step runs into the clamp.
  ASSERT_EQ(CToolDrag::Track(7, start, 1, 0.5f, tools, edit, &view), kErrNone);
  const std::vector<SRaised>& r = root->raised;
  ASSERT_EQ(r.size(), 4u);
  EXPECT_FLOAT_EQ(r[1].v, 0.8f);  // 50 + 30
  EXPECT_FLOAT_EQ(r[2].v, 1.0f);  // clamped at 100
  // Because the tool is disabled, nothing is applied and the colour at position 100 stays as it
  // was.
  EXPECT_TRUE(view.zs.empty());
  EXPECT_EQ(Colour(100), before);
}

TEST_F(ToolDragTest, ReleasedBeforeItBeganRaisesOnlyTheStart) {
  // With no scripted steps, only kBeginTrack is raised.
  ASSERT_EQ(CToolDrag::Track(0, start, 0, 0.0f, tools, edit, &view), kErrNone);
  EXPECT_EQ(root->raised.size(), 1u);
}
