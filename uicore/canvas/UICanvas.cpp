/*
 * Implements the UI library's canvas. The constructor swaps the host canvas's root for a
 * zCUIHoElement, moves the heartbeat subscription to HBProc and registers UICoreEntryProc with the
 * UI message system, tagging the entry with the canvas's serial. Messages reach Dispatch, which
 * hands them to the embedded canvas when one is set. OK and Cancel hide the canvas at once and
 * destroy its tree later from the application's queue, where the serial tells whether the canvas
 * still lives. Input and heartbeats stop while the application's modality differs from the one
 * recorded.
 */
#include "uicore/canvas/UICanvas.h"

#include "uicore/canvas/UIHoElement.h"
#include "uicore/input/UIInput.h"

#include <cstring>

#include "core/application/Appl.h"
#include "core/application/ReceiverData.h"
#include "core/application/Timer.h"
#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/status/CorvixSys.h"
#include "elements/element/ElSystem.h"

const char zCUICanvas::basecanvasname[] = "zCUICanvas";
const char zCUICanvas::okname[] = "OK";
const char zCUICanvas::cancelname[] = "Cancel";
const char zCUICanvas::defaultpers[] = "defaults.dat";
// Indexed by the edge number that DragSizeWindow receives: the four corners first, then the four
// sides.
const char* const zCUICanvas::dragnames[kEdgeCount] = {
    "dragwindow topleft", "dragwindow topright", "dragwindow bottomleft", "dragwindow bottomright",
    "dragwindow top",     "dragwindow left",     "dragwindow bottom",     "dragwindow right"};
// Shared by every canvas: the element of the last press and its tick, read by IsItemDoubleClicked.
CElement* zCUICanvas::lasthit = nullptr;
unsigned long zCUICanvas::lasthitticks = 0;
CElement* zCUICanvas::lasthilited = nullptr;
CElement* zCUICanvas::lastpointed = nullptr;
unsigned long zCUICanvas::canvasSerial = 0;

zCUICanvas::zCUICanvas(zCUIMsgSys* sys, EStyle style)
    : CHoCanvas(CiRect(0, 0, 0, 0), nullptr, 0, style, nullptr, kDefaultPriority),
      registered(0),
      uiMsgSys(nullptr),
      modality(0),
      spaceDrag(0),
      tile(nullptr),
      embedded(nullptr),
      host(nullptr),
      panels(CDynParms(0, 32)),
      panelMode(1),
      serial(++canvasSerial) {
  // With an unusable host canvas or a null system the canvas stays unregistered, so IsValid
  // answers 0 and the destructor removes nothing.
  if (!CHoCanvas::IsValid() || !sys) return;
  uiMsgSys = sys;
  // ModalCheck compares against this snapshot, so any later change of the application's modality
  // blocks this canvas.
  modality = CurModality();
  if (!InstallUIRoot()) return;
  // The canvas's own heartbeat replaces the host canvas's subscription (it gates and fades first).
  CAppl* appl = CAppl::Appl();
  if (appl) {
    appl->RemoveFromHCF(reinterpret_cast<intptr_t>(this));
    if (!appl->SubscribeToHCF(reinterpret_cast<intptr_t>(this), HBProc)) return;
  }
  // Registration comes last, so registered is 1 only when the root, the heartbeat and the message
  // entry were all set up.
  if (!sys->Add(reinterpret_cast<intptr_t>(this), UICoreEntryProc)) return;
  CCFEntry* entry = sys->IdToEntry(reinterpret_cast<intptr_t>(this));
  if (entry) entry->Data().SetData0((intptr_t)serial);
  registered = 1;
}

