/*
 * Composites the tree below a host canvas's root element. A repaint lists the visible elements
 * (RenderSetup) and splits the area among direct-element images, blitter caches and the canvas's
 * own image (RenderDirect, RenderProcess). Each piece is recorded in the blit list, which
 * RenderBlitEntries copies to the window or into a target image. Rasterizing walks the render list
 * layer by layer and skips whatever an opaque element in front hides. Invalidations climb to the
 * canvas or fan out to children, and coordinate and clip questions end at the canvas rectangle.
 */
#include "elements/element/HoElement.h"

#include "core/imaging/Image.h"
#include "elements/element/ElSystem.h"
#include "elements/element/ElWatch.h"
#include "elements/element/HoCanvas.h"

namespace {

// Render procedures may delete elements; their rows of the render list are then skipped.
class CRenderListWatch : public CElWatch {
 public:
  explicit CRenderListWatch(CDynTable<CRendEntry>& list) : list(list) {}

 protected:
  // An element may sit in several rows, so every row naming it is cleared rather than only the
  // first; the render loops skip rows whose element is null.
  void Forget(CElement* element) override {
    for (unsigned long i = 0; i < list.Count(); ++i)
      if (list.Entry(i)->Element() == element) list.Entry(i)->SetElement(nullptr);
  }

 private:
  CDynTable<CRendEntry>& list;
};

}  // namespace

// mustRender starts at 1 and is cleared only by a successful RenderArea; the wanted flags are set
// only when the base element is valid.
CHoElement::CHoElement(CHoCanvas* canvas, const CElemCreate& create)
    : CElement(create),
      canvas(canvas),
      renderList(CDynParms(256, 64), CMemPool::Objects()),
      blitList(CDynParms(128, 64), CMemPool::Objects()),
      layers(2),
      disabledOpaqOpt(0),
      mustRender(1),
      blitDisable(0) {
  if (CElement::IsValid()) SetWanted(kWantsKey | kWantsHeartbeat | kWantsCustom | kWantsRender, 1);
}

CHoElement::~CHoElement() {}

unsigned char CHoElement::IsValid() const {
  // A root has no parent; with a parent, or without a canvas or either list, the element is
  // invalid.
  return CElement::IsValid() && canvas && !Parent() && renderList.IsValid() && blitList.IsValid();
}

long CHoElement::SetLayers(unsigned long value, unsigned char redraw) {
  if (value == layers) return 0;
  layers = value;
  // Setting the same count does nothing; a new count repaints the whole root only when redraw is
  // asked and the root is visible.
  return redraw && Visible() ? Invalidated_(1) : 0;
}

long CHoElement::RenderArea(const CiRect& area, unsigned char refresh) {
  long status = RenderSetup(area);
  if (!status) status = RenderDirect(area, renderList.Count(), refresh);
  // mustRender stays set after any failure of either step.
  if (!status) mustRender = 0;
  return status;
}

long CHoElement::RenderBlit(const CiRect*, CImage* image) { return RenderBlitEntries(image); }

// --- climbs that end at the canvas ---

CiRect CHoElement::EvaluateLocation(const CiRect& q) { return CElement::EvaluateLocation(q, canvas->Local()); }

CiRect CHoElement::EvaluateLocation(const CiRect& q, const CiRect& reference) {
  return CElement::EvaluateLocation(q, reference);
}

CiRect CHoElement::CorvixDesktopToLocal(const CiRect& r) const { return ParentToLocal(canvas->CorvixDesktopToLocal(r)); }
C2iVector CHoElement::CorvixDesktopToLocal(const C2iVector& p) const {
  return ParentToLocal(canvas->CorvixDesktopToLocal(p));
}
CiRect CHoElement::LocalToCorvixDesktop(const CiRect& r) const { return canvas->LocalToCorvixDesktop(LocalToParent(r)); }
C2iVector CHoElement::LocalToCorvixDesktop(const C2iVector& p) const {
  return canvas->LocalToCorvixDesktop(LocalToParent(p));
}

unsigned char CHoElement::Clip(const C2iVector& p, const CElement*) const {
  C2iVector q = LocalToParent(p);
  // The point is taken to the canvas side of the root and must lie in both the root's location and
  // the canvas; the stop element is not consulted.
  return Location().InOpenR(q) && canvas->Local().InOpenR(q);
}

