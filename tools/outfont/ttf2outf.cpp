// Converts a TrueType font into the system's outline font format: a 68-byte header followed by
// the data entry (character map, first points, advances, point flags, points), big-endian, for
// the one-byte character set of Windows code page 1252. Font units become ems (1.0 = the font's
// units per em) with y growing downward from the baseline.
//
//   ttf2outf <font.ttf> <out.outf>
//
// A build-time tool, built natively with the distribution's FreeType.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Unicode of the codes 0x80..0x9F of code page 1252 (0: not assigned).
const unsigned kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

unsigned UnicodeOf(unsigned code) {
  if (code >= 0x80 && code < 0xA0) return kCp1252High[code - 0x80];
  return code;
}

struct SPoint {
  float x, y;
  unsigned char flags;
};
struct SGlyph {
  float advance;
  std::vector<SPoint> points;
};

class CBigEndian {
 public:
  void U8(unsigned v) { bytes.push_back((char)(v & 0xFF)); }
  void U16(unsigned v) { U8(v >> 8), U8(v); }
  void U32(uint32_t v) { U16(v >> 16), U16(v & 0xFFFF); }
  void F32(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    U32(w);
  }
  std::string bytes;
};

// The outline of a loaded glyph in ems: contours with their last points flagged.
bool ConvertGlyph(FT_Face face, unsigned index, float em, SGlyph& glyph) {
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return false;
  FT_GlyphSlot slot = face->glyph;
  glyph.advance = (float)slot->metrics.horiAdvance / em;
  const FT_Outline& o = slot->outline;
  for (int c = 0, first = 0; c < o.n_contours; ++c) {
    int last = o.contours[c];
    for (int i = first; i <= last; ++i) {
      unsigned char tag = FT_CURVE_TAG(o.tags[i]);
      if (tag == FT_CURVE_TAG_CUBIC) return false;  // quadratic outlines only
      unsigned char flags = tag == FT_CURVE_TAG_ON ? 1 : 0;
      if (i == last) flags |= 2;
      glyph.points.push_back(SPoint{(float)o.points[i].x / em, -(float)o.points[i].y / em, flags});
    }
    first = last + 1;
  }
  // A glyph without ink is one point that ends it at once.
  if (glyph.points.empty()) glyph.points.push_back(SPoint{0.0f, 0.0f, 3});
  glyph.points.back().flags |= 4;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ttf2outf <font.ttf> <out.outf>\n");
    return 2;
  }
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)) {
    std::fprintf(stderr, "ttf2outf: cannot open %s\n", argv[1]);
    return 1;
  }
  const float em = (float)face->units_per_EM;
  std::vector<SGlyph> glyphs(1);
  if (!ConvertGlyph(face, 0, em, glyphs[0])) {
    std::fprintf(stderr, "ttf2outf: %s has no usable quadratic outlines\n", argv[1]);
    return 1;
  }
  unsigned char cmap[256] = {};
  std::map<unsigned, unsigned char> glyphOf;  // font glyph index -> our glyph
  for (unsigned code = 32; code < 256; ++code) {
    unsigned unicode = UnicodeOf(code);
    unsigned index = unicode ? FT_Get_Char_Index(face, unicode) : 0;
    if (!index) continue;
    auto known = glyphOf.find(index);
    if (known != glyphOf.end()) {
      cmap[code] = known->second;
      continue;
    }
    SGlyph glyph;
    if (glyphs.size() >= 255 || !ConvertGlyph(face, index, em, glyph)) continue;
    glyphOf[index] = (unsigned char)glyphs.size();
    cmap[code] = (unsigned char)glyphs.size();
    glyphs.push_back(glyph);
  }
  CBigEndian loca, hori, flags, points;
  uint32_t total = 0;
  for (const SGlyph& g : glyphs) {
    loca.U32(total);
    hori.F32(g.advance);
    for (const SPoint& p : g.points) {
      flags.U8(p.flags);
      points.F32(p.x);
      points.F32(p.y);
      ++total;
    }
  }
  CBigEndian out;
  out.bytes.append("outf0100", 8);
  out.U32(total);
  out.U32((uint32_t)glyphs.size());
  out.F32(-(float)face->bbox.yMax / em);  // top
  out.F32((float)face->bbox.xMin / em);   // left
  out.F32(-(float)face->bbox.yMin / em);  // bottom
  out.F32((float)face->bbox.xMax / em);   // right
  out.U32(0);                             // one-byte font
  out.bytes.append(32, '\0');
  out.bytes.append(reinterpret_cast<const char*>(cmap), 256);
  out.bytes += loca.bytes + hori.bytes + flags.bytes + points.bytes;
  FILE* file = std::fopen(argv[2], "wb");
  if (!file || std::fwrite(out.bytes.data(), 1, out.bytes.size(), file) != out.bytes.size() || std::fclose(file)) {
    std::fprintf(stderr, "ttf2outf: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("ttf2outf: %zu glyphs, %u points\n", glyphs.size(), (unsigned)total);
  return 0;
}
