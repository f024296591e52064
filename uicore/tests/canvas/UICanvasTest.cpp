#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/imaging/Image.h"
#include "core/runtime/resources/ResImage.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElSystem.h"
#include "elements/element/RenderEntries.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/canvas/UIHoElement.h"
#include "uicore/tests/support/UICanvasFixture.h"

namespace {

// A dialog canvas that records what reaches its dispatch slots.
class CRecordingCanvas : public zCUICanvas {
 public:
  explicit CRecordingCanvas(const char* name) : zCUICanvas(zCUIMsgSys::MsgSys(), kStylePopup), name(name) {}
  const char* CanvasName() const override { return name; }
  long DispatchSelected(zCUIMsg* msg, unsigned char gate) override {
    selected.push_back(msg->IDName());
    treeAtSelect = HoElement()->Descendency() ? HoElement()->Descendency()->Used() : 0;
    return zCUICanvas::DispatchSelected(msg, gate);
  }
  long DispatchEndTrack(zCUIMsg* msg, unsigned char) override {
    endTracks.push_back(msg->Par4());
    return endTrackAnswer;
  }
  using CHoCanvas::PoRender;
  unsigned long Now() const override { return clock; }

  unsigned long clock = 1000;
  const char* name;
  std::vector<std::string> selected;
  std::vector<intptr_t> endTracks;
  unsigned long treeAtSelect = 0;
  long endTrackAnswer = 0;
};

class UICanvasTest : public UICanvasFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UICanvasFixture::SetUp());
  }
  void TearDown() override {
    for (auto* c : canvases) delete c;
    canvases.clear();
    UICanvasFixture::TearDown();
  }
  CRecordingCanvas* NewCanvas(const char* name) {
    CRecordingCanvas* c = new CRecordingCanvas(name);
    EXPECT_TRUE(ShowCanvas(c, C2iVector(20, 20), C2iVector(320, 240)));
    canvases.push_back(c);
    return c;
  }
  static CElement* AddElement(zCUICanvas* c, const char* name, const CiRect& where) {
    CElement* e = new CElement(CElemCreate(where, 1, 1, 0, name, "", c->CanvasName()));
    EXPECT_EQ(kErrNone, c->HoElement()->AddDescendent(e, 10, 0));
    return e;
  }
  static unsigned long TreeSize(zCUICanvas* c) {
    return c->HoElement()->Descendency() ? c->HoElement()->Descendency()->Used() : 0;
  }
  std::vector<zCUICanvas*> canvases;
};

TEST_F(UICanvasTest, StartAndStopAreCounted) {
  ASSERT_EQ(kErrNone, zCUICanvas::Initialize());  // the fixture started once
  EXPECT_EQ(2ul, zCUICanvas::InitCount());
  EXPECT_EQ(kErrNone, zCUICanvas::Terminate());
  EXPECT_NE(nullptr, zCUIMsgSys::MsgSys());
  EXPECT_EQ(kErrNone, zCUICanvas::Terminate());
  EXPECT_EQ(nullptr, zCUIMsgSys::MsgSys());
  EXPECT_EQ(kErrNone, zCUICanvas::Terminate());  // not started: nothing to do
  ASSERT_EQ(kErrNone, zCUICanvas::Initialize());  // for the fixture's own Terminate
}

TEST_F(UICanvasTest, MessagesReachOnlyTheCanvasOfTheirGroup) {
  CRecordingCanvas* a = NewCanvas("Alpha");
  CRecordingCanvas* b = NewCanvas("Beta");
  zCUIMsg msg(zCUIMsg::kEndTrack, "menu", "", "Beta", zCUIMsg::kToEveryCanvas);
  msg.SetPar4(7);
  b->endTrackAnswer = 26;
  EXPECT_EQ(kErrHandled, zCUIMsgSys::MsgSys()->Send(&msg));
  EXPECT_TRUE(a->endTracks.empty());
  ASSERT_EQ(1u, b->endTracks.size());
  EXPECT_EQ(7, b->endTracks[0]);

  // A hidden canvas takes nothing; an unknown type goes to the root's custom handling (0 here).
  b->Hide();
  EXPECT_EQ(kErrNone, b->Dispatch(&msg));
  b->Show(1);
  zCUIMsg odd(static_cast<zCUIMsg::EUIMsgType>(7), "x", "", "Beta", zCUIMsg::kNoFlags);
  EXPECT_EQ(kErrNone, b->Dispatch(&odd));
  EXPECT_EQ(1u, b->endTracks.size());
}

