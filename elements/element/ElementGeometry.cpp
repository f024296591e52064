// CElement: locations, options, origins, physical deltas, coordinate conversions and clipping.
#include <new>

#include "core/geometry/Positioner.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElSystem.h"
#include "elements/element/Element.h"

namespace {

// Truncates toward zero after multiplying in double, so Scaled(200, 0.5f) is 100 and Scaled(-5,
// 0.5f) is -2.
long Scaled(long extent, float factor) { return (long)((double)extent * (double)factor); }

// Rectangles that only touch have an empty intersection, so they count as not overlapping.
bool Overlap(const CiRect& a, const CiRect& b) { return CiRect::Intersection(a, b).NotEmpty(); }

// Moves q by d along one axis of its own rectangle.
void ShiftX(CiRect& q, long d) { q.left += d, q.right += d; }
void ShiftY(CiRect& q, long d) { q.top += d, q.bottom += d; }

}  // namespace

// Widens location by the physical deltas. SetPhDelta keeps the upper delta at or below zero and
// the lower delta at or above zero, so the result always contains location.
CiRect CElement::PhLocation() const {
  return CiRect(location.top + phDeltaUpper.y, location.left + phDeltaUpper.x, location.bottom + phDeltaLower.y,
                location.right + phDeltaLower.x);
}

C2iVector CElement::OriginMapping(const CiRect& r) const {
  return C2iVector(r.left + Scaled(r.right - r.left, originMap.x), r.top + Scaled(r.bottom - r.top, originMap.y));
}

C2iVector CElement::OriginMapping() const { return OriginMapping(location); }

CiRect CElement::EvaluateLocation(const CiRect& q) {
  // A child is evaluated against its parent's location in the parent's own local coordinates,
  // which is the space the child's location lives in.
  if (parent) return EvaluateLocation(q, parent->LocalLocation());
  // Without a parent the element is its own reference. Evaluation is skipped only when no
  // positioner is set and neither bit 0x1000 nor bit 0x2000, which align against the current
  // location, is set.
  if (!positioner && !(options & 0x3000)) return q;
  return EvaluateLocation(q, q);
}

// Applies the positioner first, then each option bit in a fixed order against the reference r.
// Later bits override earlier ones on the same axis, so the clamp bits at the end act on the
// result of everything before them.
CiRect CElement::EvaluateLocation(const CiRect& requested, const CiRect& r) {
  CiRect q = requested;
  if (positioner) q = CPositioner::CiRect_(positioner->Position(CPositioner::CRect_(r), CPositioner::CRect_(q)));
  if (options == 0) return q;
  // rw and rh measure the reference; lw and lh measure the current location and are used only by
  // the 0x1000 and 0x2000 bits.
  const long rw = r.right - r.left, rh = r.bottom - r.top;
  const long lw = location.right - location.left, lh = location.bottom - location.top;
  // Bits 0x1 and 0x2 set the size to a scaled fraction of the reference and keep the left or top
  // edge.
  if (options & 0x1) q.right = q.left + Scaled(rw, scaling.x);
  if (options & 0x2) q.bottom = q.top + Scaled(rh, scaling.y);
  // Places the left edge at a fraction of the reference width; with 0x10 the same fraction of the
  // own width is also subtracted. With r.left 0, rw 200, positioning.x 0.5 and width 50, bit 0x4
  // alone gives left 100, and 0x10 gives 100 - 25 = 75, which centres it.
  if (options & 0x14) {
    long w = q.Width();
    q.left = r.left + Scaled(rw, positioning.x) - ((options & 0x10) ? Scaled(w, positioning.x) : 0);
    q.right = q.left + w;
  }
  // The same placement on the vertical axis with positioning.y; 0x20 subtracts the fraction of the
  // own height.
  if (options & 0x28) {
    long h = q.Height();
    q.top = r.top + Scaled(rh, positioning.y) - ((options & 0x20) ? Scaled(h, positioning.y) : 0);
    q.bottom = q.top + h;
  }
  // Bits 0x40 to 0x200 move the rectangle flush with the reference's top, left, bottom or right
  // edge without changing its size.
  if (options & 0x40) ShiftY(q, r.top - q.top);
  if (options & 0x80) ShiftX(q, r.left - q.left);
  if (options & 0x100) ShiftY(q, r.bottom - q.bottom);
  if (options & 0x200) ShiftX(q, r.right - q.right);
  // Centres on the reference with integer halves. A width 5 result in a width 10 reference
  // starting at 0 lands at left 5 - 2 = 3.
  if (options & 0x400) ShiftX(q, r.left + rw / 2 - q.Width() / 2 - q.left);
  if (options & 0x800) ShiftY(q, r.top + rh / 2 - q.Height() / 2 - q.top);
  // Lines up the given fraction of the result with the same fraction of the current location. The
  // point at that fraction inside the element stays fixed while its size changes.
  if (options & 0x1000) {
    long w = q.Width();
    ShiftX(q, location.left + Scaled(lw, positioning.x) - Scaled(w, positioning.x) - q.left);
  }
  if (options & 0x2000) {
    long h = q.Height();
    ShiftY(q, location.top + Scaled(lh, positioning.y) - Scaled(h, positioning.y) - q.top);
  }
  // Pulls the result back inside a non-empty horizontal reference span. The right edge is fixed
  // first and the left edge last, so a result wider than the reference ends up flush left.
  if ((options & 0x4000) && r.left < r.right) {
    if (q.right > r.right) ShiftX(q, r.right - q.right);
    if (q.left < r.left) ShiftX(q, r.left - q.left);
  }
  // Vertical clamp with the same order, so a result taller than the reference ends up flush with
  // the top.
  if ((options & 0x8000) && r.top < r.bottom) {
    if (q.bottom > r.bottom) ShiftY(q, r.bottom - q.bottom);
    if (q.top < r.top) ShiftY(q, r.top - q.top);
  }
  return q;
}

