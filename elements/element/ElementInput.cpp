// CElement: the input walks (front to back), the offer tests, the own wrappers and the message
// paths around the walk.
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElSystem.h"
#include "elements/element/ElWatch.h"
#include "elements/element/Element.h"

// Offers an event to the descendants in front of the element (priority at or above its relative
// priority, highest first), then to the element's own handler, then to the descendants behind it.
// The walk goes over a snapshot of the rows: a handler that deletes or adds elements never makes
// it touch a deleted element, and an element that left the table meanwhile is not offered.
template <class TOffer, class TDescend, class TOwn>
long CElement::Walk(unsigned long selfOnlyBit, CElement** target, TOffer offer, TDescend descend, TOwn own) {
  // An element with no descendants, or whose wants include the event's self-only bit, handles the
  // event only itself.
  if (!Descendency() || (wants & selfOnlyBit)) return own();
  // Sorting first orders the snapshot by priority; the index walk from the top and the break below
  // the relative priority both rely on that order.
  long status = descendants->NeedsSorting() ? descendants->SortByPriority() : 0;
  if (status) return status;
  CElWalk walk(this);
  {
    CHolder holder(descendants);
    if (!holder.IsHeld()) {
      status = CorvixError_(descendants->SmResult());
      return status ? status : kErrGeneric;
    }
    // The snapshot is taken while the table is held, and the holder is released before any handler
    // runs.
    if (!walk.Take(descendants)) return kErrOutOfMemory;
  }
  // If a target was already found before the walk, it returns without offering the event to
  // anyone.
  if (target && *target) return 0;
  const long relative = relativePriority;
  // Heartbeat passes no target, so taken() stays false and every accepting child is visited.
  auto taken = [target]() { return target && *target; };
  auto offerAt = [&](unsigned long index) -> long {
    CElement* child = walk.ElementAt(index);
    if (!child) return 0;
    unsigned char hit = 0;
    // offer sets hit, and only an accepting child gets the event passed down. The child is looked
    // up again because the offer may have removed it.
    long result = offer(child, hit);
    if (result || !hit) return result;
    child = walk.ElementAt(index);
    return child ? descend(child) : 0;
  };
  unsigned long left = walk.Count();  // entries not yet offered: 0 .. left - 1
  while (!taken() && !status && left > 0 && walk.OwnerAlive()) {
    // The front pass stops at the first entry below the element's relative priority; those entries
    // are offered after the element's own handler.
    if (walk.PriorityAt(left - 1) < relative) break;
    status = offerAt(--left);
  }
  // If a handler deleted the element itself, its own handler and the remaining entries are skipped
  // and the status returns at once.
  if (!walk.OwnerAlive()) return status;
  if (!taken() && !status) status = own();
  while (!taken() && !status && left > 0 && walk.OwnerAlive()) status = offerAt(--left);
  return status;
}

long CElement::Button(CElement*& target, const C2iVector& point, CPlatformData& event) {
  return Walk(
      kSelfOnlyButton, &target,
      [&](CElement* child, unsigned char& hit) { return child->ProButton(hit, point, event); },
      [&](CElement* child) { return child->Button(target, child->ParentToLocal(point), event); },
      [&]() { return Button_(target, point, event); });
}

long CElement::Key(CElement*& target, CPlatformData& event) {
  return Walk(
      kSelfOnlyKey, &target, [&](CElement* child, unsigned char& hit) { return child->ProKey(hit, event); },
      [&](CElement* child) { return child->Key(target, event); }, [&]() { return Key_(target, event); });
}

long CElement::Pointer(CElement*& target, const C2iVector& point, CPlatformData& event) {
  return Walk(
      kSelfOnlyPointer, &target,
      [&](CElement* child, unsigned char& hit) { return child->ProPointer(hit, point, event); },
      [&](CElement* child) { return child->Pointer(target, child->ParentToLocal(point), event); },
      [&]() { return Pointer_(target, point, event); });
}

