#pragma once
// CGradientBrackets: the three range brackets of the gradient editor over its bar (left, middle,
// right) and the fill between the outer ones, in their container. The outer brackets' centres
// stand for the gradient's editing range (position = centre / width x 512); dragging a bracket
// moves the range, a double click resets it to the whole gradient.
#include "core/geometry/IntVector.h"
#include "core/runtime/memory/MemPool.h"
#include "uicore/uicore_export.h"

class CElement;
class CImElement;
class CSpGradient;

class UICORE_API CGradientBrackets : public CBaseObject {
 public:
  CGradientBrackets();
  CGradientBrackets(const CGradientBrackets&) = delete;
  CGradientBrackets& operator=(const CGradientBrackets&) = delete;

  void SetParts(CElement* container, CImElement* left, CImElement* middle, CImElement* right, CElement* fill);
  void SetGradient(CSpGradient* g) { gradient = g; }
  CElement* Container() const { return container; }

  // The outer brackets at the gradient's range, then the middle bracket and the fill.
  long Place(unsigned char redraw);
  // The middle bracket centred between the outer ones and the fill from one to the other; both
  // hidden while the outer brackets overlap.
  long Fill(unsigned char redraw);
  // A drag on a bracket until the button is released; point is the click in the bracket's
  // coordinates. 0 always.
  long Track(CImElement* bracket, const C2iVector& point);

 private:
  void MoveCentreTo(CElement* bracket, long centre);

  CSpGradient* gradient;
  CElement* container;
  CImElement* left;
  CImElement* middle;
  CImElement* right;
  CElement* fill;
};
