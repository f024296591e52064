#include "uicore/gradient/GradientItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/imaging/Gradient.h"
#include "core/imaging/Image.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"
#include "testsupport/ResTestSupport.h"
#include "testsupport/SpoolAppl.h"
#include "testsupport/TempFolder.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/menus/PopUpMenu2.h"
#include "uicore/messages/UIMsgSys.h"
#include "uicore/picker/ColorPicker.h"
#include "uicore/tests/menus/MenuTestSupport.h"
#include "uicore/tests/support/ScriptedInput.h"
#include "uicore/tests/support/ScriptedPointerAppl.h"

namespace {

// The user words of "base panel": title height, room below the bar in the small state, width,
// normal height.
const long kU0 = 20, kU1 = 6, kU2 = 268, kU3 = 150;
// Where the editor's element stands in the parent (desktop = parent coordinates here).
const long kTop = 40, kLeft = 30;

struct SSeen {
  zCUIMsg::EUIMsgType type;
  std::string name;
  intptr_t par4;
  float v;
  float z;  // the z slider's position when the message came
};

// Reaches the resource fixture's writer.
struct CResWriter : ResFixture {
  using ResFixture::Put;
};

// The ext panel's resources: the small z slider's image table "z slider base sm", one image of
// 20 x kSmallZHeight.
const unsigned long kSmallZHeight = 60;
CResourceEnv* SmallZSliderFile(const std::string& path) {
  CFileSp fsp;
  fsp.Set(path.c_str(), 0, 0);
  CResourceEnv* env =
      new CResourceEnv(fsp, CFile::kPermReadWrite, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                       CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 1, CSpoolSys::MRCFProc,
                       CSpoolSys::kDefaultPriority, 0);
  CImResRef ref(1l, 0);
  ref.SetName("z slider sm");
  bool ok = env->IsValid() && env->AddResEntry(ref);
  if (ok) {
    CImage image(CImCreation(env, 20, kSmallZHeight));
    ok = image.IsValid() && image.Subscribe(CImParms(0, CImResRef(1l, 0))) && image.Update();
  }
  CBeBytes list = IxHeader("ixim", 0);
  list.U32(1).Text("", 32).U32(5);
  ok = ok && CResWriter::Put(env, "ixim", 1, "z slider base sm", list.Str());
  EXPECT_TRUE(ok);
  return env;
}

// The canvas's part: every UI message raised below it is recorded and handed to the editor.
class CEditorRoot : public CElement {
 public:
  CEditorRoot() : CElement(CElemCreate(CiRect(0, 0, 600, 800), 1, 1, 0, "root")) {}
  long Notification(CCFEntryParms& message, CElement*) override {
    zCUIMsg* m = zCUIMsg::FromParms(&message);
    if (!m) return 0;
    seen.push_back({m->MsgType(), m->IDName(), m->Par4(), m->RealXY().x, item ? item->ZSliderValue_() : 0.0f});
    return item ? item->ProcessMessage(m) : 0;
  }
  zCGradientItem* item = nullptr;
  std::vector<SSeen> seen;
};

const CImVector kScreenColour(0xFF20A040ul);
long FakeScreen(const C2iVector&, CImVector& colour) {
  colour = kScreenColour;
  return 0;
}

// The editor's element tree as its resources describe it, without the parts named in skip.
class CItemTreeBuilder {
 public:
  explicit CItemTreeBuilder(std::vector<std::string> skip = {}) : skip(std::move(skip)) {}
  template <class Kind>
  Kind* Add(CElement* parent, const char* name, const CiRect& r) {
    if (!parent) return nullptr;
    for (const std::string& s : skip)
      if (s == name) return nullptr;
    Kind* e = new Kind(CElemCreate(r, 1, 1, 0, name));
    EXPECT_EQ(kErrNone, parent->AddDescendent(e, 10, 0));
    return e;
  }
  CElement* Build(CElement* parent) {
    CElement* item = Add<CElement>(parent, "gradient item", CiRect(kTop, kLeft, kTop + 300, kLeft + 400));
    item->SetGroup("effect canvas");
    panel = Add<CElement>(item, "panel", CiRect(0, 0, 300, 400));
    BuildPanel(panel);
    CImElement* bar = Add<CImElement>(item, "gradient bar", CiRect(0, 0, 24, 256));
    if (bar) bar->SetPhDelta(C2iVector(-6, -1), C2iVector(6, 1), 0);  // 268 = 256 + 2 x 6
    Add<CElement>(item, "gradient bk", CiRect(0, 0, 26, 258));
    CElement* brackets = Add<CElement>(item, "gradient bracket", CiRect(0, 0, 10, 256));
    for (const char* name : {"bracket l", "bracket m", "bracket r"}) Add<CImElement>(brackets, name, CiRect(0, 0, 10, 10));
    Add<CElement>(brackets, "bracket fill", CiRect(2, 0, 8, 10));
    CElement* tools = Add<CElement>(item, "gradient tools", CiRect(0, 0, 50, 200));
    for (int n = 0; n < 8; ++n) Add<CTxElement>(tools, ("tool " + std::to_string(n)).c_str(), CiRect(0, 0, 12, 20));
    CElement* picker = Add<CElement>(item, "color picker bar", CiRect(0, 0, 60, 256));
    Add<CImElement>(picker, "color bar", CiRect(0, 0, 20, 256));
    Add<CImElement>(picker, "alpha bar", CiRect(20, 0, 40, 256));
    Add<CElement>(picker, "none bar", CiRect(40, 0, 60, 256));
    return item;
  }
  CElement* panel = nullptr;
  CCoElement* ext = nullptr;

