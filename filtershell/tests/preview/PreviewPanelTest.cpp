// The preview panel on a real canvas: set up from its resources, its layout after the document,
// the options menu's choices, its panel-state words and states, and zoom and pan through the
// panel with scripted input.
#include "filtershell/preview/zCPSPreview.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/application/canvas/CanvasFixture.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"
#include "filtershell/tests/support/PreviewPanelFixture.h"
#include "filtershell/preview/zCProgressivePreview.h"
#include "uicore/menus/PopUpMenu2.h"
#include "uicore/tests/support/ScriptedInput.h"
#include "testsupport/Keystroke.h"

namespace {

// A character typed on the preview element.
CPlatformData CharEvent(char c) {
  CPlatformData key(nullptr, WM_CHAR, (WPARAM)c, 0, 0);
  key.SetMessage0((uintptr_t)(unsigned char)c);
  return key;
}

zCUIMsg MenuChoice(long entry) {
  zCUIMsg msg(zCUIMsg::kEndTrack, "panel options", "pspreview", "pscanvas", zCUIMsg::kNoFlags);
  msg.SetPar4(entry);
  return msg;
}

TEST_F(PreviewPanelFixture, SetupFindsItsPartsAndLaysOutAfterTheDocument) {
  ASSERT_EQ(kErrNone, SetUpPanel(zCPSPreviewLook::kFullSize));
  ASSERT_NE(nullptr, panel->Preview());
  ASSERT_NE(nullptr, panel->PreviewTools());
  ASSERT_NE(nullptr, panel->ZoomText());
  EXPECT_STREQ("pscanvas", panel->PreviewTools()->Group());
  EXPECT_STREQ("pspreview", panel->MsgClass());
  EXPECT_STREQ("Preview", panel->PanelTitle()->TxString());
  EXPECT_EQ(panel->DstPreview(), panel->Preview()->Image());
  EXPECT_EQ(reinterpret_cast<intptr_t>(panel), panel->Preview()->UserData(CExObject::kUserData0));
  ASSERT_NE(nullptr, panel->OptionsMenu());
  EXPECT_EQ(11ul, panel->OptionsMenu()->Entries());
  EXPECT_EQ(zCPSPreviewLook::kBlack, panel->TransparentMode());  // the document has no transparency
  EXPECT_EQ(zCUIPanel::kNormal, panel->State());
  EXPECT_TRUE(panel->IgnoreAsFront());
  // A 160 x 80 filter area stays at its size, centred in the largest view; the panel keeps the
  // smallest size.
  const CiRect view = panel->Preview()->Location();
  EXPECT_EQ(160, view.Width());
  EXPECT_EQ(80, view.Height());
  EXPECT_EQ(320, panel->BasePanel()->Location().Width());
  EXPECT_EQ(240, panel->BasePanel()->Location().Height());
  EXPECT_EQ(CiRect(80, 80, 160, 240), view) << "centred in the panel";
  EXPECT_EQ(view.bottom, panel->PreviewTools()->Location().top);
}

// The row is laid out in the base panel but lives in the base content, which may begin lower
// (below a title bar): it still sits right under the view, as wide as the panel.
TEST_F(PreviewPanelFixture, TheToolsRowSitsUnderTheViewWhereverItsParentBegins) {
  contentTop = 24;
  ASSERT_EQ(kErrNone, SetUpPanel(zCPSPreviewLook::kFullSize));
  CElement* tools = panel->PreviewTools();
  ASSERT_NE(nullptr, tools);
  const CiRect row = tools->Translate(tools->LocalLocation(), panel->BasePanel());
  const CiRect base = panel->BasePanel()->LocalLocation();
  EXPECT_EQ(panel->Preview()->Location().bottom, row.top);
  EXPECT_EQ(base.left, row.left);
  EXPECT_EQ(base.right, row.right);
  EXPECT_EQ(base.bottom, row.bottom);
}

TEST_F(PreviewPanelFixture, SetupAnswersForMissingParts) {
  EXPECT_EQ(kErrUnexpectedType, SetUpPanel(zCPSPreviewLook::kFullSize, "preview"));
  delete panel;
  panel = nullptr;
  EXPECT_EQ(kErrUnexpectedStatus, SetUpPanel(zCPSPreviewLook::kFullSize, "base panel"));
}

TEST_F(PreviewPanelFixture, ScaledModeHidesTheZoomToolsAndFillsTheSource) {
  SFakeHost::deliver = true;
  ASSERT_EQ(kErrNone, SetUpPanel(zCPSPreviewLook::kScaled));
  for (const char* name : {"preview zoom in", "preview zoom out", "preview pan"}) {
    CElement* e = nullptr;
    ASSERT_EQ(kErrNone, panel->PreviewTools()->FindByPathName(name, e));
    EXPECT_FALSE(e->Visible()) << name;
  }
  EXPECT_EQ(320, panel->Preview()->Location().Width());
  ASSERT_EQ(kErrNone, panel->UpdateSrcImage(1));
  EXPECT_EQ(320ul, panel->SrcPreview()->Width());
  EXPECT_EQ(240ul, panel->SrcPreview()->Rows());
  ASSERT_EQ(kErrNone, panel->CopySrcToDest());
  EXPECT_EQ(240ul, panel->DstPreview()->Rows());
  EXPECT_EQ(255u, Pixel(panel->DstPreview(), 5, 5).a);  // no transparency: opaque
}

TEST_F(PreviewPanelFixture, OptionsMenuChoosesSizesAndBackdrops) {
  struct SCase {
    long entry;
    unsigned char canRenderImage, option;
    long answer, size, mode;
    long checkedSize;  // the size entry checked, 0 for none
  } cases[] = {
      {2, 0, 0, kErrHandled, 1, zCPSPreviewLook::kBlack, 2},
      {3, 0, 0, kErrHandled, 2, zCPSPreviewLook::kBlack, 3},
      {2, 0, 1, kErrHandled, 3, zCPSPreviewLook::kBlack, 0},  // Option: 800 x 600, nothing checked
      {1, 0, 0, kErrHandled, 0, zCPSPreviewLook::kBlack, 1},
      {4, 0, 0, 0, 0, zCPSPreviewLook::kBlack, 1},
      {5, 0, 0, kErrHandled, 0, zCPSPreviewLook::kBlack, 1},  // without the image entry 5 is black
      {9, 0, 0, kErrHandled, 0, zCPSPreviewLook::kGradient, 1},
      {10, 0, 0, 0, 0, zCPSPreviewLook::kGradient, 1},
      {5, 1, 0, kErrHandled, 0, zCPSPreviewLook::kImage, 1},
      {10, 1, 0, kErrHandled, 0, zCPSPreviewLook::kGradient, 1},
  };
  ASSERT_EQ(kErrNone, SetUpPanel(zCPSPreviewLook::kFullSize));
  zCPopUpMenu2* menu = panel->OptionsMenu();
  ASSERT_NE(nullptr, menu);
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.entry * 100 + c.canRenderImage * 10 + c.option);
    panel->SetCanRenderImage(c.canRenderImage);
    input.option = c.option;
    zCUIMsg msg = MenuChoice(c.entry);
    EXPECT_EQ(c.answer, panel->ProcessMessage(&msg));
    EXPECT_EQ(c.size, panel->PreviewSizeEnum());
    EXPECT_EQ(c.mode, panel->TransparentMode());
    for (long entry = 1; entry <= 3; ++entry) EXPECT_EQ(entry == c.checkedSize, menu->IsChecked(entry) != 0) << entry;
    // The backdrop's check mark follows the same numbering as the choice.
    const long checked = c.canRenderImage ? c.mode + 4 : c.mode + 3;
    EXPECT_TRUE(menu->IsChecked((unsigned long)checked));
  }
  const C2iVector big = zCPSPreviewLook::PreviewSize(2);
  input.option = 0;
  zCUIMsg large = MenuChoice(3);
  panel->ProcessMessage(&large);
  EXPECT_EQ((unsigned long)big.x, panel->MaxWidth());
  EXPECT_EQ((unsigned long)big.y, panel->MaxHeight());
}

