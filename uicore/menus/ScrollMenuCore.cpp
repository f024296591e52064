/*
 * Builds and drives the shared scrolling menu. The constructor makes the frame menu, the clipping
 * window and the inner menu; AssembleParts stacks strips, window and bottom piece into the frame,
 * and DisassembleParts undoes that before any reassembly. Static element procedures find their
 * object through back pointers stored in user data words and menu records. Strip heartbeats and
 * clicks move the list through Scroll, and Snap realigns it when scrolling ends.
 */
#include "uicore/menus/ScrollMenuCore.h"

#include "core/application/Appl.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElSystem.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/ImageElement.h"
#include "uicore/menus/PopUpMenu.h"
#include "uicore/menus/ScrollGeometry.h"

namespace {
const long kInnerPriority = 0x1000;
const long kStep = 18;
const long kStripPriority = 0x5000;

unsigned char EitherButtonDown() {
  CAppl* appl = CAppl::Appl();
  return appl ? appl->EitherButtonDown() : 0;
}

// Both heartbeats bail out when this is 0, so nothing scrolls or closes while the application
// refuses activation.
unsigned char CanActivate() {
  CAppl* appl = CAppl::Appl();
  return appl && appl->CanActivate(0);
}

void ShowIf(CElement* element, unsigned char show) {
  if (!element) return;
  if (show)
    element->Show(1);
  else
    element->Hide(1);
}
}  // namespace

CScrollMenuCore::CScrollMenuCore()
    : valid(0),
      scrollable(1),
      assembled(0),
      clip(nullptr),
      topStrip(nullptr),
      bottomStrip(nullptr),
      upArrow(nullptr),
      downArrow(nullptr),
      maxWindowHeight(0),
      scrollingUp(0),
      scrollingDown(0),
      outsideScroll(0),
      lastScrollUp(0),
      minDelay(10),
      maxDelay(250),
      delay(250),
      step(kStep),
      frame(nullptr),
      inner(nullptr) {}

CScrollMenuCore::CScrollMenuCore(CElement* parent, long priority, unsigned char outsideScrollOn) : CScrollMenuCore() {
  outsideScroll = outsideScrollOn;
  valid = BuildFrameAndWindow(parent, priority);
}

unsigned char CScrollMenuCore::BuildFrameAndWindow(CElement* parent, long priority) {
  frame = new CPopUpMenu(parent, priority);
  if (!frame || !frame->IsValid()) return 0;
  // Word 3 of the frame container points back here, so BackgroundDefaultHearbeatCbk can reach this
  // object from the container alone.
  frame->Container()->SetUserData(CExObject::kUserData3, reinterpret_cast<intptr_t>(this));
  frame->Container()->SetHeartbeat(BackgroundDefaultHearbeatCbk);
  clip = new CElement(CElemCreate(CiRect(0, 0, 100, 100), 1, 1, 0));
  if (!clip || !clip->IsValid()) return 0;
  clip->SetUserData(CExObject::kUserData3, reinterpret_cast<intptr_t>(this));
  clip->SetWanted(kWantsButton | kWantsHeartbeat, 1);
  // The inner menu lives inside the window, so moving its container vertically is the scrolling;
  // the window clips whatever falls outside it.
  inner = new CPopUpMenu(clip, kInnerPriority);
  return inner && inner->IsValid();
}

CScrollMenuCore::~CScrollMenuCore() {
  // The frame lets go of its entries first without deleting them, because clip and the strips are
  // deleted separately below.
  if (frame) frame->RemoveAll(0);
  delete frame;
  delete inner;
  delete clip;
  delete topStrip;
  delete bottomStrip;
  valid = 0;
}

unsigned char CScrollMenuCore::Visible() const { return frame && frame->Visible(); }

void CScrollMenuCore::SetLocation(C2iVector p) {
  if (frame) frame->SetLocation(p, 1, 1);
}

void CScrollMenuCore::UpdateArrows() {
  if (!inner || !inner->Container() || !clip) return;
  CiRect r = inner->Container()->Location();
  ShowIf(upArrow, r.top < 0);
  ShowIf(downArrow, r.bottom > clip->Location().Height());
}

void CScrollMenuCore::SetVisible(unsigned char show, unsigned char now) {
  if (!frame) return;
  frame->SetVisible(show, now);
  if (inner) inner->SetActive(show);
  UpdateArrows();
}

unsigned char CScrollMenuCore::Scroll(long delta) {
  if (!inner || !inner->Container() || !clip) return 0;
  CiRect r = inner->Container()->Location();
  long top = r.top, bottom = r.bottom;
  if (!CScrollGeometry::Scroll(clip->Location().Height(), top, bottom, delta)) return 0;
  // Recorded only when something moved; Snap uses it to round in the same direction as the last
  // move.
  lastScrollUp = delta >= 0;
  inner->Container()->SetLocation(C2iVector(0, top), 1);
  UpdateArrows();
  return 1;
}

