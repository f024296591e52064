#pragma once
// Wrappers that let pixel memory owned by somebody else (a grid parameter's area, host data) be
// used as a core image or 8-bit spool grid without copying.
//  zTGridLender<Grid, unitBytes>: the common part. The grid is made empty in the application's
//      spool system and held for the wrapper's whole life; Setup lends it the caller's memory
//      (which the caller keeps owning and keeps alive until Reset or destruction), Reset gives
//      the grid its own (empty) memory back.
//  zCImageWrapper:   a CImage over 4-byte pixels.
//  zCChannelWrapper: a spool grid of 1-byte units.
// Setup is refused when the hold at construction failed, so the caller's memory never becomes
// the memory of a block that could free it.
#include "components/zPlatformUtils/zPlatformUtils_export.h"
#include "core/application/Appl.h"
#include "core/imaging/Image.h"

template <class Grid, unsigned long kUnitBytes>
class zTGridLender : public Grid {
 public:
  template <class Creation>
  explicit zTGridLender(const Creation& creation)
      : Grid(creation), held(0), setUp(0), savedMemory(nullptr), savedSize(0), savedPool(nullptr) {
    held = this->CSubscriber::IsValid() && this->Hold();
  }
  zTGridLender(const zTGridLender&) = delete;
  zTGridLender& operator=(const zTGridLender&) = delete;
  ~zTGridLender() override {
    Reset();
    if (held) this->Release(0, 0);
  }

  // The grid's memory becomes data (height x rowBytes bytes, marked allocated) with width units
  // per row, rowBytes bytes per row, height rows, origin (0, 0) and the whole grid active. 0
  // when the wrapper is not held. Nothing is copied or tested.
  unsigned char Setup(unsigned long width, unsigned long height, unsigned long rowBytes, char* data) {
    if (!held) return 0;
    char *oldData, *oldBase;
    unsigned long oldDataSize, oldTotalSize;
    CMemPool* oldPool;
    this->Detach_(oldData, oldDataSize, oldBase, oldTotalSize, oldPool);
    if (!setUp) {  // the grid's own memory, kept for Reset; lent memory is simply let go
      savedMemory = oldBase;
      savedSize = oldTotalSize;
      savedPool = oldPool;
      savedData = oldData;
      savedDataSize = oldDataSize;
    }
    this->SetAllocated_(0);
    this->CSpoolGrid::Resize(kUnitBytes, width, height, rowBytes, 0, 1);
    unsigned long size = (unsigned long)((unsigned long long)height * rowBytes);
    this->Attach_(data, size, data, size, savedPool);
    this->SetAllocated_(1);
    this->ResetLogicalOrigin();
    this->ResetActiveArea();
    setUp = 1;
    return 1;
  }

  // The grid gets its own memory back; the caller's memory is not touched.
  void Reset() {
    if (!held || !setUp) {
      setUp = 0;
      return;
    }
    char *lentData, *lentBase;
    unsigned long lentDataSize, lentTotalSize;
    CMemPool* lentPool;
    this->Detach_(lentData, lentDataSize, lentBase, lentTotalSize, lentPool);
    this->SetAllocated_(0);
    this->CSpoolGrid::Resize(kUnitBytes, 0, 0, 0, 0, 1);
    this->Attach_(savedData, savedDataSize, savedMemory, savedSize, savedPool);
    this->SetAllocated_(1);
    setUp = 0;
  }

  unsigned char IsValid() const { return held && this->CSubscriber::IsValid(); }
  unsigned char WasSetup() const { return setUp; }

 protected:
  unsigned char held;
  unsigned char setUp;
  char* savedMemory;
  unsigned long savedSize;
  CMemPool* savedPool;

 private:
  char* savedData = nullptr;
  unsigned long savedDataSize = 0;
};

class ZPLATFORMUTILS_API zCImageWrapper : public zTGridLender<CImage, 4> {
 public:
  zCImageWrapper();
  // Copies the overlap of the two images placed by their logical origins: at once when both
  // have the same geometry and coinciding areas, else row by row. No overlap answers 0.
  long CopyTo(CImage* destination);
};

class ZPLATFORMUTILS_API zCChannelWrapper : public zTGridLender<CSpoolGridT<unsigned char>, 1> {
 public:
  zCChannelWrapper();
};
