/*
 * Runs a filter canvas's preview panel. It finds the image element and backdrop in its element
 * tree, builds a tools row from the resource "preview tools", and lays the panel out by preview
 * mode and flags. It keeps a source image, the document area scaled or at full size, and a dest
 * image that the image element shows. Element callbacks find the panel through user data slot 0,
 * and PanelOf accepts it only while valid is set. Setup must run before layout, zoom or pan.
 * Terminate releases the elements before the canvas destroys its tree. Zoom and pan change the
 * view only in full-size mode.
 */
#include "filtershell/preview/zCPSPreview.h"

#include "filtershell/canvas/zCPSCanvasKeys.h"

#include "core/application/Appl.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElSystem.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"
#include "hostplugin/zPSUtils/zCPSFilter.h"
#include "hostplugin/zPSUtils/zCPSFilterUtils.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/input/UIInput.h"
#include "uicore/menus/PopUpMenu2.h"

const char zCPSPreview::previewitemname[] = "preview item";
const char zCPSPreview::previewname[] = "preview";
const char zCPSPreview::previewtoolsname[] = "preview tools";
const char zCPSPreview::previewzoominname[] = "preview zoom in";
const char zCPSPreview::previewzoomoutname[] = "preview zoom out";
const char zCPSPreview::previewpanname[] = "preview pan";
const char zCPSPreview::previewzoomtextname[] = "preview zoom text";

namespace {

const char kPanelName[] = "panel";
const char kBackName[] = "preview back";
const char kOptionsName[] = "panel options";
const char kTitleTable[] = "panel name";

// name below e: a direct descendant first, else anywhere in the subtree (depth first). Null when
// there is none.
CElement* FindBelow(CElement* e, const char* name) {
  // FindBelow returns null at once for a null element or one without descendants.
  if (!e) return nullptr;
  CElSystem* children = e->Descendency();
  if (!children) return nullptr;
  CElement* found = nullptr;
  // Direct children are matched first. Only when none has the name are the children's subtrees
  // searched in index order.
  if (children->FindByName(name, found, 0) == 0 && found) return found;
  CElement* child = nullptr;
  // The walk stops at the first index that fails or gives a null child.
  for (unsigned long i = 0; children->Element(i, child) == 0 && child; ++i) {
    if ((found = FindBelow(child, name))) return found;
  }
  return nullptr;
}

// e when it is of the kind, else null.
template <class Kind>
Kind* OfKind(CElement* e, long identity) {
  // Compares the element's identity with the given code. A wrong kind gives null rather than a bad
  // cast.
  return e && e->Identity() == identity ? static_cast<Kind*>(e) : nullptr;
}

void TakeGroup(CElement* e, const char* group) {
  if (e) e->SetGroup(group);
}

// Clamp keeps v within low and high. For example, Clamp(12, -5, 5) = 5 and Clamp(-9, -5, 5) = -5.
long Clamp(long v, long low, long high) { return v < low ? low : v > high ? high : v; }

// The application's pointer hidden for a scope, unless it already was.
class CPointerHider {
 public:
  // hidden records whether this object did the hiding, so the destructor shows only a pointer it
  // hid itself. PointerHeart(0) is called whenever there is an application.
  CPointerHider() : appl(CAppl::Appl()), hidden(appl && !appl->PointerHidden()) {
    if (hidden) appl->HidePointer();
    if (appl) appl->PointerHeart(0);
  }
  CPointerHider(const CPointerHider&) = delete;
  CPointerHider& operator=(const CPointerHider&) = delete;
  ~CPointerHider() {
    if (hidden) appl->ShowPointer();
  }

 private:
  CAppl* appl;
  bool hidden;
};

// The images are made empty; the parameters are those of every preview image.
CImCreation EmptyImage() {
  // Each image starts at size 0 in the application's spool. UpdateSrcImage and CopySrcToDest size
  // them later.
  CAppl* appl = CAppl::Appl();
  return CImCreation(appl ? appl->SpoolEnv() : nullptr, 0, 0);
}

}  // namespace