TEST_F(PreviewPanelFixture, PanelStateKeepsSizeAndBackdrop) {
  ASSERT_EQ(kErrNone, SetUpPanel(zCPSPreviewLook::kFullSize));
  struct SCase {
    int32_t sizeWord, modeWord;
    long size, mode;
  } cases[] = {{1, 5, 1, 5}, {2, 0, 2, 0}, {3, 6, 0, 6}, {4, 7, 0, 4}, {-1, -3, 0, 4}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.sizeWord);
    zCUIPanel::SPanelStateInfo info;
    ASSERT_EQ(kErrNone, panel->GetPanelStateInfo(info));
    info.words[7] = c.sizeWord;
    info.words[9] = c.modeWord;
    panel->SetPanelStateInfo(info);
    EXPECT_EQ(c.size, panel->PreviewSizeEnum());
    EXPECT_EQ(c.mode, panel->TransparentMode());
    zCUIPanel::SPanelStateInfo back;
    ASSERT_EQ(kErrNone, panel->GetPanelStateInfo(back));
    EXPECT_EQ(c.size, back.words[7]);
    EXPECT_EQ(c.mode, back.words[9]);
  }
}

TEST_F(PreviewPanelFixture, StatesAndFading) {
  ASSERT_EQ(kErrNone, SetUpPanel(zCPSPreviewLook::kFullSize));
  const CiRect normal = panel->BasePanel()->Location();
  panel->SetPanelExpandState(zCUIPanel::kSmall, 0, 0);  // no small state: stays normal
  EXPECT_EQ(zCUIPanel::kNormal, panel->State());
  EXPECT_EQ(normal, panel->BasePanel()->Location());
  panel->SetPanelExpandState(zCUIPanel::kExpanded, 0, 0);
  panel->SetPanelExpandState(zCUIPanel::kSmall, 0, 0);
  EXPECT_EQ(normal, panel->BasePanel()->Location());
  EXPECT_TRUE(panel->BaseContent()->Visible());

  struct SCase {
    long after;
    bool falls;
  } cases[] = {{200, false}, {201, true}, {300, true}, {301, false}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.after);
    panel->SetPanelExpandState(zCUIPanel::kExpanded, 1, 0);
    panel->WakePanel(1000);
    panel->FadePanel(1000 + c.after);
    EXPECT_EQ(c.falls ? zCUIPanel::kNormal : zCUIPanel::kExpanded, panel->State());
  }
}

