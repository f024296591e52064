#pragma once
// Text fields: the only native controls of the UI. zCTextEdit is a child window of the system's
// "EDIT" class over a canvas, subclassed so that it filters characters (digits only, no decimal
// point, a length limit), clamps numbers to a range, steps numbers, passes Return and Escape to
// the canvas window and moves the focus with Tab. Numbers are written with bounded writes and read
// independently of the C locale: a point and a comma both separate the decimals.
#include <windows.h>

#include "core/geometry/IntRect.h"
#include "core/runtime/memory/BaseRecord.h"
#include "uicore/uicore_export.h"

class CElement;
class CPlatformData;

typedef long (*zCTextEditKeyProc)(CElement* owner, CElement*& target, CPlatformData& data);

class UICORE_API zCTextEditCreation : public CBaseObject {
 public:
  enum EJust : long { kLeft = 0, kCentred = 1, kRight = 2 };

  zCTextEditCreation(HWND owner, const CiRect& rect, long first, long second, unsigned long limit, EJust just,
                     unsigned char multiLine)
      : owner(owner), rect(rect), limit(limit), first(first), second(second), just(just), multiLine(multiLine) {}
  zCTextEditCreation(const zCTextEditCreation&) = default;
  zCTextEditCreation& operator=(const zCTextEditCreation&) = default;

  HWND owner;
  CiRect rect;
  unsigned long limit;
  long first;
  long second;
  EJust just;
  unsigned char multiLine;
};

class UICORE_API zCTextEdit : public CBaseObject {
 public:
  enum ETextEditFlags : unsigned long { kNumeric = 0x1, kClamp = 0x2, kNoDecimalPoint = 0x4 };
  enum : unsigned long { kTextSize = 256, kShortTextSize = 32 };

  explicit zCTextEdit(const zCTextEditCreation& creation);
  ~zCTextEdit() override;
  zCTextEdit(const zCTextEdit&) = delete;
  zCTextEdit& operator=(const zCTextEdit&) = delete;

  unsigned char IsValid() const { return valid; }
  HWND Window() const { return window; }
  HWND Owner() const { return owner; }
  const CiRect& Location() const { return location; }
  CElement* OwnerElement() const { return ownerElement; }
  unsigned long Limit() const { return limit; }
  void SetLimit(unsigned long n);
  void SetRange(float min, float max) {
    minimum = min;
    maximum = max;
  }
  float Minimum() const { return minimum; }
  float Maximum() const { return maximum; }
  void SetFlag(ETextEditFlags f) { flags |= f; }
  void SetFlags(long f) { flags = (unsigned long)f; }
  unsigned char HasFlag(ETextEditFlags f) const { return (flags & f) != 0; }
  void SetTEProcs(CElement* owner, zCTextEditKeyProc proc) {
    ownerElement = owner;
    keyProc = proc;
  }

  void Show();
  void Hide();
  unsigned char Visible() const { return visible; }
  unsigned char Enabled() const { return enabled; }
  unsigned char Active() const;  // the window has the keyboard focus
  unsigned char ActiveFlag() const { return active; }
  void ClearActiveFlag() { active = 0; }
  void Enable(unsigned char on);
  void Activate(unsigned char on);
  unsigned char Button(const C2iVector&, unsigned char);

  void SetSelection(unsigned long start, unsigned long end);
  unsigned long TELength() const;
  const char* TEText();
  float TEValue();
  unsigned char SetText(const char* text, unsigned char, unsigned char);
  unsigned char SetTextI(long value, unsigned char);
  unsigned char SetTextR(float value, unsigned char);
  void SetTEValue(float value);
  unsigned char IncrementTEValue(unsigned char up, float step);
  // 1 when the key is refused. key is a key code (0 when there is none), ch a character.
  unsigned char KeyFilter(char key, char ch);
  unsigned char KeyDown(char key, char ch);
  unsigned char TextKey(char, char, unsigned char command) { return command; }
  static unsigned char IsDecimalPoint(char c, char) { return c == '.'; }
  unsigned char Update(unsigned char selectAll);
  long SetLocation(const CiRect& r);
  void Idle() {}
  void EnableWordWrap(long) {}
  void NotifyOwner(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam);

  // Numbers as the fields write and read them (bounded; '.' whatever the C locale says).
  static void FormatNumber(char* out, unsigned long size, const char* format, double value);
  // The number at the start of text, a point or a comma separating the decimals; 0 for none.
  static double ParseNumber(const char* text);

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  LRESULT CallClass(UINT message, WPARAM wParam, LPARAM lParam);
  void CallKeyProc(UINT message, WPARAM wParam, LPARAM lParam);

  static HFONT font;
  static WNDPROC classProc;

  HWND window;
  unsigned char valid;
  HWND owner;
  CiRect location;
  unsigned long limit;
  unsigned long flags;
  long first;
  long second;
  float minimum;
  float maximum;
  unsigned char active;
  unsigned char visible;
  unsigned char enabled;
  unsigned char multiLine;
  zCTextEditKeyProc keyProc;
  CElement* ownerElement;
  char text[kTextSize];
};
