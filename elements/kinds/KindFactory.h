#pragma once
// The typed path lookup of the element kinds: the element that a path names, as the kind.
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/Element.h"

// Another kind answers kErrUnexpectedType and null, so that a path into a tree built from outside
// records cannot hand out an element as the wrong class.
template <class TKind>
long FindKindByPathName(CElement* from, const char* path, TKind*& found) {
  CElement* element = nullptr;
  found = nullptr;
  long status = from->FindByPathName(path, element);
  if (status) return status;
  found = dynamic_cast<TKind*>(element);
  return found || !element ? 0 : (long)kErrUnexpectedType;
}
