/*
 * Paints double-buffered: a memory device context compatible with the drawing destination, and a
 * bitmap kept at the local size. PaintOffscreen swaps the drawing destination to the memory
 * context while DoPaint runs, then may BitBlt the clip to the window. Repaint and Erase fall back
 * to painting directly on the window when the offscreen path fails, and then answer 0. RepaintOfs
 * and EraseOfs draw only into the buffer, and BlitOfs copies it to the window later.
 */
#include "core/application/canvas/OfCanvas.h"

COfCanvas::COfCanvas(const CiRect& destination, unsigned char visible, EStyle style, const CImVector* background,
                     long priority)
    : CCanvas(destination, visible, style, background, priority), offscreen(nullptr), bitmap(nullptr),
      offscreenValid(0) {
  if (!CCanvas::IsValid()) return;
  offscreen = CreateCompatibleDC(DrawingDest());
  offscreenValid = offscreen ? 1 : 0;
}

COfCanvas::~COfCanvas() {
  // The context is deleted only when the base canvas is valid and the context was created.
  if (CCanvas::IsValid() && offscreenValid) {
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(offscreen);
  }
  bitmap = nullptr;
  offscreen = nullptr;
  offscreenValid = 0;
}

// A bitmap of another size than local is replaced.
unsigned char COfCanvas::UpdateOfsBitmap() {
  if (!offscreenValid) return 0;
  if (bitmap) {
    BITMAP description;
    if (!GetObjectA(bitmap, sizeof description, &description)) return 0;
    // A bitmap whose size differs from Local is deleted, and a new one is made below.
    if (description.bmWidth != Local().Width() || description.bmHeight != Local().Height()) {
      DeleteObject(bitmap);
      bitmap = nullptr;
    }
  }
  if (!bitmap) bitmap = CreateDiscardableBitmap(DrawingDest(), Local().Width(), Local().Height());
  return bitmap ? 1 : 0;
}

unsigned char COfCanvas::ValidOfs() {
  if (!UpdateOfsBitmap()) return 0;
  HGDIOBJ previous = SelectObject(offscreen, bitmap);
  // The bitmap is selected once to show it can be, and the previous selection is put back at once.
  if (!previous) return 0;
  SelectObject(offscreen, previous);
  return 1;
}

void COfCanvas::CopyToWindow(const CiRect& clip) {
  BitBlt(DrawingDest(), clip.left, clip.top, clip.Width(), clip.Height(), offscreen, clip.left, clip.top, SRCCOPY);
}

unsigned char COfCanvas::PaintOffscreen(unsigned char erase, const CiRect* area, unsigned char blit) {
  CiRect clip = ClipToLocal(area);
  if (clip.Empty()) return 1;
  if (!UpdateOfsBitmap()) return 0;
  HRGN region = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
  // The clip region limits DoPaint to the clip; GDI selects a copy of the region, so it can be
  // deleted right away.
  SelectClipRgn(offscreen, region);
  if (region) DeleteObject(region);
  HGDIOBJ previous = SelectObject(offscreen, bitmap);
  if (!previous) return 0;
  HDC window = DrawingDest();
  // While DoPaint runs, DrawingDest answers the memory context. The window context is restored
  // before the blit because CopyToWindow draws on DrawingDest.
  SetDrawingDest(offscreen);
  DoPaint(erase, &clip);
  SetDrawingDest(window);
  if (blit) CopyToWindow(clip);
  // The bitmap that was selected before is put back into the memory context.
  SelectObject(offscreen, previous);
  return 1;
}

void COfCanvas::PaintDirectly(unsigned char erase, const CiRect* area) {
  CiRect clip = ClipToLocal(area);
  if (clip.Empty()) return;
  HRGN region = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
  SelectClipRgn(DrawingDest(), region);
  if (region) DeleteObject(region);
  DoPaint(erase, &clip);
  // The window's clip region is removed after painting.
  SelectClipRgn(DrawingDest(), nullptr);
}

unsigned char COfCanvas::Repaint(const CiRect* area) {
  // Answering 0 means the direct fallback did the painting.
  if (PaintOffscreen(0, area, 1)) return 1;
  PaintDirectly(0, area);
  return 0;
}

unsigned char COfCanvas::Erase(const CiRect* area) {
  if (PaintOffscreen(1, area, 1)) return 1;
  PaintDirectly(1, area);
  return 0;
}

unsigned char COfCanvas::RepaintOfs(const CiRect* area) { return PaintOffscreen(0, area, 0); }

unsigned char COfCanvas::EraseOfs(const CiRect* area) { return PaintOffscreen(1, area, 0); }

unsigned char COfCanvas::BlitOfs(const CiRect* area) {
  CiRect clip = ClipToLocal(area);
  if (clip.Empty()) return 1;
  if (!UpdateOfsBitmap()) return 0;
  HGDIOBJ previous = SelectObject(offscreen, bitmap);
  if (!previous) return 0;
  CopyToWindow(clip);
  SelectObject(offscreen, previous);
  return 1;
}
