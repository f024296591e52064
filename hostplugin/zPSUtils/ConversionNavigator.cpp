/*
 * Converts pixels between interleaved byte layouts and the core's four-byte blue-green-red-alpha
 * images. A table of layouts gives each code its unit size and the byte offset of every channel,
 * and the constructor copies those offsets once so each conversion indexes cells directly. CMYK
 * goes through an ink table of four absorbance triples, built from the reflectance model and
 * reused for every cell. For tiled input, CSubSampleParams fixes the placed size and offsets, and
 * each SubSampleFrom call fills the target from one source tile, advances the shared tile state
 * and reports the percent done; callers repeat until it answers 100.
 */
#include "hostplugin/zPSUtils/ConversionNavigator.h"

#include <algorithm>

#include "core/imaging/Image.h"

namespace {
// One layout: its code, bytes per unit and the byte offset of red, green, blue and alpha in a
// unit; a channel the layout lacks has offset 0.
struct SLayout {
  long code;
  unsigned long bytes, red, green, blue, alpha;
};
const SLayout kLayouts[] = {
    {CConversionNavigator::kAlpha, 1, 0, 0, 0, 0}, {CConversionNavigator::kGrey, 1, 0, 0, 0, 0},
    {CConversionNavigator::kGreyAlpha, 2, 0, 0, 0, 1}, {CConversionNavigator::kRGB, 3, 0, 1, 2, 0},
    {CConversionNavigator::kBGR, 3, 2, 1, 0, 0}, {CConversionNavigator::kRGBA, 4, 0, 1, 2, 3},
    {CConversionNavigator::kARGB, 4, 1, 2, 3, 0}, {CConversionNavigator::kBGRA, 4, 2, 1, 0, 3},
    {CConversionNavigator::kCMYK, 4, 0, 0, 0, 0}};

// Linear search; an unknown code gives null, which UnitBytes and the constructor turn into zero
// size and zero offsets.
const SLayout* Find(long layout) {
  for (const SLayout& entry : kLayouts)
    if (entry.code == layout) return &entry;
  return nullptr;
}

// Bytes of a core pixel in memory: blue, green, red, alpha.
enum { kPixelBlue = 0, kPixelGreen = 1, kPixelRed = 2, kPixelAlpha = 3 };

// The weights sum to 256, so the shift yields a weighted average in 0..255; white gives 255 * 256
// >> 8 = 255.
unsigned char Grey(const unsigned char* pixel) {
  return (unsigned char)((77 * pixel[kPixelRed] + 151 * pixel[kPixelGreen] + 28 * pixel[kPixelBlue]) >> 8);
}

// Reflectances of the ink combinations: white, C, M, Y, CM, CY, MY, CMY, K.
const float kReflectance[9][3] = {{1, 1, 1},
                                  {0.0235f, 0.6784f, 0.9137f},
                                  {0.8705f, 0.0156f, 0.4392f},
                                  {1, 0.9176f, 0.0118f},
                                  {0.1411f, 0.0706f, 0.4118f},
                                  {0.0392f, 0.5686f, 0.3059f},
                                  {0.8667f, 0.0509f, 0.1765f},
                                  {0.1568f, 0.1137f, 0.149f},
                                  {0.03f, 0.025f, 0.015f}};
}  // namespace

// Zero for an unknown layout, which CopyFromNavigator takes as a target it cannot fill.
unsigned long CConversionNavigator::UnitBytes(long layout) {
  const SLayout* entry = Find(layout);
  return entry ? entry->bytes : 0;
}

// The unit size given to the base navigator comes from the layout, so an unknown layout builds a
// navigator with zero-byte units and all channel offsets 0.
CConversionNavigator::CConversionNavigator(long layout, CMemBlock* block, unsigned long unitsPerRow,
                                           const CiRect* area, unsigned long bytesPerRow)
    : CNavigator(block, UnitBytes(layout), unitsPerRow, area, bytesPerRow), layout(layout) {
  const SLayout* entry = Find(layout);
  redIndex = entry ? entry->red : 0;
  greenIndex = entry ? entry->green : 0;
  blueIndex = entry ? entry->blue : 0;
  alphaIndex = entry ? entry->alpha : 0;
}

// The four layouts whose red, green and blue offsets are copied channel by channel in the image
// conversions.
bool CConversionNavigator::IsRGBLayout(long layout) {
  return layout == kARGB || layout == kBGR || layout == kBGRA || layout == kRGB;
}

// Absolute addressing through AtAbs, so no conversion depends on or moves the navigator's current
// position.
unsigned char* CConversionNavigator::Cell(unsigned long column, unsigned long row) const {
  return reinterpret_cast<unsigned char*>(AtAbs(column, row));
}

