/*
 * Tests zCBasePanel on a canvas fixture: Setup finding its named parts, the expand states sizing
 * the base panel from its user words, fading and waking by tick, option messages loading presets,
 * the title colour by priority, the resize button, ext panel sizing, repaint areas, preview image
 * ownership, the title text, tracking messages routed to the canvas named by the root's group, and
 * the options menu from a shared menu file. CPanelTreeBuilder builds the element tree as a
 * resource would, optionally leaving out one named part, and CRepaintRecorder collects the areas
 * its descendants invalidate. The fixture owns the canvas and the panel and deletes the panel
 * before the canvas.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/imaging/FontStyle.h"
#include "core/imaging/Image.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/menus/PopUpMenu.h"
#include "uicore/menus/PopUpMenu2.h"
#include "uicore/messages/UIMsgSys.h"
#include "uicore/panels/BasePanel.h"
#include "uicore/tests/menus/MenuTestSupport.h"
#include "uicore/tests/support/UICanvasFixture.h"

namespace {

// A base panel that records the option presets it was asked to load.
class CPresetPanel : public zCBasePanel {
 public:
  // Records the choice and returns 0; the message test shows option choices 1 and 5 arriving here
  // as 0 and 4.
  long LoadOptionPreset(unsigned long choice) override {
    presets.push_back(choice);
    return 0;
  }
  std::vector<unsigned long> presets;
};

// The user words of "base panel": minimum height, height below the preview, width, normal height.
const long kW0 = 20, kW1 = 10, kW2 = 120, kW3 = 150;
// The height of the preview rectangle below, rows 20 to 60; the small state adds it to kW0 and
// kW1.
const long kPreviewHeight = 40;
// Written into the ext panel's user words 2 and 3; the expanded state gives the ext panel exactly
// this size.
const long kExtWidth = 60, kExtHeight = 200;

// The panel subtree as a resource file would describe it, below parent, without the part named skip.
class CPanelTreeBuilder {
 public:
  // With no skip name the full tree is built.
  explicit CPanelTreeBuilder(const char* skip = nullptr) : skip(skip) {}
  template <class Kind>
  Kind* Add(CElement* parent, const char* name, const CiRect& r) {
    // Leaving out a part also leaves out everything that would have been added below it, since
    // callers check the null return before adding children.
    if (skip && std::strcmp(skip, name) == 0) return nullptr;
    Kind* e = new Kind(CElemCreate(r, 1, 1, 0, name));
    EXPECT_EQ(kErrNone, parent->AddDescendent(e, 10, 0));
    return e;
  }
  CElement* Build(CElement* parent) {
    CElement* root = Add<CElement>(parent, "panel", CiRect(30, 20, 300, 300));
    CCoElement* base = Add<CCoElement>(root, "base panel", CiRect(0, 0, 100, 100));
    const long words[] = {kW0, kW1, kW2, kW3};
    // User words 0 to 3 are filled in index order with kW0 to kW3.
    for (int i = 0; i < 4; ++i) base->SetUserData(static_cast<CExObject::EUserData>(i), words[i]);
    Add<CTxElement>(base, "panel title", CiRect(0, 0, 20, 100));
    Add<CElement>(base, "panel title bar", CiRect(0, 0, 20, 100));
    Add<CElement>(base, "panel options", CiRect(0, 80, 20, 100));
    // CiRect takes top, left, bottom, right here, so this preview is 100 wide and kPreviewHeight
    // rows tall, the size Setup gives the preview's own image.
    Add<CImElement>(base, "panel preview", CiRect(20, 0, 20 + kPreviewHeight, 100));
    Add<CElement>(base, "panel dots bk", CiRect(60, 0, 70, 100));
    Add<CElement>(base, "base content", CiRect(70, 0, 100, 100));
    Add<CElement>(base, "panel resize", CiRect(90, 90, 100, 100));
    CCoElement* ext = Add<CCoElement>(root, "ext panel", CiRect(0, 120, 50, 150));
    if (ext) {
      ext->SetUserData(CExObject::kUserData2, kExtWidth);
      ext->SetUserData(CExObject::kUserData3, kExtHeight);
      CElement* content = Add<CElement>(ext, "ext content", CiRect(0, 0, 50, 30));
      if (content) {
        CImElement* zBase = Add<CImElement>(content, "z slider base", CiRect(0, 0, 100, 20));
        if (zBase) {
          // An arrow 9 wide; the ZHalf and ZEnd values checked after Setup come from this width.
          Add<CElement>(zBase, "z slider arrow", CiRect(0, 0, 9, 20));
          Add<CElement>(zBase, "z slider ghost", CiRect(0, 0, 9, 20));
        }
        Add<CTxElement>(content, "z slider label", CiRect(0, 0, 10, 20));
        Add<CElement>(content, "z slider value", CiRect(0, 0, 10, 20));
        Add<CTxElement>(content, "z slider min", CiRect(0, 0, 10, 20));
        Add<CTxElement>(content, "z slider max", CiRect(0, 0, 10, 20));
        Add<CCoElement>(content, "ext panel top shadow", CiRect(0, 0, 10, 20));
      }
    }
    Add<CCoElement>(root, "base panel shadow", CiRect(0, 0, 100, 100));
    return root;
  }

 private:
  const char* skip;
};

class BasePanelTest : public UICanvasFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UICanvasFixture::SetUp());
    // The canvas sends through the singleton message system.
    canvas = new zCUICanvas(zCUIMsgSys::MsgSys(), CCanvas::kStylePopup);
    ASSERT_TRUE(canvas->IsValid());
    canvas->Resize(C2iVector(500, 400), 0);
  }
  void TearDown() override {
    // The panel goes first; tests that delete it themselves set it to nullptr, and deleting a null
    // pointer does nothing.
    delete panel;
    delete canvas;
    UICanvasFixture::TearDown();
  }
  // The tree is built under the canvas's home element.
  CElement* BuildTree(const char* without = nullptr) { return CPanelTreeBuilder(without).Build(canvas->HoElement()); }
  // withPreview is Setup's third argument; 1 makes the preview element get an image of its own.
  CPresetPanel* SetUpPanel(unsigned char withPreview = 0) {
    panel = new CPresetPanel;
    // Set before Setup: the group reaches the options and resize elements and the class reaches
    // the title bar.
    panel->SetMessageParms("effect canvas", "effect");
    root = BuildTree();
    EXPECT_EQ(kErrNone, panel->Setup(root, 0, withPreview));
    return panel;
  }

  zCUICanvas* canvas = nullptr;
  CPresetPanel* panel = nullptr;
  CElement* root = nullptr;
};

TEST_F(BasePanelTest, SetupFindsThePartsByName) {
  panel = new CPresetPanel;
  EXPECT_EQ(zCUIPanel::kNormal, panel->State());
  EXPECT_EQ(kErrNone, panel->SetPanelExpandState(zCUIPanel::kMinimum, 0, 1));  // not set up: nothing happens
  EXPECT_EQ(zCUIPanel::kNormal, panel->State());
  delete panel;
  panel = nullptr;

  SetUpPanel(1);
  EXPECT_TRUE(panel->IsSetup());
  ASSERT_NE(nullptr, panel->PanelPreview()->Image());  // the preview's own image, of its size
  EXPECT_EQ(100u, panel->PanelPreview()->Image()->Width());
  EXPECT_EQ((unsigned long)kPreviewHeight, panel->PanelPreview()->Image()->Rows());
  ASSERT_NE(nullptr, panel->TitleBar());
  EXPECT_STREQ("panel title bar", panel->TitleBar()->Name());
  ASSERT_NE(nullptr, panel->OptionsElement());
  EXPECT_STREQ("panel options", panel->OptionsElement()->Name());
  EXPECT_STREQ("effect", panel->TitleBar()->Class());
  EXPECT_STREQ("effect canvas", panel->OptionsElement()->Group());
  EXPECT_STREQ("effect canvas", panel->PanelResize()->Group());
  EXPECT_FALSE(panel->MemdotsElement()->Visible());
  EXPECT_EQ(5.0f, panel->ZHalf());  // (9 + 1) / 2
  EXPECT_EQ(95.0f, panel->ZEnd());
  EXPECT_TRUE(root->Wanted(kWantsHeartbeat));
  // Setup installs the canvas's killer pointer procedure on the home element.
  EXPECT_EQ(zCUICanvas::KillerPointerProc, canvas->HoElement()->PointerProcedure());
  EXPECT_EQ(root, panel->Container());
  EXPECT_EQ(kErrHandled, panel->SetPanelExpandState(zCUIPanel::kNormal, 0, 0));  // repeated without force
}

TEST_F(BasePanelTest, AMissingPartEndsSetup) {
  // Both top-level and nested parts are left out, so a failure anywhere in the search ends Setup.
  const char* const parts[] = {"ext panel", "ext content", "z slider ghost", "panel title", "panel resize"};
  for (const char* part : parts) {
    CPresetPanel p;
    CElement* tree = BuildTree(part);
    const long status = p.Setup(tree, 0, 0);
    EXPECT_NE(kErrNone, status) << part;
    // Setup's failing status is also what err_ holds afterwards.
    EXPECT_EQ(status, err_) << part;
    EXPECT_FALSE(p.IsSetup()) << part;
    // A panel whose Setup failed ignores state changes and answers kErrNone.
    EXPECT_EQ(kErrNone, p.SetPanelExpandState(zCUIPanel::kMinimum, 0, 0)) << part;
    // Each case's tree is destroyed so the next build under the home element starts empty.
    canvas->HoElement()->DestroyDescendent(tree, 1, 0);
  }
  // Parts found before the missing one stay set.
  CPresetPanel p;
  // The status is ignored here; the point is which parts were found before the search stopped.
  p.Setup(BuildTree("panel resize"), 0, 0);
  EXPECT_NE(nullptr, p.PanelTitle());
  EXPECT_NE(nullptr, p.BaseContent());
  EXPECT_EQ(nullptr, p.PanelResize());
}

TEST_F(BasePanelTest, StatesSizeThePanelFromTheUserWords) {
  SetUpPanel();
  struct Case {
    zCUIPanel::EExpandState state;
    long width, height;
    bool preview, content, ext;
  } const cases[] = {
      {zCUIPanel::kMinimum, kW2, kW0, false, true, false},
      {zCUIPanel::kSmall, kW2, kW0 + kW1 + kPreviewHeight, true, false, false},
      {zCUIPanel::kNormal, kW2, kW3, true, true, false},
      {zCUIPanel::kExpanded, kW2, kW3, true, true, true},
      {zCUIPanel::kSmall, kW2, kW0 + kW1 + kPreviewHeight, true, false, false},
  };
  for (const Case& c : cases) {
    // Every step here changes the state, so each call answers kErrHandled; kSmall repeats only
    // after another state.
    EXPECT_EQ(kErrHandled, panel->SetPanelExpandState(c.state, 0, 0)) << c.state;
    const CiRect& r = panel->BasePanel()->Location();
    EXPECT_EQ(0, r.top) << c.state;
    EXPECT_EQ(c.width, r.Width()) << c.state;
    EXPECT_EQ(c.height, r.Height()) << c.state;
    EXPECT_EQ(c.preview, (bool)panel->PanelPreview()->Visible()) << c.state;
    EXPECT_EQ(c.content, (bool)panel->BaseContent()->Visible()) << c.state;
    EXPECT_EQ(c.ext, (bool)panel->ExtPanel()->Visible()) << c.state;
    // The root is refitted around the visible panels.
    const CElement* corner = c.ext ? static_cast<CElement*>(panel->ExtPanel()) : panel->BasePanel();
    // The root's size equals the bottom-right corner of the ext panel when it is shown, else of
    // the base panel.
    EXPECT_EQ(corner->Location().bottom, root->Location().Height()) << c.state;
    EXPECT_EQ(corner->Location().right, root->Location().Width()) << c.state;
    if (c.ext) {
      EXPECT_EQ(kExtWidth, panel->ExtPanel()->Location().Width());
      EXPECT_EQ(kExtHeight, panel->ExtPanel()->Location().Height());
    }
  }
  // The root was built at top 30, left 20, and refitting keeps that.
  EXPECT_EQ(30, root->Location().top);  // the top-left stays
  EXPECT_EQ(20, root->Location().left);
}

TEST_F(BasePanelTest, FadingAfterMoreThan300TicksAndWakingToNormal) {
  SetUpPanel();
  panel->SetPanelExpandState(zCUIPanel::kExpanded, 0, 0);
  // Woken at tick 1000: 300 ticks later it stays awake, at 301 ticks it fades and drops to the
  // small state.
  panel->WakePanel(1000);
  EXPECT_EQ(kErrNone, panel->FadePanel(1300));
  EXPECT_FALSE(panel->Faded());
  EXPECT_EQ(kErrHandled, panel->FadePanel(1301));
  EXPECT_TRUE(panel->Faded());
  EXPECT_EQ(zCUIPanel::kSmall, panel->State());
  EXPECT_EQ(kErrNone, panel->FadePanel(5000));  // already faded
  EXPECT_EQ(kErrHandled, panel->WakePanel(2000));
  EXPECT_EQ(zCUIPanel::kNormal, panel->State());  // normal, not the state before fading
  EXPECT_FALSE(panel->Faded());
  EXPECT_EQ(2000, panel->WakeTick());

  // While the z value is typed nothing fades.
  panel->SetSupressSleep(1);
  // 7000 ticks after the last wake, yet nothing fades while sleep is suppressed.
  EXPECT_EQ(kErrNone, panel->FadePanel(9000));
  EXPECT_FALSE(panel->Faded());
  panel->SetSupressSleep(0);

  // A faded panel in the minimum state is not opened by waking.
  panel->FadePanel(9000);
  panel->SetPanelExpandState(zCUIPanel::kMinimum, 0, 0);
  EXPECT_EQ(kErrNone, panel->WakePanel(9100));
  EXPECT_EQ(zCUIPanel::kMinimum, panel->State());
  EXPECT_TRUE(panel->Faded());
}

TEST_F(BasePanelTest, OptionChoicesOneToFiveLoadPresets) {
  SetUpPanel();
  struct Case {
    const char* name;
    intptr_t par4;
    long answer;
  } const cases[] = {{"panel options", 0, 0}, {"panel options", 1, 26}, {"panel options", 5, 26},
                     {"panel options", 6, 0}, {"panel title bar", 2, 0}};
  for (const Case& c : cases) {
    zCUIMsg msg(zCUIMsg::kEndTrack, c.name, "effect", "effect canvas", zCUIMsg::kNoFlags);
    msg.SetPar4(c.par4);
    EXPECT_EQ(c.answer, panel->ProcessMessage(&msg)) << c.name << " " << c.par4;
  }
  EXPECT_EQ((std::vector<unsigned long>{0, 4}), panel->presets);
  // A resize press steps the state and is taken.
  zCUIMsg resize(zCUIMsg::kSelected, "panel resize", "effect", "effect canvas", zCUIMsg::kNoFlags);
  // From the normal state a resize press steps to the expanded state.
  EXPECT_EQ(kErrNone, panel->ProcessMessage(&resize));
  EXPECT_EQ(zCUIPanel::kExpanded, panel->State());
}

TEST_F(BasePanelTest, TheFrontPanelsTitleIsBright) {
  SetUpPanel();
  panel->PanelTitle()->SetTxStyle(new CFoStyle(), 1, 0, 0, 0);  // the element owns its style
  const CImVector bright(0xFF, 0xFF, 0xFF), dim(0x7F, 0x7F, 0x7F);
  // With second argument 0 the title is dim, with 1 it is bright; the third argument forces the
  // colour to be applied again.
  panel->SetPriority(5, 0, 0);
  EXPECT_EQ(dim.Word, panel->PanelTitle()->TxStyle()->Color().Word);
  panel->SetPriority(6, 1, 0);
  EXPECT_EQ(bright.Word, panel->PanelTitle()->TxStyle()->Color().Word);
  panel->PanelTitle()->SetTxColor(CImVector(1, 2, 3), 0);
  panel->SetPriority(7, 1, 0);  // no change and no update: the colour is left alone
  EXPECT_EQ(CImVector(1, 2, 3).Word, panel->PanelTitle()->TxStyle()->Color().Word);
  panel->SetPriority(7, 1, 1);
  EXPECT_EQ(bright.Word, panel->PanelTitle()->TxStyle()->Color().Word);
}

TEST_F(BasePanelTest, PanelModeShowsTheResizeButton) {
  SetUpPanel();
  panel->SetPanelMode(0);
  EXPECT_FALSE(panel->PanelResize()->Visible());
  panel->SetPanelMode(1);
  EXPECT_TRUE(panel->PanelResize()->Visible());
  EXPECT_EQ(1, panel->PanelMode());
  panel->PanelResize()->Deactivate(0);
  panel->SetPanelMode(0);  // inactive: only the mode is kept
  EXPECT_TRUE(panel->PanelResize()->Visible());
  EXPECT_EQ(0, panel->PanelMode());
}

TEST_F(BasePanelTest, PanelSizesMoveTheExtPanelWithTheCorner) {
  SetUpPanel();
  panel->SetPanelExpandState(zCUIPanel::kExpanded, 0, 0);
  // The new size is also written back into the base panel's user words 2 and 3.
  EXPECT_EQ(kErrNone, panel->SetPanelSize(C2iVector(140, 160), 0));
  const CiRect& base = panel->BasePanel()->Location();
  EXPECT_EQ(140, base.Width());
  EXPECT_EQ(160, base.Height());
  EXPECT_EQ(140, panel->BasePanel()->UserData(CExObject::kUserData2));
  EXPECT_EQ(160, panel->BasePanel()->UserData(CExObject::kUserData3));
  const CiRect& ext = panel->ExtPanel()->Location();
  EXPECT_EQ(base.right + 46, ext.right);  // no positioner: the fixed offset
  EXPECT_EQ(base.bottom + 45, ext.bottom);
  EXPECT_EQ(kExtWidth, ext.Width());
  EXPECT_EQ(kExtHeight, ext.Height());
  EXPECT_EQ(ext.bottom, root->Location().Height());

  // An ext panel taller than the base panel reach starts 16 below the base panel's top.
  EXPECT_EQ(kErrNone, panel->SetExtPanelSize(C2iVector(50, 400), 0));
  EXPECT_EQ(base.top + 16, ext.top);
  EXPECT_EQ(base.bottom + 45, ext.bottom);
  EXPECT_EQ(ext.Height(), panel->ExtPanel()->UserData(CExObject::kUserData3));
  EXPECT_EQ(50, ext.Width());
}

namespace {
// An element that keeps the areas its descendants ask to repaint, in its parent's coordinates.
class CRepaintRecorder : public CElement {
 public:
  // A plain element placed where the tests choose, under which a panel tree is built.
  explicit CRepaintRecorder(const CiRect& r) : CElement(CElemCreate(r, 1, 1, 0, "recorder")) {}
  long InvalidatedPr(const CiRect& area, unsigned char) override {
    // Empty areas are dropped so only real repaints are counted.
    if (!area.Empty()) repaints.push_back(area);
    return 0;
  }
  std::vector<CiRect> repaints;
};
}  // namespace

// A panel that opens to its extension repaints where the extension now lies, also when the
// canvas does not lie at the desktop's origin.
TEST_F(BasePanelTest, OpeningRepaintsTheExtensionWhereverTheCanvasLies) {
  // Moving the canvas off the desktop's origin makes local and desktop coordinates differ, so a
  // repaint placed in the wrong space would miss.
  ASSERT_TRUE(canvas->MoveTo(C2iVector(200, 150)));
  CRepaintRecorder* recorder = new CRepaintRecorder(CiRect(40, 30, 380, 480));
  ASSERT_EQ(0, canvas->HoElement()->AddDescendent(recorder, 10, 0));
  panel = new CPresetPanel;
  panel->SetMessageParms("effect canvas", "effect");
  root = CPanelTreeBuilder().Build(recorder);
  ASSERT_EQ(0, panel->Setup(root, 0, 0));
  // Repaints from Setup are dropped so only those from opening count.
  recorder->repaints.clear();
  panel->SetPanelExpandState(zCUIPanel::kExpanded, 0, 1);
  const CElement* ext = panel->ExtPanel();
  // The ext panel's rectangle is carried from root coordinates into the recorder's, then into the
  // recorder's parent's, the space the recorder keeps repaints in.
  const CiRect shown = recorder->LocalToParent(root->LocalToParent(ext->Location()));
  bool repainted = false;
  for (const CiRect& r : recorder->repaints)
    repainted = repainted || (r.left <= shown.left && r.top <= shown.top && r.right >= shown.right && r.bottom >= shown.bottom);
  EXPECT_TRUE(repainted) << "the extension lies at (" << shown.left << ", " << shown.top << ")-(" << shown.right << ", "
                         << shown.bottom << "); " << recorder->repaints.size() << " repaints";
}

TEST_F(BasePanelTest, ToggleStatesByOpacity) {
  CImElement* e = new CImElement(CElemCreate(CiRect(0, 0, 10, 10), 1, 1, 0, "toggle"));
  ASSERT_EQ(kErrNone, canvas->HoElement()->AddDescendent(e, 10, 0));
  // No element reads as state 0.
  EXPECT_EQ(0, zCBasePanel::GetToggleState(nullptr));
  zCBasePanel::SetToggleState(e, 0, 0);
  EXPECT_EQ(0, zCBasePanel::GetToggleState(e));
  zCBasePanel::SetToggleState(e, 1, 0);
  EXPECT_EQ(1, zCBasePanel::GetToggleState(e));
}

// A panel set up with its own preview image below a recorder of repaints.
CPresetPanel* SetUpRecordedPanel(CElement* recorder, CElement*& root) {
  CPresetPanel* p = new CPresetPanel;
  p->SetMessageParms("effect canvas", "effect");
  root = CPanelTreeBuilder().Build(recorder);
  EXPECT_EQ(kErrNone, p->Setup(root, 0, 1));
  return p;
}

// Where e lies in the coordinates in which the recorder keeps its repaints.
CiRect PlaceInRecorder(const CElement* e, const CElement* recorder) {
  CiRect r = e->Location();
  // Each ancestor from e's parent up to and including the recorder converts the rectangle one
  // level outward, stopping before the recorder's parent.
  for (const CElement* p = e->Parent(); p && p != recorder->Parent(); p = p->Parent()) r = p->LocalToParent(r);
  return r;
}

bool Encloses(const std::vector<CiRect>& areas, const CiRect& r) {
  for (const CiRect& a : areas)
    if (a.left <= r.left && a.top <= r.top && a.right >= r.right && a.bottom >= r.bottom) return true;
  return false;
}

TEST_F(BasePanelTest, PreviewImageFlagsDeleteTheOldImageAndRedrawApart) {
  // Never attached, so the test deletes it itself after the refused call.
  CImage* early = new CImage(CImCreation(CAppl::Appl()->SpoolEnv(), 20, 10), CImParms());
  panel = new CPresetPanel;
  EXPECT_EQ(kErrNotFound, panel->SetPreviewImage(early, 1, 0));  // not set up: no preview element
  delete panel;
  panel = nullptr;
  delete early;

  CRepaintRecorder* recorder = new CRepaintRecorder(CiRect(40, 30, 380, 480));
  ASSERT_EQ(0, canvas->HoElement()->AddDescendent(recorder, 10, 0));
  const struct {
    unsigned char destroyOld, update;
  } cases[] = {{1, 0}, {0, 1}};
  CSpoolEnv* spool = CAppl::Appl()->SpObjectsEnv();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destroyOld);
    CPresetPanel* p = SetUpRecordedPanel(recorder, root);
    CImage* own = p->PanelPreview()->Image();
    ASSERT_NE(nullptr, own);
    CImage* given = new CImage(CImCreation(CAppl::Appl()->SpoolEnv(), 20, 10), CImParms());
    // The spool's subscriber count before the change: one fewer afterwards means the preview's own
    // image was deleted.
    const unsigned long images = spool->SubscribersCF()->Count();
    recorder->repaints.clear();
    EXPECT_EQ(kErrNone, p->SetPreviewImage(given, c.destroyOld, c.update));
    EXPECT_EQ(given, p->PanelPreview()->Image());
    // The preview's own image is deleted only when asked; the preview is redrawn only when asked.
    const unsigned long left = spool->SubscribersCF()->Count();
    EXPECT_EQ(images - c.destroyOld, left);
    EXPECT_EQ(c.update != 0, Encloses(recorder->repaints, PlaceInRecorder(p->PanelPreview(), recorder)));
    // When the old image was kept it is the test's to delete.
    if (left == images) delete own;  // kept: the caller's to delete
    // The preview's image is cleared before given and the panel are deleted.
    p->SetPreviewImage(nullptr, 0, 0);
    delete given;
    delete p;
    // The case's tree is destroyed so the next case builds a fresh one under the recorder.
    recorder->DestroyDescendent(root, 1, 0);
  }
  // root pointed into the destroyed tree.
  root = nullptr;
}

// Without memory for the preview's image the panel says so, in its message class, and goes on.
TEST_F(BasePanelTest, APreviewWithoutMemoryIsToldAndThePanelWorksWithoutIt) {
  panel = new CPresetPanel;
  panel->SetMessageParms("effect canvas", "Twirl");
  root = BuildTree();
  // A spool environment whose file cannot be made takes no image.
  CFileSp nowhere;
  // A file in a folder that does not exist, so the spool cannot make it.
  nowhere.Set(Path("no such folder\\spool.tmp").c_str(), 0, 0);
  CSpoolEnv unusable(&nowhere, nullptr, CDynParms(4, 4), CSpoolSys::kSortByAccess, 1, CSpoolSys::MRCFProc,
                 CSpoolSys::kDefaultPriority);
  platform->SetSpoolEnv(&unusable);
  boxes().clear();
  const long status = panel->Setup(root, 0, 1);
  // Restored right after Setup, before any assertion could return early and leave the unusable
  // spool in place.
  platform->SetSpoolEnv(nullptr);
  EXPECT_EQ(kErrNone, status);
  EXPECT_TRUE(panel->IsSetup());
  EXPECT_EQ(nullptr, panel->PanelPreview()->Image());
  ASSERT_EQ(1u, boxes().size());
  // The message box names the panel's message class, "Twirl".
  EXPECT_NE(std::string::npos, boxes()[0].find("Not enough memory to create preview in Twirl")) << boxes()[0];
  // Without a preview image the states still work.
  EXPECT_EQ(kErrHandled, panel->SetPanelExpandState(zCUIPanel::kSmall, 0, 1));
}

// The title is the panel's own copy of the text; it is redrawn only when asked.
TEST_F(BasePanelTest, TheTitleTakesACopyOfTheTextAndRedrawsWhenAsked) {
  panel = new CPresetPanel;
  char early[] = "Early";
  EXPECT_EQ(kErrNone, panel->SetPanelTitle(early, 1));  // not set up: no title element
  delete panel;
  panel = nullptr;

  CRepaintRecorder* recorder = new CRepaintRecorder(CiRect(40, 30, 380, 480));
  ASSERT_EQ(0, canvas->HoElement()->AddDescendent(recorder, 10, 0));
  panel = SetUpRecordedPanel(recorder, root);
  const CiRect title = PlaceInRecorder(panel->PanelTitle(), recorder);
  const struct {
    const char* text;
    unsigned char update;
  } cases[] = {{"Twirl", 0}, {"Ripple", 1}};
  for (const auto& c : cases) {
    char text[32];
    // The text is copied into a local buffer and overwritten after the call, so the title keeping
    // the old text shows the panel has its own copy.
    std::strcpy(text, c.text);
    recorder->repaints.clear();
    EXPECT_EQ(kErrNone, panel->SetPanelTitle(text, c.update)) << c.text;
    std::strcpy(text, "changed");
    ASSERT_NE(nullptr, panel->PanelTitle()->TxString()) << c.text;
    EXPECT_STREQ(c.text, panel->PanelTitle()->TxString());
    EXPECT_EQ(c.update != 0, Encloses(recorder->repaints, title)) << c.text;
  }
}

namespace {
// A canvas of a given name that keeps the tracking and end-track messages it is sent.
class CTrackCanvas : public zCUICanvas {
 public:
  struct SSeen {
    zCUIMsg::EUIMsgType type;
    std::string name, cls, group;
  };
  explicit CTrackCanvas(const char* name) : zCUICanvas(zCUIMsgSys::MsgSys(), kStylePopup), name(name) {}
  const char* CanvasName() const override { return name; }
  long DispatchTracking(zCUIMsg* msg, unsigned char) override { return Keep(msg); }
  long DispatchEndTrack(zCUIMsg* msg, unsigned char) override { return Keep(msg); }
  long Keep(const zCUIMsg* msg) {
    seen.push_back(SSeen{msg->MsgType(), msg->IDName(), msg->IDClass(), msg->IDGroup()});
    // Every kept message is answered as handled.
    return kErrHandled;
  }
  const char* name;
  std::vector<SSeen> seen;
};
}  // namespace

// The panel's tracking report leaves its own canvas for the canvas its root names as group,
// under the panel's message class.
TEST_F(BasePanelTest, UIMessagesReachTheCanvasOfTheRootsGroup) {
  CTrackCanvas target("effect canvas"), other("other canvas");
  ASSERT_TRUE(ShowCanvas(&target, C2iVector(20, 20), C2iVector(200, 100)));
  ASSERT_TRUE(ShowCanvas(&other, C2iVector(240, 20), C2iVector(200, 100)));
  ASSERT_TRUE(ShowCanvas(canvas, C2iVector(20, 140), C2iVector(500, 400)));
  panel = new CPresetPanel;
  EXPECT_EQ(kErrNone, panel->SendUIMessage(1));  // not set up: no root to raise it from
  panel->SetMessageParms("effect canvas", "effect");
  root = BuildTree();
  root->SetClass("panel class");
  root->SetGroup("effect canvas");  // as the owner names the canvas that takes the panel's messages
  ASSERT_EQ(kErrNone, panel->Setup(root, 0, 0));
  // Argument 1 sends a tracking message and 0 an end-track message, in the order seen below.
  EXPECT_EQ(kErrHandled, panel->SendUIMessage(1));
  EXPECT_EQ(kErrHandled, panel->SendUIMessage(0));
  ASSERT_EQ(2u, target.seen.size());
  EXPECT_EQ(zCUIMsg::kTracking, target.seen[0].type);
  EXPECT_EQ(zCUIMsg::kEndTrack, target.seen[1].type);
  for (const CTrackCanvas::SSeen& m : target.seen) {
    // The name is the root's, "panel"; the class comes from the panel's message parameters, not
    // the root's "panel class".
    EXPECT_EQ("panel", m.name);
    EXPECT_EQ("effect", m.cls);
    EXPECT_EQ("effect canvas", m.group);
  }
  EXPECT_TRUE(other.seen.empty());
  // Deleted while target and other still exist, and cleared so TearDown does not delete it again.
  delete panel;
  panel = nullptr;
}

TEST_F(BasePanelTest, MessageNamesAreBounded) {
  panel = new CPresetPanel;
  const std::string longName(200, 'g');
  EXPECT_EQ(kErrNone, panel->SetMessageParms(longName.c_str(), "effect"));
  // Of 200 characters, 63 are kept.
  EXPECT_EQ(std::string(63, 'g'), panel->MsgGroup());
  EXPECT_STREQ("effect", panel->MsgClass());
}

// The options menu, built from the text table of a resource file and opened from "panel options".
class BasePanelMenuTest : public MenuFolderTest {
 protected:
  void SetUp() override {
    MenuFolderTest::SetUp();
    // The panel's messages need the message system, created after the menu folder and disposed
    // before it.
    ASSERT_EQ(zCUIMsgSys::Create(), kErrNone);
  }
  void TearDown() override {
    zCUIMsgSys::Dispose();
    MenuFolderTest::TearDown();
  }
};

TEST_F(BasePanelMenuTest, TheOptionsButtonOpensTheMenu) {
  CSharedMenuFile file(folder);
  ASSERT_TRUE(file.Make({{"options menu", {"Options", "Preset one", "Preset two"}}}));
  zCPopUpMenu2 keeper;  // holds the shared file open: the panel's texts come from it too
  CResourceEnv* env = zCPopUpMenu2::ResEnv();
  ASSERT_TRUE(env);
  CPresetPanel panel;
  panel.SetMessageParms("effect canvas", "effect");
  ASSERT_EQ(kErrNone, panel.Setup(CPanelTreeBuilder().Build(parent), 0, 0));
  // An unknown table gives no menu, yet the call answers kErrNone.
  EXPECT_EQ(kErrNone, panel.SetupOptionsMenu(env, "no such table"));
  EXPECT_EQ(nullptr, panel.OptionsMenu());
  // With no table name the panel still finds the only table in the file, "options menu".
  EXPECT_EQ(kErrNone, panel.SetupOptionsMenu(env, nullptr));
  zCPopUpMenu2* menu = panel.OptionsMenu();
  ASSERT_NE(nullptr, menu);
  ASSERT_NE(nullptr, menu->Menu());
  // No entry starts checked.
  for (unsigned long i = 0; i < menu->Entries(); ++i) EXPECT_FALSE(menu->IsChecked(i)) << i;
  EXPECT_FALSE(menu->Menu()->Visible());
  zCUIMsg press(zCUIMsg::kSelected, "panel options", "effect", "effect canvas", zCUIMsg::kNoFlags);
  // Pressing the options element shows the menu.
  EXPECT_EQ(kErrNone, panel.ProcessMessage(&press));
  EXPECT_TRUE(menu->Menu()->Visible());
}

}  // namespace
