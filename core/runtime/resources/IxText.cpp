/*
 * Gives read-only access to indexed text resources: numbered lists of texts stored in one block
 * that several users share. A CIxText constructor calls Validate, which subscribes to the shared
 * block, then Setup checks every entry and counts them, then ComputeOffset finds the chosen item;
 * any failure is kept in result instead of being thrown. Text pointers point into the block and
 * stay usable only while it is held. CIxTxHolder holds the block and counts itself in the text's
 * holders, CIxTextLocal keeps one such holder for its whole life, and CIxString answers a table
 * text or its default.
 */
#include "core/runtime/resources/IxText.h"

#include <cstring>

#include "core/application/Appl.h"
#include "core/runtime/resources/SharedRes.h"

// These tags are the resource types; the text tag is also what the first four header bytes must
// equal.
const char kCIxTextResType[] = "ixtx";
const char kCIxColorResType[] = "ixco";
const char kCIxImageResType[] = "ixim";
const char strings_[] = "strings_";
const char fragments_[] = "fragments_";

// Answered in place of null, so callers can always print the result.
const char CIxText::kInvalidText[] = "CIxText::Text(): invalid indexed text specification.";

namespace {

// Compared as four bytes against header bytes 4 to 7; no terminator is compared.
const char kIxVersion[] = "0100";
const unsigned long kLengthBytes = 2;  // the big-endian length in front of every text

// For example, bytes 0x01 0x02 give 258.
unsigned long ReadLength(const unsigned char* at) { return ((unsigned long)at[0] << 8) | at[1]; }

// Bytes an entry of text length L occupies: length, text, NUL, and a pad byte to an even size.
unsigned long EntryStep(unsigned long length) {
  // For example, length 3 takes 2 + 3 + 1 = 6 bytes, already even; length 4 takes 7, padded to 8.
  unsigned long bytes = kLengthBytes + length + 1;
  return bytes + (bytes & 1);
}

}  // namespace

bool CorvixIxHeaderValid_(CSpoolMem* block, const char* tag) {
  if (!block) return false;
  const char* data = block->Get();
  // The size test comes first, so the two comparisons never read past a block shorter than the
  // header.
  if (block->Size() < kIxHeaderSize || !data || std::memcmp(data, tag, 4) != 0 ||
      std::memcmp(data + 4, kIxVersion, 4) != 0) {
    // A null block fails without any result being set; a short or mismatched one records
    // kErrInvalidFormat on the block.
    block->SetSmResult(kErrInvalidFormat);
    return false;
  }
  return true;
}

bool CorvixIxStorageP_(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument, const char* tag) {
  switch (message) {
    case CSpoolMem::kSmReadPost:
      return CorvixIxHeaderValid_(block, tag);
    case CSpoolMem::kSmWritePre:
    case CSpoolMem::kSmWritePost:
      return false;  // indexed resources are read-only
    default:
      return CSpoolMem::StorageP(block, message, argument);
  }
}

// With P groups beyond the first, the group size is total / (P + 1): total 10 and P 1 give 5, so
// item 2 becomes entry 7.
unsigned long CorvixIxGroupIndex_(unsigned long index, unsigned long total, unsigned char platforms) {
  if (platforms == 0) return index;
  unsigned long translated;
  // When CorvixSizeSum reports failure, kIxNoIndex is answered, and ComputeOffset then rejects it
  // as out of range.
  if (!CorvixSizeSum(index, total / ((unsigned long)platforms + 1), translated)) return kIxNoIndex;
  return translated;
}

// ---------------------------------------------------------------------------------------------
// CIxText

CIxText::CIxText(CResourceEnv& env, long identity, unsigned long item)
    : subscriber(nullptr), index(kIxNoIndex), offset(0), entries(0), holders(0), result(0), platforms(0) {
  Validate(env, identity, nullptr, item);
}

CIxText::CIxText(CResourceEnv& env, const char* name, unsigned long item)
    : subscriber(nullptr), index(kIxNoIndex), offset(0), entries(0), holders(0), result(0), platforms(0) {
  Validate(env, 0, name, item);
}

