#pragma once
// Extension objects: named objects that an extension system keeps with a priority, a user value
// and a message procedure. The element framework's elements are extension objects, so the virtual
// operations below form a fixed interface that derived classes extend.
#include <cstdint>

#include "core/runtime/memory/MemPool.h"
#include "core/qelcorvix_export.h"

class CExSystem;

// Bounded copy of a name into a char[32] field: null clears the field, longer texts are cut to
// 31 characters.
QELCORVIX_API void CorvixSetName32_(char (&field)[32], const char* text);

class QELCORVIX_API CExObjCreate : public CBaseObject {
 public:
  CExObjCreate(const char* name = nullptr, const char* className = nullptr, const char* group = nullptr);
  CExObjCreate(const CExObjCreate&) = default;
  CExObjCreate& operator=(const CExObjCreate&) = default;

  void SetName(const char* text) { CorvixSetName32_(name, text); }
  void SetClass(const char* text) { CorvixSetName32_(className, text); }
  void SetGroup(const char* text) { CorvixSetName32_(group, text); }
  const char* Name() const { return name; }
  const char* Class() const { return className; }
  const char* Group() const { return group; }

 private:
  char name[32];
  char className[32];
  char group[32];
};

class QELCORVIX_API CExObject : public CBaseObject {
 public:
  enum EUserData { kUserData0 = 0, kUserData1 = 1, kUserData2 = 2, kUserData3 = 3 };

  explicit CExObject(const CExObjCreate* create = nullptr);
  CExObject(const CExObject& other);
  CExObject& operator=(const CExObject& other);
  ~CExObject() override;

  virtual const char* Name() const { return name; }
  virtual const char* Class() const { return className; }
  virtual const char* Group() const { return group; }
  virtual CExSystem* Host() const { return host; }
  virtual unsigned long Marker() const { return marker; }
  virtual intptr_t UserData(EUserData index) const { return userData[index]; }
  virtual void SetName(const char* text) { CorvixSetName32_(name, text); }
  virtual void SetClass(const char* text) { CorvixSetName32_(className, text); }
  virtual void SetGroup(const char* text) { CorvixSetName32_(group, text); }
  virtual intptr_t SetUserData(EUserData index, intptr_t value);
  // Hooks of the extension system that takes the object in and lets it go.
  virtual long Registering(CExSystem* system);
  virtual long Unregistering(CExSystem* system);

  unsigned char IsValid() const { return valid; }
  intptr_t UserData0() const { return UserData(kUserData0); }
  intptr_t UserData1() const { return UserData(kUserData1); }
  intptr_t UserData2() const { return UserData(kUserData2); }
  intptr_t UserData3() const { return UserData(kUserData3); }
  intptr_t SetUserData0(intptr_t value) { return SetUserData(kUserData0, value); }
  intptr_t SetUserData1(intptr_t value) { return SetUserData(kUserData1, value); }
  intptr_t SetUserData2(intptr_t value) { return SetUserData(kUserData2, value); }
  intptr_t SetUserData3(intptr_t value) { return SetUserData(kUserData3, value); }

  static unsigned long gmarkers;

 private:
  unsigned long marker;
  CExSystem* host;
  char name[32];
  char className[32];
  char group[32];
  intptr_t userData[4];
  unsigned char valid;
};
