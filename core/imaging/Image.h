#pragma once
// Images: the one image type of the system.
//  CImCreation: the creation record of an image (spool system, width, height; 4 bytes a pixel).
//  CImResRef:   a resource reference of type "ImageIV32ARGB".
//  CImParms:    the subscription parameters of an image (storage procedure CImage::StorageP).
//  CImage:      a spool grid of CImVector pixels whose memory, while allocated, is one top-down
//               32-bit DIB section, so that GDI takes any image without conversion. Like every
//               spool block it may be written out and purged while nobody holds it.
//  CImNavigator: the only way to the pixels; holds the image in memory while it lives.
// Every operation clips to the image's active area; two-image operations pair pixels by their
// logical position (local position + logical origin).
#include <windows.h>

#include "core/imaging/Pixel.h"
#include "core/runtime/resources/ResRef.h"
#include "core/runtime/spool/SpoolGrid.h"
#include "core/qelcorvix_export.h"

class CFile;
class CImNavigator;
class CImPlatformData;
class CShadowData;
class CSpGradient;

extern QELCORVIX_API const char kCImageResType[];  // "ImageIV32ARGB"

class QELCORVIX_API CImCreation : public CSgCreationT<CImVector> {
 public:
  CImCreation(CSpoolSys* system = nullptr, unsigned long width = 0, unsigned long height = 0)
      : CSgCreationT<CImVector>(system, width, height, 0) {}

  void SetWidth(unsigned long width) { SetUnitsPerRow(width); }
  void SetHeight(unsigned long height) { SetTotalRows(height); }
};

class QELCORVIX_API CImResRef : public CResRef {
 public:
  // Identity 0, not by name.
  explicit CImResRef(unsigned char canBeGlobal = 1) : CResRef(kCImageResType, 0l, canBeGlobal) {}
  CImResRef(long identity, unsigned char canBeGlobal) : CResRef(kCImageResType, identity, canBeGlobal) {}
  // Names are cut to 31 characters.
  CImResRef(const char* name, unsigned char canBeGlobal) : CResRef(kCImageResType, name, canBeGlobal) {}
};

class CImParms;

class QELCORVIX_API CImage : public CSpoolGridT<CImVector> {
 public:
  // Not subscribed; geometry from the record, origin (0, 0), the whole grid active, no pixels yet.
  explicit CImage(const CImCreation& creation);
  // The same, subscribed with the parameters (restored from the resource when they say so).
  CImage(const CImCreation& creation, const CImParms& parms);
  CImage(const CImage& other);             // ends the program
  CImage& operator=(const CImage& other);  // ends the program
  ~CImage() override;

  unsigned char IsValid() const { return CSubscriber::IsValid(); }

  // Width and rows of the grid in pixels.
  unsigned long Width() const { return UnitsPerRow(); }
  unsigned long Rows() const { return TotalRows(); }

  // New geometry. The same width and height answer 1 at once; a held image answers 0. Without
  // keep the pixels are dropped and made anew (0 when that fails); with keep the pixels stay at
  // their logical positions and the origin becomes (0, 0) (0 when the image is subscribed).
  // bytesPerRow 0 means 4 x width; the last argument is not used.
  unsigned char Resize(unsigned long width, unsigned long height, unsigned long bytesPerRow, unsigned char keep,
                       unsigned char unused);
  // The grid forms end the program.
  unsigned char Resize(unsigned long bytesPerUnit, unsigned long unitsPerRow, unsigned long totalRows,
                       unsigned long bytesPerRow, unsigned char keep, unsigned char sizeOnly);
  // Exchanges pixels, geometry, origins, active areas and DIB sections.
  unsigned char Swap(CImage& other);
  unsigned char Swap(CSpoolGrid& other);  // ends the program

  // The DIB section (null while the pixels are not allocated).
  HBITMAP DDB() const { return dib; }
  unsigned long PixelDepth() const { return BytesPerUnit() * 8; }
  unsigned long DIBPixelDepth() const { return BytesPerUnit() * 8; }
  // Size of the stored header record: 80 bytes.
  static unsigned char SpPersistency_(unsigned long* size);