// A 3000 x 2000 document in a full-size view.
class PreviewZoomPanel : public PreviewPanelFixture {
 protected:
  void SetUp() override {
    PreviewPanelFixture::SetUp();
    host.record.imageSize = HostPoint16{2000, 3000};
    host.record.filterRect = HostRect16{0, 0, 2000, 3000};
    ASSERT_EQ(kErrNone, SetUpPanel(zCPSPreviewLook::kFullSize));
    ASSERT_EQ(kErrNone, panel->UpdateSrcImage(0));
    ASSERT_EQ(kErrNone, panel->CopySrcToDest());
  }
  long Key(char c) {
    CPlatformData key = CharEvent(c);
    CElement* target = nullptr;
    return zCPSPreview::PreviewKey(panel->Preview(), target, key);
  }
};

TEST_F(PreviewZoomPanel, InitialZoomKeysAndText) {
  EXPECT_EQ(640, panel->Preview()->Location().Width());
  EXPECT_EQ(480, panel->Preview()->Location().Height());
  ASSERT_EQ(kErrNone, panel->CalcInitialZoom());
  EXPECT_EQ(-4, panel->ZoomLevel());  // 1/5
  EXPECT_STREQ("20", panel->ZoomText()->TxString());
  EXPECT_FALSE(panel->Panned());

  struct SCase {
    char key;
    unsigned char option;
    long level;
    const char* text;
  } steps[] = {{'+', 0, -3, "25"}, {'=', 0, -2, "33.33"}, {'-', 0, -3, "25"}, {'_', 0, -4, "20"},
               {'+', 1, -5, "16.67"}};
  for (const SCase& s : steps) {
    SCOPED_TRACE(s.key);
    input.option = s.option;
    Key(s.key);
    EXPECT_EQ(s.level, panel->ZoomLevel());
    EXPECT_STREQ(s.text, panel->ZoomText()->TxString());
  }
  input.option = 0;
  panel->DoZoom(8, nullptr);
  EXPECT_EQ(kErrNone, Key('+'));  // the largest step level
  EXPECT_EQ(8, panel->ZoomLevel());
  panel->DoZoom(-12, nullptr);
  EXPECT_EQ(kErrNone, Key('-'));
  EXPECT_EQ(-12, panel->ZoomLevel());
  panel->DoZoom(40, nullptr);  // beyond the table: its last entry
  EXPECT_EQ(13, panel->ZoomLevel());

  EXPECT_EQ(zCPSPreview::kClickPan, panel->ClickMode());
  const zCPSPreview::EButtonMode cycle[] = {zCPSPreview::kClickCustom, zCPSPreview::kClickZoomIn,
                                            zCPSPreview::kClickZoomOut, zCPSPreview::kClickPan};
  for (zCPSPreview::EButtonMode m : cycle) {
    Key('.');
    EXPECT_EQ(m, panel->ClickMode());
  }
  EXPECT_EQ(kErrNone, Key('a'));
}

