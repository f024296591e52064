// The services of the editor's record: procedures, buffers, areas, requests, delivered data and
// channel ports. Without a current record every service answers a neutral value.
#include <algorithm>

#include "core/runtime/status/CorvixStatus.h"
#include "hostplugin/zPSUtils/zCPSFilter.h"

namespace {
// The value every unrequested, out-of-image or released area is set to, so a caller sees zero rows
// and columns instead of an inverted rectangle.
const VRect kEmptyRect = {0, 0, 0, 0};

// Caps an unsigned request word at a signed count from the record, and a negative count acts as
// zero. For example, word 5 with limit 3 gives 3, and word 2 with limit -1 gives 0.
unsigned long Smaller(unsigned long word, long limit) {
  unsigned long bound = limit < 0 ? 0 : (unsigned long)limit;
  return word < bound ? word : bound;
}

// A rectangle without pixels (after clamping, or as given).
bool IsEmpty(const VRect& r) { return r.top >= r.bottom || r.left >= r.right; }
}  // namespace

// Each record accessor answers null when there is no current record, as after DoFinish has cleared
// it, so a caller between runs never reads an old record.
BufferProcs* zCPSFilter::BufferProcs_() { return filterrec ? filterrec->bufferProcs : nullptr; }
HandleProcs* zCPSFilter::HandleProcs_() { return filterrec ? filterrec->handleProcs : nullptr; }
PIDescriptorParameters* zCPSFilter::DescriptorParameters() {
  return filterrec ? filterrec->descriptorParameters : nullptr;
}
ReadImageDocumentDesc* zCPSFilter::ReadImageDocDesc_() { return filterrec ? filterrec->documentInfo : nullptr; }

// The window comes from the record's platform data. It is null when either the record or that data
// is absent.
char* zCPSFilter::GetOwnerWindow() {
  if (!filterrec || !filterrec->platformData) return nullptr;
  return static_cast<char*>(filterrec->platformData->hwnd);
}

// Answers 1 once the editor's event procedure has been called, whatever that procedure did. It
// answers 0 only when there is no record or no procedure.
unsigned char zCPSFilter::HostEventProc(char* event) {
  if (!filterrec || !filterrec->processEvent) return 0;
  filterrec->processEvent(event);
  return 1;
}

void zCPSFilter::UpdateProgress(long done, long total) {
  if (filterrec && filterrec->progressProc) filterrec->progressProc(done, total);
}

// Reduces the editor's abort answer to exactly 0 or 1.
unsigned char zCPSFilter::TestAbort() {
  if (!filterrec || !filterrec->abortProc) return 0;
  return filterrec->abortProc() ? 1 : 0;
}

// Both 0 and 1 count as success. A user cancel also stores the code in result, so Selector hands
// it to the editor even when the handler itself answers 0. A full memory becomes kErrOutOfMemory,
// and any other code passes through unchanged.
long zCPSFilter::AdvanceState() {
  if (!filterrec || !filterrec->advanceState) return kErrNotFound;
  short answer = filterrec->advanceState();
  switch (answer) {
    case 0:
    case 1: return kErrNone;
    case kHostUserCanceled: result = kHostUserCanceled; return kErrCancelled;
    case kHostMemFull: return kErrOutOfMemory;
    default: return answer;
  }
}

// --- Host buffers

long zCPSFilter::AllocateBuffer(long size, PSBuffer** buffer) {
  // The buffer handle is the editor's integer id cast to a pointer. On a nonzero answer *buffer is
  // null and the editor's code is returned as it is.
  BufferProcs* procs = BufferProcs_();
  if (!procs || !procs->allocateProc || !buffer) return kErrNotFound;
  intptr_t id = 0;
  short answer = procs->allocateProc(size, &id);
  *buffer = answer == 0 ? reinterpret_cast<PSBuffer*>(id) : nullptr;
  return answer;
}

// Does nothing for a null buffer or a missing procedure, as the lock and unlock calls below also
// do.
void zCPSFilter::FreeBuffer(PSBuffer* buffer) {
  BufferProcs* procs = BufferProcs_();
  if (procs && procs->freeProc && buffer) procs->freeProc(reinterpret_cast<intptr_t>(buffer));
}

char* zCPSFilter::LockBuffer(PSBuffer* buffer) {
  BufferProcs* procs = BufferProcs_();
  if (!procs || !procs->lockProc || !buffer) return nullptr;
  return procs->lockProc(reinterpret_cast<intptr_t>(buffer), 1);
}

