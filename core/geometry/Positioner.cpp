/*
 * Places a rectangle relative to a reference rectangle: its size is the reference size times dSize
 * plus sSize, its anchor is the reference top-left plus the reference size times dPos plus sPos,
 * and align chooses which point of the result sits on the anchor. Integer rectangles go through
 * float forms and are rounded back. The two-rectangle Position first rewrites the free axes from a
 * current rectangle, so it changes the object. Records are checked and word-flipped by
 * PositionerStorageP and read by LoadRecord. SetupFromRes drives both, and CreateFromRes wraps it
 * with allocation.
 */
#include "core/geometry/Positioner.h"

#include <cstring>

#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/Subscriber.h"

// Resource type tag; a valid record must also begin with these four bytes.
const char kCPositionerResType[] = "posi";

namespace {

// Eleven words from offset 24 reach offset 68: the five float pairs (24 to 63) and the flags word
// at 64.
const unsigned long kFirstSwappedWord = 24;
const unsigned long kSwappedWords = 11;
const unsigned long kFlagsOffset = 64;

}  // namespace

// With every member zero, Position gives an empty rectangle at the reference's top-left.
CPositioner::CPositioner()
    : dPos(0), sPos(0), dSize(0), sSize(0), align(0), fixXSize(0), fixYSize(0), fixXPos(0), fixYPos(0) {}

CPositioner::CPositioner(const C2Vector& dPos, const C2Vector& sPos, const C2Vector& dSize, const C2Vector& sSize,
                         const C2Vector& align, unsigned char fixXSize, unsigned char fixYSize, unsigned char fixXPos,
                         unsigned char fixYPos)
    : dPos(dPos),
      sPos(sPos),
      dSize(dSize),
      sSize(sSize),
      align(align),
      fixXSize(fixXSize),
      fixYSize(fixYSize),
      fixXPos(fixXPos),
      fixYPos(fixYPos) {}

CPositioner::CPositioner(const C2Vector& dPos, const C2iVector& sPos, const C2Vector& dSize, const C2iVector& sSize,
                         const C2Vector& align, unsigned char fixXSize, unsigned char fixYSize, unsigned char fixXPos,
                         unsigned char fixYPos)
    : CPositioner(dPos, C2Vector_(sPos), dSize, C2Vector_(sSize), align, fixXSize, fixYSize, fixXPos, fixYPos) {}

// ---------------------------------------------------------------------------------------------
// Placing

CRect CPositioner::Position(const CRect& reference) const {
  const C2Vector refTopLeft(reference.left, reference.top);
  const C2Vector refSize(reference.right - reference.left, reference.bottom - reference.top);
  // Example: reference 100 wide, dSize.x 0.5 and sSize.x 10 give width 60; dPos.x 1, sPos.x -5 and
  // align.x 1 put the anchor at left + 95 and the left edge at left + 35.
  const C2Vector size = refSize * dSize + sSize;
  const C2Vector anchor = refTopLeft + refSize * dPos + sPos;
  const C2Vector topLeft = anchor - size * align;
  // CRect takes top, left, bottom, right, in the same order CRect_ uses.
  return CRect(topLeft.y, topLeft.x, topLeft.y + size.y, topLeft.x + size.x);
}

// A free axis keeps the current rectangle's anchor and size. Placing adds the reference's
// top-left to the static position, so the anchor is kept relative to it.
CRect CPositioner::Position(const CRect& reference, const CRect& current) {
  const C2Vector currentSize(current.right - current.left, current.bottom - current.top);
  // The point of the current rectangle that align selects, which becomes the kept anchor on free
  // axes.
  const C2Vector anchor = C2Vector(current.left, current.top) + currentSize * align;
  if (!fixXPos) {
    dPos.x = 0;
    sPos.x = anchor.x - reference.left;
  }
  if (!fixYPos) {
    dPos.y = 0;
    sPos.y = anchor.y - reference.top;
  }
  if (!fixXSize) {
    dSize.x = 0;
    sSize.x = currentSize.x;
  }
  if (!fixYSize) {
    dSize.y = 0;
    sSize.y = currentSize.y;
  }
  // The rewritten members stay, so later single-argument calls reuse the captured anchor and size.
  return Position(reference);
}

CiRect CPositioner::Position(const CiRect& reference) const { return CiRect_(Position(CRect_(reference))); }

CiRect CPositioner::Position(const CiRect& reference, const CiRect& current) {
  return CiRect_(Position(CRect_(reference), CRect_(current)));
}

// ---------------------------------------------------------------------------------------------
// Conversions

long CPositioner::Round_(float v) {
  // Adding 2^20 + 0.5 and truncating rounds halves upward for values above -2^20; 2.5 gives
  // 1048579, so the result is 3.
  volatile float shifted = v + 1048576.5f;  // rounded to single precision, also on the x87
  return (long)shifted - 1048576L;
}

