#pragma once
// The rows of a root element's render and blit lists, and the scratch images of the framework.
//  CRendEntry: an element to draw, the area to draw (element coordinates) and the map vector
//              (the canvas point (0, 0) in the element's coordinates).
//  CBlitEntry: an image to copy from (null: the canvas's own image), the canvas position of its
//              pixel (0, 0) and the canvas rectangle to copy.
#include "core/geometry/IntRect.h"
#include "core/geometry/IntVector.h"
#include "elements/qelcorvixui_export.h"

class CElement;
class CImage;

class QELCORVIXUI_API CRendEntry {
 public:
  CRendEntry(CElement* element = nullptr, const CiRect& area = CiRect(0), const C2iVector& map = C2iVector(0))
      : element(element), area(area), map(map) {}
  CRendEntry(const CRendEntry&) = default;
  CRendEntry& operator=(const CRendEntry&) = default;

  CElement* Element() const { return element; }
  const CiRect& Area() const { return area; }
  const C2iVector& MapVector() const { return map; }
  void SetElement(CElement* v) { element = v; }
  void SetArea(const CiRect& v) { area = v; }
  void SetMapVector(const C2iVector& v) { map = v; }

 private:
  CElement* element;
  CiRect area;
  C2iVector map;
};

class QELCORVIXUI_API CBlitEntry {
 public:
  // The image's logical origin and its active area moved by that origin.
  explicit CBlitEntry(CImage* image);
  CBlitEntry(CImage* image, const C2iVector& origin, const CiRect& location)
      : image(image), origin(origin), location(location) {}
  CBlitEntry(const CBlitEntry&) = default;
  CBlitEntry& operator=(const CBlitEntry&) = default;

  CImage* BlitIm() const { return image; }
  const C2iVector& BlitOrg() const { return origin; }
  const CiRect& BlitLoc() const { return location; }
  void SetBlitIm(CImage* v) { image = v; }
  void SetBlitOrg(const C2iVector& v) { origin = v; }
  void SetBlitLoc(const CiRect& v) { location = v; }

 private:
  CImage* image;
  C2iVector origin;
  CiRect location;
};

// Keeps an image's logical origin and active area for a scope.
class QELCORVIXUI_API CElImageState {
 public:
  explicit CElImageState(CImage* image);
  CElImageState(const CElImageState&) = delete;
  CElImageState& operator=(const CElImageState&) = delete;
  ~CElImageState();

 private:
  CImage* image;
  C2iVector origin;
  CiRect area;
};

// A new image of width x height in the application's spool environment, subscribed the way
// every scratch image of the framework is: 0, or kErrOutOfMemory when it cannot be allocated,
// kErrFailedCreation (and no image) when it is not valid.
QELCORVIXUI_API long ElNewScratchImage(unsigned long width, unsigned long height, CImage*& image);