zCPSPreview::zCPSPreview()
    : valid(0),
      source(EmptyImage(), CImParms()),
      dest(EmptyImage(), CImParms()),
      renderDest(1),
      clickMode(kClickPan),
      previewMode(zCPSPreviewLook::kScaled),
      flags(0),
      renderProc(nullptr),
      buttonProc(nullptr),
      back(nullptr),
      image(nullptr),
      tools(nullptr),
      zoomText(nullptr),
      cropOverlay(nullptr),
      minWidth(320),
      minHeight(240),
      maxWidth(640),
      maxHeight(480),
      fittedWidth(320),
      fittedHeight(240),
      edgeBuffer(0, 0),
      transparentMode(zCPSPreviewLook::kGrid),
      previewSize(0),
      canRenderImage(0),
      blank(0) {
  // valid is set only when both images were created. Otherwise PanelOf rejects the panel in every
  // callback.
  valid = source.IsValid() && dest.IsValid();
}

zCPSPreview::~zCPSPreview() {
  // ReleaseElements runs before valid is cleared, so the elements are detached while the panel can
  // still reach them.
  ReleaseElements();
  valid = 0;
}

// The elements may outlive the panel: they must not keep showing its images or calling it.
void zCPSPreview::ReleaseElements() {
  if (image) {
    // The image element is emptied only while it shows one of this panel's own images. An image
    // set by anyone else stays in place.
    if (image->Image() == &dest || image->Image() == &source)
      image->SetImage(static_cast<CImage*>(nullptr), 0, 0, 0, 0, 0);
    // With user data 0 cleared, later callbacks on these elements get null from PanelOf.
    image->SetUserData(CExObject::kUserData0, 0);
  }
  if (cropOverlay) cropOverlay->SetUserData(CExObject::kUserData0, 0);
  image = nullptr;
  cropOverlay = nullptr;
  back = tools = nullptr;
  zoomText = nullptr;
}

zCPSPreview* zCPSPreview::PanelOf(CElement* element) {
  if (!element) return nullptr;
  zCPSPreview* panel = reinterpret_cast<zCPSPreview*>(element->UserData(CExObject::kUserData0));
  return panel && panel->valid ? panel : nullptr;
}

long zCPSPreview::Setup(CElement* element, EPreviewMode mode, EFlags newFlags) {
  if (!element) return kErrNotFound;
  flags = newFlags;
  previewMode = mode;
  ignoreAsFront = 1;
  // When the element has no children yet, they are built from resources first.
  if (!element->Descendency()) {
    long built = element->ConstructDescendents(1, 1);
    if (built) return built;
  }
  // The location is taken before the base panel setup and is applied again at the end.
  const CiRect where = element->Location();
  SetMessageParms(element->Group(), element->Name());

  CElement* panelElement = nullptr;
  long status = element->FindByPathName(kPanelName, panelElement);
  // A successful find that yields no element still counts as the wrong type. err_ keeps the
  // failing status.
  if (status == 0 && !panelElement) status = kErrUnexpectedType;
  if (status) return err_ = status;
  // Base setup must answer 0 and also leave isSetup set.
  if (zCBasePanel::Setup(panelElement, 0, 0) != 0 || !isSetup) return kErrUnexpectedStatus;
  container = element;

  const char* group = element->Group();
  back = FindBelow(element, kBackName);
  image = OfKind<CImElement>(FindBelow(element, previewname), 'imel');
  // The preview element must be an image element, or setup stops here.
  if (!image) return err_ = kErrUnexpectedType;
  image->SetKeyProcedure(PreviewKey);
  image->SetUserData(CExObject::kUserData0, reinterpret_cast<intptr_t>(this));
  TakeGroup(image, group);
  TakeGroup(back, group);
  // A grid backdrop is used when the filter has transparency masks, black otherwise.
  SetTransparentMode(zCPSFilter::TransMasks() > 0 ? zCPSPreviewLook::kGrid : zCPSPreviewLook::kBlack);
  image->SetImAutoDestroy(0);  // the images are the panel's
  image->SetImage(&dest, 0, 0, 0, 0, 0);

  CResourceEnv* env = nullptr;
  panelElement->LastSetupResEnv(env);
  if (!env) return err_ = kErrNotFound;
  CElement* made = nullptr;
  if ((status = CElement::CreateFromRes(made, *env, previewtoolsname))) return status;
  // The tools row goes into the base content when there is one, otherwise into the base panel. If
  // the add fails, the made element is deleted.
  CElement* toolsParent = baseContent ? baseContent : static_cast<CElement*>(basePanel);
  if ((status = toolsParent->AddDescendent(made, kToolsPriority))) {
    delete made;
    return status;
  }
  tools = made;
  TakeGroup(tools, group);
  for (const char* name : {previewzoominname, previewzoomoutname, previewpanname}) {
    CElement* e = FindBelow(tools, name);
    TakeGroup(e, group);
    // In scaled mode the zoom and pan buttons are hidden, because DoZoom changes the view only in
    // full size.
    if (e && mode == zCPSPreviewLook::kScaled) e->Hide(1);
  }
  zoomText = OfKind<CTxElement>(FindBelow(tools, previewzoomtextname), 'txel');
  TakeGroup(zoomText, group);

  CIxTextLocal title(*env, kTitleTable, kIxNoIndex);
  // The first entry of the "panel name" table becomes the title, when that table exists and has
  // entries.
  if (title.IsValid() && title.Entries() > 0) SetPanelTitle(const_cast<char*>(title.Text(0ul)), 0);
  // The size and backdrop choices are offered in the panel's options menu.
  SetupOptionsMenu(env, nullptr);
  // The checks show previewSize and transparentMode as they stand after construction.
  SetOptionPreviewSizeCheck(kFirstSizeEntry);
  SetOptionRenderAgainstCheck(kFirstBackdropEntry);

  // Applying the saved location again lays out the image, backdrop and new tools row.
  SetLocation(where, 0);
  SetPanelExpandState(kNormal, 1, 0);
  return 0;
}

