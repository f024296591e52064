#pragma once
// Colour gradients.
//  CGradCreation, CGradResRef, CGradParms: how a gradient is made and which "SpGradient"
//                                          resource it stands for.
//  CSpGradient: 513 samples of 16 bits per channel (sample i stands at i/512 along the
//               gradient) in a spool table, so it pages like any spool block. In resource files
//               it is stored as linear segments of 8-bit values, elsewhere raw. Every edit works
//               on an editing range of samples, both ends inclusive.
#include "core/imaging/Pixel.h"
#include "core/runtime/spool/SpoolDynTable.h"
#include "core/qelcorvix_export.h"

class CImage;

// The resource type of gradients.
QELCORVIX_API extern const char kCSpGradientResType[];

class QELCORVIX_API CGradCreation : public CStCreationT<CImVector64> {
 public:
  enum : unsigned long { kSamples = 513, kBytesPerSample = 8 };
  explicit CGradCreation(CSpoolSys* system = nullptr) : CStCreationT<CImVector64>(system, kSamples) {}
  CGradCreation(const CGradCreation& other) = default;
  CGradCreation& operator=(const CGradCreation& other) = default;
};

class QELCORVIX_API CGradResRef : public CResRef {
 public:
  explicit CGradResRef(unsigned char canBeGlobal = 1) : CResRef(kCSpGradientResType, 0L, canBeGlobal) {}
  CGradResRef(long identity, unsigned char canBeGlobal) : CResRef(kCSpGradientResType, identity, canBeGlobal) {}
  CGradResRef(const char* name, unsigned char canBeGlobal) : CResRef(kCSpGradientResType, name, canBeGlobal) {}
  CGradResRef(const CGradResRef& other) = default;
  CGradResRef& operator=(const CGradResRef& other) = default;
};

class QELCORVIX_API CGradParms : public CSuParms {
 public:
  CGradParms(unsigned char restore = 0, const CResRef& reference = CGradResRef(), const CSmRef& smReference = CSmRef(),
             CSmStorageProc storageP = nullptr, CCFProcedure sscfProc = CSpoolSys::SSCFProc,
             long priority = CSpoolSys::kDefaultPriority);
  CGradParms(const CGradParms& other) = default;
  CGradParms& operator=(const CGradParms& other) = default;
};

class QELCORVIX_API CSpGradient : public CSpoolTableT<CImVector64> {
 public:
  enum EWidgetOp {
    kHueRotate = 0,
    kBrightness = 1,
    kSaturate = 2,
    kBlur = 3,
    kContrast = 4,
    kSqueeze = 5,
    kRotate = 6,
    kRepeat = 7,
    kFlip = 8,
    kBlurWrap = 9
  };
  // Channel bits of the copies.
  enum : unsigned long { kChannelAlpha = 1, kChannelRed = 2, kChannelGreen = 4, kChannelBlue = 8 };
  enum : unsigned long { kLastSample = 512, kMaxCompressedBytes = 3 + 4 * 512 + 1 + 2 * 512 };

  explicit CSpGradient(const CGradCreation& creation);
  CSpGradient(const CGradCreation& creation, const CGradParms& parms);

  // Stored raw in scratch systems and as linear segments in resource environments.
  static bool StorageP(CSpoolMem* block, EStorageMsg message, unsigned long* argument);

  // The editing range; a range beyond the last sample or with start above end is refused (0).
  unsigned char SetRange(unsigned long start, unsigned long end);
  unsigned long Lo_() const { return rangeStart; }
  unsigned long Hi_() const { return rangeEnd; }

  // Predicates and whole-gradient settings; each answers 0 when the table cannot be held.
  unsigned char IsGrayscale();
  unsigned char HasTransparency();
  unsigned char Linearize();
  unsigned char LinearizeAlpha();
  unsigned char Clip();
  unsigned char CvtToCMYK();
  // Black (sample 0 transparent) rising to the colour near the middle and on toward white.
  unsigned char Colorize(const CImVector& colour);

  // Stops: ramps from the range's start to the stop and from the stop to the range's end.
  unsigned char ApplyColor(const CImVector& colour, unsigned long position, unsigned char keepAlpha);
  unsigned char ApplyAlpha(unsigned long alpha, unsigned long position);

  // One of the ten edits of the editing range.
  unsigned char WidgetOp(EWidgetOp op, float amount);

  // Copies between gradients; channels is a set of the channel bits.
  unsigned char CopyScaled(CSpGradient* source, unsigned char fadeEnds, unsigned long channels);
  unsigned char CopyChannels(CSpGradient* source, unsigned long channels);

  // Swaps the bytes of every 32-bit word (a change of byte order): 0, or kErrOutOfMemory when not
  // held.
  long Flip();

  // Lookup tables of 256, 4096 and 65536 colours; the larger ones diffuse the rounding error
  // along the table. bits 32, 16 or anything else: 8, 5 or 4 bits per colour channel.
  unsigned char CvtTo256x32(CImVector* table);
  unsigned char CvtTo4096x32(CImVector* table, unsigned long unused);
  unsigned char CvtTo65536x32(CImVector* table, unsigned long bits);

  // The gradient drawn across an image's active area: colours, alpha as grey, or colours over a
  // checkerboard of squares of the given size.
  unsigned char ComputeImage(CImage* image);
  unsigned char ComputeImageAlpha(CImage* image);
  unsigned char ComputeImageWithAlpha(CImage* image, unsigned long square);

 protected:
  // The resource form: null when the block or the hold fails; the caller frees the block.
  CMemBlock* Compress();
  // Reads the resource form; an empty block linearizes. 0 for a damaged or short form.
  unsigned char Expand(CMemBlock* block);
  unsigned char SpRead();
  unsigned char SpWrite();
  unsigned char SpRestore();

 private:
  // Runs an edit over the held samples; 0 when the table cannot be held.
  template <class TEdit>
  unsigned char WithSamples(unsigned char changed, TEdit edit);
  unsigned char ExpandSamples(CImVector64* samples, const unsigned char* bytes, unsigned long count);
  unsigned char InResourceEnv() const;
  // The range with a start below 3 taken as 0 and an end above 509 taken as 512.
  void SnappedRange(unsigned long& start, unsigned long& end) const;

  unsigned long rangeStart;
  unsigned long rangeEnd;
};

template <class TEdit>
inline unsigned char CSpGradient::WithSamples(unsigned char changed, TEdit edit) {
  CStScannerT<CImVector64> scanner(this, nullptr, changed);
  if (!scanner.IsValid() || scanner.TotalUnits() < CGradCreation::kSamples) return 0;
  return edit(scanner.GetT());
}
