#pragma once
// Component classes of the tests.
//  TestComp ('tcmp', "zCTestComp"): two attribute levels; its own level has a text, an embedded
//    binary value and a number; a value "fail" makes the restore answer 8.
//  TestOne ('tone', "zCTestOne"): a class with one instance.
// ScopedClass registers a class procedure for the life of a test.
#include <string>

#include "ComponentOfClass.h"

const zEClass kTestCompClass = 'tcmp';
const zEClass kTestOneClass = 'tone';

class TestComp : public ComponentOfClass<kTestCompClass> {
 public:
  static int live;
  TestComp() { ++live; }
  ~TestComp() override { --live; }

  unsigned long TotalLevels() override { return 2; }
  const char* ClassName(unsigned long level) override;
  const char* AttrKey(unsigned long level, unsigned long index) override;
  void GetKeyRange(unsigned long level, unsigned long& count) override;
  long SaveToAttrString(zCMem& out, zCMem& scratch) override;
  long SetFromAttrDataLoop(unsigned long level, unsigned long index, char* value) override;

  static long ClassProc(const zCCompMsg& message, char*& result);

  std::string name;
  std::string blob;
  long count = 0;
};

class TestOne : public ComponentOfClass<kTestOneClass> {
 public:
  static int live;
  TestOne() { ++live; }
  ~TestOne() override { --live; }

  static long ClassProc(const zCCompMsg& message, char*& result);
};

class ScopedClass {
 public:
  ScopedClass(zEClass cls, long type, zCClassProc proc) : cls(cls), type(type), proc(proc) {
    zCComponent::zCRegData entry = {cls, type, proc, 0};
    status = zCComponent::RegisterClassA(entry, &index);
  }
  ScopedClass(const ScopedClass&) = delete;
  ScopedClass& operator=(const ScopedClass&) = delete;
  ~ScopedClass() {
    if (status == 0) zCComponent::UnregisterClassA(cls, type, proc);
  }
  long status;
  unsigned long index = 0;

 private:
  zEClass cls;
  long type;
  zCClassProc proc;
};
