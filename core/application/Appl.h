#pragma once
#include "qelcorvix_export.h"
class QELCORVIX_API CAppl {
 public:
  static CAppl* appl_;
  virtual ~CAppl();
  virtual void NotifyError(const char* message) = 0;
  virtual unsigned char ShowMenuBar() { return 1; }
};
