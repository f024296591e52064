/*
 * Reads the editor's pixels into core images through the zCPSFilter calls. ScaleInput and
 * ScaleMaskIntoImageAlpha each build a CFittedImage. It holds the image's pixels for writing,
 * takes the selection or document area from the editor and sets up sub-sampling into a BGRA
 * navigator over those pixels. Each then loops: it locks one tile of the editor's data, wraps it
 * in a conversion navigator over lent memory, and samples it in until the answer reaches 100.
 * ReadTargetComposite instead reads the target layer's channels part by part into a host buffer
 * and writes each channel into one byte of the image's four-byte pixels.
 */
#include "hostplugin/zPSUtils/zCPSFilterUtils.h"

#include <algorithm>

#include "core/imaging/Image.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/status/CorvixStatus.h"
#include "hostplugin/zPSUtils/ConversionNavigator.h"
#include "hostplugin/zPSUtils/zCPSFilter.h"

namespace {
// Lends memory that the block does not own (an image's pixels, the editor's tile) to a
// navigator; it is always taken back before the block goes, so the pool never frees it.
class CLentBlock {
 public:
  CLentBlock() : block(0, CMemPool::Data(), 0, 1) {}
  CLentBlock(const CLentBlock&) = delete;
  CLentBlock& operator=(const CLentBlock&) = delete;
  ~CLentBlock() { Return(); }

  // Returns any earlier loan first, so the block never holds two attachments; the pointer answered
  // refers into this object and serves only until the next Lend, Return or destruction.
  CMemBlock* Lend(void* memory, unsigned long size) {
    Return();
    block.Attach(static_cast<char*>(memory), size, CMemPool::Data());
    lent = true;
    return &block;
  }
  // Detaches the memory and drops what Detach hands back, so the pool never treats it as its own;
  // it does nothing when nothing is lent, which lets the destructor call it unconditionally.
  void Return() {
    if (!lent) return;
    char* memory;
    unsigned long size;
    CMemPool* pool;
    block.Detach(memory, size, pool);
    lent = false;
  }

 private:
  CMemBlock block;
  bool lent = false;
};

VRect ToVRect(const CiRect& r) { return VRect{(int32_t)r.top, (int32_t)r.left, (int32_t)r.bottom, (int32_t)r.right}; }
CiRect ToCiRect(const VRect& r) { return CiRect(r.top, r.left, r.bottom, r.right); }

// The planes asked of the editor and the layout they arrive in, by image mode.
bool ChoosePlanes(unsigned long request[zCPSFilter::kPlaneRequestWords], long& layout) {
  // Answers false for any mode other than grey, RGB and CMYK, which callers report as
  // kErrNotFound; the request starts all zero, so grey leaves kReqHiPlane at 0.
  std::fill(request, request + zCPSFilter::kPlaneRequestWords, 0ul);
  long planes = zCPSFilter::ImagePlanes();
  bool transparent = zCPSFilter::TransMasks() != 0;
  switch (zCPSFilter::ImageMode()) {
    case kHostModeGrey:
      layout = transparent ? CConversionNavigator::kGreyAlpha : CConversionNavigator::kGrey;
      break;
    case kHostModeRGB:
      // RGB with one or two planes asks for planes - 1 (two planes give 1); any other count asks
      // for 2.
      request[zCPSFilter::kReqHiPlane] = planes == 1 || planes == 2 ? (unsigned long)(planes - 1) : 2;
      layout = transparent ? CConversionNavigator::kRGBA : CConversionNavigator::kRGB;
      break;
    case kHostModeCMYK:
      // CMYK likewise: 1 to 3 planes give planes - 1, anything else gives 3; its layout has no
      // alpha, so transparency is never requested for it.
      request[zCPSFilter::kReqHiPlane] = planes >= 1 && planes <= 3 ? (unsigned long)(planes - 1) : 3;
      layout = CConversionNavigator::kCMYK;
      transparent = false;
      break;
    default:
      return false;
  }
  if (transparent) request[zCPSFilter::kReqTransparency] = 1;
  return true;
}

// The rows of a delivered area.
unsigned long Rows(const VRect& r) { return r.bottom > r.top ? (unsigned long)(r.bottom - r.top) : 0; }
// Like Rows, an empty or inverted span gives 0 rather than wrapping the unsigned difference.
unsigned long Columns(const VRect& r) { return r.right > r.left ? (unsigned long)(r.right - r.left) : 0; }
}  // namespace

