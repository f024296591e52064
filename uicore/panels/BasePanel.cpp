/*
 * Runs a panel made of a base panel and an extension panel whose parts come from a built element
 * tree. Setup looks up every named part under the root and stops at the first missing one; the
 * state calls do nothing until it has succeeded. The state and size calls resize the panels from
 * sizes kept in their user data words, then RefitContainers stretches the root and the canvas
 * container around what shows. UI messages from the parts reach ProcessMessage, and SendUIMessage
 * reports tracking outward.
 */
#include "uicore/panels/BasePanel.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "core/application/Appl.h"
#include "core/geometry/Positioner.h"
#include "core/imaging/Image.h"
#include "core/runtime/resources/IxImage.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/TextElement.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/menus/PopUpMenu2.h"

namespace {

const char kOptionsName[] = "panel options";
const char kDefaultOptionsTable[] = "options menu";

// snprintf cuts at kNameSize-1 and always terminates; null becomes the empty string.
void CopyName(char (&field)[zCBasePanel::kNameSize], const char* text) {
  std::snprintf(field, sizeof field, "%s", text ? text : "");
}

void ShowPart(CElement* e) {
  if (e) e->Show(0);
}

void HidePart(CElement* e) {
  if (e) e->Hide(0);
}

// Keeps the top-left and sets the size: CiRect takes top, left, bottom, right, so (10,20,...)
// resized to 100 by 50 gives bottom 60 and right 120.
CiRect Sized(const CiRect& r, long width, long height) {
  return CiRect(r.top, r.left, r.top + height, r.left + width);
}

// An element's rectangle in desktop coordinates.
CiRect OnDesktop(const CElement* e) { return e->LocalToCorvixDesktop(e->LocalLocation()); }

}  // namespace

zCBasePanel::zCBasePanel()
    : rootElement(nullptr),
      basePanel(nullptr),
      extPanel(nullptr),
      basePanelShadow(nullptr),
      extPanelTopShadow(nullptr),
      baseContent(nullptr),
      extContent(nullptr),
      zSliderBase(nullptr),
      zSliderArrow(nullptr),
      zSliderGhost(nullptr),
      zSliderLabel(nullptr),
      zSliderMin(nullptr),
      zSliderMax(nullptr),
      panelTitle(nullptr),
      panelPreview(nullptr),
      memdotsElement(nullptr),
      panelResize(nullptr),
      optionsMenu(nullptr),
      valid(1),
      isSetup(0),
      zSliderValue(nullptr),
      zHalf(0.0f),
      zEnd(0.0f) {
  msgGroup[0] = 0;
  msgClass[0] = 0;
  state = kNormal;
}

zCBasePanel::~zCBasePanel() {
  delete optionsMenu;
  optionsMenu = nullptr;
  valid = 0;
  isSetup = 0;
}

long zCBasePanel::SetMessageParms(const char* group, const char* cls) {
  CopyName(msgGroup, group);  // bounded: callers may pass any text
  CopyName(msgClass, cls);
  return 0;
}

long zCBasePanel::FindPart(CElement* below, const char* name, CElement*& found) {
  found = nullptr;
  long status = below ? below->FindByPathName(name, found) : (long)kErrUnexpectedType;
  if (status == 0 && !found) status = kErrUnexpectedType;
  // Every lookup records its status in err_, and a missing part counts as kErrUnexpectedType even
  // when the search itself succeeded.
  err_ = status;
  return status;
}