// Whole keystrokes on the canvas's window: Insert and Delete make no character and change nothing
// (their key-down codes equal '-' and '.'); '-' and '.' zoom out and change the click mode once.
TEST_F(PreviewZoomPanel, InsertAndDeleteAreNoZoomOrClickModeKeys) {
  ShowCanvas();
  for (CElement* e = panel->Preview(); e; e = e->Parent()) e->SetWanted(kWantsKey, 1);
  ASSERT_EQ(0, panel->CalcInitialZoom());
  ASSERT_EQ(-4, panel->ZoomLevel());
  CKeystroke keys(canvas->DestWindow(), [this] { Pump(); });
  struct {
    const char* what;
    WPARAM key;
    int characters;
    long level;
    zCPSPreview::EButtonMode mode;
  } const cases[] = {
      {"Insert", VK_INSERT, 0, -4, zCPSPreview::kClickPan},
      {"Delete", VK_DELETE, 0, -4, zCPSPreview::kClickPan},
      {"minus", VK_OEM_MINUS, 1, -5, zCPSPreview::kClickPan},
      {"point", VK_OEM_PERIOD, 1, -5, zCPSPreview::kClickCustom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.characters, keys.Type(c.key));
    EXPECT_EQ(c.level, panel->ZoomLevel());
    EXPECT_EQ(c.mode, panel->ClickMode());
  }
}

