// Moving and resizing a frameless UI canvas, its repaint and its tiled background.
#include <vector>

#include "core/application/Appl.h"
#include "core/application/ReceiverData.h"
#include "core/imaging/Image.h"
#include "core/runtime/resources/ResImage.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/input/UIInput.h"

namespace {

// Tells the application about status only when there is an application and CorvixReportError_
// accepts the status; status is not tested for zero here.
void TellStatus(long status) {
  CAppl* appl = CAppl::Appl();
  if (appl && CorvixReportError_(status)) appl->Tell(status);
}

// Takes every pending WM_PAINT of the thread (a null window means any of its windows) off the
// queue and dispatches it, so a move or resize shows before the drag reads the pointer again.
void DispatchPaintMessages() {
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&m);
}

// Which sides an edge moves: top, left, bottom, right.
struct SEdgeSides {
  bool top, left, bottom, right;
};
// Entries 0 to 3 are the corners top-left, top-right, bottom-left and bottom-right; entries 4 to 7
// are the single sides top, left, bottom and right.
const SEdgeSides kEdgeSides[zCUICanvas::kEdgeCount] = {
    {true, true, false, false},  {true, false, false, true}, {false, true, true, false}, {false, false, true, true},
    {true, false, false, false}, {false, true, false, false}, {false, false, true, false}, {false, false, false, true}};

}  // namespace

// True only while spaceDrag is set and the space key is held.
unsigned char zCUICanvas::DragWindowTest() { return spaceDrag && zCUIInput::SpaceDown(); }

// Hands the move to the system's caption drag, which returns once the button is released, then
// brings the canvas's own position in line with the window's new rectangle. The result is
// kErrHandled on every path, also without a window or an application.
long zCUICanvas::DragWindow(CPlatformData*) {
  HWND window = DestWindow();
  CAppl* appl = CAppl::Appl();
  if (!window || !appl) return kErrHandled;
  C2iVector p = zCUIInput::PointerLoc();
  DefWindowProcA(window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM((short)p.x, (short)p.y));
  RECT r;
  if (GetWindowRect(window, &r)) MoveTo(C2iVector(r.left, r.top));
  return kErrHandled;
}

// Each side the edge moves follows the pointer but stays at least kMinimumSide from the opposite
// side. For the right side with d.left 20 and the pointer at x 25, right becomes the larger of 25
// and 20 + kMinimumSide. An edge outside the table returns d unchanged.
CiRect zCUICanvas::EdgeRect(const CiRect& d, long edge, const C2iVector& p) {
  if (edge < 0 || edge >= (long)kEdgeCount) return d;
  const SEdgeSides& s = kEdgeSides[edge];
  const long side = (long)kMinimumSide;
  CiRect n = d;
  if (s.top) n.top = p.y < d.bottom - side ? p.y : d.bottom - side;
  if (s.left) n.left = p.x < d.right - side ? p.x : d.right - side;
  if (s.bottom) n.bottom = p.y > d.top + side ? p.y : d.top + side;
  if (s.right) n.right = p.x > d.left + side ? p.x : d.left + side;
  return n;
}

long zCUICanvas::DragSizeWindow(long edge, const C2iVector& start) {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kErrHandled;
  C2iVector previous = start;
  while (zCUIInput::ButtonStillDown()) {
    C2iVector p = zCUIInput::PointerLoc();
    // An unmoved pointer gives the application a heartbeat and idles instead of spinning.
    if (p.x == previous.x && p.y == previous.y) {
      appl->Heartbeat(1, 0, 0);
      zCUIInput::Idle();
      continue;
    }
    const CiRect d = Destination();
    CiRect n = EdgeRect(d, edge, p);
    // A pointer already pinned at the minimum size gives an unchanged rectangle, and then nothing
    // is moved or resized.
    if (n.top != d.top || n.left != d.left || n.bottom != d.bottom || n.right != d.right) {
      // For a top or left edge both the corner and the size change, so the corner is moved before
      // the size is set.
      MoveTo(n.TopLeft());
      if (!Resize(C2iVector(n.Width(), n.Height()), 0)) return kErrHandled;
      DispatchPaintMessages();
      // A failure from the root element is reported and ends the drag, even while the button is
      // still down.
      long status = HoElement() ? HoElement()->SetLocation((unsigned char)1) : 0;
      if (status) {
        TellStatus(status);
        return kErrHandled;
      }
    }
    previous = p;
  }
  return kErrHandled;
}

// One step of DragSizeWindow for a given size: 1 on success; 0 when Resize fails, or when the root
// element fails, which is also reported.
unsigned char zCUICanvas::DragResize(const C2iVector& size, unsigned char flag) {
  if (!Resize(size, flag)) return 0;
  DispatchPaintMessages();
  long status = HoElement() ? HoElement()->SetLocation((unsigned char)1) : 0;
  if (status) {
    TellStatus(status);
    return 0;
  }
  return 1;
}

// --- Repaint ----------------------------------------------------------------------------------