// The lookups of Setup in their order; the first missing part ends it.
long zCBasePanel::FindParts() {
  CElement* e = nullptr;
  auto find = [&](CElement* below, const char* name, auto*& field) -> long {
    long status = FindPart(below, name, e);
    field = static_cast<std::remove_reference_t<decltype(field)>>(e);
    return status;
  };
  long status;
  if ((status = find(rootElement, "base panel", basePanel))) return status;
  if ((status = find(rootElement, "ext panel", extPanel))) return status;
  if ((status = find(rootElement, "base panel shadow", basePanelShadow))) return status;
  basePanel->SetButtonProcedure(zCUIPanel::EatsHitButton);
  extPanel->SetButtonProcedure(zCUIPanel::EatsHitButton);
  if ((status = find(extPanel, "ext content", extContent))) return status;
  if ((status = find(extContent, "z slider base", zSliderBase))) return status;
  if ((status = find(extContent, "z slider label", zSliderLabel))) return status;
  if ((status = find(extContent, "z slider value", zSliderValue))) return status;
  if ((status = find(extContent, "z slider min", zSliderMin))) return status;
  if ((status = find(extContent, "z slider max", zSliderMax))) return status;
  if ((status = find(extContent, "ext panel top shadow", extPanelTopShadow))) return status;
  if (CElement* parent = rootElement->Parent()) {
    parent->SetWanted(kWantsPointer, 1);
    parent->SetPointerProcedure(zCUICanvas::KillerPointerProc);
  }
  if ((status = find(basePanel, "panel title", panelTitle))) return status;
  if ((status = find(basePanel, "panel title bar", titleBar))) return status;
  if ((status = find(basePanel, kOptionsName, optionsElement))) return status;
  if ((status = find(basePanel, "panel preview", panelPreview))) return status;
  if ((status = find(basePanel, "panel dots bk", memdotsElement))) return status;
  // The memdot background starts hidden; SetSmallState and SetNormalState show it.
  memdotsElement->Hide(0);
  if ((status = find(basePanel, "base content", baseContent))) return status;
  return find(basePanel, "panel resize", panelResize);
}

void zCBasePanel::ClassAndGroup(CElement* e) const {
  if (!e) return;
  e->SetClass(msgClass);
  e->SetGroup(msgGroup);
}

// The preview element's own image, of its size; without memory the panel goes on without one.
void zCBasePanel::MakePreviewImage() {
  CAppl* appl = CAppl::Appl();
  const CiRect& r = panelPreview->Location();
  CImage* image = new CImage(CImCreation(appl ? appl->SpObjectsEnv() : nullptr, r.Width(), r.Height()),
                             CImParms(0, CImResRef(0l, 0), CSmRef(), CImage::StorageP, CSpoolSys::SSCFProc, 0x3FFFFFFF));
  if (image && image->IsValid()) {
    panelPreview->SetImage(image, 0, 1, 0, 0, 0);
    return;
  }
  delete image;
  char text[160];
  std::snprintf(text, sizeof text, "Not enough memory to create preview in %s", msgClass);
  if (appl) appl->NotifyError(text);
}

long zCBasePanel::Setup(CElement* root, unsigned long sliderCount, unsigned char withPreview) {
  if (!root) return kErrInvalidParameter;
  // A root without children has them constructed first; a nonzero answer ends Setup before any
  // field is set.
  if (!root->Descendency()) {
    const long built = root->ConstructDescendents(1, 1);
    if (built) return built;
  }
  rootElement = root;
  root->SetWanted(kWantsHeartbeat, 1);
  if (root->Parent()) root->Parent()->SetWanted(kWantsHeartbeat, 1);
  if (!container) container = root;  // the panel takes part in its canvas through its root
  long status = FindParts();
  if (status) return status;
  SetupZValueField();
  if (withPreview) MakePreviewImage();
  CResourceEnv* env = nullptr;
  // Sliders are added only when a count is asked for and the base panel reports the resource
  // environment it was set up from.
  if (sliderCount && basePanel->LastSetupResEnv(env) == 0 && env) {
    if ((status = AddSliders(env, (long)sliderCount, 0))) return status;
  }
  CElement* e = nullptr;
  if ((status = FindPart(zSliderBase, "z slider arrow", e))) return status;
  zSliderArrow = e;
  if ((status = FindPart(zSliderBase, "z slider ghost", e))) return status;
  zSliderGhost = e;
  zSliderArrow->SetUserData(CExObject::kUserData3, 10);
  zSliderGhost->SetUserData(CExObject::kUserData3, 10);
  // Half the arrow height, rounded up: height 9 gives 5 and height 8 gives 4. zEnd is the base's
  // height less that half, so the arrow's middle stays inside the base.
  zHalf = (float)(long)((zSliderArrow->Location().Height() + 1) * 0.5f);
  zEnd = (float)zSliderBase->Location().Height() - zHalf;
  for (CElement* part : {titleBar, optionsElement, static_cast<CElement*>(zSliderBase), zSliderValue,
                         static_cast<CElement*>(panelPreview), panelResize})
    ClassAndGroup(part);
  for (CCoElement* part : {basePanel, basePanelShadow, extPanel, extPanelTopShadow}) CalcPanelPhDeltas(part, 0);
  isSetup = 1;
  return 0;
}

