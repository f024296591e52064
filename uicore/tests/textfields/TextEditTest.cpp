/*
 * Drives real EDIT child windows made through zCTextEditList on a popup owner window. Characters
 * and keys are sent with SendMessageA, so they pass synchronously through zCTextEdit::WindowProc
 * and its key filter before the text is read back. The owner's window procedure records every
 * WM_CHAR it receives, which is how Return forwarding is observed. Tests that depend on modifier
 * keys hold a CScriptedInput, which is the input source while it lives, so its shift and command
 * fields decide what zCUIInput reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/application/canvas/CanvasFixture.h"
#include "uicore/tests/support/ScriptedInput.h"
#include "uicore/textfields/TeElement.h"
#include "uicore/textfields/TextEditList.h"

namespace {

// Characters the owner window received, in order; a global because OwnerProc is a plain callback
// with no place for state, and cleared in SetUp so each test sees only its own.
std::vector<WPARAM> ownerChars;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR) ownerChars.push_back(wParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

// Real "EDIT" fields on an owner window of the virtual display.
class TextEditTest : public CanvasFixture {
 protected:
  // The class is registered in each SetUp and unregistered in each TearDown, so the name is free
  // again for the next test's RegisterClassA.
  void SetUp() override {
    CanvasFixture::SetUp();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TextEditTestOwner";
    RegisterClassA(&wc);
    owner = CreateWindowExA(0, "TextEditTestOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, owner);
    ownerChars.clear();
  }
  void TearDown() override {
    // Fields go before their owner: each field's destructor clears its window's user data and
    // destroys that window, which needs the handle still live.
    list.DeleteAll();
    DestroyWindow(owner);
    UnregisterClassA("TextEditTestOwner", GetModuleHandleA(nullptr));
    CanvasFixture::TearDown();
  }
  // Made through the list so that TearDown's DeleteAll frees it; different top values keep several
  // fields apart on the owner.
  zCTextEdit* NewField(unsigned long limit, unsigned long flags, long top = 10) {
    zCTextEdit* field = nullptr;
    EXPECT_EQ(kErrNone, list.CreateTextEdit(
                     zCTextEditCreation(owner, CiRect(top, 10, top + 20, 110), 0, 8, limit, zCTextEditCreation::kLeft, 0),
                     field));
    // The creation carries no flags (the constructor starts from 0), so they are set here; the
    // cast only fits SetFlags.
    field->SetFlags((long)flags);
    field->Show();
    return field;
  }
  static void Type(zCTextEdit* field, const char* text) {
    // Each character is a synchronous WM_CHAR with a repeat count of 1 in lParam, so WindowProc
    // has filtered and applied it before the next is sent.
    for (const char* c = text; *c; ++c) SendMessageA(field->Window(), WM_CHAR, (WPARAM)(unsigned char)*c, 1);
  }

  HWND owner = nullptr;
  zCTextEditList list;
};

TEST_F(TextEditTest, TypingGoesThroughTheKeyFilter) {
  struct Case {
    unsigned long flags;
    unsigned long limit;
    const char* typed;
    const char* text;
  } const cases[] = {
      {zCTextEdit::kNumeric, 16, "1a2b", "12"},
      {zCTextEdit::kNumeric, 16, "-1,5.", "-1,5."},
      {zCTextEdit::kNumeric, 16, "%'7", "7"},  // key codes 37 and 39 are no characters
      {zCTextEdit::kNumeric | zCTextEdit::kNoDecimalPoint, 16, "1.5", "15"},
      {0, 16, "ab c", "ab c"},
      {0, 3, "abcd", "abc"},
      {0, 3, "abc\b", "ab"},  // Backspace at the limit
  };
  // Each case gets a new field; earlier ones stay on the owner until TearDown.
  for (const Case& c : cases) {
    zCTextEdit* field = NewField(c.limit, c.flags);
    Type(field, c.typed);
    EXPECT_STREQ(c.text, field->TEText()) << c.typed;
  }
}

TEST_F(TextEditTest, KeyFilterTable) {
  // While it lives, command, shift and the other modifiers come from here, all 0 until set.
  CScriptedInput input;
  zCTextEdit* numeric = NewField(4, zCTextEdit::kNumeric);
  struct Case {
    char key, ch;
    unsigned char refused;
  } const cases[] = {{0, '5', 0},  {0, 'x', 1},  {0, ',', 0},  {0, '-', 0},  {37, 0, 0}, {39, 0, 0}, {46, 0, 0},
                     {0, 46, 0},   // '.' as a character
                     {0, 37, 1},   // '%' is no arrow key
                     {13, 13, 1}, {27, 27, 1}, {8, 8, 0}};
  // With limit 4 and an empty field the length rule is skipped: 'x' is neither a digit nor one of
  // , - . and is refused, while key 37 passes as the Left arrow.
  for (const Case& c : cases) EXPECT_EQ(c.refused, numeric->KeyFilter(c.key, c.ch)) << (int)c.key << "/" << (int)c.ch;
  // A full field refuses what would add a character; Backspace, by its key code or its character
  // alone, and the Left and Right arrows still pass.
  numeric->SetText("1234", 0, 0);
  // Caret at the end with no selection: start equals end, so only Backspace and the arrows pass.
  numeric->SetSelection(4, 4);
  const Case full[] = {{0, '5', 1}, {8, 8, 0}, {8, 0, 0}, {0, 8, 0}, {37, 0, 0}, {39, 0, 0}};
  for (const Case& c : full)
    EXPECT_EQ(c.refused, numeric->KeyFilter(c.key, c.ch)) << "full, " << (int)c.key << "/" << (int)c.ch;
  numeric->SetSelection(1, 3);
  EXPECT_EQ(0, numeric->KeyFilter(0, '5'));  // a selection will be replaced
  // KeyFilter checks Command before anything else, so even 'x' in a full field passes.
  input.command = 1;
  numeric->SetSelection(4, 4);
  EXPECT_EQ(0, numeric->KeyFilter(0, 'x'));  // Command keys pass
}

TEST_F(TextEditTest, PastingCannotPassTheLimit) {
  zCTextEdit* field = NewField(5, 0);
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  const char text[] = "123456789";
  // After SetClipboardData the clipboard owns this memory, so it is not freed here.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
  memcpy(GlobalLock(memory), text, sizeof text);
  GlobalUnlock(memory);
  SetClipboardData(CF_TEXT, memory);
  CloseClipboard();
  // WindowProc's switch has no case for WM_PASTE, so it reaches the EDIT class unfiltered; only
  // the control's own EM_LIMITTEXT bounds it.
  SendMessageA(field->Window(), WM_PASTE, 0, 0);
  EXPECT_LE(field->TELength(), 5ul);
}

TEST_F(TextEditTest, NumbersAreClampedSteppedAndReadWithPointOrComma) {
  zCTextEdit* field = NewField(64, zCTextEdit::kNumeric | zCTextEdit::kClamp);
  field->SetRange(0.0f, 100.0f);
  struct Clamp {
    const char* text;
    const char* expected;
  } const clamps[] = {{"1e9", "100.000000"}, {"-5", "0.000000"}, {"50", "50"}};
  for (const Clamp& c : clamps) {
    field->SetText(c.text, 0, 0);
    // KeyDown ignores its key and only clamps: 1e9 parses above 100 and is rewritten with %f as
    // 100.000000, while 50 is in range and keeps its text.
    field->KeyDown(0, 0);
    EXPECT_STREQ(c.expected, field->TEText()) << c.text;
  }
  struct Step {
    const char* text;
    float step;
    const char* expected;
  } const steps[] = {{"1", 0.5f, "1.50"}, {"1.5", 0.5f, "2"}, {"1,5", 0.5f, "2"}, {"", 1.0f, "1"}};
  for (const Step& s : steps) {
    field->SetText(s.text, 0, 0);
    // 1 + 0.5 = 1.5 has a fraction and is written with %.2f as 1.50; 1.5 + 0.5 = 2.0 is written as
    // the integer 2; an empty field parses as 0.
    field->IncrementTEValue(1, s.step);
    EXPECT_STREQ(s.expected, field->TEText()) << s.text;
  }
  struct Parse {
    const char* text;
    double value;
  } const parses[] = {{"2.5", 2.5}, {"2,5", 2.5}, {"-2.5e2", -250.0}, {"abc", 0.0}, {"", 0.0}, {"7x", 7.0}};
  // -2.5e2 reads as 2.5 times 10 squared with a minus sign; 7x stops at the x and keeps 7.
  for (const Parse& p : parses) EXPECT_DOUBLE_EQ(p.value, zCTextEdit::ParseNumber(p.text)) << p.text;
  char small[6];
  zCTextEdit::FormatNumber(small, sizeof small, "%f", 123456.0);
  EXPECT_STREQ("12345", small);  // cut, never past the buffer
}

TEST_F(TextEditTest, TabOrderWrapsAndReturnReachesTheOwner) {
  zCTextEdit* a = NewField(16, 0, 10);
  zCTextEdit* b = NewField(16, 0, 40);
  zCTextEdit* c = NewField(16, 0, 70);
  // ActivateNext and ActivatePrev are checked only through which field then has the focus.
  list.ActivateNext();  // none has the focus: the first
  EXPECT_TRUE(a->Active());
  list.ActivateNext();
  EXPECT_TRUE(b->Active());
  list.ActivateNext();
  list.ActivateNext();  // from the last to the first
  EXPECT_TRUE(a->Active());
  list.ActivatePrev();  // from the first to the last
  EXPECT_TRUE(c->Active());
  EXPECT_TRUE(c->ActiveFlag());
  EXPECT_FALSE(a->ActiveFlag());
  // WindowProc turns a Return key-down into a WM_CHAR sent to the owner window, which OwnerProc
  // records.
  SendMessageA(c->Window(), WM_KEYDOWN, 13, 1);
  ASSERT_EQ(1u, ownerChars.size());
  EXPECT_EQ(13u, ownerChars[0]);
}

TEST_F(TextEditTest, TheElementTabsThroughItsList) {
  CScriptedInput input;
  zCTeElement first(CElemCreate(CiRect(10, 10, 30, 110), 1, 1, 0, "first"));
  zCTeElement second(CElemCreate(CiRect(40, 10, 60, 110), 1, 1, 0, "second"));
  // CreateTE without a rectangle uses the element's local location and a limit of 256, and does
  // not add the field to the list, so both are inserted here.
  ASSERT_EQ(kErrNone, first.CreateTE(owner, 0, &list));
  ASSERT_EQ(kErrNone, second.CreateTE(owner, 0, &list));
  zCTextEdit* f1 = first.GetTE();
  zCTextEdit* f2 = second.GetTE();
  ASSERT_TRUE(list.InsertEntries(&f1, 1));
  ASSERT_TRUE(list.InsertEntries(&f2, 1));
  EXPECT_EQ(256ul, f1->Limit());
  f1->Show();
  f2->Show();
  f1->Activate(1);
  // A Tab key-down with the key code in both message words, as CallKeyProc builds for WM_KEYDOWN.
  CPlatformData tab(f1->Window(), WM_KEYDOWN, 9, 0, 0);
  tab.SetMessage0(9);
  tab.SetMessage1(9);
  CElement* target = nullptr;
  // With shift 0 in the scripted input, TEKeyDown steps forward through the list and names the
  // element as target.
  EXPECT_EQ(kErrHandled, zCTeElement::TEKeyDown(&first, target, tab));
  EXPECT_EQ(&first, target);
  EXPECT_TRUE(f2->Active());
  // Keys to a field without the focus are not its business.
  EXPECT_EQ(kErrNone, zCTeElement::TEKeyDown(&first, target, tab));
}

}  // namespace
