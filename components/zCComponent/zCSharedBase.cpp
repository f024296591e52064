/*
 * Delete gives back one use of a shared object and deletes the object when that use was the last.
 */
#include "components/zCComponent/zCSharedBase.h"

#include "core/runtime/status/CorvixStatus.h"

zCSharedBase::~zCSharedBase() {}

long zCSharedBase::Delete(zCSharedBase* object) {
  if (!object) return kErrNone;
  if (object->users == 0) return kErrInvalidParameter;
  if (--object->users == 0) delete object;
  return kErrNone;
}