long zCBasePanel::Word(CElement* e, int index) const {
  return e ? (long)e->UserData(static_cast<CExObject::EUserData>(index)) : 0;
}

long zCBasePanel::SetBasePanelLocation(CiRect rect, unsigned char update) {
  for (CElement* part : {static_cast<CElement*>(extPanelTopShadow), static_cast<CElement*>(basePanelShadow),
                         static_cast<CElement*>(basePanel)})
    if (part) part->SetLocation(rect, 0);
  if (update && basePanel) basePanel->Invalidated_(1);
  return 0;
}

long zCBasePanel::SizeBasePanel(long width, long height) {
  if (!basePanel) return 0;
  return SetBasePanelLocation(Sized(basePanel->Location(), width, height), 0);
}

long zCBasePanel::SetMinimumState() {
  if (!isSetup) return 0;
  // Minimum takes its width from word 2 and its height from word 0 alone, with the ext panel,
  // preview and memdots hidden.
  SizeBasePanel(Word(basePanel, 2), Word(basePanel, 0));
  HidePart(extPanel);
  HidePart(panelPreview);
  HidePart(memdotsElement);
  return 0;
}

long zCBasePanel::SetSmallState() {
  if (!isSetup) return 0;
  const long preview = panelPreview ? panelPreview->PhLocation().Height() : 0;
  // Small adds word 1 and the preview's height to word 0: words 0 and 1 of 20 and 8 with a
  // 60-pixel preview give a height of 88.
  SizeBasePanel(Word(basePanel, 2), Word(basePanel, 0) + Word(basePanel, 1) + preview);
  ShowPart(panelPreview);
  ShowPart(memdotsElement);
  HidePart(baseContent);
  HidePart(extPanel);
  return 0;
}

long zCBasePanel::SetNormalState() {
  if (!isSetup) return 0;
  // Normal takes both width and height from words 2 and 3.
  SizeBasePanel(Word(basePanel, 2), Word(basePanel, 3));
  ShowPart(panelPreview);
  ShowPart(memdotsElement);
  ShowPart(baseContent);
  return 0;
}

long zCBasePanel::SetExpandedState(unsigned char expanded) {
  if (!isSetup || !extPanel) return 0;
  if (!expanded) return extPanel->Hide(0), 0;
  ShowPart(extContent);
  extPanel->Show(0);
  // The ext panel keeps its top-left and takes its size from its own words 2 and 3.
  extPanel->SetLocation(Sized(extPanel->Location(), Word(extPanel, 2), Word(extPanel, 3)), 0);
  return 0;
}

long zCBasePanel::SetPanelExpandState(EExpandState newState, unsigned char force, unsigned char update) {
  if (!isSetup) return 0;
  // An unchanged state answers kErrHandled without doing anything unless force is set; every other
  // path also answers kErrHandled.
  if (newState == state && !force) return kErrHandled;
  lastState = state;
  state = newState;
  CallStateOperations(newState);
  RefitContainers(update);
  return kErrHandled;
}

long zCBasePanel::RefitContainers(unsigned char update) {
  // When the canvas container is not the root, the root is refit first without a repaint, then the
  // container, with the requested update.
  if (container && container != rootElement) {
    ResizeAroundVisiblePanels(rootElement, 0);
    return ResizeAroundVisiblePanels(container, update);
  }
  return ResizeAroundVisiblePanels(rootElement, update);
}

void zCBasePanel::PlaceExtPanel(long width, long height, unsigned char keepBelowTop) {
  if (!extPanel || !basePanel) return;
  // The ext panel's bottom-right sits at the base's bottom-right plus the positioner offset, or 46
  // by 45 without one: base bottom 200 and right 300 with size 100 by 80 give top 165 and left
  // 246.
  const C2iVector offset = extPanel->Positioner() ? extPanel->Positioner()->SiPos() : C2iVector(46, 45);
  const CiRect& base = basePanel->Location();
  CiRect r(base.bottom + offset.y - height, base.right + offset.x - width, base.bottom + offset.y,
           base.right + offset.x);
  // When the ext panel would reach above the base, its top drops to 16 below the base's top and
  // the shortened height is stored in word 3.
  if (keepBelowTop && r.top < base.top) {
    r.top = base.top + 16;
    extPanel->SetUserData(CExObject::kUserData3, r.bottom - r.top);
  }
  extPanel->SetLocation(r, 0);
  CalcPanelPhDeltas(extPanel, 0);
}