unsigned char CHoElement::ClipPh(const C2iVector& p, const CElement*) const {
  C2iVector q = LocalToParent(p);
  return PhLocation().InOpenR(q) && canvas->Local().InOpenR(q);
}

CiRect CHoElement::Clip(const CiRect& r, const CElement*) const {
  if (r.Empty()) return r;
  // The result is the part inside both the root and the canvas, brought back to root coordinates.
  return ParentToLocal(CiRect::Intersection(LocalToParent(r), Location(), canvas->Local()));
}

CiRect CHoElement::ClipPh(const CiRect& r, const CElement*) const {
  if (r.Empty()) return r;
  return ParentToLocal(CiRect::Intersection(LocalToParent(r), PhLocation(), canvas->Local()));
}

long CHoElement::InvalidatedPr(const CiRect& area, unsigned char containers) {
  if (area.Empty()) return 0;
  // With containers asked and container mode on, the damage is passed down to the children instead
  // of repainting through the canvas.
  if (containers && ContainerMode()) return InvalidatedDePr(area, 0);
  mustRender = 1;
  // Marks the blitter caches stale before the canvas repaints the damaged area.
  canvas->Repaint(&area);
  return 0;
}

long CHoElement::InvalidatedDePr(const CiRect& area, unsigned char order) {
  CElSystem* table = Descendency();
  if (!table || area.Empty()) return 0;
  // Children are sorted by priority first when the table reports it needs it, so the walk sees
  // them in priority order.
  long status = table->NeedsSorting() ? table->SortByPriority() : 0;
  if (status) return status;
  CElWalk walk(this);
  {
    // The children are copied into the walk while the table is held; the hold ends with this
    // block, so child procedures run without it.
    CHolder holder(table);
    if (!holder.IsHeld()) return CorvixError_(table->SmResult());
    if (!walk.Take(table)) return kErrOutOfMemory;
  }
  const unsigned long n = walk.Count();
  // order 0 walks from the last child to the first, any other order from first to last; the walk
  // stops on the first failure or once the owner is no longer alive.
  for (unsigned long k = 0; k < n && !status && walk.OwnerAlive(); ++k) {
    CElement* child = walk.ElementAt(order ? k : n - 1 - k);
    if (!child || !child->Visible() || !child->Wanted(kWantsRender)) continue;
    // The child's physical location goes to the canvas side, is cut by area, and only a non-empty
    // share is handed down in local coordinates.
    CiRect share = CiRect::Intersection(LocalToParent(child->PhLocation()), area);
    if (share.NotEmpty()) status = child->InvalidatedPr(ParentToLocal(share), 1);
  }
  return status;
}

long CHoElement::Notification(CCFEntryParms& message, CElement* element) {
  return canvas->Notification(message, element);
}

long CHoElement::RenderBackground(CImage* image) {
  CElImageState saver(image);
  // The origin moves to the canvas side so the canvas image lands at canvas coordinates; the base
  // class's rasterize is named directly, bypassing the host canvas's override, and saver restores
  // origin and active area afterwards.
  image->SetLogicalOrigin(LocalToParent(image->LogicalOrigin()));
  return canvas->CImCanvas::RasterizeOnto(image);
}

long CHoElement::Render(unsigned long layer, CImage* image) {
  // Only layer 0 gets the background, so it lies beneath every element's drawing on every layer.
  if (layer == 0) {
    long status = RenderBackground(image);
    if (status) return status;
  }
  return CElement::Render(layer, image);
}

// --- the repaint ---

CiRect CHoElement::ToCanvas(const CiRect& r, const C2iVector& map) {
  // The map is subtracted: element rectangle top 10, left 20, bottom 30, right 40 with map x 8, y
  // 5 becomes 5, 12, 25, 32.
  return CiRect(r.top - map.y, r.left - map.x, r.bottom - map.y, r.right - map.x);
}

long CHoElement::RenderSetup(const CiRect& area) {
  // Cleared before the early returns so a hidden root or an area outside it leaves an empty list,
  // not the rows of an earlier repaint.
  renderList.RemoveAllEntries();
  if (!Visible() || !Wanted(kWantsRender)) return 0;
  const CiRect inside = CiRect::Intersection(area, PhLocation());
  if (inside.Empty()) return 0;
  return RenderAnalysis(renderList, ParentToLocal(inside), ParentToLocal(C2iVector(0, 0)));
}

