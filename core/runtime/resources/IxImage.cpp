/*
 * Reads an "ixim" list block once, builds a spool table with one row per record, fills the rows of
 * one platform group with images loaded from their records, and then lets the list block go.
 * Validate sets the order: it obtains the block, Setup checks it and creates the table, LoadRecord
 * loads each image, and SetIndex selects the item. Destruct hands every image back and frees the
 * table. Later lookups touch only the table, which is held while a row is read.
 */
#include "core/runtime/resources/IxImage.h"

#include <cstring>

#include "core/application/Appl.h"
#include "core/runtime/resources/ResImage.h"
#include "core/runtime/resources/SharedRes.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"

CIxImage::CIxImage(CResourceEnv& env, long identity, unsigned long item)
    : table(nullptr), index(kIxNoIndex), result(0), platforms(0) {
  Validate(env, identity, nullptr, item);
}

CIxImage::CIxImage(CResourceEnv& env, const char* name, unsigned long item)
    : table(nullptr), index(kIxNoIndex), result(0), platforms(0) {
  Validate(env, 0, name, item);
}

CIxImage::CIxImage(CResourceEnv& env, long identity, const char* name, unsigned long item)
    : table(nullptr), index(kIxNoIndex), result(0), platforms(0) {
  Validate(env, identity, name, item);
}

// Loads the list block, the images of the group and the item; the block goes again at the end.
void CIxImage::Validate(CResourceEnv& env, long identity, const char* name, unsigned long item) {
  CResRef reference = name ? CResRef(kCIxImageResType, name, 1) : CResRef(kCIxImageResType, identity, 1);
  CSuParms parms(1, reference, CSmRef(), StorageP, CSpoolSys::SSCFProc, CSpoolSys::kDefaultPriority);
  CSubscriber* block = nullptr;
  result = GetSharedSubscriber_(block, CSuCreation(&env, 0, 0), parms);
  if (result) return;
  result = Setup(env, block);
  if (result == 0 && item != kIxNoIndex) result = SetIndex(item);
  // The list block is released on every path after a successful subscription, since the table
  // keeps everything the lookups need.
  ReleaseSharedSubscriber_(block);
}

CIxImage::~CIxImage() {
  Destruct();
  // Setting the result after Destruct makes IsValid answer false for anything that still looks at
  // the object.
  result = kErrUnexpectedStatus;
}

long CIxImage::CreateTable(unsigned long rows) {
  // The table lives in the application's spool environment, so without an application there is
  // nowhere to put it.
  CSpoolEnv* spool = CAppl::Appl() ? CAppl::Appl()->SpoolEnv() : nullptr;
  if (!spool) return kErrInvalidParameter;
  table = new CSpoolDynTable<CImRfEntry>(CSdtCreation<CImRfEntry>(spool, CDynParms(rows, 0)), CSdtParms<CImRfEntry>());
  if (!table) return kErrOutOfMemory;
  if (!table->IsValid()) {
    delete table;
    table = nullptr;
    return kErrFailedCreation;
  }
  return kErrNone;
}

long CIxImage::Setup(CResourceEnv& env, CSubscriber* block) {
  if (!block) return kErrInvalidParameter;
  const unsigned long size = block->Size();
  // Records are 40 bytes after the 24-byte header, so 24 + 3 * 40 = 144 bytes passes and 150
  // fails.
  if (size < kIxHeaderSize || (size - kIxHeaderSize) % kRecordSize != 0) return kErrInvalidFormat;
  CHolder blockHolder(block, 0, 0, nullptr, 1);
  if (!blockHolder.IsHeld()) return CorvixError_(block->SmResult());
  const unsigned char* data = reinterpret_cast<const unsigned char*>(block->Get());
  const unsigned long records = (size - kIxHeaderSize) / kRecordSize;
  platforms = data[kIxPlatformsOffset];
  if (platforms > 0 && records % ((unsigned long)platforms + 1) != 0) return kErrNotEnoughEntries;
  long status = CreateTable(records);
  if (status) return status;
  CHolder tableHolder(table, 1, 0, nullptr, 1);
  if (!tableHolder.IsHeld()) return CorvixError_(table->SmResult());
  const CImRfEntry empty;
  // Every row starts empty, so rows of the other groups and records without the present flag read
  // back as null images.
  if (!table->InsertEntries(&empty, records)) return kErrExpansion;
  const unsigned long group = records / ((unsigned long)platforms + 1);
  // Only one group is loaded: the whole table when P = 0, else the second group. For 9 records and
  // P = 2, group is 3 and rows 3, 4 and 5 are filled.
  const unsigned long first = platforms > 0 ? group : 0;
  for (unsigned long i = first; i < first + group; ++i) {
    CImRfEntry row;
    status = LoadRecord(env, data + kIxHeaderSize + i * kRecordSize, row);
    // A failing record stops the load; rows already filled stay in the table, and Destruct gives
    // them back later.
    if (status) return status;
    *table->Entry(i) = row;
  }
  return kErrNone;
}