TEST_F(UICanvasTest, NotificationsGoToTheOwnCanvasOrToEveryCanvas) {
  CRecordingCanvas* a = NewCanvas("Alpha");
  CRecordingCanvas* b = NewCanvas("Beta");
  CElement* e = AddElement(a, "button", CiRect(10, 10, 30, 60));
  e->SetGroup("Beta");
  zCUIMsg own(zCUIMsg::kEndTrack, e, zCUIMsg::kNoFlags);
  e->Notification(own, e);  // to Alpha only, whose name is not the group
  EXPECT_TRUE(a->endTracks.empty());
  EXPECT_TRUE(b->endTracks.empty());
  zCUIMsg every(zCUIMsg::kEndTrack, e, zCUIMsg::kToEveryCanvas);
  e->Notification(every, e);
  EXPECT_EQ(1u, b->endTracks.size());
}

TEST_F(UICanvasTest, OKAndCancelCloseTheCanvasAfterTheRaisingProcedureReturned) {
  for (const char* name : {"OK", "Cancel"}) {
    CRecordingCanvas* c = NewCanvas("Dialog");
    CElement* ok = AddElement(c, name, CiRect(10, 10, 30, 60));
    AddElement(c, "other", CiRect(40, 10, 60, 60));
    zCUICanvas::SetLastPointed(ok);
    zCUICanvas::SetLastHilited(ok);
    zCUICanvas::IsItemDoubleClicked(ok);
    zCUIMsg msg(zCUIMsg::kSelected, ok, zCUIMsg::kNoFlags);
    EXPECT_EQ(kErrNone, c->Dispatch(&msg));
    ASSERT_EQ(1u, c->selected.size());
    EXPECT_EQ(2ul, c->treeAtSelect);  // the derived canvas saw it first
    EXPECT_FALSE(c->Visible());
    EXPECT_EQ(2ul, TreeSize(c));  // the sender still lives while its procedure runs
    platform->ProcessASQ();
    EXPECT_EQ(0ul, TreeSize(c));
    EXPECT_EQ(nullptr, zCUICanvas::LastPointed());
    EXPECT_EQ(nullptr, zCUICanvas::LastHilited());
    EXPECT_EQ(nullptr, zCUICanvas::LastHit());
  }
}

// A tear-down queued by a canvas that is deleted before the queue runs finds nothing: the
// message system and the pointer statics let go of the deleted canvas, and a new canvas made at
// the very same address (as the heap may well place it) keeps its elements.
TEST_F(UICanvasTest, ATearDownQueuedForADeletedCanvasDoesNothing) {
  CRecordingCanvas* c = NewCanvas("Dialog");
  CElement* ok = AddElement(c, "OK", CiRect(10, 10, 30, 60));
  zCUICanvas::SetLastPointed(ok);
  zCUICanvas::SetLastHilited(ok);
  zCUIMsg msg(zCUIMsg::kSelected, ok, zCUIMsg::kNoFlags);
  EXPECT_EQ(kErrNone, c->Dispatch(&msg));  // queues the tear-down
  void* place = c;
  c->~CRecordingCanvas();  // deleted; its memory is kept for the next canvas
  canvases.clear();
  EXPECT_EQ(nullptr, zCUIMsgSys::MsgSys()->IdToEntry(reinterpret_cast<intptr_t>(place)));
  EXPECT_EQ(nullptr, zCUICanvas::LastPointed());
  EXPECT_EQ(nullptr, zCUICanvas::LastHilited());

  std::memset(place, 0, sizeof(CRecordingCanvas));  // as the framework's allocation hands it out
  CRecordingCanvas* next = ::new (place) CRecordingCanvas("Dialog");
  canvases.push_back(next);
  ASSERT_TRUE(ShowCanvas(next, C2iVector(20, 20), C2iVector(320, 240)));
  AddElement(next, "kept", CiRect(10, 10, 30, 60));
  platform->ProcessASQ();
  EXPECT_EQ(1ul, TreeSize(next));
  EXPECT_TRUE(next->selected.empty());
}

