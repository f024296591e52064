// The panel sliders and the z slider over a panel made from resources ("uicore_sliderpanel.dat",
// written beside the test program from tests/panels/data/sliderpanel.txt) in a real UI canvas.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/DistortElement.h"
#include "elements/kinds/TextElement.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/messages/UIMsgSys.h"
#include "uicore/panels/BasePanel.h"
#include "uicore/procs/DiElement.h"
#include "uicore/tests/support/ScriptedInput.h"
#include "uicore/tests/support/UICanvasFixture.h"

namespace {

const char kCanvasName[] = "Sliders";

// A canvas that records the slider messages it receives.
class CSliderCanvas : public zCUICanvas {
 public:
  CSliderCanvas() : zCUICanvas(zCUIMsgSys::MsgSys(), kStylePopup) {}
  const char* CanvasName() const override { return kCanvasName; }
  long DispatchBeginTrack(zCUIMsg* msg, unsigned char) override { return Note("begin", msg); }
  long DispatchTracking(zCUIMsg* msg, unsigned char) override {
    if (msg->XY0().x == 1) reals.push_back(msg->RealXY().x);
    return Note("track", msg);
  }
  long DispatchEndTrack(zCUIMsg* msg, unsigned char) override { return Note("end", msg); }
  long Note(const char* what, zCUIMsg* msg) {
    log.push_back(std::string(what) + " " + msg->IDName());
    return 0;
  }
  std::vector<std::string> log;
  std::vector<float> reals;  // positions reported by moves
};

class PanelSlidersTest : public UICanvasFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UICanvasFixture::SetUp());
    canvas = new CSliderCanvas;
    ASSERT_TRUE(ShowCanvas(canvas, C2iVector(0, 0), C2iVector(500, 460)));
    env = OpenBuiltData("uicore_sliderpanel.dat", "sliderpanel.dat");
    ASSERT_TRUE(env && env->IsValid());
  }
  void TearDown() override {
    delete panel;
    delete canvas;
    UICanvasFixture::TearDown();
  }
  // The panel from the record "panel" with count sliders. The arrows take the registered knob
  // procedure here (a real effect's resources name it through the library's code fragment), and
  // the sliders a label band of 12 pixels above their image.
  void MakePanel(long count) {
    CElement* root = nullptr;
    ASSERT_EQ(kErrNone, CElement::CreateFromRes(root, *env, "panel"));
    ASSERT_EQ(kErrNone, canvas->HoElement()->AddDescendent(root, 10, 0));
    panel = new zCBasePanel;
    panel->SetMessageParms(kCanvasName, "effect");
    ASSERT_EQ(kErrNone, panel->Setup(root, (unsigned long)count, 0));
    panel->SetFront(1);
    for (long i = 0; i < count; ++i) {
      CTxElement* slider = panel->Slider((unsigned long)i);
      slider->SetImLogicalOrigin(C2iVector(0, 12), 0);
      Arrow(slider)->SetButtonProcedure(zCDiElement::SubPixelXButton);
    }
  }
  static CElement* Arrow(CTxElement* slider) {
    CElement* arrow = nullptr;
    EXPECT_EQ(kErrNone, static_cast<CElement*>(slider)->FindByPathName("slider arrow", arrow));
    return arrow;
  }
  CPlatformData Event(const C2iVector& desktop, UINT message = WM_LBUTTONDOWN, unsigned long key = 0) {
    return CanvasEvent(canvas, desktop, message, key);
  }
  std::string Text(CTxElement* e) { return e && e->TxString() ? e->TxString() : ""; }

  CSliderCanvas* canvas = nullptr;
  CResourceEnv* env = nullptr;
  zCBasePanel* panel = nullptr;
};