// Both navigators are homed first; the answer is 1 even when the source is not RGB and nothing is
// copied, and alpha bytes are never touched.
unsigned char CConversionNavigator::CopyFromNavigator(CConversionNavigator& source) {
  Home();
  source.Home();
  if (!IsRGBLayout(source.layout) || !UnitBytes(layout)) return 1;
  // Only the overlap of the two sizes is copied, starting at the top-left cell.
  unsigned long columns = std::min(TotalX(), source.TotalX()), rows = std::min(TotalY(), source.TotalY());
  for (unsigned long y = 0; y < rows; ++y)
    for (unsigned long x = 0; x < columns; ++x) {
      unsigned char* to = Cell(x, y);
      const unsigned char* from = source.Cell(x, y);
      to[redIndex] = from[source.redIndex];
      to[greenIndex] = from[source.greenIndex];
      to[blueIndex] = from[source.blueIndex];
    }
  return 1;
}

// Each image pixel is four bytes, read through the kPixel offsets; grey and mask targets get the
// luminance, RGB targets the three channels, and other layouts are left as they were.
unsigned char CConversionNavigator::ReadFromImage(CImage* image) {
  if (!image) return 0;
  CImNavigator pixels(image);
  if (!pixels.IsValid()) return 0;
  unsigned long columns = std::min(TotalX(), pixels.Width()), rows = std::min(TotalY(), pixels.Rows());
  for (unsigned long y = 0; y < rows; ++y) {
    const unsigned char* row = reinterpret_cast<const unsigned char*>(pixels.Row(y));
    if (layout == kCMYK) {
      // A CMYK row is converted whole, four output bytes per pixel, starting at the row's first
      // cell.
      RGBToMaxNormalized(pixels.Row(y), Cell(0, y), columns);
      continue;
    }
    for (unsigned long x = 0; x < columns; ++x) {
      const unsigned char* pixel = row + 4 * x;
      unsigned char* to = Cell(x, y);
      if (layout == kAlpha || layout == kGrey) {
        to[0] = Grey(pixel);
      } else if (IsRGBLayout(layout)) {
        to[redIndex] = pixel[kPixelRed];
        to[greenIndex] = pixel[kPixelGreen];
        to[blueIndex] = pixel[kPixelBlue];
      }
    }
  }
  return 1;
}

unsigned char CConversionNavigator::WriteToImage(CImage* image) {
  if (!image) return 0;
  CImNavigator pixels(image, nullptr, 1);
  if (!pixels.IsValid()) return 0;
  unsigned char inks[4][3];
  // The ink table is built once per call and only when CMYK cells must be turned back into colour.
  if (layout == kCMYK) MakeInkTable(inks);
  unsigned long columns = std::min(TotalX(), pixels.Width()), rows = std::min(TotalY(), pixels.Rows());
  for (unsigned long y = 0; y < rows; ++y) {
    unsigned char* row = reinterpret_cast<unsigned char*>(pixels.Row(y));
    for (unsigned long x = 0; x < columns; ++x) {
      unsigned char* pixel = row + 4 * x;
      const unsigned char* from = Cell(x, y);
      if (layout == kAlpha || layout == kGrey) {
        // The grey byte is repeated into all three colour channels; the image's alpha byte is
        // never written.
        pixel[kPixelRed] = pixel[kPixelGreen] = pixel[kPixelBlue] = from[0];
      } else if (IsRGBLayout(layout)) {
        pixel[kPixelRed] = from[redIndex];
        pixel[kPixelGreen] = from[greenIndex];
        pixel[kPixelBlue] = from[blueIndex];
      } else if (layout == kCMYK) {
        unsigned char rgb[3];
        CMYKToRGB(from, inks, rgb);
        pixel[kPixelRed] = rgb[0];
        pixel[kPixelGreen] = rgb[1];
        pixel[kPixelBlue] = rgb[2];
      }
    }
  }
  return 1;
}

// Each weight is the share of one ink combination, and black alone takes weight k, so the weights
// sum to 1. The result is 255 times the absorbed part; full cyan gives roughly 249, 82 and 22.
void CConversionNavigator::InkColorsFromModel(float c, float m, float y, float k, unsigned char rgb[3]) {
  const float weights[9] = {(1 - c) * (1 - m) * (1 - y) * (1 - k), c * (1 - m) * (1 - y) * (1 - k),
                            (1 - c) * m * (1 - y) * (1 - k),       (1 - c) * (1 - m) * y * (1 - k),
                            c * m * (1 - y) * (1 - k),             c * (1 - m) * y * (1 - k),
                            (1 - c) * m * y * (1 - k),             c * m * y * (1 - k),
                            k};
  for (int channel = 0; channel < 3; ++channel) {
    float reflected = 0;
    for (int i = 0; i < 9; ++i) reflected += weights[i] * kReflectance[i][channel];
    rgb[channel] = (unsigned char)(255.0f * (1.0f - reflected));
  }
}

