// The filter canvas's progressive preview: the panel made by SetupPreview, the record handed to
// the effect, levels and pacing on the canvas's heartbeat with a test clock, failures told after
// quiet, the modal pause, and the answers without effect, panel or target.
#include <gtest/gtest.h>

#include <vector>

#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/tests/support/PreviewClock.h"
#include "filtershell/tests/support/PreviewPanelFixture.h"
#include "filtershell/canvas/zCPSCanvas.h"
#include "filtershell/preview/zCPSPreview.h"
#include "filtershell/preview/zCProgressivePreview.h"

namespace {

// A stepping effect that inverts the row of the destination that it reports.
class CRowEffect : public CSteppingEffect {
 protected:
  long ChangeRow(SPreviewParms* parms, long row) override {
    CImNavigator nav(parms->destination, nullptr, 1);
    if (!nav.Pixels()) return 9;
    CImVector* pixels = nav.Row((unsigned long)row);
    for (unsigned long x = 0; x < parms->destination->Width(); ++x) pixels[x].Word ^= 0x00FFFFFF;
    parms->dirty = CiRect(row, 0, row + 1, (long)parms->destination->Width());
    return 0;
  }
};

// The pixels of one row of image, as 0xAARRGGBB words.
std::vector<unsigned long> RowWords(CImage* image, unsigned long y) {
  std::vector<unsigned long> words;
  CImNavigator nav(image);
  if (!nav.Pixels()) return words;
  const CImVector* row = nav.Row(y);
  for (unsigned long x = 0; x < image->Width(); ++x) words.push_back(row[x].Word);
  return words;
}

class CanvasPreview : public PreviewPanelFixture {
 protected:
  CPreviewClock clock{5000};
  void SetUp() override {
    PreviewPanelFixture::SetUp();
    ps = static_cast<zCPSCanvas*>(canvas);
    ps->Show(1);  // on the screen: the root of a hidden canvas is hidden with it
    ps->HoElement()->Show(0);
  }
  void TearDown() override {
    PreviewPanelFixture::TearDown();
  }
  zCUICanvas* NewCanvas() override { return new zCPSCanvas; }
  long SetUpPreview(zCPSPreviewLook::EPreviewMode mode) {
    if (!element) element = BuildTree();
    char path[] = "pspreview";
    return ps->SetupPreview(path, mode, static_cast<zCPSPreviewLook::EFlags>(0));
  }
  void Mark() {
    ps->Progressive().Restart();
  }

