/*
 * Hosts two element trees on one canvas: root holds the content and pointerRoot holds the elements
 * drawn as the pointer. Platform events are stamped with the canvas through Message4 and handed to
 * the trees. Pointer moves pick the ready or busy pointer element and either re-render it or just
 * move it. Repaint clips to the canvas, refuses nesting through the rendering flag, and draws root
 * and then the pointer over it. A heartbeat subscription drives Beat, throttled by hbMinDelay,
 * while errors are throttled by errMinDelay. SetupFromRes reads a 'hoca' record after the base
 * canvas's own set-up.
 */
#include "elements/element/HoCanvas.h"

#include <cstring>
#include <initializer_list>

#include "core/application/Appl.h"
#include "core/application/Timer.h"
#include "core/application/canvas/CanvasRecord.h"
#include "core/imaging/Image.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElRegistry.h"

const char CHoCanvas::rootname[] = "$root element$";
const char CHoCanvas::prootname[] = "$root pointer$";

namespace {

// The turned words are root id, root layers, pointer id, pointer layers and flags, as SetupFromRes
// reads them; the names and pointer paths are text and are not turned.
const unsigned short kHocaWords[] = {24, 60, 64, 100, 232};
const CCanvasRecordForm kHocaForm = {CHoCanvas::kRecordSize, "hoca", kHocaWords, 5};
// Measured in the ticks that Now returns; used as the starting errMinDelay.
const unsigned long kErrorQuietTicks = 180;

// Reports only when an application exists and CorvixReportError_ accepts the status.
void Tell(long status) {
  CAppl* appl = CAppl::Appl();
  if (appl && CorvixReportError_(status)) appl->Tell(status);
}

// One element record named by a "hoca" record: its own fields, or the canvas resource's id or
// name ("same"), by name or by id.
struct CHocaRef {
  long id;
  char name[33];
  bool byName;
};

// The name is read from the 32 characters after the id field. With sameBit set, both id and name
// are replaced by the canvas resource's own, so the by-name choice then picks between the canvas's
// id and name.
CHocaRef HocaRef(CResourceEnv& env, const unsigned char* record, unsigned long flags, unsigned long byNameBit,
                 unsigned long sameBit, unsigned long idAt, long canvasId, const char* canvasName) {
  CHocaRef ref;
  ref.byName = (flags & byNameBit) != 0;
  ref.id = CorvixGet_<long>(record + idAt);
  CorvixRecordText_(record + idAt + 4, 32, ref.name);
  if (!(flags & sameBit)) return ref;
  const CRecordSelf self = CorvixRecordSelf_(env, kCHoCanvasResType, canvasId, canvasName);
  ref.id = self.id;
  std::memcpy(ref.name, self.name, sizeof ref.name);
  return ref;
}

}  // namespace

CHoCanvas::CHoCanvas(const CiRect& destination, const CElemCreate* create, unsigned char visible, EStyle style,
                     const CImVector* background, long priority)
    : CImCanvas(destination, 0, style, background, priority),
      root(nullptr),
      pointerRoot(nullptr),
      hbLastTime(0),
      hbMinDelay(0),
      errLastTime(0),
      errMinDelay(kErrorQuietTicks),
      readyPointer(nullptr),
      busyPointer(nullptr),
      currentPointer(nullptr),
      rendering(0),
      onHeartbeat(0) {
  // If the base canvas failed, both roots stay null and IsValid reports false.
  if (!CImCanvas::IsValid()) return;
  // Without a create block, the root spans (0, 0, Height, Width) of the destination.
  CElemCreate copy = create ? *create
                            : CElemCreate(CiRect(0, 0, destination.Height(), destination.Width()), 1, 1, 0);
  // Both trees start hidden and are shown only at the end, so nothing draws before options,
  // positioning and scaling are in.
  copy.SetVisible(0);
  copy.SetName(rootname);
  root = new CHoElement(this, copy);
  if (!root || !root->IsValid()) return;
  root->SetOptions(15, 1);
  root->SetPositioning(C2Vector(0.0f, 0.0f), 1);
  root->SetScaling(C2Vector(1.0f, 1.0f), 1);
  copy.SetName(prootname);
  pointerRoot = new CPoElement(this, copy);
  if (!pointerRoot || !pointerRoot->IsValid()) return;
  pointerRoot->SetOptions(15, 1);
  pointerRoot->SetPositioning(C2Vector(0.0f, 0.0f), 1);
  pointerRoot->SetScaling(C2Vector(1.0f, 1.0f), 1);
  CAppl* appl = CAppl::Appl();
  // IsValid needs this subscription, and the canvas itself is shown only once it exists.
  onHeartbeat = appl ? appl->SubscribeToHCF(reinterpret_cast<intptr_t>(this), Heartbeat) : 0;
  if (onHeartbeat && visible) Show(1);
  if (!create || create->Visible()) {
    root->Show(1);
    pointerRoot->Show(1);
  }
}

