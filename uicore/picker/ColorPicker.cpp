/*
 * Runs the modal picking loop behind a colour picker element group. Setup binds the bars found by
 * path name, the layout methods size and place that group, and the PickColor variants and
 * PickColorButton begin modality and pointer tracking, run Track, then report the result. Track
 * samples the pointer while the button is held: alpha from the alpha bar's ramp, alpha 0 from the
 * none bar, or a full colour from the screen reader. Each accepted sample goes to the client as a
 * kTracking message and, where a swatch is given, is painted into part of its image; kEndTrack
 * carries the final colour.
 */
#include "uicore/picker/ColorPicker.h"

#include <windows.h>

#include "core/application/Appl.h"
#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ImageElement.h"
#include "uicore/messages/UIMsg.h"
#include "uicore/picker/CheckerGrid.h"
#include "uicore/picker/PickerGeometry.h"

const char zCColorPicker::colorpickername[] = "color picker";
const char zCColorPicker::colorwheelname[] = "color picker wheel";

namespace {
// Reads one desktop pixel through the screen DC, released before the result is checked; the colour
// comes back with alpha 255, and a missing DC or CLR_INVALID gives kErrNotFound with the colour
// untouched.
long ReadScreen(const C2iVector& point, CImVector& colour) {
  HDC screen = GetDC(nullptr);
  if (!screen) return kErrNotFound;
  COLORREF pixel = GetPixel(screen, point.x, point.y);
  ReleaseDC(nullptr, screen);
  if (pixel == CLR_INVALID) return kErrNotFound;
  colour = CImVector(255, GetRValue(pixel), GetGValue(pixel), GetBValue(pixel));
  return 0;
}

// The reader Track calls for points outside the alpha and none bars; SetScreenReader swaps it for
// every picker at once.
zCColorPicker::ScreenReader gScreenReader = ReadScreen;

// Bars are image elements (or kinds built on them); anything else is the wrong kind.
CImElement* AsImage(CElement* element) {
  // Only the 'imel', 'txel' and 'diel' identities are cast; a null element has kind 0 and gives
  // null.
  long kind = element ? element->Identity() : 0;
  return kind == 'imel' || kind == 'txel' || kind == 'diel' ? static_cast<CImElement*>(element) : nullptr;
}

// The message names client, carries the colour in Par4 and par5 (the alpha-only flag in the
// picking loops), and goes to the client's own Notification; a null client gets nothing.
void Send(CElement* client, zCUIMsg::EUIMsgType type, const C2iVector& xy0, const C2iVector& xy1, unsigned long colour,
          intptr_t par5, const char* name = nullptr) {
  if (!client) return;
  zCUIMsg message(type, client, xy0, xy1, zCUIMsg::kNoFlags);
  message.SetPar4(static_cast<intptr_t>(colour));
  message.SetPar5(par5);
  if (name) message.SetIDName(name);
  client->Notification(message, client);
}

// Paints a swatch's image (or its area) with the colour: over the checkerboard while only the
// alpha is picked, plainly otherwise.
void PaintSwatch(CImElement* swatch, const CiRect* area, const CImVector& colour, unsigned char checker) {
  CImage* image = swatch ? swatch->Image() : nullptr;
  if (!image) return;
  // The active area is saved and restored so that painting only part of the image leaves the
  // swatch's area as it was.
  CiRect saved = image->ActiveArea();
  if (area) image->SetActiveArea(*area);
  if (checker)
    CCheckerGrid::Render(colour, image);
  else
    image->SetIVsRGB(colour.Word);
  image->SetActiveArea(saved);
  swatch->InvalidatedIm(0, 1);
}
}  // namespace

// A null reader puts ReadScreen back.
void zCColorPicker::SetScreenReader(ScreenReader reader) { gScreenReader = reader ? reader : ReadScreen; }

