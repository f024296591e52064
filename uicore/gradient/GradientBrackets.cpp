/*
 * Places the gradient editor's left, middle and right brackets and the fill between them inside a
 * container, and drags them. Place turns the gradient's Lo_ and Hi_ into centres of the outer
 * brackets. Fill then centres the middle bracket in the gap, stretches the fill over the gap, and
 * hides both when the outer brackets overlap. Track feeds each horizontal pointer move to a
 * CBracketDrag, moves the brackets to its centres and writes its range to the gradient. Nothing
 * happens until SetParts has set at least the container and both outer brackets.
 */
#include "uicore/gradient/GradientBrackets.h"

#include <initializer_list>

#include "core/application/Appl.h"
#include "core/imaging/Gradient.h"
#include "elements/kinds/ImageElement.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/gradient/BracketDrag.h"
#include "uicore/gradient/DragPointer.h"
#include "uicore/input/UIInput.h"

namespace {
long CentreOf(CElement* e) { return e->Location().Center().x; }

// Halves rounded towards minus infinity.
long FloorHalf(long v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

}  // namespace

CGradientBrackets::CGradientBrackets()
    : gradient(nullptr), container(nullptr), left(nullptr), middle(nullptr), right(nullptr), fill(nullptr) {}

void CGradientBrackets::SetParts(CElement* c, CImElement* l, CImElement* m, CImElement* r, CElement* f) {
  container = c;
  left = l;
  middle = m;
  right = r;
  fill = f;
}

// Moves only horizontally, by the difference between the centres.
void CGradientBrackets::MoveCentreTo(CElement* bracket, long centre) {
  bracket->OffsetLocation(C2iVector(centre - CentreOf(bracket), 0), 0);
}

long CGradientBrackets::Place(unsigned char redraw) {
  if (!gradient || !container || !left || !right) return 0;
  long w = container->Location().Width();
  CiRect l = left->Location(), r = right->Location();
  // The position becomes a centre, and half the bracket's width is subtracted to get its left
  // edge.
  left->SetLocation(C2iVector(CBracketDrag::CentreOf(static_cast<long>(gradient->Lo_()), w) - l.Width() / 2, l.top), 0);
  right->SetLocation(C2iVector(CBracketDrag::CentreOf(static_cast<long>(gradient->Hi_()), w) - r.Width() / 2, r.top), 0);
  return Fill(redraw);
}

long CGradientBrackets::Fill(unsigned char redraw) {
  if (!container || !left || !right) return 0;
  long from = left->Location().right, to = right->Location().left;
  if (middle) {
    CiRect m = middle->Location();
    // With from 100, to 160 and a middle width of 11, the middle's left edge is 100 + 30 - 5 =
    // 125.
    middle->SetLocation(C2iVector(from + FloorHalf(to - from) - FloorHalf(m.Width()), m.top), 0);
  }
  if (fill) {
    CiRect f = fill->Location();
    fill->SetLocation(CiRect(f.top, from, f.bottom, to), 0);
  }
  for (CElement* e : {static_cast<CElement*>(middle), fill}) {
    if (!e) continue;
    // from > to means the outer brackets overlap, and then there is no gap to show.
    if (from > to)
      e->Hide(0);
    else
      e->Show(0);
  }
  if (redraw) container->Invalidated(1);
  return 0;
}

long CGradientBrackets::Track(CImElement* bracket, const C2iVector& point) {
  if (!gradient || !container || !left || !right || !bracket) return 0;
  // A double-click resets the range to the whole gradient and places the brackets again.
  if (zCUICanvas::IsItemDoubleClicked(bracket)) {
    gradient->SetRange(0, CSpGradient::kLastSample);
    return Place(1);
  }
  CDragPointer pointer;
  const C2iVector start = bracket->LocalToParent(point);
  const C2iVector startOnDesktop = container->LocalToCorvixDesktop(start);
  CBracketDrag::EBracket kind =
      bracket == left ? CBracketDrag::kLeft : (bracket == right ? CBracketDrag::kRight : CBracketDrag::kMiddle);
  CBracketDrag drag(kind, CentreOf(left), middle ? CentreOf(middle) : 0, CentreOf(right),
                    container->Location().Width(), left->Location().Width(), right->Location().Width());
  while (zCUIInput::ButtonStillDown()) {
    zCUIInput::Idle();
    C2iVector p = container->CorvixDesktopToLocal(zCUIInput::PointerLoc());
    // The pointer is put back on the start after every step, so p.x - start.x is the move since
    // the last step.
    if (p.x == start.x) continue;
    float dx = static_cast<float>(p.x - start.x);
    // Shift slows the drag to a fifth; CBracketDrag carries the fractions.
    if (zCUIInput::ShiftDown()) dx *= 0.2f;
    zCUIInput::SetPointerLoc(startOnDesktop);
    drag.Step(dx);
    MoveCentreTo(left, drag.LeftCentre());
    MoveCentreTo(right, drag.RightCentre());
    gradient->SetRange(drag.RangeStart(), drag.RangeEnd());
    Fill(1);
  }
  // The pointer ends on the grabbed point of the bracket at its new place.
  zCUIInput::SetPointerLoc(bracket->LocalToCorvixDesktop(point));
  return 0;
}