CHoCanvas::~CHoCanvas() {
  // Unsubscribing first keeps Heartbeat from reaching a canvas whose trees are being deleted.
  if (onHeartbeat && CAppl::Appl()) CAppl::Appl()->RemoveFromHCF(reinterpret_cast<intptr_t>(this));
  onHeartbeat = 0;
  // Cleared before pointerRoot goes, since pointers found by path live under it.
  currentPointer = nullptr;
  delete pointerRoot;
  pointerRoot = nullptr;
  delete root;
  root = nullptr;
}

unsigned char CHoCanvas::IsValid() const {
  return CImCanvas::IsValid() && onHeartbeat && root && root->IsValid() && pointerRoot && pointerRoot->IsValid();
}

unsigned long CHoCanvas::Now() const { return CorvixTicks_(); }

// Reads back the canvas that the Handle methods stored with SetMessage4; null for a null event.
CHoCanvas* CHoCanvas::GetHost(const CPlatformData* event) {
  return event ? reinterpret_cast<CHoCanvas*>(event->Message4()) : nullptr;
}

long CHoCanvas::SetCorvixPointerReady(CElement* element) {
  readyPointer = element;
  return 0;
}

long CHoCanvas::SetCorvixPointerBusy(CElement* element) {
  busyPointer = element;
  return 0;
}

// Resolved under pointerRoot; on failure the previous ready pointer stays.
long CHoCanvas::SetCorvixPointerReady(const char* path) {
  CElement* found = nullptr;
  long status = pointerRoot->FindByPathName(path, found);
  if (!status) readyPointer = found;
  return status;
}

long CHoCanvas::SetCorvixPointerBusy(const char* path) {
  CElement* found = nullptr;
  long status = pointerRoot->FindByPathName(path, found);
  if (!status) busyPointer = found;
  return status;
}

long CHoCanvas::Notification(CCFEntryParms&, CElement*) { return 0; }

long CHoCanvas::PaintBackground(CImage* image) { return CImCanvas::RasterizeOnto(image); }

// The old root is deleted; the canvas then owns the replacement.
void CHoCanvas::ReplaceRoot(CHoElement* replacement) {
  if (!replacement || replacement == root) return;
  delete root;
  root = replacement;
}

long CHoCanvas::Custom(CElement*& target, const C2iVector& point, CCFEntryParms& message) {
  return root->Custom(target, point, message);
}

C2iVector CHoCanvas::EventPoint(const CPlatformData* event) const { return CorvixDesktopToLocal(event->PointerLoc()); }

// --- events ---

long CHoCanvas::HandleButtonDown(CPlatformData* event) {
  // An error from the tree is reported, not returned; the result is kErrHandled only when some
  // element took the button.
  if (!onHeartbeat || !Visible() || !root->Wanted(kWantsButton) || !root->Visible()) return 0;
  event->SetMessage4(reinterpret_cast<char*>(this));
  CElement* target = nullptr;
  long status = root->Button(target, root->ParentToLocal(EventPoint(event)), *event);
  if (status) Tell(status);
  return target ? (long)kErrHandled : 0l;
}

