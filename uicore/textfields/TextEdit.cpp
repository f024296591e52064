/*
 * Wraps one system EDIT child window. The constructor creates and subclasses it, storing the
 * object pointer in the window's user data so the shared WindowProc can find it. WindowProc
 * filters characters through KeyFilter, forwards Return and Escape to the owner window, and hands
 * Tab and accepted keys to the key procedure set with SetTEProcs. Text is read back through a
 * member buffer, and numbers pass through FormatNumber and ParseNumber, which write a point and
 * accept a point or a comma.
 */
#include "uicore/textfields/TextEdit.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/application/Appl.h"
#include "core/application/IntlSupport.h"
#include "core/application/Platform.h"
#include "core/application/ReceiverData.h"
#include "uicore/input/UIInput.h"

// Set at static initialisation; the constructor falls back to ANSI_VAR_FONT if it is null.
HFONT zCTextEdit::font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
// The EDIT class's procedure, taken from the first field made and then used by every field, and by
// windows whose field is gone.
WNDPROC zCTextEdit::classProc = nullptr;

namespace {

// Virtual key codes and characters share 8, 9, 13 and 27; 37, 39 and 46 are Left, Right and Delete
// as key codes but '%', the apostrophe and '.' as characters, which is why KeyFilter keeps key and
// ch apart.
enum : char { kBack = 8, kTab = 9, kReturn = 13, kEscape = 27, kLeft = 37, kRight = 39, kDelete = 46 };
// A selection offset past the text: 0 to kWholeText selects everything, kWholeText to kWholeText
// leaves the caret at the end.
enum : unsigned long { kWholeText = 32000 };

// The platform application's instance when CAppl::Appl() is a CPlatform, else the running
// module's.
HINSTANCE AppInstance() {
  CPlatform* platform = dynamic_cast<CPlatform*>(CAppl::Appl());
  return platform ? platform->AppInstance() : GetModuleHandleA(nullptr);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// valid stays 0 if the window cannot be created; the range defaults to plus or minus 1e8 and no
// flags are set.
zCTextEdit::zCTextEdit(const zCTextEditCreation& c)
    : window(nullptr),
      valid(0),
      owner(c.owner),
      location(c.rect),
      limit(c.limit),
      flags(0),
      first(c.first),
      second(c.second),
      minimum(-1e8f),
      maximum(1e8f),
      active(0),
      visible(0),
      enabled(1),
      multiLine(c.multiLine),
      keyProc(nullptr),
      ownerElement(nullptr),
      text() {
  DWORD style = WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL;
  if (c.multiLine) style |= ES_MULTILINE;
  if (c.just == zCTextEditCreation::kRight) style |= ES_RIGHT;
  if (c.just == zCTextEditCreation::kCentred) style |= ES_CENTER;
  window = CreateWindowExA(0, "EDIT", "", style, c.rect.left, c.rect.top, c.rect.Width(), c.rect.Height(), owner,
                           nullptr, AppInstance(), nullptr);
  if (!window) return;
  SendMessageA(window, WM_SETFONT, (WPARAM)(font ? font : GetStockObject(ANSI_VAR_FONT)), 0);
  // The control's own limit is the field's, so that a paste cannot pass it either.
  SendMessageA(window, EM_LIMITTEXT, (WPARAM)limit, 0);
  // User data is set before the procedure is replaced, so the first message WindowProc sees
  // already finds the field.
  WNDPROC own = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
  if (!classProc) classProc = own;
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
  visible = 1;
  valid = 1;
}

zCTextEdit::~zCTextEdit() {
  if (window) {
    // Clearing the user data first sends messages during destruction to the class procedure rather
    // than to this object.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
  }
  window = nullptr;
  valid = 0;
}

void zCTextEdit::SetLimit(unsigned long n) {
  limit = n;
  if (window) SendMessageA(window, EM_LIMITTEXT, (WPARAM)n, 0);
}

void zCTextEdit::Show() {
  visible = 1;
  if (window) ShowWindow(window, SW_SHOWNA);
}

void zCTextEdit::Hide() {
  visible = 0;
  if (window) ShowWindow(window, SW_HIDE);
}

// Follows the real focus; active only records the last Activate argument, and Activate(0) does not
// take the focus away.
unsigned char zCTextEdit::Active() const { return window && GetFocus() == window; }

void zCTextEdit::Enable(unsigned char on) {
  enabled = on;
  if (window) EnableWindow(window, on);
}

void zCTextEdit::Activate(unsigned char on) {
  if (on && window) {
    SetActiveWindow(window);
    SetFocus(window);
  }
  active = on;
}

unsigned char zCTextEdit::Button(const C2iVector&, unsigned char) {
  if (visible && enabled) Activate(1);
  return 1;
}

void zCTextEdit::SetSelection(unsigned long start, unsigned long end) {
  if (window) SendMessageA(window, EM_SETSEL, (WPARAM)start, (LPARAM)end);
}

unsigned long zCTextEdit::TELength() const { return window ? (unsigned long)GetWindowTextLengthA(window) : 0; }

const char* zCTextEdit::TEText() {
  text[0] = 0;
  // Text longer than 255 characters is cut to the buffer; the pointer stays valid only until the
  // next call rewrites it.
  if (window) GetWindowTextA(window, text, (int)sizeof text);
  return text;
}

float zCTextEdit::TEValue() { return (float)ParseNumber(TEText()); }

unsigned char zCTextEdit::SetText(const char* t, unsigned char, unsigned char) {
  if (window) SetWindowTextA(window, t ? t : "");
  return 1;
}

unsigned char zCTextEdit::SetTextI(long value, unsigned char) {
  char buffer[kShortTextSize];
  std::snprintf(buffer, sizeof buffer, "%ld", value);
  return SetText(buffer, 0, 0);
}

unsigned char zCTextEdit::SetTextR(float value, unsigned char) {
  char buffer[kShortTextSize];
  FormatNumber(buffer, sizeof buffer, "%.2f", value);
  return SetText(buffer, 0, 0);
}

void zCTextEdit::SetTEValue(float value) {
  char buffer[kTextSize];
  FormatNumber(buffer, sizeof buffer, "%f", value);
  SetText(buffer, 0, 0);
}

unsigned char zCTextEdit::IncrementTEValue(unsigned char up, float step) {
  if (!HasFlag(kNumeric)) return 1;
  const float v = TEValue() + (up ? step : -step);
  SetTEValue(v);
  // After the %f write the text is rewritten: 1.5 has a fraction of 0.5, above 0.001, and shows as
  // 1.50; 2.0 shows as 2.
  if (std::fabs(v - std::trunc(v)) > 0.001f)
    SetTextR(v, 0);
  else
    SetTextI((long)v, 0);
  Update(1);
  return 1;
}

unsigned char zCTextEdit::KeyFilter(char key, char ch) {
  // Order matters: command keys pass everything, then Return and Escape are refused, then the
  // length limit applies before any character rule.
  if (zCUIInput::CommandDown()) return 0;
  if (ch == kReturn || ch == kEscape || key == kReturn || key == kEscape) return 1;
  // At the limit a selection will be replaced, so anything passes; without one only Backspace and
  // the arrows do. With limit 3, abc and the caret at the end, d is refused but character 8
  // passes.
  if (TELength() >= limit) {
    DWORD start = 0, end = 0;
    if (window) SendMessageA(window, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    if (start != end) return 0;
    return (key == kBack || key == kLeft || key == kRight || ch == kBack) ? 0 : 1;
  }
  if (IsDigit(ch)) return 0;
  // The decimal point is refused under kNoDecimalPoint even without kNumeric; fields without
  // kNumeric accept everything else.
  if (HasFlag(kNoDecimalPoint) && ch == '.') return 1;
  if (!HasFlag(kNumeric)) return 0;
  // Editing keys by their key codes; Backspace and Tab also arrive as characters.
  if (key == kBack || key == kTab || key == kLeft || key == kRight || key == kDelete) return 0;
  if (ch == kBack || ch == kTab) return 0;
  if (ch == ',' || ch == '-' || ch == '.') return 0;
  return 1;
}

unsigned char zCTextEdit::KeyDown(char, char) {
  // Only clamps, and only for a shown field with kClamp; text in range is not rewritten, so 50
  // stays 50 while -5 with minimum 0 becomes 0.000000.
  if (!visible || !HasFlag(kClamp)) return 1;
  const float value = TEValue();
  if (value < minimum) SetTEValue(minimum);
  if (value > maximum) SetTEValue(maximum);
  return 1;
}

unsigned char zCTextEdit::Update(unsigned char selectAll) {
  if (!visible || !window) return 1;
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  // The selection is left alone while the language is Kanji.
  if (CIntlSupport::language != CIntlSupport::kKanji) {
    if (selectAll)
      SetSelection(0, kWholeText);
    else
      SetSelection(kWholeText, kWholeText);
  }
  return 1;
}

long zCTextEdit::SetLocation(const CiRect& r) {
  if (window) {
    MoveWindow(window, r.left, r.top, r.Width(), r.Height(), TRUE);
    InvalidateRect(window, nullptr, TRUE);
  }
  return 0;
}

void zCTextEdit::NotifyOwner(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (!keyProc) return;
  // The record takes the time, pulse and pointer from the application itself.
  CPlatformData data(hwnd, msg, wParam, lParam, 0);
  data.SetMessage0(wParam);
  CElement* target = nullptr;
  keyProc(ownerElement, target, data);
}

void zCTextEdit::CallKeyProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!keyProc) return;
  CPlatformData data(window, message, wParam, lParam, 0);
  data.SetMessage0(wParam);
  // WM_CHAR records get only message word 0.
  if (message == WM_KEYDOWN) data.SetMessage1(wParam);  // the key code, as the platform's records
  CElement* target = nullptr;
  keyProc(ownerElement, target, data);
}

LRESULT zCTextEdit::CallClass(UINT message, WPARAM wParam, LPARAM lParam) {
  return classProc ? CallWindowProcA(classProc, window, message, wParam, lParam)
                   : DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK zCTextEdit::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  zCTextEdit* field = reinterpret_cast<zCTextEdit*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // With no field attached, as during destruction, the window behaves as a plain EDIT control.
  if (!field) return classProc ? CallWindowProcA(classProc, window, message, wParam, lParam)
                               : DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    // Asking for all keys keeps a dialog manager from taking Tab, Return and Escape.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      // Return and Escape never reach the control; the owner receives them as WM_CHAR with the
      // same words.
      if (wParam == kReturn || wParam == kEscape) return SendMessageA(field->owner, WM_CHAR, wParam, lParam);
      if (wParam == kTab) {
        // Tab goes only to the key procedure, which moves the focus through the list.
        field->CallKeyProc(WM_KEYDOWN, wParam, lParam);
        return 1;
      }
      // Other keys go to the control first; the key procedure hears of them only when the class
      // procedure returns nonzero.
      if (field->CallClass(message, wParam, lParam)) field->CallKeyProc(WM_KEYDOWN, wParam, lParam);
      return 0;
    case WM_CHAR: {
      const char c = (char)wParam;
      // A character has no key code: only the character rules apply.
      if (c == kTab || field->KeyFilter(0, c)) return 1;
      LRESULT answer = field->CallClass(message, wParam, lParam);
      // The key procedure is called only for a nonzero answer from the control, and that answer is
      // returned as it is.
      if (answer) field->CallKeyProc(WM_CHAR, (WPARAM)(intptr_t)c, lParam);
      return answer;
    }
    default: return field->CallClass(message, wParam, lParam);
  }
}

