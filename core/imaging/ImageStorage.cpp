// Image persistence: what an image puts into its two composite-file entries.
// Header entry, 80 bytes, big-endian:
//   0 'imge' | 4 'iv32' | 8 bytes per unit (4) | 12 width (not 0) | 16 bytes per row (0 or 4 x width)
//   20 rows | 24 origin x | 28 origin y | 32 active top | 36 left | 40 bottom | 44 right | 48..79 zero
// Data entry: in scratch systems the pixels as they are in memory (B, G, R, A); in resource
// environments a 64-byte block led by 'arle' (the rest zero) and the ARLE stream, or, when that
// would be exactly as long as the raw pixels, the pixels byte-swapped (A, R, G, B). A reader
// tells the two resource forms apart by the entry's size alone.
#include <cstring>

#include "core/imaging/Image.h"
#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {

const unsigned long kHeaderSize = 80;
const unsigned long kLeadSize = 64;
const char kKind[] = "imge";
const char kFormat[] = "iv32";
const char kLead[] = "arle";
const unsigned long kFieldCount = 10;
const unsigned long long kLargestPixels = 0x7FFFFFFFull;

bool IsResourceSystem(CSpoolSys* system) { return system && system->Identify() == CSpoolSys::kSysResourceEnv; }

}  // namespace

bool CImage::StorageP(CSpoolMem* block, EStorageMsg message, unsigned long* argument) {
  if (!block) return false;
  CImage* image = static_cast<CImage*>(block);
  switch (message) {
    case kSmRead:
      return image->SpRead();
    case kSmWrite:
      return image->SpWrite();
    case kSmReadPost:
    case kSmWritePre:
    case kSmWritePost:
      return true;  // pixels need no check and no conversion around the raw transfer
    case kSmRestoreHeader:
      return image->SpRestore_(reinterpret_cast<CMemBlock*>(argument));
    case kSmPreserveHeader:
      return image->SpPreserve_(reinterpret_cast<CMemBlock*>(argument));
    case kSmHeaderSize:
      return SpPersistency_(argument);
    default:
      return CSpoolMem::StorageP(block, message, argument);
  }
}

// --- Header ---

unsigned char CImage::SpPreserve_(CMemBlock* header) {
  if (!header || header->Size() < kHeaderSize) {
    SetSmResult(kErrBufferSize);
    return 0;
  }
  unsigned char* at = reinterpret_cast<unsigned char*>(header->Get());
  std::memset(at, 0, kHeaderSize);
  std::memcpy(at, kKind, 4);
  std::memcpy(at + 4, kFormat, 4);
  const CiRect area = ActiveArea();
  const unsigned long fields[kFieldCount] = {BytesPerUnit(),
                                             UnitsPerRow(),
                                             BytesPerRow(),
                                             TotalRows(),
                                             (unsigned long)LogicalOrigin().x,
                                             (unsigned long)LogicalOrigin().y,
                                             (unsigned long)area.top,
                                             (unsigned long)area.left,
                                             (unsigned long)area.bottom,
                                             (unsigned long)area.right};
  for (unsigned long i = 0; i < kFieldCount; ++i) CorvixPutBE32_(at + 8 + 4 * i, fields[i]);
  return 1;
}

// Every field is checked before the image takes any of them, so a refused header (outside
// input) never leaves a geometry that the memory does not have.
unsigned char CImage::SpRestore_(CMemBlock* header) {
  if (!header || header->Size() < kHeaderSize) {
    SetSmResult(kErrInvalidFormat);
    return 0;
  }
  const unsigned char* at = reinterpret_cast<const unsigned char*>(header->Get());
  unsigned long f[kFieldCount];
  for (unsigned long i = 0; i < kFieldCount; ++i) f[i] = CorvixGetBE32_(at + 8 + 4 * i);
  if (std::memcmp(at, kKind, 4) != 0 || std::memcmp(at + 4, kFormat, 4) != 0) {
    SetSmResult(kErrInvalidFormat);
    return 0;
  }
  const unsigned long bytesPerUnit = f[0], width = f[1], bytesPerRow = f[2], rows = f[3];
  // Pixel memory is a DIB section of 4 x width bytes a row: other strides are refused.
  const unsigned long long rowBytes = 4ull * width;
  if (bytesPerUnit != 4 || width == 0 || (bytesPerRow != 0 && bytesPerRow != rowBytes)) {
    SetSmResult(kErrInvalidParameter);
    return 0;
  }
  if (rowBytes * rows > kLargestPixels) {
    SetSmResult(kErrInvalidSize);
    return 0;
  }
  if (IsAllocated()) {
    SetSmResult(kErrUnexpectedStatus);
    return 0;
  }
  if (!CSpoolGrid::Resize(4, width, rows, (unsigned long)rowBytes, 0, 1)) return 0;
  SetLogicalOrigin(C2iVector((long)f[4], (long)f[5]));
  SetActiveArea(CiRect((long)f[6], (long)f[7], (long)f[8], (long)f[9]));
  return 1;
}

