// zCUICanvas::BufferedDragButton and BufferedDrag: moving an element by blitting. The root's
// cache is rendered once without the element (the background); on every move the element's blit
// image takes the background under its new place, the element's render entries draw over it, and
// the result and the uncovered old area go straight to the window, without re-rendering.
#include "core/imaging/Image.h"
#include "core/runtime/memory/DynTable.h"
#include "core/runtime/memory/MemPool.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/HoCanvas.h"
#include "elements/element/HoElement.h"
#include "elements/element/RenderEntries.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/input/UIInput.h"

namespace {

CiRect Placed(const CImage* image, const C2iVector& at) {
  return CiRect(at.y, at.x, at.y + (long)image->Rows(), at.x + (long)image->Width());
}

CiRect Shifted(const CiRect& r, const C2iVector& by) {
  return CiRect(r.top + by.y, r.left + by.x, r.bottom + by.y, r.right + by.x);
}

// The element's image at position p (root coordinates): the background under it, the parts
// beyond the background in the canvas's colour, then the element's layers over it.
void Compose(CImage* image, CImage* background, const C2iVector& p, const CImVector& bk, CHoElement* root,
             CDynTable<CRendEntry>& entries) {
  image->SetLogicalOrigin(p);
  image->ResetActiveArea();
  image->CopyIVs(background);
  CiRect outside[4];
  const long n = CiRect::Difference(Placed(image, p), background->LogicalTotalArea(), outside);
  for (long i = 0; i < n; ++i) {
    if (image->SetLogicalActiveArea(outside[i])) image->SetIVs(bk.Word);
  }
  image->ResetActiveArea();
  for (unsigned long layer = 0; layer < root->Layers(); ++layer) {
    for (unsigned long i = 0; i < entries.Count(); ++i) {
      const CRendEntry& entry = *entries.Entry(i);
      const CiRect clipped = CiRect::Intersection(entry.Area(), Placed(image, entry.MapVector()));
      if (clipped.Empty()) continue;
      image->SetLogicalOrigin(entry.MapVector());
      image->SetLogicalActiveArea(clipped);
      entry.Element()->Render(layer, image);
    }
  }
  image->ResetLogicalOrigin();
  image->ResetActiveArea();
}

}  // namespace

long zCUICanvas::BufferedDragButton(CElement* el, CElement*& target, const C2iVector&, CPlatformData& pd) {
  target = el;
  return BufferedDrag(el, pd.PointerLoc());
}

long zCUICanvas::BufferedDrag(CElement* el, const C2iVector& start) {
  if (!el) return kErrInvalidParameter;
  CElement* rootElement = const_cast<CElement*>(el->Root());
  if (!rootElement || rootElement->Identity() != 'hoel') return kErrUnexpectedType;
  CHoElement* root = static_cast<CHoElement*>(rootElement);
  CHoCanvas* canvas = root->Canvas();
  if (!canvas) return kErrNotFound;
  long status = 0;
  if (!root->Blitter() && (status = root->EnableBlitter(0))) return status;

  // The background: the root's cache rendered without the element.
  root->ResetBlittingList();
  root->ResetRenderingList();
  const unsigned char renders = el->Wanted(kWantsRender);
  el->SetWanted(kWantsRender, 0);
  status = root->RenderArea(el->Translate(el->LocalLocation(), nullptr), 1);
  el->SetWanted(kWantsRender, renders);
  if (status) return status;

  el->SetBlitterOpt(0, 0);
  CImage* background = nullptr;
  CImage* image = nullptr;
  if ((status = root->BlitImage(background))) return status;
  if (!background) return 0;
  if ((status = el->BlitImage(image))) return status;
  if (!image) return 0;
  CDynTable<CRendEntry> entries(CDynParms(0, 16), CMemPool::Objects());
  if ((status = el->RenderAnalysis(entries, el->LocalPhLocation(), C2iVector(0, 0)))) return status;
  const CImVector bk = canvas->BkColor();

  const C2iVector grab = el->CorvixDesktopToLocal(start);
  C2iVector last = root->CorvixDesktopToLocal(start) - grab;
  const C2iVector rootTopLeft = root->Location().TopLeft();
  while (zCUIInput::ButtonStillDown()) {
    const C2iVector p = root->CorvixDesktopToLocal(zCUIInput::PointerLoc()) - grab;
    if (p.x == last.x && p.y == last.y) {
      zCUIInput::Idle();
      continue;
    }
    Compose(image, background, p, bk, root, entries);
    const HDC dc = canvas->DrawingDest();
    const CiRect fresh = Placed(image, p);
    if (dc) image->Blit(dc, image->TotalArea(), Shifted(fresh, rootTopLeft));
    CiRect uncovered[4];
    const long n = CiRect::Difference(Placed(image, last), fresh, uncovered);
    for (long i = 0; i < n; ++i) {
      const CiRect part = Shifted(uncovered[i], rootTopLeft);
      CiRect beyond[4];
      const long m = CiRect::Difference(part, root->Location(), beyond);
      for (long k = 0; k < m; ++k) canvas->Erase(&beyond[k]);
      if (dc) background->Blit(dc, uncovered[i], part);
    }
    last = p;
    zCUIInput::Idle();
  }
  el->ResetBlitImage();
  const C2iVector desktop = root->LocalToCorvixDesktop(last);
  const C2iVector topLeft = el->Parent() ? el->Parent()->CorvixDesktopToLocal(desktop) : desktop;
  return el->SetLocation(topLeft, 1);
}
