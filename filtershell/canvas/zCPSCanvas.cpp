// zCPSCanvas: construction, set-up from resources, persistence, about box and links.
#include "filtershell/canvas/zCPSCanvas.h"

#include <cstring>

#include "components/zPlatformUtils/ResEnvUtils.h"
#include "core/application/Appl.h"
#include "core/application/canvas/CanvasRecord.h"
#include "core/runtime/files/File.h"
#include "core/runtime/resources/IxImage.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElRegistry.h"
#include "elements/element/ElSystem.h"
#include "elements/element/HoElement.h"
#include "elements/element/PoElement.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/ImageElement.h"
#include "filtershell/system/zCBusyPointer.h"
#include "filtershell/system/zCIxEntry.h"
#include "filtershell/canvas/zCPSShellLinks.h"
#include "uicore/menus/PopUpMenu.h"
#include "uicore/menus/PopUpMenu2.h"
#include "uicore/panels/UIPanel.h"

// The constructor hands this name to the history as its section and to the presets as the canvas
// name, and persistence keys the saved window placement and panel mode by it.
const char zCPSCanvas::canvasname[] = "pscanvas";
const char zCPSCanvas::layoutdotsname[] = "layout dots";
const char zCPSCanvas::recalldotsname[] = "recall dots";
const char zCPSCanvas::tiledimagename[] = "tiled image";
// SetupTitle sets the title image to this opacity before it installs the opacity-blend heartbeat.
const float zCPSCanvas::kTitleRestOpacity = 0.15f;
unsigned char zCPSCanvas::joxFlipPending = 1;

namespace {

// The same options word is set on the root in SetupFromRes and again after the canvas record has
// been applied, so the record's own set-up cannot leave other options in place.
const unsigned long kRootOptions = 3;
// The rectangle as it is: centring flags would move a clipped or capped rectangle.
const unsigned long kPlaceOptions = 0;
const unsigned long kSplashOptions = 0xC00;
// Opened read-only through zCResEnvUtils::CreateData; when the file cannot be opened the canvas
// simply runs without a splash.
const char kSplashFile[] = "splash.dat";
const char kSplashImage[] = "splash";
// Opened on first use by MemDotResEnv and kept open until the canvas is destroyed.
const char kMemdotsFile[] = "memdots.dat";
const char kHelpPathText[] = "help file path";
const char kFilterMenuText[] = "filter options menu";
const char kGlobalMenuText[] = "global options menu";
const char kAboutBoxName[] = "about box";
const char kBackgroundName[] = "background";
const char kFilterTitleName[] = "filter name";
const char kLogoName[] = "qel logo";
const char kFavoritesName[] = "favorites";
const char kWebLinkName[] = "web link";
const char kLayoutBackground[] = "layout dots bk";
const char kRecallBackground[] = "recall dots bk";
const char kLayoutTitle[] = "layout dots title";
const char kRecallTitle[] = "recall dots title";

// Offsets of the host canvas record: root identity and name, layers, flags.
const unsigned long kHocaRootId = 24;
// Each offset counts from the start of the bytes loaded with CHoCanvas::kRecordSize; the name
// field is read as at most 32 characters.
const unsigned long kHocaRootName = 28;
const unsigned long kHocaLayers = 60;
const unsigned long kHocaFlags = 232;

// The canvas window's placement: the rectangle with scaling (1, 1) and positioning (0, 0).
void PlaceWindow(CCanvas& canvas, const CiRect& r) {
  // kPlaceOptions keeps the rectangle exactly as given, which RestoreCanvasPersistant relies on
  // after clipping.
  canvas.SetLocation(r, kPlaceOptions, nullptr, C2Vector(1.0f, 1.0f), C2Vector(0.0f, 0.0f));
}

// Without an application object the work area is the empty rectangle at the origin.
CiRect WorkArea() {
  CAppl* appl = CAppl::Appl();
  return appl ? appl->CorvixDesktop() : CiRect(0, 0, 0, 0);
}

// A lookup below parent; the status (14 when nothing was found) is also the core's error word.
long FindPart(CElement* parent, const char* path, CElement*& found) {
  // Cleared first so that every failure leaves the caller with a null element.
  found = nullptr;
  long status = parent ? parent->FindByPathName(path, found) : kErrNotFound;
  // A lookup that reports success but yields no element still counts as a failure.
  if (!status && !found) status = kErrUnexpectedType;
  if (status) {
    found = nullptr;
    // Every failed lookup also records its status in the core's error word.
    err_ = status;
  }
  return status;
}

// A part that exists but is not an image element becomes null here rather than an error, so
// callers must check the field before use.
CImElement* AsImage(CElement* e) { return e && e->Identity() == 'imel' ? static_cast<CImElement*>(e) : nullptr; }

// The environment that the element's descendants came from: their own file when the record names
// one, else the file of the element's own record.
CResourceEnv* ChildrenEnv(CElement* element) {
  // The descendants' own file is preferred; a failing LastSetupResEnv yields null instead of
  // whatever it left in env.
  CResourceEnv* env = element->DescendencyRes();
  if (!env && element->LastSetupResEnv(env) != 0) env = nullptr;
  return env;
}

// Only the parent's direct children are regrouped; an index that cannot be fetched is skipped.
void GiveGroup(CElement* parent, const char* group) {
  CElSystem* children = parent ? parent->Descendency() : nullptr;
  if (!children) return;
  const unsigned long count = children->Used();
  for (unsigned long i = 0; i < count; ++i) {
    CElement* child = nullptr;
    if (children->Element(i, child) == 0 && child) child->SetGroup(group);
  }
}

}  // namespace

