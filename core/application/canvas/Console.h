#pragma once
// CConsole: a small text console window. It keeps a ring of fixed-size text pages; every
// message (plain or formatted) takes the next page, dropping the oldest when the ring is full,
// and the caller pages back and forth. The current page is painted in a fixed-pitch font.
#include "core/application/canvas/OfCanvas.h"

class QELCORVIX_API CConsole : public COfCanvas {
 public:
  enum : unsigned long { kFormatBufferSize = 1024 };

  CConsole(unsigned long pageSize, unsigned long pageCount, const CiRect& destination, unsigned char visible,
           EStyle style, const CImVector* textColour, const CImVector* background, long priority);
  ~CConsole() override;

  unsigned char IsValid() const { return COfCanvas::IsValid() && consoleValid; }
  const CImVector& TxColor() const { return textColour; }

  // Paging.
  void ResetPages();
  unsigned char HasNext() const;
  unsigned char HasPrevious() const;
  unsigned long UsedPages() const;
  unsigned long FreePages() const;
  void GotoNext(unsigned char repaint);
  void GotoPrevious(unsigned char repaint);
  void GotoFirst(unsigned char repaint);
  void GotoLast(unsigned char repaint);
  // The page shown (empty when the console holds none).
  const char* CurrentPage() const;

  // Writing: each message takes a page; a text longer than a page is cut to page size - 1.
  // The formatted forms format with printf rules into a shared buffer, cut to its size.
  void Set(const char* text, unsigned char repaint) { SetPage(text, repaint); }
  void SetN(const char* format, long value, unsigned char repaint);
  void SetS(const char* format, const char* value, unsigned char repaint);
  void SetNN(const char* format, long value0, long value1, unsigned char repaint);
  void SetSS(const char* format, const char* value0, const char* value1, unsigned char repaint);
  void SetR(const char* format, float value, unsigned char repaint);
  void SetRR(const char* format, float value0, float value1, unsigned char repaint);

  void DoPaint(unsigned char erase, const CiRect* area) override;

 protected:
  void AllocateNextPage();
  void SetPage(const char* text, unsigned char repaint);

 private:
  unsigned long Newest() const { return Previous(next); }
  unsigned long Previous(unsigned long slot) const { return slot ? slot - 1 : ringSize - 1; }
  unsigned long Following(unsigned long slot) const { return slot + 1 == ringSize ? 0 : slot + 1; }
  char* Page(unsigned long slot) const { return text + slot * pageSize; }
  void Moved(unsigned char repaint);
  void SetFormatted(int written, unsigned char repaint);

  static char formatBuffer[kFormatBufferSize];

  char* text;
  unsigned long ringSize;
  unsigned long pageSize;
  unsigned long current;
  unsigned long first;
  unsigned long next;
  CImVector textColour;
  unsigned char consoleValid;
};