 private:
  void BuildPanel(CElement* root) {
    if (!root) return;
    CCoElement* base = Add<CCoElement>(root, "base panel", CiRect(0, 0, kU3, kU2));
    const long words[] = {kU0, kU1, kU2, kU3};
    for (int i = 0; i < 4; ++i) base->SetUserData(static_cast<CExObject::EUserData>(i), words[i]);
    Add<CTxElement>(base, "panel title", CiRect(0, 0, 20, 200));
    Add<CElement>(base, "panel title bar", CiRect(0, 0, 20, 240));
    Add<CElement>(base, "panel options", CiRect(0, 250, 20, 270));
    Add<CImElement>(base, "panel preview", CiRect(20, 0, 40, 100));
    Add<CElement>(base, "panel dots bk", CiRect(60, 0, 70, 100));
    Add<CElement>(base, "base content", CiRect(70, 0, 100, 100));
    Add<CElement>(base, "panel resize", CiRect(140, 262, 150, 272));
    ext = Add<CCoElement>(root, "ext panel", CiRect(0, 280, 150, 330));
    CElement* content = Add<CElement>(ext, "ext content", CiRect(0, 0, 150, 50));
    CImElement* zBase = Add<CImElement>(content, "z slider base", CiRect(10, 10, 110, 30));
    Add<CElement>(zBase, "z slider arrow", CiRect(0, 0, 9, 20));
    Add<CElement>(zBase, "z slider ghost", CiRect(0, 0, 9, 20));
    Add<CTxElement>(content, "z slider label", CiRect(0, 0, 10, 20));
    Add<CTxElement>(content, "z slider value", CiRect(120, 0, 130, 40));
    Add<CTxElement>(content, "z slider min", CiRect(0, 0, 10, 20));
    Add<CTxElement>(content, "z slider max", CiRect(0, 0, 10, 20));
    Add<CCoElement>(content, "ext panel top shadow", CiRect(0, 0, 10, 20));
    Add<CCoElement>(root, "base panel shadow", CiRect(0, 0, kU3, kU2));
  }
  std::vector<std::string> skip;
};

class GradientItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(appl.IsValid());
    ASSERT_TRUE(folder.IsValid());
    appl.SetApplFolder(folder.Path());
    ASSERT_EQ(zCUIMsgSys::Create(), kErrNone);
    zCColorPicker::SetScreenReader(FakeScreen);
    root = new CEditorRoot;
  }
  void TearDown() override {
    delete item;
    delete root;
    delete zEnv;
    zCColorPicker::SetScreenReader(nullptr);
    delete keeper;
    zCUIMsgSys::Dispose();
  }
  // Sets an editor up on a fresh tree; with texts, the panel's resources hold its title and
  // options menu.
  long SetUpItem(long flags, std::vector<std::string> skip = {}, bool texts = false) {
    delete item;
    item = new zCGradientItem;
    root->item = item;
    CItemTreeBuilder builder(std::move(skip));
    element = builder.Build(root);
    if (texts) {
      CSharedMenuFile file(folder);
      EXPECT_TRUE(file.Make({{"panel name", {"Gradient"}},
                             {"options menu",
                              {"Options", "Flip", "-", "Copy", "Paste", "-", "Blend", "Colours", "-", "Large"}}}));
      if (!keeper) keeper = new zCPopUpMenu2;  // holds the shared file open
      if (CResourceEnv* env = zCPopUpMenu2::ResEnv()) builder.panel->SetLastSetupResEnv(env);
      if (!zEnv) zEnv = SmallZSliderFile(folder / "zslider.dat");
      builder.ext->SetLastSetupResEnv(zEnv);
    }
    return item->Setup(element, flags);
  }
  CSpGradient* Gradient() { return item->Gradient(); }
  unsigned long Colour(unsigned long position) {
    CImVector c;
    EXPECT_EQ(kErrNone, item->GetGradientColor(c, position));
    return c.Word;
  }
  std::vector<unsigned long> Samples() {
    std::vector<unsigned long> all;
    for (unsigned long p = 0; p <= 512; ++p) all.push_back(Colour(p));
    return all;
  }
  void RedToBlue() {
    ASSERT_EQ(1, Gradient()->SetRange(0, 512));
    ASSERT_TRUE(Gradient()->ApplyColor(CImVector(0xFFFF0000ul), 0, 0));
    ASSERT_TRUE(Gradient()->ApplyColor(CImVector(0xFF0000FFul), 512, 0));
  }
  // The desktop point of a local x on the bar, halfway down.
  C2iVector OnBar(long x) {
    return item->GradientBar()->LocalToCorvixDesktop(C2iVector(x, item->GradientBar()->Location().Height() / 2));
  }
  long Options(intptr_t command) {
    zCUIMsg msg(zCUIMsg::kEndTrack, "panel options", "gradient item", "effect canvas", zCUIMsg::kNoFlags);
    msg.SetPar4(command);
    return item->ProcessMessage(&msg);
  }
  std::string ValueText() {
    CTxElement* e = static_cast<CTxElement*>(item->ZSliderValueElement());
    return e->TxString() ? e->TxString() : "";
  }
  long Key(WPARAM key) {
    CPlatformData data(nullptr, WM_KEYDOWN, key, 0, 0);
    data.SetMessage1(key);
    return item->HandleKeyDown(&data);
  }

  CScriptedPointerAppl appl;
  CTestFolder folder;
  CEditorRoot* root = nullptr;
  zCGradientItem* item = nullptr;
  CElement* element = nullptr;
  zCPopUpMenu2* keeper = nullptr;
  CResourceEnv* zEnv = nullptr;
};