// Rows hold the absorbance of full cyan, magenta, yellow and black, in the order CMYKToRGB reads
// the ink bytes.
void CConversionNavigator::MakeInkTable(unsigned char table[4][3]) {
  InkColorsFromModel(1, 0, 0, 0, table[0]);
  InkColorsFromModel(0, 1, 0, 0, table[1]);
  InkColorsFromModel(0, 0, 1, 0, table[2]);
  InkColorsFromModel(0, 0, 0, 1, table[3]);
}

// Each channel starts at 255 and is scaled in turn by (65535 - absorbance * (255 - ink)) / 65536
// for each ink. Full ink 0 with absorbance 249 gives 65535 - 63495 = 2040, and 255 * 2040 >> 16 =
// 7.
void CConversionNavigator::CMYKToRGB(const unsigned char* ink, const unsigned char table[4][3], unsigned char rgb[3]) {
  unsigned long channels[3] = {255, 255, 255};
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) channels[c] = ((65535ul - table[i][c] * (255ul - ink[i])) * channels[c]) >> 16;
  for (int c = 0; c < 3; ++c) rgb[c] = (unsigned char)channels[c];
}

// The largest channel is scaled to about 255 and stored in the fourth byte; grey 128 gives e =
// 511, 128 * 511 >> 8 = 255 in all three and 128 as the fourth. Black gives four zeros, which also
// avoids dividing by zero.
void CConversionNavigator::RGBToMaxNormalized(const CImVector* row, unsigned char* out, unsigned long count) {
  const unsigned char* pixel = reinterpret_cast<const unsigned char*>(row);
  for (unsigned long x = 0; x < count; ++x, pixel += 4, out += 4) {
    unsigned long r = pixel[kPixelRed], g = pixel[kPixelGreen], b = pixel[kPixelBlue];
    unsigned long max = std::max(r, std::max(g, b));
    if (max == 0) {
      out[0] = out[1] = out[2] = out[3] = 0;
      continue;
    }
    unsigned long e = 65535ul / max;
    out[0] = (unsigned char)((r * e) >> 8);
    out[1] = (unsigned char)((g * e) >> 8);
    out[2] = (unsigned char)((b * e) >> 8);
    out[3] = (unsigned char)max;
  }
}

// --- Fitting and the tile walk (sizes in 64 bits: large documents overflow 32-bit products)

CConversionNavigator::CSubSampleParams::CSubSampleParams(const CiRect& source, CiRect& target,
                                                         const long size[2]) {
  // A size of at least 1 keeps every step of the tile walk moving forward.
  tileSize[0] = size[0] > 0 ? size[0] : 1;
  tileSize[1] = size[1] > 0 ? size[1] : 1;
  sourceRect = source;
  targetRect = target;
  // The first tile sits at the source's top-left corner, clipped to the source; CiRect takes top,
  // left, bottom, right.
  tile = CiRect(source.top, source.left, std::min(source.top + tileSize[1], source.bottom),
                std::min(source.left + tileSize[0], source.right));
  rowsDone = columnsDone = 0;
  inkTableReady = 0;
  long long srcW = std::max(0L, source.right - source.left), srcH = std::max(0L, source.bottom - source.top);
  long long dstW = std::max(0L, target.right - target.left), dstH = std::max(0L, target.bottom - target.top);
  long long w = srcW, h = srcH;
  // Scaling happens only when the source is larger in some dimension, and the cross products
  // choose the limiting side. A 400 by 200 source in 100 by 100: 40000 is not below 20000, so h =
  // 50 and w = 100, placed 25 rows down.
  if (srcW > 0 && srcH > 0 && (srcW > dstW || srcH > dstH)) {
    if (srcW * dstH < srcH * dstW) {
      w = srcW * dstH / srcH;
      h = w > 0 ? srcH * w / srcW : 0;
    } else {
      h = srcH * dstW / srcW;
      w = h > 0 ? h * srcW / srcH : 0;
    }
  }
  rowOffset = (long)((dstH - h) / 2);
  columnOffset = (long)((dstW - w) / 2);
  // At least 1, because SubSampleFrom divides by both sizes.
  scaledWidth = w > 0 ? (long)w : 1;
  scaledHeight = h > 0 ? (long)h : 1;
  target = CiRect(rowOffset, columnOffset, rowOffset + scaledHeight, columnOffset + scaledWidth);
}

