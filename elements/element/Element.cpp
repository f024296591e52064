// CElement: creation, destruction, the descendant table, priorities, visibility and states,
// blitter flags, links and the scope guards.
#include "elements/element/Element.h"

#include <cstring>

#include "core/application/Appl.h"
#include "core/geometry/Positioner.h"
#include "core/imaging/Image.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElSystem.h"
#include "elements/element/ElWatch.h"

namespace {

// These are the limits of the priorities SetOutermostPriority may produce. It refuses to move in
// front when the largest sibling priority is already at or above the upper limit, and refuses to
// move behind when the smallest is 16 or below.
const long kHighestFreePriority = 0x7FFFFFEE;
const long kLowestFreePriority = 16;
// A path segment may be at most 31 characters; a longer one fails with kErrTooManyEntries.
const unsigned long kNameChars = 31;

}  // namespace

// relativePriority starts at 16 and the element wants button and render input. Visibility,
// activity and the blitter come from create. The table, link and positioner start null and are
// made only when needed.
CElement::CElement(const CElemCreate& create)
    : CExObject(&create),
      descendants(nullptr),
      descendancyEnv(nullptr),
      relativePriority(16),
      lastSetupId(0),
      lastSetupEnv(nullptr),
      blitImage(nullptr),
      parent(nullptr),
      location(create.Location()),
      options(0),
      positioning(0.0f, 0.0f),
      scaling(1.0f, 1.0f),
      origin(0, 0),
      originMap(0.0f, 0.0f),
      phDeltaUpper(0, 0),
      phDeltaLower(0, 0),
      positioner(nullptr),
      link(nullptr),
      linkTarget(nullptr),
      state{0, 0, 0, 0},
      wants(kWantsButton | kWantsRender),
      buttonProc(nullptr),
      keyProc(nullptr),
      pointerProc(nullptr),
      heartbeatProc(nullptr),
      customProc(nullptr),
      renderProc(nullptr),
      visible(create.Visible()),
      active(create.Active()),
      blitter(create.Blitter()),
      blitterOpt(1),
      blitterDirect(0),
      hitOnButton(0),
      hitOnKey(0),
      hitOnPointer(0),
      hitOnCustom(0),
      invisibleBeats(0),
      physicalHits(0),
      containerMode(0),
      changing(0) {}

CElement::~CElement() {
  // The watches are told first, so any running walk drops this element before its notices or its
  // children's deletion can reach a handler.
  CElWatch::ElementGone(this);
  if (IsValid()) {
    if (visible) {
      visible = 0;
      // changing stays 1 while the hidden notice is sent, so children still see ProInvalid as true
      // although visible is already 0.
      changing = 1;
      Notice(kNoticeHidden, 0);
      changing = 0;
    }
    CElement* scratch = nullptr;
    CCFEntryParms message(kElementNoticeClass, kNoticeDestroying, 0, 0, 0, 0);
    Custom_(scratch, C2iVector(0, 0), message);
  }
  // Deleting the table deletes the children as well, so they go before this element's environment
  // and positioner.
  DestroyDescendents();
  delete descendancyEnv;
  descendancyEnv = nullptr;
  ResetPositioner(1);
  ResetBlitImage();
  ResetLink();
}

// A member that is null does not count. A member that exists must be valid itself.
unsigned char CElement::IsValid() const {
  if (!CExObject::IsValid()) return 0;
  if (blitImage && !blitImage->IsValid()) return 0;
  if (lastSetupEnv && !lastSetupEnv->IsValid()) return 0;
  if (descendants && !descendants->IsValid()) return 0;
  if (descendancyEnv && !descendancyEnv->IsValid()) return 0;
  return 1;
}

// Every notice is sent through CustomMsg in kElementNoticeClass. A nonzero answer is returned to
// the caller, which treats it as a veto or an error.
long CElement::Notice(long value, intptr_t par0) {
  CCFEntryParms message(kElementNoticeClass, value, par0, 0, 0, 0);
  return CustomMsg(message);
}

// A veto on kNoticeRegistering stops the step before the base records the table, and
// kNoticeRegistered is then not sent.
long CElement::Registering(CExSystem* table) {
  long veto = Notice(kNoticeRegistering, reinterpret_cast<intptr_t>(table));
  if (veto) return veto;
  CExObject::Registering(table);
  return Notice(kNoticeRegistered, 0);
}