TEST_F(PanelSlidersTest, SlidersStackUpwardFromTheBottomOfTheBaseContent) {
  MakePanel(3);
  ASSERT_EQ(3ul, panel->SliderCount());
  EXPECT_EQ(nullptr, panel->Slider(3));
  for (unsigned long i = 0; i < 3; ++i) {
    CTxElement* slider = panel->Slider(i);
    EXPECT_EQ("slider " + std::to_string(i), slider->Name());
    EXPECT_STREQ(kCanvasName, slider->Group());
    EXPECT_EQ((intptr_t)i, slider->UserData0());
    EXPECT_EQ(panel, zCBasePanel::PanelOfSlider(slider));
    EXPECT_EQ(reinterpret_cast<intptr_t>(panel), Arrow(slider)->UserData1());
    // The base content is 220 high and a slider 24: the first one lowest.
    EXPECT_EQ(220 - 24 * (long)(i + 1), slider->Location().top);
    EXPECT_EQ(0, slider->Location().left);
  }
  EXPECT_EQ(5.0f, panel->SliderHalf());
  EXPECT_EQ(175.0f, panel->SliderEnd());
}

TEST_F(PanelSlidersTest, KnobsOfTheHorizontalAndTheVerticalSlider) {
  MakePanel(1);
  CTxElement* slider = panel->Slider(0);
  struct Case {
    float p;
    float x;  // half the arrow + p x (175 - 5)
    float y;  // z slider: zEnd - p x (195 - 5)
  } const cases[] = {{0.0f, 5.0f, 195.0f}, {0.25f, 47.5f, 147.5f}, {1.0f, 175.0f, 5.0f}};
  for (const Case& c : cases) {
    EXPECT_EQ(kErrNone, panel->SetSliderValue_(0ul, c.p, 1));
    EXPECT_FLOAT_EQ(c.x, Arrow(slider)->Positioning().x);
    EXPECT_FLOAT_EQ(c.x, static_cast<CDiElement*>(Arrow(slider))->ImLocation().x);
    float back = -1.0f;
    EXPECT_EQ(kErrNone, panel->SliderValue_(slider, back));
    EXPECT_FLOAT_EQ(c.p, back);
    EXPECT_EQ(kErrNone, panel->SetZSliderValue_(c.p, 0, 1));  // resolution 0: continuous
    EXPECT_FLOAT_EQ(c.y, panel->ZSliderArrow()->Positioning().y);
    EXPECT_FLOAT_EQ(c.p, panel->ZSliderValue_());
  }
  // No such slider: nothing moves, position 0.
  float p = -1.0f;
  EXPECT_EQ(kErrNone, panel->SliderValue_(7ul, p));
  EXPECT_EQ(0.0f, p);
  EXPECT_EQ(kErrNone, panel->SetSliderValue_(7ul, 0.5f, 0));
  // A slider that lost its arrow answers a status, not a position.
  slider->DestroyDescendent(Arrow(slider), 1, 0);
  EXPECT_NE(kErrNone, panel->SliderValue_(slider, p));
  EXPECT_EQ(0.0f, p);
  EXPECT_NE(kErrNone, panel->SetSliderValue_(slider, 0.5f, 0));
  EXPECT_EQ(kErrNone, panel->IncrementCurrentSlider(10, 0));
}

TEST_F(PanelSlidersTest, TextsAndSnappingOfTheZSlider) {
  MakePanel(1);
  struct Case {
    float min, max, resolution;
    const char* unit;
    float value;
    long decimals;
    const char *minText, *maxText, *valueText;
    float normalized;  // NormalizeValue(value)
  } const cases[] = {
      {-100.0f, 100.0f, 1.0f, "", 37.4f, 0, "-100", "100", "37", 0.685f},
      {-100.0f, 100.0f, 0.01f, "%", 12.34f, 2, "-100%", "100%", "12.3%", 0.5617f},
      {0.0f, 10.0f, 0.5f, "px", 2.25f, 1, "0px", "10px", "2px", 0.25f},
      {0.0f, 1.5f, 0.001f, "units", 0.5f, 3, "0", "1.500", "0.50units", 1.0f / 3.0f},
      {-5.0f, 5.0f, 0.0f, "", 1.2345f, 1, "-5", "5", "1", 0.62345f},  // resolution 0: continuous
  };
  for (const Case& c : cases) {
    const zCBasePanel::SPanelSliderData data(c.min, c.max, c.resolution, c.unit);
    EXPECT_EQ(kErrNone, panel->SetZSliderData(const_cast<char*>("Amount"), &data, c.value, 0));
    EXPECT_EQ(c.decimals, panel->Decimals()) << c.resolution;
    EXPECT_EQ(c.minText, Text(panel->ZSliderMinElement())) << c.resolution;
    EXPECT_EQ(c.maxText, Text(panel->ZSliderMaxElement())) << c.resolution;
    EXPECT_EQ(c.valueText, Text(static_cast<CTxElement*>(panel->ZSliderValueElement()))) << c.resolution;
    float q = -1.0f;
    EXPECT_EQ(kErrNone, panel->NormalizeValue(c.value, q));
    EXPECT_NEAR(c.normalized, q, 1e-5f) << c.resolution;
  }
  // An empty range has no positions: a status, never NaN.
  const zCBasePanel::SPanelSliderData empty(5.0f, 5.0f, 1.0f);
  EXPECT_EQ(kErrNone, panel->SetZSliderData(const_cast<char*>("Empty"), &empty, 5.0f, 0));
  float q = -1.0f;
  EXPECT_EQ(kErrInvalidParameter, panel->NormalizeValue(5.0f, q));
  EXPECT_EQ(0.0f, q);
  EXPECT_EQ(kErrInvalidParameter, panel->SetZSliderValue(5.0f, 1, 0));
  EXPECT_FALSE(std::isnan(panel->ZSliderValue()));
}

