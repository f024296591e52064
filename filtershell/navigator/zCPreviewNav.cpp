/*
 * Keeps a frame element on an overview panel in step with a preview image. Setup sizes and centres
 * the frame from the panel and the document or filter area. UpdateData reruns Setup and puts the
 * frame back where it was. Every move goes through MoveNavigator, which turns the frame's top-left
 * into a document area and reads the picture there, and the mask when asked, through
 * zCPreviewNavReader. DragNavigator runs the modal drag with Moved as its per-step callback, and
 * PanelRender paints the frame from values StyleFrame stored on the element.
 */
#include "filtershell/navigator/zCPreviewNav.h"

#include <cstdio>

#include "core/imaging/Image.h"
#include "core/imaging/ShadowData.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ImageElement.h"
#include "filtershell/navigator/zCPreviewNavLayout.h"
#include "filtershell/navigator/zCPreviewNavReader.h"
#include "hostplugin/zPSUtils/zCPSFilter.h"
#include "uicore/canvas/UICanvas.h"

namespace {

// Packed colours with alpha in the top byte; FramePixel replaces each alpha with an opacity, so
// only the low three bytes of these reach the pixels.
const unsigned long kGlowColour = 0xFF808080ul;
const unsigned long kFillColour = 0x7FA4A4A4ul;
const float kFrameOpacity = 0.6f;
const long kBorder = 2;
const C2iVector kShadowOffset(4, 5);
const long kShadowBlur = 6;

// Both rectangle kinds hold top, left, bottom, right, and the CiRect constructor takes them in
// that order.
CiRect AsRect(const VRect& r) { return CiRect(r.top, r.left, r.bottom, r.right); }

// The frame's look on top of whatever else the element had.
void StyleFrame(CCoElement* e, const char* group) {
  e->SetSolidFill(0, 0);
  e->SetScaling(C2Vector(1.0f, 1.0f), 0);  // the render procedure's corner radius
  // PanelRender reads the two user data values back as the ring's borderX and borderY.
  e->SetUserData0(kBorder);
  e->SetUserData1(kBorder);
  e->SetGlowColor(CImVector(kGlowColour), 0);
  e->SetFillColor(CImVector(kFillColour), 0);
  e->SetOpacity(kFrameOpacity, 0);
  e->SetClass("navigator");
  e->SetGroup(group);
  e->SetButtonProcedure(zCUICanvas::LocalNotifyButton);
  // A frame narrower than the blur gets an unblurred shadow: a 5-pixel-wide frame has blur 0, a
  // 40-pixel one blur 6.
  const long blur = e->Location().Width() < kShadowBlur ? 0 : kShadowBlur;
  e->SetShadowData(CShadowData(kShadowOffset, (unsigned long)blur, kFrameOpacity, CiRect(), 0, CShadowData::kMerged), 0);
  // The painted area is widened by twice the blur around the shadow offset: with blur 6 the deltas
  // are (-8, -7) and (16, 17), with blur 0 both are (4, 5).
  e->SetPhDelta(C2iVector(kShadowOffset.x - 2 * blur, kShadowOffset.y - 2 * blur),
                C2iVector(kShadowOffset.x + 2 * blur, kShadowOffset.y + 2 * blur), 0);
}

// The preview never asks more than the picture area has: shrunk to it (keeping its top-left),
// the shown area cannot leave the area at the left or top.
void ShrinkToPictureArea(CImElement* image, const CiRect& area) {
  const CiRect il = image->Location();
  const C2iVector fits = zCPreviewNavLayout::ShrunkImage(il.Width(), il.Height(), area);
  // Nothing changes when the image already fits both ways; a 300x200 image in a 250x400 area
  // becomes 250x200.
  if (fits.x >= il.Width() && fits.y >= il.Height()) return;
  image->SetLocation(CiRect(il.top, il.left, il.top + fits.y, il.left + fits.x), 0);
  if (CImage* pixels = image->Image()) {
    // The image's pixels are resized with the element's location so that both keep the same size.
    pixels->Discard();
    pixels->Resize((unsigned long)fits.x, (unsigned long)fits.y, 0, 0, 0);
  }
  image->Invalidated(0);
}

// Restores the realtime flag on every way out.
class CRealtimeForcer {
 public:
  // Saves the flag's value and forces it to 1 for the forcer's lifetime.
  explicit CRealtimeForcer(unsigned char& flag) : flag(flag), saved(flag) { flag = 1; }
  ~CRealtimeForcer() { flag = saved; }
  CRealtimeForcer(const CRealtimeForcer&) = delete;
  CRealtimeForcer& operator=(const CRealtimeForcer&) = delete;

