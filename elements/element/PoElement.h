#pragma once
// CPoElement: the pointer layer of a host canvas. The canvas draws the mouse pointer itself as an
// element of this tree. RenderPointer composites the pointer into a repaint: parts of the repaint
// that come from the canvas's image are redirected to the pointer's save-under cache with the
// pointer drawn over them; caches of blitter and direct elements are drawn into in place after
// their pixels were saved, and put back once the repaint is on the window, so no cache keeps the
// pointer. The saved pixels go back on every exit, also after a failed step.
#include "elements/element/HoElement.h"

class QELCORVIXUI_API CPoElement : public CHoElement {
 public:
  CPoElement(CHoCanvas* canvas, const CElemCreate& create);
  ~CPoElement() override;

  long Identity() const override { return 'poel'; }
  CImage* PCache() const { return cache; }
  void ResetPCache();

  // area: canvas coordinates; position: the top-left corner of the pointer's area.
  long RenderPointer(const CiRect& area, const C2iVector& position);
  // The pointer tree alone, without the canvas background of the main root.
  long Render(unsigned long layer, CImage* image) override;

 protected:
  long PoValidateCache();
  long PointerComposite(CDynTable<CBlitEntry>& list, const CiRect& area, unsigned long first, unsigned long last);
  // Puts back every saved part; a failed copy (11) does not stop the others.
  long PointerRestore();

 private:
  long CompositeOverCanvas(CDynTable<CBlitEntry>& list, unsigned long index, const CiRect& share);
  long CompositeIntoImage(const CBlitEntry& entry, const CiRect& share);

  CImage* cache;
};