CIxText::CIxText(CResourceEnv& env, long identity, const char* name, unsigned long item)
    : subscriber(nullptr), index(kIxNoIndex), offset(0), entries(0), holders(0), result(0), platforms(0) {
  Validate(env, identity, name, item);
}

// Loads the shared block, checks it and selects the item.
void CIxText::Validate(CResourceEnv& env, long identity, const char* name, unsigned long item) {
  // A name, when given, wins over the identity.
  CResRef reference = name ? CResRef(kCIxTextResType, name, 1) : CResRef(kCIxTextResType, identity, 1);
  CSuParms parms(1, reference, CSmRef(), StorageP, CSpoolSys::SSCFProc, CSpoolSys::kDefaultPriority);
  result = GetSharedSubscriber_(subscriber, CSuCreation(&env, 0, 0), parms);
  // Without a subscriber, Setup and ComputeOffset have no block to work on.
  if (result) return;
  result = Setup();
  // kIxNoIndex leaves the object valid but with no current item.
  if (result || item == kIxNoIndex) return;
  result = ComputeOffset(item, offset);
  // The index is set only once its offset is known, so Text never uses an offset from another
  // item.
  if (result == 0) index = item;
}

CIxText::~CIxText() {
  if (subscriber) ReleaseSharedSubscriber_(subscriber);
  subscriber = nullptr;
}

unsigned char CIxText::IsValid() const { return result == 0 && subscriber && subscriber->IsValid(); }

// Counts the entries. Every entry must hold its length, its text and its NUL inside the block;
// the pad byte of the last one may be missing.
long CIxText::Setup() {
  if (!subscriber) return kErrUnexpectedStatus;
  const unsigned long size = subscriber->Size();
  // Either the header alone (no entries) or room for the smallest entry: a length and a NUL. Sizes
  // 25 and 26 are rejected.
  if (size != kIxHeaderSize && size < kIxHeaderSize + 3) return kErrInvalidFormat;
  // The holder reads the block into memory for the scan and lets it go on every return.
  CHolder holder(subscriber, 0, 0, nullptr, 1);
  if (!holder.IsHeld()) return CorvixError_(subscriber->SmResult());
  const unsigned char* data = reinterpret_cast<const unsigned char*>(subscriber->Get());
  unsigned long count = 0;
  for (unsigned long at = kIxHeaderSize; at < size;) {
    if (size - at < kLengthBytes + 1) return kErrInvalidFormat;
    unsigned long length = ReadLength(data + at);
    // The bound is written as a subtraction, which cannot wrap: the test above ensures size - at
    // >= 3.
    if (length > size - at - kLengthBytes - 1 || data[at + kLengthBytes + length] != 0) return kErrInvalidFormat;
    ++count;
    unsigned long step = EntryStep(length);
    // For example, a last entry of length 4 that starts 7 bytes before the end has a step of 8. It
    // is already counted, so the scan stops.
    if (step > size - at) break;  // the last entry without its pad byte
    at += step;
  }
  // Offset 23 always lies inside the block, since the size is at least the header's.
  platforms = (unsigned char)data[kIxPlatformsOffset];
  // The count must split into P + 1 equal groups; for example, 7 entries with P = 1 fail. On
  // failure entries stays 0.
  if (platforms > 0 && count % ((unsigned long)platforms + 1) != 0) return kErrNotEnoughEntries;
  entries = count;
  return kErrNone;
}

long CIxText::ComputeOffset(unsigned long item, unsigned long& offsetOut) {
  if (item == kIxNoIndex) return kErrInvalidParameter;
  unsigned long entry = index_(item);
  // The translated entry must lie below the count of all groups.
  if (entry >= entries) return kErrNotFound;
  // The holder keeps the block in memory during the walk and is counted in holders.
  CIxTxHolder holder(this, 1);
  if (holder.Result()) return holder.Result();
  const unsigned long size = subscriber->Size();
  const unsigned char* data = reinterpret_cast<const unsigned char*>(subscriber->Get());
  unsigned long at = kIxHeaderSize;
  for (unsigned long skipped = 0; skipped < entry; ++skipped) {
    if (size - at < kLengthBytes) return kErrNotFound;
    unsigned long step = EntryStep(ReadLength(data + at));
    // A step that reaches the end leaves no next entry inside the block.
    if (step >= size - at) return kErrNotFound;
    at += step;
  }
  // At least the length and one more byte, the NUL that Setup checked, must remain.
  if (size - at <= kLengthBytes) return kErrInvalidFormat;
  // The offset points past the length bytes, at the text itself.
  offsetOut = at + kLengthBytes;
  return kErrNone;
}