void zCPSFilter::UnlockBuffer(PSBuffer* buffer) {
  BufferProcs* procs = BufferProcs_();
  if (procs && procs->unlockProc && buffer) procs->unlockProc(reinterpret_cast<intptr_t>(buffer));
}

// Allocates and locks in one step. Sizes beyond 0x7FFFFFFF are refused before any call, and a
// buffer that will not lock is freed, so a null result always leaves *buffer null.
char* zCPSFilter::AllocLock(unsigned long size, PSBuffer** buffer) {
  if (!buffer) return nullptr;
  *buffer = nullptr;
  if (size > 0x7FFFFFFFul || AllocateBuffer((long)size, buffer) != 0 || !*buffer) return nullptr;
  char* address = LockBuffer(*buffer);
  if (!address) {
    FreeBuffer(*buffer);
    *buffer = nullptr;
  }
  return address;
}

// --- Areas

long zCPSFilter::GetDocArea(VRect* selection, VRect* document) {
  // The document spans imageSize, with v as rows and h as columns. The selection starts as
  // filterRect, is replaced by the selection channel's bounds when the document has one, and is
  // then cut to the image. Example: a 100×200 image with bounds {-5,10,120,50} gives
  // {0,10,100,50}.
  if (!filterrec) return kErrNotFound;
  int32_t rows = filterrec->imageSize.v, columns = filterrec->imageSize.h;
  if (document) *document = VRect{0, 0, rows, columns};
  if (selection) {
    const HostRect16& f = filterrec->filterRect;
    *selection = VRect{f.top, f.left, f.bottom, f.right};
    ReadChannelDesc* channel = SelectionChannelDesc();
    if (channel) *selection = channel->bounds;
    selection->top = std::max<int32_t>(selection->top, 0);
    selection->left = std::max<int32_t>(selection->left, 0);
    selection->bottom = std::min(selection->bottom, rows);
    selection->right = std::min(selection->right, columns);
  }
  return kErrNone;
}

// Copies the areas exactly as the last request left them.
long zCPSFilter::GetImageArea(VRect* in, VRect* out, VRect* mask) {
  if (!filterrec) return kErrNotFound;
  if (in) *in = filterrec->inRect;
  if (out) *out = filterrec->outRect;
  if (mask) *mask = filterrec->maskRect;
  return kErrNone;
}

// A request wholly outside the image becomes the empty rectangle, not an inverted one.
VRect zCPSFilter::ClampToImage(const VRect& area) {
  // Example for a 100-row, 200-column image: {-10,150,50,300} becomes {0,150,50,200}, while
  // {120,0,150,10} has top 120 at or below bottom 100 and so becomes kEmptyRect.
  int32_t rows = filterrec->imageSize.v, columns = filterrec->imageSize.h;
  VRect r = {std::max<int32_t>(area.top, 0), std::max<int32_t>(area.left, 0), std::min(area.bottom, rows),
             std::min(area.right, columns)};
  return IsEmpty(r) ? kEmptyRect : r;
}

// --- Requests