long CHoElement::RenderDirect(const CiRect& area, unsigned long count, unsigned char refresh) {
  // Entries are tried from the last down; the first direct element whose image covers part of area
  // claims that share, and the rest of area, in up to four pieces, is searched again only among
  // entries below i. When no direct image covers anything, RenderProcess takes the whole area.
  for (unsigned long i = count; i-- > 0;) {
    const CRendEntry entry = *renderList.Entry(i);
    if (!entry.Element() || !entry.Element()->BlitterDirect()) continue;
    CiRect share = CiRect::Intersection(ToCanvas(entry.Area(), entry.MapVector()), area);
    if (share.Empty()) continue;
    CImage* image = nullptr;
    C2iVector origin;
    long status = RenderSetupDirectBlitIm(image, entry.Element(), origin, share, entry.MapVector());
    if (status) return status;
    if (!image) continue;
    status = AppendBlit(CBlitEntry(image, origin, share));
    if (status) return status;
    CiRect pieces[4];
    const long n = CiRect::Difference(area, share, pieces);
    for (long k = 0; k < n && !status; ++k) status = RenderDirect(pieces[k], i, refresh);
    return status;
  }
  return RenderProcess(area, 0, refresh);
}

long CHoElement::RenderSetupDirectBlitIm(CImage*& image, CElement* element, C2iVector& origin, CiRect& rect,
                                         const C2iVector& map) {
  C2iVector imageOrigin;
  CiRect imageRect;
  long status = element->DirectBlitImage(image, imageOrigin, imageRect);
  // A status of 0 with no image means the element offers none now; the caller then skips it.
  if (status || !image) return status;
  origin = imageOrigin - map;
  rect = CiRect::Intersection(rect, ToCanvas(imageRect, map));
  // A share outside the image's rectangle also clears image so the caller moves on.
  if (rect.Empty()) image = nullptr;
  return 0;
}

long CHoElement::RenderProcess(const CiRect& area, unsigned long first, unsigned char refresh) {
  const unsigned long count = renderList.Count();
  // Unlike RenderDirect this goes forward from first: the lowest listed blitter overlapping area
  // claims the share and the leftover pieces go only to entries after i.
  for (unsigned long i = first; i < count; ++i) {
    const CRendEntry entry = *renderList.Entry(i);
    if (!entry.Element() || !entry.Element()->Blitter()) continue;
    CiRect share = CiRect::Intersection(ToCanvas(entry.Area(), entry.MapVector()), area);
    if (share.Empty()) continue;
    CImage* image = nullptr;
    C2iVector origin;
    long status = RenderSetupBlitIm(image, entry.Element(), origin, share, entry.MapVector());
    if (status) return status;
    if (!image) continue;
    // With refresh the cache is redrawn over the share from the whole render list before it is
    // listed; without it the cached pixels are used as they are.
    if (refresh) {
      CElImageState saver(image);
      image->SetLogicalOrigin(origin);
      image->SetActiveArea(image->LogicalToActive(share));
      status = RenderRasterizeAnalysis(image, image->LogicalOrigin(), image->LogicalActiveArea(), count);
      if (status) return status;
    }
    status = AppendBlit(CBlitEntry(image, origin, share));
    if (status) return status;
    CiRect pieces[4];
    const long n = CiRect::Difference(area, share, pieces);
    for (long k = 0; k < n && !status; ++k) status = RenderProcess(pieces[k], i + 1, refresh);
    return status;
  }
  // Area that no blitter covers comes from the canvas's own image, marked by a null image.
  return AppendBlit(CBlitEntry(nullptr, C2iVector(0, 0), area));
}

long CHoElement::RenderSetupBlitIm(CImage*& image, CElement* element, C2iVector& origin, CiRect& rect,
                                   const C2iVector& map) {
  long status = element->BlitImage(image);
  if (status || !image) return status;
  // The image's active area moved by origin gives the part the cache holds, in canvas coordinates.
  origin = image->LogicalOrigin() - map;
  CiRect cached = image->ActiveArea();
  cached.Offset(origin);
  rect = CiRect::Intersection(rect, cached);
  if (rect.Empty()) image = nullptr;
  return 0;
}

long CHoElement::RenderRasterize(CImage* image) {
  CElImageState saver(image);
  return RenderRasterizeAnalysis(image, image->LogicalOrigin(), image->LogicalActiveArea(), renderList.Count());
}