unsigned char zCUICanvas::Repaint(const CiRect* r) {
  // A hidden canvas draws nothing and still counts as done.
  if (!Visible()) return 1;
  const CiRect area = r ? CiRect::Intersection(Local(), *r) : Local();
  if (area.Empty()) return 1;
  // A repaint that starts while another one renders is refused and reported, not run.
  if (Rendering()) {
    TellStatus(kErrInvalidNesting);
    return 1;
  }
  SetRendering(1);
  long status = RepaintDriver(area);
  // Without memory for the root's own cache the repaint is tried once more without it: the
  // background, direct images and elements with caches of their own still reach the window.
  CHoElement* root = HoElement();
  while (status == kErrOutOfMemory && root && root->Blitter()) {
    root->DisableBlitter(0);
    status = RepaintDriver(area);
  }
  SetRendering(0);
  // Both failure codes are reported throttled, so a repeating failure does not flood the user.
  if (status && CorvixReportError_(status))
    TellThrottled(status == kErrOutOfMemory ? kErrCanvasUpdateMemory : kErrCanvasUpdate);
  // The embedded canvas gets the caller's r, not the clipped area.
  if (embedded) embedded->Repaint(r);
  return 1;
}

// The element framework's pass; its pointer composite fills through PaintBackground, so the
// pointer's surroundings show the tile as the window does.
long zCUICanvas::RepaintDriver(const CiRect& area) { return CHoCanvas::RepaintDriver(area); }

// Element composites fill from the same tile as the window's erase.
long zCUICanvas::PaintBackground(CImage* image) { return TileOnto(image); }

long zCUICanvas::RenderInvalidate(CElement* el) {
  if (!el || !HoElement()) return 0;
  return RenderInvalidate(el->Translate(el->LocalPhLocation(), HoElement()));
}

// The root re-renders r and then the window area is invalidated; the result is always 0.
long zCUICanvas::RenderInvalidate(const CiRect& r) {
  if (HoElement()) HoElement()->RenderArea(r, 1);
  Invalidate(&r);
  return 0;
}

// For left -5, right 15 and w 10 the cells begin at x -10, 0 and 10 and are clipped to [-5,0),
// [0,10) and [10,15). A zero tile size or an empty area gives no cells.
std::vector<CiRect> zCUICanvas::TileCells(const CiRect& area, unsigned long w, unsigned long h) {
  std::vector<CiRect> cells;
  if (w == 0 || h == 0 || area.Empty()) return cells;
  const long lw = (long)w, lh = (long)h;
  // Cells start at multiples of the tile size, rounded down (also left of or above 0).
  auto floorTo = [](long v, long step) { return (v >= 0 ? v / step : -((-v + step - 1) / step)) * step; };
  for (long y = floorTo(area.top, lh); y < area.bottom; y += lh)
    for (long x = floorTo(area.left, lw); x < area.right; x += lw) {
      CiRect cell = CiRect::Intersection(CiRect(y, x, y + lh, x + lw), area);
      if (cell.NotEmpty()) cells.push_back(cell);
    }
  return cells;
}

unsigned char zCUICanvas::Erase(const CiRect* r) {
  if (!tile) return CHoCanvas::Erase(r);
  CiRect area = r ? CiRect::Intersection(Local(), *r) : Local();
  const long w = (long)tile->Width(), h = (long)tile->Rows();
  if (!DrawingDest()) return 1;
  for (const CiRect& cell : TileCells(area, (unsigned long)w, (unsigned long)h)) {
    CiRect source = cell;
    // A cell at left 23 with w 10 reads from tile column 3. A tile of zero width or height yields
    // no cells, so these divisions never see zero.
    source.Offset(-((cell.left / w) * w), -((cell.top / h) * h));
    tile->Blit(DrawingDest(), source, cell);
  }
  return 1;
}

// A canvas without a tile rasterizes as its base canvas does; a tile without pixels draws nothing
// and succeeds. A failed blend returns the image's own result as a status.
long zCUICanvas::TileOnto(CImage* img) {
  if (!img) return kErrInvalidParameter;
  if (!tile) return CImCanvas::RasterizeOnto(img);
  if (tile->Width() == 0 || tile->Rows() == 0) return 0;
  return img->BlendTiledIVs(256, tile, nullptr, 0) ? 0 : CorvixError_(img->SmResult());
}

// The old tile is deleted first, so after any failure the canvas has no tile and Erase and
// TileOnto fall back to the base canvas.
long zCUICanvas::LoadTileImage(CResourceEnv& env, const char* name) {
  delete tile;
  tile = nullptr;
  if (!env.IsValid() || !name) return kErrInvalidParameter;
  CImCreation creation(&env, 0, 0);
  CImParms parms(1, CImResRef(name, 1), CSmRef(), CImage::StorageP, CSpoolSys::SSCFProc, CSpoolSys::kDefaultPriority);
  CImage* loaded = nullptr;
  long status = GetLocalImage_(loaded, creation, parms);
  if (status) return status;
  tile = loaded;
  return 0;
}