  zCPSCanvas* ps = nullptr;
  CRowEffect effect;
};

TEST_F(CanvasPreview, SetupPreviewMakesThePanelAndTheRecord) {
  char missing[] = "no such element";
  EXPECT_NE(kErrNone, ps->SetupPreview(missing, zCPSPreviewLook::kFullSize,
                                                 static_cast<zCPSPreviewLook::EFlags>(0)));
  EXPECT_EQ(nullptr, ps->Preview());
  ASSERT_EQ(kErrNone, SetUpPreview(zCPSPreviewLook::kFullSize));
  ASSERT_NE(nullptr, ps->Preview());
  EXPECT_STREQ("pscanvas", ps->Preview()->MsgGroup());
  EXPECT_STREQ("pspreview", ps->Preview()->MsgClass());
  EXPECT_EQ(160ul, ps->PreviewDestination()->Width());  // the 160 x 80 filter area at full size
  SPreviewParms& record = ps->Progressive().Parms();
  EXPECT_EQ(CiRect(10, 20, 90, 180), record.area);
  EXPECT_EQ(200, record.documentWidth);
  EXPECT_EQ(100, record.documentHeight);

  // Unfilled previews render their own extent.
  ASSERT_EQ(kErrNone, SetUpPreview(zCPSPreviewLook::kUnfilled));
  const CImage* dest = ps->PreviewDestination();
  EXPECT_EQ(CiRect(0, 0, (long)dest->Rows(), (long)dest->Width()), ps->Progressive().Parms().area);
  EXPECT_EQ(160ul, dest->Width());  // laid out as the full-size view
}

TEST_F(CanvasPreview, LevelsRunOnTheHeartbeatIntoThePanelsImage) {
  SFakeHost::deliver = true;  // the host's image is a pattern: every pixel of a row differs
  ASSERT_EQ(kErrNone, SetUpPreview(zCPSPreviewLook::kFullSize));
  ASSERT_EQ(kErrNone, ps->CalcPreviewParms(1));  // read in, as before the canvas is first shown
  ps->SetEffect(&effect);
  Mark();
  EXPECT_EQ(std::vector<intptr_t>({2}), effect.levels);
  for (int beat = 0; beat < 3; ++beat) {
    EXPECT_TRUE(effect.Dirty()) << beat;
    ps->Heartbeat();
  }
  EXPECT_EQ(std::vector<intptr_t>({2, 1, 0}), effect.levels);
  EXPECT_FALSE(effect.Dirty());
  EXPECT_EQ(3, effect.steps);
  EXPECT_EQ(ps->PreviewDestination(), effect.seen.destination);
  EXPECT_EQ(ps->Preview()->SrcPreview(), effect.seen.source);
  ps->Heartbeat();  // complete: nothing runs until the effect is marked again
  EXPECT_EQ(3, effect.steps);
  // Row 0 was inverted three times, once per level, over the copy of the source: the effect's
  // output is in the panel's image, and the rows it did not report are the source's.
  const std::vector<unsigned long> source0 = RowWords(ps->Preview()->SrcPreview(), 0);
  std::vector<unsigned long> inverted(source0);
  for (unsigned long& w : inverted) w ^= 0x00FFFFFF;
  EXPECT_EQ(inverted, RowWords(ps->PreviewDestination(), 0));
  EXPECT_EQ(RowWords(ps->Preview()->SrcPreview(), 1), RowWords(ps->PreviewDestination(), 1));
}

TEST_F(CanvasPreview, PacingOfOneCall) {
  struct SCase {
    unsigned char loop, show, yield;
    unsigned long stepTicks;
    int steps;  // steps of one call on a level of 20 rows
  } cases[] = {
      {1, 1, 1, 2, 3},    // more than 4 ticks: after the third step
      {1, 1, 1, 5, 1},
      {0, 1, 1, 1, 1},    // one step only
      {1, 0, 0, 1, 20},   // no yield: the whole level
      {1, 1, 0, 3, 20},
  };
  ASSERT_EQ(kErrNone, SetUpPreview(zCPSPreviewLook::kFullSize));
  ps->SetEffect(&effect);
  effect.stepsPerLevel = 20;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.steps * 100 + c.stepTicks);
    Mark();
    effect.done = 0;
    effect.steps = 0;
    effect.stepTicks = c.stepTicks;
    EXPECT_EQ(kErrNone, ps->PreviewHeartbeat(c.loop, c.show, c.yield));
    EXPECT_EQ(c.steps, effect.steps);
  }
}

TEST_F(CanvasPreview, FailuresStopTheRunAndAreToldAfterQuiet) {
  ASSERT_EQ(kErrNone, SetUpPreview(zCPSPreviewLook::kFullSize));
  ps->SetEffect(&effect);
  effect.failWith = kErrOutOfMemory;
  boxes().clear();
  Mark();
  ps->Heartbeat();
  EXPECT_FALSE(effect.Dirty());
  EXPECT_EQ(1, effect.steps);
  const size_t toldFirst = boxes().size();
  EXPECT_EQ(1u, toldFirst);
  CPreviewClock::now += 100;  // with the step's tick 101: too soon: not told, but the quiet starts again
  Mark();
  ps->Heartbeat();
  EXPECT_EQ(toldFirst, boxes().size());
  CPreviewClock::now += 178;  // 179 with the step's own tick
  Mark();
  ps->Heartbeat();
  EXPECT_EQ(toldFirst, boxes().size());
  CPreviewClock::now += 181;
  Mark();
  ps->Heartbeat();
  EXPECT_EQ(4, effect.steps);
  EXPECT_EQ(2 * toldFirst, boxes().size());
}

