/*
 * Switches the C run-time to the user's locale and multibyte code page while keeping the host's
 * earlier state, maps single bytes and whole strings between two 8-bit character tables, and wraps
 * input-method calls on the application window. Initialize must run before the input-method calls
 * can do anything, because it looks up imewnd; until then they return their fallback. Terminate
 * clears imewnd and puts the saved run-time state back once, so Initialize can be called again
 * later. String conversion only translates when IsEuropean() is true and otherwise copies the text
 * unchanged, while the byte-type helpers follow the code page that Initialize set.
 */
#include "core/application/IntlSupport.h"

#include <imm.h>
#include <locale.h>
#include <mbctype.h>
#include <mbstring.h>

#include <cstring>

#include "core/application/Platform.h"

// Language starts out as kEuropean until other code changes it.
CIntlSupport::EIntlConstants CIntlSupport::language = CIntlSupport::kEuropean;
HWND CIntlSupport::imewnd = nullptr;
long CIntlSupport::docid = 0;

namespace {

// Bytes 0x80 to 0xFF; the bytes below map to themselves.
const unsigned char kMacToWin[128] = {
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    0x86, 0xB0, 0xA2, 0xA3, 0xA7, 0x95, 0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0xB4, 0xA8, 0xAD, 0xC6, 0xD8,
    0xB0, 0xB1, 0xB2, 0xB3, 0xA5, 0xB5, 0xF0, 0xB7, 0xB8, 0xB9, 0xBA, 0xAA, 0xBA, 0xBD, 0xE6, 0xF8,
    0xBF, 0xA1, 0xAC, 0xB7, 0x83, 0xC5, 0xD0, 0xAB, 0xBB, 0x85, 0xCA, 0xC0, 0xC3, 0xD5, 0x8C, 0x9C,
    0x96, 0x97, 0x93, 0x94, 0x91, 0x92, 0xF7, 0xA4, 0xFF, 0x9F, 0xA6, 0xDB, 0x8B, 0x9B, 0xDE, 0xDF,
    0x87, 0xB7, 0x82, 0x84, 0x89, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,
    0xF0, 0xD2, 0xDA, 0xDB, 0xD9, 0xB9, 0x88, 0x98, 0xAF, 0xF9, 0xFA, 0xBA, 0xB8, 0xFD, 0xFE, 0xFF};

const unsigned char kWinToMac[128] = {
    0x80, 0x81, 0xE2, 0xC4, 0xE3, 0xC9, 0xA0, 0xE0, 0xF6, 0xE4, 0x8A, 0xDC, 0xCE, 0x8D, 0x8E, 0x8F,
    0x90, 0xD4, 0xD5, 0xD2, 0xD3, 0xA5, 0xD0, 0xD1, 0xF7, 0xAA, 0x9A, 0xDD, 0xCF, 0x9D, 0x9E, 0xD9,
    0xA0, 0xC1, 0xA2, 0xA3, 0xD7, 0xB4, 0xDA, 0xA4, 0xAC, 0xA9, 0xBB, 0xC7, 0xC2, 0xD0, 0xA8, 0xF8,
    0xA1, 0xB1, 0xB2, 0xB3, 0xAB, 0xB5, 0xA6, 0xC3, 0xFC, 0xF5, 0xBC, 0xC8, 0xBC, 0xBD, 0xBE, 0xC0,
    0xCB, 0xE7, 0xE5, 0xCC, 0x80, 0x81, 0xAE, 0x82, 0xE9, 0x83, 0xE6, 0xE8, 0xED, 0xEA, 0xEB, 0xEC,
    0xC6, 0x84, 0xF1, 0xEE, 0xEF, 0xCD, 0x85, 0xD7, 0xAF, 0xF4, 0xF2, 0xF3, 0x86, 0xDD, 0xDE, 0xA7,
    0x88, 0x87, 0x89, 0x8B, 0x8A, 0x8C, 0xBE, 0x8D, 0x8F, 0x8E, 0x90, 0x91, 0x93, 0x92, 0x94, 0x95,
    0xB6, 0x96, 0x98, 0x97, 0x99, 0x9B, 0x9A, 0xD6, 0xBF, 0x9D, 0x9C, 0x9E, 0x9F, 0xFD, 0xFE, 0xD8};

// The host's C run-time state before Initialize, put back by Terminate.
char savedLocale[256];
int savedCodePage = 0;
// Guards the saved state, so repeated Initialize calls keep what the first one found.
unsigned char saved = 0;

// Each byte is read before its output is written, and lengths match, so dst may be src itself.
void Translate(char* dst, const char* src, const unsigned char* table) {
  for (; *src; ++src, ++dst) {
    unsigned char c = (unsigned char)*src;
    *dst = (char)(c < 0x80 ? c : table[c - 0x80]);
  }
  *dst = 0;
}

void Convert(char* dst, const char* src, const unsigned char* table) {
  // A null buffer makes this do nothing; dst must hold strlen(src) + 1 bytes.
  if (!dst || !src) return;
  if (CIntlSupport::IsEuropean()) Translate(dst, src, table);
  else std::memmove(dst, src, std::strlen(src) + 1);
}

HWND AppWindow() {
  // nullptr when the application is not a CPlatform, which turns the input-method calls into their
  // fallback.
  CPlatform* platform = dynamic_cast<CPlatform*>(CAppl::Appl());
  return platform ? platform->AppWindow() : nullptr;
}

// Runs an input-method call on the application window's context; fallback without one.
template <class Call>
long WithImeContext(long fallback, Call call) {
  HWND window = AppWindow();
  if (!CIntlSupport::imewnd || !window) return fallback;
  HIMC context = ImmGetContext(window);
  if (!context) return fallback;
  long result = call(context);
  // The context is released after the call, on the path that obtained one.
  ImmReleaseContext(window, context);
  return result;
}

}  // namespace

