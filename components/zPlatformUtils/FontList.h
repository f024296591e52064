#pragma once
// zCFontList: the installed fonts, one chunk per typeface of the default character set: the
// font's LOGFONTA followed by its full name with its terminating zero.
#include <windows.h>

#include "components/zPlatformUtils/ChunkTable.h"

class ZPLATFORMUTILS_API zCFontList : public zCChunkTable {
 public:
  struct SFontInfo {
    LOGFONTA font;
    char fullName[LF_FULLFACESIZE];  // only the name and its zero are stored
  };

  zCFontList() : zCChunkTable(0, 2048) {}

  // Enumerates the fonts anew: 0 (also when there is none); kErrOutOfMemory when the screen's
  // context cannot be had or an entry cannot be appended.
  long BuildList();
  // Entry index (below Used()), or null.
  SFontInfo* GetEntry(unsigned long index) { return reinterpret_cast<SFontInfo*>(zCChunkTable::GetEntry(index)); }

 private:
  static int CALLBACK AddFont(const LOGFONTA* font, const TEXTMETRICA* metric, DWORD type, LPARAM list);
  unsigned char appendFailed = 0;
};
static_assert(sizeof(LOGFONTA) == 60, "a font record is 60 bytes");