void CScrollMenuCore::Snap() {
  if (!inner || !inner->Container()) return;
  CiRect r = inner->Container()->Location();
  // Example with step 18: top -40 gives move +4 (to -36) after an upward scroll, and -14 (to -54)
  // otherwise.
  long move = CScrollGeometry::SnapOffset(r.top, step, lastScrollUp);
  if (!move) return;
  inner->Container()->SetLocation(C2iVector(0, r.top + move), 1);
  UpdateArrows();
}

// --- assembling ------------------------------------------------------------------------------

void CScrollMenuCore::FitWindow(long maxHeight) {
  CiRect innerRect;
  inner->Location(innerRect);
  CiRect window = clip->Location();
  long height = innerRect.Height();
  // A non-scrollable menu shows its whole list however tall it is; a scrollable one is capped, and
  // the rest is reached by scrolling.
  if (scrollable && height > maxHeight) height = maxHeight;
  window.SetWidth(innerRect.Width());
  window.SetHeight(height);
  clip->SetLocation(window, 0);
}

void CScrollMenuCore::InstallStrip(CElement* strip, unsigned char up) {
  if (!strip) return;
  if (CMenuItemData* record = CPopUpMenu::GetMenuItemData(strip)) record->userData0 = reinterpret_cast<intptr_t>(this);
  strip->SetHeartbeatProcedure(up ? ScrollUpHeartbeat : ScrollDownHeartbeat);
  strip->SetButtonProcedure(up ? ScrollUpButton : ScrollDownButton);
  strip->SetWanted(kWantsButton | kWantsHeartbeat, 1);
}

void CScrollMenuCore::ArmShownEntries() {
  long window = clip->Location().Height();
  for (unsigned long i = 0; i < inner->Entries(); ++i) {
    CiRect r = inner->MenuEntry(static_cast<long>(i))->Location();
    // The walk stops at the first entry lying wholly above or below the window, so only the
    // leading run of visible entries is armed.
    if (r.bottom <= 0 || r.top >= window) break;
    inner->SetDefaultCallbackState(static_cast<long>(i), 1);
  }
}

void CScrollMenuCore::ShowInner() {
  inner->SetVisible(1, 0);
  inner->SetPersistent(1);
  inner->SetCustomHighlighting(0, nullptr, nullptr, InsideMenu, 1);
}

void CScrollMenuCore::MarkInnerEntries() {
  for (unsigned long i = 0; i < inner->Entries(); ++i) inner->SetUserData2(i, reinterpret_cast<intptr_t>(this));
}

long CScrollMenuCore::AssembleParts(CElement* bottomPiece) {
  // Assembling twice is a no-op that answers 0; DisassembleParts must run before the parts are
  // stacked again.
  if (assembled) return 0;
  if (!frame || !inner || !clip || !inner->Container()->Descendency()) return kErrOutOfMemory;
  // The inner menu must be sized to its entries before FitWindow reads its rectangle.
  inner->ResizeContainer();
  FitWindow(maxWindowHeight);
  if (scrollable) {
    frame->AppendCustomMenuItem(topStrip, kStripPriority);
    InstallStrip(topStrip, 1);
    ArmShownEntries();
  }
  ShowInner();
  MarkInnerEntries();
  frame->AppendCustomMenuItem(clip, kInnerPriority);
  if (scrollable) {
    frame->AppendCustomMenuItem(bottomStrip, kStripPriority);
    InstallStrip(bottomStrip, 0);
  }
  // The bottom piece is added only when the inner menu has at least one entry.
  if (bottomPiece && inner->Entries()) frame->AppendCustomMenuItem(bottomPiece, kInnerPriority);
  frame->ResizeContainer();
  UpdateArrows();
  assembled = 1;
  return 0;
}

void CScrollMenuCore::DisassembleParts() {
  if (!assembled) return;
  inner->SetPersistent(0);
  inner->SetVisible(0, 1);
  inner->RemoveAll(1);
  frame->RemoveAll(0);
  assembled = 0;
}

// --- element procedures ----------------------------------------------------------------------

CScrollMenuCore* CScrollMenuCore::OfStrip(CElement* strip) {
  CMenuItemData* record = CPopUpMenu::GetMenuItemData(strip);
  return record ? reinterpret_cast<CScrollMenuCore*>(record->userData0) : nullptr;
}

void CScrollMenuCore::StopScrolling() {
  repeatTimer.Restart();
  pressTimer.Restart();
  delay = maxDelay;
}

