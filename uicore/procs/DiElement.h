#pragma once
// zCDiElement: the distortable image element that carries the sub-pixel slider procedures. The
// knob of a slider is such an element; its parent is the track. The knob's positioning is its
// centre: x = half the knob + position x travel (y likewise for a vertical slider).
#include "elements/kinds/DistortElement.h"
#include "uicore/uicore_export.h"

class UICORE_API zCDiElement : public CDiElement {
 public:
  explicit zCDiElement(const CElemCreate& create) : CDiElement(create) {}

  // Button procedures of slider knobs: kErrUnexpectedType for an element that is no distortable
  // image element.
  static long SubPixelXButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  static long SubPixelYButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  // axis 0 horizontal, 1 vertical. Messages name the track as sender; tracking carries RealXY =
  // (x / horizontal travel, (vertical travel - y) / vertical travel), 0 for a travel of 0. Shift
  // moves a fifth as far; Option at the press resets the knob to position 0.
  static long SubPixelButton(unsigned long axis, CElement* el, CElement*& target, const C2iVector& local,
                             CPlatformData& pd);
};