// One picking loop: where the colour may come from, who is told and what is painted.
struct zCColorPicker::SPick {
  // Desktop point where picking began.
  C2iVector start;
  C2iVector clickInClient;  // XY1 of the swatch's messages
  // The colour each pass starts from: bar passes change only its alpha, screen passes replace it.
  CImVector colour;
  CElement* client;
  CElement* shown;          // the picker element shown on the first pass
  // Desktop rectangles, tested in this order before the screen is read.
  CiRect alphaRect;
  CiRect noneRect;
  CImElement* swatch;       // painted while picking
  CiRect swatchArea;        // the new-colour part of the swatch's image
  // Nonzero asks for the checkerboard on alpha-only passes; only PickColorButton sets it.
  unsigned char checkerForm;
  // Results.
  C2iVector last;
  // Seeded with colour, so a loop that accepts no pass ends with the starting colour.
  CImVector picked;
  // 1 when the last accepted pass came from the alpha or none bar, 0 for a screen colour.
  unsigned char alphaOnly;
};

// The caller has already begun modality and pointer tracking. Each pass starts from pick.colour,
// not from the last picked value, so an alpha pass after a screen pass keeps the original RGB.
long zCColorPicker::Track(SPick& pick) {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kErrUnexpectedStatus;
  pick.last = appl->PointerLoc();
  pick.picked = pick.colour;
  pick.alphaOnly = 0;
  unsigned char first = 1;
  while (appl->ButtonStillDown()) {
    if (first && pick.shown) pick.shown->Show(1);
    first = 0;
    C2iVector p = appl->PointerLoc();
    CImVector colour = pick.colour;
    unsigned char alphaOnly = 1;
    long status = 0;
    // An unmoved pointer is status 1: nothing is read, painted or stored.
    if (p.x == pick.last.x && p.y == pick.last.y) {
      status = 1;
    } else if (pick.alphaRect.InOpenR(p)) {
      colour.SetA(CPickerGeometry::AlphaAt(p.x, pick.alphaRect));
    } else if (pick.noneRect.InOpenR(p)) {
      colour.SetA(0);
    } else {
      alphaOnly = 0;
      // A screen that cannot be read gives no colour (not black): the pass reports nothing.
      status = gScreenReader(p, colour);
    }
    // Any nonzero status (unmoved pointer or unreadable screen) keeps last, picked and alphaOnly
    // and sends an empty tracking message.
    if (status) {
      Send(pick.client, zCUIMsg::kTracking, C2iVector(0, 0), C2iVector(0, 0), 0, 0);
      continue;
    }
    pick.last = p;
    pick.picked = colour;
    pick.alphaOnly = alphaOnly;
    // The checkerboard is used only when the swatch asks for it and the pass changed alpha alone.
    if (pick.swatch) PaintSwatch(pick.swatch, &pick.swatchArea, colour, pick.checkerForm && alphaOnly);
    Send(pick.client, zCUIMsg::kTracking, p, pick.clickInClient, colour.Word, alphaOnly);
  }
  return 0;
}

zCColorPicker::zCColorPicker() : picker(nullptr), colorBar(nullptr), alphaBar(nullptr), noneBar(nullptr), valid(1) {}

zCColorPicker::zCColorPicker(const zCColorPicker& other) : CBaseObject(other) { CORVIX_ILLEGAL_COPY(zCColorPicker); }

zCColorPicker& zCColorPicker::operator=(const zCColorPicker&) {
  CORVIX_ILLEGAL_ASSIGN(zCColorPicker);
  return *this;
}

zCColorPicker::~zCColorPicker() { valid = 0; }

// Assumes picker is set, which Setup does first. A zero status with nothing found becomes
// kErrUnexpectedType, so 0 means found is non-null.
long zCColorPicker::Find(const char* name, CElement*& found) const {
  found = nullptr;
  long status = picker->FindByPathName(name, found);
  if (!status && !found) status = kErrUnexpectedType;
  return status;
}

