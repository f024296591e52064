/*
 * Opens a shared "ixco" block through a subscriber that is kept for the object's whole life,
 * checks it once in Validate, then reads colours straight out of the block on each request. Every
 * read holds the block with a CIxCoHolder, maps the item through index_ to an entry and decodes
 * four big-endian bytes. The current index and colour change only through Validate and SetIndex.
 */
#include "core/runtime/resources/IxColor.h"

#include "core/runtime/resources/SharedRes.h"
#include "core/runtime/status/ByteOrder.h"

CIxColor::CIxColor(CResourceEnv& env, long identity, unsigned long item)
    : subscriber(nullptr), index(kIxNoIndex), color(0), result(0), platforms(0) {
  Validate(env, identity, nullptr, item);
}

CIxColor::CIxColor(CResourceEnv& env, const char* name, unsigned long item)
    : subscriber(nullptr), index(kIxNoIndex), color(0), result(0), platforms(0) {
  Validate(env, 0, name, item);
}

CIxColor::CIxColor(CResourceEnv& env, long identity, const char* name, unsigned long item)
    : subscriber(nullptr), index(kIxNoIndex), color(0), result(0), platforms(0) {
  Validate(env, identity, name, item);
}

// Loads the shared block, checks its length and groups and reads the selected colour.
void CIxColor::Validate(CResourceEnv& env, long identity, const char* name, unsigned long item) {
  CResRef reference = name ? CResRef(kCIxColorResType, name, 1) : CResRef(kCIxColorResType, identity, 1);
  CSuParms parms(1, reference, CSmRef(), StorageP, CSpoolSys::SSCFProc, CSpoolSys::kDefaultPriority);
  result = GetSharedSubscriber_(subscriber, CSuCreation(&env, 0, 0), parms);
  // Any nonzero status ends validation here; the destructor still releases whatever subscriber was
  // set.
  if (result) return;
  const unsigned long size = subscriber->Size();
  // The length is checked before the block is held: 72 bytes pass (the 24-byte header plus 12
  // entries), while 70 or 20 bytes fail.
  if (size < kIxHeaderSize || size % 4 != 0) {
    result = kErrInvalidFormat;
    return;
  }
  CIxCoHolder holder(this, 1);
  if ((result = holder.Result()) != 0) return;
  platforms = (unsigned char)subscriber->Get()[kIxPlatformsOffset];
  // With P platforms the entries split into P + 1 equal groups: 12 entries with P = 2 give
  // Entries() of 4, while 13 entries would fail.
  if (platforms > 0 && entries_() % ((unsigned long)platforms + 1) != 0) {
    result = kErrNotEnoughEntries;
    return;
  }
  // Without an item the object is valid but has no current colour.
  if (item == kIxNoIndex) return;
  result = GetColor(item, &color);
  if (result == 0) index = item;
}

CIxColor::~CIxColor() {
  if (subscriber) ReleaseSharedSubscriber_(subscriber);
  subscriber = nullptr;
}

unsigned char CIxColor::IsValid() const { return result == 0 && subscriber && subscriber->IsValid(); }

unsigned long CIxColor::entries_() const {
  if (!subscriber || subscriber->Size() < kIxHeaderSize) return 0;
  return (subscriber->Size() - kIxHeaderSize) / 4;
}

unsigned long CIxColor::Entries() const { return entries_() / ((unsigned long)platforms + 1); }

long CIxColor::GetColor(unsigned long item, CImVector* out) {
  if (item == kIxNoIndex) return kErrInvalidParameter;
  unsigned long entry = index_(item);
  CIxCoHolder holder(this, 1);
  if (holder.Result()) return holder.Result();
  // The bound is entries_(), counted over all groups, applied after index_ has mapped the item.
  if (entry >= entries_()) return kErrNotFound;
  const unsigned char* at = reinterpret_cast<const unsigned char*>(subscriber->Get()) + kIxHeaderSize + 4 * entry;
  if (out) *out = CImVector(CorvixGetBE32_(at));
  return kErrNone;
}

long CIxColor::SetIndex(unsigned long newIndex) {
  if (newIndex == kIxNoIndex) {
    index = kIxNoIndex;
    color = CImVector(0ul);
    return kErrNone;
  }
  CImVector newColor;
  long status = GetColor(newIndex, &newColor);
  if (status) return status;
  index = newIndex;
  color = newColor;
  return kErrNone;
}

CImVector CIxColor::Color(unsigned long item) {
  CImVector value(0ul);
  if (GetColor(item, &value) != 0) return CImVector(0ul);
  return value;
}

bool CIxColor::StorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CorvixIxStorageP_(block, message, argument, kCIxColorResType);
}

CIxCoHolder::CIxCoHolder(CIxColor* colors, unsigned char hold)
    : CHolder(colors ? colors->Subscriber() : nullptr, 0, 0, nullptr, hold), colors(colors), result(0) {
  // A failed hold turns the subscriber's storage status into a run-time error, or kErrGeneric when
  // there is no subscriber to ask; callers check Result before touching the block.
  if (hold && !IsHeld())
    result = colors && colors->Subscriber() ? CorvixError_(colors->Subscriber()->SmResult()) : kErrGeneric;
}