// Re-evaluates each child's location against the current geometry without asking for repaints. The
// first failing child stops the loop and its status is returned.
long CElement::RefreshDescendencyLocation(unsigned char update) {
  if (!Descendency()) return 0;
  // Entries are read only while the holder holds the table; if it cannot be taken, the table's
  // error is returned.
  CHolder holder(descendants);
  if (!holder.IsHeld()) return CorvixError_(descendants->SmResult());
  for (unsigned long i = 0; i < descendants->Used(); ++i) {
    CElement* child = static_cast<CElement*>(descendants->Entry(i)->ExObject());
    long status = child ? child->SetLocation(update) : 0;
    if (status) return status;
  }
  return 0;
}

// An evaluated rectangle equal to the current one returns 0 without any notice. A non-zero status
// from LocationChanging vetoes the change before anything is modified.
long CElement::SetLocation(const CiRect& q, unsigned char update) {
  CiRect n = EvaluateLocation(q);
  if (n == location) return 0;
  const bool resized = n.Width() != location.Width() || n.Height() != location.Height();
  long status = LocationChanging(n);
  if (status) return status;
  // Captures the old physical rectangle, and for containers the children's physical rectangles in
  // parent coordinates, before location changes. The repaint can then cover both the old and the
  // new areas.
  const CiRect old = PhLocation();
  const bool container = update && visible && containerMode;
  CDynTable<CiRect>* list = nullptr;
  if (container) {
    status = RememberPhLocations(list, 1);
    if (status) return status;
  }
  location = n;
  // Children are re-evaluated only when the size changed; a pure move leaves their local
  // coordinates valid.
  if (resized) status = RefreshDescendencyLocation(0);
  if (!status) status = Notice(kNoticeLocation, 0);
  // Containers repaint each child's old and new area in the parent's space; other elements repaint
  // their own old and new physical rectangle.
  if (!status && update && visible) status = container ? UpdatePhDifference(list, 1, 0) : UpdateAfterChange(old);
  delete list;
  return status;
}

long CElement::SetLocation(const C2iVector& p, unsigned char update) {
  // Keeps the current size and moves the top-left corner to p.
  return SetLocation(CiRect(p.y, p.x, p.y + location.Height(), p.x + location.Width()), update);
}

// Re-runs evaluation on the current location, which applies any changed options, positioning,
// scaling or parent geometry.
long CElement::SetLocation(unsigned char update) { return SetLocation(location, update); }

// The temporary options are active only during this call, including the evaluation inside
// SetLocation. The saved options are restored whatever status comes back.
long CElement::SetLocationWithOptions(unsigned long temporaryOptions, const CiRect& q, unsigned char update) {
  unsigned long saved = options;
  options = temporaryOptions;
  long status = SetLocation(q, update);
  options = saved;
  return status;
}