TEST_F(PreviewZoomPanel, PanIsKeptInsideTheImage) {
  panel->DoZoom(0, nullptr);  // 100 %: 3000 x 2000 in 640 x 480
  ASSERT_TRUE(panel->Panned());
  const C2iVector start = panel->PanOffset();
  EXPECT_EQ(C2iVector(1500 - 320, 1000 - 240), start);  // centred
  const C2iVector anchor(300, 300);
  input.steps = {{C2iVector(310, 305), 17}, {C2iVector(290, 300), 17}};
  ASSERT_EQ(kErrNone, panel->DoPan(anchor));
  EXPECT_EQ(C2iVector(start.x - 10 + 10, start.y - 5), panel->PanOffset());
  EXPECT_EQ(anchor, input.pointer) << "the pointer is held at the anchor";

  input.next = 0;
  input.steps = {{C2iVector(300 + 5000, 300 + 5000), 17}};  // far to the right and down
  panel->DoPan(anchor);
  EXPECT_EQ(C2iVector(0, 0), panel->PanOffset());
  input.next = 0;
  input.steps = {{C2iVector(300 - 9000, 300 - 9000), 17}};
  panel->DoPan(anchor);
  EXPECT_EQ(C2iVector(3000 - 640, 2000 - 480), panel->PanOffset());

  panel->DoZoom(-4, nullptr);  // fits: no pan at all
  EXPECT_FALSE(panel->Panned());
  input.next = 0;
  panel->DoPan(anchor);
  EXPECT_EQ(C2iVector(0, 0), panel->PanOffset());
  EXPECT_EQ(0u, input.next) << "a fitting image does not pan";
}

// The whole road on the virtual display: the document read into the preview, an effect's step
// shown, then zoomed in by key and panned by a scripted drag; the view shows the effect's pixels.
TEST_F(PreviewPanelFixture, ShowsTheEffectsOutputZoomedAndPanned) {
  SFakeHost::deliver = true;
  ShowCanvas();
  ASSERT_EQ(kErrNone, SetUpPanel(zCPSPreviewLook::kFullSize));
  ASSERT_EQ(kErrNone, panel->UpdateSrcImage(1));
  ASSERT_EQ(kErrNone, panel->CopySrcToDest());
  CInvertEffect effect;
  effect.SetFlags(zCPSEffect::kPreviewDirty);
  zCProgressivePreview engine;
  engine.SetEffect(&effect);
  engine.SetImages(panel->DstPreview(), panel->SrcPreview());
  ASSERT_EQ(kErrNone, engine.PreviewHeartbeat(1, 0, 0));
  Pump();
  // On the window: the effect's inverted document pixel, opaque over the black backdrop (the
  // compositing of an opaque pixel may round a channel down by one).
  for (long x : {0l, 7l, 159l}) {
    SCOPED_TRACE(x);
    const SPixel p = Pixel(panel->DstPreview(), (unsigned long)x, 3);
    EXPECT_EQ(255u - SFakeHost::Pattern(20 + x, 13, 0), p.r);
    const unsigned long screen = ScreenPixel(panel->Preview(), x, 3);
    const unsigned channels[][2] = {{p.r, (unsigned)(screen >> 16) & 0xFF}, {p.g, (unsigned)(screen >> 8) & 0xFF},
                                    {p.b, (unsigned)screen & 0xFF}};
    for (const auto& c : channels) EXPECT_LE((int)c[0] - (int)c[1], 1) << c[0] << " shown as " << c[1];
    for (const auto& c : channels) EXPECT_GE((int)c[0] - (int)c[1], 0) << c[0] << " shown as " << c[1];
  }

  CImage* dest = panel->DstPreview();
  ASSERT_EQ(160ul, dest->Width());
  CPlatformData plus = CharEvent('+');
  CElement* target = nullptr;
  for (int i = 0; i < 2; ++i) zCPSPreview::PreviewKey(panel->Preview(), target, plus);
  EXPECT_EQ(panel->Preview(), target);
  EXPECT_EQ(2, panel->ZoomLevel());  // 300 %: 480 x 240 in a 160 x 80 view
  ASSERT_TRUE(panel->Panned());
  input.steps = {{C2iVector(90, 95), 17}};  // dragged 10 left and 5 up: the view moves right and down
  const C2iVector before = panel->PanOffset();
  panel->DoPan(C2iVector(100, 100));
  EXPECT_EQ(C2iVector(before.x + 10, before.y + 5), panel->PanOffset());
  Pump();

  const CiRect view = panel->Preview()->LocalLocation();
  CImage shown(CImCreation(platform->SpoolEnv(), (unsigned long)view.Width(), (unsigned long)view.Height()), CImParms());
  ASSERT_EQ(kErrNone, panel->RenderZoomPan(&shown, dest));
  const C2iVector at = panel->PanOffset();
  // The view's top-left pixel is the effect's inverted pixel at the pan offset.
  const unsigned char expected =
      (unsigned char)(255 - SFakeHost::Pattern(20 + at.x, 10 + at.y, 0));  // red; the filter area starts at (20, 10)
  EXPECT_EQ(expected, Pixel(&shown, 0, 0).r);
  EXPECT_EQ(expected, Pixel(&shown, 2, 2).r) << "3 view pixels per image pixel";
}

}  // namespace