namespace {
// Both sub-sampling tile dimensions, kTileSize (256) each.
const long kTiles[2] = {zCPSFilterUtils::kTileSize, zCPSFilterUtils::kTileSize};

// The selection or the whole document of the editor.
CiRect SourceArea(bool wholeDocument, long& status) {
  // Start zeroed; status receives GetDocArea's result, which CFittedImage checks before anything
  // uses the area.
  VRect selection = {0, 0, 0, 0}, document = {0, 0, 0, 0};
  status = zCPSFilter::GetDocArea(&selection, &document);
  return ToCiRect(wholeDocument ? document : selection);
}

// An image held for writing, with the editor's area fitted into it and a navigator over its
// pixels that the editor's tiles are sampled into.
class CFittedImage {
 public:
  // Members are built in declaration order, and this relies on it: status is zeroed before params
  // hands it to SourceArea, placed reads the held pixels' size, and memory exists before
  // destination borrows the pixels through it. In reverse, destination goes before memory takes
  // the pixels back.
  CFittedImage(CImage* image, bool wholeDocument)
      : pixels(image, nullptr, 1),
        placed(0, 0, (long)pixels.Rows(), (long)pixels.Width()),
        params(SourceArea(wholeDocument, status), placed, kTiles),
        destination(CConversionNavigator::kBGRA, memory.Lend(pixels.Pixels(), pixels.BytesPerRow() * pixels.Rows()),
                    pixels.Width(), nullptr, pixels.BytesPerRow()) {
    // An invalid pixel hold overrides the area's status; out of memory is reported only when the
    // area was read.
    if (!pixels.IsValid()) status = CorvixError_(image->SmResult());
    else if (status == 0 && !destination.IsValid()) status = kErrOutOfMemory;
  }
  long Status() const { return status; }
  // True when the editor's area is empty or inverted, for example a selection whose right equals
  // its left.
  bool NothingToRead() const {
    return params.sourceRect.right <= params.sourceRect.left || params.sourceRect.bottom <= params.sourceRect.top;
  }
  // The whole held image, from (0, 0) to its rows and width.
  const CiRect& Placed() const { return placed; }
  VRect Tile() const { return ToVRect(params.tile); }
  // Both callers treat the answer as progress and stop at 100.
  long Sample(CConversionNavigator& tile) { return destination.SubSampleFrom(tile, params); }

 private:
  CImNavigator pixels;
  long status = 0;
  CiRect placed;
  CConversionNavigator::CSubSampleParams params;
  CLentBlock memory;
  CConversionNavigator destination;
};
}  // namespace

// The second argument is ignored; this fits the selection, ScaleInputImageTotal the whole
// document.
long zCPSFilterUtils::ScaleInputImage(CImage* image, unsigned char) { return ScaleInput(image, false); }

long zCPSFilterUtils::ScaleInputImageTotal(CImage* image, unsigned char) { return ScaleInput(image, true); }

// Checks run in order: a read lock, then the image, then the pixel hold and area status, then the
// mode, and the empty area last.
long zCPSFilterUtils::ScaleInput(CImage* image, bool wholeDocument) {
  if (zCPSFilter::ReadLocked()) return kErrUnexpectedStatus;
  if (!image) return kErrNotFound;
  CFittedImage fitted(image, wholeDocument);
  if (fitted.Status()) return fitted.Status();
  unsigned long request[zCPSFilter::kPlaneRequestWords];
  long layout = 0;
  if (!ChoosePlanes(request, layout)) return kErrNotFound;
  if (fitted.NothingToRead()) return kErrInvalidSize;  // an empty area has no picture to fit
  CLentBlock tileMemory;
  long percent = 0;
  // Each pass locks the planes for the next tile that the fitting asks for; a failed lock, state
  // advance or area query ends the loop, and the answer is still kErrNone.
  while (percent < 100 && zCPSFilter::LockReadPlanes(fitted.Tile(), request) == 0) {
    VRect in;
    if (zCPSFilter::AdvanceState() != 0 || zCPSFilter::GetImageArea(&in, nullptr, nullptr) != 0) break;
    unsigned long rowBytes = (unsigned long)zCPSFilter::InRowBytes();
    // The editor's tile is lent, not copied: rowBytes times the delivered rows, e.g. 3072 bytes a
    // row over 256 rows lends 786432 bytes.
    CConversionNavigator tile(layout, tileMemory.Lend(zCPSFilter::InData(), rowBytes * Rows(in)), Columns(in), nullptr,
                              rowBytes);
    // Null input data ends the loop as if complete.
    percent = zCPSFilter::InData() ? fitted.Sample(tile) : 100;
    // Detached before ReleaseRead, so the block never refers to data the editor has let go.
    tileMemory.Return();
    zCPSFilter::ReleaseRead();
  }
  // Released and advanced again after the loop however it ended, including a break that left a
  // lock held.
  zCPSFilter::ReleaseRead();
  zCPSFilter::AdvanceState();
  return kErrNone;
}

