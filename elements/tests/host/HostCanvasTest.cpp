// The host canvas with real windows: a tree from a resource file on the screen, a posted click,
// the window's pixels against an offscreen render, repaint nesting, the error quiet time and the
// "hoca" record.
#include <string>

#include "core/runtime/code/Fragment.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElRegistry.h"
#include "elements/tests/TestRecords.h"
#include "elements/tests/host/HostTestSupport.h"
#include "testsupport/TempFolder.h"

namespace {

// The canvas platform with a code-fragment system and an application folder of the test's own.
class CHostTestPlatform : public CCanvasTestPlatform {
 public:
  // The platform deletes whatever fragment system it holds when it is destroyed.
  ~CHostTestPlatform() override {
    delete fragmentSys;
    fragmentSys = nullptr;
  }
  void SetFragmentSys(CFragmentSys* system) { fragmentSys = system; }
  // Application-relative paths resolve against folder, so the fragment search path finds the
  // fragment copied into the test's own folder.
  long ResolveApplRelative(char* const path, CFileSp& out) override {
    return CFileSp::ResolveRelativeTo(folder.c_str(), path, out);
  }
  std::string folder;
};

class HostCanvasTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // The fixture's platform is replaced before anything else is made, so every later canvas and
    // path lookup goes through this one.
    delete platform;
    host = new CHostTestPlatform;
    platform = host;
    ASSERT_TRUE(platform->IsValid());
    ASSERT_EQ(kErrNone, CCorvixUI::Initialize());
    env = OpenTestRecords();
    // Once listed in envs, the records file is closed by the fixture's TearDown.
    envs.push_back(env);
    ASSERT_TRUE(env->IsValid());
    ASSERT_TRUE(CopyTestFragment(code.Path()));
    host->folder = code.Path();
    CFragmentSys* system = new CFragmentSys;
    host->SetFragmentSys(system);
    // The search path comes from the text resource "path" of the open records file.
    ASSERT_EQ(kErrNone, system->SetSearchPath(*env, "path"));
  }
  void TearDown() override {
    delete canvas;
    // Pumping after the delete lets the messages left by the closed window be handled before the
    // UI is terminated.
    Pump();

    CCorvixUI::Terminate();
    // The search path text lives in the records file, which the fixture closes.
    host->SetFragmentSys(nullptr);
    HostFixture::TearDown();
  }

  CHostTestPlatform* host = nullptr;
  CResourceEnv* env = nullptr;
  CTestFolder code;
  CHoCanvas* canvas = nullptr;
};

TEST_F(HostCanvasTest, ATreeFromResourcesIsShownAndAClickReachesItsElement) {
  ASSERT_EQ(kErrNone, CHoCanvas::CreateFromRes(canvas, *env, 400));
  ASSERT_TRUE(canvas->Visible());
  Pump();
  CElement* left = nullptr;
  CElement* right = nullptr;
  ASSERT_EQ(kErrNone, canvas->HoElement()->FindByPathName("left", left));
  ASSERT_EQ(kErrNone, canvas->HoElement()->FindByPathName("right", right));

  // The window shows what an offscreen render of the same canvas gives.
  const std::vector<unsigned long> shown = ReadPixels(canvas->DestWindow(), canvas->Local());
  CImage* offscreen = NewImage(100, 80);
  canvas->HoElement()->SetMustRender(1);
  ASSERT_EQ(kErrNone, canvas->RasterizeOnto(offscreen));
  std::vector<unsigned long> rendered = Pixels(offscreen);
  // Only the render has its top byte cleared, so the two images are compared on the low 24 bits
  // alone.
  for (unsigned long& p : rendered) p &= 0x00FFFFFFul;
  ASSERT_EQ(rendered.size(), shown.size());
  EXPECT_TRUE(rendered == shown);
  // Rows are 100 pixels wide, so index 25 * 100 + 30 is x 30 on row 25, in the same column as the
  // left click below; x 75 matches the right click.
  EXPECT_EQ(0xFF0000ul, shown[25 * 100 + 30]);
  EXPECT_EQ(0x0000FFul, shown[25 * 100 + 75]);
  EXPECT_EQ(0x202020ul, shown[70 * 100 + 50]);
  delete offscreen;

  // A posted click travels through the window's message queue, so Pump must run before the press
  // recorded in UserData3 is checked.
  PostMessageA(canvas->DestWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 20));
  Pump();
  EXPECT_EQ(1, left->UserData3());
  EXPECT_EQ(0, right->UserData3());
  PostMessageA(canvas->DestWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(75, 20));
  Pump();
  EXPECT_EQ(1, right->UserData3());
}