TEST_F(PanelSlidersTest, ScriptedPointerClicksAndDragsASliderInTheCanvas) {
  MakePanel(2);
  CTxElement* slider = panel->Slider(0);
  const zCBasePanel::SPanelSliderData data(-100.0f, 100.0f, 1.0f);
  EXPECT_EQ(kErrNone, panel->InitZSlider(slider, &data, 0.5f, 0, 1));
  EXPECT_EQ(slider, panel->CurrentSlider());
  EXPECT_EQ(zCUIPanel::kExpanded, panel->State());  // choosing a slider opens the ext panel
  EXPECT_EQ(1, slider->UserData3());

  // A press on the track at x 95 (position 0.529, ten steps of 1 unit) hands the press to the
  // arrow, which then follows the pointer 17 pixels further (0.1 of the travel).
  CScriptedInput input;
  const C2iVector press = slider->LocalToCorvixDesktop(C2iVector(95, 18));
  input.pointer = press;
  input.steps = {{press + C2iVector(17, 0), 17}, {press, 17}};
  CPlatformData pd = Event(press);
  ASSERT_EQ(kErrHandled, canvas->HandleButtonDown(&pd));
  ASSERT_EQ(2u, canvas->reals.size());
  EXPECT_FLOAT_EQ(0.53f, canvas->reals[0]);
  EXPECT_FLOAT_EQ(0.63f, canvas->reals[1]);
  EXPECT_NEAR(5.0f + 0.63f * 170.0f, Arrow(slider)->Positioning().x, 1e-3f);
  float p = 0.0f;
  EXPECT_EQ(kErrNone, panel->SliderValue_(slider, p));
  EXPECT_NEAR(0.63f, p, 1e-5f);
  ASSERT_FALSE(canvas->log.empty());
  EXPECT_EQ("begin slider 0", canvas->log.front());
  EXPECT_EQ("end slider 0", canvas->log.back());
  EXPECT_EQ(press, input.pointer);  // the hidden pointer is put back where it was pressed

  // With Shift the arrow moves a fifth as far and snaps to single steps: 50 pixels, 10 of 170.
  canvas->reals.clear();
  input.shift = 1;
  input.next = 0;
  const C2iVector onArrow = Arrow(slider)->LocalToCorvixDesktop(C2iVector(5, 5));
  input.pointer = onArrow;
  input.steps = {{onArrow + C2iVector(50, 0), 17}, {onArrow, 17}};
  CElement* target = nullptr;
  CPlatformData arrowPress = Event(onArrow);
  EXPECT_EQ(kErrNone, zCDiElement::SubPixelXButton(Arrow(slider), target, C2iVector(5, 5), arrowPress));
  ASSERT_EQ(1u, canvas->reals.size());
  EXPECT_FLOAT_EQ(0.69f, canvas->reals[0]);  // 0.63 + 10 / 170 = 0.6888: 138 of 200 steps

  // Option at the press: the position of the value 0, the nearest end when 0 is outside.
  struct Reset {
    float min, max, p0;
  } const resets[] = {{-50.0f, 150.0f, 0.25f}, {10.0f, 20.0f, 0.0f}, {-20.0f, -10.0f, 1.0f}};
  input.shift = 0;
  input.option = 1;
  for (const Reset& r : resets) {
    const zCBasePanel::SPanelSliderData range(r.min, r.max, 1.0f);
    panel->InitZSlider(panel->Slider(1), &range, 0.5f, 0, 0);
    panel->InitZSlider(slider, &range, 0.5f, 0, 0);
    canvas->reals.clear();
    EXPECT_EQ(kErrNone, zCDiElement::SubPixelXButton(Arrow(slider), target, C2iVector(5, 5), arrowPress));
    ASSERT_EQ(1u, canvas->reals.size());
    EXPECT_FLOAT_EQ(r.p0, canvas->reals[0]);
    EXPECT_FLOAT_EQ(5.0f + r.p0 * 170.0f, Arrow(slider)->Positioning().x);
  }
}