long CElement::SetLocation_(const CiRect& q, unsigned char update) {
  // Drops bits 0x1000 and 0x2000 so the request is not aligned against the current location.
  return SetLocationWithOptions(options & ~0x3000ul, q, update);
}

long CElement::SetLocation_(const C2iVector& p, unsigned char update) {
  return SetLocation_(CiRect(p.y, p.x, p.y + location.Height(), p.x + location.Width()), update);
}

long CElement::SetLocation_(unsigned char update) { return SetLocation_(location, update); }

long CElement::SetLocation_d(unsigned long temporaryOptions, const CiRect& q, unsigned char update) {
  return SetLocationWithOptions(temporaryOptions, q, update);
}

long CElement::SetLocation_d(unsigned long temporaryOptions, const C2iVector& p, unsigned char update) {
  return SetLocation_d(temporaryOptions, CiRect(p.y, p.x, p.y + location.Height(), p.x + location.Width()), update);
}

long CElement::SetLocation_d(unsigned long temporaryOptions, unsigned char update) {
  return SetLocation_d(temporaryOptions, location, update);
}

// The offset rectangle still goes through full evaluation, so options and the positioner can
// change or cancel the requested move.
long CElement::OffsetLocation(const C2iVector& d, unsigned char update) {
  CiRect q = location;
  q.Offset(d);
  return SetLocation(q, update);
}

long CElement::OffsetLocation_(const C2iVector& d, unsigned char update) {
  CiRect q = location;
  q.Offset(d);
  return SetLocation_(q, update);
}

long CElement::OffsetLocation_d(unsigned long temporaryOptions, const C2iVector& d, unsigned char update) {
  CiRect q = location;
  q.Offset(d);
  return SetLocation_d(temporaryOptions, q, update);
}

// Overlapping old and new areas are repainted as one union. Disjoint areas are repainted
// separately so the gap between them is left out.
long CElement::UpdateAfterChange(const CiRect& old) {
  CiRect now = PhLocation();
  if (Overlap(old, now)) return InvalidatedPr(CiRect::Union(old, now), 1);
  long status = InvalidatedPr(old, 1);
  return status ? status : InvalidatedPr(now, 1);
}

// Records one row per descendant, indexed like the descendant table after sorting by priority, so
// UpdatePhDifference can pair rows with children by index.
long CElement::RememberPhLocations(CDynTable<CiRect>*& list, unsigned char inParent) {
  list = nullptr;
  unsigned long n = Descendency() ? descendants->Used() : 0;
  // The table is created even when there are no descendants, so after a 0 status the caller always
  // holds a list to delete.
  list = new CDynTable<CiRect>(CDynParms(n, 8), CMemPool::Data());
  if (!list) return kErrOutOfMemory;
  if (!list->IsValid()) {
    delete list;
    list = nullptr;
    return kErrFailedCreation;
  }
  if (n == 0) return 0;
  long status = descendants->SortByPriority();
  if (status) return status;
  CHolder holder(descendants);
  if (!holder.IsHeld()) return CorvixError_(descendants->SmResult());
  for (unsigned long i = 0; i < descendants->Used(); ++i) {
    CElement* child = static_cast<CElement*>(descendants->Entry(i)->ExObject());
    // A null entry still gets an empty row, which keeps later rows aligned with their children.
    CiRect r = child ? child->PhLocation() : CiRect(0);
    // inParent converts the child's rectangle from this element's local space into its parent's
    // space.
    if (inParent) r = LocalToParent(r);
    if (!list->InsertEntries(&r, 1)) return kErrOutOfMemory;
  }
  return 0;
}

