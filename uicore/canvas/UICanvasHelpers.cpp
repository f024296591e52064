// Static helpers of the UI canvas that element procedures, panels and derived canvases share.
#include <cstring>

#include "core/application/Appl.h"
#include "core/application/ReceiverData.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/status/CorvixStatus.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/input/UIInput.h"

// These blend and tick statics are shared by all canvases, so resetting or stepping them from one
// canvas affects every other.
long zCUICanvas::hiliteblend = 0;
long zCUICanvas::hilitedirection = 20;
float zCUICanvas::ophiliteblend = 0.0f;
float zCUICanvas::ophilitedirection = 0.1f;
unsigned long zCUICanvas::beginhiliteticks = 0;
unsigned long zCUICanvas::lasthiliteticks = 0;

// Copies entry index of the named text table, with its terminator, into out. On any failure out is
// left unchanged.
long zCUICanvas::GetText(CResourceEnv* env, char* out, unsigned long size, const char* table, unsigned long index) {
  if (!env || !out || !table) return kErrInvalidParameter;
  CIxText texts(*env, table, kIxNoIndex);
  if (!texts.IsValid()) return CorvixError_(texts.Result());
  // The holder keeps the table's texts held while the entry is read and copied.
  CIxTxHolder holder(&texts, 1);
  if (holder.Result()) return CorvixError_(holder.Result());
  // An index past the last entry reports kErrEndOfFile, not a parameter error.
  if (index >= texts.Entries()) return kErrEndOfFile;
  const char* text = texts.Text(index);
  const size_t length = std::strlen(text);
  // The terminator must fit too. Example: size 8 takes a 7-character text (8 bytes copied), and an
  // 8-character text gets kErrInvalidSize.
  if (length >= size) return kErrInvalidSize;
  std::memcpy(out, text, length + 1);
  return 0;
}

long zCUICanvas::GetText(char* out, unsigned long size, const char* table, unsigned long index) {
  // Without an application the environment is null, and the call gives kErrInvalidParameter.
  return GetText(CAppl::Appl() ? CAppl::Appl()->ResEnv() : nullptr, out, size, table, index);
}

void zCUICanvas::ResetHiliteData() {
  hiliteblend = 0;
  hilitedirection = 20;
  beginhiliteticks = zCUIInput::Ticks();
  lasthiliteticks = 0;
}

void zCUICanvas::ResetOpHiliteData() {
  ophiliteblend = 0.0f;
  ophilitedirection = 0.1f;
  beginhiliteticks = zCUIInput::Ticks();
  lasthiliteticks = 0;
}

// Moves the blend by 20 per call and bounces it between 0 and 256. Trace: 240 steps to 260, is
// clamped to 256 and turns down; 16 steps to -4, is clamped to 0 and turns up.
long zCUICanvas::StepHiliteBlend() {
  hiliteblend += hilitedirection;
  if (hiliteblend > 256) {
    hiliteblend = 256;
    hilitedirection = -20;
  } else if (hiliteblend < 0) {
    hiliteblend = 0;
    hilitedirection = 20;
  }
  return hiliteblend;
}

// Linear search that returns the first entry with a matching name; entries without a name are
// skipped, and n of 0 gives null.
const zCUICanvas::SSliderData* zCUICanvas::FindSlider(const char* name, const SSliderData* table, unsigned long n) {
  if (!name || !table) return nullptr;
  for (unsigned long i = 0; i < n; ++i)
    if (table[i].name && std::strcmp(table[i].name, name) == 0) return table + i;
  return nullptr;
}

long zCUICanvas::GetColorAt(const C2iVector& p) {
  // A null window handle gives the device context of the whole screen, so p is in screen
  // coordinates.
  HDC screen = GetDC(nullptr);
  if (!screen) return 0;
  const COLORREF c = GetPixel(screen, p.x, p.y);
  ReleaseDC(nullptr, screen);
  // A failed read and a pixel outside the screen both return 0, the same value as black.
  if (c == CLR_INVALID) return 0;
  // Repacks COLORREF's 0x00BBGGRR layout into 0xRRGGBB; pure red gives 0xFF0000.
  return (long)(((unsigned long)GetRValue(c) << 16) | ((unsigned long)GetGValue(c) << 8) | GetBValue(c));
}

unsigned char zCUICanvas::CommandCharEvent(CPlatformData* pd, unsigned long c1, unsigned long c2) {
  // True only with platform data present, Command held, and a character equal to either c1 or c2.
  return pd && pd->CommandWasDown() && (pd->CharCode() == c1 || pd->CharCode() == c2);
}

unsigned char zCUICanvas::OptionCharEvent(CPlatformData* pd, unsigned long c1, unsigned long c2) {
  return pd && !pd->OptionWasDown() && (pd->CharCode() == c1 || pd->CharCode() == c2);
}

unsigned char zCUICanvas::CommandKeyEvent(CPlatformData* pd, unsigned long k1, unsigned long k2) {
  // Same test as CommandCharEvent, applied to the key code instead of the character.
  return pd && pd->CommandWasDown() && (pd->KeyCode() == k1 || pd->KeyCode() == k2);
}

unsigned char zCUICanvas::OptionKeyEvent(CPlatformData* pd, unsigned long k1, unsigned long k2) {
  return pd && !pd->OptionWasDown() && (pd->KeyCode() == k1 || pd->KeyCode() == k2);
}