long CHoCanvas::HandleKeyDown(CPlatformData* event) {
  if (!onHeartbeat || !Visible() || !root->Wanted(kWantsKey)) return 0;
  event->SetMessage4(reinterpret_cast<char*>(this));
  CElement* target = nullptr;
  long status = root->Key(target, *event);
  if (status) Tell(status);
  return target ? (long)kErrHandled : 0l;
}

long CHoCanvas::HandlePointer(CPlatformData* event) {
  CAppl* appl = CAppl::Appl();
  if (!onHeartbeat || !appl) return 0;
  // During a repaint the pointer is not moved; the system pointer is only kept masked if a drawn
  // pointer is showing.
  if (rendering) {
    if (currentPointer) {
      appl->MaskPointer();
      CAppl::SetPointerHandled(*event);
    }
    return 0;
  }
  const C2iVector point = EventPoint(event);
  // Only points strictly inside both the canvas and the pointer tree's physical location get a
  // drawn pointer.
  const CiRect zone = CiRect::Intersection(Local(), pointerRoot->PhLocation());
  CElement* newPointer = nullptr;
  if (Visible() && !appl->PointerHidden() && zone.InOpenR(point)) {
    event->SetMessage4(reinterpret_cast<char*>(this));
    // Both trees see the pointer event, root first.
    for (CHoElement* tree : {static_cast<CHoElement*>(root), static_cast<CHoElement*>(pointerRoot)}) {
      if (!tree->Wanted(kWantsPointer) || !tree->Visible()) continue;
      CElement* target = nullptr;
      long status = tree->Pointer(target, tree->ParentToLocal(point), *event);
      if (status) Tell(status);
    }
    newPointer = appl->PointerBusy() ? busyPointer : readyPointer;
    // If the application doesn't allow a drawn pointer, or an element marked the event handled,
    // the drawn pointer is removed.
    if (!appl->PointerCorvix(0xFFFFFFFFul) || CAppl::PointerHandled(*event)) newPointer = nullptr;
  }
  if (newPointer != currentPointer) PoRender(newPointer, point);
  else PoRerender(point);
  if (currentPointer) {
    appl->MaskPointer();
    CAppl::SetPointerHandled(*event);
  }
  return 0;
}

// Needs currentPointer to be non-null.
CiRect CHoCanvas::PointerArea() const { return currentPointer->Translate(currentPointer->LocalPhLocation(), nullptr); }

// Hides the old pointer and repaints where it was and where the new one lands. For example, old
// (0,0,16,16) and new (8,8,24,24) overlap, so a single repaint of (0,0,24,24) covers both;
// disjoint areas are repainted one by one.
long CHoCanvas::PoRender(CElement* pointer, const C2iVector& point) {
  CiRect old(0, 0, 0, 0);
  if (currentPointer) {
    old = PointerArea();
    currentPointer->Hide(0);
  }
  currentPointer = pointer;
  pointerRoot->SetMustRender(1);
  if (!pointer) {
    Repaint(&old);
    return 0;
  }
  pointer->Hide(0);
  // Moves the pointer so that its translated origin falls on the event point.
  pointer->OffsetLocation(point - pointer->Translate(C2iVector(0, 0), nullptr), 0);
  const CiRect now = PointerArea();
  pointer->Show(0);
  if (CiRect::Intersection(old, now).NotEmpty()) {
    const CiRect both = CiRect::Union(old, now);
    Repaint(&both);
  } else {
    Repaint(&old);
    Repaint(&now);
  }
  return 0;
}

long CHoCanvas::PoRerender(const C2iVector& point) {
  if (!currentPointer) return 0;
  return currentPointer->OffsetLocation(point - currentPointer->Translate(C2iVector(0, 0), nullptr), 1);
}

// --- repaints ---

void CHoCanvas::TellThrottled(long told) {
  // Unsigned subtraction keeps this right across tick wrap. errLastTime moves even when silent, so
  // errors at 100 and then 250 are both quiet (100 and 150 ticks apart, under 180).
  const unsigned long now = Now();
  if (now - errLastTime >= errMinDelay) Tell(told);
  errLastTime = now;
}

