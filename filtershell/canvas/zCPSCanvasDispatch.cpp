// zCPSCanvas: UI message dispatch, the two option menus, keys and the clipboard.
#include <windows.h>

#include "components/zPlatformUtils/Clipboard.h"
#include "core/application/Appl.h"
#include "core/application/ReceiverData.h"
#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/HoElement.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/ImageElement.h"
#include "filtershell/system/zCBusyPointer.h"
#include "filtershell/canvas/zCPSCanvas.h"
#include "filtershell/canvas/zCPSCanvasKeys.h"
#include "uicore/menus/PopUpMenu.h"
#include "uicore/menus/PopUpMenu2.h"
#include "uicore/panels/UIPanel.h"

namespace {

// Routes the canvas's UI messages, keys, option menus and clipboard copies to the rest of the
// canvas. DispatchSelected checks the memory dots first, then the preview panel, then named
// background elements, and sends OK or Cancel through EndDialog, which saves the placement and the
// last preset, destroys the elements, lets the base canvas hide the window and, on OK, asks the
// message target to apply the effect. Opening the title or logo menu sets its open look and user
// word 3. DispatchEndTrack applies the chosen entry and restores the rest look, and the two
// background heartbeats restore it when the menu closes without an end track. HandleKeyDown lets
// the base canvas try first, then maps the key through zCPSCanvasKeys::Decide to one action.
const char kPreviewClass[] = "pspreview";
const char kFavoritesName[] = "favorites";
const char kWebLinkName[] = "web link";
const char kZcLogoName[] = "zc logo";
const char kFilterTitleName[] = "filter name";
const char kLogoName[] = "qel logo";
const char kJoxContainer[] = "jox cont";
const char* const kJoxImages[] = {"jox im 2", "jox im 4"};
const unsigned long kMaxPaintMessages = 256;
// The value kept in user word 3 while a menu is open; the heartbeats compare against it to find a
// menu that closed without an end track.
const long kMenuOpen = 1;

// The title's rest and open look, and the logo's frame; user word 3 says whether the menu is open.
void TitleLook(CImElement* title, unsigned char open) {
  if (!title) return;
  title->SetImOpacity(open ? 1.0f : zCPSCanvas::kTitleRestOpacity, 1);
  title->SetUserData3(open ? kMenuOpen : 0);
}

void LogoLook(CImElement* logo, unsigned char open) {
  if (!logo) return;
  // Frame 1 of the logo's image is the open look and frame 0 is the rest look.
  logo->SetImage(open ? 1ul : 0ul, 0, 0, 0, 1);
  logo->SetUserData3(open ? kMenuOpen : 0);
}

// The live canvas of a menu's background container, through the menu's owner word.
zCPSCanvas* MenuOwner(CCoElement* container, CPopUpMenu*& menu, long& status) {
  // The container's user word 3 holds its menu, and the menu's user word 0 holds its canvas; a
  // missing link gives a distinct status and no canvas.
  menu = container ? reinterpret_cast<CPopUpMenu*>(container->UserData3()) : nullptr;
  if (!menu) {
    status = kErrOutOfMemory;  // a background without its menu
    return nullptr;
  }
  // The menu's own default background heartbeat runs before the canvas looks at the menu's state.
  CPopUpMenu::BackgroundDefaultHearbeatCbk(container, C2iVector(0, 0));
  zCPSCanvas* canvas = reinterpret_cast<zCPSCanvas*>(menu->UserData0());
  status = canvas ? 0L : (long)kErrInvalidParameter;  // a menu without its owner
  return canvas;
}

}  // namespace

// --- Dispatch ---------------------------------------------------------------------------------

long zCPSCanvas::PostPresetManagerMessage() {
  // The message goes to every canvas, and the answer is handled even when there is no message
  // system to post it.
  zCUIMsg msg(zCUIMsg::kSelected, zCPSPresets::managerName, "", canvasname, zCUIMsg::kToEveryCanvas);
  if (UIMsgSys()) UIMsgSys()->PostMsg(msg);
  return kErrHandled;
}

long zCPSCanvas::PresetManagerMessage(zCUIMsg* msg) {
  // A message of the canvas class is the manager's report; Par0 of 0 is passed on as "nothing
  // applied". Any other message engages the manager.
  if (msg->ClassEqual(canvasname)) {
    // The manager's report: Par0 says whether a preset was applied.
    PostApplyPreset(msg->Par0() == 0, 1);
    return kErrHandled;
  }
  return EngagePresetManager();
}