void zCTextEdit::FormatNumber(char* out, unsigned long size, const char* format, double value) {
  if (!out || size == 0) return;
  // snprintf cuts and terminates: 123456.0 with %f into 6 bytes gives 12345.
  std::snprintf(out, size, format, value);
  // Whatever the C locale's decimal separator, the fields write a point.
  for (char* p = out; *p; ++p)
    if (*p == ',') *p = '.';
}

double zCTextEdit::ParseNumber(const char* t) {
  if (!t) return 0.0;
  while (*t == ' ' || *t == '\t') ++t;
  double sign = 1.0;
  // At most one sign is taken.
  if (*t == '+' || *t == '-') sign = *t++ == '-' ? -1.0 : 1.0;
  double value = 0.0;
  bool digits = false;
  // digits is set by any digit before or after the separator, so .5 reads 0.5 while a lone . reads
  // 0.
  for (; IsDigit(*t); ++t, digits = true) value = value * 10.0 + (*t - '0');
  if (*t == '.' || *t == ',') {
    double scale = 0.1;
    for (++t; IsDigit(*t); ++t, scale *= 0.1, digits = true) value += (*t - '0') * scale;
  }
  if (!digits) return 0.0;
  // An e with no digits after it is ignored: 5e reads 5.
  if (*t == 'e' || *t == 'E') {
    const char* e = t + 1;
    int expSign = 1;
    if (*e == '+' || *e == '-') expSign = *e++ == '-' ? -1 : 1;
    if (IsDigit(*e)) {
      int exponent = 0;
      // The exponent stops growing once it reaches 400, which keeps the int from overflowing;
      // -2.5e2 gives 2.5 times 100 with sign -1, so -250.
      for (; IsDigit(*e) && exponent < 400; ++e) exponent = exponent * 10 + (*e - '0');
      value *= std::pow(10.0, expSign * exponent);
    }
  }
  return sign * value;
}