TEST_F(UICanvasTest, PressesWhileAnotherCanvasIsModalBeepAndAreTaken) {
  CRecordingCanvas* c = NewCanvas("Dialog");
  CRecordingCanvas* modal = NewCanvas("Modal");
  modal->BeginModal();
  EXPECT_TRUE(c->ModalCheck());
  EXPECT_FALSE(modal->ModalCheck());
  CPlatformData event(c->DestWindow(), WM_LBUTTONDOWN, 0, 0, 0);
  EXPECT_EQ(kErrHandled, c->HandleButtonDown(&event));
  EXPECT_EQ(kErrNone, c->HandleKeyDown(&event));
  modal->EndModal();
  EXPECT_FALSE(c->ModalCheck());
}

TEST_F(UICanvasTest, DoubleClicksNeedTheSameElementWithinTheTime) {
  CRecordingCanvas* c = NewCanvas("Dialog");
  CElement* a = AddElement(c, "a", CiRect(10, 10, 30, 60));
  CElement* b = AddElement(c, "b", CiRect(40, 10, 60, 60));
  EXPECT_FALSE(zCUICanvas::IsItemDoubleClicked(a));
  EXPECT_TRUE(zCUICanvas::IsItemDoubleClicked(a));
  EXPECT_FALSE(zCUICanvas::IsItemDoubleClicked(a));  // a third press starts again
  EXPECT_FALSE(zCUICanvas::IsItemDoubleClicked(b));
  EXPECT_FALSE(zCUICanvas::IsItemDoubleClicked(a));
}

TEST_F(UICanvasTest, FindSetElementProcsReachesNestedElements) {
  CRecordingCanvas* c = NewCanvas("Dialog");
  CElement* group = AddElement(c, "group", CiRect(0, 0, 100, 100));
  CElement* inner = new CElement(CElemCreate(CiRect(5, 5, 20, 20), 1, 1, 0, "inner"));
  ASSERT_EQ(kErrNone, group->AddDescendent(inner, 1, 0));
  ElementButtonProc proc = [](CElement*, CElement*&, const C2iVector&, CPlatformData&) -> long { return 26; };
  CElement* found = nullptr;
  EXPECT_EQ(kErrNone, c->FindGetElementProcs("inner", found, proc, nullptr, nullptr));
  EXPECT_EQ(inner, found);
  EXPECT_EQ(proc, inner->ButtonProcedure());
  EXPECT_NE(kErrNone, c->FindGetElementProcs("missing", found, proc, nullptr, nullptr));
  EXPECT_EQ(nullptr, found);
}

