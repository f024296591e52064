/*
 * Implements CCanvas, a window that joins the application's receiver list and dispatches each
 * receiver event through Route to a virtual handler. Construct_ creates the window, keeps its
 * private device context, subscribes RCFProc with the canvas pointer as its identity and sets the
 * background colour, and Destruct_ undoes these steps in reverse. Painting flows through
 * HandleUpdate, which points drawingDest at the paint context and calls Repaint, whose default is
 * Erase and FillBackground. Placement runs through SetLocation and PlaceRect, then Resize and
 * MoveTo. SetupFromRes reads the same placement fields from a "canv" record.
 */
#include "core/application/canvas/Canvas.h"

#include "core/application/canvas/CanvasRecord.h"

#include <cstring>

#include "core/application/Appl.h"
#include "core/application/Platform.h"
#include "core/application/ReceiverData.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/Subscriber.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"

const char kCCanvasResType[] = "canv";
const char CCanvas::classname[] = "CCanvas";

namespace {

const unsigned long kToolWindow = WS_EX_TOOLWINDOW;
const unsigned long kOpaqueBlack = 0xFF000000ul;


// Truncates toward zero through the cast. For example, 99 with factor 0.5 gives 49.
long Trunc(long extent, float factor) { return (long)((float)extent * factor); }

}  // namespace

// The answer is null when the application is not a CPlatform, and the window helpers then answer
// null.
CPlatform* CCanvas::Platform_() { return dynamic_cast<CPlatform*>(CAppl::Appl()); }
HWND CCanvas::AppWindow_() { return Platform_() ? Platform_()->AppWindow() : nullptr; }
HWND CCanvas::AppMenuBar_() { return Platform_() ? Platform_()->AppMenuBar() : nullptr; }
// Falls back to the process's executable module when there is no platform application.
HINSTANCE CCanvas::AppInstance_() { return Platform_() ? Platform_()->AppInstance() : GetModuleHandleA(nullptr); }

// Leaves the canvas without a window and invalid; subclasses finish it with Construct_, which can
// pass their own class name.
CCanvas::CCanvas()
    : destination(0), local(0), bkColor(kOpaqueBlack), window(nullptr), drawingDest(nullptr), minimized(0),
      wasVisible(0), valid(0) {}

CCanvas::CCanvas(const CiRect& destination, unsigned char visible, EStyle style, const CImVector* background,
                 long priority)
    : CCanvas() {
  Construct_(destination, visible, style, background, priority, 1, nullptr);
}

CCanvas::CCanvas(const CCanvas&) : CBaseObject() { CORVIX_ILLEGAL_COPY(CCanvas); }
CCanvas& CCanvas::operator=(const CCanvas&) { CORVIX_ILLEGAL_ASSIGN(CCanvas); }

CCanvas::~CCanvas() { Destruct_(); }

void CCanvas::Construct_(const CiRect& dest, unsigned char visible, EStyle style, const CImVector* background,
                         long priority, unsigned char subscribe, const char* className) {
  destination = dest;
  // local has its origin at 0,0 and the canvas's size, so local.right is the width and
  // local.bottom the height passed to CreateWindowExA.
  local = CiRect(0, 0, dest.Height(), dest.Width());
  drawingDest = nullptr;
  minimized = 0;
  valid = 0;
  unsigned long windowStyle = (unsigned long)style | (visible ? (unsigned long)kStyleVisible : 0);
  window = CreateWindowExA(kToolWindow, className ? className : classname, "", windowStyle, dest.left, dest.top,
                           local.right, local.bottom, AppWindow_(), nullptr, AppInstance_(), CAppl::Appl());
  // When the window cannot be made, valid stays 0 and nothing is subscribed.
  if (!window) return;
  // The class gives every window a private context that serves for the window's whole life.
  drawingDest = GetDC(window);
  CAppl* appl = CAppl::Appl();
  if (subscribe)
    valid = appl ? appl->SubscribeToRCF((intptr_t)this, RCFProc, priority) : 0;
  else
    valid = 1;
  // An unsubscribed or failed canvas gets no colour and is not shown.
  if (!valid) return;
  CImVector color(kOpaqueBlack);
  if (background) {
    color = *background;
  } else if (appl && appl->CorvixCover() && appl->CorvixCover() != this) {
    color = appl->CorvixCover()->BkColor();
  }
  SetBkColor(color);
  if (visible) Show(1);
}