// Always returns 1; nothing happens while hidden, for an empty clip or inside another repaint.
unsigned char CHoCanvas::Repaint(const CiRect* area) {
  if (!Visible()) return 1;
  const CiRect clip = area ? CiRect::Intersection(*area, Local()) : Local();
  if (clip.Empty()) return 1;
  if (rendering) {
    Tell(kErrInvalidNesting);
    return 1;
  }
  rendering = 1;
  long status = RepaintDriver(clip);
  rendering = 0;
  if (status && CorvixReportError_(status))
    TellThrottled(status == kErrOutOfMemory ? kErrCanvasUpdateMemory : kErrCanvasUpdate);
  return 1;
}

// With no pointer over the area, root renders and blits to the window. Otherwise root is drawn
// directly and the pointer tree is drawn over the part of the area that the pointer covers, placed
// at the pointer's top-left.
long CHoCanvas::RepaintDriver(const CiRect& area) {
  root->ResetRenderingList();
  root->ResetBlittingList();
  pointerRoot->ResetRenderingList();
  pointerRoot->ResetBlittingList();
  if (!currentPointer || CiRect::Intersection(PointerArea(), area).Empty()) {
    long status = root->RenderArea(area, root->MustRender());
    return status ? status : root->RenderBlitEntries(nullptr);
  }
  const unsigned char refresh = root->MustRender();
  long status = root->RenderSetup(area);
  if (!status) status = root->RenderDirect(area, root->RenderingList().Count(), refresh);
  if (status) return status;
  root->SetMustRender(0);
  const CiRect pointer = PointerArea();
  return pointerRoot->RenderPointer(CiRect::Intersection(area, pointer), pointer.TopLeft());
}

long CHoCanvas::RepaintNoPointer(const CiRect& area) {
  const unsigned char refresh = root->MustRender();
  long status = root->RenderSetup(area);
  if (!status) status = root->RenderDirect(area, root->RenderingList().Count(), refresh);
  if (status) return status;
  root->SetMustRender(0);
  return root->RenderBlitEntries(nullptr);
}

unsigned char CHoCanvas::Resize(const C2iVector& size, unsigned char repaint) {
  // After the base resize, both roots are re-placed and marked to render everything again.
  if (!CImCanvas::Resize(size, repaint)) return 0;
  long status = root->SetLocation(0);
  if (!status) status = pointerRoot->SetLocation(0);
  if (status) {
    Tell(status);
    return 0;
  }
  root->SetMustRender(1);
  pointerRoot->SetMustRender(1);
  return 1;
}

long CHoCanvas::RasterizeOnto(CImage* target) {
  const CiRect area = CiRect::Intersection(target->LogicalActiveArea(), Local());
  if (area.Empty()) return 0;
  CElImageState state(target);
  // Drawing is limited to the part of the target that the canvas covers.
  target->SetActiveArea(target->LogicalToActive(area));
  // A blit list left from a window repaint must not reach the target.
  root->ResetBlittingList();
  const unsigned char refresh = root->MustRender();
  long status = root->RenderSetup(area);
  if (!status) status = root->RenderDirect(area, root->RenderingList().Count(), refresh);
  if (status) return status;
  root->SetMustRender(0);
  return root->RenderBlitEntries(target);
}

// --- heartbeat ---

unsigned char CHoCanvas::BeatDue() {
  // A zero hbMinDelay lets every heartbeat through.
  const unsigned long now = Now();
  if (now - hbLastTime < hbMinDelay) return 0;
  hbLastTime = now;
  return 1;
}

// canvas is the pointer that the constructor registered; only messages whose Value is 0 beat.
long CHoCanvas::Heartbeat(intptr_t canvas, const CCFEntryParms* message, CCFEntryData*) {
  if (!message || message->Value() != 0) return 0;
  return reinterpret_cast<CHoCanvas*>(canvas)->Beat();
}

