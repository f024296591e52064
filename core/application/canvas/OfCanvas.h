#pragma once
// COfCanvas: a window canvas that paints through an offscreen bitmap of its size, so that a
// repaint does not flicker. A derived class draws in DoPaint into the current drawing context;
// when the offscreen path fails, Repaint and Erase draw straight into the window.
#include "core/application/canvas/Canvas.h"

class QELCORVIX_API COfCanvas : public CCanvas {
 public:
  COfCanvas(const CiRect& destination, unsigned char visible, EStyle style, const CImVector* background,
            long priority);
  ~COfCanvas() override;

  unsigned char IsValid() const { return CCanvas::IsValid() && offscreenValid; }

  // Paint offscreen and copy to the window; when that fails, paint directly and answer 0.
  unsigned char Repaint(const CiRect* area) override;
  unsigned char Erase(const CiRect* area) override;

  // Draws the canvas (only its background when erase is 1) into the drawing context; area is the
  // clipped area in local coordinates.
  virtual void DoPaint(unsigned char erase, const CiRect* area) = 0;
  virtual HDC Offscreen() const { return offscreen; }
  // 1 when a bitmap exists and can be selected into the offscreen context.
  virtual unsigned char ValidOfs();
  // Paint into the offscreen bitmap only.
  virtual unsigned char RepaintOfs(const CiRect* area);
  virtual unsigned char EraseOfs(const CiRect* area);
  // Copies the bitmap's area to the window.
  virtual unsigned char BlitOfs(const CiRect* area);

 private:
  unsigned char UpdateOfsBitmap();
  unsigned char PaintOffscreen(unsigned char erase, const CiRect* area, unsigned char blit);
  void PaintDirectly(unsigned char erase, const CiRect* area);
  void CopyToWindow(const CiRect& clip);

  HDC offscreen;
  HBITMAP bitmap;
  unsigned char offscreenValid;
};