 private:
  unsigned char& flag;
  unsigned char saved;
};

}  // namespace

zCPreviewNav::zCPreviewNav()
    : valid(0),
      navigator(nullptr),
      frame(0, 0, 0, 0),
      docRect(0, 0, 0, 0),
      scale(1.0f, 1.0f),
      imageLocation(0, 0, 0, 0),
      panelElement(nullptr),
      imageElement(nullptr),
      realtime(0),
      processProc(nullptr),
      processData(nullptr),
      maskImage(nullptr),
      maskProc(nullptr),
      maskData(nullptr),
      edgeBuffer(0, 0),
      selectionOnly(1) {}

zCPreviewNav::~zCPreviewNav() { valid = 0; }

long zCPreviewNav::Setup(CImElement* panel, CImElement* image, const char* group, unsigned char onlySelection) {
  panelElement = panel;
  imageElement = image;
  selectionOnly = onlySelection;
  // The elements and flag are stored before this check, so a later UpdateData calls Setup again
  // with them.
  if (!panel || !image) return kErrOutOfMemory;
  const CiRect p = panel->Location();

  VRect filter = {0, 0, 0, 0}, document = {0, 0, 0, 0};
  // When the editor cannot give its areas, both rectangles stay empty: the image is not shrunk,
  // and Frame falls back to a scale of 1 for the empty docRect.
  const bool known = zCPSFilter::GetDocArea(&filter, &document) == 0;
  docRect = selectionOnly ? AsRect(filter) : AsRect(document);
  if (known) ShrinkToPictureArea(image, docRect);

  imageLocation = image->LocalLocation();
  const zCPreviewNavLayout::SFrame placed = zCPreviewNavLayout::Frame(
      p.Width(), p.Height(), docRect, imageLocation.Width(), imageLocation.Height());
  scale = placed.scale;
  // The frame keeps its top and left and takes only the size that Frame placed.
  frame.right = frame.left + placed.frame.Width();
  frame.bottom = frame.top + placed.frame.Height();

  // The frame element is made on the first Setup and reused on every later one.
  if (!navigator) {
    CCoElement* made = new CCoElement(CElemCreate(CiRect(0, 0, 0, 0), 1, 1, 0, nullptr, nullptr, nullptr));
    if (!made) return kErrOutOfMemory;
    if (!made->IsValid()) {
      delete made;
      return kErrOutOfMemory;
    }
    navigator = made;
  }
  navigator->SetLocation(placed.frame, 0);
  StyleFrame(navigator, group);
  navigator->SetRender(PanelRender);

  // A frame under another parent is detached first, then added one priority above the panel; if
  // adding fails, it is deleted here.
  if (navigator->Parent() != panel) {
    if (CElement* old = navigator->Parent()) old->DestroyDescendent(navigator, 0, 0);
    long priority = 0;
    panel->Priority(priority);
    long status = panel->AddDescendent(navigator, priority + 1, 0);
    if (status) {
      delete navigator;  // nobody owns it yet
      navigator = nullptr;
      return status;
    }
  }
  valid = 1;
  return 0;
}

long zCPreviewNav::UpdateData(unsigned char keepSetupPlace) {
  const bool had = navigator != nullptr;
  // The old physical place is kept so that the union of the old and new places is redrawn at the
  // end.
  const CiRect before = had ? navigator->PhLocation() : CiRect(0, 0, 0, 0);
  const C2iVector topLeft = had ? navigator->Location().TopLeft() : C2iVector(0, 0);
  char group[32] = "";  // a copy: Setup writes the frame's group again
  if (had) snprintf(group, sizeof group, "%s", navigator->Group());
  Setup(panelElement, imageElement, group, selectionOnly);
  if (!navigator) return 0;
  // Setup recentred the frame; unless keepSetupPlace, it returns to its old top-left, clamped
  // inside the parent. An old top-left (300, 10) for a 100-wide frame in a 350-wide parent at 0
  // becomes (250, 10).
  if (had && !keepSetupPlace && navigator->Parent()) {
    const CiRect now = navigator->Location();
    const C2iVector kept = zCPreviewNavLayout::ClampFrame(topLeft, C2iVector(now.Width(), now.Height()),
                                                          navigator->Parent()->LocalLocation());
    navigator->SetLocation(kept, 0);
  }
  // Reads the preview and the mask again at the frame's final place and processes them.
  MoveNavigator(1, 1);
  const CiRect after = navigator->PhLocation();
  navigator->InvalidatedPr(had ? CiRect::Union(before, after) : after, 0);
  return 0;
}

