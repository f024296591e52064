/*
 * Gives each extension object a marker from one process-wide counter, three bounded 32-character
 * names and four user words, and lets the system that takes the object in record itself as its
 * host through the two hooks.
 */
#include "core/runtime/code/ExObject.h"

#include <cstring>

// Starts at 0, so the pre-increment in the constructors gives the first object marker 1.
unsigned long CExObject::gmarkers = 0;

void CorvixSetName32_(char (&field)[32], const char* text) {
  // Zeroing the whole field first keeps the copy terminated: a 40-character text keeps its first
  // 31 characters and the rest of the field stays 0.
  std::memset(field, 0, sizeof field);
  if (!text) return;
  size_t length = strnlen(text, sizeof field - 1);
  std::memcpy(field, text, length);
}

CExObjCreate::CExObjCreate(const char* name, const char* className, const char* group) {
  SetName(name);
  SetClass(className);
  SetGroup(group);
}

CExObject::CExObject(const CExObjCreate* create) : marker(++gmarkers), host(nullptr), userData(), valid(1) {
  CorvixSetName32_(name, create ? create->Name() : nullptr);
  CorvixSetName32_(className, create ? create->Class() : nullptr);
  CorvixSetName32_(group, create ? create->Group() : nullptr);
}

// A copy gets a marker of its own and starts unregistered. The names go through this class's
// setters: while the object is being built its own overrides are not reached yet.
CExObject::CExObject(const CExObject& other)
    : CBaseObject(other), marker(++gmarkers), host(nullptr), valid(other.valid) {
  CExObject::SetName(other.name);
  CExObject::SetClass(other.className);
  CExObject::SetGroup(other.group);
  std::memcpy(userData, other.userData, sizeof userData);
}

CExObject& CExObject::operator=(const CExObject& other) {
  // Assignment keeps this object's own marker and host, and goes through the virtual setters so a
  // derived class sees the new names.
  if (this == &other) return *this;
  SetName(other.name);
  SetClass(other.className);
  SetGroup(other.group);
  std::memcpy(userData, other.userData, sizeof userData);
  valid = other.valid;
  return *this;
}

CExObject::~CExObject() { valid = 0; }

intptr_t CExObject::SetUserData(EUserData index, intptr_t value) {
  intptr_t previous = userData[index];
  userData[index] = value;
  return previous;
}

// A non-null host makes CExSystem::Register and SetExObject refuse the object.
long CExObject::Registering(CExSystem* system) {
  host = system;
  return 0;
}

long CExObject::Unregistering(CExSystem*) {
  host = nullptr;
  return 0;
}
