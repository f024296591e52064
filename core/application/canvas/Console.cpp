/*
 * Keeps a ring of pageCount + 1 text pages in one pool allocation. Slots from first up to next are
 * in use, and one slot stays spare, so first == next means the console holds no pages. current is
 * the page shown and painted. Each write takes the next slot through AllocateNextPage, dropping
 * the oldest page when the ring is full. The formatted writers go through one static buffer shared
 * by all consoles. DoPaint fills the client area with the background and draws the current page.
 */
#include "core/application/canvas/Console.h"

#include <cstdio>
#include <cstring>

#include "core/runtime/memory/MemPool.h"

// Shared by every console: each formatted setter writes into it and then copies it into a page.
char CConsole::formatBuffer[CConsole::kFormatBufferSize];

namespace {
const unsigned long kWhite = 0x00FFFFFFul;
const UINT kTextFlags = DT_WORDBREAK | DT_NOPREFIX;  // 0x810
}  // namespace

CConsole::CConsole(unsigned long pageSize, unsigned long pageCount, const CiRect& destination, unsigned char visible,
                   EStyle style, const CImVector* textColour, const CImVector* background, long priority)
    : COfCanvas(destination, visible, style, background, priority), text(nullptr), ringSize(0), pageSize(0),
      current(0), first(0), next(0), textColour(textColour ? *textColour : CImVector(kWhite)), consoleValid(0) {
  // A pageCount of 0xFFFFFFFF is refused because pageCount + 1 would wrap to 0.
  if (!COfCanvas::IsValid() || pageSize == 0 || pageCount == 0xFFFFFFFFul) return;
  unsigned long bytes;
  // For pageCount 3 and pageSize 80 this asks for 4 × 80 = 320 bytes; if the product fails or
  // there is no pool, the console stays invalid.
  if (!CorvixSizeProduct(pageCount + 1, pageSize, bytes) || !CMemPool::Data()) return;
  text = static_cast<char*>(CMemPool::Data()->Allocate(bytes));
  if (!text) return;
  // The ring is one slot larger than pageCount, and that spare slot tells full from empty, so at
  // most pageCount pages are held.
  ringSize = pageCount + 1;
  this->pageSize = pageSize;
  consoleValid = 1;
}

CConsole::~CConsole() {
  // The text is given back only when the allocation had succeeded.
  if (consoleValid && CMemPool::Data()) CMemPool::Data()->Dispose(text);
  text = nullptr;
  consoleValid = 0;
}

// Paging ------------------------------------------------------------------------------------

void CConsole::ResetPages() { first = next = 0; }

// There is no next page while current is the newest page, the slot just before next.
unsigned char CConsole::HasNext() const { return consoleValid && first != next && current != Newest(); }

unsigned char CConsole::HasPrevious() const { return consoleValid && first != next && current != first; }

// With ringSize 4, first 3 and next 1, (1 + 4 - 3) % 4 = 2 pages are in use.
unsigned long CConsole::UsedPages() const { return ringSize ? (next + ringSize - first) % ringSize : 0; }

// The spare slot is not counted: a ring of 4 with 2 pages used has 1 free.
unsigned long CConsole::FreePages() const { return ringSize ? ringSize - 1 - UsedPages() : 0; }

void CConsole::Moved(unsigned char repaint) {
  if (repaint) Repaint(nullptr);
}

void CConsole::GotoNext(unsigned char repaint) {
  if (!HasNext()) return;
  current = Following(current);
  Moved(repaint);
}

void CConsole::GotoPrevious(unsigned char repaint) {
  if (!HasPrevious()) return;
  current = Previous(current);
  Moved(repaint);
}

void CConsole::GotoFirst(unsigned char repaint) {
  // Unlike GotoPrevious, this moves and repaints even when current is already first.
  if (!consoleValid || first == next) return;
  current = first;
  Moved(repaint);
}

void CConsole::GotoLast(unsigned char repaint) {
  if (!consoleValid || first == next) return;
  current = Newest();
  Moved(repaint);
}