// The new root copies the old root's location, options, positioning, scaling and visibility, so
// the canvas looks unchanged; a root that fails to build is deleted and the old one stays.
unsigned char zCUICanvas::InstallUIRoot() {
  CHoElement* old = HoElement();
  CElemCreate create(old->Location(), 0, 1, 0, DefaultRootName());
  zCUIHoElement* root = new zCUIHoElement(this, create);
  if (!root || !root->IsValid()) {
    delete root;
    return 0;
  }
  root->SetOptions(old->Options(), 0);
  root->SetPositioning(old->Positioning(), 0);
  root->SetScaling(old->Scaling(), 0);
  if (old->CElement::Visible()) root->Show(0);
  ReplaceRoot(root);
  return 1;
}

zCUICanvas::~zCUICanvas() {
  // The entry is removed only if this canvas registered it and the current message system is still
  // the one it registered with. The tile is owned; the panels are not.
  if (registered && uiMsgSys && uiMsgSys == zCUIMsgSys::MsgSys()) uiMsgSys->Remove(reinterpret_cast<intptr_t>(this));
  registered = 0;
  delete tile;
  tile = nullptr;
}

unsigned long zCUICanvas::CurModality() { return CAppl::Appl() ? CAppl::Appl()->Modality() : 0; }

zCUIHoElement* zCUICanvas::UIHoElement() const {
  const zCUICanvas* outer = this;
  // Walks at most 64 hosts, so a cycle of hosts cannot loop forever; the cast answers null when
  // the outermost root is not a zCUIHoElement.
  for (unsigned long guard = 0; outer->host && guard < 64; ++guard) outer = outer->host;
  return dynamic_cast<zCUIHoElement*>(outer->HoElement());
}

unsigned char zCUICanvas::ModalCheck() const { return CurModality() != modality; }

void zCUICanvas::BeginModal() {
  if (CAppl::Appl()) CAppl::Appl()->BeginModality();
  // Taken after the modality begins, so this canvas passes ModalCheck while the others fail it.
  modality = CurModality();
}

void zCUICanvas::EndModal() {
  if (CAppl::Appl()) CAppl::Appl()->EndModality();
  modality = CurModality();
  lasthilited = nullptr;
}

// --- Messages ---------------------------------------------------------------------------------

long zCUICanvas::UICoreEntryProc(intptr_t canvas, zCUIMsg* msg, CCFEntryData*) {
  return reinterpret_cast<zCUICanvas*>(canvas)->Dispatch(msg);
}

long zCUICanvas::PostSelected(CElement* el) {
  zCUIMsgSys* sys = zCUIMsgSys::MsgSys();
  if (!sys) return 0;
  zCUIMsg msg(zCUIMsg::kSelected, el, zCUIMsg::kToEveryCanvas);
  return sys->PostMsg(msg);
}

long zCUICanvas::Dispatch(zCUIMsg* msg) {
  if (!msg || !Visible()) return 0;
  zCUICanvas* target = embedded ? embedded : this;
  if (!msg->GroupEqual(target->CanvasName())) return 0;
  long answer = 0;
  switch (msg->MsgType()) {
    case zCUIMsg::kSelected: answer = target->DispatchSelected(msg, 1); break;
    case zCUIMsg::kBeginTrack: answer = target->DispatchBeginTrack(msg, 1); break;
    case zCUIMsg::kTracking: answer = target->DispatchTracking(msg, 1); break;
    case zCUIMsg::kEndTrack: answer = target->DispatchEndTrack(msg, 1); break;
    case zCUIMsg::kSetActiveItem: answer = target->DispatchSetActiveItem(msg, 1); break;
    default: break;
  }
  // A zero answer, OK and Cancel included, falls through to the root's custom procedure when the
  // root wants one.
  if (answer) return answer;
  CHoElement* root = target->HoElement();
  if (!root || !root->Wanted(kWantsCustom)) return 0;
  CElement* custom = nullptr;
  return root->Custom(custom, msg->XY0(), *msg);
}