void CCanvas::Destruct_() {
  // Leaving the receiver list first means no later send can reach RCFProc with this pointer.
  if (valid && CAppl::Appl()) CAppl::Appl()->RemoveFromRCF((intptr_t)this);
  if (window) {
    // Inside the destructor this call runs CCanvas::Hide, not an override.
    if (valid) Hide();
    DestroyWindow(window);
    window = nullptr;
    // The context belongs to the window's class, so it goes with the window and is not released.
    drawingDest = nullptr;
  }
  valid = 0;
}

// Event routing ----------------------------------------------------------------------------------

long CCanvas::RCFProc(intptr_t identity, const CCFEntryParms* parms, CCFEntryData*) {
  CCanvas* canvas = reinterpret_cast<CCanvas*>(identity);
  // Answering 0 lets the send go on to the next receiver.
  if (!canvas || !parms) return 0;
  return Route(canvas, parms->Value(), reinterpret_cast<CPlatformData*>(parms->Par0()));
}

long CCanvas::Route(CCanvas* canvas, long code, CPlatformData* event) {
  if (!event) return 0;
  switch (code) {
    // Events for every canvas.
    case kEvKeyDown: return canvas->HandleKeyDown(event);
    case kEvSuspend: return canvas->HandleSuspend(event);
    case kEvResume: return canvas->HandleResume(event);
    case kEvCommand: return canvas->HandleCommand(event);
    case kEvPointer: return canvas->HandlePointer(event);
    case kEvModality: return canvas->HandleModality(event);
    case kEvOsModality: return canvas->HandleOsModality(event);
    case kEvGlobalRepaint: return canvas->HandleGlobalRepaint(event);
    // WM_SIZE is sent to every canvas because HandleSize reacts to the application's windows, not
    // to its own.
    case kEvWindowMessage + WM_SIZE: return canvas->HandleSize(event);
    default: break;
  }
  // Everything else only for the canvas whose window the event names.
  if (event->Window() != canvas->window) return 0;
  switch (code) {
    case kEvButtonDown: return canvas->HandleButtonDown(event);
    case kEvUpdate: return canvas->HandleUpdate(event);
    case kEvWindowMessage + WM_NCPAINT: return canvas->HandleNCPaint(event);
    case kEvWindowMessage + WM_NCACTIVATE: return canvas->HandleNCActivate(event);
    case kEvWindowMessage + WM_CREATE: return canvas->HandleCreate(event);
    case kEvWindowMessage + WM_DESTROY: return canvas->HandleDestroy(event);
    case kEvWindowMessage + WM_MOVE: return canvas->HandleMove(event);
    case kEvWindowMessage + WM_CLOSE: return canvas->HandleClose(event);
    case kEvWindowMessage + WM_QUIT: return canvas->HandleQuit(event);
    case kEvWindowMessage + WM_ERASEBKGND: return canvas->HandleEraseBkgnd(event);
    case kEvWindowMessage + WM_GETMINMAXINFO: return canvas->HandleGetMinMaxInfo(event);
    case kEvWindowMessage + WM_COMMAND: return canvas->HandleWinCommand(event);
    case kEvWindowMessage + WM_SYSCOMMAND: return canvas->HandleSysCommand(event);
    case kEvWindowMessage + WM_MENUSELECT: return canvas->HandleMenuSelect(event);
    case kEvWindowMessage + WM_MOUSEMOVE: return canvas->HandleMouseMove(event);
    default: return 0;
  }
}

// Handlers ------------------------------------------------------------------------------------