long zCPSPreview::Terminate() {
  delete optionsMenu;
  // Nulling the pointer makes a second Terminate delete null.
  optionsMenu = nullptr;
  // The canvas destroys its element tree next; the panel lets go of its elements first.
  ReleaseElements();
  return 0;
}

// --- Images.

long zCPSPreview::UpdateSrcImage(unsigned char load) {
  // UpdateSrcImage sizes source by mode. Full size uses the document area. Scaled and unfilled use
  // the image element's size. Every other mode leaves the source blank.
  blank = 0;
  switch (previewMode) {
    case zCPSPreviewLook::kFullSize: {
      VRect filter = {0, 0, 0, 0}, whole = {0, 0, 0, 0};
      long status = zCPSFilter::GetDocArea(&filter, &whole);
      if (status) return status;
      // kWholeImage picks the whole document rather than the filter area. A filter area of left
      // 10, top 20, right 110, bottom 70 gives a 100 x 50 source.
      const VRect& area = HasFlag(zCPSPreviewLook::kWholeImage) ? whole : filter;
      if (!source.Resize((unsigned long)(area.right - area.left), (unsigned long)(area.bottom - area.top), 0, 0, 0))
        return kErrOutOfMemory;
      break;
    }
    case zCPSPreviewLook::kScaled:
    case zCPSPreviewLook::kUnfilled: {
      // Without an image element, the default CiRect gives the size.
      const CiRect r = image ? image->Location() : CiRect();
      if (!source.Resize((unsigned long)r.Width(), (unsigned long)r.Height(), 0, 0, 0)) return kErrOutOfMemory;
      // Unfilled mode only resizes: it neither loads pixels nor sets alpha.
      if (previewMode == zCPSPreviewLook::kUnfilled) return 0;
      break;
    }
    default: blank = 1; break;
  }
  if (!load) return 0;
  long status = 0;
  if (!blank) {
    status = HasFlag(zCPSPreviewLook::kWholeImage) ? zCPSFilterUtils::ScaleInputImageTotal(&source, 1)
                                                   : zCPSFilterUtils::ScaleInputImage(&source, 1);
  } else {
    // A blank source is zeroed, and the crop overlay is made on the first blank load.
    source.SetIVs(0ul);
    if (!cropOverlay && image) MakeCropOverlay();
  }
  // Without transparency masks, alpha is set to 255 (fully opaque) on every loaded source.
  if (zCPSFilter::TransMasks() == 0) source.SetIVsA(255);
  return status;
}

long zCPSPreview::MakeCropOverlay() {
  // The 1 x 1 rectangle is a placeholder. The real location, the image's local rectangle, is set
  // once the overlay is added.
  CElement* e = new CElement(CElemCreate(CiRect(0, 0, 1, 1), 0, 1, 0, "crop overlay"));
  if (!e) return kErrOutOfMemory;
  if (!e->IsValid()) {
    delete e;
    return kErrOutOfMemory;
  }
  e->SetRenderProcedure(GrayCrop);
  e->SetUserData(CExObject::kUserData0, reinterpret_cast<intptr_t>(this));
  // The overlay is a child of the image element, and SetItemLocation keeps it matched to the
  // image.
  long status = image->AddDescendent(e, kToolsPriority);
  if (status) {
    delete e;
    return status;
  }
  cropOverlay = e;
  cropOverlay->SetLocation(image->LocalLocation(), 1);
  return 0;
}