long zCPSFilter::LockImageTile(uint32_t format, const VRect* in, const VRect* out, const VRect* mask) {
  // The request is refused if any side it asks for is already locked. Sides that are not locked
  // are reset to empty with no data, and locked sides are kept. If the ARGB check then fails, the
  // reset has already happened but no lock is set.
  if (!filterrec) return kErrNotFound;
  if ((in && readpixlocked) || (out && writepixlocked) || (mask && maskpixlocked)) return kErrUnexpectedStatus;
  FilterRecord& r = *filterrec;
  if (!readpixlocked) {
    r.inRect = in ? ClampToImage(*in) : kEmptyRect;
    r.inData = nullptr;
    r.inRowBytes = 0;
    r.inPreDummyPlanes = r.inPostDummyPlanes = 0;
    r.inLayerPlanes = r.inTransparencyMask = r.inLayerMasks = r.inInvertedLayerMasks = r.inNonLayerPlanes = 0;
  }
  if (!writepixlocked) {
    r.outRect = out ? ClampToImage(*out) : kEmptyRect;
    r.outData = nullptr;
    r.outRowBytes = 0;
    r.outPreDummyPlanes = r.outPostDummyPlanes = 0;
    r.outLayerPlanes = r.outTransparencyMask = r.outLayerMasks = r.outInvertedLayerMasks = r.outNonLayerPlanes = 0;
  }
  if (!maskpixlocked) {
    r.maskRect = mask ? ClampToImage(*mask) : kEmptyRect;
    r.maskData = nullptr;
    r.maskRowBytes = 0;
  }
  // ARGB delivers planes 0 to 2 behind one leading dummy plane filled with 255, and it needs the
  // editor's dummy channel support.
  if (format == kFormatARGB) {
    if (!r.supportsDummyChannels) return kErrNotFound;
    if (in) r.inLoPlane = 0, r.inHiPlane = 2, r.inPreDummyPlanes = 1;
    if (out) r.outLoPlane = 0, r.outHiPlane = 2, r.outPreDummyPlanes = 1;
    r.dummyPlaneValue = 255;
  } else if (format == kFormatRGB) {
    if (in) r.inLoPlane = 0, r.inHiPlane = 2;
    if (out) r.outLoPlane = 0, r.outHiPlane = 2;
  } else {
    // Any other format is a plane count n. Example with 4 image planes: format 2 gives planes 0 to
    // 2, while format 6 gives plane 0 plus 6 non-layer planes.
    int16_t n = (int16_t)format;
    bool beyond = (long)format > r.planes;
    if (in) r.inLoPlane = 0, r.inHiPlane = beyond ? 0 : n, r.inNonLayerPlanes = beyond ? n : 0;
    if (out) r.outLoPlane = 0, r.outHiPlane = beyond ? 0 : n, r.outNonLayerPlanes = beyond ? n : 0;
  }
  // Only the sides passed in become locked, and each one stays locked until its Release call.
  if (in) readpixlocked = 1;
  if (out) writepixlocked = 1;
  if (mask) maskpixlocked = 1;
  return kErrNone;
}

namespace {
// One side (input or output) of the record, so that both plane requests share one body.
struct SRequestSide {
  // Each member points into one side of the record, the input side or the output side.
  VRect* rect;
  int16_t *loPlane, *hiPlane, *preDummy, *postDummy;
  int16_t *layerPlanes, *transparency, *layerMasks, *invertedMasks, *nonLayer;
  void** data;
  int32_t* rowBytes;
};
}  // namespace

// The request words are indexed by EPlaneRequest. The dummy counts keep their low 16 bits, the low
// and high planes are capped at planes, and each mask group is capped at the record's absolute
// count. Layer planes are copied from the record unchanged.
static long RequestPlanes(FilterRecord& r, SRequestSide side, const VRect& area, const unsigned long* request,
                          bool output, VRect (*clamp)(const VRect&)) {
  *side.rect = clamp(area);
  *side.preDummy = (int16_t)(request[zCPSFilter::kReqPreDummy] & 0xFFFF);
  *side.postDummy = (int16_t)(request[zCPSFilter::kReqPostDummy] & 0xFFFF);
  *side.data = nullptr;
  *side.rowBytes = 0;
  *side.loPlane = (int16_t)Smaller(request[zCPSFilter::kReqLoPlane], r.planes);
  *side.hiPlane = (int16_t)Smaller(request[zCPSFilter::kReqHiPlane], r.planes);
  *side.layerPlanes = r.absLayerPlanes;
  *side.transparency = (int16_t)Smaller(request[zCPSFilter::kReqTransparency], r.absTransparencyMask);
  *side.layerMasks = (int16_t)Smaller(request[zCPSFilter::kReqLayerMasks], r.absLayerMasks);
  *side.invertedMasks = (int16_t)Smaller(request[zCPSFilter::kReqInvertedLayerMasks], r.absInvertedLayerMasks);
  *side.nonLayer = (int16_t)Smaller(request[zCPSFilter::kReqNonLayerPlanes], r.absNonLayerPlanes);
  // A layer whose transparency is protected gets a dummy plane in its place.
  if (output && (r.filterCase == 6 || r.filterCase == 7) && *side.transparency) {
    *side.transparency = 0;
    *side.postDummy = 1;
  }
  // The high plane grows by one for each extra group that is present. Example: with 3 planes, a
  // request of low 0, high 2 and transparency 1 ends with high 3.
  for (int16_t count : {*side.transparency, *side.layerMasks, *side.invertedMasks, *side.nonLayer})
    if (count) ++*side.hiPlane;
  return kErrNone;
}

