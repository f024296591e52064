/*
 * Drives a text-entry canvas through its editing session. Each test stores "canv" and "teca"
 * records, begins the canvas from them, installs one recording procedure as both filter and
 * notify, and resumes it. Keys are then fed through the window's message queue, or the canvas's
 * methods are called directly. Whatever the procedures receive goes into one static list, cleared
 * before each test, which HeardAny and HeardRefusal search for a message and its reason. Tests
 * cover limits, return handling, pasting, indexed texts, nesting, read-only mode, key classes,
 * suspension by background and modality, shortcuts, background painting and clicks outside.
 */
#include <functional>
#include <string>
#include <vector>

#include "core/application/ReceiverData.h"
#include "core/application/canvas/TeCanvas.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/application/canvas/CanvasFixture.h"

namespace {

// One heard message: its value and the parameter that carries its reason.
struct CHeard {
  long value;
  intptr_t par0;
};

// What the filter and the notify procedure heard.
std::vector<CHeard>& Heard() {
  // Function-local static that outlives each test, which is why SetUp clears it.
  static std::vector<CHeard> heard;
  return heard;
}

long RecordingProc(CTeCanvas*, CCFEntryParms& message, CCFEntryData&) {
  // For kTeSuspended the reason arrives in Par2; every other message keeps it in Par0. Both land
  // in par0, so one lookup serves both.
  Heard().push_back({message.Value(), message.Value() == CTeCanvas::kTeSuspended ? message.Par2() : message.Par0()});
  return 0;
}

// Linear search over everything heard since SetUp; the order of messages is not checked.
bool HeardAny(long value, intptr_t par0) {
  for (const CHeard& h : Heard())
    if (h.value == value && h.par0 == par0) return true;
  return false;
}

// Refusals are recorded as kTeRefused with their reason, for example kTeFull when typing goes past
// the limit.
bool HeardRefusal(long reason) { return HeardAny(CTeCanvas::kTeRefused, reason); }

class TeCanvas : public CanvasFixture {
 protected:
  // Clearing here keeps messages from an earlier test out of this test's checks.
  void SetUp() override {
    CanvasFixture::SetUp();
    Heard().clear();
    env = Open("edit.res");
    ASSERT_TRUE(env->IsValid());
  }

  // A text canvas begun from records of id 1, in progress, with the recording procedures.
  void Begin(CTeCanvas& canvas, const CTecaFields& fields, long id = 1) {
    // Each id gets its own name, so a test that begins several canvases gives each a separate pair
    // of records.
    const std::string name = "edit" + std::to_string(id);
    ASSERT_TRUE(Put(env, "canv", id, name.c_str(),
                    CanvRecord(CiRect(0, 0, 0, 0), 0, C2Vector(0, 0), C2Vector(1, 1), 0xFFFFFFFFul, 1)));
    ASSERT_TRUE(Put(env, "teca", id, name.c_str(), TecaRecord(fields)));
    // Top 200, left 100, bottom 230, right 400; the canv record's own rectangle is all zero.
    const CiRect rect(200, 100, 230, 400);
    ASSERT_EQ(kErrNone, canvas.TeBegin(*env, id, nullptr, &rect));
    // The procedures are installed after TeBegin, so nothing sent during begin is recorded.
    // TeResume then puts the session in progress.
    canvas.TeSetFilter(RecordingProc);
    canvas.TeSetNotify(RecordingProc);
    ASSERT_EQ(kErrNone, canvas.TeResume());
    ASSERT_TRUE(canvas.TeInProgress());
  }

  // Keys as the keyboard gives them: the key-down message, whose character the pump makes.
  void Type(CTeCanvas& canvas, const std::string& keys) {
    for (char key : keys) {
      // Lower-case letters map to the virtual keys 'A' to 'Z'. Other characters pass as their
      // byte, so '\r' becomes VK_RETURN (13).
      const UINT virtualKey = key >= 'a' && key <= 'z' ? key - 'a' + 'A' : (unsigned char)key;
      PostMessageA(canvas.DestWindow(), WM_KEYDOWN, virtualKey, 1);
      // The key-up lParam holds repeat count 1 plus the previous-state and transition bits (30 and
      // 31).
      PostMessageA(canvas.DestWindow(), WM_KEYUP, virtualKey, 0xC0000001);
      // Pumping after each key keeps characters in order and lets the limits act key by key.
      Pump();
    }
  }