long CIxText::SetIndex(unsigned long newIndex) {
  if (newIndex == kIxNoIndex) {
    index = kIxNoIndex;
    offset = 0;
    return kErrNone;
  }
  unsigned long newOffset = 0;
  long status = ComputeOffset(newIndex, newOffset);
  if (status) return status;
  index = newIndex;
  offset = newOffset;
  return kErrNone;
}

const char* CIxText::TextAt(unsigned long byteOffset) const {
  // Only the memory is checked here, not a holder; the pointer stays usable only while some holder
  // keeps the block.
  if (!subscriber || !subscriber->HasMemory() || byteOffset >= subscriber->Size()) return kInvalidText;
  return subscriber->Get() + byteOffset;
}

const char* CIxText::Text() const {
  if (index == kIxNoIndex) return kInvalidText;
  return TextAt(offset);
}

const char* CIxText::Text(unsigned long item) {
  if (item == kIxNoIndex) return Text();
  unsigned long itemOffset = 0;
  // index and offset are left untouched, so the current item stays as it was.
  if (ComputeOffset(item, itemOffset) != 0) return kInvalidText;
  return TextAt(itemOffset);
}

bool CIxText::StorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CorvixIxStorageP_(block, message, argument, kCIxTextResType);
}

// ---------------------------------------------------------------------------------------------
// CIxTxHolder

CIxTxHolder::CIxTxHolder(CIxText* text, unsigned char hold)
    : CHolder(text ? text->Subscriber() : nullptr, 0, 0, nullptr, hold), text(text), result(0) {
  // When holding fails, holders is not incremented, and the destructor, which checks result, does
  // not decrement it.
  if (hold && !IsHeld()) {
    // kErrGeneric covers a null text or a text with no subscriber.
    result = text && text->Subscriber() ? CorvixError_(text->Subscriber()->SmResult()) : kErrGeneric;
    return;
  }
  if (text) ++text->holders;
}

CIxTxHolder::~CIxTxHolder() {
  if (result == 0 && text) --text->holders;
}

// ---------------------------------------------------------------------------------------------
// CIxTextLocal

CIxTextLocal::CIxTextLocal(CResourceEnv& env, long identity, unsigned long index)
    : CIxText(env, identity, index), holder(nullptr) {
  HoldForLife();
}

CIxTextLocal::CIxTextLocal(CResourceEnv& env, const char* name, unsigned long index)
    : CIxText(env, name, index), holder(nullptr) {
  HoldForLife();
}

void CIxTextLocal::HoldForLife() {
  // A failed base construction is left as it is; no holder is made.
  if (result) return;
  holder = new CIxTxHolder(this, 1);
  if (!holder) {
    result = kErrOutOfMemory;
  } else if (holder->Result()) {
    result = holder->Result();
  }
}

CIxTextLocal::~CIxTextLocal() {
  delete holder;
  holder = nullptr;
}

// ---------------------------------------------------------------------------------------------
// CIxString

CIxString::CIxString(const char* defaultText, unsigned long index, const char* table, CResourceEnv* env)
    : defaultText(defaultText), local(nullptr) {
  // A missing environment falls back to the application's, when there is an application.
  if (!env && CAppl::Appl()) env = CAppl::Appl()->ResEnv();
  if (!env || index == kIxNoIndex) return;
  local = new CIxTextLocal(*env, table ? table : strings_, index);
  // Failed lookups are thrown away, so IxString answers the default text.
  if (local && local->Result() != 0) {
    delete local;
    local = nullptr;
  }
}

CIxString::~CIxString() {
  delete local;
  local = nullptr;
}

// A kept local object has result 0, so Validate set its index and Text answers that entry.
const char* CIxString::IxString() const { return local ? local->Text() : defaultText; }
