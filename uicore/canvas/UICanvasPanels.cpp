// The activatable panels of a UI canvas: their order, the front panel, presses and panel modes.
#include <algorithm>

#include "core/application/ReceiverData.h"
#include "core/runtime/status/CorvixStatus.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/input/UIInput.h"
#include "uicore/panels/UIPanel.h"

namespace {

CiRect PhOf(zCUIPanel* panel) {
  return panel && panel->Container() ? panel->Container()->PhLocation() : CiRect(0, 0, 0, 0);
}

bool Overlap(const CiRect& a, const CiRect& b) { return CiRect::Intersection(a, b).NotEmpty(); }

}  // namespace

long zCUICanvas::AddToActivatable(zCUIPanel* panel) {
  // Appends without checking for duplicates, and an insertion failure is not reported.
  if (panel) panels.InsertEntries(&panel, 1);
  return 0;
}

// Returns 1, unlike the other panel calls, which return 0 on success.
long zCUICanvas::ClearActivatable() {
  panels.RemoveAllEntries();
  return 1;
}

// Orders panels by descending priority: a negative result puts a before b.
long zCUICanvas::HighPrioritySortP(zCUIPanel* const* a, zCUIPanel* const* b) {
  const long pa = (*a)->Priority(), pb = (*b)->Priority();
  return pb > pa ? 1 : (pb < pa ? -1 : 0);
}

CiRect zCUICanvas::Renumber() {
  CiRect oldFront(0, 0, 0, 0);
  // Taken before the loop; Panel(0) will become the front panel.
  const CiRect newFront = panels.Count() ? PhOf(Panel(0)) : CiRect(0, 0, 0, 0);
  // Runs from back to front. The old front panel's rectangle is read before SetPriority clears its
  // front flag.
  for (unsigned long i = panels.Count(); i-- > 0;) {
    zCUIPanel* panel = Panel(i);
    if (panel->IsFrontPanel()) oldFront = PhOf(panel);
    // Example: three panels get kFrontPriority, kFrontPriority - 1 and kFrontPriority - 2, and
    // only index 0 is marked as the front panel.
    panel->SetPriority(kFrontPriority - (long)i, i == 0, 0);
  }
  // The area in which front-panel drawing may change: where the new front panel is and where the
  // old one was.
  return CiRect::Union(newFront, oldFront);
}

long zCUICanvas::SortActivatable(unsigned char invalidate) {
  // The stable sort keeps panels of equal priority in their current order, so the renumbering
  // stays predictable.
  std::stable_sort(panels.Entry(0), panels.Entry(0) + panels.Count(),
                   [](zCUIPanel* a, zCUIPanel* b) { return HighPrioritySortP(&a, &b) < 0; });
  CiRect changed = Renumber();
  if (invalidate && HoElement()) HoElement()->InvalidatedPr(changed, 1);
  return 0;
}

long zCUICanvas::BringToFront(zCUIPanel* panel, unsigned char invalidate) {
  unsigned long at = panels.Count();
  for (unsigned long i = 0; i < panels.Count(); ++i)
    if (Panel(i) == panel) at = i;
  if (at == panels.Count()) return kErrNotFound;
  panels.RemoveEntries(at, 1);
  if (!panels.InsertEntries(&panel, 1)) return kErrOutOfMemory;
  // InsertEntries appends: move the panel to the front.
  std::rotate(panels.Entry(0), panels.Entry(panels.Count() - 1), panels.Entry(0) + panels.Count());
  CiRect changed = Renumber();
  if (invalidate && HoElement()) HoElement()->InvalidatedPr(CiRect::Union(PhOf(panel), changed), 1);
  return 0;
}