TEST_F(PanelSlidersTest, KeysChooseAndStepTheCurrentSlider) {
  MakePanel(3);
  CScriptedInput input;
  input.holdButton = false;
  const zCBasePanel::SPanelSliderData data(0.0f, 170.0f, 1.0f);
  // No current slider: the keys are not taken.
  CPlatformData right = Event(C2iVector(0, 0), WM_KEYDOWN, 39);
  EXPECT_EQ(kErrNone, panel->HandleKeyDown(&right));
  struct Case {
    unsigned long from;
    unsigned char shift;
    const char* chosen;
  } const tabs[] = {{0, 0, "begin slider 2"}, {2, 1, "begin slider 0"}, {1, 0, "begin slider 0"}};
  for (const Case& c : tabs) {
    panel->InitZSlider(panel->Slider(c.from), &data, 0.0f, 0, 0);
    canvas->log.clear();
    input.shift = c.shift;
    CPlatformData tab = Event(C2iVector(0, 0), WM_KEYDOWN, 9);
    EXPECT_EQ(kErrHandled, panel->HandleKeyDown(&tab));
    ASSERT_EQ(1u, canvas->log.size()) << c.from;  // a press in the label band: no value moves
    EXPECT_EQ(c.chosen, canvas->log[0]);
  }
  // Right by 10 scaled pixels, Shift+Right by 1; Up goes through the z slider's scale.
  CTxElement* current = panel->Slider(0);
  panel->InitZSlider(current, &data, 0.0f, 0, 0);
  canvas->reals.clear();
  input.shift = 0;
  EXPECT_EQ(kErrHandled, panel->HandleKeyDown(&right));
  input.shift = 1;
  EXPECT_EQ(kErrHandled, panel->HandleKeyDown(&right));
  input.shift = 0;
  CPlatformData up = Event(C2iVector(0, 0), WM_KEYDOWN, 38);
  EXPECT_EQ(kErrHandled, panel->HandleKeyDown(&up));
  ASSERT_EQ(3u, canvas->reals.size());
  EXPECT_FLOAT_EQ(10.0f / 170.0f, canvas->reals[0]);
  EXPECT_FLOAT_EQ(11.0f / 170.0f, canvas->reals[1]);
  EXPECT_NEAR(11.0f / 170.0f + 10.0f / 190.0f, canvas->reals[2], 1e-5f);  // 10 z pixels x 170 / 190
  CPlatformData other = Event(C2iVector(0, 0), WM_KEYDOWN, 'A');
  EXPECT_EQ(kErrNone, panel->HandleKeyDown(&other));
  panel->SetFront(0);
  EXPECT_EQ(kErrNone, panel->HandleKeyDown(&right));
}

