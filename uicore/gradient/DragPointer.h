#pragma once
// CDragPointer: hides the pointer for a drag that holds it in place and brings it back as it was.
#include "uicore/uicore_export.h"

class CAppl;

class UICORE_API CDragPointer {
 public:
  CDragPointer();
  CDragPointer(const CDragPointer&) = delete;
  CDragPointer& operator=(const CDragPointer&) = delete;
  ~CDragPointer();

 private:
  CAppl* appl;
  unsigned char wasHidden;
};