CRect CPositioner::CRect_(const CiRect& r) { return CRect((float)r.top, (float)r.left, (float)r.bottom, (float)r.right); }

CiRect CPositioner::CiRect_(const CRect& r) { return CiRect(Round_(r.top), Round_(r.left), Round_(r.bottom), Round_(r.right)); }

C2Vector CPositioner::C2Vector_(const C2iVector& v) { return C2Vector((float)v.x, (float)v.y); }

C2iVector CPositioner::C2iVector_(const C2Vector& v) { return C2iVector(Round_(v.x), Round_(v.y)); }

// ---------------------------------------------------------------------------------------------
// Resources

bool CPositioner::PositionerStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  // A null block fails without setting a result.
  if (!block) return false;
  switch (message) {
    case CSpoolMem::kSmReadPost:
    case CSpoolMem::kSmWritePre:
    case CSpoolMem::kSmWritePost: {
      char* record = block->Get();
      // The size is checked before any word is flipped, so the flip never runs past a short block.
      if (block->Size() != kRecordSize || !record) {
        block->SetSmResult(kErrInvalidFormat);
        return false;
      }
      // The same flip runs after reading and around writing; the tag and version at offsets 0 to 7
      // are outside it.
      CorvixFlip32_(record + kFirstSwappedWord, kSwappedWords);
      // Type tag followed by the version text "0100"; anything else is rejected after the flip.
      if (std::memcmp(record, kCPositionerResType, 4) != 0 || std::memcmp(record + 4, "0100", 4) != 0) {
        block->SetSmResult(kErrInvalidFormat);
        return false;
      }
      block->SetSmResult(0);
      return true;
    }
    default:
      // All other messages get the default storage handling.
      return CSpoolMem::StorageP(block, message, argument);
  }
}

void CPositioner::LoadRecord(const unsigned char* record) {
  dPos = C2Vector(CorvixGet_<float>(record + 24), CorvixGet_<float>(record + 28));
  sPos = C2Vector(CorvixGet_<float>(record + 32), CorvixGet_<float>(record + 36));
  dSize = C2Vector(CorvixGet_<float>(record + 40), CorvixGet_<float>(record + 44));
  sSize = C2Vector(CorvixGet_<float>(record + 48), CorvixGet_<float>(record + 52));
  align = C2Vector(CorvixGet_<float>(record + 56), CorvixGet_<float>(record + 60));
  // Bits 0 to 3 set fixXSize, fixYSize, fixXPos and fixYPos in that order; higher bits are
  // ignored.
  const unsigned long flags = CorvixGet_<unsigned long>(record + kFlagsOffset);
  fixXSize = (flags & 1) ? 1 : 0;
  fixYSize = (flags & 2) ? 1 : 0;
  fixXPos = (flags & 4) ? 1 : 0;
  fixYPos = (flags & 8) ? 1 : 0;
}

// The record is read through a temporary subscriber that lives only for the call. An empty
// entry is read without the storage procedure, so the size is checked here as well.
long CPositioner::SetupFromRes(CResourceEnv& env, long identity, const char* name) {
  CSubscriber block(CSuCreation(&env, 0, 0));
  if (!block.IsValid()) return CorvixError_(env.ResResult());
  // A non-null name selects the entry by name; otherwise identity is used.
  CResRef reference = name ? CResRef(kCPositionerResType, name, 0) : CResRef(kCPositionerResType, identity, 0);
  CSuParms parms(1, reference, CSmRef(), PositionerStorageP, CSpoolSys::SSCFProc, CSpoolSys::kDefaultPriority);
  if (!block.Subscribe(parms)) return CorvixError_(env.ResResult());
  // The holder keeps the block loaded while LoadRecord reads it.
  CHolder holder(&block, 0, 0, CHolder::DefaultErrorP, 1);
  if (!holder.IsHeld()) return CorvixError_(block.SmResult());
  if (block.Size() != kRecordSize) return kErrInvalidFormat;
  LoadRecord(reinterpret_cast<const unsigned char*>(block.Get()));
  return kErrNone;
}

long CPositioner::CreateFromRes(CPositioner*& out, CResourceEnv& env, long identity) {
  out = new CPositioner;
  if (!out) return kErrOutOfMemory;
  long status = out->SetupFromRes(env, identity, nullptr);
  // On any failure the new object is deleted and out is null, so the caller owns out only on
  // kErrNone.
  if (status) {
    delete out;
    out = nullptr;
  }
  return status;
}

long CPositioner::CreateFromRes(CPositioner*& out, CResourceEnv& env, const char* name) {
  out = new CPositioner;
  if (!out) return kErrOutOfMemory;
  long status = out->SetupFromRes(env, 0, name);
  if (status) {
    delete out;
    out = nullptr;
  }
  return status;
}