  // The storage procedure of images: the 80-byte header, the pixels raw in scratch systems and
  // compressed (ARLE behind a 64-byte "arle" block) in resource environments.
  static bool StorageP(CSpoolMem* block, EStorageMsg message, unsigned long* argument);

  // ARLE compression of the whole image (bytes per row must be 4 x width). The buffer of
  // ARLECompress must hold ARLEMaxBytes(width x rows) bytes. ARLEExpand reads at most length
  // bytes and needs the pixels allocated. Statuses 0, kErrInvalidFormat (damaged stream),
  // kErrOutOfMemory (the image cannot be held); the origin and active area are kept.
  static long ARLECompress(CImage* image, unsigned char* buffer, unsigned long& size);
  static long ARLEExpand(CImage* image, const unsigned char* stream, unsigned long length);
  // Adds red back to blue and green over the navigator's area.
  static void ARLERestore_(CImNavigator& navigator);
  // The longest stream of n pixels: ((n x 65) >> 4) + 16; 0 when that does not fit 32 bits.
  static unsigned long ARLEMaxBytes(unsigned long long samples);

  // Drawing into a device context (1 drawn, 0 when the pixels cannot be held or GDI failed):
  // the active area at its logical position; the active area with its top-left at position;
  // the image's rectangle r at r; source (image pixels) with its top-left at destination's.
  unsigned char Blit(HDC context);
  unsigned char Blit(HDC context, const C2iVector& position);
  unsigned char Blit(HDC context, const CiRect& area);
  unsigned char Blit(HDC context, const CiRect& source, const CiRect& destination);
  // A new bitmap compatible with the screen holding the active area's size; the caller owns it.
  HBITMAP RasterizePicture();

  // Bitmap import (24 or 32 bits, uncompressed, bottom-up). Sizes in headers are checked against
  // the bytes really there. Width and height are 0 when nothing is found; heights as stored.
  static unsigned char PictDimensions(long resourceId, unsigned long& width, unsigned long& height);
  static unsigned char PictDimensions(CFile& file, unsigned long& width, unsigned long& height);
  static unsigned char PictDimensions(const BITMAPINFOHEADER* header, unsigned long& width, unsigned long& height);
  // Fills the top-left of the active area with the top-left of the picture; with processAlpha
  // an image whose alpha bytes all seem 0 becomes opaque.
  unsigned char From(long resourceId, unsigned char processAlpha);
  unsigned char From(CFile& file, unsigned char processAlpha);
  // A packed DIB in the caller's memory; bytes is its length (0: as long as the header says).
  unsigned char From(const BITMAPINFOHEADER* header, unsigned char processAlpha, unsigned long bytes = 0);
  // A new image of the bitmap's size filled from it, or null; creation takes the size. A packed
  // DIB from outside (clipboard, files, host) is given with its length (bytes; 0: as long as the
  // header says).
  static CImage* CreateFrom(CImCreation& creation, const CImParms& parms, long resourceId, unsigned char processAlpha);
  static CImage* CreateFrom(CImCreation& creation, const CImParms& parms, CFile& file, unsigned char processAlpha);
  static CImage* CreateFrom(CImCreation& creation, const CImParms& parms, const BITMAPINFOHEADER* header,
                            unsigned char processAlpha, unsigned long bytes = 0);
  // A new shadow image (MakeShadow with creation and parms) of the bitmap, or null; where, when
  // given, receives the bitmap's place in the shadow image's grid.
  static CImage* CreateFrom(CImCreation& creation, const CImParms& parms, const CShadowData& shadowData,
                            long resourceId, unsigned char processAlpha, CiRect* where);
  static CImage* CreateFrom(CImCreation& creation, const CImParms& parms, const CShadowData& shadowData,
                            CFile& file, unsigned char processAlpha, CiRect* where);
  static CImage* CreateFrom(CImCreation& creation, const CImParms& parms, const CShadowData& shadowData,
                            const BITMAPINFOHEADER* header, unsigned char processAlpha, CiRect* where,
                            unsigned long bytes = 0);