TEST_F(GradientItemTest, SetUpWithBracketsAndToolsFromItsResources) {
  ASSERT_EQ(kErrNone, SetUpItem(zCGradientItem::kSetupBrackets | zCGradientItem::kSetupTools, {}, true));
  EXPECT_TRUE(item->IsSetup());
  EXPECT_EQ(zCUIPanel::kNormal, item->State());
  EXPECT_STREQ("gradient item", item->Name());
  ASSERT_NE(nullptr, item->Gradient());
  EXPECT_NE(nullptr, item->OptionsMenu());  // built from the "options menu" texts
  ASSERT_NE(nullptr, item->PanelTitle()->TxString());  // text 0 of "panel name"
  EXPECT_STREQ("Gradient", item->PanelTitle()->TxString());
  EXPECT_NE(nullptr, item->ColorPicker());
  // The z slider takes its small image from the ext panel's resources; its travel follows.
  ASSERT_NE(nullptr, item->ZSliderBase()->IxImage());
  EXPECT_EQ((long)kSmallZHeight, item->ZSliderBase()->Location().Height());
  EXPECT_FLOAT_EQ(kSmallZHeight - item->ZHalf(), item->ZEnd());
  // The bar spans the panel inside its physical deltas, below the bracket strip.
  CImElement* bar = item->GradientBar();
  EXPECT_EQ(CiRect(kU0 + 10 + 1, 6, kU0 + 10 + 1 + 24, 262), bar->Location());
  ASSERT_NE(nullptr, bar->Image());
  EXPECT_EQ(256u, bar->Image()->Width());
  EXPECT_EQ(24u, bar->Image()->Rows());
  EXPECT_EQ(zCGradientItem::GradientKey, bar->KeyProcedure());
  EXPECT_STREQ("effect canvas", bar->Group());
  // Brackets at the whole range, the tools in one row under the bar.
  ASSERT_NE(nullptr, item->BracketContainer());
  ASSERT_NE(nullptr, item->ToolsContainer());
  EXPECT_EQ(CiRect(bar->Location().bottom + 8, 22, kU3 - 8, 246), item->ToolsContainer()->Location());
  // 224 wide: tool 0 at the left, tool 7 at the right edge, the others (224 - 160) / 7 = 9 apart.
  EXPECT_EQ(0, item->Tool(0)->Location().left);
  EXPECT_EQ(29, item->Tool(1)->Location().left);
  EXPECT_EQ(224, item->Tool(7)->Location().right);
  for (unsigned long n = 0; n < 8; ++n) {
    EXPECT_EQ((intptr_t)n, item->Tool(n)->UserData(CExObject::kUserData1)) << n;
    EXPECT_EQ(zCGradientItem::ToolButton, item->Tool(n)->ButtonProcedure()) << n;
    EXPECT_EQ(zCBasePanel::SliderHeartbeat, item->Tool(n)->HeartbeatProcedure()) << n;
  }
  // Tool 0 is the z slider's, selected, with its range and texts.
  EXPECT_EQ(item->Tool(0), item->CurrentSlider());
  EXPECT_EQ(1, item->Tool(0)->UserData(CExObject::kUserData3));
  EXPECT_FLOAT_EQ(360.0f, item->SliderData().Maximum());
  EXPECT_STREQ("360\xA1", item->ZSliderMaxElement()->TxString());
  EXPECT_FLOAT_EQ(0.0f, item->ZSliderValue_());
  EXPECT_EQ(kErrInvalidParameter, item->SetToolEnable(8, 1));
}

