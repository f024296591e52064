// The filter canvas on real windows: set-up from a small resource file, the end of the dialog,
// the key table, undo, recall slots and presets through the canvas.
#include "filtershell/canvas/zCPSCanvas.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "components/zPlatformUtils/ResEnvUtils.h"
#include "core/imaging/Image.h"
#include "core/runtime/resources/IxImage.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/application/canvas/CanvasFixture.h"
#include "elements/element/ElSystem.h"
#include "elements/element/HoElement.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/ImageElement.h"
#include "filtershell/canvas/zCPSShellLinks.h"
#include "filtershell/tests/support/FakeComponents.h"
#include "filtershell/tests/support/ShellFixtures.h"
#include "filtershell/canvas/zCPSShellLinks.h"
#include "testsupport/Keystroke.h"
#include "testsupport/ResTestSupport.h"
#include "testsupport/SharedData.h"
#include "testsupport/TempFolder.h"
#include "uicore/menus/PopUpMenu.h"
#include "uicore/menus/PopUpMenu2.h"
#include "uicore/messages/UIMsgSys.h"
#include "uicore/panels/UIPanel.h"

namespace {

// A platform application whose persistent folder is the test's, with scripted keys and a work
// area that starts below a menu bar.
class CPSCanvasPlatform : public CCanvasTestPlatform {
 public:
  // Persistent-relative paths resolve against the test's temporary folder, so any settings,
  // presets or recall files the canvas writes stay inside that folder and go with it.
  long ResolvePersRelative(char* const path, CFileSp& out) override {
    return CFileSp::ResolveRelativeTo(folder.c_str(), path, out);
  }
  // Application-relative paths resolve against the same folder, which is where PSCanvasDots puts
  // its data files.
  long ResolveApplRelative(char* const path, CFileSp& out) override {
    return CFileSp::ResolveRelativeTo(folder.c_str(), path, out);
  }
  // A key counts as down only while it is in held. Tests fill held before a key or selection and
  // clear it afterwards, so the canvas's modifier checks see exactly the scripted set.
  unsigned char IsKeyDown(unsigned long key) override { return held.count(key) != 0; }
  // The work area the canvas is placed in and clipped to. Its top of 28 reappears in the expected
  // destinations of the placement tests, for example 28 + 452 = 480 for the Ctrl+1 size.
  CiRect CorvixDesktop() override { return CiRect(28, 0, 700, 1000); }
  // Set by the fixture's SetUp to the temporary folder's path, before any canvas is made.
  std::string folder;
  std::set<unsigned long> held;
};

// The component that the canvas applies the effect through on OK.
class CTarget : public zCComponent {
 public:
  // All three class queries answer the filter-system class, or derivation from the component
  // class, so the canvas accepts this object as its message target.
  long Type() override { return kFilterSysClass; }
  zEClass Class() override { return kFilterSysClass; }
  zEClass DerivedFrom() override { return kCompClass; }
  unsigned char IsDerivedFrom(zEClass c) override { return c == kCompClass; }
  // Records every message in arrival order and answers with answer. Tests can then check what OK
  // sent, and that the target's answer comes back through Select.
  long MessageProc(zCCompMsg& message) override {
    seen.push_back(message);
    return answer;
  }
  std::vector<zCCompMsg> seen;
  long answer = 0;
};

// Brings ResFixture's Put into reach of the free helpers and the fixture. Put writes one raw
// record into an environment by type, id and name.
struct CRecords : ResFixture {
  using ResFixture::Put;
};

// Element records as the element framework stores them.
std::string ElemRecord(const char* name, long children, const CiRect& where) {
  // The record is written as fixed-width texts and numbers in one fixed sequence. children is the
  // id of the element set holding the element's children, or 0 for a leaf: the root passes 502,
  // which WriteDialog writes as "root children".
  CBeBytes b;
  b.Text("elem", 4).Text("0100", 4).Text("", 16).Text(name, 32).Text("", 32).Text("pscanvas", 32);
  b.U32(0).U32(0).U32(0).U32(0).U32((unsigned long)children);
  b.Text("", 32).Text("", 64).U32(0).Text("", 32).U32(0).U32(0).Text("", 32).U32(0).Text("", 32).U32(0).Text("", 32);
  // The rectangle goes out as top, left, bottom, right, the same order as the CiRect arguments
  // used throughout.
  b.U32(where.top).U32(where.left).U32(where.bottom).U32(where.right).U32(0);
  b.F32(0).F32(0).F32(1).F32(1).U32(0).U32(0).F32(0).F32(0).U32(0).U32(0).U32(0).U32(0).U32(16);
  // Wanted messages, link flags, flags: shown, active, and with children a blitter and a set.
  b.U8(0).U8(0).U8(0).U8(0).U32(0x10033).U32(0).U32(children ? 0x17 : 0x3);
  return b.Str();
}

// The image part of an image element: no image, fully opaque.
std::string ImelRecord() {
  // Every background part gets this same image record, so the parts load with an image part but no
  // picture to draw.
  CBeBytes b;
  b.Text("imel", 4).Text("0100", 4).Text("", 16).U32(0).Text("", 32).U32(0).Text("", 32).U32(0).U32(0).Text("", 32);
  for (int i = 0; i < 16; ++i) b.U32(0);
  b.F32(1).U8(0).U8(0).U8(0).U8(0).U32(0);
  return b.Str();
}

// Children are listed in vector order. An id found in images is tagged imel so an image element is
// built for it; any other id is tagged elem. Priorities count up from 20, so with ids {513, 514}
// the first gets 20 and the second 21.
std::string ElemSet(const std::vector<long>& ids, const std::set<long>& images = {}) {
  CBeBytes b;
  b.Text("eset", 4).Text("0100", 4).Text("", 64).U32((unsigned long)ids.size());
  long priority = 20;
  for (long id : ids)
    b.Text(images.count(id) ? "imel" : "elem", 16).U32(id).Text("", 32).U32(priority++).U32(0).U32(0).Text("", 16);
  return b.Str();
}

// rootId names the root element. WriteDialog writes this record as id 500 pointing at 501, and id
// 500 is the one MakeCanvas reads by default.
std::string HocaRecord(long rootId) {
  CBeBytes b;
  b.Text("hoca", 4).Text("0100", 4).Text("", 16).U32(rootId).Text("", 32).U32(2).U32(0).Text("", 32).U32(2);
  b.Text("", 64).Text("", 64).U32(CHoCanvas::kHocaRoot);
  return b.Str();
}

// SetupBackground needs each of these parts under "background". WriteDialog derives each part's id
// and position from its index here, so reordering the array changes both.
const char* const kBackgroundParts[] = {"OK", "Cancel", "favorites", "web link", "qel logo", "filter name"};

// The value FakeShell answers to every open request.
intptr_t ShellAnswer = 42;
std::vector<std::string> ShellOpened;
// Installed in SetUp through SetShellOpen, so help and link requests are recorded in ShellOpened
// instead of opening anything.
intptr_t FakeShell(const char* target) {
  ShellOpened.push_back(target);
  return ShellAnswer;
}

class PSCanvas : public ::testing::Test {
 protected:
  // Message boxes go to RecordBox, which answers IDOK at once, so nothing waits for a click. The
  // shell hook is installed and its record and the component counts are cleared, so each test
  // starts empty. env opens dialog.res in the temporary folder.
  void SetUp() override {
    ASSERT_TRUE(folder.IsValid());
    CPlatform::SetMessageBoxProc(RecordBox);
    platform = new CPSCanvasPlatform;
    ASSERT_TRUE(platform->IsValid());
    platform->folder = folder.Path();
    ASSERT_EQ(kErrNone, zCUICanvas::Initialize());
    CFakeComponents::Reset();
    zCPSShellLinks::SetShellOpen(FakeShell);
    ShellOpened.clear();
    env = OpenEnv("dialog.res");
  }
  // The canvas is deleted first. The four dispatch passes then handle messages posted during its
  // destruction while the environment and platform still exist. The rest is undone in the reverse
  // order of SetUp.
  void TearDown() override {
    delete canvas;
    canvas = nullptr;
    for (int pass = 0; pass < 4; ++pass) platform->Dispatch();
    delete env;
    zCPSShellLinks::SetShellOpen(nullptr);
    zCUICanvas::Terminate();
    delete platform;
    CPlatform::SetMessageBoxProc(nullptr);
  }
  static int RecordBox(const char*, const char*, unsigned int) { return IDOK; }