// Builds the element's descendants if it has none, then binds the full form if "color bar" is
// found, else the 256 form, which has no none bar. Finding neither form still returns 0 with no
// bars bound.
long zCColorPicker::Setup(CElement* element) {
  if (!element) return kErrInvalidParameter;
  if (!element->Descendency()) {
    long status = element->ConstructDescendents(1, 1);
    if (status) return status;
  }
  picker = element;
  alphaBar = nullptr;
  noneBar = nullptr;
  CElement* found = nullptr;
  if (Find("color bar", found) == 0) {
    colorBar = AsImage(found);
    long status = Find("alpha bar", found);
    // Once "color bar" is found, a missing alpha or none bar fails Setup with picker already
    // bound.
    if (status) return status;
    alphaBar = AsImage(found);
    status = Find("none bar", noneBar);
    if (status) return status;
    if (!colorBar || !alphaBar) return kErrUnexpectedType;
    alphaBar->SetGroup(element->Group());
    noneBar->SetGroup(element->Group());
    element->ResizeAroundDe(0, 1, 1, 0, 0, 0, C2iVector(0, 0), C2iVector(0, 0));
    // Both forms end with the alpha bar shown; only the full form selects the large bar images.
    ShowAlpha(0);
    SetLargeBar(1);
    return 0;
  }
  // This path assigns colorBar only if the 256 form is found, so a bar from an earlier Setup must
  // not remain.
  colorBar = nullptr;
  if (Find("color bar 256", found) == 0) {
    colorBar = AsImage(found);
    long status = Find("alpha bar 256", found);
    if (status) return status;
    alphaBar = AsImage(found);
    if (!colorBar || !alphaBar) return kErrUnexpectedType;
    alphaBar->SetGroup(element->Group());
  }
  ShowAlpha(0);
  SetLargeBar(0);
  return 0;
}

long zCColorPicker::Show(unsigned char redraw) { return picker ? picker->Show(redraw) : kErrUnexpectedStatus; }

long zCColorPicker::Hide(unsigned char redraw) { return picker ? picker->Hide(redraw) : kErrUnexpectedStatus; }

long zCColorPicker::SetLocation(CiRect rect) {
  if (picker) picker->SetLocation(rect, 1);
  return 0;
}

long zCColorPicker::SetSpectrum(unsigned long index) {
  if (colorBar && colorBar->IxImage()) colorBar->SetImage(index, 1, 1, 1, 1);
  return 0;
}

// Selects image 1 (large) or 0 for both bars, resizes each to its image, stacks the alpha bar
// under the colour bar and sizes the picker to both; the upper physical delta's x follows large.
long zCColorPicker::SetLargeBar(unsigned char large) {
  if (!picker) return 0;
  unsigned long index = large ? 1 : 0;
  CiRect r = picker->Location();
  if (colorBar && colorBar->IxImage()) {
    colorBar->SetImage(index, 0, 0, 0, 0);
    colorBar->ResizeAroundIm(0, 0, 0, C2iVector(0, 0), C2iVector(0, 0));
    r.SetWidth(colorBar->Location().Width());
    r.SetHeight(colorBar->Location().Height());
    if (alphaBar && alphaBar->IxImage()) {
      alphaBar->SetImage(index, 0, 0, 0, 0);
      alphaBar->ResizeAroundIm(0, 0, 0, C2iVector(0, 0), C2iVector(0, 0));
      alphaBar->SetLocation(colorBar->Location().BottomLeft(), 0);
      // The alpha bar's height counts whether it is visible or not.
      r.SetHeight(r.Height() + alphaBar->Location().Height());
    }
  }
  C2iVector upper = picker->PhDeltaUpper();
  upper.x = large ? -11 : -5;
  picker->SetPhDelta(upper, picker->PhDeltaLower(), 1);
  picker->SetLocation(r, 1);
  return 0;
}

long zCColorPicker::ShowAlpha(unsigned char redraw) {
  if (!alphaBar || !picker) return 0;
  alphaBar->Show(0);
  CiRect r = picker->Location();
  // Only the height changes; the picker keeps its top-left and width.
  r.SetHeight((colorBar ? colorBar->Location().Height() : 0) + alphaBar->Location().Height());
  picker->SetLocation(r, 0);
  if (redraw) picker->Invalidated(1);
  return 0;
}

