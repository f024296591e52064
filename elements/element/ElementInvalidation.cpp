// CElement: invalidation (the climb to the root and the hand-down of containers), render
// analysis, per-layer rendering and the blit image.
#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElSystem.h"
#include "elements/element/ElWatch.h"
#include "elements/element/Element.h"
#include "elements/element/RenderEntries.h"

// Uses the logical location, which is already in the parent's space.
long CElement::Invalidated(unsigned char containers) { return InvalidatedPr(location, containers); }

long CElement::Invalidated(const CiRect& area, unsigned char containers) {
  // area is in local coordinates; it is converted to the parent's space and limited to location.
  return InvalidatedPr(CiRect::Intersection(location, LocalToParent(area)), containers);
}

// The underscore variants use the physical rectangle instead of the logical location.
long CElement::Invalidated_(unsigned char containers) { return InvalidatedPr(PhLocation(), containers); }

long CElement::Invalidated_(const CiRect& area, unsigned char containers) {
  return InvalidatedPr(CiRect::Intersection(PhLocation(), LocalToParent(area)), containers);
}

long CElement::InvalidatedDe(unsigned char order) { return InvalidatedDePr(location, order); }

long CElement::InvalidatedDe(const CiRect& area, unsigned char order) {
  return InvalidatedDePr(CiRect::Intersection(location, LocalToParent(area)), order);
}

long CElement::InvalidatedDe_(unsigned char order) { return InvalidatedDePr(PhLocation(), order); }

long CElement::InvalidatedDe_(const CiRect& area, unsigned char order) {
  return InvalidatedDePr(CiRect::Intersection(PhLocation(), LocalToParent(area)), order);
}

// area is in the parent's space. Container elements hand it down to their children. Other elements
// pass it to the parent only when ProInvalid agrees, with containers 0 so the parent does not hand
// it down again.
long CElement::InvalidatedPr(const CiRect& area, unsigned char containers) {
  if (area.Empty()) return 0;
  if (containers && containerMode) return InvalidatedDePr(area, 0);
  if (!parent) return 0;
  return ProInvalid() ? parent->Invalidated_(area, 0) : 0;
}

long CElement::InvalidatedDePr(const CiRect& area, unsigned char order) {
  // Needs descendants and a parent that is visible or changing. The area is limited to the
  // parent's physical rectangle, which is in the same space.
  if (!Descendency() || !parent) return 0;
  if (!parent->Visible() && !parent->Changing()) return 0;
  const CiRect clipped = CiRect::Intersection(area, parent->LocalPhLocation());
  if (clipped.Empty()) return 0;
  long status = descendants->NeedsSorting() ? descendants->SortByPriority() : 0;
  if (status) return status;
  CElWalk walk(this);
  {
    CHolder holder(descendants);
    if (!holder.IsHeld()) return CorvixError_(descendants->SmResult());
    if (!walk.Take(descendants)) return kErrOutOfMemory;
  }
  // Repaints run inside the calls below; the walk holds only its snapshot.
  const unsigned long n = walk.Count();
  for (unsigned long k = 0; k < n && !status && walk.OwnerAlive(); ++k) {
    // With order 0 the walk goes from the highest index backward; a non-zero order goes from the
    // lowest index up.
    CElement* child = walk.ElementAt(order ? k : n - 1 - k);
    if (!child || !child->Visible() || !child->Wanted(kWantsRender)) continue;
    CiRect share = CiRect::Intersection(LocalToParent(child->PhLocation()), clipped);
    // Each child gets its share in its own local coordinates with containers set, so nested
    // containers hand it down in turn. Deleting the owner ends the loop.
    if (share.NotEmpty()) status = child->InvalidatedPr(ParentToLocal(share), 1);
  }
  return status;
}

long CElement::Render(unsigned long layer, CImage* image) { return Render_(layer, image); }

// Adds entries in drawing order: children with priority below the relative priority, then this
// element's own entry, then the rest. Each child is clipped to area and recurses in its own
// coordinates.
long CElement::RenderAnalysis(CDynTable<CRendEntry>& list, const CiRect& area, const C2iVector& map) {
  CRendEntry own(this, area, map);
  // An element with no descendants adds only its own entry.
  if (!Descendency()) return list.InsertEntries(&own, 1) ? 0l : (long)kErrOutOfMemory;
  long status = descendants->NeedsSorting() ? descendants->SortByPriority() : 0;
  if (status) return status;
  CHolder holder(descendants);
  if (!holder.IsHeld()) return CorvixError_(descendants->SmResult());
  auto visit = [&](unsigned long index) -> long {
    CElement* child = static_cast<CElement*>(descendants->Entry(index)->ExObject());
    if (!child || !child->Visible() || !child->Wanted(kWantsRender)) return 0;
    CiRect share = CiRect::Intersection(child->PhLocation(), area);
    if (share.Empty()) return 0;
    return child->RenderAnalysis(list, child->ParentToLocal(share), child->ParentToLocal(map));
  };
  const unsigned long n = descendants->Used();
  unsigned long i = 0;
  for (; i < n && !status && descendants->Entry(i)->Priority() < relativePriority; ++i) status = visit(i);
  if (status) return status;
  if (!list.InsertEntries(&own, 1)) return kErrOutOfMemory;
  for (; i < n && !status; ++i) status = visit(i);
  return status;
}

long CElement::ValidateBlitImage() {
  // Without a blitter any blit image is dropped.
  if (!blitter) return ResetBlitImage();
  // With blitterOpt and a parent, the image covers only the part visible within the parent's
  // physical area.
  const CiRect wanted = parent && blitterOpt ? parent->ClipPh(PhLocation(), nullptr) : PhLocation();
  const bool keep = blitImage && wanted.NotEmpty() && (unsigned long)wanted.Width() == blitImage->Width() &&
                    (unsigned long)wanted.Height() == blitImage->Rows();
  // The existing image is reused only when its size matches. Otherwise it is replaced, and an
  // empty wanted area leaves no image.
  if (!keep) {
    ResetBlitImage();
    if (wanted.Empty()) return 0;
    long status = ElNewScratchImage((unsigned long)wanted.Width(), (unsigned long)wanted.Height(), blitImage);
    if (status) return status;
  }
  // The logical origin places the image's top-left at the wanted area's corner in local
  // coordinates.
  blitImage->SetLogicalOrigin(ParentToLocal(wanted.TopLeft()));
  blitImage->ResetActiveArea();
  return 0;
}