long CElement::Unregistering(CExSystem* table) {
  long veto = Notice(kNoticeUnregistering, reinterpret_cast<intptr_t>(table));
  if (veto) return veto;
  return CExObject::Unregistering(table);
}

// --- tree ---

CElSystem* CElement::Descendency() const { return descendants && descendants->Used() ? descendants : nullptr; }

// The table is created with the first child and has this element as its host. If its creation
// fails, it is deleted again and the call returns kErrOutOfMemory or kErrFailedCreation, depending
// on which step failed.
long CElement::AddDescendent(CElement* element, long priority, intptr_t userData, CCFProcedure procedure,
                             const CExSysCreation& creation) {
  if (!descendants) {
    descendants = new CElSystem(this, creation);
    if (!descendants) return kErrOutOfMemory;
    if (!descendants->IsValid()) {
      delete descendants;
      descendants = nullptr;
      return kErrFailedCreation;
    }
  }
  long status = descendants->Register(element, priority, userData, procedure);
  if (element && element->Host() != descendants) {
    // The element refused to join: its row goes again, so the table never owns an element that
    // does not know it (a second parent could otherwise take it too).
    unsigned long index = 0;
    if (descendants->Index(element, index) == 0) descendants->RemoveEntries(index, 1);
  }
  return status;
}

// This overload uses no procedure and default table creation parameters.
long CElement::AddDescendent(CElement* element, long priority, intptr_t userData) {
  return AddDescendent(element, priority, userData, nullptr, CExSysCreation());
}

long CElement::DestroyDescendents() {
  CElSystem* table = descendants;
  // descendants is already null while the table is being deleted, so Descendency() answers null to
  // anything called during the children's removal.
  descendants = nullptr;
  delete table;
  return 0;
}

long CElement::DestroyDescendent(CElement* element, unsigned char dispose, unsigned char shrink) {
  // With no children this returns kErrNotFound, whereas the keyed forms below return 0.
  if (!Descendency()) return kErrNotFound;
  return descendants->Unregister(element, dispose, shrink);
}

long CElement::DestroyDescendentByName(const char* key, unsigned char dispose, unsigned char shrink) {
  return Descendency() ? descendants->UnregisterByName(key, dispose, shrink) : 0;
}

long CElement::DestroyDescendentByClass(const char* key, unsigned char dispose, unsigned char shrink) {
  return Descendency() ? descendants->UnregisterByClass(key, dispose, shrink) : 0;
}

long CElement::DestroyDescendentByGroup(const char* key, unsigned char dispose, unsigned char shrink) {
  return Descendency() ? descendants->UnregisterByGroup(key, dispose, shrink) : 0;
}

long CElement::DestroyDescendentByProc(CCFProcedure key, unsigned char dispose, unsigned char shrink) {
  return Descendency() ? descendants->UnregisterByProc(key, dispose, shrink) : 0;
}

long CElement::DestroyDescendentByPriority(long key, unsigned char dispose, unsigned char shrink) {
  return Descendency() ? descendants->UnregisterByPriority(key, dispose, shrink) : 0;
}

long CElement::DestroyDescendentByUserData(intptr_t key, unsigned char dispose, unsigned char shrink) {
  return Descendency() ? descendants->UnregisterByUserData(key, dispose, shrink) : 0;
}

long CElement::SetLastSetupId(long id) {
  lastSetupId = id;
  return 0;
}

long CElement::SetLastSetupResEnv(CResourceEnv* env) {
  lastSetupEnv = env;
  return 0;
}

long CElement::LastSetupId(long& id) const {
  id = lastSetupId;
  // id is always filled in. The status tells only whether an environment has been recorded.
  return lastSetupEnv ? 0l : (long)kErrUnexpectedStatus;
}

long CElement::LastSetupResEnv(CResourceEnv*& env) const {
  env = lastSetupEnv;
  return lastSetupEnv ? 0l : (long)kErrUnexpectedStatus;
}