  // After a 32-bit import: when up to 1000 random pixels of the active area all have alpha 0,
  // the active area becomes opaque. 0 when the pixels cannot be held.
  unsigned char ProcessAlphaChannel();

 protected:
  bool Allocate() override;
  bool Dispose() override;

 public:
  // Between pools only the pool's count of the pixels moves; the DIB section stays.
  unsigned char MoveToSystem(CSpoolSys* system, unsigned char logicalToo) override;

 protected:
  // Draws source (clipped to the grid) with its top-left at destination's; the platform data
  // must hold this image.
  unsigned char BlitRect(CImPlatformData& data, HDC context, const CiRect& source, const CiRect& destination);

  // The gamma table that GammaCorrect reads: entry i is 255 x (i / 255)^(1 / gamma), for the
  // gamma in gcurrent (1.0 until a table was made).
  static void ComputeGamma(float gamma);
  static unsigned char gtable[256];
  static float gcurrent;

  // Parts of the storage procedure.
  unsigned char SpRestore_(CMemBlock* header);
  unsigned char SpPreserve_(CMemBlock* header);
  unsigned char SpRead();
  unsigned char SpWrite();
  unsigned char CompressorRead_(unsigned long entrySize);
  unsigned char CompressorWrite_();
  unsigned char FlipFormat();

 private:
  // The rows start bitsAt bytes behind the header (a file's bits offset) or, for ~0, right
  // behind the header and its colour table.
  unsigned char ImportPacked(const unsigned char* packed, unsigned long bytes, unsigned long long bitsAt,
                             unsigned char processAlpha);

  HBITMAP dib;

 public:
  // Pixel operations (defined in the ImageOps files).
  // They answer 1 when done (also when there was nothing to do) and 0 when an image cannot be
  // held. Operations between images pair pixels by logical position and act where the active
  // areas meet; the image called on is written, argument images are only read.

  // Channels of the active area (ImageChannels.cpp).
  unsigned char SetIVsA(unsigned char a);
  unsigned char SetIVsR(unsigned char r);
  unsigned char SetIVsG(unsigned char g);
  unsigned char SetIVsB(unsigned char b);
  unsigned char SetIVs(unsigned long value);
  // A template, so that a literal 0 picks the word form.
  template <class T, class = typename std::enable_if<std::is_same<T, CImVector>::value>::type>
  unsigned char SetIVs(const T* value) {
    return SetIVs(value->Word);
  }
  unsigned char SetIVs(const CImVector& value) { return SetIVs(value.Word); }
  unsigned char ZeroIVs() { return SetIVs(0ul); }
  unsigned char SetIVsRGB(unsigned long value);
  template <class T, class = typename std::enable_if<std::is_same<T, CImVector>::value>::type>
  unsigned char SetIVsRGB(const T* value) {
    return SetIVsRGB(value->Word);
  }
  // c k >> 8 for k in 0..256 (256 changes nothing); ScaleIVs clears alpha, ScaleIVsRGB keeps it.
  unsigned char ScaleIVs(unsigned long k);
  unsigned char ScaleIVsRGB(unsigned long k);
  unsigned char NegateIVsA();
  unsigned char NegateIVsRGB();
  unsigned char DesaturateIVs();
  // Red, green and blue through the gamma table; gamma 1.0 changes nothing.
  unsigned char GammaCorrect(float gamma);
  static void GammaCorrect(float gamma, CImVector& colour);