long zCPSPreview::CopySrcToDest() {
  // dest takes the source's size before the pixels are copied. A failed copy is reported through
  // the image's SmResult.
  if (!dest.Resize(source.Width(), source.Rows(), 0, 0, 0)) return kErrOutOfMemory;
  if (!dest.CopyIVs(&source)) return CorvixError_(dest.SmResult());
  return 0;
}

long zCPSPreview::CopyDestToSrc() {
  // CopyDestToSrc copies back without resizing source.
  if (!source.CopyIVs(&dest)) return CorvixError_(source.SmResult());
  return 0;
}

// --- Backdrops.

long zCPSPreview::SetTransparentMode(long mode) {
  // Each known mode indexes this table. Entry 0 has no render procedure.
  static const ElementRenderProc procs[zCPSPreviewLook::kTransparentModes] = {
      nullptr, ImageRender, BlackRender, WhiteRender, GridRender, DarkGridRender, GradientRender};
  // A mode outside the table keeps the current backdrop.
  const bool known = mode >= 0 && mode < zCPSPreviewLook::kTransparentModes;
  if (image) {
    if (known) image->SetRenderProcedure(procs[mode]);
    // Alpha is used for every mode except kNoBackdrop, unknown modes included. transparentMode
    // keeps even an unknown mode.
    image->SetImUseAlpha(mode != zCPSPreviewLook::kNoBackdrop, 0);
  }
  transparentMode = mode;
  return 0;
}

long zCPSPreview::Backdrop(long mode, CElement* element, unsigned long layer, CImage* target) {
  zCPSPreview* panel = PanelOf(element);
  // Only layer 0 of a live panel is drawn; every other call answers 0.
  if (!panel || layer != 0) return 0;
  // Only the image backdrop draws the source image behind the view.
  CImage* over = mode == zCPSPreviewLook::kImage ? &panel->source : nullptr;
  return zCPSPreviewLook::RenderBackdrop(mode, target, element->LocalLocation(), over);
}

long zCPSPreview::BlackRender(CElement* e, unsigned long layer, CImage* t) {
  return Backdrop(zCPSPreviewLook::kBlack, e, layer, t);
}
long zCPSPreview::WhiteRender(CElement* e, unsigned long layer, CImage* t) {
  return Backdrop(zCPSPreviewLook::kWhite, e, layer, t);
}
long zCPSPreview::ImageRender(CElement* e, unsigned long layer, CImage* t) {
  return Backdrop(zCPSPreviewLook::kImage, e, layer, t);
}
long zCPSPreview::GridRender(CElement* e, unsigned long layer, CImage* t) {
  return Backdrop(zCPSPreviewLook::kGrid, e, layer, t);
}
long zCPSPreview::DarkGridRender(CElement* e, unsigned long layer, CImage* t) {
  return Backdrop(zCPSPreviewLook::kDarkGrid, e, layer, t);
}
long zCPSPreview::GradientRender(CElement* e, unsigned long layer, CImage* t) {
  return Backdrop(zCPSPreviewLook::kGradient, e, layer, t);
}
long zCPSPreview::GrayCrop(CElement*, unsigned long, CImage*) { return 0; }
long zCPSPreview::PreviewHeartbeat(CElement*, const C2iVector&) { return 0; }

long zCPSPreview::PreviewRender(CElement* element, unsigned long layer, CImage* target) {
  zCPSPreview* panel = PanelOf(element);
  if (!panel || layer != 0) return 0;
  // The view image is drawn at the element's local location, as the panel's preview mode requires.
  return zCPSPreviewLook::RenderView(panel->previewMode, target, element->LocalLocation(), panel->ViewImage());
}

// --- Layout.

void zCPSPreview::Borders(long& a, long& b) const {
  // a and b come from base panel user data 0 and 1, with b one larger, and are 0 without a base
  // panel. Data 4 and 5 give a 4 and b 6.
  a = basePanel ? (long)basePanel->UserData(CExObject::kUserData0) : 0;
  b = basePanel ? (long)basePanel->UserData(CExObject::kUserData1) + 1 : 0;
}