  static std::string Text(CTeCanvas& canvas) {
    CMemBlock* block = nullptr;
    if (canvas.TeText(block) != 0 || !block) return "<none>";
    std::string text = block->Get();
    // The block returned by TeText is the caller's to delete.
    delete block;
    return text;
  }

  static void PutOnClipboard(HWND owner, const std::string& text) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // One extra byte holds the terminator. After SetClipboardData the clipboard owns the memory,
    // so it is not freed here.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
  }

  CResourceEnv* env = nullptr;
};

}  // namespace

TEST_F(TeCanvas, TakesTypedCharactersWithinItsLimit) {
  CTeCanvas canvas;
  CTecaFields fields;
  fields.maxLength = 5;
  Begin(canvas, fields);
  EXPECT_EQ(CiRect(200, 100, 230, 400), canvas.Destination());
  EXPECT_TRUE(canvas.Visible());
  Type(canvas, "abcdefg");
  // With a limit of 5, "f" and "g" are refused with kTeFull.
  EXPECT_EQ("abcde", Text(canvas));
  EXPECT_TRUE(HeardRefusal(CTeCanvas::kTeFull));
  // A selection is replaced even when the text is full.
  canvas.TeSetSelection(CiRange(1, 3), 0);
  // Range 1 to 3 of "abcde" removes "bc" and the x takes its place: "a" + "x" + "de".
  Type(canvas, "x");
  EXPECT_EQ("axde", Text(canvas));
}

TEST_F(TeCanvas, ReturnEndsASingleLineAndBreaksAMultiLine) {
  {
    CTeCanvas single;
    Begin(single, CTecaFields());
    Type(single, "ab\r");
    // In a single-line canvas a return suspends the session with reason kTeReturn and is not added
    // to the text.
    EXPECT_FALSE(single.TeInProgress());
    EXPECT_TRUE(HeardAny(CTeCanvas::kTeSuspended, CTeCanvas::kTeReturn));
    EXPECT_EQ("ab", Text(single));
    single.TeEnd();
  }
  CTeCanvas multi;
  CTecaFields fields;
  fields.flags = CTeCanvas::kTeFlagMultiLine;
  Begin(multi, fields, 2);
  Type(multi, "ab\rc");
  EXPECT_TRUE(multi.TeInProgress());
  // A multi-line canvas stores the return as "\r\n" and stays in progress.
  EXPECT_EQ("ab\r\nc", Text(multi));
}

TEST_F(TeCanvas, PastesClipboardTextWithinItsLimit) {
  CTeCanvas canvas;
  CTecaFields fields;
  fields.maxLength = 8;
  Begin(canvas, fields);
  ASSERT_EQ(kErrNone, canvas.TeSet("ab", 0));
  canvas.TeSelectEnd();
  PutOnClipboard(canvas.DestWindow(), "hello world");
  EXPECT_EQ(kErrNone, canvas.TePaste(0));
  // A limit of 8 leaves room for 6 of the 11 pasted characters, "hello " with its space; the cut
  // is reported as kTeCutToRoom.
  EXPECT_EQ("abhello ", Text(canvas));
  EXPECT_TRUE(HeardRefusal(CTeCanvas::kTeCutToRoom));
  // The control's own paste message takes the same road.
  canvas.TeSelectAll();
  PutOnClipboard(canvas.DestWindow(), "xyz");
  // WM_PASTE is sent straight to the window while everything is selected, so the paste replaces
  // the whole text.
  SendMessageA(canvas.DestWindow(), WM_PASTE, 0, 0);
  EXPECT_EQ("xyz", Text(canvas));
}

