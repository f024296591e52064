// Images from device-independent bitmaps: bitmap resources, ".bmp" files and packed DIBs in
// memory. Only uncompressed bottom-up bitmaps of 24 or 32 bits are taken. Every size a header
// gives is checked against the bytes really there before a pixel is read. The rows start where
// the bits start (a file's bits offset, else right behind the header and its colour table) and
// run for the rows' own length; biSizeImage only bounds them, as writers differ in whether it
// counts the last row's padding or trailing bytes.
#include <cstring>
#include <memory>

#include "core/application/WindowsEnv.h"
#include "core/geometry/Random.h"
#include "core/imaging/Image.h"
#include "core/imaging/ShadowData.h"
#include "core/runtime/files/File.h"

namespace {

const unsigned long kInfoHeaderSize = 40;  // BITMAPINFOHEADER
const unsigned long kFileHeaderSize = 14;  // BITMAPFILEHEADER
const unsigned short kFileMagic = 0x4D42;  // "BM"
const unsigned long kAlphaProbes = 1000;

// The checked description of a packed DIB: its header, its row length and where its rows start.
struct SDibLayout {
  BITMAPINFOHEADER header;
  unsigned long long rowBytes;
  unsigned long long rowsStart;
};

unsigned long long RowBytes(const BITMAPINFOHEADER& h) {
  return (((unsigned long long)h.biBitCount * (unsigned long)h.biWidth + 31) / 32) * 4;
}

unsigned long long RowsSize(const BITMAPINFOHEADER& h) {
  return (unsigned long long)(unsigned long)h.biHeight * RowBytes(h);
}

// Where the header and its colour table end, counted from the header's first byte.
unsigned long long TableEnd(const BITMAPINFOHEADER& h) { return (unsigned long long)h.biSize + 4ull * h.biClrUsed; }

// How long a packed DIB in memory is by its own header: the rows, or biSizeImage when longer.
unsigned long long ClaimedLength(const BITMAPINFOHEADER& h) {
  const unsigned long long rows = RowsSize(h);
  return TableEnd(h) + (h.biSizeImage > rows ? h.biSizeImage : rows);
}

// False for anything but an uncompressed bottom-up 24- or 32-bit bitmap whose rows, starting at
// bitsAt (kBitsBehindTable: right behind the header and its colour table), and whose biSizeImage
// lie wholly inside the bytes. A bits offset that points into the header or its table cannot be
// where the bits are (some writers leave it 0): the bits are then taken right behind the table.
const unsigned long long kBitsBehindTable = ~0ull;
bool ReadLayout(const unsigned char* packed, unsigned long bytes, unsigned long long bitsAt, SDibLayout& layout) {
  if (!packed || bytes < kInfoHeaderSize) return false;
  BITMAPINFOHEADER& h = layout.header;
  std::memcpy(&h, packed, kInfoHeaderSize);
  if (h.biSize < kInfoHeaderSize || (h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB ||
      h.biWidth < 1 || h.biHeight < 1)
    return false;
  layout.rowBytes = RowBytes(h);
  const unsigned long long tableEnd = TableEnd(h);
  layout.rowsStart = bitsAt == kBitsBehindTable || bitsAt < tableEnd ? tableEnd : bitsAt;
  if (layout.rowsStart > bytes) return false;
  const unsigned long long room = bytes - layout.rowsStart;
  return RowsSize(h) <= room && h.biSizeImage <= room;
}

void CopyRow32(const unsigned char* from, CImVector* to, unsigned long count) {
  std::memcpy(to, from, (size_t)count * sizeof(CImVector));
}

void CopyRow24(const unsigned char* from, CImVector* to, unsigned long count) {
  for (unsigned long x = 0; x < count; ++x, from += 3)
    to[x].Word = ((unsigned long)from[2] << 16) | ((unsigned long)from[1] << 8) | from[0];
}

// A ".bmp" file read whole from the system heap, freed when it goes.
class CBmpFileBytes {
 public:
  explicit CBmpFileBytes(CFile& file) : bytes(nullptr), size(0), bitsAt(0) { Load(file); }
  CBmpFileBytes(const CBmpFileBytes&) = delete;
  CBmpFileBytes& operator=(const CBmpFileBytes&) = delete;
  ~CBmpFileBytes() {
    if (bytes) CMemPool::DisposeSys(bytes);
  }

  // The packed DIB behind the file header (null when the file was refused).
  const unsigned char* Packed() const { return bytes; }
  unsigned long PackedSize() const { return size; }
  // Where the file header says the bits start, counted from the packed DIB's first byte (0 when
  // it points into the file header itself, which no bits can start in: the reader then takes them
  // behind the colour table).
  unsigned long long BitsAt() const { return bitsAt; }

 private:
  void Load(CFile& named) {
    CFile file(named.FileSp());
    if (file.Open(CFile::kPermRead, 1) != 0) return;
    unsigned long fileSize = 0;
    unsigned char head[kFileHeaderSize];
    unsigned long count = kFileHeaderSize;
    if (file.GetSize(fileSize) == 0 && fileSize >= kFileHeaderSize + kInfoHeaderSize &&
        file.Read(count, reinterpret_cast<char*>(head), 1) == 0 && (head[0] | (head[1] << 8)) == kFileMagic) {
      const unsigned long offBits = head[10] | (head[11] << 8) | (head[12] << 16) | ((unsigned long)head[13] << 24);
      bitsAt = offBits >= kFileHeaderSize ? offBits - kFileHeaderSize : 0;
      size = fileSize - kFileHeaderSize;
      bytes = static_cast<unsigned char*>(CMemPool::AllocateSys(size));
      count = size;
      if (!bytes || file.Read(count, reinterpret_cast<char*>(bytes), 1) != 0) Drop();
    }
    file.Close();
  }
  void Drop() {
    if (bytes) CMemPool::DisposeSys(bytes);
    bytes = nullptr;
    size = 0;
  }

  unsigned char* bytes;
  unsigned long size;
  unsigned long long bitsAt;
};

// A bitmap resource of the registered resource modules, with its real size.
const BITMAPINFOHEADER* ResourceDIB(long id, unsigned long& bytes) {
  bytes = CWindowsEnv::GetResourceSize(MAKEINTRESOURCEA(2), id);  // RT_BITMAP
  return CWindowsEnv::GetDIBResource(id);
}

}  // namespace

// --- Dimensions ---

unsigned char CImage::PictDimensions(const BITMAPINFOHEADER* header, unsigned long& width, unsigned long& height) {
  width = height = 0;
  if (!header) return 0;
  width = (unsigned long)header->biWidth;
  height = (unsigned long)header->biHeight;
  return 1;
}

unsigned char CImage::PictDimensions(long resourceId, unsigned long& width, unsigned long& height) {
  unsigned long bytes;
  const BITMAPINFOHEADER* header = ResourceDIB(resourceId, bytes);
  if (bytes < kInfoHeaderSize) header = nullptr;
  return PictDimensions(header, width, height);
}

unsigned char CImage::PictDimensions(CFile& file, unsigned long& width, unsigned long& height) {
  CBmpFileBytes bmp(file);
  if (!bmp.Packed()) {
    width = height = 0;
    return 0;
  }
  BITMAPINFOHEADER header;
  std::memcpy(&header, bmp.Packed(), kInfoHeaderSize);
  return PictDimensions(&header, width, height);
}

// --- Filling ---

unsigned char CImage::ImportPacked(const unsigned char* packed, unsigned long bytes, unsigned long long bitsAt,
                                   unsigned char processAlpha) {
  SDibLayout layout;
  if (!ReadLayout(packed, bytes, bitsAt, layout)) return 0;
  const BITMAPINFOHEADER& h = layout.header;
  const CiRect active = ActiveArea();
  const unsigned long activeW = active.right - active.left, activeH = active.bottom - active.top;
  const unsigned long w = (unsigned long)h.biWidth < activeW ? (unsigned long)h.biWidth : activeW;
  const unsigned long n = (unsigned long)h.biHeight < activeH ? (unsigned long)h.biHeight : activeH;
  {
    CiRect area(active.top, active.left, active.top + (long)n, active.left + (long)w);
    CImNavigator navigator(this, &area, 1);
    if (!navigator.IsValid()) return 0;
    // Bottom-up: the last stored row is the picture's top.
    const unsigned char* rows = packed + layout.rowsStart;
    const unsigned long stored = (unsigned long)h.biHeight;
    for (unsigned long r = 0; r < n; ++r) {
      const unsigned char* row = rows + (stored - 1 - r) * layout.rowBytes;
      if (h.biBitCount == 32)
        CopyRow32(row, navigator.Row(r), w);
      else
        CopyRow24(row, navigator.Row(r), w);
    }
  }
  return processAlpha ? ProcessAlphaChannel() : 1;
}

unsigned char CImage::From(const BITMAPINFOHEADER* header, unsigned char processAlpha, unsigned long bytes) {
  if (!header) return 0;
  if (bytes == 0) {
    const unsigned long long claimed = ClaimedLength(*header);
    if (claimed > 0xFFFFFFFFull) return 0;
    bytes = (unsigned long)claimed;
  }
  return ImportPacked(reinterpret_cast<const unsigned char*>(header), bytes, kBitsBehindTable, processAlpha);
}

unsigned char CImage::From(long resourceId, unsigned char processAlpha) {
  unsigned long bytes;
  const BITMAPINFOHEADER* header = ResourceDIB(resourceId, bytes);
  if (!header || bytes == 0) return 0;
  return ImportPacked(reinterpret_cast<const unsigned char*>(header), bytes, kBitsBehindTable, processAlpha);
}

unsigned char CImage::From(CFile& file, unsigned char processAlpha) {
  CBmpFileBytes bmp(file);
  if (!bmp.Packed()) return 0;
  return ImportPacked(bmp.Packed(), bmp.PackedSize(), bmp.BitsAt(), processAlpha);
}

// --- New images ---

namespace {

// A new image of the bitmap's size in the creation's system, filled by fill; null on failure.
template <class TFill>
CImage* CreateFilled(CImCreation& creation, const CImParms& parms, unsigned long width, unsigned long height,
                     TFill fill) {
  if ((long)width < 1 || (long)height < 1) return nullptr;
  creation.SetWidth(width);
  creation.SetHeight(height);
  CImage* image = new CImage(creation, parms);
  if (!image) return nullptr;
  if (!image->IsValid() || !fill(image)) {
    delete image;
    return nullptr;
  }
  return image;
}

}  // namespace

CImage* CImage::CreateFrom(CImCreation& creation, const CImParms& parms, const BITMAPINFOHEADER* header,
                           unsigned char processAlpha, unsigned long bytes) {
  unsigned long width, height;
  if ((bytes && bytes < kInfoHeaderSize) || !PictDimensions(header, width, height)) return nullptr;
  return CreateFilled(creation, parms, width, height,
                      [&](CImage* image) { return image->From(header, processAlpha, bytes) != 0; });
}

CImage* CImage::CreateFrom(CImCreation& creation, const CImParms& parms, long resourceId, unsigned char processAlpha) {
  unsigned long width, height;
  if (!PictDimensions(resourceId, width, height)) return nullptr;
  return CreateFilled(creation, parms, width, height,
                      [&](CImage* image) { return image->From(resourceId, processAlpha) != 0; });
}

CImage* CImage::CreateFrom(CImCreation& creation, const CImParms& parms, CFile& file, unsigned char processAlpha) {
  unsigned long width, height;
  if (!PictDimensions(file, width, height)) return nullptr;
  return CreateFilled(creation, parms, width, height,
                      [&](CImage* image) { return image->From(file, processAlpha) != 0; });
}

// --- Shadow images ---

namespace {

// The shadow image of the plain image that create makes (with the default image parameters).
template <class TCreate>
CImage* CreateShadow(CImCreation& creation, const CImParms& parms, const CShadowData& shadowData, CiRect* where,
                     TCreate create) {
  CImCreation plainCreation(creation);
  std::unique_ptr<CImage> plain(create(plainCreation, CImParms()));
  if (!plain) return nullptr;
  if (where) *where = plain->TotalArea();
  CImage* shadow = plain->MakeShadow(creation, parms, shadowData);
  if (!shadow) return nullptr;
  if (where) where->Offset(-shadow->LogicalOrigin());
  return shadow;
}

}  // namespace

CImage* CImage::CreateFrom(CImCreation& creation, const CImParms& parms, const CShadowData& shadowData,
                           long resourceId, unsigned char processAlpha, CiRect* where) {
  return CreateShadow(creation, parms, shadowData, where, [&](CImCreation& c, const CImParms& p) {
    return CreateFrom(c, p, resourceId, processAlpha);
  });
}

CImage* CImage::CreateFrom(CImCreation& creation, const CImParms& parms, const CShadowData& shadowData, CFile& file,
                           unsigned char processAlpha, CiRect* where) {
  return CreateShadow(creation, parms, shadowData, where,
                      [&](CImCreation& c, const CImParms& p) { return CreateFrom(c, p, file, processAlpha); });
}

CImage* CImage::CreateFrom(CImCreation& creation, const CImParms& parms, const CShadowData& shadowData,
                           const BITMAPINFOHEADER* header, unsigned char processAlpha, CiRect* where,
                           unsigned long bytes) {
  return CreateShadow(creation, parms, shadowData, where, [&](CImCreation& c, const CImParms& p) {
    return CreateFrom(c, p, header, processAlpha, bytes);
  });
}

// --- Alpha probe ---

unsigned char CImage::ProcessAlphaChannel() {
  CImNavigator navigator(this);
  if (!navigator.IsValid()) return 0;
  const unsigned long w = navigator.Width(), h = navigator.Rows();
  // An empty active area has no pixel to probe and nothing to make opaque.
  if (w == 0 || h == 0) return 1;
  for (unsigned long probe = 0; probe < kAlphaProbes; ++probe) {
    const unsigned long x = CRandom::uint32_(CRandom::globalseed_()) % w;
    const unsigned long y = CRandom::uint32_(CRandom::globalseed_()) % h;
    if (navigator.Row(y)[x].Word & 0xFF000000ul) return 1;
  }
  return SetIVsA(255);
}
