#include "core/imaging/OutlineFont.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/application/Appl.h"
#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/resources/SharedRes.h"
#include "core/runtime/spool/SpoolSys.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"

const char kCOutlineFontResType[] = "OutlineFont";

unsigned long COutlineFont::fontcnt = 0;
long COutlineFont::cachechar = -1;
const COutlineFont* COutlineFont::cachefont = nullptr;
unsigned char COutlineFont::flagcache[COutlineFont::kCachePoints];
static C2Vector glyphPointCache[COutlineFont::kCachePoints];
C2Vector* COutlineFont::glyfcache = glyphPointCache;

namespace {

const char kOutfKind[4] = {'o', 'u', 't', 'f'};
const char kOutfVersion[4] = {'0', '1', '0', '0'};

}  // namespace

// --- records ---

CFoParms::CFoParms(unsigned char restore, const CResRef& reference, const CSmRef& smReference, CSmStorageProc storageP,
                   CCFProcedure sscfProc, long priority)
    : CSuParms(restore, reference, smReference, storageP ? storageP : COutlineFont::StorageP, sscfProc, priority) {}

// --- life ---

// The fields start empty through their initialisers, also in memory that was not zero-filled (a
// font on the stack or inside another object). The base's constructor reads no header: a font in
// a resource environment is subscribed by its owner after construction.
COutlineFont::COutlineFont(const CSuCreation& creation) : CSubscriber(creation) { CountNewFont(); }

COutlineFont::COutlineFont(const CSuCreation& creation, const CFoParms& parms) : CSubscriber(creation, parms) {
  CountNewFont();
}

void COutlineFont::CountNewFont() {
  if (fontcnt++ == 0 && CSubscriber::IsValid()) Initialize();
}

COutlineFont::~COutlineFont() {
  if (fontcnt && --fontcnt == 0) Terminate();
  ForgetHeader();
}

void COutlineFont::ForgetHeader() {
  invalid = 1;
  numPoints = 0;
  numGlyphs = 0;
  twoByte = 0;
  ForgetHeaderData();
}

// A font made later at this address must not be served this font's cached glyph, and a font
// restored from another header must not index what was sized by the old counts.
void COutlineFont::ForgetHeaderData() {
  if (cachefont == this) {
    cachefont = nullptr;
    cachechar = -1;
  }
  delete tablesBlock;
  tablesBlock = nullptr;
  delete mapBlock;
  mapBlock = nullptr;
  DropMeasures();
}

void COutlineFont::DropMeasures() const {
  delete inkBoxes;
  inkBoxes = nullptr;
  delete codeMetrics;
  codeMetrics = nullptr;
  delete mappedGlyphs;
  mappedGlyphs = nullptr;
}

CFontHolder::~CFontHolder() {
  if (held && font) font->Release(0, 0);
}

long GetSharedOutlineFont_(COutlineFont*& out, const CSuCreation& creation, const CFoParms& parms) {
  return GetSharedObject_(out, creation, parms);
}

// --- sections ---

unsigned long COutlineFont::DataBytesNeeded() const {
  unsigned long long bytes = kCMapBytes + 8ull * numGlyphs + 9ull * numPoints + (twoByte ? (unsigned long long)kTwoByteMapBytes : 0ull);
  return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFul : (unsigned long)bytes;
}

// A font without a header (none read, or its restore failed) has no tables, whatever memory its
// block holds.
const unsigned char* COutlineFont::CMap() const {
  if (numGlyphs == 0) return nullptr;
  if (twoByte) return tablesBlock ? reinterpret_cast<const unsigned char*>(tablesBlock->Get()) : nullptr;
  return reinterpret_cast<const unsigned char*>(Get());
}
const unsigned long* COutlineFont::Loca() const {
  const unsigned char* base = CMap();
  return base ? reinterpret_cast<const unsigned long*>(base + kCMapBytes) : nullptr;
}
const float* COutlineFont::Hori() const {
  const unsigned char* base = CMap();
  return base ? reinterpret_cast<const float*>(base + kCMapBytes + 4 * numGlyphs) : nullptr;
}
const unsigned short* COutlineFont::TwoBData() const {
  if (twoByte) return mapBlock ? reinterpret_cast<const unsigned short*>(mapBlock->Get()) : nullptr;
  return nullptr;
}
const unsigned char* COutlineFont::Flag() const {
  return reinterpret_cast<const unsigned char*>(Get()) + kCMapBytes + 8 * numGlyphs;
}
const C2Vector* COutlineFont::Glyf() const {
  return reinterpret_cast<const C2Vector*>(Flag() + numPoints);
}