long zCPSPreview::ResizePreview(unsigned long value, unsigned char redraw) {
  previewSize = (long)value;
  // The stored index chooses the size through PreviewSize.
  return ResizePreview(zCPSPreviewLook::PreviewSize(previewSize), redraw);
}

long zCPSPreview::ResizePreview(C2iVector size, unsigned char redraw) {
  if (!container) return 0;
  const CiRect c = container->Location();
  // A fitted scaled panel grows around the size plus its borders. With size 320 x 240, a 4 and b
  // 6, it becomes 254 tall (240 + 8 + 6) and 332 wide (320 + 12).
  if (previewMode == zCPSPreviewLook::kScaled && HasFlag(zCPSPreviewLook::kFitPanel)) {
    long a, b;
    Borders(a, b);
    fittedWidth = (unsigned long)size.x;
    fittedHeight = (unsigned long)size.y;
    SetLocation(CiRect(c.top, c.left, c.top + size.y + 2 * a + b, c.left + size.x + 2 * b), redraw);
  } else if (previewMode == zCPSPreviewLook::kScaled) {
    // Plain scaled mode makes the size the minimum, and other modes make it the maximum. Both then
    // lay out again at the same location.
    minWidth = (unsigned long)size.x;
    minHeight = (unsigned long)size.y;
    SetLocation(c, redraw);
  } else {
    maxWidth = (unsigned long)size.x;
    maxHeight = (unsigned long)size.y;
    SetLocation(c, redraw);
  }
  return 0;
}

long zCPSPreview::SetLocation(CiRect r, unsigned char invalidate) {
  if (!container) return 0;
  const CiRect before = container->PhLocation();
  container->SetLocation(r, 0);
  // Children are laid out before the redraw area is measured.
  SetItemLocation(0);
  const CiRect after = container->PhLocation();
  // The union covers both the area the panel left and the one it took, so both redraw.
  if (invalidate) container->InvalidatedPr(CiRect::Union(before, after), 1);
  return 0;
}

long zCPSPreview::SetItemLocation(unsigned char invalidate) {
  if (!container || !basePanel || !image) return 0;
  const CiRect whole = container->LocalLocation();
  // The panel is first sized to the container, so the base panel's location reflects the new size
  // before Layout reads it.
  SetPanelSize(C2iVector(whole.Width(), whole.Height()), 0);
  long a, b;
  Borders(a, b);
  const CiRect panelArea = basePanel->LocalLocation();
  VRect filter = {0, 0, 0, 0}, doc = {0, 0, 0, 0};
  long status = zCPSFilter::GetDocArea(&filter, &doc);
  if (status) return status;
  const VRect& area = HasFlag(zCPSPreviewLook::kWholeImage) ? doc : filter;

  zCPSPreviewLook::SLayout in;
  in.mode = previewMode;
  in.flags = flags;
  // inner is the panel area less a at top and bottom and b at left and right.
  in.inner = CiRect(panelArea.top + a, panelArea.left + b, panelArea.bottom - a, panelArea.right - b);
  in.borderY = a;
  in.borderX = b;
  in.imageWidth = area.right - area.left;
  in.imageHeight = area.bottom - area.top;
  in.minWidth = (long)minWidth;
  in.minHeight = (long)minHeight;
  in.maxWidth = (long)maxWidth;
  in.maxHeight = (long)maxHeight;
  CiRect view;
  C2iVector panel;
  zCPSPreviewLook::Layout(in, view, panel);
  SetPanelSize(panel, 0);

  image->SetPositioner(static_cast<CPositioner*>(nullptr), 0);
  image->SetLocation(view, 0);
  const CiRect p = basePanel->LocalLocation();
  if (back) back->SetLocation(CiRect(p.top + a, p.left + b, p.bottom - a + b, p.right - b), 0);
  if (tools) {
    // The row is laid out in the base panel's coordinates, but lives in the base content (or
    // the panel) and sits under back or the image, which live in the container.
    CElement* above = back ? back : static_cast<CElement*>(image);
    CiRect row = p;
    // The row starts at the bottom of the backdrop, or of the image, once that is translated into
    // base panel coordinates.
    row.top = above->Parent()->Translate(above->Location(), basePanel).bottom;
    tools->SetLocation(tools->Parent() ? basePanel->Translate(row, tools->Parent()) : row, 0);
  }
  if (invalidate) basePanel->Invalidated(1);
  // The crop overlay follows the image's new rectangle.
  if (cropOverlay) cropOverlay->SetLocation(image->LocalLocation(), 1);
  return 0;
}

