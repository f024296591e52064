#pragma once
// CResRef: names one resource of a resource environment by type and identity, or by type and
// name. Subscription parameters carry one; record kinds restored from resources fix the type in
// small subclasses.
#include "core/runtime/memory/MemPool.h"
#include "core/qelcorvix_export.h"

class QELCORVIX_API CResRef : public CBaseObject {
 public:
  enum : unsigned long {
    kTypeSize = 16,  // at most 15 significant characters
    kNameSize = 32   // at most 31 significant characters
  };

  CResRef();
  CResRef(const char* type, long identity, unsigned char canBeGlobal);
  CResRef(const char* type, const char* name, unsigned char canBeGlobal);
  CResRef(const CResRef& other) = default;
  CResRef& operator=(const CResRef& other) = default;

  const char* Type() const { return type; }
  long Identity() const { return identity; }
  const char* Name() const { return name; }
  unsigned char ByName() const { return byName; }
  unsigned char CanBeGlobal() const { return canBeGlobal; }

  // Longer texts are cut to the field. SetName does not change ByName.
  void SetType(const char* text);
  void SetIdentity(long value) { identity = value; }
  void SetName(const char* text);
  void SetByName(unsigned char value) { byName = value; }
  void SetCanBeGlobal(unsigned char value) { canBeGlobal = value; }

 private:
  char type[kTypeSize];
  long identity;
  char name[kNameSize];
  unsigned char byName;
  unsigned char canBeGlobal;
};
