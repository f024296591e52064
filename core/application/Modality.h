#pragma once
// Scope guards of the application's modality and pointer state. Each sets a state when it is made
// and restores it when it ends, and runs one unthrottled pointer heart both times:
//  CPointerHider / CPointerShower: hide or show the pointer when it was not already so.
//  CPointerSys:                    switch to the system pointer when it was off.
//  CPointerBusy / CPointerReady:   the busy or ready pointer when it was not already so.
//  CModality:                      one level of the application's modality (and of the operating
//                                  system's with osModality), with the pointer shown, ready and
//                                  the system's for its duration as asked.
//  COsModality:                    CModality (1, 1, 1, 1), around the system's own modal loops.
// A copy would end a state twice, so copying any guard ends the program.
#include "core/runtime/memory/BaseRecord.h"
#include "core/qelcorvix_export.h"

class QELCORVIX_API CPointerHider : public CBaseObject {
 public:
  CPointerHider();
  CPointerHider(const CPointerHider&);
  CPointerHider& operator=(const CPointerHider&);
  ~CPointerHider() override;

 private:
  unsigned char hidden;
};

class QELCORVIX_API CPointerShower : public CBaseObject {
 public:
  CPointerShower();
  CPointerShower(const CPointerShower&);
  CPointerShower& operator=(const CPointerShower&);
  ~CPointerShower() override;

 private:
  unsigned char hidden;
};

class QELCORVIX_API CPointerSys : public CBaseObject {
 public:
  CPointerSys();
  CPointerSys(const CPointerSys&);
  CPointerSys& operator=(const CPointerSys&);
  ~CPointerSys() override;

 private:
  unsigned char system;
};

class QELCORVIX_API CPointerBusy : public CBaseObject {
 public:
  CPointerBusy();
  CPointerBusy(const CPointerBusy&);
  CPointerBusy& operator=(const CPointerBusy&);
  ~CPointerBusy() override;

 private:
  unsigned char busy;
};

class QELCORVIX_API CPointerReady : public CBaseObject {
 public:
  CPointerReady();
  CPointerReady(const CPointerReady&);
  CPointerReady& operator=(const CPointerReady&);
  ~CPointerReady() override;

 private:
  unsigned char busy;
};

class QELCORVIX_API CModality : public CBaseObject {
 public:
  CModality(unsigned char showPointer = 1, unsigned char makeReady = 1, unsigned char systemPointer = 1,
            unsigned char osModality = 0);
  CModality(const CModality&);
  CModality& operator=(const CModality&);
  ~CModality() override;

 private:
  unsigned char showPointer;
  unsigned char makeReady;
  unsigned char systemPointer;
  unsigned char hidden;
  unsigned char busy;
  unsigned char system;
  unsigned char osModality;
};

class QELCORVIX_API COsModality : public CModality {
 public:
  COsModality() : CModality(1, 1, 1, 1) {}
};