// Setting the same parent again does nothing. The element is hidden while it moves: when update is
// set and it was visible, its old area is invalidated first. If that step fails, the old state is
// restored. Otherwise the parent changes, SetLocation recomputes the location, visibility comes
// back, and the new area is invalidated when update is set.
long CElement::SetParent(CElement* newParent, unsigned char update) {
  if (newParent == parent) return 0;
  unsigned char wasVisible = visible;
  visible = 0;
  changing = 1;
  if (update && wasVisible) {
    long status = Invalidated_(0);
    if (status) {
      visible = wasVisible;
      changing = 0;
      return status;
    }
  }
  parent = newParent;
  changing = 0;
  long status = SetLocation(0);
  visible = wasVisible;
  if (update && visible) return Invalidated_(0);
  return status;
}

// --- priorities ---

long CElement::ParentTable(CElSystem*& table) const {
  // No parent, or an invalid one, gives kErrUnexpectedStatus. A parent whose table is missing or
  // empty gives kErrInvalidParameter.
  table = nullptr;
  if (!parent || !parent->IsValid()) return kErrUnexpectedStatus;
  if (!parent->Descendency()) return kErrInvalidParameter;
  table = parent->descendants;
  return 0;
}

long CElement::Priority(long& priority) {
  priority = 0;
  CElSystem* table;
  long status = ParentTable(table);
  if (status) return status;
  unsigned long index = 0;
  status = table->Index(this, index);
  if (status) return status;
  // The call is qualified so that it reaches the base table's priority lookup directly.
  return table->CExSystem::Priority(index, priority);
}

long CElement::HighestPriority(long& priority) {
  // Because the search starts at 0, siblings that all have priorities at or below 0 yield 0.
  priority = 0;
  CElSystem* table;
  long status = ParentTable(table);
  if (status) return status;
  // The holder keeps the table held for the whole loop; a failed hold returns the table's error.
  CHolder holder(table);
  if (!holder.IsHeld()) return CorvixError_(table->SmResult());
  for (unsigned long i = 0; i < table->Used(); ++i)
    if (table->Entry(i)->Priority() > priority) priority = table->Entry(i)->Priority();
  return 0;
}

long CElement::LowestPriority(long& priority) {
  // The search starts at the largest long, so any sibling priority replaces it.
  priority = 0x7FFFFFFF;
  CElSystem* table;
  long status = ParentTable(table);
  if (status) return status;
  CHolder holder(table);
  if (!holder.IsHeld()) return CorvixError_(table->SmResult());
  for (unsigned long i = 0; i < table->Used(); ++i)
    if (table->Entry(i)->Priority() < priority) priority = table->Entry(i)->Priority();
  return 0;
}

// The element is invalidated only when it is shown; a hidden element returns 0.
long CElement::InvalidateIfShown(unsigned char containers) { return visible ? Invalidated_(containers) : 0; }

long CElement::SetPriority(long priority, unsigned char update) {
  CElSystem* table;
  long status = ParentTable(table);
  if (status) return status;
  unsigned long index = 0;
  status = table->Index(this, index);
  if (!status) status = table->CExSystem::SetPriority(index, priority);
  if (status) return status;
  return update ? InvalidateIfShown(1) : 0;
}

long CElement::SetHighestPriority(unsigned char update) { return SetOutermostPriority(1, update); }

long CElement::SetLowestPriority(unsigned char update) { return SetOutermostPriority(-1, update); }

// Moves the element one step beyond the outermost sibling priority: in front of all (step 1, past
// the largest) or behind all (step -1, below the smallest). The result stays within the free
// priorities.
long CElement::SetOutermostPriority(long step, unsigned char update) {
  CElSystem* table;
  long status = ParentTable(table);
  if (status) return status;
  // Take siblings at 20, 40 and 100. Moving to the front finds 100 and sets 101; moving to the
  // back finds 20 and sets 19. Had the smallest been 16, moving back would fail with
  // kErrInvalidParameter.
  const bool front = step > 0;
  const long none = front ? 0 : 0x7FFFFFFF;
  unsigned long own = CExSystem::kNoIndex;
  long outermost = none;
  {
    CHolder holder(table);
    if (!holder.IsHeld()) return CorvixError_(table->SmResult());
    for (unsigned long i = 0; i < table->Used(); ++i) {
      const long priority = table->Entry(i)->Priority();
      if (table->Entry(i)->ExObject() == this) own = i;
      if (front ? priority > outermost : priority < outermost) outermost = priority;
    }
  }
  const bool atLimit = front ? outermost >= kHighestFreePriority : outermost <= kLowestFreePriority;
  // outermost still equal to none means no priority beat the starting value. For the front this
  // happens when all priorities are 0 or below; that case, a missing own row and a limit already
  // reached all give kErrInvalidParameter.
  if (own == CExSystem::kNoIndex || outermost == none || atLimit) return kErrInvalidParameter;
  status = table->CExSystem::SetPriority(own, outermost + step);
  if (status) return status;
  return update ? InvalidateIfShown(1) : 0;
}