unsigned short COutlineFont::CMap(unsigned long code) const {
  unsigned long masked = code & (twoByte ? 0xFFFF : 0xFF);
  if (masked > 0x7FFF) {
    const unsigned short* map = TwoBData();
    return map ? map[masked & 0x7FFF] : 0;
  }
  const unsigned char* map = CMap();
  return map ? map[masked & 0xFF] : 0;
}

unsigned long COutlineFont::Loca(unsigned long glyph) const {
  const unsigned long* loca = Loca();
  if (!loca || numGlyphs == 0) return 0;
  return loca[glyph < numGlyphs ? glyph : 0];
}

float COutlineFont::Hori(unsigned long glyph) const {
  const float* hori = Hori();
  if (!hori || numGlyphs == 0) return 0.0f;
  return hori[glyph < numGlyphs ? glyph : 0];
}

// Points up to and including the first with the last-of-glyph flag, or 0 when none lies within
// the available flags.
unsigned long COutlineFont::GlyphPointCount(const unsigned char* flags, unsigned long available) const {
  for (unsigned long i = 0; i < available; ++i)
    if (flags[i] & kLastOfGlyph) return i + 1;
  return 0;
}

const unsigned char* COutlineFont::Flag(unsigned long glyph) const {
  if (glyph >= numGlyphs) glyph = 0;
  if (!twoByte) return Get() ? Flag() + Loca(glyph) : nullptr;
  if (cachefont != this || cachechar != (long)glyph) {
    if (FillCache(glyph)) return nullptr;
  }
  return GlyphPointCount(flagcache, kCachePoints) ? flagcache : nullptr;
}

const C2Vector* COutlineFont::Glyf(unsigned long glyph) const {
  if (glyph >= numGlyphs) glyph = 0;
  if (!twoByte) return Get() ? Glyf() + Loca(glyph) : nullptr;
  return Flag(glyph) ? glyfcache : nullptr;
}

long COutlineFont::FillCache(unsigned long glyph) const {
  if (glyph >= numGlyphs) glyph = 0;
  CCmFile* file = SpoolF();
  if (!file || !Loca()) return err_ = kErrInvalidParameter;
  unsigned long first = Loca(glyph);
  unsigned long long flagAt = kCMapBytes + 8ull * numGlyphs + first;
  unsigned long long pointAt = kCMapBytes + 8ull * numGlyphs + numPoints + 8ull * first;
  unsigned long long size = Size();
  if (first >= numPoints || flagAt >= size || pointAt >= size) return err_ = kErrDamagedData;
  unsigned long flagBytes = (unsigned long)std::min<unsigned long long>(kCachePoints, size - flagAt);
  unsigned long pointBytes = (unsigned long)std::min<unsigned long long>(8 * kCachePoints, size - pointAt);
  // The keys are dropped first, so a failed read never leaves a half-filled cache in use.
  cachefont = nullptr;
  cachechar = -1;
  std::memset(flagcache, 0, sizeof flagcache);
  long status = file->ReadEntryPartial(SpoolFRef().DataR(), reinterpret_cast<char*>(flagcache),
                                       (unsigned long)flagAt, flagBytes);
  if (status == 0)
    status = file->ReadEntryPartial(SpoolFRef().DataR(), reinterpret_cast<char*>(glyfcache),
                                    (unsigned long)pointAt, pointBytes);
  if (status) return err_ = status;
  CorvixFlip32_(glyfcache, 2 * kCachePoints);
  cachechar = (long)glyph;
  cachefont = this;
  return kErrNone;
}

