#pragma once
// Reading the part of the editor's picture that the preview navigator shows: the source planes
// as B, G, R, A pixels into the preview image, and the selection mask as grey pixels into a mask
// image. Areas are in document pixels, or relative to the filter rectangle with selectionOnly;
// an edge buffer reads that many extra pixels on every side, as far as the picture goes.
// Each read copies what its hold gave into the image and lets the hold go before anything else
// asks the editor to advance: the editor may move its buffers at every advance.
#include "core/geometry/IntRect.h"
#include "core/geometry/IntVector.h"
#include "filtershell/zCPSFilterSys_export.h"

class CImage;

class ZCPSFILTERSYS_API zCPreviewNavReader {
 public:
  // Reads the area into image. With an edge buffer the image is resized to the grown area and
  // origin is minus the margin added at the left and top; without one the image keeps its size
  // and origin is (0, 0). read is the area read, in document pixels. Statuses: kErrOutOfMemory for
  // a failed resize, else the editor's (kErrNotFound no editor, kErrInvalidSize outside the
  // picture, kErrUnexpectedStatus locked, kErrCancelled cancelled).
  static long ReadPreview(const CiRect& area, unsigned char selectionOnly, const C2iVector& edge, CImage* image,
                          C2iVector& origin, CiRect& read);
  // Reads the selection mask of the area into mask (resized to the area read); 0 and nothing
  // read when the editor has no mask.
  static long ReadMask(const CiRect& area, unsigned char selectionOnly, const C2iVector& edge, CImage* mask,
                       CiRect& read);

 private:
  // The area in document pixels, grown by the edge buffer and clipped.
  static long DocumentArea(const CiRect& area, unsigned char selectionOnly, const C2iVector& edge, CiRect& out,
                           C2iVector& origin);
  virtual void NeverInstantiated() = 0;
};