long CHoElement::RenderRasterizeAnalysis(CImage* image, const C2iVector& origin, const CiRect& area,
                                         unsigned long count) {
  // With the optimisation disabled every entry is drawn over the whole area.
  if (disabledOpaqOpt) return RenderRasterizeRange(image, 0, origin, area);
  // From the front, find the first entry whose opaque rectangle overlaps area: over that hidden
  // part only it and the entries in front of it are drawn, and the rest of area is checked again
  // among entries behind i.
  for (unsigned long i = count; i-- > 0;) {
    const CRendEntry entry = *renderList.Entry(i);
    if (!entry.Element()) continue;
    CiRect opaque;
    // Transparent fills opaque with the element's opaque rectangle; an empty one means it hides
    // nothing behind it.
    entry.Element()->Transparent(opaque);
    if (opaque.Empty()) continue;
    const CiRect hidden = CiRect::Intersection(ToCanvas(opaque, entry.MapVector()), area);
    if (hidden.Empty()) continue;
    long status = RenderRasterizeRange(image, i, origin, hidden);
    CiRect pieces[4];
    const long n = status ? 0 : CiRect::Difference(area, hidden, pieces);
    for (long k = 0; k < n && !status; ++k) status = RenderRasterizeAnalysis(image, origin, pieces[k], i);
    return status;
  }
  return RenderRasterizeRange(image, 0, origin, area);
}

long CHoElement::RenderRasterizeRange(CImage* image, unsigned long first, const C2iVector& origin,
                                      const CiRect& area) {
  CRenderListWatch watch(renderList);
  const unsigned long count = renderList.Count();
  // Layers form the outer loop, so every element's layer 0 is drawn before any element's layer 1.
  for (unsigned long layer = 0; layer < layers; ++layer) {
    for (unsigned long i = first; i < count; ++i) {
      const CRendEntry entry = *renderList.Entry(i);
      if (!entry.Element()) continue;
      CiRect moved = area;
      // Adding the map turns the canvas area into element coordinates, the reverse of ToCanvas;
      // origin and active area are left changed, and callers restore them with CElImageState.
      moved.Offset(entry.MapVector());
      const CiRect part = CiRect::Intersection(moved, entry.Area());
      if (part.Empty()) continue;
      image->SetLogicalOrigin(origin + entry.MapVector());
      image->SetActiveArea(image->LogicalToActive(part));
      long status = entry.Element()->Render(layer, image);
      if (status) return status;
    }
  }
  return 0;
}

long CHoElement::BlitEntry(const CBlitEntry& entry, CImage* target) {
  // An empty location marks a retired entry, such as one whose share the pointer layer moved to
  // its cache.
  if (entry.BlitLoc().Empty()) return 0;
  if (!entry.BlitIm()) {
    // Without image or target the canvas repaints the piece from its own image through the base
    // class, so the tree is not entered again; blitDisable answers success without drawing.
    if (!target) return blitDisable || canvas->CImCanvas::Repaint(&entry.BlitLoc()) ? 0l : (long)kErrCanvasUpdate;
    CElImageState saver(target);
    target->SetActiveArea(target->LogicalToActive(entry.BlitLoc()));
    return canvas->CImCanvas::RasterizeOnto(target);
  }
  CImage* image = entry.BlitIm();
  CElImageState saver(image);
  image->SetLogicalOrigin(entry.BlitOrg());
  image->SetActiveArea(image->LogicalToActive(entry.BlitLoc()));
  if (!target) {
    if (blitDisable || image->Blit(canvas->DrawingDest())) return 0;
    return CorvixError_(image->SmResult());
  }
  CElImageState targetSaver(target);
  // Into a target, only the part inside the target's logical active area is copied.
  target->SetActiveArea(target->LogicalToActive(CiRect::Intersection(entry.BlitLoc(), target->LogicalActiveArea())));
  return target->CopyIVs(image) ? 0l : CorvixError_(image->SmResult());
}

long CHoElement::RenderBlitEntries(CImage* image) {
  // image is held only when there is one.
  CHolder holder(image, 0, 0, nullptr, image != nullptr);
  if (!holder.IsValid()) return CorvixError_(image->SmResult());
  long kept = 0;
  for (unsigned long i = 0; i < blitList.Count(); ++i) {
    long status = BlitEntry(*blitList.Entry(i), image);
    // Every entry is tried even after a failure; the first failing status is the one returned.
    if (status && !kept) kept = status;
  }
  return kept;
}
