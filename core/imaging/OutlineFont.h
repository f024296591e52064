#pragma once
// The system's own outline fonts.
//  COutlineFont: glyph outlines of straight segments and quadratic curves, a character map,
//                advances and the font's bounds, stored as an "OutlineFont" resource ('outf').
//                One-byte fonts are read whole; two-byte fonts (Shift-JIS lead bytes) keep their
//                tables in purgeable blocks and read one glyph at a time into a cache that all
//                fonts share. Fonts draw text into images with their own scan converter.
//  CFontHolder:  holds a font for one drawing and releases it at the end of the scope.
//  CFoResRef, CFoParms: which "OutlineFont" resource a font stands for, and how it subscribes.
//
// Resource layout (big-endian in resource files, native in scratch systems):
//  header (68 bytes): "outf", "0100", points P, glyphs G (<= 32768), bounds top, left, bottom,
//    right (floats, top < bottom, left < right), flags (bit 0: two-byte font), 32 reserved.
//  data: CMap[256] glyph per one-byte code, Loca[G] first point of each glyph, Hori[G] advances
//    (floats), Flag[P] (bit 0 on the curve, bit 1 last of its contour, bit 2 last of its glyph),
//    Glyf[P] x and y (floats, y grows downward from the baseline), and for two-byte fonts
//    TwoBData[32768] (16-bit glyph per two-byte code with its top bit cleared).
// Everything read from a resource is checked against the bytes really there: a header or a data
// entry that does not hold what it declares leaves the font invalid or fails the hold.
//
// Drawing is not re-entrant: the glyph cache and the scan converter's buffers are class-level.
#include "core/geometry/FloatRect.h"
#include "core/geometry/FloatVector.h"
#include "core/geometry/IntRect.h"
#include "core/geometry/Matrix.h"
#include "core/imaging/Pixel.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/spool/Subscriber.h"
#include "core/qelcorvix_export.h"

class CImage;
class CImNavigator;
class CSmNavigator;
class CFoStyle;
class CResourceEnv;

// The resource type of outline fonts.
QELCORVIX_API extern const char kCOutlineFontResType[];

class QELCORVIX_API CFoResRef : public CResRef {
 public:
  explicit CFoResRef(unsigned char canBeGlobal = 1) : CResRef(kCOutlineFontResType, 0L, canBeGlobal) {}
  CFoResRef(long identity, unsigned char canBeGlobal) : CResRef(kCOutlineFontResType, identity, canBeGlobal) {}
  CFoResRef(const char* name, unsigned char canBeGlobal) : CResRef(kCOutlineFontResType, name, canBeGlobal) {}
  CFoResRef(const CFoResRef& other) = default;
  CFoResRef& operator=(const CFoResRef& other) = default;
};

class QELCORVIX_API CFoParms : public CSuParms {
 public:
  // A null storage procedure means the font's own.
  CFoParms(unsigned char restore = 0, const CResRef& reference = CFoResRef(), const CSmRef& smReference = CSmRef(),
           CSmStorageProc storageP = nullptr, CCFProcedure sscfProc = CSpoolSys::SSCFProc,
           long priority = CSpoolSys::kDefaultPriority);
  CFoParms(const CFoParms& other) = default;
  CFoParms& operator=(const CFoParms& other) = default;
};

class QELCORVIX_API COutlineFont : public CSubscriber {
 public:
  enum : unsigned long {
    kHeaderSize = 68,
    kMaxGlyphs = 32768,
    kCMapBytes = 256,
    kTwoByteMapBytes = 65536,
    kCachePoints = 256,  // the most points of one glyph of a two-byte font
    kMaxCrossings = 32   // crossings kept per scan line; further ones are dropped
  };
  enum : unsigned char { kOnCurve = 1, kLastOfContour = 2, kLastOfGlyph = 4 };

  explicit COutlineFont(const CSuCreation& creation);
  COutlineFont(const CSuCreation& creation, const CFoParms& parms);
  ~COutlineFont() override;

  unsigned char ValidFont() const { return !invalid; }
  unsigned char TwoByte() const { return twoByte; }
  const CRect& FontBounds() const { return fontBounds; }
  unsigned long NumPoints() const { return numPoints; }
  unsigned long NumGlyphs() const { return numGlyphs; }

  // Makes the font's data usable; 0 with the status in SmResult.
  unsigned char Hold();
  unsigned char Release(unsigned char changed, unsigned char write);

  // Text: the pixels a drawing can touch, the drawing, and one line fitted into an area with an
  // ellipsis when it does not fit.
  CiRect Bounds(char* const text, const C2Vector& position, const CFoStyle& style);
  unsigned char Draw(char* const text, const C2Vector& position, CImage* image, const CFoStyle& style);
  unsigned char DrawListItem(char* const text, CImage* image, float size, float spacing, const CImVector* color,
                             const CiRect* area);

  static bool StorageP(CSpoolMem* block, EStorageMsg message, unsigned long* argument);

  // Whether a byte leads a two-byte code.
  static unsigned char CheckRange(unsigned long byte) {
    return (byte >= 129 && byte <= 159) || (byte >= 224 && byte <= 252);
  }