// A second read request without ReleaseRead is refused. RequestPlanes always answers kErrNone, so
// its answer is not checked.
long zCPSFilter::LockReadPlanes(const VRect& area, const unsigned long* request) {
  if (!filterrec || !request) return kErrNotFound;
  if (readpixlocked) return kErrUnexpectedStatus;
  FilterRecord& r = *filterrec;
  SRequestSide side = {&r.inRect,       &r.inLoPlane,          &r.inHiPlane,    &r.inPreDummyPlanes,
                       &r.inPostDummyPlanes, &r.inLayerPlanes, &r.inTransparencyMask, &r.inLayerMasks,
                       &r.inInvertedLayerMasks, &r.inNonLayerPlanes, &r.inData, &r.inRowBytes};
  RequestPlanes(r, side, area, request, false, ClampToImage);
  readpixlocked = 1;
  return kErrNone;
}

// Passing true here lets RequestPlanes put a dummy plane in place of protected transparency, which
// only the output side does.
long zCPSFilter::LockWritePlanes(const VRect& area, const unsigned long* request) {
  if (!filterrec || !request) return kErrNotFound;
  if (writepixlocked) return kErrUnexpectedStatus;
  FilterRecord& r = *filterrec;
  SRequestSide side = {&r.outRect,       &r.outLoPlane,          &r.outHiPlane,    &r.outPreDummyPlanes,
                       &r.outPostDummyPlanes, &r.outLayerPlanes, &r.outTransparencyMask, &r.outLayerMasks,
                       &r.outInvertedLayerMasks, &r.outNonLayerPlanes, &r.outData, &r.outRowBytes};
  RequestPlanes(r, side, area, request, true, ClampToImage);
  writepixlocked = 1;
  return kErrNone;
}

// Releasing an unlocked side succeeds and changes nothing. A locked side is unlocked even without
// a record, and its data pointer and row bytes are left as they are.
long zCPSFilter::ReleaseRead() {
  if (!readpixlocked) return kErrNone;
  readpixlocked = 0;
  if (filterrec) {
    filterrec->inRect = kEmptyRect;
    filterrec->inLoPlane = filterrec->inHiPlane = 0;
  }
  return kErrNone;
}

long zCPSFilter::ReleaseWrite() {
  if (!writepixlocked) return kErrNone;
  writepixlocked = 0;
  if (filterrec) {
    filterrec->outRect = kEmptyRect;
    filterrec->outLoPlane = filterrec->outHiPlane = 0;
  }
  return kErrNone;
}

// Unlike the read and write releases, this one clears the lock and the mask area whether or not a
// lock was held.
long zCPSFilter::ReleaseMask() {
  maskpixlocked = 0;
  if (filterrec) filterrec->maskRect = kEmptyRect;
  return kErrNone;
}

// --- Delivered data and facts

void* zCPSFilter::InData() { return filterrec ? filterrec->inData : nullptr; }
// Every fact below answers 0 or null when there is no record.
long zCPSFilter::InRowBytes() { return filterrec ? filterrec->inRowBytes : 0; }
void* zCPSFilter::OutData() { return filterrec ? filterrec->outData : nullptr; }
long zCPSFilter::OutRowBytes() { return filterrec ? filterrec->outRowBytes : 0; }
void* zCPSFilter::MaskData() { return filterrec ? filterrec->maskData : nullptr; }
long zCPSFilter::MaskRowBytes() { return filterrec ? filterrec->maskRowBytes : 0; }
long zCPSFilter::ImagePlanes() { return filterrec ? filterrec->planes : 0; }
long zCPSFilter::ImageMode() { return filterrec ? filterrec->imageMode : 0; }
unsigned char zCPSFilter::SupportsDummyChannels() { return filterrec ? filterrec->supportsDummyChannels : 0; }
unsigned char zCPSFilter::HasMask() { return filterrec ? filterrec->haveMask : 0; }
long zCPSFilter::LayerPlanes() { return filterrec ? filterrec->absLayerPlanes : 0; }
long zCPSFilter::TransMasks() { return filterrec ? filterrec->absTransparencyMask : 0; }
long zCPSFilter::LayerMasks() { return filterrec ? filterrec->absLayerMasks : 0; }
long zCPSFilter::InvLayerMasks() { return filterrec ? filterrec->absInvertedLayerMasks : 0; }
long zCPSFilter::AlphaChannels() { return filterrec ? filterrec->absNonLayerPlanes : 0; }