// --- Construction -----------------------------------------------------------------------------

zCPSCanvas::zCPSCanvas()
    : zCUICanvas(zCUIMsgSys::MsgSys(), kStylePopup),
      resEnv(nullptr),
      noLastPreset(0),
      preview(nullptr),
      msgTarget(nullptr),
      parmServer(nullptr),
      effect(nullptr),
      previewRect(0, 0, 0, 0),
      options(),
      engine(*this),
      history(engine, *this),
      presets(engine, history, *this),
      memdotEnv(nullptr),
      layoutDotsPanel(nullptr),
      recallDotsPanel(nullptr),
      layoutDotsElement(nullptr),
      recallDotsElement(nullptr),
      dotRows(),
      filterTitle(nullptr),
      logo(nullptr),
      okElement(nullptr),
      cancelElement(nullptr),
      favoritesElement(nullptr),
      webLinkElement(nullptr),
      aboutBox(nullptr),
      filterMenu(nullptr),
      globalMenu(nullptr) {
  // helpPath starts empty; Setup fills it from the "help file path" text.
  helpPath[0] = 0;
  history.SetSection(canvasname);
  // Until SetupFromRes supplies the real resource file, the presets know only the canvas name and
  // this canvas as their tag.
  presets.SetCanvas(nullptr, canvasname, reinterpret_cast<intptr_t>(this));
}

// The menus and dot panels were built on elements of the tree, so they are deleted before the
// tree's descendants are destroyed further down.
zCPSCanvas::~zCPSCanvas() {
  delete filterMenu;
  filterMenu = nullptr;
  delete globalMenu;
  globalMenu = nullptr;
  TerminatePreview();
  delete layoutDotsPanel;
  layoutDotsPanel = nullptr;
  delete recallDotsPanel;
  recallDotsPanel = nullptr;
  DeletePreview();
  history.ClearUndo();
  // The element tree goes before the UI canvas's own clean-up; the root itself stays the host
  // canvas's, which deletes it once.
  if (HoElement()) HoElement()->DestroyDescendents();
  // These elements died with the tree; clearing the fields keeps later code from using them.
  layoutDotsElement = recallDotsElement = nullptr;
  // The memory-dot file is owned by the canvas once MemDotResEnv has opened it.
  delete memdotEnv;
  memdotEnv = nullptr;
}

void zCPSCanvas::SetEffect(zCPSEffect* newEffect) {
  // The canvas and its preview engine must name the same effect, so both are set together.
  effect = newEffect;
  engine.SetEffect(newEffect);
}

unsigned char zCPSCanvas::Visible() const { return zCUICanvas::Visible(); }

unsigned char zCPSCanvas::DragWindowTest() { return zCUICanvas::DragWindowTest(); }

// --- The pure parts' hooks --------------------------------------------------------------------

void zCPSCanvas::CEngine::ShowChanged(const CiRect& area) { canvas.ShowPreviewChange(area); }

// The pointer's heartbeat is pulsed only when an application object exists.
void zCPSCanvas::CEngine::PointerBeat() {
  CAppl* appl = CAppl::Appl();
  if (appl) appl->PointerHeart(1);
}