long zCPSCanvas::ToggleJoxContainer() {
  // The jox container is looked for under the OK button's parent, so a canvas without an OK
  // element ignores the click.
  CElement* background = okElement ? okElement->Parent() : nullptr;
  CElement* container = nullptr;
  if (!background || background->FindByPathName(kJoxContainer, container) != 0 || !container) return kErrHandled;
  // The flag is static, so the flip runs once per process and is cleared even when neither image
  // is found.
  if (joxFlipPending) {
    for (const char* name : kJoxImages) {
      CElement* found = nullptr;
      CImElement* image = container->FindByPathName(name, found) == 0 && found && found->Identity() == 'imel'
                              ? static_cast<CImElement*>(found)
                              : nullptr;
      // Only image elements ('imel') that hold an image are flipped.
      if (image && image->Image()) image->Image()->FlipH(0);
    }
    joxFlipPending = 0;
  }
  if (container->Visible())
    container->Hide(1);
  else
    container->Show(1);
  return kErrHandled;
}

long zCPSCanvas::OpenFilterMenu() {
  if (!filterMenu) return kErrHandled;
  // The open look is set before the menu runs; the rest look comes back in DispatchEndTrack or in
  // the background heartbeat.
  TitleLook(filterTitle, 1);
  filterMenu->HandleMenu();
  return kErrHandled;
}

long zCPSCanvas::OpenGlobalMenu() {
  if (!globalMenu) return kErrHandled;
  LogoLook(logo, 1);
  globalMenu->HandleMenu();
  return kErrHandled;
}

void zCPSCanvas::DispatchPendingPaints() {
  // Bounded: a window of the thread that never validates would keep the queue full.
  MSG message;
  // Each WM_PAINT is taken off the queue and dispatched, so the hidden window and the canvases
  // below it repaint before the effect is applied.
  for (unsigned long n = 0; n < kMaxPaintMessages && PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++n)
    DispatchMessageA(&message);
}

long zCPSCanvas::EndDialog(zCUIMsg* msg, unsigned char ok) {
  // The placement and the last preset are saved while the elements still exist; DestroyElements
  // follows.
  SaveCanvasPersistant();
  if (!noLastPreset) DefLoadSavePreset(effect, resEnv, 0);
  if (CAppl* appl = CAppl::Appl()) {
    appl->SetAutoMenuBar(0);
    appl->HideCover();
  }
  DestroyElements();
  // Hides the window and the tree; the tree goes once the raising procedure has returned.
  long answer = zCUICanvas::DispatchSelected(msg, 1);
  DispatchPendingPaints();
  // Only OK with a message target applies the effect, and that target's answer replaces the base
  // canvas's answer.
  if (ok && msgTarget) {
    zCCompMsg apply(kMsgSetAttribute, kFilterSysClass, kFilterSysClass, 0, kFilterSysClass);
    answer = msgTarget->MessageProc(apply);
    DispatchPendingPaints();
  }
  return answer;
}

long zCPSCanvas::DispatchSelected(zCUIMsg* msg, unsigned char gate) {
  // A closed gate or a null message leaves the message unhandled (0).
  if (!gate || !msg) return 0;
  // OK and Cancel are read first but acted on only after every other name has been checked.
  const unsigned char ok = msg->NameEqual(OKName());
  const unsigned char cancel = msg->NameEqual(CancelName());
  // Memory dot clicks take precedence over all other names.
  if (CheckMemdots(msg) == kErrHandled) return kErrHandled;
  if (msg->ClassEqual(kPreviewClass)) {
    PreviewProcessMessage(msg);
    return kErrHandled;
  }
  if (msg->NameEqual(kFavoritesName)) return PostPresetManagerMessage();
  if (msg->NameEqual(kWebLinkName)) {
    OpenWebBrowser();
    return kErrHandled;
  }
  if (msg->NameEqual(kZcLogoName)) {
    CAppl* appl = CAppl::Appl();
    // With the option key down the logo toggles the jox container; otherwise it opens the help
    // document.
    if (appl && appl->OptionDown()) return ToggleJoxContainer();
    OpenHelpDocument();
    return kErrHandled;
  }
  if (msg->NameEqual(kFilterTitleName)) return OpenFilterMenu();
  if (msg->NameEqual(kLogoName)) return OpenGlobalMenu();
  if (msg->NameEqual(zCPSPresets::managerName)) return PresetManagerMessage(msg);
  // Names the canvas does not know go to the base canvas; only OK and Cancel reach EndDialog.
  if (!ok && !cancel) return zCUICanvas::DispatchSelected(msg, 1);
  return EndDialog(msg, ok);
}

long zCPSCanvas::DispatchBeginTrack(zCUIMsg* msg, unsigned char gate) {
  return gate ? zCUICanvas::DispatchBeginTrack(msg, 1) : 0;
}

long zCPSCanvas::DispatchTracking(zCUIMsg* msg, unsigned char gate) {
  return gate ? zCUICanvas::DispatchTracking(msg, 1) : 0;
}