// --- bounds ---

CRect COutlineFont::GlyphBounds(unsigned short glyph, const C2Vector& origin, const C22Matrix& m) const {
  const unsigned char* flags = Flag(glyph);
  const C2Vector* points = Glyf(glyph);
  if (!flags || !points) return CRect(0.0f);
  unsigned long count = GlyphPointCount(flags, twoByte ? kCachePoints : numPoints - Loca(glyph));
  CRect r(0.0f);
  for (unsigned long i = 0; i < count; ++i) {
    C2Vector p;
    std::memcpy(&p, points + i, sizeof p);
    float x = m.m00 * p.x + m.m01 * p.y + origin.x, y = m.m10 * p.x + m.m11 * p.y + origin.y;
    if (i == 0) {
      r = CRect(y, x, y, x);
    } else {
      r.top = std::min(r.top, y);
      r.left = std::min(r.left, x);
      r.bottom = std::max(r.bottom, y);
      r.right = std::max(r.right, x);
    }
  }
  return r;
}

bool COutlineFont::UnitInkBox(unsigned short glyph, CRect& box) const {
  box = CRect(0.0f);
  if (numGlyphs == 0) return false;  // no header read: no glyph to measure
  if (glyph >= numGlyphs) glyph = 0;
  if (!inkBoxes) {
    inkBoxes = new CMemBlock(numGlyphs * (unsigned long)sizeof(CRect), CMemPool::Data());
    if (inkBoxes && inkBoxes->IsValid()) {
      CRect* boxes = reinterpret_cast<CRect*>(inkBoxes->Get());
      for (unsigned long g = 0; g < numGlyphs; ++g) boxes[g].top = std::numeric_limits<float>::quiet_NaN();
    }
  }
  CRect* boxes = inkBoxes && inkBoxes->IsValid() ? reinterpret_cast<CRect*>(inkBoxes->Get()) : nullptr;
  if (boxes && boxes[glyph].top == boxes[glyph].top) {
    box = boxes[glyph];
    return true;
  }
  if (!Flag(glyph)) return false;  // an unreadable glyph measures nothing
  box = GlyphBounds(glyph, C2Vector(0.0f, 0.0f), C22Matrix(1.0f, 0.0f, 0.0f, 1.0f));
  if (boxes) boxes[glyph] = box;
  return true;
}

CRect COutlineFont::InkBox(unsigned short glyph, const C2Vector& pen) const {
  CRect box;
  if (!UnitInkBox(glyph, box)) return CRect(0.0f);
  return box + CRect(pen);  // every side moved by the pen
}

CiRect COutlineFont::GlyphIBounds(unsigned short glyph, const C2Vector& origin, const C22Matrix& m) const {
  CRect r = GlyphBounds(glyph, origin, m);
  return CiRect((long)(r.top - 2.0f), (long)(r.left - 2.0f), (long)(r.bottom + 2.0f), (long)(r.right + 2.0f));
}

CiRect COutlineFont::GlyphIBounds(unsigned short glyph, const C2Vector& origin, float size) const {
  return GlyphIBounds(glyph, origin, C22Matrix(size, 0.0f, 0.0f, size));
}

// --- hold ---

unsigned char COutlineFont::Hold() {
  SetSmResult(kErrNone);
  if (invalid || !twoByte) return CSpoolMem::Hold();
  const unsigned long tableBytes = kCMapBytes + 8 * numGlyphs;
  if (!HoldTwoByteBlock(tablesBlock, tableBytes, 0, false)) return 0;
  if (!HoldTwoByteBlock(mapBlock, kTwoByteMapBytes, tableBytes + 9 * numPoints, true)) {
    // What was held is given back, so the tables stay purgeable.
    if (tablesBlock->IsHeld()) tablesBlock->CSpoolMem::Release(1, 0);
    return 0;
  }
  return 1;
}