TEST_F(UICanvasTest, APressOnOKThroughTheWindowClosesTheCanvas) {
  CRecordingCanvas* c = NewCanvas("Dialog");
  c->HoElement()->Show(1);
  CElement* ok = AddElement(c, "OK", CiRect(10, 10, 30, 60));
  ok->SetButtonProcedure(zCUICanvas::LocalNotifyButton);
  ok->SetWanted(kWantsButton, 1);
  Pump();
  // The platform's own input: the pointer over the button and a press posted to the window.
  const C2iVector at = ok->LocalToCorvixDesktop(C2iVector(5, 5));
  ASSERT_TRUE(SetCursorPos(at.x, at.y));
  const C2iVector client = c->CorvixDesktopToLocal(at);
  PostMessageA(c->DestWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
  PostMessageA(c->DestWindow(), WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  Pump();
  ASSERT_EQ(1u, c->selected.size());
  EXPECT_EQ("OK", c->selected[0]);
  EXPECT_FALSE(c->Visible());
  platform->ProcessASQ();
  EXPECT_EQ(0ul, TreeSize(c));
}

TEST_F(UICanvasTest, AMissingTileImageLeavesNoTile) {
  CRecordingCanvas* c = NewCanvas("Dialog");
  CResourceEnv* env = Open("tiles.dat");
  EXPECT_NE(kErrNone, c->LoadTileImage(*env, "no such tile"));
  EXPECT_EQ(nullptr, c->Tile());
  EXPECT_EQ(1, c->Erase(nullptr));  // the ordinary erase
}

// Colours of the tile (8 x 8: red on the left half, blue on the right) and of the canvas.
const unsigned long kTileLeft = 0xFF0000, kTileRight = 0x0000FF, kBackground = 0x00FF00, kDot = 0xFF00FF;

unsigned long TileAt(long x) { return ((x % 8) + 8) % 8 < 4 ? kTileLeft : kTileRight; }

// Fills the part of (0, 0, 4, 4) that the target is asked for, in layer 1.
long DotRender(CElement*, unsigned long layer, CImage* target) {
  if (layer != 1) return 0;
  const CiRect dot = CiRect::Intersection(CiRect(0, 0, 4, 4), target->LogicalActiveArea());
  if (dot.Empty()) return 0;
  CElImageState state(target);
  target->SetActiveArea(target->LogicalToActive(dot));
  return target->SetIVs(0xFF000000ul | kDot) ? 0 : 9;
}

class UICanvasTiledTest : public UICanvasTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UICanvasTest::SetUp());
    c = NewCanvas("Tiled");
    c->SetBkColor(CImVector(0xFF000000ul | kBackground));
    CResourceEnv* env = Open("tiles.dat");
    ASSERT_NO_FATAL_FAILURE(PutTile(env));
    ASSERT_EQ(0, c->LoadTileImage(*env, "tile"));
  }
  static void PutTile(CResourceEnv* env) {
    CImResRef ref(1l, 0);
    ref.SetName("tile");
    ASSERT_TRUE(env->AddResEntry(ref));
    CImage image(CImCreation(env, 8, 8));
    ASSERT_TRUE(image.Subscribe(CImParms(0, CImResRef(1l, 0))));
    {
      CImNavigator navigator(&image, nullptr, 1);
      ASSERT_TRUE(navigator.IsValid());
      for (unsigned long y = 0; y < 8; ++y)
        for (unsigned long x = 0; x < 8; ++x) navigator.Row(y)[x].Word = 0xFF000000ul | TileAt((long)x);
    }
    ASSERT_TRUE(image.Update());
  }
  // The window's pixels of a row of the canvas from x0 to x1.
  std::vector<unsigned long> Row(long y, long x0, long x1) {
    GdiFlush();
    return ReadPixels(c->DestWindow(), CiRect(y, x0, y + 1, x1));
  }
  static void ExpectTile(const std::vector<unsigned long>& row, long x0) {
    for (size_t i = 0; i < row.size(); ++i) EXPECT_EQ(TileAt(x0 + (long)i), row[i]) << "x = " << x0 + (long)i;
  }
  CRecordingCanvas* c = nullptr;
};

// An element with a cache of its own is rendered over the root's background: the tile, lined up
// with the tile that the window shows around it.
TEST_F(UICanvasTiledTest, ElementsAreRenderedOverTheTile) {
  ASSERT_NE(nullptr, dynamic_cast<zCUIHoElement*>(c->HoElement())) << "the UI canvas's own root";
  CElement* e = new CElement(CElemCreate(CiRect(30, 13, 70, 63), 1, 1, 1, "cached"));
  e->SetWanted(kWantsRender, 1);
  e->SetRenderProcedure(DotRender);
  ASSERT_EQ(0, c->HoElement()->AddDescendent(e, 10, 0));
  c->HoElement()->SetMustRender(1);
  c->Repaint(nullptr);
  ExpectTile(Row(50, 0, 80), 0);  // across the element and the window around it
  EXPECT_EQ(kDot, Row(31, 14, 15)[0]);
  EXPECT_EQ(TileAt(17), Row(31, 17, 18)[0]);
}

// The pointer's save-under shows the tile where no element lies, as the window does.
TEST_F(UICanvasTiledTest, ThePointerIsCompositedOverTheTile) {
  CElement* pointer = new CElement(CElemCreate(CiRect(0, 0, 12, 12), 1, 1, 0, "arrow"));
  pointer->SetWanted(kWantsRender, 1);
  pointer->SetRenderProcedure(DotRender);
  ASSERT_EQ(0, c->PoElement()->AddDescendent(pointer, 20, 0));
  c->Repaint(nullptr);
  c->PoRender(pointer, C2iVector(101, 40));
  EXPECT_EQ(pointer, c->CorvixPointer());
  EXPECT_EQ(kDot, Row(41, 102, 103)[0]);
  ExpectTile(Row(47, 95, 120), 95);  // through the pointer's area
}