void CScrollMenuCore::StripHeartbeat(CElement* strip, const C2iVector& p, unsigned char up) {
  CiRect local = strip->LocalLocation();
  unsigned char inside = local.InOpenR(p);
  unsigned char beyond = up ? p.y < local.top : p.y > local.bottom;
  unsigned char& scrolling = up ? scrollingUp : scrollingDown;
  // While the other strip is already scrolling, this one does nothing, so the two never fight
  // within one press.
  if (!CanActivate() || (up ? scrollingDown : scrollingUp)) return;
  unsigned char buttonDown = EitherButtonDown();
  if (outsideScroll && buttonDown && (inside || beyond)) {
    scrolling = 1;
    // With outside scroll, a pointer over the strip waits maxDelay after the press before
    // scrolling; a pointer beyond the strip scrolls at once.
    if (inside && pressTimer.AgeMilliSeconds() < maxDelay) return;
    CMenuClock::DelayMilliSeconds(minDelay);
    // Speed grows with distance: a pointer 40 pixels above the up strip's bottom edge moves the
    // list 10 pixels per beat.
    Scroll(CScrollGeometry::BeyondStep(up ? local.bottom : local.top, p.y));
    return;
  }
  if (!outsideScroll && inside && buttonDown) {
    scrolling = 1;
    if (pressTimer.AgeMilliSeconds() < maxDelay) return;
    // Repeat: a delay of 250 becomes 187, 140, 105 and so on down to minDelay, so holding the
    // button accelerates.
    CMenuClock::DelayMilliSeconds(delay);
    Scroll(up ? step : -step);
    delay = CScrollGeometry::NextDelay(delay, minDelay);
    return;
  }
  // Reached when the button is up or the pointer has left the strip: the list snaps to whole steps
  // and the repeat resets.
  Snap();
  scrolling = 0;
  StopScrolling();
}

long CScrollMenuCore::ScrollUpHeartbeat(CElement* strip, const C2iVector& point) {
  if (CScrollMenuCore* menu = OfStrip(strip)) menu->StripHeartbeat(strip, point, 1);
  return 0;
}

long CScrollMenuCore::ScrollDownHeartbeat(CElement* strip, const C2iVector& point) {
  if (CScrollMenuCore* menu = OfStrip(strip)) menu->StripHeartbeat(strip, point, 0);
  return 0;
}

long CScrollMenuCore::ScrollUpButton(CElement* strip, CElement*& target, const C2iVector&, CPlatformData&) {
  target = strip;
  if (CScrollMenuCore* menu = OfStrip(strip)) menu->Scroll(menu->step);
  return 0;
}

long CScrollMenuCore::ScrollDownButton(CElement* strip, CElement*& target, const C2iVector&, CPlatformData&) {
  target = strip;
  if (CScrollMenuCore* menu = OfStrip(strip)) menu->Scroll(-menu->step);
  return 0;
}

long CScrollMenuCore::BackgroundDefaultHearbeatCbk(CCoElement* container, const C2iVector& point) {
  CScrollMenuCore* menu = reinterpret_cast<CScrollMenuCore*>(container->UserData(CExObject::kUserData3));
  CPopUpMenu* frame = menu ? menu->frame : nullptr;
  if (!frame || !container->Visible() || !CanActivate()) return 0;
  // Holding a button restarts the hide timer of a top-level frame only, not of a submenu.
  if (EitherButtonDown() && !frame->SubParent()) frame->ResetHideTimer();
  if (container->LocalLocation().InOpenR(point) && frame->SubParent())
    frame->SubParent()->DoHighlight(frame->SubParentMenuItem());
  unsigned char closed = frame->CloseIfOutside(point);
  if (menu->inner) menu->inner->SetActive(!closed);
  return 0;
}

unsigned char CScrollMenuCore::InsideMenu(CElement* entry, const C2iVector& point) {
  CMenuItemData* record = CPopUpMenu::GetMenuItemData(entry);
  CScrollMenuCore* menu = record ? reinterpret_cast<CScrollMenuCore*>(record->userData2) : nullptr;
  // An entry without the userData2 back pointer, or a point outside the entry, never counts as
  // inside.
  if (!menu || !menu->clip || !entry->LocalLocation().InOpenR(point)) return 0;
  CElement* container = entry->Parent();
  CiRect r = entry->Location();
  if (container) r.Offset(container->Location().TopLeft());
  // Example: in a window 100 tall, an entry at 10..28 in a container at -18 lands at -8..10 and
  // fails, so partly hidden entries do not react.
  return r.top >= 0 && r.bottom <= menu->clip->Location().Height();
}