TEST_F(CanvasPreview, NothingRunsUnderAModalDialogOrWhileHidden) {
  ASSERT_EQ(kErrNone, SetUpPreview(zCPSPreviewLook::kFullSize));
  ps->SetEffect(&effect);
  Mark();
  platform->SetModalityDepth(1);
  EXPECT_EQ(kErrNone, ps->Heartbeat());
  EXPECT_EQ(0, effect.steps);
  platform->SetModalityDepth(0);
  ps->HoElement()->Hide(0);
  EXPECT_EQ(kErrNone, ps->Heartbeat());
  EXPECT_EQ(0, effect.steps);
  ps->HoElement()->Show(0);
  ps->Heartbeat();
  EXPECT_EQ(1, effect.steps);
}

TEST_F(CanvasPreview, AnswersWithoutEffectPanelOrTarget) {
  EXPECT_EQ(kErrNotFound, ps->SetEffectPrevLevel(1));
  EXPECT_EQ(kErrNotFound, ps->CalcPreviewParms(1));
  zCParm* parm = nullptr;
  char name[] = "x";
  EXPECT_EQ(kErrNotFound, ps->ParmRequest(parm, name));
  EXPECT_EQ(kErrNotFound, ps->AddToParmServer(nullptr, name, name));
  ps->SetEffect(&effect);
  EXPECT_EQ(kErrNone, ps->PreviewHeartbeat(1, 1, 1));  // clean: nothing to do
  Mark();
  EXPECT_EQ(kErrNotFound, ps->PreviewHeartbeat(1, 1, 1));  // dirty, but no panel to render into
  EXPECT_EQ(0, effect.steps);
  EXPECT_FALSE(effect.Dirty()) << "told once, not on every heartbeat";
  EXPECT_EQ(kErrNone, ps->PreviewProcessMessage(nullptr));
  EXPECT_EQ(nullptr, ps->PreviewDestination());
}

// A size chosen in the options menu reaches the panel through the canvas's dispatch, remakes the
// preview images and renders them again.
TEST_F(CanvasPreview, ASizeChoiceRemakesThePreview) {
  ASSERT_EQ(kErrNone, SetUpPreview(zCPSPreviewLook::kScaled));
  ps->SetEffect(&effect);
  EXPECT_EQ(320ul, ps->PreviewDestination()->Width());
  zCUIMsg choice(zCUIMsg::kEndTrack, "panel options", "pspreview", "pscanvas", zCUIMsg::kNoFlags);
  choice.SetPar4(2);  // 400 x 300
  EXPECT_EQ(kErrHandled, ps->DispatchEndTrack(&choice, 1));
  EXPECT_EQ(400ul, ps->PreviewDestination()->Width());
  EXPECT_EQ(300ul, ps->PreviewDestination()->Rows());
  EXPECT_TRUE(effect.Dirty());
}

// An effect's value on the panel's z slider: the value at t of the range, and a collapsed panel
// opens to show it.
TEST_F(CanvasPreview, AnEffectValueOnTheZSliderExpandsThePanel) {
  ASSERT_EQ(kErrNone, SetUpPreview(zCPSPreviewLook::kScaled));
  zCPSPreview* panel = ps->Preview();
  ASSERT_NE(nullptr, panel);
  panel->SetPanelExpandState(zCUIPanel::kNormal, 1, 0);
  ASSERT_EQ(zCUIPanel::kNormal, panel->State());
  zCBasePanel::SPanelSliderData range(0.0f, 200.0f, 0.0f, "%");
  char name[] = "amount";
  EXPECT_EQ(kErrNone, panel->InitZSliderData(name, &range, 0.25f, 1));
  EXPECT_EQ(zCUIPanel::kExpanded, panel->State());
  EXPECT_FLOAT_EQ(50.0f, panel->ZSliderValue());
}

}  // namespace