long CElement::Heartbeat(const C2iVector& point) {
  return Walk(
      kSelfOnlyHeartbeat, nullptr,
      [&](CElement* child, unsigned char& hit) { return child->ProHeartbeat(hit, point); },
      [&](CElement* child) { return child->Heartbeat(child->ParentToLocal(point)); },
      [&]() { return Heartbeat_(point); });
}

long CElement::Custom(CElement*& target, const C2iVector& point, CCFEntryParms& message) {
  return Walk(
      kSelfOnlyCustom, &target,
      [&](CElement* child, unsigned char& hit) { return child->ProCustom(hit, point, message); },
      [&](CElement* child) { return child->Custom(target, child->ParentToLocal(point), message); },
      [&]() { return Custom_(target, point, message); });
}

// --- offer tests (the point is in the offering parent's coordinates) ---

long CElement::ProButton(unsigned char& hit, const C2iVector& point, CPlatformData&) {
  hit = 0;
  if (!Wanted(kWantsButton) || !visible) return 0;
  // With hitOnButton and no buttonProc, the element accepts every button event wherever the point
  // is. physicalHits extends the test to the physical rectangle.
  hit = location.InOpenR(point) || (physicalHits && PhLocation().InOpenR(point)) || (hitOnButton && !buttonProc);
  return 0;
}

long CElement::ProKey(unsigned char& hit, CPlatformData&) {
  hit = Wanted(kWantsKey) && visible;
  return 0;
}

long CElement::ProPointer(unsigned char& hit, const C2iVector&, CPlatformData&) {
  hit = Wanted(kWantsPointer) && visible;
  return 0;
}

long CElement::ProHeartbeat(unsigned char& hit, const C2iVector&) {
  // invisibleBeats lets a hidden element still receive heartbeats.
  hit = Wanted(kWantsHeartbeat) && (visible || invisibleBeats);
  return 0;
}

long CElement::ProCustom(unsigned char& hit, const C2iVector&, CCFEntryParms&) {
  // Custom messages are offered regardless of visibility.
  hit = Wanted(kWantsCustom);
  return 0;
}

// --- own wrappers ---

long CElement::Button_(CElement*& target, const C2iVector& point, CPlatformData& event) {
  // Without a proc, the hitOn flag decides whether the element claims the event as target. With a
  // proc, the proc decides and its status is returned.
  if (!buttonProc) {
    if (hitOnButton) target = this;
    return 0;
  }
  return buttonProc(this, target, point, event);
}

long CElement::Key_(CElement*& target, CPlatformData& event) {
  if (!keyProc) {
    if (hitOnKey) target = this;
    return 0;
  }
  return keyProc(this, target, event);
}

long CElement::Pointer_(CElement*& target, const C2iVector& point, CPlatformData& event) {
  if (!pointerProc) {
    if (hitOnPointer) target = this;
    return 0;
  }
  return pointerProc(this, target, point, event);
}

long CElement::Heartbeat_(const C2iVector& point) { return heartbeatProc ? heartbeatProc(this, point) : 0; }

long CElement::Custom_(CElement*& target, const C2iVector& point, CCFEntryParms& message) {
  if (!customProc) {
    if (hitOnCustom) target = this;
    return 0;
  }
  return customProc(this, target, point, message);
}

long CElement::Render_(unsigned long layer, CImage* image) { return renderProc ? renderProc(this, layer, image) : 0; }

// --- message paths ---

long CElement::CustomMsg(CCFEntryParms& message) {
  // Any target the handler sets is discarded, and the point passed is the local origin.
  CElement* scratch = nullptr;
  return Custom_(scratch, C2iVector(0, 0), message);
}

long CElement::TargetMsg(CCFEntryParms& message) {
  CElement* target = nullptr;
  // The link lookup status is stored in err_ as well as returned; when no target is linked, the
  // result is 0.
  long status = err_ = LinkTarget(target);
  if (status) return status;
  return target ? target->CustomMsg(message) : 0;
}

long CElement::Notification(CCFEntryParms& message, CElement* element) {
  // Passes the message up the parent chain; at the root it ends with 0.
  return parent ? parent->Notification(message, element) : 0;
}