long zCPSPreview::AddToTools(CElement* el, unsigned char redraw) {
  if (!el) return 0;
  // A null element answers 0, and a missing tools row answers kErrNotFound. When the add fails, el
  // stays with the caller.
  if (!tools) return kErrNotFound;
  long status = tools->AddDescendent(el, kToolsPriority);
  if (status == 0) {
    el->SetLocation((unsigned char)0);
    tools->SetLocation(redraw);
  }
  return status;
}

long zCPSPreview::Invalidated(unsigned char redraw) {
  if (image) image->Invalidated(redraw);
  return 0;
}

void zCPSPreview::InvalidateView() { Invalidated(1); }

long zCPSPreview::InitZSliderData(char* name, const SPanelSliderData* data, float t, unsigned char redraw) {
  // The slider data is set only when data is given, but the ghost is reset either way.
  if (data) SetZSliderData(name, data, data->Value(t), 0);
  return InitZSliderGhost(redraw);
}

long zCPSPreview::InitZSliderGhost(unsigned char redraw) {
  SetZSliderGhost(0);
  // Expanding redraws the panel by itself. An already expanded panel redraws only when asked.
  if (State() != kExpanded) {
    SetPanelExpandState(kExpanded, 0, 1);
  } else if (redraw) {
    zCUIPanel::Invalidated();
  }
  return 0;
}

long zCPSPreview::DoButtonProc(CElement* e, const C2iVector& p, CPlatformData& pd) {
  if (buttonProc) buttonProc(e, p, pd);
  return 0;
}

long zCPSPreview::DoRenderProc(CImage* target) {
  if (renderProc) renderProc(target);
  return 0;
}

// --- Options menu and panel state.

void zCPSPreview::SetOptionPreviewSizeCheck(long first) {
  if (!optionsMenu || first < 0) return;
  // Three size entries start at first: entry first + i is checked exactly when previewSize is i.
  // With first 10 and previewSize 1, only entry 11 is checked.
  for (long i = 0; i < 3; ++i) optionsMenu->SetChecked((unsigned long)(first + i), previewSize == i);
}

void zCPSPreview::SetOptionRenderAgainstCheck(long first) {
  // A negative base means that no backdrop entries are offered. Otherwise entry base + mode is
  // checked for each mode from kImage to kGradient.
  const long base = zCPSPreviewLook::RenderAgainstBase(first, canRenderImage);
  if (!optionsMenu || base < 0) return;
  for (long mode = zCPSPreviewLook::kImage; mode <= zCPSPreviewLook::kGradient; ++mode)
    optionsMenu->SetChecked((unsigned long)(base + mode), transparentMode == mode);
}

long zCPSPreview::ProcessMessage(zCUIMsg* msg) {
  // Only end-track messages from "panel options" are handled here; all others go to the base
  // panel.
  if (!msg || msg->MsgType() != zCUIMsg::kEndTrack || !msg->NameEqual(kOptionsName))
    return zCBasePanel::ProcessMessage(msg);
  const zCPSPreviewLook::SChoice choice =
      zCPSPreviewLook::OptionsEntry((long)msg->Par4(), canRenderImage, zCUIInput::OptionDown());
  switch (choice.kind) {
    case zCPSPreviewLook::SChoice::kSize:
      ResizePreview((unsigned long)choice.value, 1);
      SetOptionPreviewSizeCheck(kFirstSizeEntry);
      // kErrHandled tells the caller that the message was taken.
      return kErrHandled;
    case zCPSPreviewLook::SChoice::kBackdrop:
      SetTransparentMode(choice.value);
      SetOptionRenderAgainstCheck(kFirstBackdropEntry);
      Invalidated(1);
      return kErrHandled;
    default: return 0;
  }
}

long zCPSPreview::GetPanelStateInfo(SPanelStateInfo& info) {
  // The size and backdrop go into their state words before the base panel fills in the rest.
  info.words[zCPSPreviewLook::kStateSizeWord] = (int32_t)previewSize;
  info.words[zCPSPreviewLook::kStateBackdropWord] = (int32_t)transparentMode;
  return zCBasePanel::GetPanelStateInfo(info);
}

