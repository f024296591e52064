#pragma once
// International support: the system's language group, conversion between the Macintosh and the
// Windows 8-bit character sets, the input-method editor of the application window and the
// multibyte character helpers of the C run time.
//
// Initialize sets the C run time's locale to the user's default and its multibyte code page to the
// locale's; both are process state of the host, so Terminate puts back what was there before.
#include <windows.h>

#include "core/qelcorvix_export.h"

class CPlatformData;

class QELCORVIX_API CIntlSupport {
 public:
  enum EIntlConstants { kEuropean = 0, kKanji = 1, kChinese = 2 };
  enum ECharByteType { kSingleByte = 100, kLeadByte = 101, kTrailByte = 102 };

  static EIntlConstants language;
  static HWND imewnd;
  static long docid;

  static void SetLanguage(EIntlConstants v) { language = v; }
  static unsigned char IsEuropean() { return language == kEuropean; }
  static unsigned char IsKanji() { return language == kKanji; }
  static unsigned char IsChinese() { return language == kChinese; }

  static void Initialize();
  static void Terminate();

  // Byte for byte through the tables for European languages, else a plain copy; dst is
  // terminated and must hold strlen (src) + 1 bytes.
  static void CharMacToWin(char* dst, const char* src);
  static void CharWinToMac(char* dst, const char* src);
  static void ConvertToSys(char* dst, const char* src);
  static void ConvertFromSys(char* dst, const char* src);
  static void ConvertToIntlRadix(char*) {}
  static void ConvertFromIntlRadix(char*) {}
  static unsigned char MacToWin(unsigned char c);
  static unsigned char WinToMac(unsigned char c);

  static long SetImeShowStatus(unsigned char open);
  static long ResolveIme(unsigned char cancel);
  static long SetImeFont(const LOGFONTA* logfont);
  static long DispatchImeMessage(CPlatformData&) { return 0; }

  static unsigned long CharSet();
  static unsigned long CharByteType(const char* text, unsigned long index);
  static char* CharNextA(char* text);
  static char* CharPrevA(char* start, char* current);
};
