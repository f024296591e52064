#pragma once
// The zoom and pan state of a full-size preview (preview mode 0) and its arithmetic: the zoom
// table and factors, the zoom text, the level steps of the keys, where a zoom or a pan leaves
// the visible part of the image, the first zoom level, and the rendering of the view.
// Sizes: W x H is the view image (the preview's source or destination), the view V is the
// preview image element's rectangle; only V's size matters here.
#include "core/geometry/FloatVector.h"
#include "core/geometry/IntRect.h"
#include "core/geometry/IntVector.h"
#include "filtershell/zCPSFilterSys_export.h"

class CImage;

class ZCPSFILTERSYS_API zCPreviewZoom {
 public:
  enum { kTableSize = 14, kMinStepLevel = -12, kMaxStepLevel = 8, kClickModes = 4, kTextSize = 32 };
  static const long zoomTable[kTableSize];
  static const unsigned long backgroundColor;  // grey 127, alpha 0

  // Levels beyond the table are taken as its last entry.
  static float ZoomFactor(long z);
  static float InvZoomFactor(long z);
  // The zoom in percent: a whole number, or two decimals when it has a fraction ("33.33").
  static void ZoomText(long z, char (&text)[kTextSize]);
  // One level in, or out (out set or Option down), kept between -12 and 8.
  static long StepLevel(long z, unsigned char out);
  // r shifted (never shrunk) so that it is centred about c as far as bounds allow; the bottom
  // and right edges win when r is larger than bounds.
  static CiRect CenterAboutAndAlign(CiRect r, C2iVector c, const CiRect& bounds);
  // The first level for a source in a view: 100 % when it fits, else the largest reduction
  // down to 1/50 that fits (100 % when even that is too large).
  static long InitialLevel(long viewWidth, long viewHeight, long sourceWidth, long sourceHeight);

  zCPreviewZoom() : zoomLevel(0), panned(0), panOffset(0, 0), clickMode(0) {}

  long Level() const { return zoomLevel; }
  unsigned char Panned() const { return panned; }
  C2iVector PanOffset() const { return panOffset; }
  long ClickMode() const { return clickMode; }
  void CycleClickMode() { clickMode = (clickMode + 1) % kClickModes; }

  // A zoom key: one level in (out when out or Option is set), kept between -12 and 8; a level
  // that does not change does nothing. 1 when the level changed.
  unsigned char StepZoom(unsigned char out, const C2iVector* at, long width, long height, const CiRect& view);
  // Zooms to level z keeping the view point at (in view pixels) or the view's centre in place.
  // 0 and nothing changes when the image would vanish.
  long Zoom(long z, const C2iVector* at, long width, long height, const CiRect& view);
  // Moves the visible part by d image pixels, kept inside the image; nothing when it fits.
  void Pan(const C2iVector& d, long width, long height, const CiRect& view);
  // The pan drag: while the button stays down the pointer is held at anchor (desktop
  // coordinates) and every move pans by the pointer's displacement; the pointer is hidden
  // meanwhile. invalidate (when given) is called after every step.
  typedef void (*CInvalidateProc)(void* data);
  long DragPan(const C2iVector& anchor, long width, long height, const CiRect& view, CInvalidateProc invalidate,
               void* data);
  // The normalised position (-1 to 1 from the centre) of point q in area a; 0 on an empty axis.
  static C2Vector CustomPosition(const C2iVector& q, const CiRect& a);
  // Renders the zoomed, panned view of source into target (the view's size).
  long Render(CImage* target, CImage* source, const CiRect& view);

 private:
  // The visible part in image pixels for factor f.
  static C2iVector VisibleSize(float f, long width, long height, const CiRect& view);
  static bool Fits(float f, long width, long height, const CiRect& view);

  long zoomLevel;
  unsigned char panned;
  C2iVector panOffset;
  long clickMode;
};