// The text of an entry of an indexed text: given as the object, or opened by id or by name.
TEST_F(TeCanvas, SetAndInsertTakeAnEntryOfAnIndexedText) {
  // Indexed text 70, named "words", with entries 0 to 2.
  ASSERT_TRUE(Put(env, "ixtx", 70, "words", IxTextBlock(0, {"zero", "one", "two"})));
  CIxText texts(*env, 70, kIxNoIndex);
  ASSERT_TRUE(texts.IsValid());
  CTeCanvas canvas;
  Begin(canvas, CTecaFields());
  struct {
    const char* what;
    std::function<long()> set;
    std::function<long()> insert;
  } cases[] = {
      {"object", [&] { return canvas.TeSet(texts, 1, 0); }, [&] { return canvas.TeInsert(texts, 2, 0); }},
      {"id", [&] { return canvas.TeSet(*env, 70, 1, 0); }, [&] { return canvas.TeInsert(*env, 70, 2, 0); }},
      {"name", [&] { return canvas.TeSet(*env, "words", 1, 0); }, [&] { return canvas.TeInsert(*env, "words", 2, 0); }},
  };
  // Each case first sets entry 1, replacing what the previous case left, then inserts entry 2 at
  // the end.
  for (auto& c : cases) {
    ASSERT_EQ(kErrNone, c.set()) << c.what;
    EXPECT_EQ("one", Text(canvas)) << c.what;
    canvas.TeSelectEnd();
    ASSERT_EQ(kErrNone, c.insert()) << c.what;
    EXPECT_EQ("onetwo", Text(canvas)) << c.what;
  }
  // An unknown id or name gives kErrNotFound.
  EXPECT_EQ(kErrNotFound, canvas.TeSet(*env, 71, 0, 0));
  EXPECT_EQ(kErrNotFound, canvas.TeInsert(*env, "none", 0, 0));
}

TEST_F(TeCanvas, SetCutsAtReturnAndAtTheMaximum) {
  CTeCanvas canvas;
  CTecaFields fields;
  fields.maxLength = 50000;
  Begin(canvas, fields);
  // A limit of 50000 in the record is capped at 32000.
  EXPECT_EQ(32000u, canvas.TeMaxLength());
  // Setting "ab\rcd" keeps only what precedes the return.
  EXPECT_EQ(kErrNone, canvas.TeSet("ab\rcd", 1));
  EXPECT_EQ("ab", Text(canvas));
  EXPECT_TRUE(HeardRefusal(CTeCanvas::kTeCutAtReturn));
  // With the limit at 3, "abcdef" keeps "abc", and the selection then spans the whole text, 0 to
  // 3.
  canvas.TeSetMaxLength(3);
  EXPECT_EQ(kErrNone, canvas.TeSet("abcdef", 1));
  EXPECT_EQ("abc", Text(canvas));
  EXPECT_TRUE(HeardRefusal(CTeCanvas::kTeCutToMax));
  EXPECT_EQ(CiRange(0, 3), canvas.TeSelection());
  // A range whose start is past its end is rejected.
  EXPECT_EQ(kErrInvalidParameter, canvas.TeSetSelection(CiRange(2, 1), 0));
}

TEST_F(TeCanvas, BeginWhileActiveIsRefused) {
  CTeCanvas canvas;
  Begin(canvas, CTecaFields());
  // A second TeBegin on an active canvas is refused and the running session stays.
  EXPECT_EQ(kErrInvalidNesting, canvas.TeBegin(*env, 1, nullptr, nullptr));
  EXPECT_TRUE(canvas.TeInProgress());
  EXPECT_EQ(kErrNone, canvas.TeEnd());
  EXPECT_FALSE(canvas.TeActive());
  // After TeEnd no canvas is current.
  EXPECT_EQ(nullptr, CTeCanvas::TeCurrent());
}

TEST_F(TeCanvas, ReadOnlyRefusesTyping) {
  CTeCanvas canvas;
  CTecaFields fields;
  fields.flags = CTeCanvas::kTeFlagReadOnly;
  Begin(canvas, fields);
  Type(canvas, "ab");
  // A read-only canvas takes no characters and reports kTeReadOnly.
  EXPECT_EQ("", Text(canvas));
  EXPECT_TRUE(HeardRefusal(CTeCanvas::kTeReadOnly));
}