long zCPSPreview::SetPanelStateInfo(SPanelStateInfo info) {
  // The Restored functions turn the stored words into usable values. The resize does not redraw.
  ResizePreview((unsigned long)zCPSPreviewLook::RestoredPreviewSize(info.words[zCPSPreviewLook::kStateSizeWord]), 0);
  SetOptionPreviewSizeCheck(kFirstSizeEntry);
  SetTransparentMode(zCPSPreviewLook::RestoredTransparentMode(info.words[zCPSPreviewLook::kStateBackdropWord]));
  SetOptionRenderAgainstCheck(kFirstBackdropEntry);
  return zCBasePanel::SetPanelStateInfo(info);
}

// --- States.

long zCPSPreview::SetMinimumState() {
  // The minimum state hides the extension panel.
  if (extPanel) extPanel->Hide(0);
  return 0;
}

long zCPSPreview::SetSmallState() {
  // Reached through the state machine the state already reads small: the state before counts.
  const EExpandState before = state == kSmall ? lastState : state;
  if (before == kNormal) {
    state = kNormal;  // the preview has no small state: it stays normal
    return 0;
  }
  return SetNormalState();
}

long zCPSPreview::SetNormalState() {
  if (!basePanel) return 0;
  const CiRect r = basePanel->Location();
  // Normal height and width come from base panel user data 3 and 2.
  SetBasePanelLocation(CiRect(r.top, r.left, r.top + (long)basePanel->UserData(CExObject::kUserData3),
                              r.left + (long)basePanel->UserData(CExObject::kUserData2)),
                       0);
  if (baseContent) baseContent->Show(0);
  return 0;
}

void zCPSPreview::SetPanelMode(long mode) { panelMode = mode; }

long zCPSPreview::SetPriority(long priority, unsigned char isFront, unsigned char redraw) {
  // The front change is measured before SetPriority updates front, and only a change redraws the
  // container.
  const bool changed = isFront != front;
  const long answer = zCUIPanel::SetPriority(priority, isFront, 0);
  if (changed && redraw && container) container->Invalidated(1);
  return answer;
}

long zCPSPreview::WakePanel(long ticks) {
  // A minimized panel does not record the wake time.
  if (state != kMinimum) wakeTick = ticks;
  return 0;
}

long zCPSPreview::FadePanel(long ticks) {
  // A faded panel, or one whose sleep is suppressed, never fades back. Otherwise a panel that is
  // not normal returns to normal once FadeDue reports it.
  if (faded || supressSleep) return 0;
  if (zCPSPreviewLook::FadeDue((unsigned long)ticks, (unsigned long)wakeTick) && state != kNormal)
    return SetPanelExpandState(kNormal, 0, 1);
  return 0;
}

// --- Zoom and pan.

CiRect zCPSPreview::View() const { return image ? image->LocalLocation() : CiRect(); }

long zCPSPreview::UpdateZoomText() {
  if (!zoomText) return 0;
  char text[zCPreviewZoom::kTextSize];
  // The text reflects the current zoom level.
  zCPreviewZoom::ZoomText(zoom.Level(), text);
  zCUICanvas::SetTxLocalString(zoomText, text, 1, -1, -1);
  return 0;
}

long zCPSPreview::DoZoom(long z, const C2iVector* at) {
  // Levels beyond the table would read past it.
  z = Clamp(z, -(zCPreviewZoom::kTableSize - 1), zCPreviewZoom::kTableSize - 1);
  if (previewMode == zCPSPreviewLook::kFullSize) {
    CImage* v = ViewImage();
    const long w = (long)v->Width(), h = (long)v->Rows();
    const float f = ZoomFactor(z);
    // A zoom out that would round either side to zero pixels is ignored. A 3-pixel side at factor
    // 0.25 gives 0.
    if (z < 0 && ((long)(w * f) == 0 || (long)(h * f) == 0)) return 0;  // the image may not vanish
    // Only full-size mode changes the view; other modes just redraw and update the text.
    zoom.Zoom(z, at, w, h, View());
  }
  InvalidateView();
  UpdateZoomText();
  return 0;
}

long zCPSPreview::DoZoomStep(unsigned char out, const C2iVector* at) {
  // out, or the Option key, steps the zoom outward. An unchanged level does nothing.
  const long level = zCPreviewZoom::StepLevel(zoom.Level(), out || zCUIInput::OptionDown());
  if (level == zoom.Level()) return 0;
  return DoZoom(level, at);
}