  // Opens or creates a read-write resource file of that name in the temporary folder, with the
  // library's default format, creator, type and spool settings. The caller owns the result. Tests
  // that rebuild the dialog use a new file name per case, so records from an earlier case cannot
  // remain.
  CResourceEnv* OpenEnv(const char* name) {
    CFileSp fsp;
    fsp.Set((folder / name).c_str(), 0, 0);
    return new CResourceEnv(fsp, CFile::kPermReadWrite, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                            CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 1, CSpoolSys::MRCFProc,
                            CSpoolSys::kDefaultPriority, 0);
  }
  // The dialog: a root with "background" holding the six parts; skip leaves one part out.
  void WriteDialog(const char* skip = nullptr) {
    // The chain is hoca 500 to root element 501, to set 502, to "background" 510, to set 511, to
    // the parts 513 to 518.
    ASSERT_TRUE(CRecords::Put(env, "hoca", 500, "dialog", HocaRecord(501)));
    ASSERT_TRUE(CRecords::Put(env, "elem", 501, "dialog root", ElemRecord("dialog root", 502, CiRect(0, 0, 300, 400))));
    ASSERT_TRUE(CRecords::Put(env, "eset", 502, "root children", ElemSet({510})));
    ASSERT_TRUE(CRecords::Put(env, "elem", 510, "background", ElemRecord("background", 511, CiRect(0, 0, 300, 400))));
    std::vector<long> parts;
    std::set<long> images;
    // id is bumped before the skip check, so each part keeps its own id even when one is left out:
    // OK is 513, Cancel 514, and so on up to "filter name" at 518.
    long id = 512;
    for (const char* part : kBackgroundParts) {
      ++id;
      if (skip && std::string(skip) == part) continue;
      parts.push_back(id);
      // Parts sit in a row 40 apart, each 30 wide and 20 high: OK at left 10, Cancel at 50,
      // "filter name" at 210.
      const long x = 10 + 40 * (id - 513);
      ASSERT_TRUE(CRecords::Put(env, "elem", id, part, ElemRecord(part, 0, CiRect(10, x, 30, x + 30))));
      // Each part is written under the same id as both elem and imel; that shared id is how
      // ElemSet's imel tag finds the image part.
      ASSERT_TRUE(CRecords::Put(env, "imel", id, part, ImelRecord()));
      images.insert(id);
    }
    ASSERT_TRUE(CRecords::Put(env, "eset", 511, "background children", ElemSet(parts, images)));
    // Filter-menu entries 1 to 3 stand for panel modes 0 to 2, which is why
    // OptionMenusFollowTheirEntries expects entry mode + 1 to be checked. In the global menu,
    // entry 3 is "Buttons" and entry 2 is a separator.
    ASSERT_TRUE(CRecords::Put(env, "ixtx", 602, "filter options menu", IxTextBlock(0, {"Panels", "Free", "One", "Two"})));
    ASSERT_TRUE(CRecords::Put(env, "ixtx", 603, "global options menu", IxTextBlock(0, {"Options", "Cover", "-", "Buttons", "-", "About"})));
    // The help path is what HelpPath reports after Setup. It is also the document F1 and the logo
    // open.
    ASSERT_TRUE(CRecords::Put(env, "ixtx", 600, "preset pathnames", IxTextBlock(0, {"tint last.qel", "C:\\presets"})));
    ASSERT_TRUE(CRecords::Put(env, "ixtx", 601, "help file path", IxTextBlock(0, {"C:\\help\\tint.html"})));
  }
  // A canvas set up from the dialog as an effect would do it.
  void MakeCanvas(long id = 500) {
    // The effect and message target are attached before SetupFromRes. effect.value is reset to
    // "first", so the state recorded at Setup is "first". setupAnswer is stored rather than
    // asserted, so each test judges the set-up itself.
    canvas = new zCPSCanvas;
    ASSERT_TRUE(canvas->IsValid());
    canvas->SetEffect(&effect);
    canvas->SetMsgTarget(&target);
    effect.value = "first";
    setupAnswer = canvas->SetupFromRes(*env, id, nullptr);
  }
  // Counts the root's descendency entries, or 0 when the root has no descendency, as after a
  // set-up without the canvas record.
  unsigned long TreeSize() const {
    CElSystem* children = canvas->HoElement()->Descendency();
    return children ? children->Used() : 0;
  }
  // held is installed before the call so IsKeyDown reports the modifiers during handling, then
  // cleared. Both message words carry the code, so the canvas sees a WM_CHAR code and a
  // virtual-key code in the same place.
  long Key(UINT message, WPARAM code, std::set<unsigned long> held) {
    platform->held = held;
    CPlatformData pd(canvas->DestWindow(), message, code, 0, 0);
    pd.SetMessage0(code);  // as the platform fills key events
    pd.SetMessage1(code);
    long answer = canvas->HandleKeyDown(&pd);
    platform->held.clear();
    return answer;
  }
  // Builds a kSelected message for the element name and class, addressed to the canvas by name, as
  // a button press or a component report would arrive. par0 carries the report's extra value.
  long Select(const char* name, const char* cls = "", intptr_t par0 = 0) {
    zCUIMsg msg(zCUIMsg::kSelected, name, cls, zCPSCanvas::canvasname, zCUIMsg::kNoFlags);
    msg.SetPar0(par0);
    return canvas->DispatchSelected(&msg, 1);
  }
  // Changes the effect and records it, as a control would.
  void Change(const char* value) {
    // The effect is changed first, then the new state is pushed, so each call adds one undo
    // position.
    effect.value = value;
    ASSERT_EQ(kErrNone, canvas->PushUndo());
  }