const char* CConsole::CurrentPage() const { return consoleValid && first != next ? Page(current) : ""; }

// Writing -----------------------------------------------------------------------------------

void CConsole::AllocateNextPage() {
  if (!consoleValid) return;
  // Worked example: with ring 3, first 0 and next 2, next becomes 0, which equals first, so first
  // moves to 1; slots 1 and 2 are then held and current is 2.
  next = Following(next);
  current = Previous(next);
  if (next == first) first = Following(first);
}

void CConsole::SetPage(const char* message, unsigned char repaint) {
  if (!consoleValid) return;
  AllocateNextPage();
  char* page = Page(current);
  unsigned long length = 0;
  if (message)
    while (length < pageSize - 1 && message[length]) ++length;
  std::memcpy(page, message ? message : "", length);
  page[length] = 0;
  if (repaint) Repaint(nullptr);
}

// A result longer than the buffer is cut to it; a format error writes an empty page.
void CConsole::SetFormatted(int written, unsigned char repaint) {
  // A negative result is a format error and the page is empty; otherwise snprintf has already cut
  // the text to 1023 characters with a terminator, and SetPage cuts it again to the page size.
  if (written < 0) formatBuffer[0] = 0;
  SetPage(formatBuffer, repaint);
}

void CConsole::SetN(const char* format, long value, unsigned char repaint) {
  SetFormatted(std::snprintf(formatBuffer, sizeof formatBuffer, format ? format : "", value), repaint);
}

void CConsole::SetS(const char* format, const char* value, unsigned char repaint) {
  SetFormatted(std::snprintf(formatBuffer, sizeof formatBuffer, format ? format : "", value ? value : ""), repaint);
}

void CConsole::SetNN(const char* format, long value0, long value1, unsigned char repaint) {
  SetFormatted(std::snprintf(formatBuffer, sizeof formatBuffer, format ? format : "", value0, value1), repaint);
}

void CConsole::SetSS(const char* format, const char* value0, const char* value1, unsigned char repaint) {
  SetFormatted(std::snprintf(formatBuffer, sizeof formatBuffer, format ? format : "", value0 ? value0 : "",
                             value1 ? value1 : ""),
               repaint);
}

void CConsole::SetR(const char* format, float value, unsigned char repaint) {
  // A float is passed to the variadic call as a double.
  SetFormatted(std::snprintf(formatBuffer, sizeof formatBuffer, format ? format : "", (double)value), repaint);
}

void CConsole::SetRR(const char* format, float value0, float value1, unsigned char repaint) {
  SetFormatted(
      std::snprintf(formatBuffer, sizeof formatBuffer, format ? format : "", (double)value0, (double)value1),
      repaint);
}

// Painting ----------------------------------------------------------------------------------

void CConsole::DoPaint(unsigned char erase, const CiRect*) {
  HDC dc = DrawingDest();
  if (!dc) return;
  // The colours in use before are kept so they can be restored at the end.
  COLORREF previousText = SetTextColor(dc, textColour.To());
  COLORREF previousBack = ::SetBkColor(dc, BkColor().To());
  RECT client;
  GetClientRect(DestWindow(), &client);
  // ETO_OPAQUE with no string fills the client rectangle with the background colour.
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
  // An erase paint, or a console with no pages, shows only the background.
  if (consoleValid && first != next && !erase) {
    // The font is created for each paint and deleted after it; a negative height asks GDI for a
    // character height of 10 units.
    HFONT font = CreateFontA(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, FIXED_PITCH, "Lucida Console");
    HGDIOBJ previousFont = font ? SelectObject(dc, font) : nullptr;
    RECT inset = client;
    InflateRect(&inset, -1, -1);
    // A length of -1 draws the page up to its terminator, inset one pixel from each edge.
    DrawTextA(dc, Page(current), -1, &inset, kTextFlags);
    if (previousFont) SelectObject(dc, previousFont);
    if (font) DeleteObject(font);
  }
  SetTextColor(dc, previousText);
  ::SetBkColor(dc, previousBack);
}