long zCUICanvas::DispatchSelected(zCUIMsg* msg, unsigned char gate) {
  if (!gate) return 0;
  if (msg->NameEqual(okname) || msg->NameEqual(cancelname)) {
    CloseTree();
    return 0;
  }
  // A drag name's index is the edge: "dragwindow bottom", index 6, becomes DragSizeWindow(6, XY0).
  for (unsigned long edge = 0; edge < kEdgeCount; ++edge)
    if (msg->NameEqual(dragnames[edge])) return DragSizeWindow((long)edge, msg->XY0());
  return 0;
}

void zCUICanvas::CloseTree() {
  Hide();
  if (HoElement()) HoElement()->Hide(0);
  CAppl* appl = CAppl::Appl();
  CCFEntryParms parms(0, 0, reinterpret_cast<intptr_t>(this), (intptr_t)serial, 0, 0);
  // With no application, or when posting fails (nonzero), the tree is torn down at once; otherwise
  // the pointer and serial travel with the request.
  if (!appl || appl->PostToASQ(TearDownQueueProc, parms)) TearDownNow();
}

unsigned char zCUICanvas::IsLiveCanvas(const zCUICanvas* canvas, unsigned long serial) {
  zCUIMsgSys* sys = zCUIMsgSys::MsgSys();
  CCFEntry* entry = sys ? sys->IdToEntry(reinterpret_cast<intptr_t>(canvas)) : nullptr;
  // Once the destructor has removed the entry, or a new canvas at the same address carries another
  // serial, the check fails and a stale request does nothing.
  return entry && (unsigned long)entry->Data().Data0() == serial;
}

long zCUICanvas::TearDownQueueProc(CCFEntryParms& parms) {
  zCUICanvas* canvas = reinterpret_cast<zCUICanvas*>(parms.Par0());
  if (IsLiveCanvas(canvas, (unsigned long)parms.Par1())) canvas->TearDownNow();
  return 0;
}

// Only the descendants go; the canvas and its root element stay.
void zCUICanvas::TearDownNow() {
  // Destroying the elements clears the statics that name them (the library's element watch).
  if (HoElement()) HoElement()->DestroyDescendents();
}

// --- Input ------------------------------------------------------------------------------------

unsigned char zCUICanvas::Visible() const { return host ? host->Visible() : CHoCanvas::Visible(); }

long zCUICanvas::HandleButtonDown(CPlatformData* event) {
  // An embedded canvas takes the whole press. Under another modality the press is consumed with a
  // beep; otherwise panel activation, the host canvas and window dragging are tried in turn until
  // one answers nonzero.
  if (embedded) return embedded->HandleButtonDown(event);
  if (ModalCheck()) {
    CorvixBeep_();
    return kErrHandled;
  }
  long answer = ActivateItems(event);
  if (!answer) answer = CHoCanvas::HandleButtonDown(event);
  if (!answer && DragWindowTest()) answer = DragWindow(event);
  return answer;
}

long zCUICanvas::HandleKeyDown(CPlatformData* event) {
  // Keys are merely declined (0) when hidden or under another modality, without the beep a press
  // gets.
  if (!Visible() || ModalCheck()) return 0;
  return CHoCanvas::HandleKeyDown(event);
}

void zCUICanvas::ForceUpdate() {
  if (Visible() && DestWindow()) UpdateWindow(DestWindow());
}

long zCUICanvas::HBProc(intptr_t canvas, const CCFEntryParms*, CCFEntryData*) {
  return reinterpret_cast<zCUICanvas*>(canvas)->Heartbeat();
}

long zCUICanvas::Heartbeat() {
  CHoElement* root = HoElement();
  // Each gate answers 0, as does every completed beat; only the side effects matter.
  if (!Visible() || ModalCheck() || !root || !root->Wanted(kWantsHeartbeat)) return 0;
  if (!root->Visible() && !root->InvisibleBeats()) return 0;
  // Panels fade only on the beats that the heartbeat interval lets through.
  if (!BeatDue()) return 0;
  BeatRoot();
  if (panelMode == 0) FadePanels();
  return 0;
}

// --- Double clicks ----------------------------------------------------------------------------

unsigned long zCUICanvas::DoubleClickTicks() { return (unsigned long)GetDoubleClickTime() * 3 / 50; }

