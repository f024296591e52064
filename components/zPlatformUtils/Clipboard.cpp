/*
 * Moves core images to and from the system clipboard as device-independent bitmaps. DibFromCImage
 * builds a 24-bit DIB in a movable global block, which PlaceCImageOnClipboard hands over.
 * GetCImageFromClipboard locks the clipboard's DIB, and ImportLocked turns it into a new image
 * while the lock lasts.
 */
#include "components/zPlatformUtils/Clipboard.h"

#include "core/application/Appl.h"
#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {

// Rows are padded to whole 4-byte words. Width 5 needs 15 bytes: (120 + 31) >> 5 = 4 words, so 16
// bytes.
unsigned long long RowBytes24(unsigned long width) { return (((unsigned long long)width * 24 + 31) >> 5) << 2; }

}  // namespace

CClipboard::CClipboard() : CClipboard(nullptr) {}

// Without an owner, the foreground window is used.
CClipboard::CClipboard(HWND owner) : valid(1), owner(owner ? owner : GetForegroundWindow()) {}

CClipboard::~CClipboard() { valid = 0; }

// The rows are written through a lock of the movable block, as the clipboard asks of the memory
// it is handed.
HGLOBAL CClipboard::DibFromCImage(CImage* image) {
  if (!image) return nullptr;
  const unsigned long width = image->Width(), height = image->Rows();
  const unsigned long long rowBytes = RowBytes24(width);
  const unsigned long long bytes = sizeof(BITMAPINFOHEADER) + rowBytes * height;
  // The 64-bit size is checked before it is narrowed for the allocation.
  if (bytes > 0x7FFFFFFFull) return nullptr;
  // GMEM_ZEROINIT leaves the header fields not set below at zero, and zero is also BI_RGB
  // compression.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)bytes);
  if (!block) return nullptr;
  CiRect whole(0, 0, (long)height, (long)width);
  CImNavigator navigator(image, &whole);
  BITMAPINFOHEADER* header = navigator.IsValid() ? (BITMAPINFOHEADER*)GlobalLock(block) : nullptr;
  if (!header) {
    GlobalFree(block);
    return nullptr;
  }
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = (LONG)width;
  header->biHeight = (LONG)height;
  header->biPlanes = 1;
  header->biBitCount = 24;
  unsigned char* row = (unsigned char*)(header + 1);
  for (unsigned long k = 0; k < height; ++k, row += rowBytes) {
    // A positive biHeight makes the DIB bottom-up, so its first row is the image's last.
    const CImVector* pixel = navigator.Row(height - 1 - k);
    for (unsigned long x = 0; x < width; ++x) {
      // DIB pixels are stored as B, G, R.
      row[3 * x] = (unsigned char)pixel[x].B_();
      row[3 * x + 1] = (unsigned char)pixel[x].G_();
      row[3 * x + 2] = (unsigned char)pixel[x].R_();
    }
  }
  GlobalUnlock(block);
  return block;
}

unsigned char CClipboard::PlaceCImageOnClipboard(CImage* image) {
  HGLOBAL block = DibFromCImage(image);
  if (!block) return 0;
  if (!OpenClipboard(owner)) {
    GlobalFree(block);
    return 0;
  }
  unsigned char placed = EmptyClipboard() && SetClipboardData(CF_DIB, block);
  if (!placed) GlobalFree(block);  // the clipboard owns the block only once it took it
  CloseClipboard();
  return placed;
}

long CClipboard::GetCImageFromClipboard(CImage*& image) {
  image = nullptr;
  // A clipboard that cannot be opened is reported as kErrOutOfMemory.
  if (!OpenClipboard(owner)) return kErrOutOfMemory;
  if (!IsClipboardFormatAvailable(CF_DIB)) {
    CloseClipboard();
    return kErrNotFound;
  }
  long status = kErrOutOfMemory;
  HANDLE data = GetClipboardData(CF_DIB);
  const BITMAPINFOHEADER* header = data ? (const BITMAPINFOHEADER*)GlobalLock(data) : nullptr;
  if (header) {
    status = ImportLocked(header, GlobalSize(data), image);
    // The block stays locked until the import has read it.
    GlobalUnlock(data);
  }
  CloseClipboard();
  return status;
}

// The header and the rows it describes must lie inside the block; the import checks them
// against its size before it reads a pixel.
long CClipboard::ImportLocked(const BITMAPINFOHEADER* header, SIZE_T bytes, CImage*& image) {
  // The header must fit in the block and announce at least its own size, and blocks larger than 32
  // bits are refused before the import.
  CAppl* appl = CAppl::Appl();
  const unsigned long long size = bytes;  // the import takes a 32-bit count
  if (!appl || size < sizeof(BITMAPINFOHEADER) || header->biSize < sizeof(BITMAPINFOHEADER) ||
      header->biSize > size || size > 0xFFFFFFFFull)
    return kErrOutOfMemory;
  CImCreation creation(appl->SpoolEnv(), 0, 0);
  CImParms parms(0, CImResRef(0l, 1), CSmRef(), CImage::StorageP, CSpoolSys::SSCFProc, CSpoolSys::kDefaultPriority);
  CImage* made = CImage::CreateFrom(creation, parms, header, 1, (unsigned long)bytes);
  if (!made) return kErrOutOfMemory;
  image = made;
  return 0;
}