void zCPSCanvas::CHistory::UpdateAllControls() { canvas.UpdateAllControls(1); }

// The presets' hooks all forward to the owning canvas, so folder choice, pre-open handling and
// updates stay the canvas's own.
long zCPSCanvas::CPresets::GetPresetDirectory(char* folder) { return canvas.GetPresetDirectory(folder); }

long zCPSCanvas::CPresets::PreOpenPresets(zCCompMsg& message, zCComponent* manager) {
  return canvas.PreOpenPresets(message, manager);
}

void zCPSCanvas::CPresets::ForceUpdate() { canvas.ForceUpdate(); }

void zCPSCanvas::CPresets::UpdateAllControls() { canvas.UpdateAllControls(1); }

// --- Set-up from resources --------------------------------------------------------------------

long zCPSCanvas::SetupSplash(CElement*& splash) {
  // The splash is optional: every failure except running out of memory returns 0 with splash left
  // null.
  splash = nullptr;
  CResourceEnv* env = nullptr;
  if (zCResEnvUtils::CreateData(env, const_cast<char*>(kSplashFile), CFile::kPermRead) != 0 || !env) {
    delete env;
    return 0;
  }
  CImElement* element = new CImElement(CElemCreate());
  if (!element) {
    delete env;
    return kErrOutOfMemory;
  }
  // A private copy, so that the image outlives the file.
  if (!element->IsValid() || element->SetImage(*env, kSplashImage, 0, 1, 1, 0, 0, 0) != 0 || !element->Image()) {
    delete element;
    delete env;
    return 0;
  }
  // The file can go now, because the element holds its own copy of the image.
  delete env;
  element->ResizeAroundIm(0, 0, 0, C2iVector(0, 0), C2iVector(0, 0));
  CHoElement* root = HoElement();
  // The root did not take the element, so it is deleted here.
  if (!root || root->AddDescendent(element, kTopPriority, 0) != 0) {
    delete element;
    return 0;
  }
  element->SetOptions(kSplashOptions, 0);  // centred on the canvas
  element->Show(0);
  splash = element;
  return 0;
}

long zCPSCanvas::SetupFromCanvasRecord(CResourceEnv& env, long id) {
  CCanvasRecord record(env);
  long status = record.Load(kCHoCanvasResType, id, nullptr, CHoCanvas::HoCanvasStorageP, CHoCanvas::kRecordSize);
  // A missing record that is not subscribed is no error, and the canvas keeps its defaults; any
  // other failure goes through CorvixError_.
  if (status) return !record.Subscribed() && status == kErrNotFound ? 0 : CorvixError_(status);
  const unsigned char* r = record.Bytes();
  CHoElement* root = HoElement();
  const unsigned long flags = CorvixGet_<unsigned long>(r + kHocaFlags);
  root->SetLayers(CorvixGet_<unsigned long>(r + kHocaLayers), 0);
  status = 0;
  // Without the root flag the root keeps its existing content and only gets its layers and the
  // resets below.
  if (flags & CHoCanvas::kHocaRoot) {
    const bool byName = (flags & CHoCanvas::kHocaRootByName) != 0;
    long rootId = CorvixGet_<long>(r + kHocaRootId);
    char rootName[33];
    CorvixRecordText_(r + kHocaRootName, 32, rootName);
    // With the "same" flag the root is set up from the canvas record's own id, and when set up by
    // name the name comes from that resource's entry; if that lookup fails the name stays empty.
    if (flags & CHoCanvas::kHocaRootSame) {
      // The canvas record's own reference.
      rootId = id;
      rootName[0] = 0;
      if (byName) {
        CResRef lookup(kCHoCanvasResType, id, 0);
        CResourceEnv* where = nullptr;
        if (env.GetResEntryNameReC(lookup, where))
          CorvixRecordText_(reinterpret_cast<const unsigned char*>(lookup.Name()), 32, rootName);
      }
    }
    status = root->CElement::SetupFromRes(env, rootId, byName ? rootName : nullptr);
  }
  // These resets run whatever the root's set-up returned, and its status is reported only
  // afterwards.
  root->SetRelativePriority(0, 0);
  root->Hide(0);
  if (PoElement()) PoElement()->Hide(0);
  root->SetOptions(kRootOptions, 0);
  root->SetLocation(CiRect(0, 0, 0, 0), 0);
  root->SetWanted(kWantsPointer, 1);
  return status;
}