long CCanvas::HandleButtonDown(CPlatformData*) { return 0; }
long CCanvas::HandleKeyDown(CPlatformData*) { return 0; }

long CCanvas::HandleUpdate(CPlatformData*) {
  PAINTSTRUCT paint;
  HDC previous = drawingDest;
  HDC paintDest = BeginPaint(window, &paint);
  // Repaint and Erase draw into drawingDest, so during the paint it is the BeginPaint context, and
  // afterwards the private context is restored.
  drawingDest = paintDest;
  if (paintDest) {
    CiRect area(paint.rcPaint);
    Repaint(&area);
    EndPaint(window, &paint);
  }
  drawingDest = previous;
  // Answers 1 even when BeginPaint fails, which ends the send.
  return 1;
}

long CCanvas::HandleSuspend(CPlatformData*) { return 0; }
long CCanvas::HandleResume(CPlatformData*) { return 0; }
long CCanvas::HandleCommand(CPlatformData*) { return 0; }
long CCanvas::HandlePointer(CPlatformData*) { return 0; }
long CCanvas::HandleModality(CPlatformData*) { return 0; }
long CCanvas::HandleOsModality(CPlatformData*) { return 0; }

// Answers 0 so that every canvas gets the event.
long CCanvas::HandleGlobalRepaint(CPlatformData* event) {
  const CiRect* desktop = reinterpret_cast<const CiRect*>(event->Message0());
  if (!desktop) return 0;
  // The desktop rectangle is turned into client coordinates and clipped to local before anything
  // is repainted.
  CiRect area = CiRect::Intersection(CorvixDesktopToLocal(*desktop), local);
  if (area.NotEmpty()) Repaint(&area);
  return 0;
}

long CCanvas::HandleNCPaint(CPlatformData*) { return 0; }
long CCanvas::HandleNCActivate(CPlatformData*) { return 0; }
long CCanvas::HandleCreate(CPlatformData*) { return 0; }
long CCanvas::HandleDestroy(CPlatformData*) { return 1; }
long CCanvas::HandleMove(CPlatformData*) { return 0; }

// Hides the canvas while the application is minimised; only the application's own windows count.
long CCanvas::HandleSize(CPlatformData* event) {
  if (event->Window() != AppWindow_() && event->Window() != AppMenuBar_()) return 0;
  switch (event->WParam()) {
    case SIZE_MINIMIZED:
      if (!minimized) {
        wasVisible = Visible();
        // Hide runs before minimized is set, so it really hides the window instead of only noting
        // the wish.
        if (wasVisible) Hide();
        minimized = 1;
      }
      break;
    case SIZE_RESTORED:
    case SIZE_MAXIMIZED:
      if (minimized) {
        // minimized is cleared before Show, so that Show really shows the window, and it shows
        // without raising the canvas.
        minimized = 0;
        if (wasVisible) Show(0);
        wasVisible = 0;
      }
      break;
    default:
      break;
  }
  return 0;
}

long CCanvas::HandleClose(CPlatformData*) { return 1; }
long CCanvas::HandleQuit(CPlatformData*) { return 1; }

long CCanvas::HandleEraseBkgnd(CPlatformData* event) {
  CAppl* appl = CAppl::Appl();
  if (!(appl && appl->UseEraseOpt())) {
    RECT client;
    GetClientRect(window, &client);
    // For WM_ERASEBKGND the WParam is the device context to erase.
    FillBackground(reinterpret_cast<HDC>(event->WParam()), client);
  }
  // The result 1 tells the window system the background is done, including when UseEraseOpt skips
  // the fill.
  event->SetResult(1);
  return 1;
}

long CCanvas::HandleGetMinMaxInfo(CPlatformData*) { return 0; }
long CCanvas::HandleWinCommand(CPlatformData*) { return 0; }
long CCanvas::HandleSysCommand(CPlatformData*) { return 0; }
long CCanvas::HandleMenuSelect(CPlatformData*) { return 0; }
long CCanvas::HandleMouseMove(CPlatformData*) { return 0; }

