#pragma once
// CPositioner: places a rectangle relative to a reference rectangle, one axis at a time. Each
// coordinate is a fraction of the reference's size plus a fixed offset, and the placed rectangle
// is anchored at an alignment point of its own:
//   size     = reference size x DSize + SSize
//   anchor   = reference top-left + reference size x DPos + SPos
//   top-left = anchor - size x Align
// Positioners usually come from 'posi' resources (68 bytes, big-endian):
//   0 "posi" | 4 "0100" | 8..23 not interpreted | 24 DPos x, y | 32 SPos x, y | 40 DSize x, y |
//   48 SSize x, y | 56 Align x, y (32-bit IEEE floats) | 64 flags: bit 0 FixXSize, 1 FixYSize,
//   2 FixXPos, 3 FixYPos
#include "core/geometry/FloatRect.h"
#include "core/geometry/FloatVector.h"
#include "core/geometry/IntRect.h"
#include "core/geometry/IntVector.h"
#include "core/runtime/memory/MemPool.h"
#include "core/runtime/spool/SpoolMem.h"
#include "core/qelcorvix_export.h"

class CResourceEnv;

extern QELCORVIX_API const char kCPositionerResType[];  // "posi"

class QELCORVIX_API CPositioner : public CBaseObject {
 public:
  enum : unsigned long { kRecordSize = 68 };

  CPositioner();
  CPositioner(const C2Vector& dPos, const C2Vector& sPos, const C2Vector& dSize, const C2Vector& sSize,
              const C2Vector& align, unsigned char fixXSize, unsigned char fixYSize, unsigned char fixXPos,
              unsigned char fixYPos);
  CPositioner(const C2Vector& dPos, const C2iVector& sPos, const C2Vector& dSize, const C2iVector& sSize,
              const C2Vector& align, unsigned char fixXSize, unsigned char fixYSize, unsigned char fixXPos,
              unsigned char fixYPos);
  CPositioner(const CPositioner& other) = default;
  CPositioner& operator=(const CPositioner& other) = default;

  // The placed rectangle in a reference.
  CRect Position(const CRect& reference) const;
  // First makes every axis whose Fix flags are clear keep the current rectangle's own value (the
  // change stays in the positioner), then places in the reference. The kept position is stored
  // relative to the reference's top-left, so a current rectangle in the reference's coordinates
  // comes back unchanged wherever the reference lies.
  CRect Position(const CRect& reference, const CRect& current);
  CiRect Position(const CiRect& reference) const;
  CiRect Position(const CiRect& reference, const CiRect& current);

  // Loads the fields from a 'posi' resource, by name when name is not null, else by identity.
  long SetupFromRes(CResourceEnv& env, long identity, const char* name);
  long SetupFromRes(CResourceEnv& env, const char* name) { return SetupFromRes(env, 0, name); }
  static long CreateFromRes(CPositioner*& out, CResourceEnv& env, long identity);
  static long CreateFromRes(CPositioner*& out, CResourceEnv& env, const char* name);

  const C2Vector& DPos() const { return dPos; }
  const C2Vector& SPos() const { return sPos; }
  const C2Vector& DSize() const { return dSize; }
  const C2Vector& SSize() const { return sSize; }
  const C2Vector& Align() const { return align; }
  C2iVector SiPos() const { return C2iVector_(sPos); }
  C2iVector SiSize() const { return C2iVector_(sSize); }
  unsigned char FixXSize() const { return fixXSize; }
  unsigned char FixYSize() const { return fixYSize; }
  unsigned char FixXPos() const { return fixXPos; }
  unsigned char FixYPos() const { return fixYPos; }
  void SetDPos(const C2Vector& v) { dPos = v; }
  void SetSPos(const C2Vector& v) { sPos = v; }
  void SetSPos(const C2iVector& v) { sPos = C2Vector_(v); }
  void SetDSize(const C2Vector& v) { dSize = v; }
  void SetSSize(const C2Vector& v) { sSize = v; }
  void SetSSize(const C2iVector& v) { sSize = C2Vector_(v); }
  void SetAlign(const C2Vector& v) { align = v; }
  void SetFixXSize(unsigned char v) { fixXSize = v; }
  void SetFixYSize(unsigned char v) { fixYSize = v; }
  void SetFixXPos(unsigned char v) { fixXPos = v; }
  void SetFixYPos(unsigned char v) { fixYPos = v; }

  // Conversions. Integer to float is exact; float to integer rounds to the nearest integer,
  // halves up, by adding 1048576.5 in single precision (valid above -1048576.5). Public, since
  // the element framework converts its rectangles with them.
  static CRect CRect_(const CiRect& r);
  static CiRect CiRect_(const CRect& r);
  static C2Vector C2Vector_(const C2iVector& v);
  static C2iVector C2iVector_(const C2Vector& v);
  static long Round_(float v);

  // Storage procedure of 'posi' records: size, kind and version checked, the eleven words from
  // offset 24 byte-swapped.
  static bool PositionerStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

 private:
  void LoadRecord(const unsigned char* record);

  C2Vector dPos;
  C2Vector sPos;
  C2Vector dSize;
  C2Vector sSize;
  C2Vector align;
  unsigned char fixXSize;
  unsigned char fixYSize;
  unsigned char fixXPos;
  unsigned char fixYPos;
};