// placed is written before the empty-area check, so the caller receives it even when
// kErrInvalidSize comes back.
long zCPSFilterUtils::ScaleMaskIntoImageAlpha(CImage* image, unsigned char wholeDocument, CiRect* placed) {
  if (!zCPSFilter::HasMask()) return kErrNotFound;
  if (zCPSFilter::MaskLocked()) return kErrUnexpectedStatus;
  if (!image) return kErrNotFound;
  CFittedImage fitted(image, wholeDocument != 0);
  if (fitted.Status()) return fitted.Status();
  if (placed) *placed = fitted.Placed();
  if (fitted.NothingToRead()) return kErrInvalidSize;  // an empty area has no picture to fit
  CLentBlock tileMemory;
  long percent = 0;
  while (percent < 100) {
    VRect tile = fitted.Tile(), mask;
    // The tile asked for is the fitting's next one; the mask area the editor delivers sets the
    // rows and columns that are lent.
    if (zCPSFilter::LockImageTile(0, nullptr, nullptr, &tile) != 0 || zCPSFilter::AdvanceState() != 0 ||
        zCPSFilter::GetImageArea(nullptr, nullptr, &mask) != 0)
      break;
    unsigned long rowBytes = (unsigned long)zCPSFilter::MaskRowBytes();
    CConversionNavigator source(CConversionNavigator::kAlpha, tileMemory.Lend(zCPSFilter::MaskData(), rowBytes * Rows(mask)),
                                Columns(mask), nullptr, rowBytes);
    percent = zCPSFilter::MaskData() ? fitted.Sample(source) : 100;
    tileMemory.Return();
    zCPSFilter::ReleaseMask();
  }
  // Unlike ScaleInput, the mask is released after the loop only while it is still locked.
  if (zCPSFilter::MaskLocked()) zCPSFilter::ReleaseMask();
  zCPSFilter::AdvanceState();
  return kErrNone;
}

namespace {
// One host buffer for the tiles of a channel read, freed whichever way the read ends.
class CHostTileBuffer {
 public:
  // A failed allocation answers its status; a null lock answers kErrOutOfMemory, and the
  // destructor still frees the buffer.
  long Make(unsigned long bytes) {
    long status = zCPSFilter::AllocateBuffer((long)bytes, &buffer);
    if (status) return status;
    memory = reinterpret_cast<unsigned char*>(zCPSFilter::LockBuffer(buffer));
    return memory ? kErrNone : kErrOutOfMemory;
  }
  // Unlocks only what was locked and frees only what was allocated, whichever return of
  // ReadTargetComposite follows Make.
  ~CHostTileBuffer() {
    if (!buffer) return;
    if (memory) zCPSFilter::UnlockBuffer(buffer);
    zCPSFilter::FreeBuffer(buffer);
  }
  unsigned char* memory = nullptr;

 private:
  PSBuffer* buffer = nullptr;
};

// Reads one channel of area into byte `byte` of the image's pixels (or sets it to fill).
void ReadChannel(ReadChannelDesc* channel, const VRect& area, unsigned char* buffer, CImNavigator& pixels,
                 unsigned long byte, unsigned char fill) {
  // The buffer holds one byte per pixel with rows packed, columns * rows bytes, which fits because
  // no area exceeds one tile.
  unsigned long columns = Columns(area), rows = Rows(area);
  bool read = false;
  if (channel) {
    // Source and destination are both area, so the read is unscaled; the descriptor gives 8-bit
    // samples in rows of columns * 8 bits.
    PSScaling scaling = {area, area};
    PixelMemoryDesc memory = {buffer, (int32_t)(columns * 8), 8, 0, 8};
    VRect wrote;
    read = zCPSFilter::ReadPixels(channel->port, &scaling, &area, &memory, &wrote) == 0;
  }
  // A failed read or absent channel writes fill everywhere. Example: with 3 columns, byte 1 of
  // pixel x = 2 is pixel[9], taken from buffer[y * 3 + 2].
  for (unsigned long y = 0; y < rows; ++y) {
    unsigned char* pixel = reinterpret_cast<unsigned char*>(pixels.Row(y));
    for (unsigned long x = 0; x < columns; ++x) pixel[4 * x + byte] = read ? buffer[y * columns + x] : fill;
  }
}
}  // namespace

