/*
 * Draws the software pointer into a repaint without leaving it in any cache. RenderPointer sizes
 * the save-under cache to the pointer, lists the pointer tree over the area and walks the main
 * root's blit list. Pieces that would come from the canvas image are redirected to the cache,
 * painted with the background and the pointer; pieces from element images have their pixels saved
 * into this element's own blit list before the pointer is drawn into them. After the root's blit
 * list reaches the window, PointerRestore copies the saved pixels back.
 */
#include "elements/element/PoElement.h"

#include "core/imaging/Image.h"
#include "elements/element/HoCanvas.h"

CPoElement::CPoElement(CHoCanvas* canvas, const CElemCreate& create) : CHoElement(canvas, create), cache(nullptr) {}

CPoElement::~CPoElement() { ResetPCache(); }

void CPoElement::ResetPCache() {
  delete cache;
  cache = nullptr;
}

long CPoElement::Render(unsigned long layer, CImage* image) { return CElement::Render(layer, image); }

// Keeps the cache while its width and row count match the pointer's physical size; a change, say
// 16 by 16 to 32 by 24, frees it, sets must-render and allocates anew. No pointer answers
// kErrUnexpectedType; an empty pointer area leaves no cache.
long CPoElement::PoValidateCache() {
  CElement* pointer = Canvas()->CorvixPointer();
  if (!pointer) return kErrUnexpectedType;
  const CiRect wanted = pointer->PhLocation();
  if (cache && (unsigned long)wanted.Width() == cache->Width() && (unsigned long)wanted.Height() == cache->Rows())
    return 0;
  ResetPCache();
  SetMustRender(1);
  if (wanted.Empty()) return kErrInvalidParameter;
  return ElNewScratchImage((unsigned long)wanted.Width(), (unsigned long)wanted.Height(), cache);
}

long CPoElement::RenderPointer(const CiRect& area, const C2iVector& position) {
  long status = PoValidateCache();
  if (!status) status = RenderSetup(area);
  if (status) return status;
  CHoElement* root = Canvas()->HoElement();
  cache->SetLogicalOrigin(position);
  status = PointerComposite(root->BlittingList(), area, 0, root->BlittingList().Count());
  if (!status) status = root->RenderBlitEntries(nullptr);
  // The origin is set again before restoring so the saved rectangles map onto the same cache
  // pixels.
  cache->SetLogicalOrigin(position);
  long restored = PointerRestore();
  return status ? status : restored;
}

long CPoElement::CompositeOverCanvas(CDynTable<CBlitEntry>& list, unsigned long index, const CiRect& share) {
  long status = Canvas()->PaintBackground(cache);
  if (status) return status;
  // The share now comes from the cache; the rest of the old entry from the canvas image.
  const CiRect old = list.Entry(index)->BlitLoc();
  CBlitEntry fromCache(cache);
  if (!list.InsertEntries(&fromCache, 1)) return kErrOutOfMemory;
  CiRect pieces[4];
  const long n = CiRect::Difference(old, share, pieces);
  for (long k = 0; k < n; ++k) {
    CBlitEntry rest(nullptr, C2iVector(0, 0), pieces[k]);
    if (!list.InsertEntries(&rest, 1)) return kErrOutOfMemory;
  }
  // The old entry is emptied rather than removed, so BlitEntry skips it and the indexes of the
  // list stay put.
  list.Entry(index)->SetBlitLoc(CiRect(0));
  CElImageState state(cache);
  return RenderRasterizeAnalysis(cache, cache->LogicalOrigin(), cache->LogicalActiveArea(), RenderingList().Count());
}

long CPoElement::CompositeIntoImage(const CBlitEntry& entry, const CiRect& share) {
  CImage* image = entry.BlitIm();
  CElImageState state(image);
  image->SetLogicalOrigin(entry.BlitOrg());
  image->SetActiveArea(image->LogicalToActive(share));
  // The save-under first, then a note of what to put back, then the pointer into the image.
  if (!cache->CopyIVs(image)) return kErrVirtualMemory;
  CBlitEntry saved(image);
  if (!BlittingList().InsertEntries(&saved, 1)) return kErrOutOfMemory;
  return RenderRasterize(image);
}

long CPoElement::PointerComposite(CDynTable<CBlitEntry>& list, const CiRect& area, unsigned long first,
                                  unsigned long last) {
  // The first entry overlapping area takes the share; the rest of area is passed to later entries
  // up to last.
  for (unsigned long i = first; i < last; ++i) {
    const CBlitEntry entry = *list.Entry(i);
    const CiRect share = CiRect::Intersection(entry.BlitLoc(), area);
    if (share.Empty()) continue;
    // The cache's active area becomes the share, so the new cache entry and its drawing cover just
    // that part.
    cache->SetActiveArea(cache->LogicalToActive(share));
    long status = entry.BlitIm() ? CompositeIntoImage(entry, share) : CompositeOverCanvas(list, i, share);
    CiRect pieces[4];
    const long n = status ? 0 : CiRect::Difference(area, share, pieces);
    for (long k = 0; k < n && !status; ++k) status = PointerComposite(list, pieces[k], i + 1, last);
    return status;
  }
  return 0;
}

long CPoElement::PointerRestore() {
  long kept = 0;
  CDynTable<CBlitEntry>& saved = BlittingList();
  for (unsigned long i = 0; i < saved.Count(); ++i) {
    const CBlitEntry entry = *saved.Entry(i);
    CElImageState state(entry.BlitIm());
    entry.BlitIm()->SetLogicalOrigin(entry.BlitOrg());
    entry.BlitIm()->SetActiveArea(entry.BlitIm()->LogicalToActive(entry.BlitLoc()));
    cache->SetActiveArea(cache->LogicalToActive(entry.BlitLoc()));
    if (!entry.BlitIm()->CopyIVs(cache) && !kept) kept = kErrVirtualMemory;
  }
  return kept;
}