long zCPSCanvas::SetupFromRes(CResourceEnv& env, long id, char* const) {
  // The resource file is kept for later use, and the presets now learn it in place of the null set
  // in the constructor.
  resEnv = &env;
  presets.SetCanvas(&env, canvasname, reinterpret_cast<intptr_t>(this));
  CHoElement* root = HoElement();
  if (!root) return kErrUnexpectedStatus;
  CElement* splash = nullptr;
  long status = SetupSplash(splash);
  // SetupSplash returns non-zero only when out of memory.
  if (status) return status;
  LoadTileImage(env, tiledimagename);
  // The window first covers the whole work area; RestoreCanvasPersistant may then move it to the
  // saved placement.
  PlaceWindow(*this, WorkArea());
  RestoreCanvasPersistant();

  root->Show(0);
  root->EnableBlitter(0);
  root->SetOptions(kRootOptions, 0);
  root->SetLocation(CiRect(0, 0, 0, 0), 0);
  // Showing the canvas and forcing an update puts the splash on screen while the remaining set-up
  // runs.
  Show(1);
  ForceUpdate();
  root->Hide(0);
  if (PoElement()) PoElement()->Hide(0);
  // The splash is removed and its area rendered once more with the root briefly shown, so no trace
  // of it stays on screen.
  if (splash) {
    const CiRect area = splash->PhLocation();
    root->DestroyDescendent(splash, 1, 0);
    root->Show(0);
    root->RenderArea(area, 1);
    root->Hide(0);
  }
  root->SetMustRender(1);
  return SetupFromCanvasRecord(env, id);
}

// The first part that cannot be found stops the search and its status is returned, with the fields
// already found left set.
long zCPSCanvas::FindBackgroundParts(CElement*& background) {
  long status = FindPart(HoElement(), kBackgroundName, background);
  if (status) return status;
  struct {
    const char* name;
    CImElement** field;
  } parts[] = {{OKName(), &okElement},
               {CancelName(), &cancelElement},
               {kFavoritesName, &favoritesElement},
               {kWebLinkName, &webLinkElement},
               {kLogoName, &logo}};
  for (auto& part : parts) {
    CElement* found = nullptr;
    status = FindPart(background, part.name, found);
    if (status) return status;
    *part.field = AsImage(found);
  }
  return 0;
}

void zCPSCanvas::SetupTitle(CResourceEnv* env, CElement* background) {
  if (!filterTitle || !env) return;
  CIxImage* frames = new CIxImage(*env, kFilterTitleName, 0);
  if (!frames) return;
  // On success the title keeps the frames (they are deleted only on failure); the first frame is
  // shown at rest opacity.
  if (!frames->IsValid() || filterTitle->SetIxImage(frames, 1) != 0) {
    delete frames;
  } else {
    filterTitle->SetImage(1ul, 0, 0, 0, 0);
    filterTitle->ResizeAroundIm(0, 0, 0, C2iVector(0, 0), C2iVector(0, 0));
    filterTitle->SetImOpacity(kTitleRestOpacity, 0);
    filterTitle->SetHeartbeatProcedure(zCUICanvas::ImOpBlendHB);
  }
  // The title joins the background's group even when its frames could not be set.
  filterTitle->SetGroup(background->Group());
}

// Without the memory-dot file no rows are built and this still succeeds; a row already built is
// skipped, so a second call builds only what is missing.
long zCPSCanvas::SetupDotRows(const char* group) {
  CResourceEnv* env = MemDotResEnv();
  if (!env) return 0;
  struct {
    const char* background;
    const char* title;
    CImElement** element;
    zCUIPanel** panel;
  } rows[] = {{kLayoutBackground, kLayoutTitle, &layoutDotsElement, &layoutDotsPanel},
              {kRecallBackground, kRecallTitle, &recallDotsElement, &recallDotsPanel}};
  for (auto& row : rows) {
    if (*row.element) continue;
    CImElement* element = nullptr;
    // A row whose background cannot be created or added is skipped without failing the set-up.
    if (CImElement::CreateFromRes(element, *env, row.background) != 0 || !element) continue;
    if (HoElement()->AddDescendent(element, kTopPriority, 0) != 0) {
      delete element;
      continue;
    }
    *row.element = element;
    element->SetGroup(group);
    zCUIPanel::CalcPanelPhDeltas(element, 0);
    CElement* title = nullptr;
    // A row without its title stops the set-up with that status, while its element stays in the
    // tree and in its field.
    long status = FindPart(element, row.title, title);
    if (status) return status;
    title->SetGroup(group);
    zCUIPanel* panel = new zCUIPanel(element, title);
    if (!panel) return kErrOutOfMemory;
    *row.panel = panel;
    // Setup sorts the activatable list after all panels are registered.
    AddToActivatable(panel);
    panel->SetIgnoreAsFront(1);
    element->SetPointerProcedure(zCUICanvas::KillerPointerProc);
  }
  return 0;
}

