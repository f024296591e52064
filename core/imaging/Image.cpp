#include "core/imaging/Image.h"

#include <cmath>
#include <cstring>

#include "core/runtime/status/CorvixStatus.h"

const char kCImageResType[] = "ImageIV32ARGB";

namespace {

// The pixel address of an image with no pixels (width or rows 0): a dedicated address that no
// navigator ever reads, since its areas are empty.
CImVector noPixels[1];

// The largest pixel block a DIB section holds.
const unsigned long long kLargestSection = 0x7FFFFFFFull;

}  // namespace

// --- Construction ---

CImage::CImage(const CImCreation& creation) : CSpoolGridT<CImVector>(creation), dib(nullptr) {}

CImage::CImage(const CImCreation& creation, const CImParms& parms)
    : CSpoolGridT<CImVector>(creation, parms), dib(nullptr) {}

CImage::CImage(const CImage& other) : CSpoolGridT<CImVector>(other), dib(nullptr) { CORVIX_ILLEGAL_COPY(CImage); }

CImage& CImage::operator=(const CImage&) {
  CORVIX_ILLEGAL_ASSIGN(CImage);
  return *this;
}

// The base destructors no longer reach this class's Dispose, so the image gives its section back
// itself: unsubscribed and unlinked first (a changed image is written on the way), then freed.
CImage::~CImage() {
  if (!CSubscriber::IsValid()) {
    Dispose();
    return;
  }
  if (DoesSubscribe()) Unsubscribe();
  Unlink(AutoFree());
  SetChanged(0);
  Dispose();
}

// --- Pixel memory ---

bool CImage::Allocate() {
  if (IsAllocated()) return true;
  CMemPool* pool = SmPool() ? SmPool() : CMemPool::Data();
  if (!pool) return false;
  const unsigned long long bytes = (unsigned long long)BytesPerRow() * TotalRows();
  if (bytes == 0) {
    ResetMMP(0, SmPool(), 0);
    Attach_(reinterpret_cast<char*>(noPixels), 0, reinterpret_cast<char*>(noPixels), 0, pool);
    SetAllocated_(1);
    return true;
  }
  // The section's rows are 4 x width bytes: another row stride or a size beyond a section is
  // refused, never wrapped.
  if (BytesPerUnit() != 4 || BytesPerRow() != 4ull * UnitsPerRow() || bytes > kLargestSection) {
    SetSmResult(kErrInvalidSize);
    return false;
  }
  const unsigned long size = (unsigned long)bytes;
  ResetMMP(size, SmPool(), 0);
  if (!pool->MakeMinimumFreeContiguous(size)) return false;

  BITMAPINFOHEADER header;
  std::memset(&header, 0, sizeof header);
  header.biSize = sizeof header;
  header.biWidth = (LONG)UnitsPerRow();
  header.biHeight = -(LONG)TotalRows();
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP section = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!section || !bits) {
    if (section) DeleteObject(section);
    return false;
  }
  dib = section;
  pool->OutsideAlloc_(size);
  std::memset(bits, 0, size);
  Attach_(static_cast<char*>(bits), size, static_cast<char*>(bits), size, pool);
  SetAllocated_(1);
  return true;
}

bool CImage::Dispose() {
  if (!IsAllocated()) return true;
  char *data, *base;
  unsigned long dataSize, totalSize;
  CMemPool* pool;
  Detach_(data, dataSize, base, totalSize, pool);
  if (dib) {
    DeleteObject(dib);
    dib = nullptr;
    if (pool) pool->OutsideDispose_(totalSize);
  }
  SetAllocated_(0);
  return true;
}

// The pool only counts an image's pixels, so a move between pools moves the count, never the
// section.
unsigned char CImage::MoveToSystem(CSpoolSys* system, unsigned char logicalToo) {
  if (!system || !IsAllocated() || !SystemPhy() || SystemPhy()->Pool() == system->Pool())
    return CSubscriber::MoveToSystem(system, logicalToo);
  if (IsHeld() || IsLinked()) return 0;
  char *data, *base;
  unsigned long dataSize, totalSize;
  CMemPool* pool;
  Detach_(data, dataSize, base, totalSize, pool);
  SetAllocated_(0);
  unsigned char moved = CSubscriber::MoveToSystem(system, logicalToo);
  CMemPool* target = moved ? system->Pool() : pool;
  if (!target) target = CMemPool::Data();
  if (moved && dib) {
    if (pool) pool->OutsideDispose_(totalSize);
    if (target) target->OutsideAlloc_(totalSize);
  }
  ResetMMP(dataSize, moved ? system->Pool() : SmPool(), 0);
  Attach_(data, dataSize, base, totalSize, target);
  SetAllocated_(1);
  return moved;
}

// --- Geometry ---

unsigned char CImage::Resize(unsigned long width, unsigned long height, unsigned long bytesPerRow, unsigned char keep,
                             unsigned char) {
  if (width == UnitsPerRow() && height == TotalRows()) return 1;
  // Navigators of a held image point into the pixels that are about to go.
  if (IsHeld()) {
    SetSmResult(kErrInUse);
    return 0;
  }
  if (!keep) {
    SetChanged(0);
    Dispose();
    if (!CSpoolGrid::Resize(4, width, height, bytesPerRow, 0, 1)) return 0;
    if (!Allocate()) {
      if (!SmResult()) SetSmResult(kErrOutOfMemory);
      return 0;
    }
    // The new pixels exist nowhere else: a linked image must write them before a purge.
    if (IsLinked()) SetChanged(1);
    return 1;
  }
  CImage* old = new CImage(CImCreation(SystemPhy(), width, height));
  if (!old) {
    SetSmResult(kErrOutOfMemory);
    return 0;
  }
  if (!old->IsValid() || !Swap(*old)) {
    SetSmResult(old->IsValid() ? kErrUnexpectedStatus : kErrFailedCreation);
    delete old;
    return 0;
  }
  // The old active area lands at its logical positions in this image (origin (0, 0)).
  CopyIVs(old);
  delete old;
  ResetActiveArea();
  return 1;
}

unsigned char CImage::Resize(unsigned long, unsigned long, unsigned long, unsigned long, unsigned char,
                             unsigned char) {
  CORVIX_ILLEGAL_OVERLOAD("CImage::Resize");
}

unsigned char CImage::Swap(CImage& other) {
  if (!CSpoolGrid::Swap(other)) return 0;
  HBITMAP mine = dib;
  dib = other.dib;
  other.dib = mine;
  return 1;
}

unsigned char CImage::Swap(CSpoolGrid&) { CORVIX_ILLEGAL_OVERLOAD("CImage::Swap"); }

unsigned char CImage::SpPersistency_(unsigned long* size) {
  if (size) *size = 80;
  return 1;
}

// --- Gamma table ---

unsigned char CImage::gtable[256];
float CImage::gcurrent = 1.0f;

void CImage::ComputeGamma(float gamma) {
  if (gamma == gcurrent) return;
  const float exponent = 1.0f / gamma;
  float x = 0.0f;
  for (int i = 0; i < 256; ++i) {
    const double v = std::pow((double)x, (double)exponent) * 255.0 + 0.5;
    // A value above 255 is 255; a negative or undefined one (NaN fails both tests) is 0.
    gtable[i] = v >= 255.0 ? 255 : (v >= 0.0 ? (unsigned char)(long)v : 0);
    x += 0.003921569f;
  }
  gcurrent = gamma;
}