long zCPreviewNav::Invalidate(unsigned char invalidate) {
  if (!valid) return 0;
  // With realtime forced on, UpdatePreview runs the process procedure whatever the setting; the
  // mask is not read here.
  CRealtimeForcer forced(realtime);
  MoveNavigator(0, invalidate);
  return 0;
}

long zCPreviewNav::MoveNavigator(unsigned char withMask, unsigned char invalidate) {
  if (!navigator) return 0;
  const CiRect at = navigator->Location();
  // Dividing the frame's top-left by the scale gives the document area: top-left (50, 20) at scale
  // 0.25 starts the area at document (200, 80).
  const CiRect area = zCPreviewNavLayout::ShownArea(C2iVector(frame.left + at.left, frame.top + at.top), scale,
                                                    imageLocation.Width(), imageLocation.Height(), docRect);
  UpdatePreview(area, withMask, invalidate);
  // The mask is read only when the caller asks and a mask image is set.
  if (maskImage && withMask) UpdateMask(area, withMask, invalidate);
  return 0;
}

long zCPreviewNav::UpdatePreview(const CiRect& area, unsigned char process, unsigned char invalidate) {
  if (!imageElement) return kErrOutOfMemory;
  C2iVector origin(0, 0);
  CiRect read;
  long status = zCPreviewNavReader::ReadPreview(area, selectionOnly, edgeBuffer, imageElement->Image(), origin, read);
  if (status) return status;
  // origin is minus the edge margin actually read at the left and top, and (0, 0) without an edge
  // buffer.
  imageElement->SetImLogicalOrigin(origin, 0);
  // The procedure runs when realtime is on or the caller asks, and gets the document area actually
  // read, edge included.
  if (processProc && (realtime || process)) processProc(imageElement->Image(), processData, read);
  if (invalidate) imageElement->Invalidated(0);
  return 0;
}

long zCPreviewNav::UpdateMask(const CiRect& area, unsigned char process, unsigned char) {
  // No work when no mask image is set or the editor has no mask.
  if (!maskImage || !zCPSFilter::HasMask()) return 0;
  CiRect read;
  long status = zCPreviewNavReader::ReadMask(area, selectionOnly, edgeBuffer, maskImage, read);
  if (status) return status;
  if (maskProc && (realtime || process)) maskProc(maskImage, maskData, read);
  return 0;
}

// DragFrame calls this for every new clamped place; data is the zCPreviewNav that DragNavigator
// passed. The mask is skipped during the drag.
void zCPreviewNav::Moved(const C2iVector& topLeft, void* data) {
  zCPreviewNav* self = static_cast<zCPreviewNav*>(data);
  self->navigator->SetLocation(topLeft, 1);
  self->MoveNavigator(0, 1);
}

long zCPreviewNav::DragNavigator(const C2iVector& start) {
  if (!navigator || !valid || !navigator->Parent()) return 0;
  const CiRect at = navigator->Location();
  navigator->SetOptions(0, 0);
  const long answer = zCPreviewNavLayout::DragFrame(start, at.TopLeft(), C2iVector(at.Width(), at.Height()),
                                                    navigator->Parent()->LocalLocation(), Moved, this);
  // After the drag ends, the shown area is read once more, this time with the mask.
  MoveNavigator(1, 1);
  return answer;
}

long zCPreviewNav::PanelRender(CCoElement* frameElement, unsigned long layer, CImage* target) {
  // Draws only on the element's fill layer and leaves other layers alone.
  if (!frameElement || layer != frameElement->FillLayer()) return 0;
  zCPreviewNavLayout::SLook look;
  look.glow = frameElement->GlowColor().Word;
  look.glowOpacity = frameElement->GlowData().Opacity();
  look.fill = frameElement->FillColor().Word;
  look.opacity = frameElement->Opacity();
  // The corner radius comes back from the scaling that StyleFrame set.
  look.radius = frameElement->Scaling().x;
  look.borderX = (long)frameElement->UserData0();
  look.borderY = (long)frameElement->UserData1();
  return zCPreviewNavLayout::RenderFrame(target, frameElement->LocalLocation(), look);
}