// With a double-click time of 500 ms the limit is 500 * 3 / 50 = 30 ticks; a second press on the
// same element within them answers 1 and clears the record, so a third press starts a new pair.
// The unsigned difference stays right across a tick wrap.
unsigned char zCUICanvas::IsItemDoubleClicked(CElement* el) {
  unsigned long now = zCUIInput::Ticks();
  if (el && el == lasthit && now - lasthitticks < DoubleClickTicks()) {
    lasthit = nullptr;
    lasthitticks = 0;
    return 1;
  }
  lasthit = el;
  lasthitticks = now;
  return 0;
}

// Waits up to the double-click time for a release and then a new press, answering 0 once the
// pointer leaves el. The release is only peeked, so it stays queued, while the second press is
// removed and answers whether it fell inside el.
unsigned char zCUICanvas::DoubleClickCheck(CElement* el) {
  if (!el || !CAppl::Appl()) return 0;
  const unsigned long limit = DoubleClickTicks();
  const unsigned long start = zCUIInput::Ticks();
  unsigned char released = 0;
  while (zCUIInput::Ticks() - start < limit) {
    C2iVector p = el->CorvixDesktopToLocal(zCUIInput::PointerLoc());
    if (!el->LocalLocation().InOpenR(p)) return 0;
    MSG m;
    if (!released) {
      released = PeekMessageA(&m, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE) != 0;
      continue;
    }
    if (PeekMessageA(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) {
      // The press's position, sign-extended, in client coordinates, compared in the same system.
      POINT at = {(short)LOWORD(m.lParam), (short)HIWORD(m.lParam)};
      ClientToScreen(m.hwnd, &at);
      return el->LocalLocation().InOpenR(el->CorvixDesktopToLocal(C2iVector(at.x, at.y)));
    }
  }
  return 0;
}

// --- Finding elements -------------------------------------------------------------------------

namespace {

// Direct children are matched by name first (a zero status with an element is a hit), so one of
// them wins over a deeper namesake; only then does the search go depth-first through each child in
// index order.
CElement* FindDeep(CElement* parent, const char* name) {
  CElSystem* children = parent ? parent->Descendency() : nullptr;
  if (!children || !name) return nullptr;
  CElement* found = nullptr;
  if (!children->FindByName(name, found, 0) && found) return found;
  for (unsigned long i = 0; i < children->Used(); ++i) {
    CElement* child = nullptr;
    if (children->Element(i, child) || !child) continue;
    if ((found = FindDeep(child, name)) != nullptr) return found;
  }
  return nullptr;
}

}  // namespace

// All three procedures are set, so a null one clears what the element had; a missing element
// answers kErrNotFound with found null.
long zCUICanvas::FindGetDescElementProcs(CElement* parent, const char* name, CElement*& found,
                                         ElementButtonProc button, ElementHeartbeatProc beat, ElementKeyProc key) {
  found = FindDeep(parent, name);
  if (!found) return kErrNotFound;
  found->SetButtonProcedure(button);
  found->SetHeartbeatProcedure(beat);
  found->SetKeyProcedure(key);
  return 0;
}

long zCUICanvas::FindSetDescElementProcs(CElement* parent, const char* name, ElementButtonProc button,
                                         ElementHeartbeatProc beat, ElementKeyProc key) {
  CElement* found = nullptr;
  return FindGetDescElementProcs(parent, name, found, button, beat, key);
}

long zCUICanvas::FindGetElementProcs(const char* name, CElement*& found, ElementButtonProc button,
                                     ElementHeartbeatProc beat, ElementKeyProc key) {
  return FindGetDescElementProcs(HoElement(), name, found, button, beat, key);
}

long zCUICanvas::FindSetElementProcs(const char* name, ElementButtonProc button, ElementHeartbeatProc beat,
                                     ElementKeyProc key) {
  return FindSetDescElementProcs(HoElement(), name, button, beat, key);
}