long zCUICanvas::ActivateItems(CPlatformData* event) {
  if (!event || !HoElement() || panels.Count() == 0) return 0;
  const C2iVector local = HoElement()->CorvixDesktopToLocal(event->PointerLoc());
  // Shift and Command together send the pressed panel to the back instead of the front.
  const long priority = event->ShiftWasDown() && event->CommandWasDown() ? (long)kPressedToBack : (long)kPressedToFront;
  zCUIPanel* oldFront = nullptr;
  zCUIPanel* hitPanel = nullptr;
  bool handled = false;
  // Every panel gets the press, also after a hit. hitPanel is the first panel hit in front-to-back
  // order.
  for (unsigned long i = 0; i < panels.Count(); ++i) {
    zCUIPanel* panel = Panel(i);
    if (panel->IsFrontPanel()) oldFront = panel;
    unsigned char hit = 0;
    if (panel->ProButton(hit, local, *event) == kErrHandled) handled = true;
    if (hit && !hitPanel) hitPanel = panel;
  }
  if (hitPanel) {
    // A panel sent to the back is not marked as the front panel. The sort then renumbers all
    // panels from the new priorities.
    hitPanel->SetPriority(priority, priority != kPressedToBack, 0);
    SortActivatable(0);
    HandleGlobalPanelMode();
  }
  if (oldFront != hitPanel) {
    const CiRect a = PhOf(oldFront), b = PhOf(hitPanel);
    // Overlapping old and new front panels are repainted in one invalidation; otherwise each
    // rectangle is repainted separately.
    if (oldFront && hitPanel && Overlap(a, b)) {
      HoElement()->InvalidatedPr(CiRect::Union(a, b), 1);
    } else {
      if (oldFront) HoElement()->InvalidatedPr(a, 1);
      if (hitPanel) HoElement()->InvalidatedPr(b, 1);
    }
  }
  // Dragging starts only when the press was handled and changed the front panel; a released button
  // returns kErrHandled instead.
  if (handled && hitPanel && hitPanel != oldFront)
    return zCUIInput::ButtonStillDown() ? hitPanel->DragPanel(event->PointerLoc()) : (long)kErrHandled;
  return 0;
}

long zCUICanvas::SetGlobalPanelMode(long mode) {
  if (mode == panelMode) return 0;
  for (unsigned long i = 0; i < panels.Count(); ++i) {
    zCUIPanel* panel = Panel(i);
    panel->SetPanelMode(mode);
    // Leaving mode 2, every panel but the front one returns to the expand state it had before it
    // was minimised.
    if (panelMode == 2 && mode != 2 && !panel->IsFrontPanel())
      panel->SetPanelExpandState(panel->LastState(), 1, 1);
  }
  panelMode = mode;
  HandleGlobalPanelMode();
  SortActivatable(0);
  return 0;
}

long zCUICanvas::HandleGlobalPanelMode() {
  // Only in mode 2, and only when the front panel is not set to be ignored as front: the front
  // panel is expanded if minimised, and every other panel is minimised.
  if (panelMode != 2 || panels.Count() == 0 || Panel(0)->IgnoreAsFront()) return 0;
  for (unsigned long i = panels.Count(); i-- > 0;) {
    zCUIPanel* panel = Panel(i);
    if (panel->IsFrontPanel()) {
      if (panel->State() == zCUIPanel::kMinimum) panel->SetPanelExpandState(panel->LastState(), 1, 1);
    } else if (panel->State() != zCUIPanel::kMinimum) {
      panel->SetPanelExpandState(zCUIPanel::kMinimum, 1, 1);
    }
  }
  return 0;
}

void zCUICanvas::FadePanels() {
  const C2iVector pointer = zCUIInput::PointerLoc();
  const long now = (long)zCUIInput::Ticks();
  zCUIPanel* woken = nullptr;
  for (unsigned long i = 0; i < panels.Count(); ++i) {
    zCUIPanel* panel = Panel(i);
    // Minimised panels and panels without a container neither wake nor fade.
    if (panel->State() == zCUIPanel::kMinimum || !panel->Container()) continue;
    CElement* c = panel->Container();
    const bool under = c->LocalToCorvixDesktop(c->LocalLocation()).InOpenR(pointer);
    // Only the first panel under the pointer, in front-to-back order, wakes. Every other panel
    // fades, including panels under the pointer further back.
    if (!woken && under) {
      woken = panel;
      panel->WakePanel(now);
    } else {
      panel->FadePanel(now);
    }
  }
}