  // Channels between two images (ImageChannels.cpp).
  unsigned char CopyIVs(CImage* src);
  unsigned char CopyIVsRGB(CImage* src);
  unsigned char CopyIVsA(CImage* src);
  unsigned char SwapIVs(CImage* other);  // both images are written
  unsigned char SwapIVsRGB(CImage* other);
  // (c m + 255) >> 8 with m the mask's blue; ScaleIVs clears alpha, ScaleIVsRGB keeps it.
  unsigned char ScaleIVs(CImage* mask);
  unsigned char ScaleIVsRGB(CImage* mask);
  unsigned char NegateIVsA(CImage* src);
  unsigned char NegateIVsRGB(CImage* src);
  unsigned char DesaturateIVs(CImage* src);
  unsigned char MultiplyIVs(CImage* src);
  unsigned char MultiplyIVsRGB(CImage* src);

  // Blends (ImageBlend.cpp); weights k in 0..256.
  unsigned char BlendIVs25(CImage* src);
  unsigned char BlendIVs50(CImage* src);
  unsigned char BlendIVs75(CImage* src);
  unsigned char BlendIVs(unsigned long k, const CImVector& colour);  // alpha blended like the colours
  unsigned char BlendIVsRGB(unsigned long k, const CImVector& colour);
  unsigned char BlendIVs(unsigned long k, CImage* src);  // alpha blended like the colours
  unsigned char BlendIVsRGB(unsigned long k, CImage* src);
  // The source composited by its alpha, on all four channels.
  unsigned char BlendIVs(CImage* src);
  unsigned char BlendIVsRGB(CImage* src);
  unsigned char BlendScaledIVs(unsigned long k, CImage* src);
  unsigned char BlendScaledIVsRGB(unsigned long k, CImage* src);
  unsigned char BlendScaledAlphaIVs(unsigned long k, CImage* src);
  unsigned char BlendScaledAlphaIVsRGB(unsigned long k, CImage* src);
  unsigned char CopyIVsGray(CImage* src);
  unsigned char BlendIVsGray(unsigned long k, CImage* src);
  unsigned char BlendScaledAlphaIVsGray(unsigned long k, CImage* src);

  // Tinted and tiled blends, three-image operations, composition (ImageTint.cpp).
  unsigned char BlendTintedIVs(unsigned long k, CImage* src, const CImVector& tint);
  unsigned char BlendTintedScaledAlphaIVs(unsigned long k, CImage* src, const CImVector& tint);
  // The tile's active area repeated over the active area; its origin and active area are kept.
  unsigned char BlendTiledIVs(unsigned long k, CImage* tile, const CImVector* tint, unsigned char scaledAlpha);
  unsigned char BlendTiledScaledAlphaIVs(unsigned long k, CImage* tile, const CImVector* tint);
  // This image receives f(a, b) and is not read.
  unsigned char ScaleIVs(CImage* a, CImage* b);
  unsigned char ScaleIVsRGB(CImage* a, CImage* b);
  unsigned char MultiplyIVs(CImage* a, CImage* b);
  unsigned char MultiplyIVsRGB(CImage* a, CImage* b);
  unsigned char BlendIVs(CImage* a, CImage* b);
  unsigned char BlendIVsRGB(CImage* a, CImage* b);
  unsigned char BlendIVs(unsigned long k, CImage* a, CImage* b);
  unsigned char BlendIVsRGB(unsigned long k, CImage* a, CImage* b);
  unsigned char BlendScaledIVs(unsigned long k, CImage* a, CImage* b);
  unsigned char BlendScaledIVsRGB(unsigned long k, CImage* a, CImage* b);
  unsigned char BlendScaledAlphaIVs(unsigned long k, CImage* a, CImage* b);
  unsigned char BlendScaledAlphaIVsRGB(unsigned long k, CImage* a, CImage* b);
  unsigned char ComposeIVs(CImage* a, CImage* b);
  unsigned char FadeIVs(unsigned long k, CImage* a, CImage* b);
  // Tints from a gradient: each pixel takes red, green and blue from the gradient's entry of its
  // own green channel and keeps its alpha (GradientTint.cpp). The colour form tints through a
  // temporary gradient from black through the colour to white.
  unsigned char TintIVs(CSpGradient& gradient);
  unsigned char TintIVs(const CImVector& colour);