// --- Data ---

// An empty data entry reads as success and leaves the memory as it is: an image without pixels
// stores nothing, and one that was never changed has had only its header written.
unsigned char CImage::SpRead() {
  CCmFile* file = SpoolF();
  const unsigned long entry = SpoolFRef().DataR();
  const unsigned long stored = file->EntrySize(entry);
  if (stored == 0) return 1;
  if (IsResourceSystem(SystemPhy())) return CompressorRead_(stored);
  const unsigned long raw = Size_();
  long status = stored <= raw ? file->ReadEntry_(entry, *this) : file->ReadEntryPartial_(entry, *this, 0, raw);
  SetSmResult(status);
  return status == 0;
}

// Sizes the data entry and checks that it says so before a byte is written.
static long SizeEntry(CCmFile* file, unsigned long entry, unsigned long size) {
  long status = file->AllocateEntry(entry, size);
  if (status == 0 && file->EntrySize(entry) != size) status = kErrDamagedCompositeFile;
  return status;
}

unsigned char CImage::SpWrite() {
  const unsigned long raw = Size_();
  if (raw != 0 && IsResourceSystem(SystemPhy())) return CompressorWrite_();
  CCmFile* file = SpoolF();
  const unsigned long entry = SpoolFRef().DataR();
  long status = SizeEntry(file, entry, raw);
  if (status == 0 && raw != 0) status = file->WriteEntry_(entry, *this);
  SetSmResult(status);
  return status == 0;
}

unsigned char CImage::CompressorWrite_() {
  const unsigned long long samples = (unsigned long long)TotalRows() * UnitsPerRow();
  unsigned long length = ARLEMaxBytes(samples);
  unsigned long total;
  if (length == 0 || !CorvixSizeSum(length, kLeadSize, total)) {
    SetSmResult(kErrInvalidSize);
    return 0;
  }
  CMemBlock buffer(total, CMemPool::Data());
  if (!buffer.IsValid()) {
    SetSmResult(kErrOutOfMemory);
    return 0;
  }
  unsigned char* lead = reinterpret_cast<unsigned char*>(buffer.Get());
  std::memset(lead, 0, kLeadSize);
  std::memcpy(lead, kLead, 4);
  long status = ARLECompress(this, lead + kLeadSize, length);
  if (status) {
    SetSmResult(status);
    return 0;
  }
  CCmFile* file = SpoolF();
  const unsigned long entry = SpoolFRef().DataR();
  const unsigned long raw = Size_();
  if (length + kLeadSize == raw) {
    // A compressed entry of exactly the raw size would read back as swapped pixels: store those.
    status = SizeEntry(file, entry, raw);
    if (status == 0) {
      if (!FlipFormat()) {
        SetSmResult(kErrOutOfMemory);
        return 0;
      }
      status = file->WriteEntry_(entry, *this);
      FlipFormat();
    }
  } else {
    status = SizeEntry(file, entry, length + kLeadSize);
    if (status == 0) status = file->WriteEntry(entry, buffer.Get());
  }
  SetSmResult(status);
  return status == 0;
}

unsigned char CImage::CompressorRead_(unsigned long stored) {
  CCmFile* file = SpoolF();
  const unsigned long entry = SpoolFRef().DataR();
  if (stored == Size_()) {
    long status = file->ReadEntry_(entry, *this);
    SetSmResult(status);
    if (status) return 0;
    FlipFormat();
    return 1;
  }
  if (stored < kLeadSize) {
    SetSmResult(kErrInvalidFormat);
    return 0;
  }
  CMemBlock buffer(stored, CMemPool::Data());
  if (!buffer.IsValid()) {
    SetSmResult(kErrOutOfMemory);
    return 0;
  }
  long status = file->ReadEntry(entry, buffer);
  if (status == 0 && std::memcmp(buffer.Get(), kLead, 4) != 0) status = kErrInvalidFormat;
  if (status == 0) {
    const unsigned char* stream = reinterpret_cast<const unsigned char*>(buffer.Get()) + kLeadSize;
    status = ARLEExpand(this, stream, stored - kLeadSize);
  }
  SetSmResult(status);
  return status == 0;
}

unsigned char CImage::FlipFormat() {
  const CiRect whole = TotalArea();
  if (whole.Empty()) return 1;
  CImNavigator navigator(this, &whole);
  if (!navigator.IsValid()) return 0;
  for (unsigned long r = 0; r < navigator.Rows(); ++r) CorvixFlip32_(navigator.Row(r), navigator.Width());
  return 1;
}