// Operations ----------------------------------------------------------------------------------

unsigned char CCanvas::Visible() const { return window && IsWindowVisible(window) ? 1 : 0; }

// While minimised, the answer is the noted wish rather than the hidden window's state.
unsigned char CCanvas::WasVisible() const { return minimized ? wasVisible : Visible(); }

unsigned char CCanvas::SetBkColor(const CImVector& color) {
  bkColor = color;
  // The whole canvas is invalidated so that the next paint fills it with the new colour.
  Invalidate(nullptr);
  return 1;
}

// The default painting only fills the background; subclasses override it to draw content.
unsigned char CCanvas::Repaint(const CiRect* area) { return Erase(area); }

CiRect CCanvas::ClipToLocal(const CiRect* area) const {
  return area ? CiRect::Intersection(*area, local) : local;
}

void CCanvas::FillBackground(HDC dc, const RECT& area) const {
  if (!dc) return;
  COLORREF previous = ::SetBkColor(dc, bkColor.To());
  // ETO_OPAQUE with no text fills the rectangle with the background colour, and the previous
  // colour is then restored because the private context keeps its settings.
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
  ::SetBkColor(dc, previous);
}

unsigned char CCanvas::Erase(const CiRect* area) {
  CiRect clip = ClipToLocal(area);
  if (clip.NotEmpty()) FillBackground(drawingDest, clip);
  return 1;
}

void CCanvas::Invalidate(const CiRect* area) {
  CiRect clip = ClipToLocal(area);
  if (!window || clip.Empty()) return;
  RECT rect = clip;
  // FALSE asks for no erase message; the paint itself fills the background through Repaint.
  InvalidateRect(window, &rect, FALSE);
}

void CCanvas::Validate(const CiRect* area) {
  CiRect clip = ClipToLocal(area);
  if (!window || clip.Empty()) return;
  RECT rect = clip;
  ValidateRect(window, &rect);
}

unsigned char CCanvas::ToFront() {
  const UINT order = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, order);
  // The menu bar is raised afterwards so that it stays above the canvas.
  if (AppMenuBar_()) SetWindowPos(AppMenuBar_(), HWND_TOP, 0, 0, 0, 0, order);
  return 1;
}

