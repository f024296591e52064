#pragma once
// zCSliderMsgs: what the slider code of the base panel shares: raising a slider's UI messages and
// moving a knob (its positioning and, for a distortable image element, its image with it).
#include "elements/element/Element.h"
#include "uicore/messages/UIMsg.h"

class zCSliderMsgs {
 public:
  zCSliderMsgs() = delete;

  // A message of sender, raised through from's notification; the answer of the receivers.
  static long Raise(CElement* from, CElement* sender, zCUIMsg::EUIMsgType type, const C2iVector& xy0,
                    const C2iVector& xy1, const C2Vector& real, zCUIMsg::EMsgFlag flags = zCUIMsg::kNoFlags);
  // The knob's x (or y) becomes v: positioning without redraw, the image with redraw.
  static void PlaceArrowX(CElement* knob, float x);
  static void PlaceKnobY(CElement* knob, float y, unsigned char redraw);
  // The knob's image y (its positioning y for a knob without an image location).
  static float KnobImageY(const CElement* knob);
};