// Tiles run left to right, then row by row; at the bottom-right tile it answers 1 without moving,
// and columnsDone and rowsDone count the target cells already produced.
unsigned char CConversionNavigator::CSubSampleParams::NextTile(CiRect& current, long columns, long rows) {
  if (current.bottom >= sourceRect.bottom && current.right >= sourceRect.right) return 1;
  if (current.right < sourceRect.right) {
    columnsDone += columns;
    current = CiRect(current.top, current.right, current.bottom, current.right + tileSize[0]);
  } else {
    rowsDone += rows;
    columnsDone = 0;
    // A new tile row starts at the source's left edge, just below the previous row.
    current = CiRect(current.bottom, sourceRect.left, current.bottom + tileSize[1], sourceRect.left + tileSize[0]);
  }
  current.bottom = std::min(current.bottom, sourceRect.bottom);
  current.right = std::min(current.right, sourceRect.right);
  return 0;
}

// Tile edges map to target positions with the same floor formula, so adjacent tiles neither
// overlap nor leave gaps, and each edge difference gives the tile's output count.
long CConversionNavigator::SubSampleFrom(CConversionNavigator& source, CSubSampleParams& p) {
  long long srcW = p.sourceRect.right - p.sourceRect.left, srcH = p.sourceRect.bottom - p.sourceRect.top;
  if (srcW <= 0 || srcH <= 0) return 100;
  const CiRect tile = p.tile;
  long firstColumn = (long)((tile.left - p.sourceRect.left) * (long long)p.scaledWidth / srcW);
  long lastColumn = (long)((tile.right - p.sourceRect.left) * (long long)p.scaledWidth / srcW);
  long firstRow = (long)((tile.top - p.sourceRect.top) * (long long)p.scaledHeight / srcH);
  long lastRow = (long)((tile.bottom - p.sourceRect.top) * (long long)p.scaledHeight / srcH);
  long columns = lastColumn - firstColumn, rows = lastRow - firstRow;
  long from = source.layout;
  // A mask can only fill the alpha byte of ARGB or BGRA, so any other target ends the walk at
  // once.
  if (from == kAlpha && layout != kARGB && layout != kBGRA) return 100;
  // The ink table lives in the params, so it is built once across all tiles.
  if (from == kCMYK && !p.inkTableReady) {
    MakeInkTable(p.inkTable);
    p.inkTableReady = 1;
  }
  bool plain = from == kARGB || from == kBGR || from == kGrey || from == kGreyAlpha || from == kRGB || from == kRGBA;
  for (long i = 0; i < rows; ++i) {
    unsigned long targetRow = (unsigned long)(p.rowOffset + p.rowsDone + i);
    // The source row is taken relative to the tile, because the source navigator holds that one
    // tile; nearest lower sample.
    unsigned long sourceRow = (unsigned long)((long long)i * srcH / p.scaledHeight);
    if (targetRow >= TotalY() || sourceRow >= source.TotalY()) continue;
    for (long j = 0; j < columns; ++j) {
      unsigned long targetColumn = (unsigned long)(p.columnOffset + p.columnsDone + j);
      unsigned long sourceColumn = (unsigned long)((long long)j * srcW / p.scaledWidth);
      if (targetColumn >= TotalX() || sourceColumn >= source.TotalX()) continue;
      unsigned char* to = Cell(targetColumn, targetRow);
      const unsigned char* cell = source.Cell(sourceColumn, sourceRow);
      if (from == kAlpha) {
        to[alphaIndex] = cell[0];
      } else if (plain) {
        to[redIndex] = cell[source.redIndex];
        to[greenIndex] = cell[source.greenIndex];
        to[blueIndex] = cell[source.blueIndex];
        to[alphaIndex] = cell[source.alphaIndex];
      } else if (from == kCMYK) {
        unsigned char rgb[3];
        CMYKToRGB(cell, p.inkTable, rgb);
        to[redIndex] = rgb[0];
        to[greenIndex] = rgb[1];
        to[blueIndex] = rgb[2];
      }
    }
  }
  if (p.NextTile(p.tile, columns, rows)) return 100;
  // Covered area is the full tile rows above plus the current tile row up to this tile's right
  // edge; a 100 by 100 source after its first 50 by 50 tile gives 2500, so 25.
  long long covered = (long long)(tile.right - p.sourceRect.left) * (tile.bottom - tile.top) +
                      (long long)(tile.top - p.sourceRect.top) * srcW;
  return (long)(covered * 100 / (srcW * srcH));
}