unsigned char CCanvas::ToBack() {
  // Placing the window after the application window puts it just behind that window, or at the
  // bottom when there is none.
  SetWindowPos(window, AppWindow_() ? AppWindow_() : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return 1;
}

unsigned char CCanvas::MoveTo(const C2iVector& p) {
  // right and bottom move by the same amount as the corner, so the size is kept. For example, top
  // 10, left 20, bottom 110, right 220 moved to 50,60 gives right 250 and bottom 160.
  destination.right += p.x - destination.left;
  destination.bottom += p.y - destination.top;
  destination.left = p.x;
  destination.top = p.y;
  SetWindowPos(window, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  return 1;
}

unsigned char CCanvas::Resize(const C2iVector& size, unsigned char repaint) {
  // The top-left corner stays put while local is rebuilt for the new size.
  destination.bottom = destination.top + size.y;
  destination.right = destination.left + size.x;
  local = CiRect(0, 0, size.y, size.x);
  MoveWindow(window, destination.left, destination.top, size.x, size.y, repaint ? TRUE : FALSE);
  return 1;
}

// While minimised with the application only the wish is noted, so that the restore shows
// exactly the canvases that are to be visible.
unsigned char CCanvas::Show(unsigned char toFront) {
  // The canvas is raised even while minimised, though it is shown only later.
  if (toFront) ToFront();
  if (minimized)
    wasVisible = 1;
  else
    ShowWindow(window, SW_SHOWNA);
  return 1;
}

unsigned char CCanvas::Hide() {
  if (minimized)
    wasVisible = 0;
  else
    ShowWindow(window, SW_HIDE);
  return 1;
}

CiRect CCanvas::PlaceRect(const CiRect& rect, unsigned long flags, const CiRect& within, const C2Vector& anchor,
                          const C2Vector& fraction, const CiRect& current) {
  const long W = within.Width(), H = within.Height();
  long top = rect.top, left = rect.left, bottom = rect.bottom, right = rect.right;
  if (flags & kLocWidthByFraction) right = left + Trunc(W, fraction.x);
  if (flags & kLocHeightByFraction) bottom = top + Trunc(H, fraction.y);
  if (flags & kLocLeftByAnchor) {
    long w = right - left;
    left = within.left + Trunc(W, anchor.x);
    // Puts the anchor point of the rectangle on the anchor. For example, with a width of 800,
    // anchor 0.5 and w 200, left becomes within.left + 400 - 100 = 300.
    if (flags & kLocAlignWidthToAnchor) left -= Trunc(w, anchor.x);
    right = left + w;
  }
  if (flags & kLocTopByAnchor) {
    long h = bottom - top;
    top = within.top + Trunc(H, anchor.y);
    if (flags & kLocAlignHeightToAnchor) top -= Trunc(h, anchor.y);
    bottom = top + h;
  }
  CiRect placed(top, left, bottom, right);
  if (flags & kLocTop) placed.AlignTop(within);
  if (flags & kLocLeft) placed.AlignLeft(within);
  if (flags & kLocBottom) placed.AlignBottom(within);
  if (flags & kLocRight) placed.AlignRight(within);
  if (flags & kLocCenterH) placed.CenterH(within);
  if (flags & kLocCenterV) placed.CenterV(within);
  if (flags & kLocThird) {
    long h = placed.Height();
    // Puts the rectangle's upper third on the reference's upper third. For example, with H 600 and
    // h 90, top becomes within.top + 200 - 30 = within.top + 170.
    placed.top = within.top + Trunc(H, 0.33333334f) - h / 3;
    placed.bottom = placed.top + h;
  }
  if (flags & kLocKeepAnchorH) {
    long w = placed.Width();
    // Keeps the anchor point of current fixed; anchor 1 keeps the right edge and anchor 0 the left
    // one.
    placed.left = current.left + Trunc(current.Width(), anchor.x) - Trunc(w, anchor.x);
    placed.right = placed.left + w;
  }
  if (flags & kLocKeepAnchorV) {
    long h = placed.Height();
    placed.top = current.top + Trunc(current.Height(), anchor.y) - Trunc(h, anchor.y);
    placed.bottom = placed.top + h;
  }
  return placed;
}

unsigned char CCanvas::SetLocation(const CiRect& rect, unsigned long flags, const CiRect* within,
                                   const C2Vector& anchor, const C2Vector& fraction) {
  CiRect reference;
  // Without within, the reference is the application's desktop.
  if (within)
    reference = *within;
  else if (CAppl::Appl())
    reference = CAppl::Appl()->CorvixDesktop();
  CiRect placed = PlaceRect(rect, flags, reference, anchor, fraction, destination);
  if (placed.Width() != destination.Width() || placed.Height() != destination.Height())
    Resize(placed.Diagonal(), 1);
  if (placed.left != destination.left || placed.top != destination.top) MoveTo(placed.TopLeft());
  return 1;
}

C2iVector CCanvas::CorvixDesktopToLocal(const C2iVector& p) const {
  POINT point = {p.x, p.y};
  // Desktop coordinates are screen coordinates, and local coordinates are client coordinates.
  ScreenToClient(window, &point);
  return C2iVector(point.x, point.y);
}

C2iVector CCanvas::LocalToCorvixDesktop(const C2iVector& p) const {
  POINT point = {p.x, p.y};
  ClientToScreen(window, &point);
  return C2iVector(point.x, point.y);
}

CiRect CCanvas::CorvixDesktopToLocal(const CiRect& r) const {
  // Rectangles are converted by their two corners.
  return CiRect(CorvixDesktopToLocal(r.TopLeft()), CorvixDesktopToLocal(r.BottomRight()));
}

CiRect CCanvas::LocalToCorvixDesktop(const CiRect& r) const {
  return CiRect(LocalToCorvixDesktop(r.TopLeft()), LocalToCorvixDesktop(r.BottomRight()));
}

// Window class --------------------------------------------------------------------------------

// A class that an earlier run in this process left registered is replaced; when windows of it
// still exist (it cannot be unregistered) it is reused as long as it has the same procedure.
unsigned char CCanvas::RegisterClass_(const WNDCLASSA& description) {
  if (RegisterClassA(&description)) return 1;
  if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return 0;
  // Unregistering fails while windows of the class exist, and the lookup of the existing class
  // follows.
  if (UnregisterClassA(description.lpszClassName, description.hInstance) && RegisterClassA(&description)) return 1;
  WNDCLASSA existing;
  if (!GetClassInfoA(description.hInstance, description.lpszClassName, &existing)) return 0;
  return existing.lpfnWndProc == description.lpfnWndProc ? 1 : 0;
}

unsigned char CCanvas::Register() {
  WNDCLASSA description = {};
  // The private context from CS_OWNDC is the one Construct_ keeps. No background brush is set, so
  // HandleEraseBkgnd does the erasing.
  description.style = CS_OWNDC | CS_BYTEALIGNCLIENT;
  description.lpfnWndProc = CPlatform::WindowProc;
  description.hInstance = AppInstance_();
  description.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
  description.lpszClassName = classname;
  return RegisterClass_(description);
}

void CCanvas::Unregister() { UnregisterClassA(classname, AppInstance_()); }

// Resources -----------------------------------------------------------------------------------

namespace {
// Eleven word offsets, one for each field that SetupFromRes reads.
const unsigned short kCanvasSwapped[] = {24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64};
const CCanvasRecordForm kCanvasForm = {CCanvas::kRecordSize, kCCanvasResType, kCanvasSwapped,
                                       sizeof kCanvasSwapped / sizeof kCanvasSwapped[0]};
}  // namespace

bool CCanvas::CanvasStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CorvixCanvasRecordStorage_(kCanvasForm, block, message, argument);
}

long CCanvas::SetupFromRes(CResourceEnv& env, long id, const char* name) {
  CCanvasRecord record(env);
  long status = record.Load(kCCanvasResType, id, name, CanvasStorageP, kRecordSize);
  // A failed load answers its own status unchanged.
  if (status) return status;
  const unsigned char* bytes = record.Bytes();
  CiRect rect(CorvixGet_<long>(bytes + 24), CorvixGet_<long>(bytes + 28), CorvixGet_<long>(bytes + 32),
              CorvixGet_<long>(bytes + 36));
  unsigned long flags = CorvixGet_<unsigned long>(bytes + 40);
  C2Vector anchor(CorvixGet_<float>(bytes + 44), CorvixGet_<float>(bytes + 48));
  C2Vector fraction(CorvixGet_<float>(bytes + 52), CorvixGet_<float>(bytes + 56));
  CImVector color(CorvixGet_<unsigned long>(bytes + 60));
  unsigned long options = CorvixGet_<unsigned long>(bytes + 64);
  // The canvas is hidden first so that it does not show while it moves, and it is shown again only
  // when bit 1 of the options is set.
  Hide();
  SetLocation(rect, flags, nullptr, anchor, fraction);
  if (options & 1) SetBkColor(color);
  if (options & 2) Show(1);
  return kErrNone;
}

long CCanvas::CreateFromRes(CCanvas*& canvas, CResourceEnv& env, long id) {
  return CreateFromRes_(canvas, env, id, nullptr);
}

long CCanvas::CreateFromRes(CCanvas*& canvas, CResourceEnv& env, const char* name) {
  // An id of 0 with a name selects the record by name.
  return CreateFromRes_(canvas, env, 0, name);
}