long zCPSCanvas::DispatchSetActiveItem(zCUIMsg* msg, unsigned char gate) {
  return gate ? zCUICanvas::DispatchSetActiveItem(msg, 1) : 0;
}

long zCPSCanvas::DispatchEndTrack(zCUIMsg* msg, unsigned char gate) {
  if (!gate || !msg) return 0;
  if (msg->NameEqual(kFilterTitleName)) {
    // Par4 carries the chosen menu entry.
    UpdateFilterOptions((long)msg->Par4());
    TitleLook(filterTitle, 0);
    return kErrHandled;
  }
  if (msg->NameEqual(kLogoName)) {
    UpdateGlobalOptions((long)msg->Par4(), 1);
    LogoLook(logo, 0);
    return kErrHandled;
  }
  // The preview panel's options menu ends its track with the chosen entry.
  if (msg->ClassEqual(kPreviewClass)) {
    const long answer = PreviewProcessMessage(msg);
    // A nonzero answer from the panel ends the track; 0 lets the base canvas have it.
    if (answer) return answer;
  }
  return zCUICanvas::DispatchEndTrack(msg, 1);
}

// --- Menus ------------------------------------------------------------------------------------

long zCPSCanvas::UpdateFilterOptions(long entry) {
  const long mode = zCPSCanvasKeys::FilterOptionMode(entry);
  // A negative mode means the entry picks no panel mode; nothing changes and 0 is returned.
  if (mode < 0) return 0;
  SetGlobalPanelMode(mode);
  if (filterMenu)
    for (unsigned long e = 1; e <= 3; ++e) filterMenu->SetChecked(e, (long)e == entry);
  return kErrHandled;
}

void zCPSCanvas::ApplyButtonImages() {
  const unsigned long frame = zCPSCanvasPersist::ButtonImage(options);
  // All four buttons show the same frame; a button without an indexed image is skipped.
  for (CImElement* button : {okElement, cancelElement, favoritesElement, webLinkElement})
    if (button && button->IxImage()) button->SetImage(frame, 0, 0, 0, 1);
}

void zCPSCanvas::ApplyCover() {
  CAppl* appl = CAppl::Appl();
  if (!appl) return;
  if (options.bytes[zCPSCanvasPersist::kCoverShown])
    appl->ShowCover();
  else
    appl->HideCover();
}

long zCPSCanvas::UpdateGlobalOptions(long entry, unsigned char toggle) {
  // Entry 5 opens the about box and still answers 0; only entries 1 (cover) and 3 (button images)
  // are options.
  if (entry == 5) {
    OpenAboutBox();
    return 0;
  }
  if ((entry != 1 && entry != 3) || !globalMenu) return 0;
  unsigned char value = 0;
  // GlobalOption updates the options record and reports the entry's new value, which then sets the
  // check mark.
  const long answer = zCPSCanvasPersist::GlobalOption(options, entry, toggle, value);
  if (answer != kErrHandled) return answer;
  globalMenu->SetChecked((unsigned long)entry, value);
  if (entry == 1)
    ApplyCover();
  else
    ApplyButtonImages();
  return kErrHandled;
}

long zCPSCanvas::BackgroundDefaultHeartbeatFilter(CCoElement* container, const C2iVector&) {
  CPopUpMenu* menu = nullptr;
  long status = 0;
  zCPSCanvas* canvas = MenuOwner(container, menu, status);
  if (!canvas) return status;
  CImElement* title = canvas->FilterTitleEl();
  // A menu that is no longer visible while its title is still marked open was dismissed without an
  // end track, so the rest look is restored here.
  if (!menu->Visible() && title && title->UserData3() == kMenuOpen) TitleLook(title, 0);
  return 0;
}

long zCPSCanvas::BackgroundDefaultHeartbeatGlobal(CCoElement* container, const C2iVector&) {
  CPopUpMenu* menu = nullptr;
  long status = 0;
  zCPSCanvas* canvas = MenuOwner(container, menu, status);
  if (!canvas) return status;
  CImElement* logo = canvas->QelLogoEl();
  if (!menu->Visible() && logo && logo->UserData3() == kMenuOpen) LogoLook(logo, 0);
  return 0;
}

// --- Keys -------------------------------------------------------------------------------------

long zCPSCanvas::ResizeCanvas(long size) {
  // Without an application the desktop is an empty rectangle; an empty or inverted result leaves
  // the canvas as it is.
  const CiRect r = zCPSCanvasKeys::ResizeRect(size, CAppl::Appl() ? CAppl::Appl()->CorvixDesktop() : CiRect());
  if (r.bottom <= r.top || r.right <= r.left) return 0;
  CHoElement* root = HoElement();
  // The root lies in the canvas's own coordinates, from (0, 0).
  if (root) root->SetLocation(CiRect(0, 0, r.bottom - r.top, r.right - r.left), 0);
  SetLocation(r, 0, nullptr, C2Vector(1.0f, 1.0f), C2Vector(0.0f, 0.0f));  // exactly there, not centred
  RepositionPanels();
  if (root) root->Invalidated(0);
  return 0;
}