long zCPSFilterUtils::ReadTargetComposite(CImage* image, const C2iVector& origin) {
  ReadChannelDesc* composite = zCPSFilter::TargetCompositeChannelDesc();
  if (!composite) return kErrNotFound;
  // Only 8-bit channels are read, matching the one-byte buffer samples and pixel bytes.
  if (composite->depth != 8) return kErrInvalidFormat;
  if (!image) return kErrNotFound;
  CiRect active = image->ActiveArea();
  VRect bounds = composite->bounds;
  // The channel's bounds moved by origin, clipped to the active area. Example: bounds (0, 0, 100,
  // 100) with origin x = 10, y = 20 become (20, 10, 120, 110); an active area of (0, 0, 64, 64)
  // leaves (20, 10, 64, 64).
  VRect visible = {std::max<int32_t>(bounds.top + origin.y, (int32_t)active.top),
                   std::max<int32_t>(bounds.left + origin.x, (int32_t)active.left),
                   std::min<int32_t>(bounds.bottom + origin.y, (int32_t)active.bottom),
                   std::min<int32_t>(bounds.right + origin.x, (int32_t)active.right)};
  // Nothing of the channel lands in the image: success with nothing written.
  if (visible.top >= visible.bottom || visible.left >= visible.right) return kErrNone;
  // The channel's own tile size where given, otherwise kTileSize, so each part fits the buffer.
  long tileWidth = composite->tileSize.right > 0 ? composite->tileSize.right : (long)kTileSize;
  long tileHeight = composite->tileSize.bottom > 0 ? composite->tileSize.bottom : (long)kTileSize;
  CHostTileBuffer buffer;
  long status = buffer.Make((unsigned long)(tileWidth * tileHeight));
  if (status) return status;
  // Channels 1 to 3 and the transparency go to bytes 2, 1, 0 and 3 of each pixel; a missing
  // transparency channel fills 255, the others fill 0.
  ReadChannelDesc* channels[4] = {zCPSFilter::GetChannelType(composite, 1), zCPSFilter::GetChannelType(composite, 2),
                                  zCPSFilter::GetChannelType(composite, 3), zCPSFilter::TargetTransparencyChannelDesc()};
  const unsigned long bytes[4] = {2, 1, 0, 3};
  // Tiles of the channel's bounds, in the image's coordinates, clipped to what is visible.
  for (long top = bounds.top + origin.y; top < bounds.bottom + origin.y; top += tileHeight) {
    for (long left = bounds.left + origin.x; left < bounds.right + origin.x; left += tileWidth) {
      // The grid starts at the moved bounds, not at visible, so each part lines up with the
      // channel's tiles before clipping.
      CiRect part(std::max<long>(top, visible.top), std::max<long>(left, visible.left),
                  std::min<long>(top + tileHeight, visible.bottom), std::min<long>(left + tileWidth, visible.right));
      if (part.top >= part.bottom || part.left >= part.right) continue;
      CImNavigator pixels(image, &part, 1);
      // A part the image cannot hold ends the read with the image's error; parts already written
      // stay written.
      if (!pixels.IsValid()) return CorvixError_(image->SmResult());
      // Subtracting origin moves the part back into channel coordinates, e.g. image row 20 with
      // origin y = 20 reads channel row 0.
      VRect area = {(int32_t)(part.top - origin.y), (int32_t)(part.left - origin.x), (int32_t)(part.bottom - origin.y),
                    (int32_t)(part.right - origin.x)};
      for (int i = 0; i < 4; ++i) ReadChannel(channels[i], area, buffer.memory, pixels, bytes[i], i == 3 ? 255 : 0);
    }
  }
  return kErrNone;
}