long CIxImage::LoadRecord(CResourceEnv& env, const unsigned char* record, CImRfEntry& row) {
  const unsigned long flags = CorvixGetBE32_(record + kFlagsOffset);
  // A record without the present flag leaves its row empty and counts as a success.
  if (!(flags & kFlagPresent)) return kErrNone;
  // The name field comes from the file: it is cut to 31 characters and always terminated.
  char name[CResRef::kNameSize];
  std::memcpy(name, record + kNameOffset, sizeof name - 1);
  name[sizeof name - 1] = 0;
  const CImResRef reference = (flags & kFlagByName) ? CImResRef(name, 1) : CImResRef((long)CorvixGetBE32_(record), 1);
  const CImCreation creation(&env, 0, 0);
  const CImParms parms(1, reference, CSmRef(), CImage::StorageP, CSpoolSys::SSCFProc, CSpoolSys::kDefaultPriority);
  CImage* image = nullptr;
  long status;
  // Shared wins over local when both flags are set. A record with neither flag gets a private
  // image that is marked neither shared nor local.
  if (flags & kFlagShared) {
    status = GetSharedImage_(image, creation, parms);
    row = CImRfEntry(image, 1, 0);
  } else if (flags & kFlagLocal) {
    status = GetLocalImage_(image, creation, parms);
    row = CImRfEntry(image, 0, 1);
  } else {
    status = NewResImage_(image, creation, parms);
    row = CImRfEntry(image, 0, 0);
  }
  return status;
}

long CIxImage::Destruct() {
  if (!table) return kErrNone;
  // An invalid table is not held or walked; only the table itself is deleted.
  if (table->IsValid()) {
    CHolder holder(table, 1, 0, nullptr, 1);
    if (!holder.IsHeld()) return CorvixError_(table->SmResult());
    for (unsigned long i = 0; i < table->Used(); ++i) {
      CImRfEntry* row = table->Entry(i);
      if (!row->Image()) continue;
      // Shared images go back through the shared release; local and private images are deleted
      // outright.
      if (row->IsShared()) {
        CSubscriber* shared = row->Image();
        ReleaseSharedSubscriber_(shared);
      } else {
        delete row->Image();
      }
      row->SetImage(nullptr);
    }
  }
  delete table;
  table = nullptr;
  return kErrNone;
}

unsigned char CIxImage::IsValid() const { return result == 0 && table && table->IsValid(); }

unsigned long CIxImage::entries_() const { return table ? table->Used() : 0; }

unsigned long CIxImage::Entries() const { return entries_() / ((unsigned long)platforms + 1); }

long CIxImage::SetIndex(unsigned long newIndex) {
  // The mapped row is checked against all rows of the table, not only the loaded group, so an item
  // whose row holds no image can still be selected.
  if (newIndex != kIxNoIndex && (!table || index_(newIndex) >= entries_())) return kErrNotFound;
  index = newIndex;
  return kErrNone;
}

CImage* CIxImage::Image() {
  unsigned char shared, local;
  return Image(index, shared, local);
}

CImage* CIxImage::Image(unsigned char& shared, unsigned char& local) { return Image(index, shared, local); }

CImage* CIxImage::Image(unsigned long item) {
  unsigned char shared, local;
  return Image(item, shared, local);
}

CImage* CIxImage::Image(unsigned long item, unsigned char& shared, unsigned char& local) {
  // Both flags are cleared first, so every null answer leaves them at 0.
  shared = local = 0;
  if (item == kIxNoIndex || !table) return nullptr;
  const unsigned long row = index_(item);
  if (row >= entries_()) return nullptr;
  CHolder holder(table, 0, 0, nullptr, 1);
  // A table that cannot be held answers null, just as for an item without an image.
  if (!holder.IsHeld()) return nullptr;
  const CImRfEntry* entry = table->Entry(row);
  if (!entry->Image()) return nullptr;
  shared = entry->IsShared();
  local = entry->IsLocal();
  return entry->Image();
}

bool CIxImage::StorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CorvixIxStorageP_(block, message, argument, kCIxImageResType);
}
