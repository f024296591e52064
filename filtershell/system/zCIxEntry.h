#pragma once
// One entry of a named indexed text of a resource environment, copied into a caller's buffer.
#include "filtershell/zCPSFilterSys_export.h"

class CResourceEnv;

class ZCPSFILTERSYS_API zCIxEntry {
 public:
  // 0 with out untouched when there is no such text or entry; kErrBufferSize (out untouched) when
  // the entry does not fit size bytes with its terminator; other failures of the text are answered.
  static long Read(CResourceEnv* env, const char* textName, unsigned long entry, char* out, unsigned long size);

 private:
  virtual void NeverInstantiated() = 0;
};