TEST_F(TeCanvas, KeyClasses) {
  // Function keys are excluded yet still generate a character. Shift and the arrows are neutral,
  // and delete is in no class.
  struct {
    unsigned long key;
    bool exclude, neutral, generate;
  } cases[] = {
      {VK_TAB, true, false, false},    {VK_ESCAPE, true, false, false}, {VK_F1, true, false, true},
      {VK_F12, true, false, true},     {VK_SHIFT, false, true, false},  {VK_LEFT, false, true, false},
      {VK_DELETE, false, false, false}, {'A', false, false, true},      {VK_RETURN, false, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.exclude, CTeCanvas::TeExcludeCode(c.key)) << c.key;
    EXPECT_EQ(c.neutral, CTeCanvas::TeNeutralCode(c.key)) << c.key;
    EXPECT_EQ(c.generate, CTeCanvas::TeGenerateChar(c.key)) << c.key;
  }
  // TePassiveCode takes a key and a character. It is true for character 8 with no key and for
  // VK_BACK with no character, and false for a letter key with its character.
  EXPECT_TRUE(CTeCanvas::TePassiveCode(0, 8));
  EXPECT_TRUE(CTeCanvas::TePassiveCode(VK_BACK, 0));
  EXPECT_FALSE(CTeCanvas::TePassiveCode('A', 'a'));
}