long zCPSPreview::DoPan(const C2iVector& anchor) {
  CImage* v = ViewImage();
  const long w = (long)v->Width(), h = (long)v->Rows();
  const CiRect view = View();
  const float f = ZoomFactor(zoom.Level());
  // Panning starts only when the zoomed image is larger than the view on at least one side.
  if ((long)(w * f) <= view.Width() && (long)(h * f) <= view.Height()) return 0;
  CPointerHider hider;
  while (zCUIInput::ButtonStillDown()) {
    zCUIInput::Idle();
    const C2iVector p = zCUIInput::PointerLoc();
    // Putting the pointer back on the anchor each pass makes each offset the movement since the
    // previous pass.
    zCUIInput::SetPointerLoc(anchor);
    zoom.Pan(C2iVector(anchor.x - p.x, anchor.y - p.y), w, h, view);
    InvalidateView();
  }
  return 0;
}

long zCPSPreview::DoCustom(const C2iVector& p) {
  // Custom tracking works only in scaled mode with an image element.
  if (previewMode != zCPSPreviewLook::kScaled || !image) return 0;
  const CiRect a = image->LocalToCorvixDesktop(image->LocalLocation());
  CPointerHider hider;
  zCUIMsg first(zCUIMsg::kTracking, image, p, p, zCUIMsg::kNoFlags);
  // CustomPosition maps the desktop point into the image rectangle's real coordinates.
  C2Vector real = zCPreviewZoom::CustomPosition(p, a);
  first.SetRealXY(real);
  image->Notification(first, image);
  C2iVector q0 = p, at = p;
  while (zCUIInput::ButtonStillDown()) {
    zCUIInput::Idle();
    const C2iVector q = zCUIInput::PointerLoc();
    // A pass in which the pointer did not move sends nothing.
    if (q.x == q0.x && q.y == q0.y) continue;
    // The tracked point follows the pointer's movement but is clamped to the image rectangle.
    at = C2iVector(Clamp(at.x + q.x - q0.x, a.left, a.right), Clamp(at.y + q.y - q0.y, a.top, a.bottom));
    q0 = q;
    real = zCPreviewZoom::CustomPosition(at, a);
    zCUIMsg move(zCUIMsg::kTracking, image, q, p, zCUIMsg::kNoFlags);
    move.SetRealXY(real);
    image->Notification(move, image);
  }
  // The end message carries the last clamped point, and the pointer then returns to where the
  // click began.
  zCUIMsg end(zCUIMsg::kEndTrack, image, at, p, zCUIMsg::kNoFlags);
  end.SetRealXY(real);
  image->Notification(end, image);
  zCUIInput::SetPointerLoc(p);
  return 0;
}

long zCPSPreview::CalcInitialZoom() {
  if (previewMode != zCPSPreviewLook::kFullSize) return 0;
  const CiRect view = View();
  // The initial level comes from the view's size and the source's size, in full-size mode only.
  return DoZoom(zCPreviewZoom::InitialLevel(view.Width(), view.Height(), (long)source.Width(), (long)source.Rows()),
                nullptr);
}

long zCPSPreview::RenderZoomPan(CImage* target, CImage* from) {
  if (previewMode != zCPSPreviewLook::kFullSize) return 0;
  if (!target || !from) return kErrNotFound;
  return zoom.Render(target, from, View());
}

long zCPSPreview::PreviewKey(CElement* element, CElement*& target, CPlatformData& pd) {
  zCPSPreview* panel = PanelOf(element);
  if (!panel) return 0;
  // Characters only: the key-down codes of Insert and Delete equal '-' and '.'.
  const zCPSCanvasKeys::EPreviewAction action = zCPSCanvasKeys::PreviewKey({pd.IsCharMsg(), pd.CharCode(), 0, 0});
  switch (action) {
    case zCPSCanvasKeys::kZoomIn:
    case zCPSCanvasKeys::kZoomOut:
      // A handled key sets target to the preview element; any other key leaves target unchanged.
      target = element;
      return panel->DoZoomStep(action == zCPSCanvasKeys::kZoomOut, nullptr);
    case zCPSCanvasKeys::kNextClickMode:
      // Each press moves to the next click mode, wrapping after the last of kClickModes.
      panel->clickMode = static_cast<EButtonMode>((panel->clickMode + 1) % zCPreviewZoom::kClickModes);
      target = element;
      return 0;
    default: return 0;
  }
}