long zCColorPicker::HideAlpha(unsigned char redraw) {
  if (!alphaBar || !picker) return 0;
  alphaBar->Hide(0);
  CiRect r = picker->Location();
  r.SetHeight(colorBar ? colorBar->Location().Height() : 0);
  picker->SetLocation(r, 0);
  if (redraw) picker->Invalidated(1);
  return 0;
}

// The alpha bar's trimmed ramp mapped to the desktop through the bar's parent; CiRect(0) without
// an alpha bar.
CiRect zCColorPicker::AlphaRect() const {
  if (!alphaBar) return CiRect(0);
  CiRect trimmed = CPickerGeometry::AlphaRect(alphaBar->Location());
  CElement* parent = alphaBar->Parent();
  return parent ? parent->LocalToCorvixDesktop(trimmed) : trimmed;
}

// CiRect(0) when there is no none bar, as in the 256 form.
CiRect zCColorPicker::NoneRect() const {
  if (!noneBar) return CiRect(0);
  return noneBar->LocalToCorvixDesktop(noneBar->LocalLocation());
}

// The height counts only visible bars. With a parent, the rectangle either grows the parent's
// physical deltas to contain it (growParent) or is pushed inside the parent's physical area, then
// is made parent-local.
long zCColorPicker::SetLocation(C2iVector anchor, long placement, unsigned char growParent) {
  if (!picker) return 0;
  CiRect location = picker->Location();
  long h = colorBar && colorBar->Visible() ? colorBar->Location().Height() : location.Height();
  if (alphaBar && alphaBar->Visible()) h += alphaBar->Location().Height();
  CiRect r = CPickerGeometry::PlaceAtAnchor(anchor, C2iVector(location.Width(), h), picker->PhDeltaUpper(), placement);
  CElement* parent = picker->Parent();
  if (parent) {
    CElement* grand = parent->Parent();
    // The parent's location is mapped through the grandparent so it is compared with r in desktop
    // coordinates.
    CiRect parentOnDesktop = grand ? grand->LocalToCorvixDesktop(parent->Location()) : parent->Location();
    if (growParent) {
      C2iVector upper = parent->PhDeltaUpper(), lower = parent->PhDeltaLower();
      CPickerGeometry::GrowDeltas(r, parentOnDesktop, upper, lower);
      parent->SetPhDelta(upper, lower, 0);
    } else {
      CiRect physical = grand ? grand->LocalToCorvixDesktop(parent->PhLocation()) : parent->PhLocation();
      r = CPickerGeometry::MoveInside(r, physical);
    }
    r = parent->CorvixDesktopToLocal(r);
  }
  // A zero-height result moves the picker by its top-left only, keeping its size.
  if (r.Height() == 0)
    picker->SetLocation(r.TopLeft(), 0);
  else
    picker->SetLocation(r, 0);
  return 0;
}

// Nothing is painted; the alpha and none rectangles take part whenever those bars exist, visible
// or not. The picker element is shown on the first held pass and hidden after the loop.
long zCColorPicker::PickColor(const C2iVector& start, const CImVector& colour, CElement* client) {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kErrUnexpectedStatus;
  appl->BeginModality();
  appl->BeginPointerSys();
  Send(client, zCUIMsg::kTracking, start, start, colour.Word, 0);
  // In SPick's field order: start, clickInClient, colour, client, shown, alphaRect, noneRect,
  // swatch, swatchArea, checkerForm, last, picked, alphaOnly.
  SPick pick{start, start, colour, client, picker, alphaBar ? AlphaRect() : CiRect(0), NoneRect(), nullptr,
             CiRect(0), 0, start, colour, 0};
  Track(pick);
  if (picker) picker->Hide(1);
  appl->EndModality();
  appl->EndPointerSys();
  Send(client, zCUIMsg::kEndTrack, pick.last, start, pick.picked.Word, pick.alphaOnly);
  return 0;
}