void CIntlSupport::Initialize() {
  if (!saved) {
    const char* current = setlocale(LC_ALL, nullptr);
    savedLocale[0] = 0;
    // A locale name too long for the buffer leaves savedLocale empty, so Terminate restores only
    // the code page.
    if (current && std::strlen(current) < sizeof savedLocale) std::strcpy(savedLocale, current);
    savedCodePage = _getmbcp();
    saved = 1;
  }
  // The empty name selects the locale from the user's environment.
  setlocale(LC_ALL, "");
  _setmbcp(_MB_CP_LOCALE);
  HWND window = AppWindow();
  imewnd = window ? ImmGetDefaultIMEWnd(window) : nullptr;
}

void CIntlSupport::Terminate() {
  imewnd = nullptr;
  if (!saved) return;
  if (savedLocale[0]) setlocale(LC_ALL, savedLocale);
  _setmbcp(savedCodePage);
  saved = 0;
}

// Bytes below 0x80 pass unchanged; higher ones index the table at byte minus 0x80.
unsigned char CIntlSupport::MacToWin(unsigned char c) { return c < 0x80 ? c : kMacToWin[c - 0x80]; }
unsigned char CIntlSupport::WinToMac(unsigned char c) { return c < 0x80 ? c : kWinToMac[c - 0x80]; }

void CIntlSupport::CharMacToWin(char* dst, const char* src) { Convert(dst, src, kMacToWin); }
void CIntlSupport::CharWinToMac(char* dst, const char* src) { Convert(dst, src, kWinToMac); }
// Uses the same tables as CharMacToWin and CharWinToMac.
void CIntlSupport::ConvertToSys(char* dst, const char* src) { Convert(dst, src, kMacToWin); }
void CIntlSupport::ConvertFromSys(char* dst, const char* src) { Convert(dst, src, kWinToMac); }

long CIntlSupport::SetImeShowStatus(unsigned char open) {
  // Returns 1 without a call when there is no input-method window or context.
  return WithImeContext(1, [open](HIMC context) { return (long)ImmSetOpenStatus(context, open ? TRUE : FALSE); });
}

long CIntlSupport::ResolveIme(unsigned char cancel) {
  return WithImeContext(0, [cancel](HIMC context) {
    // Returns 0 without a call when there is no input-method window or context; cancel discards
    // the composition, otherwise it is completed.
    return (long)ImmNotifyIME(context, NI_COMPOSITIONSTR, cancel ? CPS_CANCEL : CPS_COMPLETE, 0);
  });
}

long CIntlSupport::SetImeFont(const LOGFONTA* logfont) {
  // A null font returns 1 without touching the input method.
  if (!logfont) return 1;
  return WithImeContext(1, [logfont](HIMC context) {
    return (long)ImmSetCompositionFontA(context, const_cast<LOGFONTA*>(logfont));
  });
}

unsigned long CIntlSupport::CharSet() {
  // Kanji is tested before Chinese; every other language gets the ANSI set.
  if (IsKanji()) return SHIFTJIS_CHARSET;
  if (IsChinese()) return CHINESEBIG5_CHARSET;
  return ANSI_CHARSET;
}

unsigned long CIntlSupport::CharByteType(const char* text, unsigned long index) {
  if (!text) return kSingleByte;
  // The lead test comes first, so a byte that follows a lead byte but is itself a lead byte
  // reports kLeadByte; index must lie within text.
  if (_ismbblead((unsigned char)text[index])) return kLeadByte;
  if (index > 0 && _ismbblead((unsigned char)text[index - 1]) && _ismbbtrail((unsigned char)text[index]))
    return kTrailByte;
  return kSingleByte;
}

char* CIntlSupport::CharNextA(char* text) {
  // Steps over one whole character of the current multibyte code page.
  return reinterpret_cast<char*>(_mbsinc(reinterpret_cast<unsigned char*>(text)));
}

char* CIntlSupport::CharPrevA(char* start, char* current) {
  // Steps back from current to the start of the previous character, working from start.
  return reinterpret_cast<char*>(
      _mbsdec(reinterpret_cast<unsigned char*>(start), reinterpret_cast<unsigned char*>(current)));
}