long zCBasePanel::SetPanelSize(C2iVector size, unsigned char update) {
  if (!basePanel) return 0;
  SizeBasePanel(size.x, size.y);
  basePanel->SetUserData(CExObject::kUserData2, size.x);
  basePanel->SetUserData(CExObject::kUserData3, size.y);
  CalcPanelPhDeltas(basePanel, 0);
  CalcPanelPhDeltas(basePanelShadow, 0);
  if (extPanel) PlaceExtPanel(extPanel->Location().Width(), extPanel->Location().Height(), 0);
  RefitContainers(update);
  return 0;
}

long zCBasePanel::SetExtPanelSize(C2iVector size, unsigned char update) {
  if (!extPanel) return 0;
  extPanel->SetUserData(CExObject::kUserData2, size.x);
  extPanel->SetUserData(CExObject::kUserData3, size.y);
  PlaceExtPanel(size.x, size.y, 1);
  RefitContainers(update);
  return 0;
}

long zCBasePanel::GetToggleState(CImElement* e) {
  if (!e) return 0;
  // An indexed image is on at any index but 0; otherwise, on means an opacity of exactly 1.0.
  if (e->IxImage()) return e->IxImage()->Index() != 0;
  return e->ImOpacity() == 1.0f;
}

long zCBasePanel::SetToggleState(CImElement* e, unsigned char on, unsigned char update) {
  if (!e) return 0;
  if (e->IxImage())
    e->SetImage(on ? 1ul : 0ul, 0, 1, 0, update);
  else
    e->SetImOpacity(on ? 1.0f : 0.0f, 1);
  return 0;
}

long zCBasePanel::ResizeAroundVisiblePanels(CElement* e, unsigned char update) {
  if (!e || !basePanel) return 0;
  const CiRect oldPh = e->LocalToCorvixDesktop(e->LocalPhLocation());
  const CiRect here = OnDesktop(e);
  const bool extShown = extPanel && extPanel->Visible();
  // The rectangle runs from e's own top-left to the bottom-right of the ext panel when it shows,
  // else of the base panel; it is computed on the desktop and converted to e's parent's
  // coordinates.
  const CiRect corner = OnDesktop(extShown ? static_cast<CElement*>(extPanel) : basePanel);
  CiRect to(here.top, here.left, corner.bottom, corner.right);
  if (e->Parent()) to = e->Parent()->CorvixDesktopToLocal(to);
  e->SetLocation(to, 0);
  // The upper delta always comes from the base panel, the lower one from the same panel that gave
  // the corner.
  e->SetPhDelta(basePanel->PhDeltaUpper(), extShown ? extPanel->PhDeltaLower() : basePanel->PhDeltaLower(), 0);
  // Both rectangles are on the desktop; the repaint is asked in e's parent's coordinates.
  const CiRect repaint = CiRect::Union(oldPh, e->LocalToCorvixDesktop(e->LocalPhLocation()));
  if (update) e->InvalidatedPr(e->Parent() ? e->Parent()->CorvixDesktopToLocal(repaint) : repaint, 1);
  return 0;
}

long zCBasePanel::SetPriority(long priority, unsigned char isFront, unsigned char update) {
  const long answer = zCUIPanel::SetPriority(priority, isFront, 0);
  const unsigned char changed = frontChanged;
  // The title turns white in front and grey otherwise whenever the front state changed or an
  // update is asked; the panel repaints only when both hold.
  if (panelTitle && (changed || update))
    panelTitle->SetTxColor(isFront ? CImVector(0xFF, 0xFF, 0xFF) : CImVector(0x7F, 0x7F, 0x7F), 0);
  if (changed && update) Invalidated();
  return answer;
}

void zCBasePanel::SetPanelMode(long mode) {
  panelMode = mode;
  // A missing or inactive resize handle is left as it is; mode 0 hides it and any other mode shows
  // it.
  if (!panelResize || !panelResize->Active()) return;
  if (mode == 0)
    panelResize->Hide(1);
  else
    panelResize->Show(1);
}

