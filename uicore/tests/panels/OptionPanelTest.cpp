// The option panel: set-up on a resource-like subtree, lines stacked below the title with the
// panel growing around them, the three looks of a line under the pointer and the fading rule.
#include <gtest/gtest.h>

#include "core/imaging/FontStyle.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/imaging/FontTestSupport.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/panels/OptionPanel.h"
#include "uicore/tests/panels/MemdotsPanelTree.h"
#include "uicore/tests/support/UICanvasFixture.h"

namespace {

const long kLineHeight = 14, kTextMargin = 4, kShadow = 6;
// A normal height that a first line with its shadow margin overflows only by the margin.
const long kNormalHeight = 45;

class OptionPanelTest : public UICanvasFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UICanvasFixture::SetUp());
    canvas = new zCUICanvas(zCUIMsgSys::MsgSys(), CCanvas::kStylePopup);
    ASSERT_TRUE(canvas->IsValid());
    canvas->Resize(C2iVector(500, 400), 0);
    style = new CTxElement(CElemCreate(CiRect(0, 0, kLineHeight, 80), 1, 1, 0, "style"));
    style->SetTxLogicalOrigin(C2Vector((float)kTextMargin, 1.0f), 0, 0, 0);
  }
  void TearDown() override {
    delete style;
    delete panel;
    delete canvas;
    UICanvasFixture::TearDown();
  }
  // The option panel's root "options" (in group "Choices") holding "panel" with the base panel's
  // parts; "base content" covers the base panel.
  CElement* Tree(const char* rootName = "panel") {
    CElement* root = new CElement(CElemCreate(CiRect(10, 10, 390, 490), 1, 1, 0, "options", nullptr, "Choices"));
    EXPECT_EQ(kErrNone, canvas->HoElement()->AddDescendent(root, 10, 0));
    SPanelWords words;
    words.w3 = kNormalHeight;
    BuildBasePanelTree(root, rootName, CiRect(0, 0, 300, 300), CiRect(0, 0, 300, 300), words);
    return root;
  }
  zCOptionPanel* SetUpPanel() {
    panel = new zCOptionPanel;
    root = Tree();
    EXPECT_EQ(kErrNone, panel->SetupPanel(root));
    return panel;
  }
  const CiRect& Base() { return panel->BasePanel()->Location(); }
  static unsigned long Pixel(CImElement* line, long x, long y) {
    CImNavigator pixels(line->Image(), nullptr);
    return pixels.Row((unsigned long)y)[x].Word;
  }
  static unsigned long Rgb(CImElement* line) { return Pixel(line, 0, 0) & 0xFFFFFFul; }

  zCUICanvas* canvas = nullptr;
  zCOptionPanel* panel = nullptr;
  CElement* root = nullptr;
  CTxElement* style = nullptr;
};

TEST_F(OptionPanelTest, SetupShowsTheTitleAndAnEmptyListInTheNormalState) {
  zCOptionPanel missing;
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(kErrUnexpectedType, missing.SetupPanel(Tree("no panel")));
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(kErrUnexpectedStatus, missing.UpdateAllControls(0));

  SetUpPanel();
  EXPECT_TRUE(panel->IsValid());
  EXPECT_EQ(root, panel->Container());
  EXPECT_STREQ("options", panel->MsgClass());
  EXPECT_STREQ("Choices", panel->MsgGroup());
  EXPECT_STREQ("panel", panel->PanelElement()->Name());
  EXPECT_EQ(zCUIPanel::kNormal, panel->State());
  EXPECT_FALSE(panel->MemdotsElement()->Visible());
  EXPECT_FALSE(panel->OptionsElement()->Visible());
  EXPECT_FALSE(panel->PanelResize()->Visible());
  EXPECT_FALSE(panel->PanelResize()->Active());
  EXPECT_TRUE(panel->BaseContent()->Visible());
  EXPECT_EQ(C2iVector(5, 20 + 15), panel->NextEntry());  // below the title's bottom
  EXPECT_EQ(kErrNone, panel->UpdateAllControls(0));
}

TEST_F(OptionPanelTest, StatesShowTheTitleOnlyOrTheList) {
  SetUpPanel();
  const SPanelWords words;
  struct Case {
    zCUIPanel::EExpandState state;
    long height;
    bool content;
  } const cases[] = {{zCUIPanel::kMinimum, words.w0, false},
                     {zCUIPanel::kSmall, kNormalHeight, true},
                     {zCUIPanel::kExpanded, kNormalHeight, true},
                     {zCUIPanel::kMinimum, words.w0, false},
                     {zCUIPanel::kNormal, kNormalHeight, true}};
  for (const Case& c : cases) {
    panel->SetPanelExpandState(c.state, 0, 0);
    EXPECT_EQ(words.w2, Base().Width()) << c.state;
    EXPECT_EQ(c.height, Base().Height()) << c.state;
    EXPECT_EQ(c.content, (bool)panel->BaseContent()->Visible()) << c.state;
    EXPECT_FALSE(panel->ExtPanel()->Visible()) << c.state;
  }
}