// Makes (once) and holds one of the in-memory blocks of a two-byte font: its bytes come from the
// font's data entry and are turned into native order.
unsigned char COutlineFont::HoldTwoByteBlock(CSubscriber*& block, unsigned long size, unsigned long offset,
                                             bool words16) {
  if (block) {
    if (block->CSpoolMem::Hold()) return 1;
    SetSmResult(block->SmResult());
    return 0;
  }
  CAppl* appl = CAppl::Appl();
  CSpoolSys* env = appl ? appl->SpoolEnv() : nullptr;
  block = env ? new CSubscriber(CSuCreation(env, size, 0), CSuParms()) : nullptr;
  if (!block || !block->IsValid()) {
    delete block;
    block = nullptr;
    SetSmResult(kErrOutOfMemory);
    return 0;
  }
  if (!block->CSpoolMem::Hold()) {
    SetSmResult(block->SmResult());
    return 0;
  }
  long status = SpoolF()->ReadEntryPartial(SpoolFRef().DataR(), block->Get(), offset, size);
  if (status) {
    block->CSpoolMem::Release(0, 0);
    delete block;
    block = nullptr;
    SetSmResult(status);
    return 0;
  }
  if (InResourceEnv()) {
    if (words16) {
      CorvixFlip16_(block->Get(), size / 2);
    } else {
      CorvixFlip32_(block->Get() + kCMapBytes, 2 * numGlyphs);
    }
  }
  return 1;
}

unsigned char COutlineFont::Release(unsigned char changed, unsigned char write) {
  if (invalid || !twoByte) return CSpoolMem::Release(changed, write);
  // Released as changed, so that a purge writes them to the scratch file instead of dropping them.
  if (tablesBlock && tablesBlock->IsHeld()) tablesBlock->CSpoolMem::Release(1, write);
  if (mapBlock && mapBlock->IsHeld()) mapBlock->CSpoolMem::Release(1, write);
  return 1;
}

// --- storage ---

unsigned char COutlineFont::InResourceEnv() const {
  CSpoolSys* system = SystemPhy();
  return system && system->Identify() == CSpoolSys::kSysResourceEnv;
}

bool COutlineFont::StorageP(CSpoolMem* block, EStorageMsg message, unsigned long* argument) {
  COutlineFont* font = static_cast<COutlineFont*>(block);
  if (!font) return false;
  switch (message) {
    case kSmRestoreHeader: return font->SpRestore_(reinterpret_cast<CMemBlock*>(argument));
    case kSmPreserveHeader: return font->SpPreserve_(reinterpret_cast<CMemBlock*>(argument));
    case kSmHeaderSize: return font->SpPersistency_(argument);
    case kSmReadPost:
      if (!font->SpReadPost_()) return false;
      if (font->GlyphRunsAreSound()) return true;
      font->SetSmResult(kErrDamagedData);
      return false;
    case kSmWritePre: return font->SpWritePre_();
    case kSmWritePost: return font->SpWritePost_();
    default: return CSpoolMem::StorageP(block, message, argument);
  }
}

unsigned char COutlineFont::SpPersistency_(unsigned long* size) {
  if (size) *size = kHeaderSize;
  return 1;
}

unsigned char COutlineFont::SpReadPost_() {
  DropMeasures();  // measured again from the data as read
  return InResourceEnv() ? FlipFormat_() : 1;
}

// The data sections of a one-byte font (whose memory holds the whole entry) between file order
// and native order. Two-byte fonts never fill their own memory; their blocks convert themselves.
unsigned char COutlineFont::FlipFormat_() {
  if (twoByte || !Get() || Size() < DataBytesNeeded()) return 1;
  char* base = Get();
  CorvixFlip32_(base + kCMapBytes, 2 * numGlyphs);
  CorvixFlip32_(base + kCMapBytes + 8 * numGlyphs + numPoints, 2 * numPoints);
  return 1;
}

