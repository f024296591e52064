#pragma once
// Base of every object that several holders share (components, parameters). Whoever keeps one
// calls AddUser and gives it back with Delete; the object goes away with its last holder.
#include "components/zCComponent/zCMem.h"

class ZCCOMPONENT_API zCSharedBase : public zCBase {
 public:
  zCSharedBase() : users(0) {}
  zCSharedBase(const zCSharedBase&) = delete;  // a copy would take over the holders' count
  zCSharedBase& operator=(const zCSharedBase&) = delete;
  virtual ~zCSharedBase();
  virtual unsigned char IsValid() { return 1; }

  void AddUser() { ++users; }
  // For a holder that knows others still hold the object: never deletes; refused at 0 users.
  void DeleteUser() {
    if (users) --users;
  }
  unsigned char CanDestroy() const { return users == 0; }
  unsigned long ShareCount() const { return users; }

  // Gives back one use and deletes the object when that was the last. An object without users
  // is refused (kErrInvalidParameter): nobody holds it, so nobody may let it go. A null object does
  // nothing (0).
  static long Delete(zCSharedBase* object);

 protected:
  unsigned long users;
};