TEST_F(OptionPanelTest, LinesStackBelowTheTitleAndThePanelGrowsAroundThem) {
  SetUpPanel();
  panel->SetShadowSize(kShadow);
  const SPanelWords words;
  struct Case {
    long width;
    C2iVector* pos;
    unsigned char grow;
    long top, left, nextY, bottom, right;
  };
  C2iVector at(10, 100);
  const Case cases[] = {
      // Within the shadow margin below the bottom (49 + 6 > 45): the panel grows.
      {100, nullptr, 1, 35, 5, 49, 49 + kShadow, words.w2},
      {100, nullptr, 1, 49, 5, 63, 63 + kShadow, words.w2},
      {100, nullptr, 0, 63, 5, 77, 63 + kShadow, words.w2},  // no growth asked
      {100, nullptr, 1, 77, 5, 91, 91 + kShadow, words.w2},
      // Wider than the panel: its right edge goes to the line's plus the text margin.
      {130, nullptr, 1, 91, 5, 105, 105 + kShadow, 5 + 130 + kTextMargin},
      // At an explicit place: the next place moves by the place and the height.
      {50, &at, 1, 100, 10, 105 + 100 + kLineHeight, 219 + kShadow, 5 + 130 + kTextMargin},
  };
  long nextX = 5;
  for (const Case& c : cases) {
    CImElement* line = panel->AddTextEntry(style, (char*)"choice", c.width, c.pos, c.grow);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(panel->BaseContent(), line->Parent());
    EXPECT_EQ(c.top, line->Location().top) << c.top;
    EXPECT_EQ(c.left, line->Location().left) << c.top;
    EXPECT_EQ(kLineHeight, line->Location().Height());
    EXPECT_EQ(c.width, line->Location().Width());
    if (c.pos) nextX += c.pos->x;
    EXPECT_EQ(C2iVector(nextX, c.nextY), panel->NextEntry()) << c.top;
    EXPECT_EQ(c.bottom, Base().bottom) << c.top;
    EXPECT_EQ(c.right, Base().right) << c.top;
    EXPECT_EQ(Base().Height(), panel->BasePanel()->UserData(CExObject::kUserData3));
    EXPECT_EQ(panel, reinterpret_cast<zCOptionPanel*>(line->UserData0()));
    EXPECT_EQ(1, line->UserData3());
    EXPECT_EQ(0.5f, line->ImOpacity());
    EXPECT_EQ(0x000000ul, Rgb(line));
  }

  // Gaps and bevels take the same places; a gap grows the panel without the margin.
  const long before = panel->NextEntry().y;
  EXPECT_EQ(kErrNone, panel->AddSpace(20));
  EXPECT_EQ(before + 20, Base().bottom);
  CCoElement* bevel = panel->AddBevel(nullptr, nullptr, nullptr, 1);
  ASSERT_NE(nullptr, bevel);
  EXPECT_EQ(before + 20, bevel->Location().top);
  EXPECT_EQ(1, bevel->Location().Height());
  EXPECT_EQ(0xFFC8C8C8ul, bevel->FillColor().Word);
  EXPECT_EQ(before + 21 + kShadow, Base().bottom);

  // A checked line carries its check mark at its top-left.
  CImElement* check = new CImElement(CElemCreate(CiRect(3, 3, 9, 9), 1, 1, 0, "check"));
  CImElement* checked = panel->AddCheckedTextEntry(check, style, (char*)"checked", 60, nullptr, 1);
  ASSERT_NE(nullptr, checked);
  EXPECT_EQ(checked, check->Parent());
  EXPECT_EQ(0, check->Location().top);
  EXPECT_EQ(0, check->Location().left);
  EXPECT_EQ(nullptr, panel->AddTextEntry(nullptr, (char*)"no style", 10, nullptr, 1));
}