// Pairs each remembered row with the child now at the same index and stops at the shorter of the
// two. Hidden children and children not wanting rendering are not repainted.
long CElement::UpdatePhDifference(CDynTable<CiRect>* list, unsigned char inParent, unsigned char clip) {
  if (!list || list->Count() == 0 || !Descendency()) return 0;
  long status = descendants->SortByPriority();
  if (status) return status;
  CHolder holder(descendants);
  if (!holder.IsHeld()) return CorvixError_(descendants->SmResult());
  const CiRect p = PhLocation();
  for (unsigned long i = 0; i < descendants->Used() && i < list->Count() && !status; ++i) {
    CElement* child = static_cast<CElement*>(descendants->Entry(i)->ExObject());
    if (!child || !child->Visible() || !child->Wanted(kWantsRender)) continue;
    const CiRect& row = *list->Entry(i);
    // Without inParent the rows are in local space, and each child repaints through its own old
    // and new comparison.
    if (!inParent) {
      status = child->UpdateAfterChange(row);
      continue;
    }
    // The new rectangle is limited to this element's physical rectangle p. When clip is set, as
    // SetOrigin and SetOriginMap pass it, the old row is limited the same way.
    CiRect n = CiRect::Intersection(LocalToParent(child->PhLocation()), p);
    CiRect o = clip ? CiRect::Intersection(row, p) : row;
    if (!Overlap(o, n)) {
      status = InvalidatedPr(o, 1);
      if (!status) status = InvalidatedPr(n, 1);
    } else {
      status = InvalidatedPr(CiRect::Union(o, n), 1);
    }
  }
  return status;
}

long CElement::SetPhDelta(const C2iVector& upperIn, const C2iVector& lowerIn, unsigned char update) {
  // Clamps the upper delta to zero or below and the lower delta to zero or above. An upper of (3,
  // -2) becomes (0, -2), so the physical rectangle never shrinks inside location.
  C2iVector upper(upperIn.x < 0 ? upperIn.x : 0, upperIn.y < 0 ? upperIn.y : 0);
  C2iVector lower(lowerIn.x > 0 ? lowerIn.x : 0, lowerIn.y > 0 ? lowerIn.y : 0);
  if (upper == phDeltaUpper && lower == phDeltaLower) return 0;
  // PhDeltaChanging can veto with a non-zero status before any delta is stored.
  long status = PhDeltaChanging(upper, lower);
  if (status) return status;
  CiRect old = PhLocation();
  phDeltaUpper = upper;
  phDeltaLower = lower;
  // Repaints the union of the old and new physical rectangles in one call.
  if (update && visible) return InvalidatedPr(CiRect::Union(old, PhLocation()), 1);
  return 0;
}

long CElement::SetOrigin(const C2iVector& value, unsigned char update) {
  // A new origin shifts where every child sits in the parent's space. Children are therefore
  // re-evaluated, and for containers their old and new areas are repainted, clipped to this
  // element.
  if (value == origin) return 0;
  const bool container = update && visible && containerMode;
  CDynTable<CiRect>* list = nullptr;
  long status = container ? RememberPhLocations(list, 1) : 0;
  if (status) return status;
  origin = value;
  status = RefreshDescendencyLocation(0);
  if (!status && update && visible) status = container ? UpdatePhDifference(list, 1, 1) : Invalidated_(1);
  delete list;
  return status;
}

// Same flow as SetOrigin, because originMap also moves the local frame through OriginMapping; the
// comparison is an exact float match.
long CElement::SetOriginMap(const C2Vector& value, unsigned char update) {
  if (value.x == originMap.x && value.y == originMap.y) return 0;
  const bool container = update && visible && containerMode;
  CDynTable<CiRect>* list = nullptr;
  long status = container ? RememberPhLocations(list, 1) : 0;
  if (status) return status;
  originMap = value;
  status = RefreshDescendencyLocation(0);
  if (!status && update && visible) status = container ? UpdatePhDifference(list, 1, 1) : Invalidated_(1);
  delete list;
  return status;
}

// Re-evaluates the current location under the new options.
long CElement::SetOptions(unsigned long value, unsigned char update) {
  if (value == options) return 0;
  options = value;
  return SetLocation(update);
}

long CElement::SetPositioning(const C2Vector& value, unsigned char update) {
  if (value.x == positioning.x && value.y == positioning.y) return 0;
  positioning = value;
  // Only bits 0x4, 0x8, 0x10, 0x20, 0x1000 and 0x2000 read positioning, so the location is
  // re-evaluated only when one of them is set.
  return (options & 0x303C) ? SetLocation(update) : 0;
}

long CElement::SetScaling(const C2Vector& value, unsigned char update) {
  if (value.x == scaling.x && value.y == scaling.y) return 0;
  scaling = value;
  // Scaling is read only by bits 0x1 and 0x2.
  return (options & 0x3) ? SetLocation(update) : 0;
}

