// The counted start and end of zPlatformUtils, its current font and its text.
#include <new>

#include "components/zPlatformUtils/Offscreen.h"
#include "components/zPlatformUtils/PlatformUtils.h"
#include "core/runtime/status/CorvixStatus.h"

// Counts the Initialize calls that Terminate has not yet matched; it only becomes non-zero after a
// start that fully succeeded.
unsigned long zPlatformUtils::initcount = 0;
zCFontList* zPlatformUtils::fontlist = nullptr;
HDC zPlatformUtils::uHDC = nullptr;
HFONT zPlatformUtils::curfontid = nullptr;
HFONT zPlatformUtils::saveHFONT = nullptr;
long zPlatformUtils::curfontsize = 0;
zCOffscreen* zPlatformUtils::uOffscreen = nullptr;

namespace {

// DrawTextA formats: word break, no clipping, no prefixes, edit-control wrapping (and, for
// measuring, calculate only).
const unsigned int kMeasureFormat = 0x2D10;
// The same flags as the measuring format, without the calculate-only bit 0x400.
const unsigned int kDrawFormat = 0x2910;

}  // namespace

long zPlatformUtils::Initialize() {
  // Later starts only count; they do not check that the resources are still there.
  if (initcount) {
    ++initcount;
    return 0;
  }
  fontlist = new zCFontList;  // the framework's allocator answers null when memory is out
  uOffscreen = new (std::nothrow) zCOffscreen;
  // When the list is missing or BuildList does not answer 0, uHDC stays null, no font is made and
  // the cleanup below runs.
  if (fontlist && uOffscreen && fontlist->BuildList() == 0) uHDC = CreateCompatibleDC(nullptr);
  if (uHDC) {
    // A negative height asks for a character height of 10 pixels.
    curfontid = CreateFontA(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DEFAULT_QUALITY, FIXED_PITCH, "Lucida Console");
  }
  // Every failure ends here, because a font is only made after the context. Everything built is
  // undone and initcount stays 0, so the next Initialize starts over.
  if (!curfontid) {
    if (uHDC) DeleteDC(uHDC);
    uHDC = nullptr;
    delete fontlist;
    delete uOffscreen;
    fontlist = nullptr;
    uOffscreen = nullptr;
    return kErrOutOfMemory;
  }
  // Keeps the context's original font, which Terminate selects back in before it deletes the
  // context and the current font.
  saveHFONT = (HFONT)SelectObject(uHDC, curfontid);
  // The start records 0 here, while SetCurrentFont stores the negated pixel size.
  curfontsize = 0;
  initcount = 1;
  return 0;
}

long zPlatformUtils::Terminate() {
  if (initcount == 0) return 0;
  if (--initcount) return 0;
  delete fontlist;
  delete uOffscreen;
  fontlist = nullptr;
  uOffscreen = nullptr;
  // Puts the original font back so that the current font is no longer selected when both are
  // deleted.
  SelectObject(uHDC, saveHFONT);
  DeleteDC(uHDC);
  DeleteObject(curfontid);
  uHDC = nullptr;
  curfontid = nullptr;
  saveHFONT = nullptr;
  return 0;
}

long zPlatformUtils::SetCurrentFont(unsigned long size, const zCFontList::SFontInfo* font) {
  if (!uHDC) return kErrUnexpectedStatus;
  if (!font) return kErrInvalidParameter;
  LOGFONTA chosen = font->font;
  chosen.lfHeight = -(LONG)size;
  HFONT created = CreateFontIndirectA(&chosen);
  // On failure the previous font stays selected and recorded.
  if (!created) return CorvixError_(CorvixWinError_());
  // The new font is selected before the old one is deleted, so the context never holds a deleted
  // font.
  SelectObject(uHDC, created);
  DeleteObject(curfontid);
  curfontid = created;
  curfontsize = -(long)size;
  return 0;
}

long zPlatformUtils::SetCurrentFont(unsigned long size, unsigned long index, zCFontList* list) {
  if (!list) list = fontlist;
  if (!list || index >= list->Used()) return kErrInvalidParameter;
  return SetCurrentFont(size, list->GetEntry(index));
}

unsigned int zPlatformUtils::TextFormat(unsigned int base, long justification) {
  // Any other justification leaves the base format as it is, which aligns left.
  if (justification == 0) return base | DT_CENTER;
  if (justification == 1) return base | DT_RIGHT;
  return base;
}

long zPlatformUtils::CalcTextBounds(char* const text, C2iVector& size, const C2iVector& maxSize, long justification) {
  size = C2iVector(0, 0);
  if (!uHDC) return kErrUnexpectedStatus;
  RECT area = {0, 0, maxSize.x, maxSize.y};
  // A null text is measured as empty. With the calculate-only bit, DrawTextA sets area.right to
  // the wrapped width and answers the height.
  int height = DrawTextA(uHDC, text ? text : "", -1, &area, TextFormat(kMeasureFormat, justification));
  size = C2iVector(area.right, height);
  return 0;
}

long zPlatformUtils::RenderText(char* const text, long justification) {
  if (!uHDC || !uOffscreen || !uOffscreen->IsValid()) return kErrUnexpectedStatus;
  // The bitmap is selected into the shared context only while drawing and then restored, because a
  // bitmap can be selected into only one context at a time.
  HGDIOBJ previousBitmap = SelectObject(uHDC, uOffscreen->DibSection());
  RECT area = {0, 0, (LONG)uOffscreen->Width(), (LONG)uOffscreen->Height()};
  DrawTextA(uHDC, text ? text : "", -1, &area, TextFormat(kDrawFormat, justification));
  GdiFlush();
  SelectObject(uHDC, previousBitmap);
  return 0;
}