  // Geometry (ImageTransform.cpp). activeOnly: mirror within the active area; otherwise the
  // whole image, and the active area with it.
  enum EFilter { kNearest = 0, kBilinear = 1, kBicubic = 2 };
  unsigned char Crop();
  unsigned char FlipH(unsigned char activeOnly);
  unsigned char FlipV(unsigned char activeOnly);
  unsigned char Rotate180(unsigned char activeOnly);
  unsigned char FlipDiagonal();
  unsigned char RotateCW();
  unsigned char RotateCCW();
  // Fills the active area from the source's active area scaled to fit; bicubic is not made
  // (answers 0, nothing changes).
  unsigned char Resample(CImage* src, EFilter filter);

  // Blur, scroll and median (ImageBlur.cpp, ImageMedian.cpp). Radii in pixels; wrap makes the
  // rows and columns periodic.
  unsigned char BlurIVs(unsigned long horizontal, unsigned long vertical, unsigned char wrap);
  unsigned char BlurIVs(unsigned long radius, unsigned char wrap);
  unsigned char BlurIVsRGB(unsigned long horizontal, unsigned long vertical, unsigned char wrap);
  unsigned char BlurIVsRGB(unsigned long radius, unsigned char wrap);
  unsigned char BlurIVsA(unsigned long horizontal, unsigned long vertical, unsigned char wrap);
  unsigned char BlurIVsA(unsigned long radius, unsigned char wrap);
  // Moves the active area's pixels by offset; fill (when given) covers what is uncovered.
  unsigned char ScrollIVs(const C2iVector& offset, const CImVector* fill);
  // This image receives the opaque channel-wise median of src over squares of radius (rounded,
  // at most 127), in the area (null: each image's active area) as far as both images' areas
  // reach. src must be another image (0, status kErrInvalidParameter).
  unsigned char Median(CImage* src, float radius, const CiRect* area);

  // Shadows and glows (ImageShadow.cpp). MakeShadow answers a new image that the caller owns,
  // or null; creation receives its size.
  CImage* MakeShadow(CImCreation& creation, const CImParms& parms, const CShadowData& data);
  unsigned char ApplyInAlphaShadowIVs(CImage* shadow);
  unsigned char ApplyInAlphaShadowIVs(unsigned long k, CImage* shadow);
  unsigned char ApplyCompressedShadowIVs(CImage* shadow);
  unsigned char ApplyCompressedShadowIVs(unsigned long k, CImage* shadow);
  unsigned char ApplyInAlphaGlowIVs(CImage* glow, const CImVector& colour);
  unsigned char ApplyInAlphaGlowIVs(unsigned long k, CImage* glow, const CImVector& colour);
  unsigned char ApplyCompressedGlowIVs(CImage* glow, const CImVector& colour);
  unsigned char ApplyCompressedGlowIVs(unsigned long k, CImage* glow, const CImVector& colour);

 protected:
  // Resampling kernels: the destination window filled from the source window.
  static unsigned char ResampleCopy(CImNavigator& src, CImNavigator& dst);
  static unsigned char NearestScDown(CImNavigator& src, CImNavigator& dst);
  static unsigned char NearestScDown_2x(CImNavigator& src, CImNavigator& dst);
  static unsigned char NearestScDown_4x(CImNavigator& src, CImNavigator& dst);
  static unsigned char NearestScUp(CImNavigator& src, CImNavigator& dst);
  static unsigned char NearestScUp_2x(CImNavigator& src, CImNavigator& dst);
  static unsigned char NearestScUp_4x(CImNavigator& src, CImNavigator& dst);
  static unsigned char BilinearScDown(CImNavigator& src, CImNavigator& dst);
  static unsigned char BilinearScUp(CImNavigator& src, CImNavigator& dst);
  static unsigned char BicubicScDown(CImNavigator& src, CImNavigator& dst);
  static unsigned char BicubicScUp(CImNavigator& src, CImNavigator& dst);

