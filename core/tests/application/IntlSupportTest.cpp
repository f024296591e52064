/*
 * Exercises the character and language helpers. It covers the byte tables between the two
 * character sets, string conversion that changes bytes only under the European language, and the
 * charset chosen for each language. It also covers byte types, stepping to the next or previous
 * character, and the input-method calls when no editor window exists.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/application/IntlSupport.h"

namespace {

TEST(IntlSupport, CharacterTablesConvertHighBytesOnlyForEuropean) {
  struct SCase {
    unsigned char mac, win;
  } pairs[] = {{0x8E, 0xE9}, {0x80, 0xC4}, {0xA5, 0x95}, {0xD2, 0x93}, {0xFF, 0xFF}};
  // Each pair is checked only in the MacToWin direction; on failure the input byte is printed as a
  // number.
  for (const SCase& c : pairs) EXPECT_EQ(c.win, CIntlSupport::MacToWin(c.mac)) << (int)c.mac;
  EXPECT_EQ(0x8E, CIntlSupport::WinToMac(0xE9));
  EXPECT_EQ(0x8A, CIntlSupport::WinToMac(0xE4));
  // Bytes outside the converted high range, such as 'A', come back unchanged.
  EXPECT_EQ('A', CIntlSupport::WinToMac('A'));

  char out[8];
  CIntlSupport::CharMacToWin(out, "A\x8E");
  EXPECT_STREQ("A\xE9", out);
  // The language is global state that later checks and other tests see, so the test ends by
  // setting the European language back.
  CIntlSupport::SetLanguage(CIntlSupport::kKanji);
  CIntlSupport::ConvertToSys(out, "A\x8E");
  EXPECT_STREQ("A\x8E", out);  // other languages copy unchanged
  EXPECT_EQ((unsigned long)SHIFTJIS_CHARSET, CIntlSupport::CharSet());
  CIntlSupport::SetLanguage(CIntlSupport::kChinese);
  EXPECT_EQ((unsigned long)CHINESEBIG5_CHARSET, CIntlSupport::CharSet());
  CIntlSupport::SetLanguage(CIntlSupport::kEuropean);
  EXPECT_EQ((unsigned long)ANSI_CHARSET, CIntlSupport::CharSet());
  CIntlSupport::ConvertFromSys(nullptr, "x");  // nothing to write to: nothing happens
}

TEST(IntlSupport, ByteTypesFollowTheMultibyteCodePage) {
  EXPECT_EQ((unsigned long)CIntlSupport::kSingleByte, CIntlSupport::CharByteType("ab", 0));
  EXPECT_EQ((unsigned long)CIntlSupport::kSingleByte, CIntlSupport::CharByteType("ab", 1));
  char text[] = "abc";
  EXPECT_EQ(text + 1, CIntlSupport::CharNextA(text));
  EXPECT_EQ(text + 1, CIntlSupport::CharPrevA(text, text + 2));
  // Without an input-method window the editor calls answer their defaults.
  EXPECT_EQ(1, CIntlSupport::SetImeShowStatus(1));
  EXPECT_EQ(0, CIntlSupport::ResolveIme(1));
  EXPECT_EQ(1, CIntlSupport::SetImeFont(nullptr));
}

}  // namespace