TEST_F(UICanvasTest, ARepaintWithoutMemoryForTheRootsCacheIsTriedWithoutIt) {
  struct Case {
    const char* what;
    unsigned char rootCache;  // the root renders into a cache of its own, else the element does
    long failure;             // of the element's rendering while the root has a cache, or always
    const char* told;         // a part of the text told, or null
  } const cases[] = {
      {"out of memory with the root's cache", 1, kErrOutOfMemory, nullptr},
      {"out of memory without it", 0, kErrOutOfMemory, "not enough memory"},
      {"another failure", 0, kErrInvalidFormat, "unexpected error occurred while updating"},
  };
  CRecordingCanvas* canvas = NewCanvas("Failing");
  CHoElement* root = canvas->HoElement();
  CElement* e = new CElement(CElemCreate(CiRect(10, 10, 50, 50), 1, 1, 0, "failing"));
  e->SetWanted(kWantsRender, 1);
  ASSERT_EQ(0, root->AddDescendent(e, 10, 0));
  static const Case* current = nullptr;
  e->SetRenderProcedure([](CElement* el, unsigned long, CImage*) -> long {
    return !current->rootCache || el->Root()->Blitter() ? current->failure : 0;
  });
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    current = &k;
    canvas->clock += 1000;  // past the error interval of the case before
    if (k.rootCache) root->EnableBlitter(0);
    else e->EnableBlitter(0);
    root->SetMustRender(1);
    boxes().clear();
    EXPECT_EQ(1, canvas->Repaint(nullptr));
    EXPECT_FALSE(root->Blitter());
    ASSERT_EQ(k.told ? 1u : 0u, boxes().size());
    if (k.told) {
      EXPECT_NE(std::string::npos, boxes()[0].find(k.told)) << boxes()[0];
    }
  }
  boxes().clear();
  root->SetMustRender(1);
  canvas->Repaint(nullptr);  // the same failure within the error interval is not told again
  EXPECT_TRUE(boxes().empty());
}

TEST(UICanvasEdgeTest, EdgesFollowThePointerAndKeep256Pixels) {
  const CiRect d(100, 100, 500, 600);  // top, left, bottom, right
  struct Case {
    long edge;
    C2iVector p;
    CiRect expected;
  } const cases[] = {
      {0, C2iVector(50, 60), CiRect(60, 50, 500, 600)},
      {3, C2iVector(700, 650), CiRect(100, 100, 650, 700)},
      {5, C2iVector(590, 300), CiRect(100, 344, 500, 600)},  // left stops 256 from the right
      {7, C2iVector(120, 300), CiRect(100, 100, 500, 356)},  // right stops 256 from the left
      {4, C2iVector(0, 480), CiRect(244, 100, 500, 600)},
      {6, C2iVector(0, 900), CiRect(100, 100, 900, 600)},
      {1, C2iVector(800, 10), CiRect(10, 100, 500, 800)},
      {2, C2iVector(10, 800), CiRect(100, 10, 800, 600)},
      {8, C2iVector(0, 0), d},
      {-1, C2iVector(0, 0), d},
  };
  for (const Case& c : cases) {
    CiRect n = zCUICanvas::EdgeRect(d, c.edge, c.p);
    EXPECT_EQ(c.expected.top, n.top) << c.edge;
    EXPECT_EQ(c.expected.left, n.left) << c.edge;
    EXPECT_EQ(c.expected.bottom, n.bottom) << c.edge;
    EXPECT_EQ(c.expected.right, n.right) << c.edge;
  }
}

TEST(UICanvasTileTest, CellsAreAlignedToTheTileGrid) {
  std::vector<CiRect> cells = zCUICanvas::TileCells(CiRect(5, 7, 25, 30), 10, 10);
  // Rows start at 0, 10, 20 and columns at 0, 10, 20: 3 x 3 cells cut to the area.
  ASSERT_EQ(9u, cells.size());
  EXPECT_EQ(5, cells[0].top);
  EXPECT_EQ(7, cells[0].left);
  EXPECT_EQ(10, cells[0].bottom);
  EXPECT_EQ(10, cells[0].right);
  EXPECT_EQ(20, cells[8].top);
  EXPECT_EQ(20, cells[8].left);
  EXPECT_EQ(25, cells[8].bottom);
  EXPECT_EQ(30, cells[8].right);
  EXPECT_TRUE(zCUICanvas::TileCells(CiRect(0, 0, 10, 10), 0, 10).empty());
  EXPECT_TRUE(zCUICanvas::TileCells(CiRect(0, 0, 10, 10), 10, 0).empty());
  EXPECT_TRUE(zCUICanvas::TileCells(CiRect(0, 0, 0, 10), 10, 10).empty());
}

}  // namespace