  // Rendering of one glyph (or the glyph of a code) into an image: filled, or as a one-pixel
  // outline; in a colour, or into the alpha channel when no colour is given.
  unsigned char RasterizeGlyph(unsigned short glyph, const C2Vector& origin, const C22Matrix& m, CImage* image,
                               const CImVector* color, unsigned char outline) const;
  unsigned char RasterizeChar(unsigned short code, const C2Vector& origin, const C22Matrix& m, CImage* image,
                              const CImVector* color, unsigned char outline) const;

  // Glyph access.
  unsigned short CMap(unsigned long code) const;
  unsigned long Loca(unsigned long glyph) const;
  float Hori(unsigned long glyph) const;
  CRect GlyphBounds(unsigned short glyph, const C2Vector& origin, const C22Matrix& m) const;
  CiRect GlyphIBounds(unsigned short glyph, const C2Vector& origin, const C22Matrix& m) const;
  CiRect GlyphIBounds(unsigned short glyph, const C2Vector& origin, float size) const;

  // Measuring in font units at unit scale.
  float WordWidth(char* const text, float spacing, float leading) const;
  float LineWidth(char* const text, float spacing, float leading) const;
  float LineWidth(char* const text, float spacing, float leading, float wrap) const;
  CRect Bounds(float& descent, char* const text, float spacing, float leading) const;
  CRect Bounds(float& descent, char* const text, float spacing, float leading, float wrap) const;

 protected:
  // Sections of the font's data.
  const unsigned char* CMap() const;
  const unsigned long* Loca() const;
  const float* Hori() const;
  const unsigned short* TwoBData() const;
  const unsigned char* Flag() const;
  const C2Vector* Glyf() const;
  // Flags and points of a glyph (through the cache for two-byte fonts); null when the glyph
  // cannot be read.
  const unsigned char* Flag(unsigned long glyph) const;
  const C2Vector* Glyf(unsigned long glyph) const;
  long FillCache(unsigned long glyph) const;

  unsigned char FlipFormat_();
  unsigned char SpReadPost_();
  unsigned char SpWritePre_() { return SpReadPost_(); }
  unsigned char SpWritePost_() { return SpReadPost_(); }
  unsigned char SpRestore_(CMemBlock* header);
  unsigned char SpPreserve_(CMemBlock* header);
  unsigned char SpPersistency_(unsigned long* size);

  // The scan converter's class-level buffers.
  static unsigned char Initialize();
  static void Terminate();
  static unsigned char HoldBuffers(unsigned long width, unsigned long height);
  static void ReleaseBuffers();

  // The steps of the scan converter. The mask navigator spans the W x H coverage mask (one byte a
  // pixel, 255 uncovered); numsox and solnpx are the crossing counts and slots of its W columns,
  // numsoy and solnpy those of its H rows. A line keeps at most kMaxCrossings crossings.
  //  Crossings of a segment with the sample lines: AddLine first moves end points that lie within
  //  1/256 of a line by 1/64, AddLine_ takes them as they are; AddQuad moves the end points of a
  //  quadratic and adds it through CalcXSects2 (columns) and CalcYSects2 (rows), or as the line
  //  between its ends when it is straight in both coordinates.
  static void AddLine(const CSmNavigator& mask, unsigned char* numsox, float** solnpx, unsigned char* numsoy,
                      float** solnpy, float x0, float y0, float x1, float y1);
  static void AddLine_(const CSmNavigator& mask, unsigned char* numsox, float** solnpx, unsigned char* numsoy,
                       float** solnpy, float x0, float y0, float x1, float y1);
  static void AddQuad(const CSmNavigator& mask, unsigned char* numsox, float** solnpx, unsigned char* numsoy,
                      float** solnpy, float x0, float y0, float x1, float y1, float x2, float y2);
  static void CalcXSects2(const CSmNavigator& mask, unsigned char* numsox, float** solnpx, float x0, float y0, float x1,
                          float y1, float x2, float y2);
  static void CalcYSects2(const CSmNavigator& mask, unsigned char* numsoy, float** solnpy, float x0, float y0, float x1,
                          float y1, float x2, float y2);
  //  The crossings of each of the first lines lines in ascending order.
  static void SortSolns(unsigned char* nums, float** solnp, unsigned long lines);
  //  Coverage from the sorted crossings: filled spans along the rows, then their edges refined
  //  along the columns; or, in outline mode, a line one pixel wide at every crossing.
  static void ScanAGlyphH(const CSmNavigator& mask, const unsigned char* numsoy, float** solnpy);
  static void ScanAGlyphV(const CSmNavigator& mask, const unsigned char* numsox, float** solnpx);
  static void MultAGlyphH(const CSmNavigator& mask, const unsigned char* numsoy, float** solnpy);
  static void MultAGlyphV(const CSmNavigator& mask, const unsigned char* numsox, float** solnpx);
  //  The inner (W - 2) x (H - 2) pixels of the mask onto the image area: blended in a colour, or
  //  raising the image's alpha to the coverage.
  static void BlastColor(const CSmNavigator& mask, CImNavigator& image, const CImVector& color);
  static void BlastAlpha(const CSmNavigator& mask, CImNavigator& image);
  //  Helpers the converter itself does not use. SolveQuadN: the roots of t^2 + bc[0] t + bc[1]
  //  into roots[0] <= roots[1], 1 when there are two, else 0. CalcXSects1 and CalcYSects1 (the
  //  same): for lines k = 0 .. n - 1 with t = k step - c, the value ((a t + b) t + c') t + d of
  //  cubic = {a, b, c', d} is added to line k where 0 < t < 1.
  static unsigned char SolveQuadN(const float* bc, float* roots);
  static void CalcXSects1(const float* cubic, float c, float step, unsigned long n, unsigned char* nums,
                          float** solnp);
  static void CalcYSects1(const float* cubic, float c, float step, unsigned long n, unsigned char* nums,
                          float** solnp);

