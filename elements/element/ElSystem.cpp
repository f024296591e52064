/*
 * Adapts the generic CExSystem table to the children of one host element. The registration hooks
 * make each registered element's parent the host, and unregistration clears it. Each finder runs
 * the base search, passes its status through Searched, and uses Found to turn the object into a
 * CElement or a null result with a status.
 */
#include "elements/element/ElSystem.h"

#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/Element.h"

// The host is fixed at construction, and IsValid depends on it being non-null.
CElSystem::CElSystem(CElement* host, const CExSysCreation& creation) : CExSystem(creation, CExSysParms()), host(host) {}

// The base destructor would unregister through its own hooks; the children need this class's.
CElSystem::~CElSystem() { UnregisterAll(1, 1); }

// The table is valid only when it has a host and the base table is valid.
unsigned char CElSystem::IsValid() const { return host != nullptr && CExSystem::IsValid(); }

long CElSystem::Register(CElement* element, long priority, intptr_t userData, CCFProcedure procedure) {
  return CExSystem::Register(element, priority, userData, procedure);
}

// The element may veto through Registering. If it does not, its parent becomes the host with
// update 0, so nothing is invalidated here.
long CElSystem::Register_(CExObject* object) {
  if (!object) return kErrUnexpectedType;
  CElement* element = static_cast<CElement*>(object);
  long veto = element->Registering(this);
  // A vetoed registration records no host; the caller takes the row out again.
  if (veto) return veto;
  return element->SetParent(host, 0);
}

// The result of Unregistering is not checked. The parent is cleared in every case where an object
// is given.
long CElSystem::Unregister_(CExObject* object) {
  if (!object) return kErrUnexpectedType;
  CElement* element = static_cast<CElement*>(object);
  element->Unregistering(this);
  return element->SetParent(nullptr, 0);
}

// found stays null whenever the result is nonzero. A success status that comes with a null object
// becomes kErrUnexpectedType.
long CElSystem::Found(long status, CExObject* object, CElement*& found) {
  found = nullptr;
  if (status) return status;
  if (!object) return kErrUnexpectedType;
  found = static_cast<CElement*>(object);
  return 0;
}

// A search of a table with rows that ends without a match has no element to hand out (14); an
// empty table stays "not found" (6).
long CElSystem::Searched(long status) const {
  return status == kErrNotFound && Used() > 0 ? kErrUnexpectedType : status;
}

// For each key type the macro defines two finders: one that passes a row index by reference to the
// base search, and one without it. Both clear found before searching, so found is null after any
// failure.
#define QELV_EL_FIND(Name, KeyType)                                                                     \
  long CElSystem::Name(unsigned long& index, KeyType key, CElement*& found, unsigned char backwards) { \
    CExObject* object = nullptr;                                                                        \
    found = nullptr;                                                                                    \
    long status = Searched(CExSystem::Name(index, key, object, backwards));                          \
    return Found(status, object, found);                        \
  }                                                                                                     \
  long CElSystem::Name(KeyType key, CElement*& found, unsigned char backwards) {                        \
    CExObject* object = nullptr;                                                                        \
    found = nullptr;                                                                                    \
    long status = Searched(CExSystem::Name(key, object, backwards));                                 \
    return Found(status, object, found);                               \
  }

QELV_EL_FIND(FindByName, const char*)
QELV_EL_FIND(FindByClass, const char*)
QELV_EL_FIND(FindByGroup, const char*)
QELV_EL_FIND(FindByProc, CCFProcedure)
QELV_EL_FIND(FindByPriority, long)
QELV_EL_FIND(FindByUserData, intptr_t)

long CElSystem::Element(unsigned long index, CElement*& element) {
  // Fetches the object of row index through ExObject, then uses Found to check it and cast it to
  // CElement.
  CExObject* object = nullptr;
  element = nullptr;
  long status = ExObject(index, object);
  return Found(status, object, element);
}

// Passes straight to SetExObject; the element is handed over as a CExObject.
long CElSystem::SetElement(unsigned long index, CElement* element, unsigned char dispose) {
  return SetExObject(index, element, dispose);
}