// Only the field is changed here; the priority in the parent's table stays as it is.
long CElement::SetRelativePriority(long priority, unsigned char update) {
  if (priority == relativePriority) return 0;
  relativePriority = priority;
  return update ? InvalidateIfShown(1) : 0;
}

// The base reports the element as fully transparent, with an empty opaque rectangle.
unsigned char CElement::Transparent(CiRect& opaque) {
  opaque = CiRect(0, 0, 0, 0);
  return 1;
}

// --- visibility, activity, states ---

long CElement::Show(unsigned char update) {
  // An element that is already shown returns 0 without a notice. visible is set before the notice,
  // so an error from the notice leaves the element shown.
  if (visible) return 0;
  visible = 1;
  long status = Notice(kNoticeShown, 0);
  if (status) return status;
  return update ? Invalidated_(1) : 0;
}

long CElement::Hide(unsigned char update) {
  if (!visible) return 0;
  visible = 0;
  // changing covers both the notice and the invalidation, so children keep ProInvalid true while
  // visible is 0.
  changing = 1;
  long status = Notice(kNoticeHidden, 0);
  if (!status && update) status = Invalidated_(1);
  changing = 0;
  return status;
}

long CElement::SetFlagWithNotice(unsigned char& flag, unsigned char value, long notice) {
  flag = value;
  return Notice(notice, 0);
}

long CElement::Activate(unsigned char update) {
  if (active) return 0;
  long status = SetFlagWithNotice(active, 1, kNoticeActivated);
  if (status) return status;
  return update ? InvalidateIfShown(1) : 0;
}

long CElement::Deactivate(unsigned char update) {
  if (!active) return 0;
  long status = SetFlagWithNotice(active, 0, kNoticeDeactivated);
  if (status) return status;
  return update ? InvalidateIfShown(1) : 0;
}

long CElement::SetState(int index, signed char value, unsigned char update) {
  // An unchanged value does nothing. The notice number is kNoticeState0 plus index and carries the
  // new value; the value is stored only when nothing vetoes it.
  if (state[index] == value) return 0;
  long veto = Notice(kNoticeState0 + index, static_cast<intptr_t>(value));
  if (veto) return veto;
  state[index] = value;
  return update ? InvalidateIfShown(1) : 0;
}

long CElement::SetWanted(unsigned long bits, unsigned char on) {
  wants = on ? (wants | bits) : (wants & ~bits);
  return 0;
}

// A child counts its parent as redrawable when the parent is shown or is in the middle of a
// visibility change.
unsigned char CElement::ProInvalid() const { return parent && (parent->visible || parent->changing); }

// --- blitter ---

long CElement::EnableBlitter(unsigned char update) {
  if (blitter) return 0;
  blitter = 1;
  return update ? InvalidateIfShown(0) : 0;
}

long CElement::DisableBlitter(unsigned char update) {
  if (!blitter) return 0;
  blitter = 0;
  // Switching the blitter off, or changing blitterOpt below, drops the cached blit image so that
  // it is built again from the new settings.
  ResetBlitImage();
  return update ? InvalidateIfShown(0) : 0;
}

long CElement::SetBlitterOpt(unsigned char value, unsigned char update) {
  if (value == blitterOpt) return 0;
  blitterOpt = value;
  ResetBlitImage();
  return update ? InvalidateIfShown(1) : 0;
}

long CElement::SetBlitterDirect(unsigned char value, unsigned char update) {
  if (value == blitterDirect) return 0;
  blitterDirect = value;
  return update ? InvalidateIfShown(1) : 0;
}