// The bars take part only while the alpha bar is visible, and the client's image doubles as the
// swatch: its right half shows each accepted colour, and afterwards the whole active area gets the
// final colour.
long zCColorPicker::PickColor(const C2iVector& start, const CImVector& colour, CImElement* client) {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kErrUnexpectedStatus;
  appl->BeginModality();
  appl->BeginPointerSys();
  Send(client, zCUIMsg::kTracking, start, start, colour.Word, 0);
  unsigned char withAlpha = alphaBar && alphaBar->Visible();
  CImage* image = client ? client->Image() : nullptr;
  CiRect rightHalf(0);
  // CiRect takes top, left, bottom, right: e.g. a 40-wide, 20-row image gives rows 0 to 20,
  // columns 20 to 40.
  if (image) rightHalf = CiRect(0, static_cast<long>(image->Width() / 2), static_cast<long>(image->Rows()),
                                static_cast<long>(image->Width()));
  SPick pick{start, start, colour, client, picker, withAlpha ? AlphaRect() : CiRect(0),
             withAlpha ? NoneRect() : CiRect(0), image ? client : nullptr, rightHalf, 0, start, colour, 0};
  Track(pick);
  if (picker) picker->Hide(1);
  appl->EndModality();
  appl->EndPointerSys();
  if (image) PaintSwatch(client, nullptr, pick.picked, 0);
  Send(client, zCUIMsg::kEndTrack, pick.last, start, pick.picked.Word, pick.alphaOnly);
  return 0;
}

// The swatch is its own client, so its Notification gets every message; the picker element is not
// shown by this loop but announced by name. Returns 0 in every case, even with no application or
// swatch.
long zCColorPicker::PickColorButton(CImElement* swatch, CElement*& target, const C2iVector& point, CPlatformData&) {
  CAppl* appl = CAppl::Appl();
  if (!appl || !swatch) return 0;
  target = swatch;
  CImVector colour = swatch->FillColor();
  C2iVector start = swatch->LocalToCorvixDesktop(point);
  // User data 3 nonzero selects the checkerboard form; user data 2, when set, points to the alpha
  // rectangle to track.
  unsigned char checkerForm = swatch->UserData(CExObject::kUserData3) != 0;
  const CiRect* alphaRect = reinterpret_cast<const CiRect*>(swatch->UserData(CExObject::kUserData2));
  CImage* image = swatch->Image();
  CiRect area(0);
  if (image) {
    long w = static_cast<long>(image->Width()), h = static_cast<long>(image->Rows());
    // The checker form paints the bottom half, the plain form the right half; e.g. h 20, w 40
    // gives rows 10 to 20, or columns 20 to 40.
    area = checkerForm ? CiRect(h / 2, 0, h, w) : CiRect(0, w / 2, h, w);
  }
  appl->BeginModality();
  appl->BeginPointerSys();
  // XY0 is the swatch's bottom-left on the desktop, XY1 the local press point.
  Send(swatch, zCUIMsg::kBeginTrack, swatch->LocalToCorvixDesktop(swatch->LocalLocation().BottomLeft()), point,
       colour.Word, 0, "show color picker");
  SPick pick{start, point, colour, swatch, nullptr, alphaRect ? *alphaRect : CiRect(0), CiRect(0),
             image ? swatch : nullptr, area, checkerForm, start, colour, 0};
  Track(pick);
  appl->EndModality();
  appl->EndPointerSys();
  // The checkerboard stays only if the last accepted pass was alpha-only.
  if (image) PaintSwatch(swatch, nullptr, pick.picked, checkerForm && pick.alphaOnly);
  swatch->SetFillColor(pick.picked, 1);
  // Both end messages carry alpha-only 0 whatever the last pass was; the second is told apart by
  // its name.
  Send(swatch, zCUIMsg::kEndTrack, pick.last, point, pick.picked.Word, 0);
  Send(swatch, zCUIMsg::kEndTrack, pick.last, point, pick.picked.Word, 0, "hide color picker");
  return 0;
}

long zCColorPicker::RenderGrid(const CImVector& colour, CImage* image) { return CCheckerGrid::Render(colour, image); }
