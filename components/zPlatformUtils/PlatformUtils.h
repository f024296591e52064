#pragma once
// zPlatformUtils: small platform services for the libraries and effect modules above the core:
// string resources, typed values as text, frames and fills on a device context, file copies,
// folder listings, fitting a rectangle into another; and (PlatformText.cpp) the counted start
// and end of the font list, the current font and text drawn into the global offscreen.
#include <windows.h>

#include <cstdint>

#include "components/zPlatformUtils/FontList.h"
#include "components/zPlatformUtils/zPlatformUtils_export.h"
#include "core/geometry/IntVector.h"
#include "core/geometry/IntRect.h"
#include "core/imaging/Pixel.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/memory/DynTable.h"

// Value types that FormatTypeString understands. Plain codes carry the value itself in the
// value word; codes beginning with '&' carry a pointer to the value.
enum zEParmTypes : long {
  kParmFlag = 'flag',      // the word, non-zero is true
  kParmFlagAt = '&flg',    // byte
  kParmInt8 = 'it08',      // the whole word, signed
  kParmInt16 = 'it16',
  kParmInt32 = 'it32',
  kParmInt8At = '&i08',    // signed 8, 16 or 32 bits
  kParmInt16At = '&i16',
  kParmInt32At = '&i32',
  kParmUInt8 = 'ut08',     // the whole word, unsigned
  kParmUInt16 = 'ut16',
  kParmUInt32 = 'ut32',
  kParmUInt8At = '&u08',   // unsigned 8, 16 or 32 bits
  kParmUInt16At = '&u16',
  kParmUInt32At = '&u32',
  kParmReal = 'real',      // the low 32 bits of the word as a float
  kParmRealAt = '&rel',    // float
  kParmDoubleAt = 'lrel',  // double
  kParm2iVector = '2ivc',  // C2iVector
  kParm2rVector = '2rvc',  // C2Vector
  kParm4iVector = '4ivc',  // four 32-bit integers
  kParmIntRect = 'irct',   // CiRect: top, left, bottom, right
  kParm4rVector = '4rvc',  // four floats
  kParmRealRect = 'rrct',  // CRect
  kParmColour = 'iv32'     // the word as a CImVector: red, green, blue
};

class zCOffscreen;

class ZPLATFORMUTILS_API zPlatformUtils {
 public:
  // Counted start and end: the first Initialize builds the global font list, a memory context
  // compatible with the screen with the first current font (10 pixels, fixed pitch) and the
  // global offscreen (without a bitmap until it is resized); kErrOutOfMemory when one of them
  // cannot be made. Only the last Terminate takes them down; a Terminate without a start does
  // nothing.
  static long Initialize();
  static long Terminate();
  static zCFontList* GlobalFontList() { return fontlist; }
  static zCOffscreen* GlobalOffscreen() { return uOffscreen; }
  // The current font becomes the font at size pixels. kErrInvalidParameter for a missing font or an
  // index not below the list's count (the current font stays); kErrUnexpectedStatus before
  // Initialize.
  static long SetCurrentFont(unsigned long size, const zCFontList::SFontInfo* font);
  static long SetCurrentFont(unsigned long size, unsigned long index, zCFontList* list = nullptr);
  // Measures text in the current font, wrapped at maxSize.x; justification 0 centred, 1 right,
  // else left. kErrUnexpectedStatus before Initialize.
  static long CalcTextBounds(char* const text, C2iVector& size, const C2iVector& maxSize, long justification);
  // Draws text in the current font into the whole global offscreen (the context's default
  // colours). kErrUnexpectedStatus before Initialize or while the global offscreen has no bitmap.
  static long RenderText(char* const text, long justification);

  // String id of the module into buffer (at most size bytes with the terminator).
  // kErrInvalidParameter without a buffer or size; kErrNotFound when the module has no such string
  // or it is empty.
  static long LoadStringA(intptr_t instance, long id, char* buffer, unsigned long size);
  // The value as text. kErrNotFound (buffer untouched) for an unknown code; kErrInvalidParameter
  // without a buffer, without size or without the pointer of a '&' code; kErrBufferSize (buffer
  // untouched) when the text does not fit size bytes with its terminator.
  static long FormatTypeString(zEParmTypes type, char* value, char* buffer, unsigned long size);
  // A one-pixel frame along the inside of area, or the area filled, with a solid brush of the
  // colour's red, green and blue; kErrOutOfMemory when the brush cannot be made. Frames are one
  // pixel wide whatever width says.
  static long FrameInRect(HDC dc, const CiRect& area, CImVector colour, unsigned long width);
  static long FillRect(HDC dc, const CiRect& area, CImVector colour);
  // Copies source onto target in pieces of 256 KB. kErrInvalidParameter when both name the same
  // file (also by another spelling or a redirect): nothing is touched then.
  static long DuplicateFile(CFileSp& source, CFileSp& target);
  // The files of folder (its path ends with the separator), without sub-folders, in the order
  // the platform reports them. kErrTooManyEntries when a path would not fit an FSSpec;
  // kErrOutOfMemory when the list cannot grow.
  static long FillFileList(const CFileSp& folder, CDynTable<FSSpec>& list);
  // The first entry equal to file (words and path, byte for byte); kErrNotFound when there is none.
  static long FindFileInList(const FSSpec& file, CDynTable<FSSpec>& list, unsigned long& index);
  // content unchanged when it fits frame, else scaled by the side that is longer in the content
  // and centred in frame (so the other side may still exceed the frame).
  static CiRect ScaleActiveRect(const CiRect& frame, const CiRect& content);

  enum : unsigned long { kCopyPiece = 0x40000 };

 private:
  zPlatformUtils();
  static unsigned int TextFormat(unsigned int base, long justification);

  static unsigned long initcount;
  static zCFontList* fontlist;
  static HDC uHDC;
  static HFONT curfontid;
  static HFONT saveHFONT;
  static long curfontsize;
  static zCOffscreen* uOffscreen;
};