// The font is valid only once the whole header has been taken and the block sized for its data. A
// restore that fails leaves it as a font without a header, which measures nothing: neither its old
// memory nor the new header's counts are used.
unsigned char COutlineFont::SpRestore_(CMemBlock* header) {
  ForgetHeader();
  if (!header || header->Size() < kHeaderSize) {
    SetSmResult(kErrInvalidFormat);
    return 0;
  }
  const unsigned char* h = reinterpret_cast<const unsigned char*>(header->Get());
  if (std::memcmp(h, kOutfKind, 4) || std::memcmp(h + 4, kOutfVersion, 4)) {
    SetSmResult(kErrInvalidFormat);
    return 0;
  }
  unsigned long points = CorvixGetBE32_(h + 8), glyphs = CorvixGetBE32_(h + 12);
  CRect bounds(CorvixBitCast_<float>(CorvixGetBE32_(h + 16)), CorvixBitCast_<float>(CorvixGetBE32_(h + 20)),
               CorvixBitCast_<float>(CorvixGetBE32_(h + 24)), CorvixBitCast_<float>(CorvixGetBE32_(h + 28)));
  // A font without glyphs has no glyph 0 to fall back on.
  if (!(bounds.top < bounds.bottom) || !(bounds.left < bounds.right) || glyphs > kMaxGlyphs || glyphs == 0) {
    SetSmResult(kErrInvalidParameter);
    return 0;
  }
  numPoints = points;
  numGlyphs = glyphs;
  fontBounds = bounds;
  twoByte = h[35] & 1;
  // The data entry must hold every section the header declares.
  unsigned long stored = SpoolF() ? SpoolF()->EntrySize(SpoolFRef().DataR()) : 0;
  if (stored < DataBytesNeeded() || DataBytesNeeded() == 0xFFFFFFFFul) {
    ForgetHeader();
    SetSmResult(kErrDamagedData);
    return 0;
  }
  if (!Resize(stored, 0, 1)) {
    ForgetHeader();
    return 0;
  }
  invalid = 0;
  return 1;
}

unsigned char COutlineFont::SpPreserve_(CMemBlock* header) {
  if (!header || header->Size() < kHeaderSize) {
    SetSmResult(kErrInvalidFormat);
    return 0;
  }
  unsigned char* h = reinterpret_cast<unsigned char*>(header->Get());
  std::memset(h, 0, kHeaderSize);
  std::memcpy(h, kOutfKind, 4);
  std::memcpy(h + 4, kOutfVersion, 4);
  CorvixPutBE32_(h + 8, numPoints);
  CorvixPutBE32_(h + 12, numGlyphs);
  CorvixPutBE32_(h + 16, CorvixBitCast_<unsigned long>(fontBounds.top));
  CorvixPutBE32_(h + 20, CorvixBitCast_<unsigned long>(fontBounds.left));
  CorvixPutBE32_(h + 24, CorvixBitCast_<unsigned long>(fontBounds.bottom));
  CorvixPutBE32_(h + 28, CorvixBitCast_<unsigned long>(fontBounds.right));
  CorvixPutBE32_(h + 32, twoByte ? 1 : 0);
  return 1;
}

// Every glyph's first point lies below P and its run ends with the last-of-glyph flag within
// the points, so walking a glyph never leaves the font's memory. Two-byte fonts check each glyph
// as it is read into the cache.
unsigned char COutlineFont::GlyphRunsAreSound() const {
  if (twoByte) return 1;
  if (!Get() || Size() < DataBytesNeeded()) return 0;
  const unsigned char* flags = Flag();
  for (unsigned long g = 0; g < numGlyphs; ++g) {
    unsigned long first = Loca()[g];
    if (first > numPoints) return 0;
    if (first == numPoints) {
      if (numPoints) return 0;
      continue;
    }
    if (!GlyphPointCount(flags + first, numPoints - first)) return 0;
  }
  return 1;
}
