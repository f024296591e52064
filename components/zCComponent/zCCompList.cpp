/*
 * A table of component pointers, growing four entries at a time, in which each entry holds a user
 * of its component. AddComp adds that user only once the entry is in, and removal takes the entry
 * out before handing the component to zCSharedBase::Delete. Searches and traversals raise the
 * table's scan count while they run, and the destructor removes every entry.
 */
#include "components/zCComponent/zCCompList.h"

#include "core/runtime/status/CorvixStatus.h"

zCCompList::~zCCompList() { RemoveComps(); }

long zCCompList::AddComp(zCComponent* const& component) {
  // Copied first: component may refer to an entry of this very table, whose block Append can move.
  zCComponent* added = component;
  if (!Append(added)) return kErrOutOfMemory;
  // The user is added only after Append succeeded, so a failed append leaves nothing to undo.
  added->AddUser();
  return kErrNone;
}

long zCCompList::RemoveComp(unsigned long index, unsigned char shrink) {
  if (index >= Count()) return kErrNotFound;
  zCComponent* component = (*this)[index];
  RemoveAt(index, shrink);
  zCSharedBase::Delete(component);
  return kErrNone;
}

long zCCompList::RemoveComp(zCComponent* component, unsigned char shrink) {
  unsigned long index;
  if (!Exists(component, &index)) return kErrNotFound;
  return RemoveComp(index, shrink);
}

long zCCompList::RemoveComps() {
  // Emptied first, so that a component deleted here never finds itself still listed.
  unsigned long count = Count();
  RemoveAll();
  // RemoveAll keeps the block, so the former entries can still be read here by index.
  for (unsigned long i = 0; i < count; ++i) zCSharedBase::Delete((*this)[i]);
  return kErrNone;
}

template <class Match>
unsigned char zCCompList::FindFirst(Match match, unsigned long* index) {
  BeginScan();
  unsigned char found = 0;
  for (unsigned long i = 0; i < Count() && !found; ++i) {
    if (!match((*this)[i])) continue;
    found = 1;
    // index is written only for a match, and the loop stops at the first one.
    if (index) *index = i;
  }
  EndScan();
  return found;
}

long zCCompList::Index(const zCComponent* component, unsigned long& index) {
  index = 0xFFFFFFFFul;
  return Exists(component, &index) ? kErrNone : kErrNotFound;
}

unsigned char zCCompList::Exists(const zCComponent* component, unsigned long* index) {
  return FindFirst([component](zCComponent* entry) { return entry == component; }, index);
}

unsigned char zCCompList::Exists(zEClass cls, long type, unsigned long* index) {
  return FindFirst([cls, type](zCComponent* entry) { return entry->Class() == cls && entry->Type() == type; }, index);
}

unsigned char zCCompList::Exists(long type, unsigned long* index) {
  return FindFirst([type](zCComponent* entry) { return entry->Type() == type; }, index);
}

long zCCompList::Component(unsigned long index, zCComponent*& out) {
  if (index >= Count()) return kErrInvalidParameter;
  out = (*this)[index];
  return kErrNone;
}

long zCCompList::Traverse(long (*function)(zCComponent**)) {
  BeginScan();
  for (unsigned long i = 0; i < Count(); ++i)
    if (function(&Entries()[i]) != kErrNone) break;
  EndScan();
  return kErrNone;
}

long zCCompList::Traverse2(zCComponent** argument, long (*function)(zCComponent**, zCComponent**)) {
  BeginScan();
  for (unsigned long i = 0; i < Count(); ++i)
    if (function(&Entries()[i], argument) != kErrNone) break;
  EndScan();
  return kErrNone;
}

zCComponent* zCCompList::GetTypedEntry(zEClass cls, unsigned long index) {
  if (index >= Count()) return nullptr;
  zCComponent* entry = (*this)[index];
  return entry->IsDerivedFrom(cls) ? entry : nullptr;
}