TEST_F(OptionPanelTest, TheLineUnderThePointerLightsUpAndAClickSelectsIt) {
  SetUpPanel();
  CImElement* a = panel->AddTextEntry(style, (char*)"A", 100, nullptr, 1);
  CImElement* b = panel->AddTextEntry(style, (char*)"B", 100, nullptr, 1);
  ASSERT_TRUE(a && b);
  const C2iVector inside(3, 3), outside(3, kLineHeight);  // the bottom edge is outside
  CPlatformData press(nullptr, WM_LBUTTONDOWN, 0, 0, 0);
  CElement* target = nullptr;
  enum EAct { kBeat, kClick };
  struct Step {
    EAct act;
    CImElement* line;
    C2iVector pt;
    float a, b;
    CImElement* selected;
  } const steps[] = {
      {kBeat, a, inside, 0.6f, 0.5f, nullptr},   // hover
      {kBeat, a, outside, 0.5f, 0.5f, nullptr},  // left again
      {kBeat, a, inside, 0.6f, 0.5f, nullptr},
      {kClick, a, inside, 0.6f, 0.5f, a},        // clicked: hover until the pointer leaves
      {kBeat, a, inside, 0.6f, 0.5f, a},
      {kBeat, a, outside, 0.8f, 0.5f, a},        // selected look
      {kBeat, b, inside, 0.8f, 0.6f, a},
      {kClick, b, inside, 0.5f, 0.6f, b},        // A back to normal at once
      {kBeat, b, outside, 0.5f, 0.8f, b},
      {kBeat, a, outside, 0.5f, 0.8f, b},
  };
  for (const Step& s : steps) {
    if (s.act == kBeat)
      EXPECT_EQ(kErrNone, zCOptionPanel::MenuItemHeartbeatCbk(s.line, s.pt));
    else
      EXPECT_EQ(kErrNone, zCOptionPanel::MenuItemButtonDownCbk(s.line, target, s.pt, press));
    EXPECT_EQ(s.a, a->ImOpacity());
    EXPECT_EQ(s.b, b->ImOpacity());
    EXPECT_EQ(s.selected, panel->Selected());
  }
  EXPECT_EQ(b, target);
  EXPECT_EQ(0xFFFFFFul, Rgb(b));
  EXPECT_EQ(0x000000ul, Rgb(a));

  panel->SetSelected(a);
  EXPECT_EQ(0.8f, a->ImOpacity());
  EXPECT_EQ(0.5f, b->ImOpacity());
  panel->SetSelected(nullptr);
  EXPECT_EQ(nullptr, panel->Selected());
  EXPECT_EQ(0.5f, a->ImOpacity());

  // A line without its panel does nothing.
  a->SetUserData(CExObject::kUserData0, 0);
  EXPECT_EQ(kErrNone, zCOptionPanel::MenuItemHeartbeatCbk(a, inside));
  EXPECT_EQ(0.5f, a->ImOpacity());
}

// The text is coverage in the alpha channel at the line's opacity; its colour is the look's.
TEST_F(OptionPanelTest, ALineHoldsItsTextAsAlphaAndTakesTheLooksColour) {
  CResourceEnv* env = Open("font.dat");
  ASSERT_TRUE(PutTestFont(env, 1, "Body"));
  ASSERT_TRUE(Put(env, "ixtx", 3, "", IxTextBlock(0, {"B", "BB", "B"})));
  CFoStyle* font = new CFoStyle();
  ASSERT_EQ(kErrNone, font->SetFont(*env, 1L, 1));
  style->SetTxStyle(font, 1, 0, 0, 0);
  const CImVector fontColour = font->Color();
  SetUpPanel();
  CImElement* line = panel->AddTextEntry(style, (char*)"B", 60, nullptr, 0);
  ASSERT_NE(nullptr, line);
  // "B" in 12 pixels with its box's top-left at (4, 1) covers x 4 to 16 and y 1 to 13.
  const unsigned long coverage = Pixel(line, 10, 6) >> 24;
  EXPECT_GT(coverage, 0ul);
  EXPECT_EQ(0ul, Pixel(line, 30, 6) >> 24);
  EXPECT_EQ(0x000000ul, Pixel(line, 10, 6) & 0xFFFFFFul);
  EXPECT_EQ(fontColour.Word, font->Color().Word);  // the style's colour is put back
  panel->SetSelected(line);
  EXPECT_EQ(0xFFFFFFul, Pixel(line, 10, 6) & 0xFFFFFFul);
  EXPECT_EQ(coverage, Pixel(line, 10, 6) >> 24);  // recoloured, not drawn again
  EXPECT_EQ(0.8f, line->ImOpacity());

  CIxText texts(*env, 3L, kIxNoIndex);
  ASSERT_TRUE(texts.IsValid());
  const long widest = panel->ComputeMaxWidth(style, &texts);
  EXPECT_EQ(font->Bounds((char*)"BB", C2Vector((float)kTextMargin, 0.0f)).right, widest);
  EXPECT_LT(font->Bounds((char*)"B", C2Vector((float)kTextMargin, 0.0f)).right, widest);
  EXPECT_EQ(0, panel->ComputeMaxWidth(nullptr, &texts));
  EXPECT_EQ(0, panel->ComputeMaxWidth(style, nullptr));
}

TEST_F(OptionPanelTest, FadingReturnsToTheNormalStateBetween201And300Ticks) {
  SetUpPanel();
  struct Case {
    zCUIPanel::EExpandState state;
    long away;
    zCUIPanel::EExpandState after;
  } const cases[] = {
      {zCUIPanel::kExpanded, 200, zCUIPanel::kExpanded}, {zCUIPanel::kExpanded, 201, zCUIPanel::kNormal},
      {zCUIPanel::kSmall, 300, zCUIPanel::kNormal},      {zCUIPanel::kExpanded, 301, zCUIPanel::kExpanded},
      {zCUIPanel::kNormal, 250, zCUIPanel::kNormal},
  };
  for (const Case& c : cases) {
    panel->SetPanelExpandState(c.state, 0, 0);
    panel->WakePanel(1000);
    panel->FadePanel(1000 + c.away);
    EXPECT_EQ(c.after, panel->State()) << c.state << " " << c.away;
    EXPECT_FALSE(panel->Faded());
  }
  panel->SetPanelExpandState(zCUIPanel::kMinimum, 0, 0);
  panel->WakePanel(5000);  // a closed panel is not woken
  EXPECT_EQ(1000, panel->WakeTick());
}

}  // namespace