TEST_F(HostCanvasTest, EventsReachTheTreeOnlyWhenTheRootWantsThem) {
  const CImVector background(0xFF000000ul);
  canvas = new CTestHoCanvas(CiRect(50, 50, 90, 110), nullptr, 1, &background);
  ASSERT_TRUE(canvas->IsValid());
  Pump();
  CPlatformData event(canvas->DestWindow(), WM_LBUTTONDOWN, 0, 0, 0);
  // The point 60, 60 lies inside the canvas destination 50, 50, 90, 110.
  event.SetPointerLoc(C2iVector(60, 60));
  canvas->HoElement()->SetHitOnButton(1);
  // While the root takes presses, the canvas answers kErrHandled and the event then names the
  // canvas as its host.
  EXPECT_EQ(kErrHandled, canvas->HandleButtonDown(&event));
  EXPECT_EQ(canvas, CHoCanvas::GetHost(&event));
  CPlatformData ignored(canvas->DestWindow(), WM_LBUTTONDOWN, 0, 0, 0);
  canvas->HoElement()->SetWanted(kWantsButton, 0);
  // Once the root no longer wants presses, the canvas answers kErrNone and Message4 of the event
  // stays null.
  EXPECT_EQ(kErrNone, canvas->HandleButtonDown(&ignored));
  EXPECT_EQ(nullptr, ignored.Message4());
}

long gPointerCalls = 0;
long CountingPointer(CElement*, CElement*& target, const C2iVector&, CPlatformData&) {
  ++gPointerCalls;
  // Clearing the target and answering 0 leaves the event unclaimed, so only the call count shows
  // that it was offered.
  target = nullptr;
  return 0;
}

TEST_F(HostCanvasTest, PointerEventsAreOfferedButNeverConsumed) {
  const CImVector background(0xFF000000ul);
  canvas = new CTestHoCanvas(CiRect(50, 50, 90, 110), nullptr, 1, &background);
  ASSERT_TRUE(canvas->IsValid());
  Pump();
  CElement* arrow = new CElement(CElemCreate(CiRect(0, 0, 8, 8), 1, 1, 0, "arrow"));
  ASSERT_EQ(kErrNone, canvas->PoElement()->AddDescendent(arrow, 20, 0));
  // Pointer names are looked up among the children of the pointer element, where arrow was just
  // added.
  ASSERT_EQ(kErrNone, canvas->SetCorvixPointerReady("arrow"));
  EXPECT_EQ(kErrUnexpectedType, canvas->SetCorvixPointerBusy("nothing"));  // no such child
  EXPECT_EQ(nullptr, canvas->CorvixPointerBusy());
  canvas->HoElement()->SetWanted(kWantsPointer, 1);
  canvas->HoElement()->SetPointerProcedure(CountingPointer);
  gPointerCalls = 0;
  // Another canvas showed its pointer for this event already: this one shows none.
  CPlatformData event(canvas->DestWindow(), WM_MOUSEMOVE, 0, 0, 0);
  event.SetPointerLoc(C2iVector(70, 60));
  // An event marked as already handled is still offered to the tree, but the canvas sets no
  // pointer of its own for it.
  CAppl::SetPointerHandled(event);
  EXPECT_EQ(kErrNone, canvas->HandlePointer(&event));
  EXPECT_EQ(1, gPointerCalls);
  EXPECT_EQ(nullptr, canvas->CorvixPointer());
  // Outside the canvas nothing is offered.
  CPlatformData outside(canvas->DestWindow(), WM_MOUSEMOVE, 0, 0, 0);
  outside.SetPointerLoc(C2iVector(500, 500));
  // A move at 500, 500, outside the destination, reaches no procedure, so the count stays at 1.
  EXPECT_EQ(kErrNone, canvas->HandlePointer(&outside));
  EXPECT_EQ(1, gPointerCalls);
}