long CElement::ResetPositioner(unsigned char dispose) {
  // With dispose 0 the old positioner is only detached and is not deleted here.
  if (dispose) delete positioner;
  positioner = nullptr;
  return 0;
}

long CElement::SetPositioner(CPositioner* value, unsigned char dispose) {
  // Replacing the positioner does not re-evaluate the location; a later SetLocation applies it.
  if (value == positioner) return 0;
  ResetPositioner(dispose);
  positioner = value;
  return 0;
}

long CElement::SetPositioner(CResourceEnv& env, const char* name, unsigned char dispose) {
  CPositioner* made = nullptr;
  // If creation fails, the current positioner is left in place.
  long status = CPositioner::CreateFromRes(made, env, name);
  if (status) return status;
  status = SetPositioner(made, dispose);
  if (status) delete made;
  return status;
}

long CElement::SetPositioner(CResourceEnv& env, long id, unsigned char dispose) {
  CPositioner* made = nullptr;
  long status = CPositioner::CreateFromRes(made, env, id);
  if (status) return status;
  status = SetPositioner(made, dispose);
  if (status) delete made;
  return status;
}

// Fits the element around its children. u collects the union of their logical or physical
// rectangles and p the union of their physical ones, both in local coordinates; with visibleOnly,
// hidden children are left out.
long CElement::ResizeAroundDe(unsigned char physical, unsigned char visibleOnly, unsigned char setDeltas,
                              unsigned char withOwnArea, unsigned char deltasOnly, unsigned char update,
                              const C2iVector& topLeftMargin, const C2iVector& bottomRightMargin) {
  if (!Descendency()) return 0;
  const CiRect own = LocalLocation();
  CiRect u = own, p = own;
  // When withOwnArea is set and the own area is not empty, both unions start from it. Otherwise
  // the first non-empty child rectangle replaces the start value, and with no such child both stay
  // equal to the own area.
  bool open = !(withOwnArea && own.NotEmpty());
  bool openU = open, openP = open;
  {
    CHolder holder(descendants);
    if (!holder.IsHeld()) return CorvixError_(descendants->SmResult());
    for (unsigned long i = 0; i < descendants->Used(); ++i) {
      CElement* child = static_cast<CElement*>(descendants->Entry(i)->ExObject());
      if (!child || (visibleOnly && !child->Visible())) continue;
      CiRect r = physical ? child->PhLocation() : child->Location();
      if (r.NotEmpty()) {
        u = openU ? r : CiRect::Union(u, r);
        openU = false;
      }
      CiRect ph = child->PhLocation();
      if (ph.NotEmpty()) {
        p = openP ? ph : CiRect::Union(p, ph);
        openP = false;
      }
    }
  }
  // deltasOnly keeps the current area and only records how far the children's physical union
  // reaches beyond it.
  if (deltasOnly) {
    u = own;
  } else if (topLeftMargin != C2iVector(0, 0) || bottomRightMargin != C2iVector(0, 0)) {
    // Margins move the edges; negative top-left and positive bottom-right values enlarge the area.
    u.left += topLeftMargin.x;
    u.top += topLeftMargin.y;
    u.right += bottomRightMargin.x;
    u.bottom += bottomRightMargin.y;
  }
  if (setDeltas || deltasOnly) {
    // The deltas are how far the physical union overhangs u; SetPhDelta drops any part that points
    // inward.
    long status = SetPhDelta(C2iVector(p.left - u.left, p.top - u.top), C2iVector(p.right - u.right, p.bottom - u.bottom),
                             update);
    if (status) return status;
    if (deltasOnly) return 0;
  }
  // The new origin is u's mapped point in local coordinates, taken before the location changes. If
  // evaluation keeps u's size, children's local coordinates then map to the same parent positions
  // as before.
  const C2iVector newOrigin = OriginMapping(u);
  long status = SetLocation(LocalToParent(u), update);
  SetOrigin(newOrigin, update);
  return status;
}

// --- coordinates ---

CiRect CElement::LocalPhLocation() const { return ParentToLocal(PhLocation()); }
// Location in this element's own frame, the frame its children's rectangles use.
CiRect CElement::LocalLocation() const { return ParentToLocal(location); }