  // Blur kernels: count pixels stride pixels apart to and from a contiguous line of 16-bit
  // channels (S: premultiplied colours; RGB and A: the other channels 0, or kept).
  static void BlurCvt32to64S(const CImVector* src, CImVector64* dst, unsigned long count, unsigned long stride);
  static void BlurCvt32to64(const CImVector* src, CImVector64* dst, unsigned long count, unsigned long stride);
  static void BlurCvt32to64RGB(const CImVector* src, CImVector64* dst, unsigned long count, unsigned long stride);
  static void BlurCvt32to64A(const CImVector* src, CImVector64* dst, unsigned long count, unsigned long stride);
  static void BlurCvt64Sto32(const CImVector64* src, CImVector* dst, unsigned long count, unsigned long stride);
  static void BlurCvt64to32(const CImVector64* src, CImVector* dst, unsigned long count, unsigned long stride);
  static void BlurCvt64to32RGB(const CImVector64* src, CImVector* dst, unsigned long count, unsigned long stride);
  static void BlurCvt64to32A(const CImVector64* src, CImVector* dst, unsigned long count, unsigned long stride);
  // The cascade of [1 2 1] / 4 passes over a line of n samples (strides radius ... 1).
  static void Blur64Scan(CImVector64* line, unsigned long n, unsigned long radius, unsigned char wrap);
  static void Blur64ScanRGB(CImVector64* line, unsigned long n, unsigned long radius, unsigned char wrap);
  static void Blur64ScanA(CImVector64* line, unsigned long n, unsigned long radius, unsigned char wrap);
  // One pass over m samples stride apart, with the values before the first and after the last.
  static void Blur64Scan_(CImVector64* first, unsigned long m, unsigned long stride, const CImVector64& before,
                          const CImVector64& after);
  static void Blur64ScanRGB_(CImVector64* first, unsigned long m, unsigned long stride, const CImVector64& before,
                             const CImVector64& after);
  static void Blur64ScanA_(CImVector64* first, unsigned long m, unsigned long stride, const CImVector64& before,
                           const CImVector64& after);

  // The rectangle of a shadow's mask: the logical area moved by the offset and grown by twice
  // the radius on every side, one column wider when its width is a multiple of 16.
  static CiRect ShadowMaskArea_(const CiRect& logicalArea, const CShadowData& data);

 public:
};

class QELCORVIX_API CImParms : public CSuParms {
 public:
  CImParms(unsigned char restore = 0, const CResRef& reference = CImResRef(), const CSmRef& smReference = CSmRef(),
           CSmStorageProc storageP = CImage::StorageP, CCFProcedure sscfProc = CSpoolSys::SSCFProc,
           long priority = CSpoolSys::kDefaultPriority)
      : CSuParms(restore, reference, smReference, storageP, sscfProc, priority) {}
};

class QELCORVIX_API CImNavigator : public CSgNavigatorT<CImVector> {
 public:
  // Holds the image (reading it back when it was purged) over area, or its active area when area
  // is null. The release marks the pixels changed with changed set, and writes them at once with
  // writeOnRelease set; a failed release calls errorProc (null: the holder's default).
  CImNavigator(CImage* image, const CiRect* area = nullptr, unsigned char changed = 0,
               unsigned char writeOnRelease = 0, CHolder::CErrorProc errorProc = nullptr)
      : CSgNavigatorT<CImVector>(image, area, changed, writeOnRelease, errorProc), image(image) {}

  CImage* Image() const { return image; }
  // The area's first pixel and the first pixel of its row r.
  CImVector* Pixels() const { return reinterpret_cast<CImVector*>(B_()); }
  CImVector* Row(unsigned long r) const { return reinterpret_cast<CImVector*>(B_() + (size_t)r * BytesPerRow()); }
  // Pixels per row and rows of the area.
  unsigned long Width() const { return TotalX(); }
  unsigned long Rows() const { return TotalY(); }

 private:
  CImage* image;
};