// A render procedure that asks for a repaint of its canvas while one runs.
CHoCanvas* gNesting = nullptr;
long NestingRender(CElement*, unsigned long, CImage*) {
  if (gNesting) gNesting->Repaint(nullptr);
  return 0;
}

long FailingRender(CElement*, unsigned long, CImage*) { return kErrOutOfMemory; }

TEST_F(HostCanvasTest, NestedRepaintsAreRefusedAndFailuresAreToldAfterAQuietTime) {
  const CImVector background(0xFF000000ul);
  CElemCreate create(CiRect(0, 0, 40, 60), 1, 1, 1);
  CTestHoCanvas* testCanvas = new CTestHoCanvas(CiRect(50, 50, 90, 110), &create, 1, &background);
  canvas = testCanvas;
  Pump();
  boxes().clear();
  gNesting = canvas;
  canvas->HoElement()->SetRenderProcedure(NestingRender);
  canvas->HoElement()->SetMustRender(1);
  // The outer repaint answers 1; the nested Repaint from the render procedure is refused, and the
  // refusal shows as a box whose text contains "nesting".
  EXPECT_EQ(1, canvas->Repaint(nullptr));
  gNesting = nullptr;
  ASSERT_FALSE(boxes().empty());
  EXPECT_NE(std::string::npos, boxes()[0].find("nesting"));

  canvas->HoElement()->SetRenderProcedure(FailingRender);
  struct Step {
    unsigned long clock;
    size_t boxes;  // boxes shown after the failing repaint at that time
  } steps[] = {{5000, 1}, {5060, 1}, {5200, 1}, {5380, 2}};
  boxes().clear();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.clock);
    testCanvas->clock = s.clock;
    // The must-render flag is set before each repaint so that the failing render procedure is
    // called every time.
    canvas->HoElement()->SetMustRender(1);
    canvas->Repaint(nullptr);
    EXPECT_EQ(s.boxes, boxes().size());
    EXPECT_EQ(s.clock, canvas->ErrLastTime());
  }
}

TEST_F(HostCanvasTest, HocaRecordsAreOptionalButMustBeWhole) {
  CHoCanvas* plain = nullptr;
  EXPECT_EQ(kErrNone, CHoCanvas::CreateFromRes(plain, *env, 400));
  ASSERT_NE(nullptr, plain);
  EXPECT_EQ(2ul, plain->HoElement()->Layers());
  delete plain;
  // Each failure below writes nullptr into the out pointer, even though it still held the canvas
  // deleted above.
  EXPECT_EQ(kErrNotFound, CHoCanvas::CreateFromRes(plain, *env, 999));
  EXPECT_EQ(nullptr, plain);
  // Record 410 is refused as kErrInvalidFormat, while the name "canvas411", like the id 999, is
  // not found.
  EXPECT_EQ(kErrInvalidFormat, CHoCanvas::CreateFromRes(plain, *env, 410));
  EXPECT_EQ(nullptr, plain);
  EXPECT_EQ(kErrNotFound, CHoCanvas::CreateFromRes(plain, *env, "canvas411"));
  EXPECT_EQ(nullptr, plain);
}

}  // namespace
