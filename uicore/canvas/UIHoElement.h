#pragma once
// zCUIHoElement: the root element of every UI canvas, in the place of its host canvas's default
// root. It is visible only while its canvas is, hands the UI messages that climb to it to the
// message system (to every canvas) or to its own canvas, and draws the canvas's background in
// layer 0 from the canvas's tile image, so that elements rendered over it show the same
// background as the window around them.
#include "elements/element/HoElement.h"
#include "uicore/uicore_export.h"

class zCUICanvas;

class UICORE_API zCUIHoElement : public CHoElement {
 public:
  zCUIHoElement(CHoCanvas* host, const CElemCreate& create);
  ~zCUIHoElement() override;

  zCUICanvas* UICanvas() const;

  unsigned char Visible() const override;
  // Every notification that reaches the root of a UI canvas is a UI message: with flag bit 0 it
  // goes to every canvas, else to this root's canvas.
  long Notification(CCFEntryParms& message, CElement* element) override;
  // Layer 0: the canvas's tile, or its background colour, in the canvas's coordinates.
  long Render(unsigned long layer, CImage* target) override;
};
