#pragma once
// Moving pixels between the editor's interleaved 8-bit planes and the core's 32-bit images.
//  CConversionNavigator: a navigator over a memory block that knows the byte layout of its units
//    (grey, grey with alpha, RGB orders, CMYK ink) and converts cell by cell to and from images.
//  CConversionNavigator::CSubSampleParams: fits an editor rectangle into an image, keeping its
//    aspect ratio (it never enlarges), and walks the rectangle in tiles.
#include <cstdint>

#include "core/runtime/memory/Scanner.h"
#include "hostplugin/zPSUtils/zPSUtils_export.h"

class CImage;
class CImVector;

class ZPSUTILS_API CConversionNavigator : public CNavigator {
 public:
  // Layouts: one-byte mask and grey, grey with alpha, RGB in four orders, CMYK ink bytes.
  static const long kAlpha = 'alph', kGrey = 'gry1', kGreyAlpha = 'grya', kRGB = 'rgb3', kBGR = 'bgr3',
                    kRGBA = 'rgba', kARGB = 'argb', kBGRA = 'bgra', kCMYK = 'cmyk';

  class ZPSUTILS_API CSubSampleParams : public CBaseObject {
   public:
    // Fits source into target (rewritten to the placed rectangle); tiles of tileSize[0] wide and
    // tileSize[1] high. An empty source places nothing (the tile walk is finished at once).
    CSubSampleParams(const CiRect& source, CiRect& target, const long tileSize[2]);
    // Moves to the next tile after one that produced columns and rows; 1 when every tile is done.
    unsigned char NextTile(CiRect& tile, long columns, long rows);

    long rowOffset, columnOffset;
    long rowsDone, columnsDone;
    long tileSize[2];  // width, height
    CiRect targetRect, sourceRect, tile;
    long scaledWidth, scaledHeight;
    unsigned char inkTableReady;
    unsigned char inkTable[4][3];
  };

  CConversionNavigator(long layout, CMemBlock* block, unsigned long unitsPerRow, const CiRect* area,
                       unsigned long bytesPerRow);

  // Copies red, green and blue of the common top-left block from an RGB source; 1.
  virtual unsigned char CopyFromNavigator(CConversionNavigator& source);
  // Converts the image's active area into this layout; 0 when the image cannot be held.
  virtual unsigned char ReadFromImage(CImage* image);
  // Converts into the image's active area (alpha kept); 0 when the image cannot be held.
  virtual unsigned char WriteToImage(CImage* image);
  // This navigator is the target image; source is one editor tile. Answers the percent covered
  // (100 when done, or at once for a mask into a layout without alpha).
  virtual long SubSampleFrom(CConversionNavigator& source, CSubSampleParams& params);

  long Layout() const { return layout; }
  unsigned long RedIndex() const { return redIndex; }
  unsigned long GreenIndex() const { return greenIndex; }
  unsigned long BlueIndex() const { return blueIndex; }
  unsigned long AlphaIndex() const { return alphaIndex; }

  static unsigned long UnitBytes(long layout);
  // The mixing model of the four inks: the absorbance of the mixture per channel (0: none).
  static void InkColorsFromModel(float c, float m, float y, float k, unsigned char rgb[3]);
  static void MakeInkTable(unsigned char table[4][3]);
  // Ink bytes (255: no ink) to red, green and blue.
  static void CMYKToRGB(const unsigned char* ink, const unsigned char table[4][3], unsigned char rgb[3]);
  // Pixels of an image row to ink-like bytes C, M, Y, K (4 a pixel).
  static void RGBToMaxNormalized(const CImVector* row, unsigned char* out, unsigned long count);

 private:
  static bool IsRGBLayout(long layout);
  unsigned char* Cell(unsigned long column, unsigned long row) const;

  long layout;
  unsigned long redIndex, greenIndex, blueIndex, alphaIndex;
};