// The two conversions are inverses. With OriginMapping (60, 40) and origin (0, 0), parent point
// (70, 45) is local (10, 5).
C2iVector CElement::ParentToLocal(const C2iVector& p) const { return p - OriginMapping() + origin; }
C2iVector CElement::LocalToParent(const C2iVector& p) const { return p + OriginMapping() - origin; }

CiRect CElement::ParentToLocal(const CiRect& r) const {
  C2iVector d = origin - OriginMapping();
  return CiRect(r.top + d.y, r.left + d.x, r.bottom + d.y, r.right + d.x);
}

CiRect CElement::LocalToParent(const CiRect& r) const {
  C2iVector d = OriginMapping() - origin;
  return CiRect(r.top + d.y, r.left + d.x, r.bottom + d.y, r.right + d.x);
}

// Climbs to the root, converting into the root's parent space, then subtracts where other's local
// (0, 0) lands in that space. The result is r relative to other's local origin; with a null other
// it stays in the root's parent space.
CiRect CElement::Translate(const CiRect& r, const CElement* other) const {
  CiRect out = r;
  for (const CElement* e = this; e; e = e->Parent()) out = e->LocalToParent(out);
  if (!other) return out;
  C2iVector base = other->Translate(C2iVector(0, 0), nullptr);
  out.Offset(-base);
  return out;
}

C2iVector CElement::Translate(const C2iVector& p, const CElement* other) const {
  C2iVector out = p;
  for (const CElement* e = this; e; e = e->Parent()) out = e->LocalToParent(out);
  if (!other) return out;
  return out - other->Translate(C2iVector(0, 0), nullptr);
}

// Follows parents until reaching one without a parent.
const CElement* CElement::Root() const {
  const CElement* e = this;
  while (e->Parent()) e = e->Parent();
  return e;
}

// Converts through the ancestors first, outermost first, then into this element's frame.
CiRect CElement::CorvixDesktopToLocal(const CiRect& r) const {
  return ParentToLocal(parent ? parent->CorvixDesktopToLocal(r) : r);
}

C2iVector CElement::CorvixDesktopToLocal(const C2iVector& p) const {
  return ParentToLocal(parent ? parent->CorvixDesktopToLocal(p) : p);
}

// Converts outward one level at a time until reaching the root's parent space.
CiRect CElement::LocalToCorvixDesktop(const CiRect& r) const {
  CiRect q = LocalToParent(r);
  return parent ? parent->LocalToCorvixDesktop(q) : q;
}

C2iVector CElement::LocalToCorvixDesktop(const C2iVector& p) const {
  C2iVector q = LocalToParent(p);
  return parent ? parent->LocalToCorvixDesktop(q) : q;
}

// The point must fall in this element's logical location and in each ancestor's physical
// rectangle. The climb ends at the root or at stop, and stop itself is still tested.
unsigned char CElement::Clip(const C2iVector& p, const CElement* stop) const {
  C2iVector q = LocalToParent(p);
  if (!location.InOpenR(q)) return 0;
  if (!parent || this == stop) return 1;
  return parent->ClipPh(q, stop);
}

unsigned char CElement::ClipPh(const C2iVector& p, const CElement* stop) const {
  C2iVector q = LocalToParent(p);
  if (!PhLocation().InOpenR(q)) return 0;
  if (!parent || this == stop) return 1;
  return parent->ClipPh(q, stop);
}

// Returns the part of r visible through this element and its ancestors up to stop, in local
// coordinates. Each level intersects in its parent's space, and the recursive result comes back in
// this element's parent space, hence the final conversion.
CiRect CElement::Clip(const CiRect& r, const CElement* stop) const {
  // An empty input is returned unchanged, without conversion.
  if (r.Empty()) return r;
  CiRect q = CiRect::Intersection(LocalToParent(r), location);
  if (parent && this != stop) q = parent->ClipPh(q, stop);
  return ParentToLocal(q);
}

// Same as Clip, except this element limits by its physical rectangle.
CiRect CElement::ClipPh(const CiRect& r, const CElement* stop) const {
  if (r.Empty()) return r;
  CiRect q = CiRect::Intersection(LocalToParent(r), PhLocation());
  if (parent && this != stop) q = parent->ClipPh(q, stop);
  return ParentToLocal(q);
}