TEST_F(TeCanvas, SuspendsInTheBackgroundAndResumesWhenBack) {
  CTeCanvas canvas;
  Begin(canvas, CTecaFields());
  // Deactivating the application suspends the session with reason kTeBackground and leaves a
  // resume pending.
  SendMessageA(platform->AppWindow(), WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_FALSE(canvas.TeInProgress());
  EXPECT_TRUE(canvas.TeResumePending());
  EXPECT_TRUE(HeardAny(CTeCanvas::kTeSuspended, CTeCanvas::kTeBackground));
  EXPECT_EQ(kErrNone, canvas.TeResume());  // still in the background: only remembered
  EXPECT_FALSE(canvas.TeInProgress());
  // Reactivation resumes the pending session and makes it current.
  SendMessageA(platform->AppWindow(), WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_TRUE(canvas.TeInProgress());
  EXPECT_EQ(&canvas, CTeCanvas::TeCurrent());
}

TEST_F(TeCanvas, ModalLoopsSuspendAndResumeByLevel) {
  CTeCanvas outer, inner;
  Begin(outer, CTecaFields(), 1);
  CTecaFields modal;
  // Modality 1 puts this canvas on a level other than the outer one's.
  modal.modality = 1;
  const CiRect rect(300, 100, 330, 400);
  ASSERT_TRUE(Put(env, "canv", 2, "modal", CanvRecord(CiRect(0, 0, 0, 0), 0, C2Vector(0, 0), C2Vector(1, 1), 0, 0)));
  ASSERT_TRUE(Put(env, "teca", 2, "modal", TecaRecord(modal)));
  ASSERT_EQ(kErrNone, inner.TeBegin(*env, 2, nullptr, &rect));
  EXPECT_EQ(kErrNone, inner.TeResume());  // another level: pending
  EXPECT_FALSE(inner.TeInProgress());
  EXPECT_TRUE(inner.TeResumePending());
  // Entering the modal level suspends the outer session and starts the pending inner one.
  platform->BeginModality();
  EXPECT_FALSE(outer.TeInProgress());
  EXPECT_TRUE(inner.TeInProgress());
  EXPECT_EQ(&inner, CTeCanvas::TeCurrent());
  inner.TeEnd();
  platform->EndModality();
  // Once the modal level ends, the outer session is resumed by an explicit call.
  EXPECT_EQ(kErrNone, outer.TeResume());
  EXPECT_TRUE(outer.TeInProgress());
}

TEST_F(TeCanvas, ControlShortcutsCompareKeysOnKeyDown) {
  // VK_F7 has the same value as the character 'v' (0x76), so the F7 case fails if the shortcut
  // compares the key code with a character. kTeFlagNoClipboard turns the Control+V shortcut off.
  struct {
    const char* what;
    unsigned long flags;
    UINT key;
    const char* text;
  } cases[] = {
      {"Control+V pastes", 0, 'V', "abzz"},
      {"Control+F7 is no paste", 0, VK_F7, "ab"},
      {"Control+V without clipboard keys", CTeCanvas::kTeFlagNoClipboard, 'V', "ab"},
  };
  long id = 1;
  for (const auto& c : cases) {
    CTeCanvas canvas;
    CTecaFields fields;
    fields.flags = c.flags;
    Begin(canvas, fields, id++);
    canvas.TeSet("ab", 0);
    canvas.TeSelectEnd();
    PutOnClipboard(canvas.DestWindow(), "zz");
    // keybd_event sets the system key state, and the pump lets Control read as held when
    // HandleKeyDown runs.
    keybd_event(VK_CONTROL, 0, 0, 0);
    Pump();
    CPlatformData event(canvas.DestWindow(), WM_KEYDOWN, c.key, 1, 0);
    // HandleKeyDown is called directly, with both message fields set to the key.
    event.SetMessage0(c.key);
    event.SetMessage1(c.key);
    canvas.HandleKeyDown(&event);
    // Control is released so later cases and tests do not see it held.
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    Pump();
    EXPECT_EQ(c.text, Text(canvas)) << c.what;
  }
}

TEST_F(TeCanvas, PaintsItsBackgroundThroughTheControlColourMessage) {
  // Canvas 3 gets background 0xFF00FF00. Each read-back pixel of the 5-by-5 patch must equal that
  // value without its top byte.
  ASSERT_TRUE(Put(env, "canv", 3, "green", CanvRecord(CiRect(0, 0, 0, 0), 0, C2Vector(0, 0), C2Vector(1, 1),
                                                      0xFF00FF00ul, 1)));
  ASSERT_TRUE(Put(env, "teca", 3, "green", TecaRecord(CTecaFields())));
  CTeCanvas canvas;
  const CiRect rect(200, 100, 230, 400);
  ASSERT_EQ(kErrNone, canvas.TeBegin(*env, 3, nullptr, &rect));
  ASSERT_EQ(kErrNone, canvas.TeResume());
  // Invalidate with erase and paint at once, then pump so the control-colour message reaches the
  // canvas before read-back.
  InvalidateRect(canvas.DestWindow(), nullptr, TRUE);
  UpdateWindow(canvas.DestWindow());
  Pump();
  const std::vector<unsigned long> pixels = ReadPixels(canvas.DestWindow(), CiRect(20, 250, 25, 255));
  ASSERT_FALSE(pixels.empty());
  for (unsigned long pixel : pixels) EXPECT_EQ(0x00FF00ul, pixel);
}

namespace {
long KeepEditingAfterClicks(CTeCanvas*, CCFEntryParms& message, CCFEntryData&) {
  // Adds kTeKeepEditing to Par1 of each button message, keeping its other bits.
  if (message.Value() == CTeCanvas::kTeButton) message.SetPar1(message.Par1() | CTeCanvas::kTeKeepEditing);
  return 0;
}
}  // namespace

TEST_F(TeCanvas, AClickOutsideEndsEditingUnlessTheFilterKeepsIt) {
  // A second visible popup away from the edited canvas, alive for both passes; a click on it is
  // outside the edited canvas.
  CCanvas elsewhere(CiRect(400, 500, 450, 600), 1, CCanvas::kStylePopup, nullptr, 100);
  for (bool keep : {false, true}) {
    CTeCanvas canvas;
    // Separate ids give each pass its own records.
    Begin(canvas, CTecaFields(), keep ? 2 : 1);
    if (keep) canvas.TeSetFilter(KeepEditingAfterClicks);
    PostMessageA(elsewhere.DestWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    Pump();
    EXPECT_EQ(keep, canvas.TeInProgress() != 0) << keep;
  }
}

TEST_F(TeCanvas, LinkingProceduresNeedsTheFragmentSystem) {
  CTeCanvas canvas;
  Begin(canvas, CTecaFields());
  // Without a fragment system, linking is refused with kErrNoFragmentSystem.
  EXPECT_EQ(kErrNoFragmentSystem, canvas.LinkSymbolReferenceTable(*env, 1, nullptr));
}