TEST_F(PanelSlidersTest, HoverHighlightPassesFromSliderToSlider) {
  MakePanel(2);
  CTxElement* a = panel->Slider(0);
  CTxElement* b = panel->Slider(1);
  zCUIPanel::SetLastHilited(nullptr);
  EXPECT_EQ(kErrHandled, zCBasePanel::SliderHeartbeat(a, C2iVector(3, 3)));
  EXPECT_EQ(a, zCUIPanel::LastHilited());
  EXPECT_EQ(kErrHandled, zCBasePanel::SliderHeartbeat(b, C2iVector(179, 23)));  // the last pixel is inside
  EXPECT_EQ(b, zCUIPanel::LastHilited());
  EXPECT_EQ(kErrNone, zCBasePanel::SliderHeartbeat(a, C2iVector(180, 3)));  // outside, and not the hovered one
  EXPECT_EQ(b, zCUIPanel::LastHilited());
  EXPECT_EQ(kErrNone, zCBasePanel::SliderHeartbeat(b, C2iVector(-1, 3)));
  EXPECT_EQ(nullptr, zCUIPanel::LastHilited());
  EXPECT_EQ(kErrUnexpectedType, zCBasePanel::SliderHeartbeat(panel->ZSliderArrow(), C2iVector(1, 1)));
  // Selection marks the slider in its user word 3.
  EXPECT_EQ(kErrNone, zCBasePanel::SelectSlider(a, 1, 1));
  EXPECT_EQ(1, a->UserData3());
  EXPECT_EQ(kErrNone, zCBasePanel::SelectSlider(a, 0, 0));
  EXPECT_EQ(0, a->UserData3());
  EXPECT_EQ(kErrNone, zCBasePanel::SelectSlider(nullptr, 1, 1));
}