long CHoCanvas::Beat() {
  // A hidden root still beats when it asks for invisible beats.
  if (!root->Wanted(kWantsHeartbeat) || !(root->Visible() || root->InvisibleBeats())) return 0;
  if (!BeatDue()) return 0;
  return BeatRoot();
}

// Always returns 0; heartbeat errors go through the same throttle as repaint errors.
long CHoCanvas::BeatRoot() {
  CAppl* appl = CAppl::Appl();
  const C2iVector point = root->ParentToLocal(CorvixDesktopToLocal(appl ? appl->PointerLoc() : C2iVector(0, 0)));
  long status = root->Heartbeat(point);
  if (status && CorvixReportError_(status)) TellThrottled(status);
  return 0;
}

// --- resources ---

bool CHoCanvas::HoCanvasStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CorvixCanvasRecordStorage_(kHocaForm, block, message, argument);
}

long CHoCanvas::SetupFromRes(CResourceEnv& env, long id, const char* name) {
  long status = CImCanvas::SetupFromRes(env, id, name);
  if (status) return status;
  CCanvasRecord record(env);
  status = record.Load(kCHoCanvasResType, id, name, HoCanvasStorageP, kRecordSize);
  // A canvas without a 'hoca' record is fine, unless the record was subscribed or the failure was
  // something other than not found.
  if (status) return !record.Subscribed() && status == kErrNotFound ? 0 : status;
  const unsigned char* r = record.Bytes();
  const unsigned long flags = CorvixGet_<unsigned long>(r + 232);
  const unsigned long rootLayers = CorvixGet_<unsigned long>(r + 60);
  // Layers are applied even when the root's set-up then fails; the root's status is returned only
  // after the pointer layers are in.
  if (rootLayers != root->Layers()) {
    root->SetLayers(rootLayers, 0);
    if (root->Visible()) root->Invalidated_(1);
  }
  if (flags & kHocaRoot) {
    CHocaRef ref = HocaRef(env, r, flags, kHocaRootByName, kHocaRootSame, 24, id, name);
    status = root->CElement::SetupFromRes(env, ref.id, ref.byName ? ref.name : nullptr);
  }
  const unsigned long pointerLayers = CorvixGet_<unsigned long>(r + 100);
  if (pointerLayers != pointerRoot->Layers()) {
    pointerRoot->SetLayers(pointerLayers, 0);
    if (pointerRoot->Visible()) pointerRoot->Invalidated_(1);
  }
  if (status) return status;
  if (flags & kHocaPointer) {
    CHocaRef ref = HocaRef(env, r, flags, kHocaPointerByName, kHocaPointerSame, 64, id, name);
    status = pointerRoot->CElement::SetupFromRes(env, ref.id, ref.byName ? ref.name : nullptr);
    if (status) return status;
  }
  // Both paths are resolved under pointerRoot, so the pointer tree has to be set up before they
  // are read.
  char path[65];
  CorvixRecordText_(r + 104, 64, path);
  if (path[0] && (status = SetCorvixPointerReady(path)) != 0) return status;
  CorvixRecordText_(r + 168, 64, path);
  if (path[0] && (status = SetCorvixPointerBusy(path)) != 0) return status;
  return 0;
}

namespace {
// A hidden pop-up host canvas, to be set up from its records.
CHoCanvas* NewResourceCanvas() {
  // Starts with an empty rectangle, hidden, as a pop-up at resource priority.
  return new CHoCanvas(CiRect(0, 0, 0, 0), nullptr, 0, CCanvas::kStylePopup, nullptr, CCanvas::kResourcePriority);
}
}  // namespace

long CHoCanvas::CreateFromRes(CHoCanvas*& canvas, CResourceEnv& env, long id) {
  return CorvixSetupMade_(canvas, NewResourceCanvas(), env, id, nullptr);
}

long CHoCanvas::CreateFromRes(CHoCanvas*& canvas, CResourceEnv& env, const char* name) {
  return CorvixSetupMade_(canvas, NewResourceCanvas(), env, 0, name);
}