namespace {

// A canvas named as the filter canvas that writes down the tracking messages it receives.
class CTrackingCanvas : public zCUICanvas {
 public:
  CTrackingCanvas() : zCUICanvas(zCUIMsgSys::MsgSys(), CCanvas::kStylePopup) {}
  const char* CanvasName() const override { return "pscanvas"; }
  long DispatchTracking(zCUIMsg* msg, unsigned char) override { return Note(msg); }
  long DispatchEndTrack(zCUIMsg* msg, unsigned char) override { return Note(msg); }
  long Note(zCUIMsg* msg) {
    seen.push_back(*msg);
    return 0;
  }
  std::vector<zCUIMsg> seen;
};

class PreviewCustomPanel : public PreviewPanelFixture {
 protected:
  zCUICanvas* NewCanvas() override { return new CTrackingCanvas; }
};

// Custom tracking reports the pointer's place in the view from -1 to 1, kept inside the view.
TEST_F(PreviewCustomPanel, CustomTrackingNormalisesThePointer) {
  ShowCanvas();
  ASSERT_EQ(kErrNone, SetUpPanel(zCPSPreviewLook::kScaled));
  CImElement* image = panel->Preview();
  const CiRect a = image->LocalToCorvixDesktop(image->LocalLocation());  // 320 x 240
  const C2iVector centre((a.left + a.right) / 2, (a.top + a.bottom) / 2);
  const C2iVector p(centre.x, centre.y);
  input.pointer = p;
  input.steps = {{C2iVector(p.x + 80, p.y - 60), 17}, {C2iVector(p.x + 80, p.y - 60), 17},
                 {C2iVector(p.x + 2000, p.y), 17}};
  ASSERT_EQ(kErrNone, panel->DoCustom(p));
  const std::vector<zCUIMsg>& seen = static_cast<CTrackingCanvas*>(canvas)->seen;
  ASSERT_EQ(4u, seen.size());  // the press, two moves (one reading did not move), the release
  EXPECT_EQ(zCUIMsg::kTracking, seen[0].MsgType());
  EXPECT_EQ(0.0f, seen[0].RealXY().x);
  EXPECT_EQ(0.5f, seen[1].RealXY().x);
  EXPECT_EQ(-0.5f, seen[1].RealXY().y);
  EXPECT_EQ(p, seen[1].XY1());
  EXPECT_EQ(1.0f, seen[2].RealXY().x);  // kept inside the view
  EXPECT_EQ(zCUIMsg::kEndTrack, seen[3].MsgType());
  EXPECT_EQ(1.0f, seen[3].RealXY().x);
  EXPECT_EQ(C2iVector(a.right, p.y), seen[3].XY0());  // the last move went back down by 60
  EXPECT_EQ(p, input.pointer) << "the pointer goes back to the press";

  // Only the scaled preview tracks.
  panel->SetPreviewMode(zCPSPreviewLook::kFullSize);
  input.next = 0;
  EXPECT_EQ(kErrNone, panel->DoCustom(p));
  EXPECT_EQ(4u, seen.size());
}

}  // namespace