// The paths of the running loop into the panel: a press posted to the canvas's window drags a
// slider's arrow, the application's heartbeat gives the hover highlight, and time passing between
// heartbeats fades the panel that the pointer left.
TEST_F(PanelSlidersTest, APressPostedToTheWindowDragsTheSlider) {
  MakePanel(2);
  CTxElement* slider = panel->Slider(0);
  const zCBasePanel::SPanelSliderData data(-100.0f, 100.0f, 1.0f);
  panel->InitZSlider(slider, &data, 0.5f, 0, 1);
  Pump();
  CScriptedInput input;
  const C2iVector press = slider->LocalToCorvixDesktop(C2iVector(95, 18));
  ASSERT_TRUE(SetCursorPos(press.x, press.y));
  input.pointer = press;
  input.steps = {{press + C2iVector(17, 0), 17}, {press, 17}};
  const C2iVector client = canvas->CorvixDesktopToLocal(press);
  PostMessageA(canvas->DestWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
  PostMessageA(canvas->DestWindow(), WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  Pump();
  EXPECT_EQ(std::vector<float>({0.53f, 0.63f}), canvas->reals);
  const float x = 5.0f + 0.63f * 170.0f;
  EXPECT_NEAR(x, Arrow(slider)->Positioning().x, 1e-3f);
  EXPECT_NEAR(x, static_cast<CDiElement*>(Arrow(slider))->ImLocation().x, 1e-3f);
}

TEST_F(PanelSlidersTest, TheApplicationsHeartbeatHighlightsTheSliderUnderThePointer) {
  MakePanel(2);
  zCUIPanel::SetLastHilited(nullptr);
  CTxElement* a = panel->Slider(0);
  CTxElement* b = panel->Slider(1);
  // The parts between the canvas and the sliders let heartbeats through, as a panel's resources do.
  for (CElement* e = a->Parent(); e; e = e->Parent()) e->SetWanted(kWantsHeartbeat, 1);
  const C2iVector onA = a->LocalToCorvixDesktop(C2iVector(20, 5));
  ASSERT_TRUE(SetCursorPos(onA.x, onA.y));
  for (int i = 0; i < 2; ++i) platform->Heartbeat(1, 1, 1);
  EXPECT_EQ(a, zCUIPanel::LastHilited());
  const C2iVector onB = b->LocalToCorvixDesktop(C2iVector(20, 5));
  ASSERT_TRUE(SetCursorPos(onB.x, onB.y));
  for (int i = 0; i < 2; ++i) platform->Heartbeat(1, 1, 1);
  EXPECT_EQ(b, zCUIPanel::LastHilited());
  ASSERT_TRUE(SetCursorPos(480, 450));
  for (int i = 0; i < 2; ++i) platform->Heartbeat(1, 1, 1);
  EXPECT_EQ(nullptr, zCUIPanel::LastHilited());
}

TEST_F(PanelSlidersTest, APanelThePointerLeftFadesAfterItsTime) {
  MakePanel(1);
  ASSERT_EQ(kErrNone, canvas->AddToActivatable(panel));
  canvas->SetGlobalPanelMode(0);
  panel->SetPanelExpandState(zCUIPanel::kNormal, 1, 1);
  ASSERT_TRUE(panel->BaseContent()->Visible());
  CScriptedInput input;
  input.pointer = panel->Slider(0)->LocalToCorvixDesktop(C2iVector(20, 5));
  platform->Heartbeat(1, 1, 1);  // the pointer on the panel wakes it
  input.pointer = C2iVector(480, 450);
  input.ms += (zCBasePanel::kFadeTicks - 10) * 50 / 3;
  platform->Heartbeat(1, 1, 1);
  EXPECT_TRUE(panel->BaseContent()->Visible());
  input.ms += 20 * 50 / 3;
  platform->Heartbeat(1, 1, 1);
  EXPECT_EQ(zCUIPanel::kSmall, panel->State());
  EXPECT_FALSE(panel->BaseContent()->Visible());
  canvas->ClearActivatable();
}

TEST_F(PanelSlidersTest, TypingTheZValueInItsTextField) {
  MakePanel(1);
  CTxElement* slider = panel->Slider(0);
  const zCBasePanel::SPanelSliderData data(-100.0f, 100.0f, 1.0f);
  panel->InitZSlider(slider, &data, 0.5f, 0, 1);
  zCTextEdit* field = panel->ZValueField();
  ASSERT_NE(nullptr, field);
  EXPECT_FALSE(field->Visible());
  ASSERT_NE(nullptr, panel->Blanket());
  EXPECT_FALSE(panel->Blanket()->Visible());
  CElement* value = panel->ZSliderValueElement();
  auto type = [&](const char* text) {
    for (const char* c = text; *c; ++c) SendMessageA(field->Window(), WM_CHAR, (WPARAM)(unsigned char)*c, 1);
  };
  CElement* target = nullptr;
  struct Case {
    const char* typed;
    unsigned long key;
    bool reported;
    float q;      // the position reported
    float value;  // the z slider's value after the key
  } const cases[] = {
      {"12.5", 13, true, 0.565f, 13.0f},   // typed 12.5 + a hundredth of a step: the value 13
      {"-40,2", 9, true, 0.3f, -40.0f},  // a comma separates the decimals too; Tab takes it
      {"77", 27, false, 0.0f, -40.0f},     // Escape leaves the value as it was
  };
  for (const Case& c : cases) {
    canvas->reals.clear();
    // A press on the value element (its field hidden) raises selected, which starts typing.
    zCUIMsg selected(zCUIMsg::kSelected, value, zCUIMsg::kNoFlags);
    EXPECT_EQ(kErrHandled, panel->ProcessMessage(&selected));
    EXPECT_TRUE(field->Visible());
    EXPECT_TRUE(field->Active()) << "the field has the focus";
    EXPECT_TRUE(panel->SupressSleep());
    EXPECT_TRUE(panel->Blanket()->Visible());
    type(c.typed);  // the whole text was selected: typing replaces it
    EXPECT_STREQ(c.typed, field->TEText());
    CPlatformData key = Event(C2iVector(0, 0), WM_CHAR, c.key);
    EXPECT_EQ(kErrNone, zCBasePanel::TextEditKey(value, target, key));
    EXPECT_EQ(value, target);
    EXPECT_FALSE(field->Visible());
    EXPECT_FALSE(panel->SupressSleep());
    EXPECT_FALSE(panel->Blanket()->Visible());
    EXPECT_EQ(1.0f, static_cast<CTxElement*>(value)->TxOpacity());
    if (c.reported) {
      ASSERT_EQ(1u, canvas->reals.size()) << c.typed;
      EXPECT_NEAR(c.q, canvas->reals[0], 1e-5f);
    } else {
      EXPECT_TRUE(canvas->reals.empty());
    }
    EXPECT_NEAR(c.value, panel->ZSliderValue(), 1e-3f) << c.typed;
  }
  // A press on the blanket while nothing is typed reports nothing.
  canvas->reals.clear();
  EXPECT_EQ(kErrNone, panel->HandleActivateTE(0, 1));
  EXPECT_TRUE(canvas->reals.empty());
}

}  // namespace