  // The block of unit-scale ink boxes by glyph (null until measured), so that tests can put it
  // where an access past its end faults.
  CMemBlock*& InkBoxCache_() const { return inkBoxes; }

 private:
  friend class CFontHolder;
  void CountNewFont();
  unsigned char InResourceEnv() const;
  unsigned long DataBytesNeeded() const;
  // One-byte fonts: every glyph's point run lies inside the points and ends its glyph.
  unsigned char GlyphRunsAreSound() const;
  unsigned char HoldTwoByteBlock(CSubscriber*& block, unsigned long size, unsigned long offset, bool words16);
  void ReleaseTwoByteBlocks();
  unsigned long GlyphPointCount(const unsigned char* flags, unsigned long available) const;
  // The ink box of a glyph at a pen position at unit scale, from a per-font cache of the boxes at
  // the origin (text is measured several times per drawing).
  CRect InkBox(unsigned short glyph, const C2Vector& pen) const;
  // The cached ink box at the origin; false when there is none to measure (the box is then 0).
  bool UnitInkBox(unsigned short glyph, CRect& box) const;
  // The ink box at a pen position and the advance of a code's glyph, through a cache by code of
  // one-byte fonts (the measuring loops look each code up several times per drawing).
  CRect CodeInk(unsigned long code, const C2Vector& pen, float& advance) const;
  struct SCodeMetrics;
  SCodeMetrics* CodeMetrics() const;
  // Deletes the caches of ink boxes, code metrics and mapped glyphs (made again when needed).
  void DropMeasures() const;
  // Drops everything made from the data under the last header: the measures, the two-byte
  // tables and map, and this font's glyph in the shared glyph cache.
  void ForgetHeaderData();
  // Makes the font one without a header: invalid, without glyphs or points, measuring nothing.
  void ForgetHeader();
  // A glyph's points under a matrix (without the origin) and their extent, from a per-font cache
  // of the last matrix drawn with (one-byte fonts; null for two-byte fonts or without memory).
  struct SMappedGlyph;
  const SMappedGlyph* MappedGlyph(unsigned short glyph, const C22Matrix& m) const;

  unsigned long numPoints = 0;
  unsigned long numGlyphs = 0;
  CRect fontBounds{0.0f};
  unsigned char twoByte = 0;
  unsigned char invalid = 1;             // until a header has been read
  CSubscriber* tablesBlock = nullptr;    // two-byte fonts: CMap, Loca, Hori in native order
  CSubscriber* mapBlock = nullptr;       // two-byte fonts: TwoBData in native order
  mutable CMemBlock* inkBoxes = nullptr;  // unit-scale ink boxes by glyph; NaN top = not yet known
  mutable CMemBlock* codeMetrics = nullptr;  // one-byte fonts: ink box and advance by code
  mutable CMemBlock* mappedGlyphs = nullptr;  // per glyph: its record, then the points by Loca
  mutable C22Matrix mappedMatrix{0.0f};
  mutable unsigned long mappedGeneration = 0;  // of the matrix; records of another are stale

 public:
  // Shared by every font (the glyph cache of two-byte fonts, and the count that creates and
  // deletes the scan converter's buffers).
  static unsigned long fontcnt;
  static long cachechar;
  static const COutlineFont* cachefont;
  static unsigned char flagcache[kCachePoints];
  static C2Vector* glyfcache;
  static CSubscriber *dalpha, *dnumsox, *dsolnsx, *dsolnpx, *dnumsoy, *dsolnsy, *dsolnpy;
};

// Holds a font for one drawing; releases what the hold took when it ends.
class QELCORVIX_API CFontHolder : public CBaseObject {
 public:
  explicit CFontHolder(COutlineFont* font) : font(font), held(font ? font->Hold() : 0) {}
  CFontHolder(const CFontHolder&) = delete;
  CFontHolder& operator=(const CFontHolder&) = delete;
  ~CFontHolder() override;
  unsigned char IsHeld() const { return held; }

 private:
  COutlineFont* font;
  unsigned char held;
};

// The shared-font loader: one font per "OutlineFont" resource, counted by its users.
QELCORVIX_API long GetSharedOutlineFont_(COutlineFont*& out, const CSuCreation& creation, const CFoParms& parms);
