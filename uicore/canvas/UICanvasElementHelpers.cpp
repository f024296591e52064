// Static helpers of the UI canvas that set images and texts of elements, align texts, place
// slider knobs and give image elements a shadow.
#include <cstring>

#include "core/imaging/Image.h"
#include "core/imaging/ShadowData.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/DistortElement.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"
#include "uicore/canvas/UICanvas.h"

// Returns kErrInvalidParameter for a null element; otherwise the element's own SetImage result is
// returned, with every extra argument passed as zero.
long zCUICanvas::SetImage(CImElement* el, CImage* img, unsigned char invalidate) {
  if (!el) return kErrInvalidParameter;
  return el->SetImage(img, 0, 0, 0, 0, invalidate);
}

// Same as the image-pointer overload, but the image is chosen by index, so the element resolves it
// itself.
long zCUICanvas::SetImage(CImElement* el, unsigned long index, unsigned char invalidate) {
  if (!el) return kErrInvalidParameter;
  return el->SetImage(index, 0, 0, 0, invalidate);
}

// h and v pick the placement on each axis: 1 centres, 2 pushes to the far edge, and any other
// value keeps the left or top edge. A null element is ignored.
void zCUICanvas::AlignTxEl(CTxElement* tx, long h, long v) {
  if (!tx) return;
  // The origin is reset first so that the coverage measured next is the text's extent from an
  // unshifted origin; measured after an earlier alignment, the old offset would be counted again.
  tx->SetTxLogicalOrigin(C2Vector(0.0f, 0.0f), 0, 0, 0);
  CiRect coverage;
  tx->TxCoverage(coverage, 0, 0, CImElement::kClipNone);
  const long width = tx->Location().Width(), height = tx->Location().Height();
  // Example: room 100 and used 40 give 30 for centring and 60 for the far edge. Text wider than
  // its room gives a negative origin, such as (40 - 100) / 2 = -30.
  auto place = [](long how, long room, long used) -> long {
    if (how == 1) return (room - used) / 2;
    if (how == 2) return room - used;
    return 0;
  };
  tx->SetTxLogicalOrigin(C2Vector((float)place(h, width, coverage.right), (float)place(v, height, coverage.bottom)), 0,
                         0, 0);
}

namespace {

long AlignAndInvalidate(CTxElement* tx, unsigned char invalidate, long h, long v) {
  // Alignment runs only when at least one axis is non-negative; the negative axis then falls to
  // place's default and goes to 0.
  if (h >= 0 || v >= 0) zCUICanvas::AlignTxEl(tx, h, v);
  // With invalidate set, the element's Invalidated status is returned, otherwise 0.
  return invalidate ? tx->Invalidated(1) : 0;
}

}  // namespace

long zCUICanvas::SetTxString(CTxElement* tx, char* s, unsigned char invalidate, long h, long v) {
  if (!tx) return kErrInvalidParameter;
  tx->SetTxString(s, 0, 0, 0, 0);
  return AlignAndInvalidate(tx, invalidate, h, v);
}

long zCUICanvas::SetTxLocalString(CTxElement* tx, char* s, unsigned char invalidate, long h, long v) {
  if (!tx) return kErrInvalidParameter;
  // The length passed includes the terminating zero, and is 0 for a null string.
  tx->SetTxLocalString(s, s ? (unsigned long)std::strlen(s) + 1 : 0, 0, 0, 0, 0);
  if (h >= 0 || v >= 0) AlignTxEl(tx, h, v);
  // The text cache is reset after alignment, so the next draw does not reuse text laid out before
  // the new string.
  tx->ResetTxCache();
  return invalidate ? tx->Invalidated(1) : 0;
}

long zCUICanvas::SetTxTextIndex(CTxElement* tx, unsigned long index, unsigned char invalidate, long h, long v) {
  if (!tx) return kErrInvalidParameter;
  tx->SetTxTextIndex(index, 0, 0, 0, 0, 0);
  return AlignAndInvalidate(tx, invalidate, h, v);
}

// A null knob, or one without a parent, is ignored and the call still returns 0.
long zCUICanvas::SetSliderValue(CDiElement* knob, float v) {
  if (!knob || !knob->Parent()) return 0;
  const CiRect& parent = knob->Parent()->Location();
  const CiRect& own = knob->Location();
  // A knob whose width differs from its parent's moves along x, otherwise along y. Example: parent
  // width 200, knob width 20 and v 0.5 give x = 180 * 0.5 + 20 = 110.
  const long horizontal = parent.Width() - own.Width();
  C2Vector place = knob->ImLocation();
  if (horizontal != 0) {
    place.x = horizontal * v + own.Width();
  } else {
    place.y = (parent.Height() - own.Height()) * v + own.Height();
  }
  knob->SetPositioning(place, 0);
  knob->SetImLocation(place, 1);
  return 0;
}

long zCUICanvas::TurnShadowOn(CImElement* el, const C2iVector& offset, unsigned long blurRadius, float opacity,
                              unsigned char fill, CImVector colour) {
  // Only a null element is refused; there is no other failure return.
  if (!el) return kErrOutOfMemory;
  // With fill set and an image present, the image is given the colour's word before the shadow is
  // turned on.
  if (fill && el->Image()) el->Image()->SetIVs(colour.Word);
  el->SetImHasShadow(1, 0);
  el->SetImShadowOnPhysical(1, 0);
  el->SetImUseAlpha(0, 0);
  el->SetImShadowData(CShadowData(offset, blurRadius, opacity, CiRect(), 0, static_cast<CShadowData::EShadowStyle>(0), 0), 0);
  el->SetImShadowLayer(1, 0);
  // Runs after all the shadow flags and data above are set.
  el->ResizeAroundIm(0, 0, 0, C2iVector(0, 0), C2iVector(0, 0));
  return 0;
}