// Menus are built only for buttons that were found as images and only once; their texts come from
// the background's resource file.
void zCPSCanvas::SetupMenus(CElement* background) {
  CResourceEnv* env = ChildrenEnv(background);
  if (!env) return;
  struct {
    const char* text;
    CImElement* button;
    zCPopUpMenu2** menu;
    CCoElement::CCoElementHeartbeatProc beat;
  } menus[] = {{kFilterMenuText, filterTitle, &filterMenu, BackgroundDefaultHeartbeatFilter},
               {kGlobalMenuText, logo, &globalMenu, BackgroundDefaultHeartbeatGlobal}};
  for (auto& m : menus) {
    if (!m.button || *m.menu) continue;
    CIxText texts(*env, m.text, kIxNoIndex);
    if (!texts.IsValid()) continue;
    zCPopUpMenu2* menu = new zCPopUpMenu2;
    if (!menu) continue;
    if (menu->Setup(m.button, HoElement(), &texts, kMenuFlags) != 0 || !menu->Menu()) {
      delete menu;
      continue;
    }
    *m.menu = menu;
    if (CCoElement* container = menu->Menu()->Container()) container->SetHeartbeat(m.beat);
    menu->Menu()->SetUserData0(reinterpret_cast<intptr_t>(this));
  }
  if (filterMenu) {
    long mode = 0;
    CiRect window;
    long stored = 0;
    // The panel mode comes from the saved placement, else 0; the filter options take that mode
    // plus one, so mode 0 gives 1.
    if (zCPSCanvasPersist::RestorePlacement(canvasname, window, stored) == 0)
      mode = zCPSCanvasPersist::RestoredPanelMode(stored);
    SetGlobalPanelMode(mode);
    UpdateFilterOptions(mode + 1);
  }
  if (globalMenu) {
    UpdateGlobalOptions(1, 0);
    UpdateGlobalOptions(3, 0);
  }
}

// Built once and kept hidden until OpenAboutBox shows it.
void zCPSCanvas::SetupAboutBox(CResourceEnv* env) {
  if (aboutBox || !env) return;
  CImElement* box = nullptr;
  if (CImElement::CreateFromRes(box, *env, kAboutBoxName) != 0 || !box) return;
  if (HoElement()->AddDescendent(box, kAboutPriority, 0) != 0) {
    delete box;
    return;
  }
  box->Hide(0);
  aboutBox = box;
}

// The order matters: the parts and the title must be found before the dot rows share their group
// and the menus are attached to the title and logo buttons.
long zCPSCanvas::SetupBackground(CResourceEnv* env) {
  CElement* background = nullptr;
  long status = FindBackgroundParts(background);
  if (status) return status;
  background->DisableBlitter(0);
  background->SetPriority(1, 0);
  background->SetWanted(kWantsPointer, 1);
  background->SetPointerProcedure(zCUICanvas::KillerPointerProc);
  char group[32];
  // The group name is copied into a 32-byte buffer, cut short if longer and always terminated.
  std::strncpy(group, background->Group(), sizeof group - 1);
  group[sizeof group - 1] = 0;

  CElement* title = nullptr;
  status = FindPart(background, kFilterTitleName, title);
  if (status) return status;
  filterTitle = AsImage(title);
  SetupTitle(env, background);
  GiveGroup(background, group);

  status = SetupDotRows(group);
  if (status) return status;
  SetupMenus(background);
  CResourceEnv* aboutEnv = ChildrenEnv(background);
  // The about box comes from the background's resource file when it has one, else from the given
  // file.
  SetupAboutBox(aboutEnv ? aboutEnv : env);
  return 0;
}

