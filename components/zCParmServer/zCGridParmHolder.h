#pragma once
// The consumer's side of a grid parameter: holds an area and, when a pixel order is asked,
// presents it as 4-byte pixels in that order - in place when the data has 4 bytes a pixel, else
// in a private buffer - and converts back before the release. Setup, adjust the descriptor,
// HoldArea, work on GridData() with RowBytes(), ReleaseArea (or let the destructor release).
#include "components/zCParmServer/zCParm.h"
#include "core/runtime/memory/MemBlock.h"

class zCNav;

class ZCPARMSERVER_API zCGridParmHolder {
 public:
  zCGridParmHolder();
  zCGridParmHolder(const zCGridParmHolder&) = delete;  // two copies would both release
  zCGridParmHolder& operator=(const zCGridParmHolder&) = delete;
  ~zCGridParmHolder();

  // Keeps parm (not owned) and answers its GetImageInfo on the descriptor.
  long Setup(zCGridParm* parm);
  zCGridParm* GridParm() const { return gridParm; }
  zCGridParm::SDescriptor& SDescriptor() { return descriptor; }
  char* GridData() const { return gridData; }
  unsigned long RowBytes() const { return rowBytes; }
  unsigned char Held() const { return held; }

  long GetImageInfo();
  long RequestImage();
  // The parameter's answer; on success the answer of the conversion (kErrOutOfMemory: no private
  // buffer - the holder then still holds, its data must not be used and its release copies nothing
  // back).
  long HoldArea();
  // Converts back, releases the parameter's hold; 0.
  long ReleaseArea(unsigned char update);

 protected:
  // Clears the fields without releasing anything.
  void Reset();

 private:
  long ConvertTo();
  void ConvertFrom();
  // Reorders 4-byte pixels in place, towards the asked order or back.
  void Reorder(zCNav& nav, unsigned char towardsOrder) const;
  long AddDummyPlanes();
  void DisposeDummyPlanes();

  zCGridParm* gridParm;
  zCGridParm::SDescriptor descriptor;
  unsigned char held;
  CMemBlock* dummyBuffer;
  char* savedData;
  unsigned long dummyWidth;
  unsigned long dummyHeight;
  unsigned long savedRowBytes;
  char* gridData;
  unsigned long rowBytes;
};
