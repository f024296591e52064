#pragma once
// The arithmetic of the preview navigator, the frame on an overview panel that marks the part of
// the document that a full-size preview shows: where the frame sits and how large it is, which
// document area it stands for, the area read with an edge buffer, whether a gesture was a click,
// and the look of the frame (a rounded ring with a brightened middle).
#include "core/geometry/FloatVector.h"
#include "core/geometry/IntRect.h"
#include "core/geometry/IntVector.h"
#include "filtershell/zCPSFilterSys_export.h"

class CImage;

class ZCPSFILTERSYS_API zCPreviewNavLayout {
 public:
  enum { kClickDistance = 10 };
  static const double clickSeconds;  // 0.3

  struct SFrame {
    C2Vector scale;  // panel pixels per document pixel
    CiRect frame;    // the frame's place in the panel
  };
  // The frame for a panel of panelWidth x panelHeight, a document area and a preview image of
  // imageWidth x imageHeight, centred in the panel.
  static SFrame Frame(long panelWidth, long panelHeight, const CiRect& docRect, long imageWidth, long imageHeight);
  // The document area that the frame's top-left stands for: image-sized, kept inside the
  // document at the right and bottom.
  static CiRect ShownArea(const C2iVector& frameTopLeft, const C2Vector& scale, long imageWidth, long imageHeight,
                          const CiRect& docRect);
  // The preview image shrinks to at most the filter rectangle's size (selection-only previews).
  static C2iVector ShrunkImage(long imageWidth, long imageHeight, const CiRect& filterRect);
  // area grown by the edge buffer on every side and clipped to bounds; origin is minus the margin
  // actually added at the left and top.
  static CiRect GrowByEdge(const CiRect& area, const C2iVector& edge, const CiRect& bounds, C2iVector& origin);
  // A frame's top-left kept inside its parent.
  static C2iVector ClampFrame(const C2iVector& topLeft, const C2iVector& size, const CiRect& parent);
  static bool IsClick(const C2iVector& start, const C2iVector& end, double seconds);
  // The modal drag of the frame from the press at start: while the button stays down the
  // frame's top-left follows the pointer inside parent and move is called for every new place;
  // the pointer is hidden meanwhile. 0 for a click, kErrHandled after a drag. Tests replace the
  // clock (microseconds; null: the system's).
  typedef void (*CMoveProc)(const C2iVector& topLeft, void* data);
  typedef unsigned long (*CMicroClock)();
  static long DragFrame(const C2iVector& start, const C2iVector& frameTopLeft, const C2iVector& frameSize,
                        const CiRect& parent, CMoveProc move, void* data);
  static void SetClock(CMicroClock clock);

  // The look of the frame element.
  struct SLook {
    unsigned long glow;   // 0xAARRGGBB; its alpha is replaced by glowOpacity
    float glowOpacity;
    unsigned long fill;
    float opacity;
    float radius;         // corner radius
    long borderX, borderY;
  };
  // Draws the frame of the element at location into target's logical area; kErrOutOfMemory when the
  // target cannot be held.
  static long RenderFrame(CImage* target, const CiRect& location, const SLook& look);
  // The colour (with its blend weight in the alpha) of one frame pixel.
  static unsigned long FramePixel(long x, long y, long width, long height, const SLook& look, unsigned long old,
                                  bool& direct);

 private:
  virtual void NeverInstantiated() = 0;
};