long zCPSCanvas::SetAllPanelStates(long state) {
  // The mode first: leaving mode 2 restores the panels' last states, which would undo the change.
  SetGlobalPanelMode(1);
  for (unsigned long i = 0; i < PanelCount(); ++i)
    if (zCUIPanel* panel = Panel(i)) panel->SetPanelExpandState((zCUIPanel::EExpandState)state, 0, 1);
  return 0;
}

long zCPSCanvas::BringLastPanelToFront() {
  // Panels are searched from the last one back; the first not marked to be ignored as front is
  // raised, and the global panel mode is applied again.
  for (unsigned long i = PanelCount(); i > 0; --i) {
    zCUIPanel* panel = Panel(i - 1);
    if (!panel || panel->IgnoreAsFront()) continue;
    BringToFront(panel, 1);
    HandleGlobalPanelMode();
    return kErrHandled;
  }
  return 0;
}

long zCPSCanvas::PanelKey(CPlatformData* pd) {
  // Only the first panel gets the key, and only its kErrHandled answer passes through.
  zCUIPanel* panel = Panel(0);
  if (!panel) return 0;
  return panel->HandleKeyDown(pd) == kErrHandled ? (long)kErrHandled : 0L;
}

long zCPSCanvas::HandleKeyDown(CPlatformData* pd) {
  // An invalid or hidden canvas takes no keys.
  if (!pd || !IsValid() || !Visible()) return 0;
  long answer = zCUICanvas::HandleKeyDown(pd);
  if (answer) return answer;
  // No command under a modal dialog above the canvas, nor in a canvas that is itself modal.
  if (ModalCheck() || Modality() != 0) return 0;
  zCPSCanvasKeys::SKey key;
  key.isCharacter = pd->IsCharMsg();
  // Character messages are decided by their character code, other key messages by their key code.
  key.code = key.isCharacter ? pd->CharCode() : pd->KeyCode();
  key.command = pd->CommandWasDown();
  key.shift = pd->ShiftWasDown();
  const zCPSCanvasKeys::SDecision decision = zCPSCanvasKeys::Decide(key);
  switch (decision.action) {
    case zCPSCanvasKeys::kUndo: {
      // The busy pointer lasts for the undo or redo call.
      zCBusyPointer busy;
      return PopUndo();
    }
    case zCPSCanvasKeys::kRedo: {
      zCBusyPointer busy;
      return PushRedo();
    }
    case zCPSCanvasKeys::kResize: return ResizeCanvas(decision.size);
    case zCPSCanvasKeys::kPanelsSmall: return SetAllPanelStates(zCUIPanel::kSmall);
    case zCPSCanvasKeys::kPanelsNormal: return SetAllPanelStates(zCUIPanel::kNormal);
    case zCPSCanvasKeys::kPanelsMinimum: return SetAllPanelStates(zCUIPanel::kMinimum);
    case zCPSCanvasKeys::kPresets: return PostPresetManagerMessage();
    case zCPSCanvasKeys::kBringToFront: return BringLastPanelToFront();
    case zCPSCanvasKeys::kPanelKey: return PanelKey(pd);
    case zCPSCanvasKeys::kCopyPreview:
      // The copy's result is dropped; the key counts as handled either way.
      CopyPreview(0);
      return kErrHandled;
    case zCPSCanvasKeys::kCopyCanvas:
      CopyPreview(1);
      return kErrHandled;
    case zCPSCanvasKeys::kHelp:
      OpenHelpDocument();
      return kErrHandled;
    default: return 0;
  }
}

// --- Clipboard --------------------------------------------------------------------------------

long zCPSCanvas::CopyPreview(unsigned char whole) {
  CImage* image = nullptr;
  if (whole) {
    CHoElement* root = HoElement();
    // The whole canvas is blitted from the root into a new image, then its origin and active area
    // are set to cover all of it, rows by width.
    if (!root || root->BlitImage(image) != 0 || !image) return kErrNotFound;
    image->SetLogicalOrigin(C2iVector(0, 0));
    image->SetActiveArea(CiRect(0, 0, (long)image->Rows(), (long)image->Width()));
  } else {
    // Without a preview panel nothing is placed.
    image = PreviewDestination();
    if (!image) return kErrNotFound;
  }
  CClipboard clipboard(DestWindow());
  // Answers 1 when the image was placed on the clipboard and 0 when it was not.
  return clipboard.PlaceCImageOnClipboard(image) ? 1 : 0;
}