long zCPSCanvas::Setup(CResourceEnv* env) {
  // A failure here is ignored; Setup goes on and returns 0 in every case.
  SetupBackground(env);
  helpPath[0] = 0;
  zCIxEntry::Read(env, kHelpPathText, 0, helpPath, sizeof helpPath);
  // The default panel states are used only when no last states were stored, not on other failures.
  if (RestoreLastPanelStates(0, 0) == kErrNotFound) RestoreDefPanelStates(0);
  SortActivatable(0);
  UpdateLayoutDots();
  UpdateGlobalRecallDots();
  PreFinalShowCanvas();
  CHoElement* root = HoElement();
  if (root) {
    root->Show(0);
    root->SetMustRender(1);
  }
  if (PoElement()) PoElement()->ResetPCache();
  if (CAppl* appl = CAppl::Appl()) appl->SetPointerReady();
  Invalidate(nullptr);
  ForceUpdate();
  // The undo step is pushed last, once every control and panel has its final state.
  PushUndo();
  return 0;
}

long zCPSCanvas::PreFinalShowCanvas() {
  CalcPreviewParms(1);
  return 0;
}

// The same first steps as the destructor; the fields are cleared, so calling this again deletes
// nothing twice.
long zCPSCanvas::DestroyElements() {
  delete filterMenu;
  filterMenu = nullptr;
  delete globalMenu;
  globalMenu = nullptr;
  TerminatePreview();
  return 0;
}

// Each panel's controls are refreshed and its container invalidated for rendering; the argument is
// not used.
long zCPSCanvas::UpdateAllControls(unsigned char) {
  for (unsigned long i = 0; i < PanelCount(); ++i) {
    zCUIPanel* panel = Panel(i);
    if (!panel) continue;
    panel->UpdateAllControls(0);
    if (panel->Container()) RenderInvalidate(panel->Container());
  }
  return 0;
}

// Each panel is placed again at its own current location.
long zCPSCanvas::RepositionPanels() {
  for (unsigned long i = 0; i < PanelCount(); ++i)
    if (zCUIPanel* panel = Panel(i)) panel->SetPanelLocation(panel->PanelLocation(), 0);
  return 0;
}

// --- About box, help document and web address -------------------------------------------------

long zCPSCanvas::OpenAboutBox() {
  // Shows the box and waits for a click; without an application object it is shown and hidden at
  // once.
  if (!aboutBox) return 0;
  aboutBox->Show(1);
  if (CAppl* appl = CAppl::Appl()) appl->WaitClick(1, 1, 1);
  aboutBox->Hide(1);
  return 0;
}

long zCPSCanvas::OpenWebBrowser() {
  // The busy pointer lasts for the whole call and goes when busy leaves scope.
  zCBusyPointer busy;
  return zCPSShellLinks::OpenWebBrowser();
}

long zCPSCanvas::OpenHelpDocument() {
  zCBusyPointer busy;
  return zCPSShellLinks::OpenHelpDocument(helpPath);
}

// --- Canvas persistence -----------------------------------------------------------------------

long zCPSCanvas::SaveCanvasPersistant() {
  return zCPSCanvasPersist::Save(canvasname, Destination(), PanelMode(), options);
}

long zCPSCanvas::RestoreCanvasPersistant() {
  // The options are restored before the placement, and a failure to restore the placement is
  // returned even after the options were applied.
  if (zCPSCanvasPersist::RestoreOptions(options) == 0 && options.bytes[zCPSCanvasPersist::kCoverShown]) {
    if (CAppl* appl = CAppl::Appl()) appl->ShowCover();
  }
  CiRect window;
  long mode = 0;
  long status = zCPSCanvasPersist::RestorePlacement(canvasname, window, mode);
  if (status) return status;
  const CiRect clipped = zCPSCanvasPersist::ClipToWorkArea(window, WorkArea());
  // A record wholly off the work area would leave no window to use.
  if (clipped.bottom > clipped.top && clipped.right > clipped.left) PlaceWindow(*this, clipped);
  return 0;
}

// --- Memory-dot file --------------------------------------------------------------------------

CResourceEnv* zCPSCanvas::MemDotResEnv() {
  // The file is opened once and cached; after a failure nothing is cached, so the next call tries
  // again.
  if (memdotEnv) return memdotEnv;
  // "|vexaos|data|memdots.dat": the shared data folder's file.
  CResourceEnv* env = nullptr;
  if (zCResEnvUtils::CreateData(env, const_cast<char*>(kMemdotsFile), CFile::kPermRead) != 0 || !env) {
    delete env;
    return nullptr;
  }
  memdotEnv = env;
  return memdotEnv;
}