long CElement::BlitImage(CImage*& image) {
  // image is set even when validation fails, so the caller gets whatever blitImage holds along
  // with the status.
  long status = ValidateBlitImage();
  image = blitImage;
  return status;
}

// The base element has no direct blit image: it answers null and kErrUnexpectedType.
long CElement::DirectBlitImage(CImage*& image, C2iVector&, CiRect&) {
  image = nullptr;
  return kErrUnexpectedType;
}

long CElement::ResetBlitImage() {
  delete blitImage;
  blitImage = nullptr;
  return 0;
}

// --- links ---

long CElement::ResetLink() {
  delete link;
  link = nullptr;
  linkTarget = nullptr;
  return 0;
}

long CElement::SetLink(const char* path, unsigned char resolve) {
  // The old link and target are dropped first, so a null path simply clears the link. The path is
  // copied together with its NUL.
  ResetLink();
  if (!path) return 0;
  unsigned long length = (unsigned long)std::strlen(path);
  link = new CMemBlock(length + 1, CMemPool::Objects());
  if (!link || !link->IsValid()) {
    delete link;
    link = nullptr;
    return kErrOutOfMemory;
  }
  std::memcpy(link->Get(), path, length + 1);
  return resolve ? ResolveLink() : 0;
}

long CElement::SetLink(CResourceEnv& env, long id, unsigned long index, unsigned char resolve) {
  // The link text comes from the environment's indexed text, and its lookup error is returned as
  // it is.
  CIxTextLocal text(env, id, index);
  if (text.Result()) return text.Result();
  return SetLink(text.Text(), resolve);
}

long CElement::SetLink(CResourceEnv& env, const char* name, unsigned long index, unsigned char resolve) {
  CIxTextLocal text(env, name, index);
  if (text.Result()) return text.Result();
  return SetLink(text.Text(), resolve);
}

// Linking to an element stores both the path and the target at once, so LinkTarget needs no
// resolution afterwards.
long CElement::SetLink(CElement* target) {
  ResetLink();
  if (!target) return 0;
  long status = MakeLinkPath(link, this, target);
  if (status) return status;
  linkTarget = target;
  return 0;
}

long CElement::ResolveLink() {
  linkTarget = nullptr;
  if (!link) return 0;
  return ResolveLink(this, *link, linkTarget);
}

long CElement::LinkTarget(CElement*& target) {
  target = nullptr;
  // A path without a target is resolved lazily on the first request, and an error in that
  // resolution is returned.
  if (!linkTarget && link) {
    long status = ResolveLink();
    if (status) return status;
  }
  target = linkTarget;
  return 0;
}

namespace {

// Finds the element that a path of names leads to from start (the text need not end in a NUL
// within length).
long FindByPath(CElement* start, const char* text, size_t length, CElement*& found) {
  found = nullptr;
  CElement* current = start;
  size_t i = 0;
  // "@" alone, or "@|" at the start, begins at the root. Otherwise each leading '|' climbs one
  // parent: "||a|b" climbs twice, then takes child a and then a's child b.
  if (length >= 1 && text[0] == '@' && (length == 1 || text[1] == '|')) {
    current = const_cast<CElement*>(start->Root());
    i = length == 1 ? 1 : 2;
  } else {
    for (; i < length && text[i] == '|'; ++i) {
      current = current->Parent();
      if (!current) return kErrNotFound;
    }
  }
  // A path that is only climbs, or only "@", names the element it has reached.
  if (i == length) {
    found = current;
    return 0;
  }
  for (;;) {
    size_t end = i;
    while (end < length && text[end] != '|') ++end;
    size_t size = end - i;
    // An empty segment, as in "a||b" or a trailing '|', is not found.
    if (size == 0) return kErrNotFound;
    if (size > kNameChars) return kErrTooManyEntries;
    CElSystem* table = current->Descendency();
    if (!table) return kErrNotFound;
    char name[kNameChars + 1];
    std::memcpy(name, text + i, size);
    name[size] = 0;
    CElement* child = nullptr;
    long status = table->FindByName(name, child, 0);
    if (status) return status;
    current = child;
    if (end == length) break;
    i = end + 1;
  }
  found = current;
  return 0;
}

// Counts characters up to the first NUL but never past limit, so a block without a terminator is
// still read only within its size.
size_t BoundedLength(const char* text, size_t limit) {
  size_t n = 0;
  while (n < limit && text[n]) ++n;
  return n;
}

unsigned long Depth(const CElement* element) {
  unsigned long depth = 0;
  for (; element->Parent(); element = element->Parent()) ++depth;
  return depth;
}

}  // namespace

