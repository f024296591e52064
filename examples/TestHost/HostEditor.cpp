#include "examples/TestHost/HostEditor.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

CHostEditor* CHostEditor::current = nullptr;

namespace {
// The plug-in's memory: kept process-wide, since the core gives its heap back when the process
// ends, after every editor object is gone.
struct SBufferLedger {
  size_t bytes;
  size_t peak;
  std::set<intptr_t>* live;
};
SBufferLedger ledger = {0, 0, nullptr};

struct SBuffer {
  size_t size;
  char data[1];
};

struct SHandle {
  char* data;  // first: a handle is the address of this pointer
  int32_t size;
};
size_t liveHandles = 0;

const short kHostProcsVersion = 1;
// The editor's answer to a request it cannot serve (an area outside the image, planes it has not).
const short kHostBadParameters = -30100;

bool IsEmpty(const VRect& r) { return r.top >= r.bottom || r.left >= r.right; }

// Dummy planes pad a pixel to the layout a plug-in works in: RGB to a 4-byte word, or a single
// plane kept at its place among the others. 16 on each side pads any pixel of the image (at most
// 4 planes) past a 16-byte vector word, and keeps a row of the widest image near 1 MiB; a request
// for more is no layout, only a way to make the editor hand out gigabytes of padding.
const int16_t kMostDummyPlanes = 16;

// Bytes of one pixel of a request: its dummy planes and the planes lo to hi.
int64_t StrideOf(int16_t lo, int16_t hi, int16_t pre, int16_t post) { return (int64_t)pre + (hi - lo + 1) + post; }

bool SameRequest(const VRect& a, const VRect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
}  // namespace

CHostEditor::CHostEditor() {
  if (!ledger.live) ledger.live = new std::set<intptr_t>;  // kept to the end of the process
}

CHostEditor::~CHostEditor() {
  if (current == this) current = nullptr;
}

bool CHostEditor::MovesBuffersByDefault() {
  char value[8] = "";
  DWORD length = GetEnvironmentVariableA("QELV_HOST_MOVES_BUFFERS", value, sizeof value);
  return length > 0 && length < sizeof value && std::strcmp(value, "1") == 0;
}

bool CHostEditor::LoadPlugin(const std::string& path, const char* entryName) {
  plugin = LoadLibraryA(path.c_str());
  if (!plugin) return false;
  entry = reinterpret_cast<HostEntryProc>(reinterpret_cast<void*>(GetProcAddress(plugin, entryName)));
  return entry != nullptr;
}

// --- Buffers

short CHostEditor::AllocateBuffer(long size, intptr_t* id) {
  if (!id || size < 0) return kHostMemFull;
  SBuffer* buffer = static_cast<SBuffer*>(std::malloc(sizeof(SBuffer) + (size_t)size));
  if (!buffer) return kHostMemFull;
  buffer->size = (size_t)size;
  *id = reinterpret_cast<intptr_t>(buffer);
  ledger.live->insert(*id);
  ledger.bytes += (size_t)size;
  if (ledger.bytes > ledger.peak) ledger.peak = ledger.bytes;
  return 0;
}

char* CHostEditor::LockBuffer(intptr_t id, unsigned char) {
  if (!ledger.live || !ledger.live->count(id)) return nullptr;
  return reinterpret_cast<SBuffer*>(id)->data;
}

void CHostEditor::UnlockBuffer(intptr_t) {}

// Ids the editor never handed out are ignored.
void CHostEditor::FreeBuffer(intptr_t id) {
  if (!ledger.live || !ledger.live->erase(id)) return;
  SBuffer* buffer = reinterpret_cast<SBuffer*>(id);
  ledger.bytes -= buffer->size;
  std::free(buffer);
}

unsigned long CHostEditor::BufferSpace() { return 256ul << 20; }

// --- Handles

HostHandle CHostEditor::NewHandle(int32_t size) {
  if (size < 0) return nullptr;
  SHandle* handle = static_cast<SHandle*>(std::calloc(1, sizeof(SHandle)));
  if (!handle) return nullptr;
  handle->data = static_cast<char*>(std::calloc(1, (size_t)size + 1));
  if (!handle->data) {
    std::free(handle);
    return nullptr;
  }
  handle->size = size;
  ++liveHandles;
  return &handle->data;
}

void CHostEditor::DisposeHandle(HostHandle handle) {
  if (!handle) return;
  SHandle* h = reinterpret_cast<SHandle*>(handle);
  std::free(h->data);
  std::free(h);
  --liveHandles;
}

int32_t CHostEditor::GetHandleSize(HostHandle handle) { return handle ? reinterpret_cast<SHandle*>(handle)->size : 0; }

short CHostEditor::SetHandleSize(HostHandle handle, int32_t size) {
  if (!handle || size < 0) return kHostMemFull;
  SHandle* h = reinterpret_cast<SHandle*>(handle);
  char* grown = static_cast<char*>(std::realloc(h->data, (size_t)size + 1));
  if (!grown) return kHostMemFull;
  h->data = grown;
  h->size = size;
  return 0;
}

char* CHostEditor::LockHandle(HostHandle handle, unsigned char) { return handle ? *handle : nullptr; }

void CHostEditor::UnlockHandle(HostHandle) {}

// --- Progress, abort and advance

unsigned char CHostEditor::TestAbort() {
  CHostEditor* e = current;
  if (!e) return 0;
  ++e->abortCalls;
  return e->options.abortAfterCalls >= 0 && e->abortCalls > e->options.abortAfterCalls;
}

void CHostEditor::UpdateProgress(int32_t done, int32_t total) {
  CHostEditor* e = current;
  if (!e) return;
  ++e->progressCalls;
  e->lastDone = done;
  e->lastTotal = total;
  if (e->options.progress) e->options.progress(e->options.progressData, done, total);
}

short CHostEditor::AdvanceState() { return current ? current->Advance() : (short)kHostMissingService; }

short CHostEditor::Advance() {
  ++advanceCalls;
  if (options.cancelAdvanceAfter >= 0 && advanceCalls > options.cancelAdvanceAfter) return kHostUserCanceled;
  CommitOutput();
  if (options.moveBuffers) {
    in.bytes.Retire();
    out.bytes.Retire();
    maskBytes.Retire();
    in.valid = out.valid = false;
  }
  if (!Servable(record.inRect, record.inLoPlane, record.inHiPlane, record.inPreDummyPlanes, record.inPostDummyPlanes) ||
      !Servable(record.outRect, record.outLoPlane, record.outHiPlane, record.outPreDummyPlanes,
                record.outPostDummyPlanes) ||
      (!image->mask.empty() && !Servable(record.maskRect, 0, 0, 0, 0))) {
    Withhold();
    return kHostBadParameters;
  }
  const bool delivered =
      Deliver(in, record.inRect, record.inLoPlane, record.inHiPlane, record.inPreDummyPlanes, record.inPostDummyPlanes,
              record.inData, record.inRowBytes) &&
      Deliver(out, record.outRect, record.outLoPlane, record.outHiPlane, record.outPreDummyPlanes,
              record.outPostDummyPlanes, record.outData, record.outRowBytes) &&
      DeliverMask();
  size_t bytes = in.bytes.Bytes() + out.bytes.Bytes() + maskBytes.Bytes();
  if (bytes > peakDelivered) peakDelivered = bytes;
  return delivered ? 0 : kHostMemFull;
}

// Whether a request names only pixels and planes of the image, with dummy planes the editor pads
// with, in an area whose row fits the record and whose bytes the host can address. An empty area
// asks for nothing.
bool CHostEditor::Servable(const VRect& rect, int16_t lo, int16_t hi, int16_t pre, int16_t post) const {
  if (IsEmpty(rect) || hi < lo) return true;
  const bool inside = rect.top >= 0 && rect.left >= 0 && rect.bottom <= image->height && rect.right <= image->width;
  const long planes = image->channels + (image->HasTransparency() ? 1 : 0);
  const bool ownPlanes = lo >= 0 && hi < planes;
  const bool padding = pre >= 0 && pre <= kMostDummyPlanes && post >= 0 && post <= kMostDummyPlanes;
  if (!inside || !ownPlanes || !padding) return false;
  // Each factor is now bounded by the image and the dummy bound, so the products cannot wrap 64 bits.
  const int64_t row = StrideOf(lo, hi, pre, post) * ((int64_t)rect.right - rect.left);
  const int64_t bytes = row * ((int64_t)rect.bottom - rect.top);
  return row <= INT32_MAX && (uint64_t)bytes <= SIZE_MAX;
}

// A refused advance hands out nothing: no pointer of an earlier one stays in the record.
void CHostEditor::Withhold() {
  in.valid = out.valid = false;
  record.inData = record.outData = record.maskData = nullptr;
  record.inRowBytes = record.outRowBytes = record.maskRowBytes = 0;
}

// Plane p of the image at (x, y): the colour planes, then the transparency plane when the image
// has one. Servable refuses planes past these; 0 keeps any other call in bounds.
unsigned char CHostEditor::PlaneByte(long x, long y, long plane) const {
  const size_t at = (size_t)y * (size_t)image->width + (size_t)x;
  if (plane < image->channels) return image->pixels[at * (size_t)image->channels + (size_t)plane];
  if (plane == image->channels && image->HasTransparency()) return image->transparency[at];
  return 0;
}

void CHostEditor::SetPlaneByte(long x, long y, long plane, unsigned char value) {
  const size_t at = (size_t)y * (size_t)image->width + (size_t)x;
  if (plane < image->channels) image->pixels[at * (size_t)image->channels + (size_t)plane] = value;
  else if (plane == image->channels && image->HasTransparency()) image->transparency[at] = value;
}

// Whether a side holds exactly the image's colour planes, row for row as the image keeps them.
bool CHostEditor::Plain(const SDelivered& side) const {
  return side.pre == 0 && side.post == 0 && side.lo == 0 && side.hi == image->channels - 1;
}

// False when the memory for a wanted area could not be had.
bool CHostEditor::Deliver(SDelivered& side, const VRect& rect, int16_t lo, int16_t hi, int16_t pre, int16_t post,
                          void*& data, int32_t& rowBytes) {
  bool wanted = !IsEmpty(rect) && hi >= lo;
  if (wanted && side.valid && SameRequest(side.rect, rect) && side.lo == lo && side.hi == hi && side.pre == pre &&
      side.post == post) {
    data = side.data;
    rowBytes = side.RowBytes();
    return true;
  }
  side.valid = false;
  data = nullptr;
  rowBytes = 0;
  if (!wanted) return true;
  side.rect = rect;
  side.lo = lo, side.hi = hi, side.pre = pre, side.post = post;
  side.stride = (long)StrideOf(lo, hi, pre, post);
  // Every byte is written below. Servable bounded the area's bytes to size_t.
  const size_t needed = (size_t)side.RowBytes() * (size_t)(rect.bottom - rect.top);
  side.data = side.bytes.Make(needed, options.moveBuffers);
  if (!side.data) return false;
  unsigned char* to = side.data;
  bool plain = Plain(side);
  for (long y = rect.top; y < rect.bottom; ++y) {
    if (plain) {
      std::memcpy(to, image->Pixel(rect.left, y), (size_t)side.RowBytes());
      to += side.RowBytes();
      continue;
    }
    for (long x = rect.left; x < rect.right; ++x) {
      for (long k = 0; k < pre; ++k) *to++ = record.dummyPlaneValue;
      for (long p = lo; p <= hi; ++p) *to++ = PlaneByte(x, y, p);
      for (long k = 0; k < post; ++k) *to++ = record.dummyPlaneValue;
    }
  }
  side.valid = true;
  data = side.data;
  rowBytes = side.RowBytes();
  return true;
}

void CHostEditor::CommitOutput() {
  if (!out.valid) return;
  const unsigned char* from = out.data;
  bool plain = Plain(out);
  for (long y = out.rect.top; y < out.rect.bottom; ++y) {
    if (plain) {
      std::memcpy(image->Pixel(out.rect.left, y), from, (size_t)out.RowBytes());
      from += out.RowBytes();
      continue;
    }
    for (long x = out.rect.left; x < out.rect.right; ++x) {
      from += out.pre;
      for (long p = out.lo; p <= out.hi; ++p, ++from) SetPlaneByte(x, y, p, *from);
      from += out.post;
    }
  }
}

bool CHostEditor::DeliverMask() {
  record.maskData = nullptr;
  record.maskRowBytes = 0;
  const VRect& r = record.maskRect;
  if (image->mask.empty() || IsEmpty(r)) return true;
  long width = r.right - r.left;
  unsigned char* bytes = maskBytes.Make((size_t)width * (size_t)(r.bottom - r.top), options.moveBuffers);
  if (!bytes) return false;
  for (long y = r.top; y < r.bottom; ++y)
    std::memcpy(bytes + (size_t)(y - r.top) * (size_t)width, &image->mask[(size_t)y * (size_t)image->width + (size_t)r.left],
                (size_t)width);
  record.maskData = bytes;
  record.maskRowBytes = width;
  return true;
}

// --- The run

void CHostEditor::SetUpRecord(SHostImage& target, const SRunOptions& runOptions) {
  image = &target;
  options = runOptions;
  record = FilterRecord{};
  in.Reset();
  out.Reset();
  maskBytes.Clear();
  bufferProcs = BufferProcs{kHostProcsVersion, 5, AllocateBuffer, LockBuffer, UnlockBuffer, FreeBuffer, BufferSpace};
  handleProcs = HandleProcs{kHandleProcsVersion, kHandleProcsCount, NewHandle, DisposeHandle, GetHandleSize,
                            SetHandleSize, LockHandle, UnlockHandle, nullptr};
  record.abortProc = TestAbort;
  record.progressProc = UpdateProgress;
  record.imageSize = HostPoint16{(int16_t)target.height, (int16_t)target.width};
  // A transparency plane follows the colour planes, as in a layer of the editor.
  record.planes = (int16_t)(target.channels + (target.HasTransparency() ? 1 : 0));
  if (target.HasTransparency()) {
    record.absLayerPlanes = (int16_t)target.channels;
    record.absTransparencyMask = 1;
  }
  record.filterRect = HostRect16{0, 0, (int16_t)target.height, (int16_t)target.width};
  record.haveMask = !target.mask.empty();
  record.imageMode = target.channels == 1 ? kHostModeGrey : kHostModeRGB;
  record.supportsDummyChannels = 1;
  record.filterCase = 1;
  record.hostSig = options.hostSig;
  record.bufferProcs = &bufferProcs;
  platform.hwnd = options.window;
  record.platformData = &platform;
  record.advanceState = AdvanceState;
  record.handleProcs = &handleProcs;
  if (!parameters.empty()) {
    record.parameters = NewHandle((int32_t)parameters.size());
    if (record.parameters) std::memcpy(*record.parameters, parameters.data(), parameters.size());
  }
}

short CHostEditor::Call(short selector) {
  short result = 0;
  entry(selector, &record, nullptr, &result);
  return result;
}

void CHostEditor::TakeParameters() {
  if (!record.parameters) return;
  parameters.assign(*record.parameters, (size_t)GetHandleSize(record.parameters));
  DisposeHandle(record.parameters);
  record.parameters = nullptr;
}

short CHostEditor::Run(SHostImage& target, const SRunOptions& runOptions) {
  if (!entry) return kHostMissingService;
  current = this;
  progressCalls = abortCalls = advanceCalls = 0;
  peakDelivered = 0;
  lastDone = lastTotal = 0;
  ledger.peak = ledger.bytes;
  SetUpRecord(target, runOptions);
  Call(kSelectorAbout);
  short answer = options.dialog ? Call(kSelectorParameters) : 0;
  if (answer == 0) answer = Call(kSelectorPrepare);
  if (answer == 0) {
    answer = Call(kSelectorStart);
    // A start that failed has finished the run already.
    if (answer == 0) {
      short continued = Call(kSelectorContinue);
      short finished = Call(kSelectorFinish);
      answer = continued ? continued : finished;
    }
  }
  CommitOutput();
  out.Reset();
  in.Reset();
  maskBytes.Clear();
  TakeParameters();
  bufferBytes = ledger.bytes;
  peakBufferBytes = ledger.peak;
  openHandles = liveHandles;
  current = nullptr;
  image = nullptr;
  return answer;
}
