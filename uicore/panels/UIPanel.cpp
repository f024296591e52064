/*
 * Runs the panel state machine over a container element. Every state change, whether from the
 * named state buttons, the resize button, a title-bar double click or a stored record, goes
 * through SetPanelExpandState, which keeps the previous state and calls the subclass state
 * operations through CallStateOperations. Moves are clamped into the parent, or the desktop, and
 * kept below the menu bar; a title-bar drag polls the pointer until the button is released. The
 * state record stores state, last state, place, mode and priority in fixed words, and lastHilited
 * is a single pointer shared by all panels.
 */
#include "uicore/panels/UIPanel.h"

#include <algorithm>
#include <cmath>

#include "core/application/Appl.h"
#include "core/application/Modality.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ColorElement.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/input/UIInput.h"

CElement* zCUIPanel::lastHilited = nullptr;

namespace {

const char* const kStateNames[] = {"panel state min", "panel state small", "panel state normal",
                                   "panel state expanded"};
const char kResizeName[] = "panel resize";

C2iVector TopLeft(const CiRect& r) { return C2iVector(r.left, r.top); }

long Clamp(long v, long low, long high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

zCUIPanel::zCUIPanel() : zCUIPanel(nullptr, nullptr) {}

zCUIPanel::zCUIPanel(CElement* container, CElement* titleBar)
    : container(container),
      titleBar(titleBar),
      optionsElement(nullptr),
      front(1),
      frontChanged(0),
      panelMode(0),
      state(kMinimum),
      lastState(kMinimum),
      wakeTick(0),
      faded(0),
      supressSleep(0),
      ignoreAsFront(0),
      dontMove(0) {}

zCUIPanel::~zCUIPanel() = default;

long zCUIPanel::SetPriority(long priority, unsigned char isFront, unsigned char update) {
  if (!container) return 0;
  // frontChanged tells whether this call flipped the front flag, not whether it is set.
  frontChanged = isFront != front;
  front = isFront;
  return container->SetPriority(priority, update);
}

long zCUIPanel::Invalidated() {
  if (!container) return kErrUnexpectedStatus;
  return container->Invalidated_(1);
}

long zCUIPanel::Priority() {
  if (!container) return kErrInvalidParameter;
  long priority = 0;
  container->Priority(priority);
  return priority;
}

C2iVector zCUIPanel::PanelLocation() const { return container ? TopLeft(container->Location()) : C2iVector(0, 0); }

long zCUIPanel::SetPanelLocation(C2iVector p, unsigned char update) {
  if (!container) return 0;
  CAppl* appl = CAppl::Appl();
  // Without a parent the desktop bounds the panel; without an application a fixed 480 by 640
  // rectangle does.
  CiRect bounds = container->Parent() ? container->Parent()->LocalLocation()
                                      : (appl ? appl->CorvixDesktop() : CiRect(0, 0, 480, 640));
  const CiRect& here = container->Location();
  // The bounds shrink by the panel's size so the whole panel stays inside; a panel bigger than the
  // bounds is pinned to their top-left.
  bounds.right = std::max(bounds.right - here.Width(), bounds.left);
  bounds.bottom = std::max(bounds.bottom - here.Height(), bounds.top);
  p.x = Clamp(p.x, bounds.left, bounds.right);
  p.y = Clamp(p.y, bounds.top, bounds.bottom);
  // Applied after the clamp, so the menu bar wins over the bounds.
  if (appl && p.y < (long)appl->MenuBarHeight()) p.y = (long)appl->MenuBarHeight();
  container->SetLocation(p, update);
  return 0;
}

long zCUIPanel::SetPanelExpandState(EExpandState newState, unsigned char force, unsigned char update) {
  // Answers kErrHandled for an unchanged state unless forced, so callers can tell a no-op from a
  // change.
  if (newState == state && !force) return kErrHandled;
  // The place before the change is kept so the redraw covers the union of the old and new areas,
  // erasing what a shrinking panel leaves behind.
  const CiRect before = container ? container->PhLocation() : CiRect();
  const EExpandState previous = state;
  lastState = state;
  state = newState;
  if (newState == kMinimum && previous == kMinimum) lastState = kNormal;  // a forced repeat: a double click opens it
  CallStateOperations(newState);
  if (update && container) container->InvalidatedPr(CiRect::Union(before, container->PhLocation()), 1);
  return 0;
}

void zCUIPanel::CallStateOperations(EExpandState s) {
  switch (s) {
    case kMinimum: SetMinimumState(); break;
    case kSmall: SetSmallState(); break;
    case kNormal:
    case kExpanded:
      SetNormalState();
      SetExpandedState(s == kExpanded);
      break;
  }
}

// Nineteen 32-bit words make the 76 bytes of a stored record.
static_assert(sizeof(zCUIPanel::SPanelStateInfo) == zCUIPanel::SPanelStateInfo::kSize, "76 bytes stored");

long zCUIPanel::GetPanelStateInfo(SPanelStateInfo& info) {
  // Words 4 and 7 to 18 are left as the caller filled them.
  info.words[0] = (int32_t)state;
  info.words[1] = (int32_t)lastState;
  const C2iVector at = PanelLocation();
  info.words[2] = (int32_t)at.x;
  info.words[3] = (int32_t)at.y;
  info.words[5] = (int32_t)panelMode;
  info.words[6] = (int32_t)Priority();
  return 0;
}

long zCUIPanel::SetPanelStateInfo(SPanelStateInfo info) {
  if (dontMove) return 0;
  // A stored priority of 0 means the default; only the front priority sets the front flag.
  const long priority = info.words[6] ? (long)info.words[6] : (long)kDefaultPriority;
  SetPriority(priority, info.words[6] == kFrontPriority, 0);
  SetPanelMode(info.words[5]);
  SetPanelLocation(C2iVector(info.words[2], info.words[3]), 0);
  // Stored records come from files: a state outside 0 to 3 is taken as the normal state.
  auto stateOf = [](int32_t w) { return w >= kMinimum && w <= kExpanded ? static_cast<EExpandState>(w) : kNormal; };
  // The order matters: state is set to the last state before the forced call, because
  // SetPanelExpandState copies state into lastState; lastState is then set again so the stored
  // value survives.
  const EExpandState last = stateOf(info.words[1]);
  // A record with both states minimum gets normal as its last state, so a double click on the
  // title bar opens it.
  const bool bothMinimum = info.words[0] == 0 && info.words[1] == 0;
  lastState = last;
  state = bothMinimum ? kNormal : last;
  SetPanelExpandState(stateOf(info.words[0]), 1, 0);
  lastState = bothMinimum ? kNormal : last;
  return 0;
}

long zCUIPanel::IterExpandState() {
  long next;
  // Option held steps backwards (expanded, normal, small, then back to expanded; minimum goes to
  // expanded); otherwise forwards (minimum to small, small to normal, normal to expanded, expanded
  // back to small).
  if (zCUIInput::OptionDown())
    next = state <= kSmall ? kExpanded : state - 1;
  else
    next = state >= kExpanded ? kSmall : state + 1;
  return SetPanelExpandState(static_cast<EExpandState>(next), 0, 1);
}

long zCUIPanel::ProcessResizeState(zCUIMsg* msg) {
  if (!msg || msg->MsgType() != zCUIMsg::kSelected) return 0;
  for (long s = kMinimum; s <= kExpanded; ++s)
    if (msg->NameEqual(kStateNames[s])) return SetPanelExpandState(static_cast<EExpandState>(s), 0, 1);
  if (msg->NameEqual(kResizeName)) return IterExpandState();
  if (!titleBar || !msg->NameEqual(titleBar->Name())) return 0;
  if (!zCUICanvas::IsItemDoubleClicked(titleBar) || zCUIInput::ShiftDown()) return DragPanel(msg->XY0());
  // A double click without Shift toggles between minimum and the state shown before it; a single
  // click or a Shift double click starts a drag instead.
  SetPanelExpandState(state != kMinimum ? kMinimum : lastState, 0, 1);
  return kErrHandled;
}

long zCUIPanel::WakePanel(long ticks) {
  // Only panels in mode 0 record the wake tick, and not while sleep is suppressed, as during
  // typing.
  if (panelMode == 0 && !supressSleep) wakeTick = ticks;
  return 0;
}

unsigned char zCUIPanel::IsClick(const C2iVector& start, const C2iVector& end, unsigned long milliseconds) {
  const double dx = end.x - start.x, dy = end.y - start.y;
  // Both limits are strict: a move of under 10 pixels within under 300 milliseconds is a click.
  return std::sqrt(dx * dx + dy * dy) < (double)kClickDistance && milliseconds < (unsigned long)kClickMilliseconds;
}

CiRect zCUIPanel::DragBounds(const CiRect& parent, long width, long height) {
  // A parent of (0, 0, 600, 800) and a 200 by 100 panel give top -1, left -1, bottom 501, right
  // 601.
  return CiRect(parent.top - 1, parent.left - 1, std::max(parent.bottom - height, parent.top) + 1,
                std::max(parent.right - width, parent.left) + 1);
}

long zCUIPanel::DragPanel(const C2iVector& pt) {
  if (!container) return 0;
  // Presses outside the title bar, or on the options element within it, are not tracked and answer
  // 0.
  if (titleBar && !titleBar->LocalLocation().InOpenR(titleBar->CorvixDesktopToLocal(pt))) return 0;
  if (optionsElement && optionsElement->LocalLocation().InOpenR(optionsElement->CorvixDesktopToLocal(pt))) return 0;
  CAppl* appl = CAppl::Appl();
  CPointerHider hider;
  if (appl) appl->PointerHeart(0);
  const unsigned long started = zCUIInput::Milliseconds();
  const CiRect here = container->Location();
  const C2iVector origin = TopLeft(here);
  // Without a parent the bounds are wide enough not to stop the drag.
  const CiRect parent = container->Parent() ? container->Parent()->LocalLocation() : CiRect(-100000, -100000, 100000, 100000);
  const CiRect bounds = DragBounds(parent, here.Width(), here.Height());
  container->SetOptions(0, 0);
  C2iVector last = pt;
  C2iVector p = zCUIInput::PointerLoc();
  while (zCUIInput::ButtonStillDown()) {
    if (appl) appl->PointerHeart(1);
    // The panel moves only when the pointer has moved, by the pointer's offset from the press
    // added to the starting top-left.
    if (p.x != last.x || p.y != last.y) {
      C2iVector to(Clamp(origin.x + p.x - pt.x, bounds.left, bounds.right),
                   Clamp(origin.y + p.y - pt.y, bounds.top, bounds.bottom));
      container->SetLocation(to, 1);
      last = p;
    }
    zCUIInput::Idle();
    p = zCUIInput::PointerLoc();
  }
  // 0 lets the caller treat the press as a click; kErrHandled says the panel was dragged.
  return IsClick(pt, p, zCUIInput::Milliseconds() - started) ? 0 : (long)kErrHandled;
}

long zCUIPanel::ProButton(unsigned char& hit, const C2iVector& pt, CPlatformData& pd) {
  hit = 1;
  if (!container) {
    hit = 0;  // a panel without a container takes no press
    return 0;
  }
  // pt is converted into the container's coordinates; a press on the title bar is claimed here and
  // not passed to the container.
  if (titleBar && titleBar->Location().InOpenR(container->ParentToLocal(pt))) return kErrHandled;
  return container->ProButton(hit, pt, pd);
}

CiRect zCUIPanel::ScaleActiveRect(CiRect area, CiRect r) {
  const long aw = area.Width(), ah = area.Height(), w = r.Width(), h = r.Height();
  // A rectangle that fits is returned unchanged; otherwise it is scaled uniformly and centred in
  // the area.
  if (w <= aw && h <= ah) return r;
  double s;
  // When both sides overflow, the ratio comes from r's longer side; otherwise from the side that
  // overflows: area 100 by 100 and r 200 wide by 50 high give s 0.5, a 100 by 25 result with its
  // top 38 below the area's.
  if (w > aw && h > ah)
    s = w > h ? (double)aw / w : (double)ah / h;
  else if (h > ah)
    s = (double)ah / h;
  else
    s = (double)aw / w;
  const long newH = (long)(h * s), newW = (long)(w * s);
  CiRect out;
  out.top = area.top + ah / 2 - newH / 2;
  out.left = area.left + aw / 2 - newW / 2;
  // The result is at least one pixel high and wide.
  out.bottom = std::max(out.top + newH, out.top + 1);
  out.right = std::max(out.left + newW, out.left + 1);
  return out;
}

void zCUIPanel::ShadowPhDeltas(const CShadowData& shadow, C2iVector& upper, C2iVector& lower) {
  // Offset (3, 3) and blur 4 give upper (-5, -5) and lower (11, 11).
  const long r2 = 2 * (long)shadow.BlurRadius();
  upper = C2iVector(shadow.Offset().x - r2, shadow.Offset().y - r2);
  lower = C2iVector(shadow.Offset().x + r2, shadow.Offset().y + r2);
}

long zCUIPanel::CalcPanelPhDeltas(CCoElement* e, unsigned char update) {
  if (!e) return 0;
  C2iVector upper, lower;
  ShadowPhDeltas(e->ShadowData(), upper, lower);
  return e->SetPhDelta(upper, lower, update);
}

long zCUIPanel::SetShadow(CCoElement* e, unsigned char big, unsigned char update) {
  if (!e) return 0;
  CShadowData shadow = e->ShadowData();
  shadow.SetOffset(big ? C2iVector(10, 10) : C2iVector(3, 3));
  shadow.SetBlurRadius(big ? 12 : 4);
  e->SetShadowData(shadow, 0);
  return CalcPanelPhDeltas(e, update);
}

long zCUIPanel::ResizeContainer(CElement* c, CElement* content, unsigned char update) {
  if (!c || !content) return 0;
  const CiRect& at = c->Location();
  const CiRect& size = content->Location();
  // Keeps the container's top-left, takes the content's size, then copies the content's physical
  // deltas.
  c->SetLocation(CiRect(at.top, at.left, at.top + size.Height(), at.left + size.Width()), 0);
  return c->SetPhDelta(content->PhDeltaUpper(), content->PhDeltaLower(), update);
}

long zCUIPanel::EatsHitButton(CElement* e, CElement*& target, const C2iVector&, CPlatformData&) {
  // Claims the press for e and does nothing with it, so nothing beneath receives it.
  target = e;
  return 0;
}