long CElement::FindByPathName(const char* path, CElement*& found) {
  found = nullptr;
  if (!path) return kErrInvalidParameter;
  return FindByPath(this, path, std::strlen(path), found);
}

long CElement::ResolveLink(CElement* from, const CMemBlock& path, CElement*& found) {
  found = nullptr;
  if (path.Size() == 0) return kErrNotFound;
  return FindByPath(from, path.Get(), BoundedLength(path.Get(), path.Size()), found);
}

// Both elements are first brought to the same depth, then climbed together until they meet at the
// common ancestor. The path is one '|' per climb from `from`, then the names from the ancestor
// down to `to`, joined by '|'. Take R→A→B→F and A→C→T: from F to T the common ancestor is A,
// climbs = 2, and the path is "||C|T" with length 5.
long CElement::MakeLinkPath(CMemBlock*& path, CElement* from, CElement* to) {
  path = nullptr;
  if (!from || !to || from == to || (!from->parent && !to->parent) || from->Root() != to->Root())
    return kErrInvalidParameter;
  unsigned long fromDepth = Depth(from), toDepth = Depth(to);
  const CElement* a = from;
  const CElement* b = to;
  for (unsigned long d = fromDepth; d > toDepth; --d) a = a->parent;
  for (unsigned long d = toDepth; d > fromDepth; --d) b = b->parent;
  while (a != b) {
    a = a->parent;
    b = b->parent;
  }
  const CElement* common = a;
  unsigned long climbs = fromDepth - Depth(common);
  unsigned long length = climbs;
  unsigned long names = 0;
  for (const CElement* e = to; e != common; e = e->parent, ++names)
    length += (unsigned long)std::strlen(e->Name());
  if (names > 1) length += names - 1;
  path = new CMemBlock(length + 1, CMemPool::Objects());
  if (!path || !path->IsValid()) {
    delete path;
    path = nullptr;
    return kErrOutOfMemory;
  }
  char* text = path->Get();
  // The names are written from the end of the buffer backwards, starting with `to` and moving up,
  // so no second pass is needed.
  std::memset(text, '|', climbs);
  char* end = text + length;
  *end = 0;
  for (const CElement* e = to; e != common; e = e->parent) {
    size_t n = std::strlen(e->Name());
    end -= n;
    std::memcpy(end, e->Name(), n);
    if (e->parent != common) *--end = '|';
  }
  return 0;
}

// --- guards ---

CElHider::CElHider(CElement* element, unsigned char update) : element(element), wasVisible(element->Visible()) {
  // The destructor shows the element again, always with update, but only if it was visible before.
  element->Hide(update);
}

CElHider::~CElHider() {
  if (wasVisible) element->Show(1);
}

CElShower::CElShower(CElement* element, unsigned char update) : element(element), wasVisible(element->Visible()) {
  // The destructor hides the element again, always with update, but only if it was hidden before.
  element->Show(update);
}

CElShower::~CElShower() {
  if (!wasVisible) element->Hide(1);
}

CElDirect::CElDirect(CElement* element, unsigned char update, unsigned char updateAtDestruction)
    : element(element), wasDirect(element->BlitterDirect()), updateAtDestruction(updateAtDestruction) {
  // The element's earlier direct setting is restored at destruction, with the update flag chosen
  // at construction.
  element->SetBlitterDirect(1, update);
}

CElDirect::~CElDirect() { element->SetBlitterDirect(wasDirect, updateAtDestruction); }

C2iVector CElement::PointerLoc() const {
  CAppl* appl = CAppl::Appl();
  // Without an application the desktop point (0, 0) is converted instead.
  return CorvixDesktopToLocal(appl ? appl->PointerLoc() : C2iVector(0, 0));
}