// The stride is the delivered pixel: dummy planes and every requested plane, one byte each.
void zCPSFilter::FlipPixels(void* data, int32_t rowBytes, const VRect& area) {
  // Only 3- and 4-plane images are flipped. The side is chosen by comparing data with inData, and
  // the stride is pre + hi − lo + 1 + post. Example: an ARGB tile gives 1+2−0+1+0 = 4, and with 4
  // image planes the bytes of each pixel are reversed. The area supplies counts only, and each row
  // starts rowBytes after the one before.
  if (!data || IsEmpty(area)) return;
  long planes = filterrec->planes;
  if (planes != 3 && planes != 4) return;
  bool input = data == filterrec->inData;
  long stride = input ? filterrec->inPreDummyPlanes + filterrec->inHiPlane - filterrec->inLoPlane + 1 +
                            filterrec->inPostDummyPlanes
                      : filterrec->outPreDummyPlanes + filterrec->outHiPlane - filterrec->outLoPlane + 1 +
                            filterrec->outPostDummyPlanes;
  // A stride narrower than the image's planes would make the swaps reach into the next pixel, so
  // such a layout is left untouched.
  if (stride < planes) return;
  unsigned char* row = static_cast<unsigned char*>(data);
  for (int32_t y = area.top; y < area.bottom; ++y, row += rowBytes) {
    unsigned char* pixel = row;
    for (int32_t x = area.left; x < area.right; ++x, pixel += stride) {
      if (planes == 4) {
        std::swap(pixel[0], pixel[3]);
        std::swap(pixel[1], pixel[2]);
      } else {
        std::swap(pixel[0], pixel[2]);
      }
    }
  }
}

// Flips the input tile in place, using the area of the last read request.
void zCPSFilter::FlipReadImage() {
  if (filterrec) FlipPixels(filterrec->inData, filterrec->inRowBytes, filterrec->inRect);
}

void zCPSFilter::FlipWriteImage() {
  if (filterrec) FlipPixels(filterrec->outData, filterrec->outRowBytes, filterrec->outRect);
}

// --- Channel ports

ReadChannelDesc* zCPSFilter::GetChannelType(ReadChannelDesc* first, short type) {
  // Walks the list through next and returns the first descriptor of that type. It returns null for
  // an empty list or when no descriptor matches.
  for (ReadChannelDesc* d = first; d; d = d->next)
    if (d->channelType == type) return d;
  return nullptr;
}

// Generates one accessor per channel list of the document, each answering null when the editor
// gave no document description.
#define QELV_DOCUMENT_LIST(function, member)                  \
  ReadChannelDesc* zCPSFilter::function() {                   \
    ReadImageDocumentDesc* document = ReadImageDocDesc_();    \
    return document ? document->member : nullptr;             \
  }
QELV_DOCUMENT_LIST(TargetCompositeChannelDesc, targetCompositeChannels)
QELV_DOCUMENT_LIST(TargetTransparencyChannelDesc, targetTransparency)
QELV_DOCUMENT_LIST(TargetLayerMaskChannelDesc, targetLayerMask)
QELV_DOCUMENT_LIST(MergedCompositeChannelDesc, mergedCompositeChannels)
QELV_DOCUMENT_LIST(MergedTransparencyChannelDesc, mergedTransparency)
QELV_DOCUMENT_LIST(AlphaChannelDesc, alphaChannels)
QELV_DOCUMENT_LIST(SelectionChannelDesc, selection)
#undef QELV_DOCUMENT_LIST

long zCPSFilter::ReadPixels(PIChannelPortDesc port, const PSScaling* scaling, const VRect* area,
                            const PixelMemoryDesc* destination, VRect* wrote) {
  // Forwards to the editor's port procedure and returns its answer unchanged, or kErrNotFound when
  // the record or the procedure is missing.
  if (!filterrec || !filterrec->channelPortProcs || !filterrec->channelPortProcs->readPixelsProc)
    return kErrNotFound;
  return filterrec->channelPortProcs->readPixelsProc(port, scaling, area, destination, wrote);
}

// Writing goes through the base-pixels procedure, and a missing record or procedure gives
// kErrNotFound as in ReadPixels.
long zCPSFilter::WritePixels(PIChannelPortDesc port, const VRect* area, const PixelMemoryDesc* source) {
  if (!filterrec || !filterrec->channelPortProcs || !filterrec->channelPortProcs->writeBasePixelsProc)
    return kErrNotFound;
  return filterrec->channelPortProcs->writeBasePixelsProc(port, area, source);
}