TEST_F(GradientItemTest, WorksWithoutBracketsOrTools) {
  struct Case {
    const char* what;
    long flags;
    std::vector<std::string> skip;
  } const cases[] = {
      {"not asked for", 0, {}},
      {"missing from the tree", zCGradientItem::kSetupBrackets | zCGradientItem::kSetupTools,
       {"gradient bracket", "gradient tools"}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(kErrNone, SetUpItem(c.flags, c.skip)) << c.what;
    EXPECT_EQ(nullptr, item->BracketContainer()) << c.what;
    EXPECT_EQ(nullptr, item->ToolsContainer()) << c.what;
    // Every state lays the bar out below the title.
    for (zCUIPanel::EExpandState s : {zCUIPanel::kMinimum, zCUIPanel::kSmall, zCUIPanel::kNormal}) {
      item->SetPanelExpandState(s, 1, 0);
      EXPECT_EQ(s != zCUIPanel::kMinimum, (bool)item->GradientBar()->Visible()) << c.what << " " << s;
    }
    EXPECT_EQ(kU0 + 1, item->GradientBar()->Location().top) << c.what;
    EXPECT_EQ(kErrNone, item->SetLargeItem(1, 1)) << c.what;
    EXPECT_EQ(kU0 + 1, item->GradientBar()->Location().top) << c.what;
    EXPECT_EQ(kErrNone, item->TrackTool(0, C2iVector(0, 0), 0)) << c.what;
    EXPECT_EQ(kErrNone, item->TrackImBracket(nullptr, C2iVector(0, 0))) << c.what;
    EXPECT_EQ(kErrUnexpectedStatus, item->SetToolEnable(0, 1)) << c.what;
  }
}

TEST_F(GradientItemTest, AMissingPartEndsSetup) {
  struct Case {
    const char* part;
    long flags;
  } const cases[] = {
      {"panel", 0}, {"gradient bar", 0}, {"gradient bk", 0}, {"bracket m", zCGradientItem::kSetupBrackets},
      {"tool 3", zCGradientItem::kSetupTools}, {"color picker bar", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(kErrUnexpectedType, SetUpItem(c.flags, {c.part})) << c.part;
  // The small bar asks for the other picker.
  EXPECT_EQ(kErrUnexpectedType, SetUpItem(zCGradientItem::kSmallBar));
}

TEST_F(GradientItemTest, ADragOnTheBarPicksColours) {
  ASSERT_EQ(kErrNone, SetUpItem(zCGradientItem::kSetupBrackets | zCGradientItem::kSetupTools));
  RedToBlue();
  const std::vector<unsigned long> before = Samples();
  const C2iVector click = OnBar(128);  // position 256
  const C2iVector screen(700, 500);

  struct Case {
    const char* what;
    std::vector<C2iVector> path;  // after the start
    unsigned long at256;          // the colour at the clicked position after the release
  } const cases[] = {
      {"the screen's colour", {screen}, kScreenColour.Word},
      {"the bar's last column", {OnBar(255)}, before[510]},  // position 510
      {"back over the click", {screen, click}, before[256]},
      {"over the title bar", {screen, item->TitleBar()->LocalToCorvixDesktop(C2iVector(5, 5))}, before[256]},
  };
  for (const Case& c : cases) {
    std::vector<C2iVector> path{click, click};
    path.insert(path.end(), c.path.begin(), c.path.end());
    appl.Script(path);
    zCUIMsg press(zCUIMsg::kSelected, item->GradientBar(), click, click, zCUIMsg::kNoFlags);
    EXPECT_EQ(kErrHandled, item->ProcessMessage(&press)) << c.what;
    EXPECT_EQ(c.at256, Colour(256)) << c.what;
    EXPECT_EQ(before[0], Colour(0)) << c.what;  // the range's ends keep their colours
    EXPECT_EQ(before[512], Colour(512)) << c.what;
    if (c.at256 == before[256]) {
      EXPECT_EQ(before, Samples()) << c.what;
    }
    // The end of the drag drops the buffer: a later restore changes nothing.
    EXPECT_EQ(kErrNone, item->RestoreGradient(0)) << c.what;
    EXPECT_EQ(c.at256, Colour(256)) << c.what;
    RedToBlue();
  }
}

TEST_F(GradientItemTest, PickedColoursOnlyAlphaAndNearTheEnds) {
  ASSERT_EQ(kErrNone, SetUpItem(0));
  RedToBlue();
  ASSERT_EQ(kErrNone, item->BufferGradient());
  // Within 5 samples of the range end the colour lands on the end.
  EXPECT_EQ(kErrNone, item->SetGradientColor(CImVector(0xFF00FF00ul), OnBar(254), 0));  // position 508
  EXPECT_EQ(0xFF00FF00ul, Colour(512));
  ASSERT_EQ(kErrNone, item->RestoreGradient(1));
  // Alpha only keeps the colour.
  EXPECT_EQ(kErrNone, item->SetGradientColor(CImVector(0x00123456ul), OnBar(0), 1));
  EXPECT_EQ(0x00FF0000ul, Colour(0));
  item->DestroyBufferGradient();
  EXPECT_EQ(kErrNone, item->RestoreGradient(1));  // no buffer: nothing
  EXPECT_EQ(0x00FF0000ul, Colour(0));
  CImVector c;
  zCGradientItem bare;
  EXPECT_EQ(kErrUnexpectedStatus, bare.GetGradientColor(c, 0));
  EXPECT_EQ(kErrNone, bare.SetGradientColor(c, C2iVector(0, 0), 0));
}

TEST_F(GradientItemTest, OptionsCommandsAndTheirStateWords) {
  ASSERT_EQ(kErrNone, SetUpItem(zCGradientItem::kSetupBrackets | zCGradientItem::kSetupTools, {}, true));
  RedToBlue();
  struct Case {
    intptr_t command;
    long answer;
  } const cases[] = {{-1, 0}, {4, 26} /* nothing copied yet */, {2, 0}, {3, 26}, {6, 0}, {7, 0}, {9, 26}, {11, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.answer, Options(c.command)) << c.command;
  EXPECT_TRUE(item->BlendedPaste());
  EXPECT_TRUE(item->ColoursOnly());
  EXPECT_TRUE(item->LargeBar());
  EXPECT_EQ(512, item->GradientBar()->Location().Width());
  EXPECT_EQ(512u, item->GradientBar()->Image()->Width());
  EXPECT_EQ(36u, item->GradientBar()->Image()->Rows());
  // Flip: red and blue change ends.
  EXPECT_EQ(kErrHandled, Options(1));
  EXPECT_EQ(0xFF0000FFul, Colour(0));

  zCUIPanel::SPanelStateInfo info = {};
  ASSERT_EQ(kErrNone, item->GetPanelStateInfo(info));
  EXPECT_EQ(1, info.words[7]);
  EXPECT_EQ(1, info.words[8]);
  EXPECT_EQ(1, info.words[9]);
  info.words[7] = 0;
  info.words[9] = 0;
  ASSERT_EQ(kErrNone, item->SetPanelStateInfo(info));
  EXPECT_FALSE(item->BlendedPaste());
  EXPECT_TRUE(item->ColoursOnly());
  EXPECT_FALSE(item->LargeBar());
  EXPECT_EQ(272 - 12, item->GradientBar()->Location().Width());  // the small panel's width
}

TEST_F(GradientItemTest, PasteStretchesIntoTheRangeAndKeepsAlphaWhenAsked) {
  ASSERT_EQ(kErrNone, SetUpItem(0));
  RedToBlue();
  EXPECT_EQ(kErrNothingDone, item->DoPaste());
  ASSERT_EQ(kErrNone, item->DoCopy());
  // A transparent green target, its range the middle half; colours only.
  ASSERT_TRUE(Gradient()->ApplyColor(CImVector(0x0000FF00ul), 0, 0));
  ASSERT_TRUE(Gradient()->ApplyColor(CImVector(0x0000FF00ul), 512, 0));
  ASSERT_EQ(1, Gradient()->SetRange(128, 384));
  EXPECT_EQ(kErrNone, Options(7));
  ASSERT_EQ(kErrNone, item->DoPaste());
  EXPECT_EQ(0x00FF0000ul, Colour(128));  // the copied range's start at the target's start
  EXPECT_EQ(0u, Colour(384) & 0xFFFFFF00ul);  // blue (up to the stretch's rounding), alpha kept
  EXPECT_LT(0xF0ul, Colour(384) & 0xFF);
  EXPECT_EQ(0x0000FF00ul, Colour(0));  // outside the range nothing changes
}

TEST_F(GradientItemTest, KeysResizeTheBarAndStepThroughTheTools) {
  ASSERT_EQ(kErrNone, SetUpItem(zCGradientItem::kSetupBrackets | zCGradientItem::kSetupTools));
  item->SetFront(0);
  EXPECT_EQ(kErrNone, Key(VK_PRIOR));  // not the front panel
  item->SetFront(1);
  item->SetPanelExpandState(zCUIPanel::kMinimum, 1, 0);
  EXPECT_EQ(kErrHandled, Key(VK_PRIOR));
  EXPECT_EQ(zCUIPanel::kNormal, item->State());  // first back to normal
  EXPECT_TRUE(item->LargeBar());
  EXPECT_EQ(kErrHandled, Key(VK_NEXT));
  EXPECT_FALSE(item->LargeBar());
  // Tab: the next tool becomes the slider's (and the selected one), wrapping from 7 to 0.
  EXPECT_EQ(kErrHandled, Key(VK_TAB));
  EXPECT_EQ(item->Tool(1), item->CurrentSlider());
  EXPECT_EQ(1, item->Tool(1)->UserData(CExObject::kUserData3));
  EXPECT_EQ(0, item->Tool(0)->UserData(CExObject::kUserData3));
  for (int i = 0; i < 6; ++i) Key(VK_TAB);
  EXPECT_EQ(item->Tool(7), item->CurrentSlider());
  EXPECT_EQ(kErrHandled, Key(VK_TAB));
  EXPECT_EQ(item->Tool(0), item->CurrentSlider());
  EXPECT_EQ(kErrNone, Key('A'));
}

TEST_F(GradientItemTest, AToolDragMovesTheZSliderAndEndsAtTheToolsStart) {
  ASSERT_EQ(kErrNone, SetUpItem(zCGradientItem::kSetupBrackets | zCGradientItem::kSetupTools));
  RedToBlue();
  const std::vector<unsigned long> before = Samples();
  {
    CScriptedInput input;
    const C2iVector start(300, 300);
    input.pointer = start;
    input.steps = {{C2iVector(340, 300), 10}};  // brightness +20: v = 0.2, z = 0.6
    EXPECT_EQ(kErrNone, item->TrackTool(2, start, 0));
  }
  // Tool 2 is the slider's now, with its range, and the only one selected.
  EXPECT_EQ(item->Tool(2), item->CurrentSlider());
  EXPECT_FLOAT_EQ(-100.0f, item->SliderData().Minimum());
  EXPECT_EQ(1, item->Tool(2)->UserData(CExObject::kUserData3));
  EXPECT_EQ(0, item->Tool(0)->UserData(CExObject::kUserData3));
  EXPECT_EQ(2, item->Tool(2)->UserData(CExObject::kUserData1));  // still its number
  EXPECT_EQ(zCUIPanel::kExpanded, item->State());
  EXPECT_NE(before, Samples());
  bool moved = false;
  for (const SSeen& s : root->seen)
    if (s.type == zCUIMsg::kTracking && s.name == "gradient tools" && s.par4 == 2) {
      moved = true;
      EXPECT_NEAR(0.6f, s.z, 1e-5f);  // the slider followed the drag
    }
  EXPECT_TRUE(moved);
  // The end of the drag (the tools' EndTrack) sets the slider back to where tool 2 starts.
  EXPECT_EQ(zCUIMsg::kEndTrack, root->seen.back().type);
  EXPECT_FLOAT_EQ(0.5f, item->ZSliderValue_());
  EXPECT_EQ("0%", ValueText());
}

TEST_F(GradientItemTest, TheZSliderAppliesTheToolToTheBufferedGradient) {
  ASSERT_EQ(kErrNone, SetUpItem(zCGradientItem::kSetupBrackets | zCGradientItem::kSetupTools));
  RedToBlue();
  {
    CScriptedInput input;
    EXPECT_EQ(kErrNone, item->TrackTool(2, C2iVector(0, 0), 0));  // released at once: only chosen
  }
  const std::vector<unsigned long> start = Samples();
  // The press leaves the ghost where the arrow stood.
  item->SetZSliderValue_(0.25f, 0, 0);
  const float arrowY = item->ZSliderArrow()->Positioning().y;
  ASSERT_NE(arrowY, item->ZSliderGhost()->Positioning().y);
  zCUIMsg begin(zCUIMsg::kBeginTrack, "z slider base", "", "", zCUIMsg::kNoFlags);
  EXPECT_EQ(kErrNone, item->ProcessMessage(&begin));
  EXPECT_FLOAT_EQ(arrowY, item->ZSliderGhost()->Positioning().y);

  // Each move applies tool 2 to the gradient as it was at the press, not on top of the last move.
  zCUIMsg move(zCUIMsg::kTracking, "z slider base", "", "", zCUIMsg::kNoFlags);
  move.SetXY0(C2iVector(1, 1));
  move.SetRealXY(C2Vector(0.7f, 0.7f));  // brightness +40
  EXPECT_EQ(kErrHandled, item->ProcessMessage(&move));
  const std::vector<unsigned long> once = Samples();
  EXPECT_NE(start, once);
  EXPECT_EQ("40%", ValueText());
  EXPECT_EQ(kErrHandled, item->ProcessMessage(&move));
  EXPECT_EQ(once, Samples());
  zCUIMsg still(zCUIMsg::kTracking, "z slider base", "", "", zCUIMsg::kNoFlags);
  still.SetRealXY(C2Vector(0.1f, 0.1f));  // XY0 (0, 0): the pointer stood still
  EXPECT_EQ(kErrHandled, item->ProcessMessage(&still));
  EXPECT_EQ(once, Samples());

  // The release keeps the result, drops the buffer and sets the slider back to tool 2's start.
  zCUIMsg end(zCUIMsg::kEndTrack, "z slider base", "", "", zCUIMsg::kNoFlags);
  EXPECT_EQ(kErrHandled, item->ProcessMessage(&end));
  EXPECT_FLOAT_EQ(0.5f, item->ZSliderValue_());
  EXPECT_EQ("0%", ValueText());
  EXPECT_EQ(kErrNone, item->RestoreGradient(1));
  EXPECT_EQ(once, Samples());

  // A disabled blur tool leaves the gradient and reports its value under its operation's number.
  item->SetToolEnable(4, 0);
  {
    CScriptedInput input;
    EXPECT_EQ(kErrNone, item->TrackTool(4, C2iVector(0, 0), 1));
  }
  EXPECT_EQ(kErrNone, item->ProcessMessage(&begin));
  root->seen.clear();
  EXPECT_EQ(kErrHandled, item->ProcessMessage(&move));
  EXPECT_EQ(once, Samples());
  bool reported = false;
  for (const SSeen& s : root->seen)
    if (s.type == zCUIMsg::kTracking && s.name == "gradient tools") {
      reported = true;
      EXPECT_EQ(CSpGradient::kBlurWrap, s.par4);
      EXPECT_FLOAT_EQ(0.7f, s.v);
    }
  EXPECT_TRUE(reported);
}

TEST_F(GradientItemTest, ADisabledToolSevenShowsTheEffectsRangeAndValue) {
  ASSERT_EQ(kErrNone, SetUpItem(zCGradientItem::kSetupBrackets | zCGradientItem::kSetupTools));
  EXPECT_EQ(kErrNone, item->ExtInitZSlider(0.25f, 42.5f));
  EXPECT_EQ(kErrNone, item->SetToolEnable(7, 0));
  {
    CScriptedInput input;
    EXPECT_EQ(kErrNone, item->TrackTool(7, C2iVector(0, 0), 1));
  }
  EXPECT_EQ(item->Tool(7), item->CurrentSlider());
  EXPECT_FLOAT_EQ(1000.0f, item->SliderData().Maximum());
  EXPECT_STREQ("1000x", item->ZSliderMaxElement()->TxString());
  EXPECT_EQ("42.50x", ValueText());  // the shown value, not the slider's
  EXPECT_NEAR(0.25f, item->ZSliderValue_(), 1e-3f);
  // The release of the z slider leaves it where it is.
  zCUIMsg end(zCUIMsg::kEndTrack, "z slider base", "", "", zCUIMsg::kNoFlags);
  EXPECT_EQ(kErrHandled, item->ProcessMessage(&end));
  EXPECT_NEAR(0.25f, item->ZSliderValue_(), 1e-3f);
  // The effect writes the value text; by default with the range's two decimals.
  struct Case {
    long digits;
    const char* text;
  } const cases[] = {{-1, "7.00x"}, {0, "7x"}, {3, "7.000x"}};
  for (const Case& c : cases) {
    EXPECT_EQ(kErrNone, item->ExtSetZSliderValueText(7.0f, 0, c.digits)) << c.digits;
    EXPECT_EQ(c.text, ValueText()) << c.digits;
  }
}

TEST_F(GradientItemTest, TheFillDragsTheWholeRange) {
  ASSERT_EQ(kErrNone, SetUpItem(zCGradientItem::kSetupBrackets | zCGradientItem::kSetupTools));
  ASSERT_EQ(1, Gradient()->SetRange(100, 200));
  item->SetBracketLocation(0, 0);
  CElement* fill = nullptr;
  ASSERT_EQ(kErrNone, item->BracketContainer()->FindByPathName("bracket fill", fill));
  zCUICanvas::IsItemDoubleClicked(root);  // the last press was elsewhere
  CScriptedInput input;
  const C2iVector click(5, 3);
  const C2iVector start = fill->LocalToCorvixDesktop(click);
  input.pointer = start;
  input.steps = {{C2iVector(start.x - 20, start.y), 10}};  // 20 pixels: 40 positions on a 256 bar
  CElement* target = nullptr;
  CPlatformData press(nullptr, WM_LBUTTONDOWN, 0, 0, 0);
  zCGradientItem::BracketFillButton(fill, target, click, press);
  EXPECT_EQ(fill, target);
  EXPECT_EQ(60ul, Gradient()->Lo_());
  EXPECT_EQ(160ul, Gradient()->Hi_());
}

}  // namespace