  CTestFolder folder;
  CPSCanvasPlatform* platform = nullptr;
  CResourceEnv* env = nullptr;
  zCPSCanvas* canvas = nullptr;
  // Its value is what undo, redo, recall slots and presets save and restore in these tests.
  CValueEffect effect;
  CTarget target;
  // Stays -1 until MakeCanvas runs.
  long setupAnswer = -1;
};

// SetupFromRes loads the tree hidden. Setup then shows it, reads the help path and records the
// first undo state.
TEST_F(PSCanvas, SetsUpFromResourcesAndShowsTheTreeAtTheEnd) {
  WriteDialog();
  MakeCanvas();
  ASSERT_EQ(kErrNone, setupAnswer);
  EXPECT_FALSE(canvas->HoElement()->Visible());  // hidden until Setup
  // The root holds one entry, "background", with the parts below it.
  EXPECT_EQ(1ul, TreeSize());
  EXPECT_EQ(kErrNone, canvas->SetupBackground(env));
  EXPECT_EQ(kErrNone, canvas->Setup(env));
  EXPECT_TRUE(canvas->HoElement()->Visible());
  EXPECT_STREQ("C:\\help\\tint.html", canvas->HelpPath());
  EXPECT_EQ(1ul, canvas->UndoPosition());  // the initial state is recorded
  EXPECT_STREQ("pscanvas", canvas->CanvasName());
}

// No record has id 777. The set-up still answers kErrNone, but the root stays empty and hidden.
TEST_F(PSCanvas, WithoutItsRecordTheCanvasHasAnEmptyHiddenRoot) {
  WriteDialog();
  MakeCanvas(777);
  EXPECT_EQ(kErrNone, setupAnswer);
  EXPECT_EQ(0ul, TreeSize());
  EXPECT_FALSE(canvas->HoElement()->Visible());
}

// Each pass drops one part and uses its own resource file, so the dropped part cannot be left over
// from an earlier pass.
TEST_F(PSCanvas, EveryBackgroundPartIsRequired) {
  for (const char* part : kBackgroundParts) {
    SCOPED_TRACE(part);
    delete canvas;
    canvas = nullptr;
    delete env;
    env = OpenEnv((std::string("without ") + part + ".res").c_str());
    WriteDialog(part);
    MakeCanvas();
    ASSERT_EQ(kErrNone, setupAnswer);
    EXPECT_EQ(kErrUnexpectedType, canvas->SetupBackground(env));
  }
}

// OK sends one set-attribute message and passes the target's answer back, 0 or 7. Cancel sends
// nothing and answers 0 even when the target would answer 7.
TEST_F(PSCanvas, OKAppliesThroughTheTargetAndCancelDoesNot) {
  struct {
    const char* button;
    long targetAnswer;
    size_t applies;
    long answer;
  } cases[] = {{"OK", 0, 1, 0}, {"OK", 7, 1, 7}, {"Cancel", 7, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    delete canvas;
    canvas = nullptr;
    target.seen.clear();
    target.answer = c.targetAnswer;
    delete env;
    env = OpenEnv((std::string(c.button) + std::to_string(c.targetAnswer) + ".res").c_str());
    WriteDialog();
    MakeCanvas();
    canvas->Setup(env);
    target.seen.clear();  // the server request of SetMsgTarget
    EXPECT_EQ(c.answer, Select(c.button));
    ASSERT_EQ(c.applies, target.seen.size());
    if (c.applies) {
      const zCCompMsg& m = target.seen[0];
      EXPECT_EQ(kMsgSetAttribute, m.msgCode);
      EXPECT_EQ(kFilterSysClass, m.msgClass);
      EXPECT_EQ(kFilterSysClass, m.msgType);
      EXPECT_EQ(kFilterSysClass, m.msgDataType);
      EXPECT_EQ(0, m.msgData);
    }
    EXPECT_FALSE(canvas->Visible());
    EXPECT_EQ(nullptr, canvas->FilterMenu());
    // The tree goes once the raising procedure has returned, from the application's queue.
    EXPECT_EQ(1ul, TreeSize());
    // Processing the application's queue runs the deferred removal that the dialog's end posted.
    platform->ProcessASQ();
    EXPECT_EQ(0ul, TreeSize());
  }
}

// After Setup and two changes the undo position is 3, with "third" current.
TEST_F(PSCanvas, KeysActOnCharactersAndKeyCodesApart) {
  WriteDialog();
  MakeCanvas();
  canvas->Setup(env);
  Change("second");
  Change("third");  // position 3
  // Ctrl+Z undoes on the key-down of Z only; the control character 0x1A and other keys with Ctrl
  // leave the effect alone. Ctrl+Y at the end of the history has nothing to redo. F1 is handled as
  // help with or without Ctrl.
  const unsigned long kCtrl = VK_CONTROL, kShift = VK_SHIFT;
  struct {
    const char* what;
    UINT message;
    WPARAM code;
    std::set<unsigned long> held;
    long answer;
    const char* value;  // the effect afterwards
  } cases[] = {
      {"Ctrl+Z undoes", WM_KEYDOWN, 'Z', {kCtrl}, 0, "second"},
      {"its character does not", WM_CHAR, 0x1A, {kCtrl}, 0, "second"},
      {"Ctrl+F11 is no z", WM_KEYDOWN, VK_F11, {kCtrl}, 0, "second"},
      {"Ctrl+Shift+Z redoes", WM_KEYDOWN, 'Z', {kCtrl, kShift}, 0, "third"},
      {"Ctrl+Y at the end", WM_KEYDOWN, 'Y', {kCtrl}, 0, "third"},
      {"z without Ctrl", WM_CHAR, 'z', {}, 0, "third"},
      {"Ctrl+P opens presets", WM_KEYDOWN, 'P', {kCtrl}, kErrHandled, "third"},
      {"Ctrl+F1 is no p", WM_KEYDOWN, VK_F1, {kCtrl}, kErrHandled, "third"},  // help
      {"Tab without panels", WM_KEYDOWN, VK_TAB, {}, 0, "third"},
      {"Ctrl+Tab without panels", WM_KEYDOWN, VK_TAB, {kCtrl}, 0, "third"},
      {"F1 opens help", WM_KEYDOWN, VK_F1, {}, kErrHandled, "third"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case carries on from the effect value the previous case left.
    EXPECT_EQ(c.answer, Key(c.message, c.code, c.held));
    EXPECT_EQ(c.value, effect.value);
  }
  EXPECT_EQ(2u, ShellOpened.size());  // Ctrl+F1 and F1 open help only
  EXPECT_EQ(1u, canvas->UIMsgSys()->Outstanding());  // Ctrl+P posted once
}

// Whole keystrokes through the window's message loop: the key-down and the control character that
// the system makes of it are one step of undo or redo.
TEST_F(PSCanvas, OneKeystrokeIsOneStepOfUndoOrRedo) {
  // Three changes leave "fourth" current at undo position 4.
  WriteDialog();
  MakeCanvas();
  canvas->Setup(env);
  Change("second");
  Change("third");
  Change("fourth");
  // After each keystroke the platform is pumped four times, so the key-down and the character the
  // system makes of it are both handled before the check.
  CKeystroke keys(canvas->DestWindow(), [this] {
    for (int pass = 0; pass < 4; ++pass) platform->Dispatch();
  });
  struct {
    const char* what;
    WPARAM key;
    std::vector<int> held;
    const char* value;
  } const cases[] = {
      {"Ctrl+Z", 'Z', {VK_CONTROL}, "third"},          {"Ctrl+Z again", 'Z', {VK_CONTROL}, "second"},
      {"Ctrl+Y", 'Y', {VK_CONTROL}, "third"},          {"Ctrl+Shift+Z", 'Z', {VK_CONTROL, VK_SHIFT}, "fourth"},
      {"Ctrl+Z from the end", 'Z', {VK_CONTROL}, "third"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Mirrors the keys CKeystroke holds, because the canvas reads modifiers through IsKeyDown, not
    // from the message.
    platform->held = std::set<unsigned long>(c.held.begin(), c.held.end());
    EXPECT_EQ(1, keys.Type(c.key, c.held)) << "the keystroke makes its control character";
    platform->held.clear();
    EXPECT_EQ(c.value, effect.value);
  }
}

// "web link" opens the address in record 604, and the logo opens the help document. The platform's
// resource environment is set to env for this test and reset at its end.
TEST_F(PSCanvas, LogoAndLinksOpenTheirDocumentsAndOptionTogglesTheHiddenContainer) {
  WriteDialog();
  ASSERT_TRUE(CRecords::Put(env, "ixtx", 604, "web address", IxTextBlock(0, {"https://example.invalid/tint"})));
  platform->SetResEnv(env);
  MakeCanvas();
  canvas->Setup(env);
  EXPECT_EQ(kErrHandled, Select("web link"));
  EXPECT_EQ(kErrHandled, Select("zc logo"));
  ASSERT_EQ(2u, ShellOpened.size());
  EXPECT_EQ("https://example.invalid/tint", ShellOpened[0]);
  EXPECT_NE(std::string::npos, ShellOpened[1].find("tint.html"));

  // "jox cont" beside OK, hidden, with two images of two pixels each.
  CElement* background = canvas->HoElement();
  ASSERT_EQ(kErrNone, background->FindByPathName("background", background));
  // A hidden container is added under "background" at priority 30, with two image children at
  // priority 20.
  CElement* jox = new CElement(CElemCreate(CiRect(0, 0, 10, 10), 0, 1, 0, "jox cont", "", "pscanvas"));
  ASSERT_EQ(kErrNone, background->AddDescendent(jox, 30, 0));
  std::vector<CImElement*> images;
  for (const char* name : {"jox im 2", "jox im 4"}) {
    CImElement* im = new CImElement(CElemCreate(CiRect(0, 0, 1, 2), 1, 1, 0, name, "", "pscanvas"));
    // Each 2 × 1 image is filled with 0xFF000000, then its first pixel is set to 0xFF112233. The
    // fill value later read from the first pixel shows the pixels changed place, and reading it
    // again after the second selection shows the change was made once.
    CImage* picture = new CImage(CImCreation(CAppl::Appl()->SpoolEnv(), 2, 1), CImParms());
    picture->SetIVs(0xFF000000);
    {
      // The navigator's scope ends before SetImage, so the image is handed over with its pixel
      // written.
      CImNavigator nav(picture, nullptr, 1);
      nav.Pixels()[0].Word = 0xFF112233;
    }
    ASSERT_EQ(kErrNone, im->SetImage(picture, 0, 1, 0, 0, 0));
    ASSERT_EQ(kErrNone, jox->AddDescendent(im, 20, 0));
    images.push_back(im);
  }
  auto firstPixel = [](CImElement* im) {
    CImNavigator nav(im->Image());
    return nav.Pixels()[0].Word;
  };
  // With Alt held, each logo selection toggles the container's visibility instead of opening help.
  // ShellOpened stays at the two documents opened above.
  platform->held = {VK_MENU};
  EXPECT_EQ(kErrHandled, Select("zc logo"));
  EXPECT_TRUE(jox->Visible());
  for (CImElement* im : images) EXPECT_EQ(0xFF000000ul, firstPixel(im));  // flipped
  EXPECT_EQ(kErrHandled, Select("zc logo"));
  EXPECT_FALSE(jox->Visible());
  for (CImElement* im : images) EXPECT_EQ(0xFF000000ul, firstPixel(im));  // only once
  platform->held.clear();
  EXPECT_EQ(2u, ShellOpened.size());  // no help with Option
  platform->SetResEnv(nullptr);
}

// With argument 0 there is no preview and the answer is kErrNotFound. With 1 the whole canvas is
// copied, the answer is 1 and a DIB is left on the clipboard.
TEST_F(PSCanvas, TheWholeCanvasGoesToTheClipboardAndAMissingPreviewAnswersSix) {
  WriteDialog();
  MakeCanvas();
  canvas->Setup(env);
  EXPECT_EQ(kErrNotFound, canvas->CopyPreview(0));
  EXPECT_EQ(1, canvas->CopyPreview(1));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  // Ctrl+PageDown and Ctrl+PageUp are answered as handled even though nothing is placed.
  EXPECT_EQ(kErrHandled, Key(WM_KEYDOWN, VK_NEXT, {VK_CONTROL}));
  EXPECT_EQ(kErrHandled, Key(WM_KEYDOWN, VK_PRIOR, {VK_CONTROL}));  // nothing placed, still handled
}

// Ctrl+1 places a 452 by 640 window at the work area's top, 28 to 480. The root moves to the
// origin with the same size. Ctrl+0 restores the whole work area, and Ctrl+Insert moves nothing.
TEST_F(PSCanvas, CommandDigitsPlaceTheCanvasAndItsRootFromOrigin) {
  WriteDialog();
  MakeCanvas();
  canvas->Setup(env);
  EXPECT_EQ(kErrNone, Key(WM_KEYDOWN, '1', {VK_CONTROL}));
  EXPECT_EQ(CiRect(28, 0, 480, 640), canvas->Destination());
  EXPECT_EQ(CiRect(0, 0, 452, 640), canvas->HoElement()->Location());
  EXPECT_EQ(kErrNone, Key(WM_KEYDOWN, '0', {VK_CONTROL}));
  EXPECT_EQ(CiRect(28, 0, 700, 1000), canvas->Destination());
  EXPECT_EQ(kErrNone, Key(WM_KEYDOWN, VK_INSERT, {VK_CONTROL}));  // no digit
  EXPECT_EQ(CiRect(28, 0, 700, 1000), canvas->Destination());
}

// Positions: 1 at Setup, 2 after "second" (saved in slot 3), 3 after "third". Undo goes to 2 and
// redo back to 3. A redo at the end still answers kErrNone and keeps 3, while a restored recall
// adds position 4.
TEST_F(PSCanvas, UndoRedoAndRecallSlotsRestoreTheEffect) {
  WriteDialog();
  MakeCanvas();
  canvas->Setup(env);
  Change("second");
  EXPECT_EQ(kErrNone, canvas->SaveGlobalRecall(3));
  Change("third");
  EXPECT_EQ(kErrNone, canvas->PopUndo());
  EXPECT_EQ("second", effect.value);
  EXPECT_EQ(2ul, canvas->UndoPosition());
  EXPECT_EQ(kErrNone, canvas->PushRedo());
  EXPECT_EQ("third", effect.value);
  EXPECT_EQ(kErrNone, canvas->PushRedo());  // nothing to redo
  EXPECT_EQ(3ul, canvas->UndoPosition());

  EXPECT_EQ(kErrNone, canvas->RestoreGlobalRecall(3));
  EXPECT_EQ("second", effect.value);
  EXPECT_EQ(4ul, canvas->UndoPosition());  // a recall is recorded
  EXPECT_NE(kErrNone, canvas->RestoreGlobalRecall(4));  // never stored
  EXPECT_EQ("second", effect.value);
  EXPECT_EQ(kErrNone, canvas->ClearGlobalRecall(3));
  EXPECT_NE(kErrNone, canvas->RestoreGlobalRecall(3));

  // Without an effect, undo and recall fail before touching any slot, and the effect is attached
  // again for teardown.
  canvas->SetEffect(nullptr);  // a missing effect answers 6
  EXPECT_EQ(kErrNotFound, canvas->PopUndo());
  EXPECT_EQ(kErrNotFound, canvas->RestoreGlobalRecall(3));
  canvas->SetEffect(&effect);
}

// "favorites" only posts a message. Selecting the manager by name creates it once and sets its
// attributes in the order "targ pfsp comp acnv". Without a preview panel it answers kErrNotFound
// each time.
TEST_F(PSCanvas, PresetsGoThroughTheManagerAndTheLastFile) {
  WriteDialog();
  MakeCanvas();
  canvas->Setup(env);
  // "favorites" posts the message that engages the manager.
  EXPECT_EQ(kErrHandled, Select("favorites"));
  EXPECT_EQ(1u, canvas->UIMsgSys()->Outstanding());
  // Without a preview panel the engagement stops before the preview image.
  EXPECT_EQ(kErrNotFound, Select("zCPresetManager"));
  EXPECT_EQ("targ pfsp comp acnv", CFakeComponents::Attributes("zCPresetManager"));
  EXPECT_EQ(kErrNotFound, Select("zCPresetManager"));
  EXPECT_EQ(1, CFakeComponents::created);  // loaded once
  ASSERT_NE(nullptr, canvas->PresetManager());

  // The manager's report: with Par0 0 only a refresh, else a snapshot and a dirty effect.
  effect.SetFlags(0);
  EXPECT_EQ(kErrHandled, Select("zCPresetManager", "pscanvas", 0));
  EXPECT_EQ(1ul, canvas->UndoPosition());
  EXPECT_EQ(0ul, effect.Flags());
  effect.value = "applied";
  EXPECT_EQ(kErrHandled, Select("zCPresetManager", "pscanvas", 1));
  EXPECT_EQ(2ul, canvas->UndoPosition());
  EXPECT_EQ((unsigned long)zCPSEffect::kPreviewDirty, effect.Flags());

  // Cancel saves the "last" preset; the effect module loads it.
  Select("Cancel");
  effect.value = "changed";
  EXPECT_EQ(kErrNone, zCPSCanvas::DefLoadSavePreset(&effect, env, 1));
  EXPECT_EQ("applied", effect.value);
}

// The memory-dot rows from the shared data folder's "memdots.dat".
class PSCanvasDots : public PSCanvas {
 protected:
  // The three data files are copied into vexaos\data under the temporary folder before the canvas
  // exists, so its set-up finds them. The dialog is then built, and both dot rows must exist.
  void SetUp() override {
    PSCanvas::SetUp();
    const std::string data = folder / "vexaos\\data";
    ASSERT_TRUE(CreateDirectoryA((folder / "vexaos").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(data.c_str(), nullptr));
    for (const char* file : {"memdots.dat", "splash.dat", "popupmenu.dat"})
      ASSERT_TRUE(CopyFileA(SharedDataPath((std::string("data\\") + file).c_str()).c_str(),
                            (data + "\\" + file).c_str(), FALSE)) << file;
    WriteDialog();
    MakeCanvas();
    ASSERT_EQ(kErrNone, canvas->Setup(env));
    ASSERT_NE(nullptr, canvas->RecallDotsElement());
    ASSERT_NE(nullptr, canvas->LayoutDotsElement());
  }
  // The path is "layout dots|memdot n" or "recall dots|memdot n", depending on the row. The answer
  // is nullptr when the dot is missing or is not an image element.
  CImElement* Dot(CImElement* row, long n) {
    CElement* found = nullptr;
    std::string path = std::string(row == canvas->LayoutDotsElement() ? "layout dots" : "recall dots") + "|memdot " +
                       std::to_string(n);
    if (static_cast<CElement*>(row)->FindByPathName(path.c_str(), found) != 0 || !found) return nullptr;
    return found->Identity() == 'imel' ? static_cast<CImElement*>(found) : nullptr;
  }
  // The index of the dot's current image, or -1 when the dot or its indexed image is missing.
  long State(CImElement* row, long n) {
    CImElement* dot = Dot(row, n);
    return dot && dot->IxImage() ? (long)dot->IxImage()->Index() : -1;
  }
  // The action travels in Par4: 0 clears, 1 stores and 2 recalls, as the dot tests use it.
  long DotMessage(const char* cls, long n, long action) {
    const std::string name = "memdot " + std::to_string(n);
    zCUIMsg msg(zCUIMsg::kSelected, name.c_str(), cls, zCPSCanvas::canvasname, zCUIMsg::kNoFlags);
    msg.SetPar4(action);
    return canvas->DispatchSelected(&msg, 1);
  }
};

TEST_F(PSCanvasDots, TheSplashGoesBeforeTheTreeIsRead) {
  // The fixture's canvas is replaced, so this set-up runs with splash.dat present. Afterwards the
  // tree still holds only the background.
  delete canvas;
  canvas = nullptr;
  MakeCanvas();  // with "splash.dat" in the data folder
  EXPECT_EQ(kErrNone, setupAnswer);
  EXPECT_EQ(1ul, TreeSize());  // the background only
  // The splash that was shown is the data file's image.
  CResourceEnv* splash = nullptr;
  ASSERT_EQ(kErrNone, zCResEnvUtils::CreateData(splash, const_cast<char*>("splash.dat"), CFile::kPermRead));
  CImElement probe{CElemCreate()};
  EXPECT_EQ(kErrNone, probe.SetImage(*splash, "splash", 0, 1, 1, 0, 0, 0));
  ASSERT_NE(nullptr, probe.Image());
  EXPECT_EQ(160ul, probe.Image()->Width());
  EXPECT_EQ(48ul, probe.Image()->Rows());
  delete splash;
}

// Top -20 is raised to 28 and right 1200 is cut to 1000, while left 100 and bottom 300 stay. The
// unknown mode 5 falls back to 0, and a rectangle wholly outside the work area is replaced by the
// work area.
TEST_F(PSCanvasDots, StoredPlacementIsClippedToTheWorkAreaNotMoved) {
  struct {
    CiRect stored;
    long mode;
    CiRect placed;
    long restoredMode;
  } cases[] = {
      {CiRect(-20, 100, 300, 1200), 2, CiRect(28, 100, 300, 1000), 2},
      {CiRect(40, 50, 400, 600), 5, CiRect(40, 50, 400, 600), 0},     // no such mode
      {CiRect(800, 1200, 900, 1300), 1, CiRect(28, 0, 700, 1000), 1},  // wholly off: the work area
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(kErrNone, zCPSCanvasPersist::Save("pscanvas", c.stored, c.mode, zCPSCanvasPersist::SOptions()));
    delete canvas;
    canvas = nullptr;
    MakeCanvas();
    EXPECT_EQ(c.placed, canvas->Destination());
    canvas->Setup(env);
    EXPECT_EQ(c.restoredMode, canvas->PanelMode());
  }
  // Saves the last case's canvas: the work-area placement and mode 1.
  EXPECT_EQ(kErrNone, canvas->SaveCanvasPersistant());
  CiRect window;
  long mode = -1;
  EXPECT_EQ(kErrNone, zCPSCanvasPersist::RestorePlacement("pscanvas", window, mode));
  EXPECT_EQ(canvas->Destination(), window);
  EXPECT_EQ(1, mode);
}

// Each pass first selects mode 2 through UpdateFilterOptions(3). Each Ctrl letter then sets mode 1
// and gives both panels the same state: M small, O normal, W minimum.
TEST_F(PSCanvasDots, CommandLettersSetEveryPanelAndModeOne) {
  ASSERT_EQ(2ul, canvas->PanelCount());
  struct {
    WPARAM key;
    zCUIPanel::EExpandState state;
  } cases[] = {{'M', zCUIPanel::kSmall}, {'O', zCUIPanel::kNormal}, {'W', zCUIPanel::kMinimum}};
  for (const auto& c : cases) {
    SCOPED_TRACE((char)c.key);
    canvas->UpdateFilterOptions(3);  // mode 2 keeps one panel open: leaving it must not undo the change
    EXPECT_EQ(kErrNone, Key(WM_KEYDOWN, c.key, {VK_CONTROL}));
    EXPECT_EQ(1, canvas->PanelMode());
    for (unsigned long i = 0; i < canvas->PanelCount(); ++i) EXPECT_EQ(c.state, canvas->Panel(i)->State()) << i;
  }
}

// Entry 2 selects mode 1. Entries 0 and 4 are answered 0 and leave the mode. Entry 3 selects mode
// 2 and entry 1 selects mode 0, and only entry mode + 1 stays checked.
TEST_F(PSCanvasDots, OptionMenusFollowTheirEntries) {
  ASSERT_NE(nullptr, canvas->FilterMenu());
  ASSERT_NE(nullptr, canvas->GlobalMenu());
  struct {
    long entry;
    long answer;
    long mode;
  } filters[] = {{2, kErrHandled, 1}, {0, 0, 1}, {4, 0, 1}, {3, kErrHandled, 2}, {1, kErrHandled, 0}};
  for (const auto& f : filters) {
    SCOPED_TRACE(f.entry);
    EXPECT_EQ(f.answer, canvas->UpdateFilterOptions(f.entry));
    EXPECT_EQ(f.mode, canvas->PanelMode());
    for (unsigned long e = 1; e <= 3; ++e) EXPECT_EQ((long)e == f.mode + 1, canvas->FilterMenu()->IsChecked(e)) << e;
  }
  struct {
    long entry;
    unsigned char toggle;
    long answer;
    unsigned char altButtons;
  } globals[] = {{3, 1, kErrHandled, 1}, {3, 0, kErrHandled, 1}, {2, 1, 0, 1}, {3, 1, kErrHandled, 0}};
  for (const auto& g : globals) {
    SCOPED_TRACE(g.entry);
    EXPECT_EQ(g.answer, canvas->UpdateGlobalOptions(g.entry, g.toggle));
    EXPECT_EQ(g.altButtons, canvas->Options().bytes[zCPSCanvasPersist::kAltButtons]);
    EXPECT_EQ(g.altButtons, canvas->GlobalMenu()->IsChecked(3));
  }
}

// Opening the title's menu makes the title fully opaque with UserData3 1. Ending the track on
// entry 3 selects mode 2 and returns the title to 0.15 and 0.
TEST_F(PSCanvasDots, TheTitleIsOpaqueWhileItsMenuIsOpen) {
  CImElement* title = canvas->FilterTitleEl();
  ASSERT_NE(nullptr, title);
  EXPECT_EQ(kErrHandled, Select("filter name"));
  EXPECT_FLOAT_EQ(1.0f, title->ImOpacity());
  EXPECT_EQ(1, title->UserData3());
  zCUIMsg choice(zCUIMsg::kEndTrack, "filter name", "", zCPSCanvas::canvasname, zCUIMsg::kNoFlags);
  choice.SetPar4(3);
  EXPECT_EQ(kErrHandled, canvas->DispatchEndTrack(&choice, 1));
  EXPECT_EQ(2, canvas->PanelMode());
  EXPECT_FLOAT_EQ(0.15f, title->ImOpacity());
  EXPECT_EQ(0, title->UserData3());

  // Closed without a choice: the menu's background heartbeat puts the title back to rest.
  EXPECT_EQ(kErrHandled, Select("filter name"));
  CPopUpMenu* menu = canvas->FilterMenu()->Menu();
  menu->SetVisible(0, 1);
  // With the menu hidden, the heartbeat puts the title back to rest. An element without a menu
  // context answers kErrOutOfMemory.
  EXPECT_EQ(kErrNone, zCPSCanvas::BackgroundDefaultHeartbeatFilter(menu->Container(), C2iVector(0, 0)));
  EXPECT_FLOAT_EQ(0.15f, title->ImOpacity());
  EXPECT_EQ(0, title->UserData3());
  CCoElement bare{CElemCreate()};
  EXPECT_EQ(kErrOutOfMemory, zCPSCanvas::BackgroundDefaultHeartbeatFilter(&bare, C2iVector(0, 0)));
}

TEST_F(PSCanvasDots, RowsAreDotPanelsThatNeverComeToTheFront) {
  // Dots 1 to 9 of both rows carry their number in UserData0, start in state 0 and belong to the
  // pscanvas group.
  for (CImElement* row : {canvas->LayoutDotsElement(), canvas->RecallDotsElement()}) {
    for (long n = 1; n <= 9; ++n) {
      CImElement* dot = Dot(row, n);
      ASSERT_NE(nullptr, dot) << n;
      EXPECT_EQ(n, dot->UserData0());
      EXPECT_EQ(0, State(row, n));
      EXPECT_STREQ("pscanvas", dot->Group());
    }
  }
  ASSERT_NE(nullptr, canvas->RecallDotsPanel());
  EXPECT_TRUE(canvas->RecallDotsPanel()->IgnoreAsFront());
  EXPECT_EQ(2ul, canvas->PanelCount());
  // Ctrl+Tab is answered kErrNone, because no panel may come to the front.
  EXPECT_EQ(kErrNone, Key(WM_KEYDOWN, VK_TAB, {VK_CONTROL}));  // no panel may come to the front
}

TEST_F(PSCanvasDots, TheLastRecalledDotOfARowIsTheOnlyOneInStateTwo) {
  CImElement* row = canvas->LayoutDotsElement();
  // Dot 4, then dot 7, goes to state 2. 4 drops to 1, so only 7 is last; clearing 7 leaves the row
  // with no last dot, 0. State 3 is refused with 1 because the dots have three images.
  EXPECT_EQ(0, canvas->SetMemdotStateLast(row, 4, 2, 0));
  EXPECT_EQ(0, canvas->SetMemdotStateLast(row, 7, 2, 0));
  EXPECT_EQ(1, State(row, 4));
  EXPECT_EQ(2, State(row, 7));
  EXPECT_EQ(7, canvas->LastRecalledDot(zCMemdotRows::kLayoutRow));
  EXPECT_EQ(0, canvas->LastRecalledDot(zCMemdotRows::kRecallRow));  // rows apart
  EXPECT_EQ(0, canvas->SetMemdotStateLast(row, 7, 0, 0));
  EXPECT_EQ(0, State(row, 7));
  EXPECT_EQ(0, canvas->LastRecalledDot(zCMemdotRows::kLayoutRow));
  EXPECT_EQ(1, canvas->SetMemdotStateLast(row, 5, 3, 0));  // three images only
  EXPECT_EQ(0, State(row, 5));
}

TEST_F(PSCanvasDots, RecallDotsStoreAndRecallTheirSlots) {
  // Slot 3 stores "kept". After "later", recalling it restores "kept" and shows state 2. Clearing
  // the slot returns the dot to 0, so a later recall leaves "again" in place.
  Change("kept");
  EXPECT_EQ(kErrHandled, DotMessage("recall dots", 3, 1));  // store
  Change("later");
  EXPECT_EQ(kErrHandled, DotMessage("recall dots", 3, 2));  // recall
  EXPECT_EQ("kept", effect.value);
  EXPECT_EQ(2, State(canvas->RecallDotsElement(), 3));
  EXPECT_EQ(kErrHandled, DotMessage("recall dots", 3, 0));  // clear
  EXPECT_EQ(0, State(canvas->RecallDotsElement(), 3));
  Change("again");
  DotMessage("recall dots", 3, 2);
  EXPECT_EQ("again", effect.value);  // the slot is gone
  // A class that is not one of the two rows is not handled.
  EXPECT_NE(kErrHandled, DotMessage("other dots", 3, 2));  // not a row
}

TEST_F(PSCanvasDots, StoredSlotsShowAssignedAtTheNextSetUp) {
  // Slot 6 is saved without modifiers and slot 5 with Shift held. After a new set-up both show
  // assigned, state 1, while slot 4 and the layout row stay 0.
  Change("kept");
  canvas->SaveGlobalRecall(6);
  platform->held = {VK_SHIFT};  // the default slot is written only with Shift or Option
  canvas->SaveGlobalRecall(5);
  platform->held.clear();
  delete canvas;
  canvas = nullptr;
  MakeCanvas();
  ASSERT_EQ(kErrNone, canvas->Setup(env));
  EXPECT_EQ(1, State(canvas->RecallDotsElement(), 6));
  EXPECT_EQ(1, State(canvas->RecallDotsElement(), 5));  // found in "defaults.dat"
  EXPECT_EQ(0, State(canvas->RecallDotsElement(), 4));
  EXPECT_EQ(0, State(canvas->LayoutDotsElement(), 5));
}

}  // namespace