long zCBasePanel::WakePanel(long ticks) {
  if (supressSleep) return 0;
  long answer = 0;
  // A faded panel returns to the normal state on wake unless it is minimized; a minimized panel
  // also keeps its old wake tick.
  if (faded && state != kMinimum) {
    answer = SetPanelExpandState(kNormal, 0, 1);
    faded = 0;
  }
  if (state != kMinimum) wakeTick = ticks;
  return answer;
}

long zCBasePanel::FadePanel(long ticks) {
  // Fades at most once until the next wake, and only when more than kFadeTicks ticks have passed
  // since the last wake; it then moves to the small state.
  if (supressSleep || faded || ticks - wakeTick <= kFadeTicks) return 0;
  faded = 1;
  return SetPanelExpandState(kSmall, 0, 1);
}

long zCBasePanel::ProcessMessage(zCUIMsg* msg) {
  if (!msg) return 0;
  if (msg->MsgType() == zCUIMsg::kEndTrack) {
    // Par4 is the chosen entry's id: ids 1 to kOptionPresets load presets 0 to kOptionPresets-1,
    // so id 3 loads preset 2, and other ids fall through unhandled.
    if (!msg->NameEqual(kOptionsName) || msg->Par4() < 1 || msg->Par4() > kOptionPresets) return 0;
    LoadOptionPreset((unsigned long)(msg->Par4() - 1));
    return kErrHandled;
  }
  if (msg->MsgType() != zCUIMsg::kSelected) return 0;
  if (ProcessResizeState(msg) == kErrHandled) return 0;
  if (const long dot = ProcessMemdotMessage(msg)) return dot;  // "panel memdot 1" to "panel memdot 9"
  if (msg->NameEqual(kOptionsName)) {
    if (optionsMenu) optionsMenu->HandleMenu();
    return 0;
  }
  if (msg->NameEqual("z slider value")) {
    HandleActivateTE(1, 1);
    return kErrHandled;
  }
  if (msg->NameEqual("blanket")) HandleActivateTE(0, 1);
  return 0;
}

long zCBasePanel::SetupOptionsMenu(CResourceEnv* env, const char* tableName) {
  // Built at most once, and only when the options element was found and an environment is given;
  // any failure also answers 0.
  if (!optionsElement || !env || optionsMenu) return 0;
  const char* name = tableName ? tableName : kDefaultOptionsTable;
  CIxTextLocal* texts = new CIxTextLocal(*env, name, kIxNoIndex);
  if (!texts || !texts->IsValid()) {
    delete texts;
    return 0;
  }
  optionsMenu = new zCPopUpMenu2;
  if (optionsMenu) {
    optionsMenu->Setup(optionsElement, container ? container->Parent() : nullptr, texts, 3);
    for (unsigned long i = 0; i < optionsMenu->Entries(); ++i) {
      optionsMenu->SetChecked(i, 1);
      optionsMenu->SetChecked(i, 0);
    }
    // The preset pictures come from an image table with the same name as the text table.
    CIxImage images(*env, name, kIxNoIndex);
    if (images.IsValid()) optionsMenu->SetPresetEntries(&images);
  }
  // The text table is deleted right after Setup and the preset pass; the options element is shown
  // even when the menu could not be made.
  delete texts;
  optionsElement->Show(0);
  return 0;
}

long zCBasePanel::SetPanelTitle(char* text, unsigned char update) {
  if (!panelTitle) return 0;
  return zCUICanvas::SetTxLocalString(panelTitle, text, update, -1, -1);
}

long zCBasePanel::SetPreviewImage(CImage* image, unsigned char destroyOld, unsigned char update) {
  if (!panelPreview) return kErrNotFound;
  return panelPreview->SetImage(image, 0, destroyOld, 0, 0, update);
}

long zCBasePanel::SendUIMessage(unsigned char tracking) {
  if (!rootElement) return 0;
  // The message names the root element and goes to every canvas, with its class replaced by the
  // panel's message class.
  zCUIMsg msg(tracking ? zCUIMsg::kTracking : zCUIMsg::kEndTrack, rootElement, zCUIMsg::kToEveryCanvas);
  msg.SetIDClass(msgClass);
  return rootElement->Notification(msg, rootElement);
}
