#pragma once
// A tiny synthetic outline font for the font tests, written into a resource file through a plain
// subscriber whose storage procedure supplies the 68-byte header.
//
// Glyphs (font units, y down): 0 a notdef box (0, -0.8)-(0.8, 0); 1 ('A') a unit square centred
// on the origin; 2 (' ') one point that draws nothing, advance 0.5; 3 ('B') the box (0, -1)-(1, 0),
// advance 1.2; 4 ('.') the box (0.1, -0.2)-(0.3, 0), advance 0.4; 5 ('O') a circle of radius 1 of
// quadratic arcs, advance 2. Font bounds (-1, -1, 1, 2).
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/imaging/OutlineFont.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "testsupport/ResTestSupport.h"

struct SFontPoint {
  float x, y;
  unsigned char onCurve;
};
struct SFontGlyph {
  float advance;
  std::vector<SFontPoint> points;  // one contour
};

inline std::vector<SFontGlyph> TestGlyphs() {
  auto box = [](float l, float t, float r, float b, float advance) {
    return SFontGlyph{advance, {{l, t, 1}, {r, t, 1}, {r, b, 1}, {l, b, 1}}};
  };
  std::vector<SFontGlyph> glyphs;
  glyphs.push_back(box(0.0f, -0.8f, 0.8f, 0.0f, 1.0f));
  glyphs.push_back(box(-0.5f, -0.5f, 0.5f, 0.5f, 1.0f));
  glyphs.push_back(SFontGlyph{0.5f, {{0.0f, 0.0f, 1}}});
  glyphs.push_back(box(0.0f, -1.0f, 1.0f, 0.0f, 1.2f));
  glyphs.push_back(box(0.1f, -0.2f, 0.3f, 0.0f, 0.4f));
  glyphs.push_back(SFontGlyph{2.0f,
                              {{1, 0, 1}, {1, 1, 0}, {0, 1, 1}, {-1, 1, 0}, {-1, 0, 1}, {-1, -1, 0}, {0, -1, 1}, {1, -1, 0}}});
  return glyphs;
}

struct SFontSpec {
  std::string kind = "outf", version = "0100";
  float top = -1, left = -1, bottom = 1, right = 2;
  unsigned char flagBytes[4] = {0, 0, 0, 0};
  long glyphCount = -1;  // -1: the real count
  bool twoByte = false;
};

// Header and data of a font of the test glyphs; a two-byte font maps code 0x8140 to glyph 5
// and 0x8000 + 'A' to glyph 3.
inline std::pair<std::string, std::string> TestFontBytes(const SFontSpec& shape,
                                                         std::vector<SFontGlyph> glyphs = TestGlyphs()) {
  CBeBytes cmap, loca, hori, flags, glyf;
  std::vector<unsigned char> map(256, 0);
  map['A'] = 1, map[' '] = 2, map['B'] = 3, map['.'] = 4, map['O'] = 5;
  for (unsigned char g : map) cmap.U8(g);
  unsigned long points = 0;
  for (const SFontGlyph& glyph : glyphs) {
    loca.U32(points);
    hori.F32(glyph.advance);
    for (size_t i = 0; i < glyph.points.size(); ++i) {
      const SFontPoint& p = glyph.points[i];
      bool last = i + 1 == glyph.points.size();
      flags.U8((p.onCurve ? 1 : 0) | (last ? 6 : 0));
      glyf.F32(p.x).F32(p.y);
      ++points;
    }
  }
  CBeBytes data;
  data.Raw(cmap.Str()).Raw(loca.Str()).Raw(hori.Str()).Raw(flags.Str()).Raw(glyf.Str());
  if (shape.twoByte) {
    std::vector<unsigned short> two(32768, 0);
    two[0x0140] = 5;
    two['A'] = 3;
    for (unsigned short g : two) data.U16(g);
  }
  CBeBytes header;
  header.Text(shape.kind.c_str(), 4).Text(shape.version.c_str(), 4).U32(points);
  header.U32(shape.glyphCount < 0 ? (unsigned long)glyphs.size() : (unsigned long)shape.glyphCount);
  header.F32(shape.top).F32(shape.left).F32(shape.bottom).F32(shape.right);
  if (shape.twoByte) {
    header.U32(1);
  } else {
    for (unsigned char b : shape.flagBytes) header.U8(b);
  }
  header.Raw(std::string(32, '\0'));
  return {header.Str(), data.Str()};
}

// A storage procedure that writes the header kept in user word 0 (a std::string*).
inline bool RawHeaderStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  const std::string* header = reinterpret_cast<const std::string*>(block->UserData(CSpoolMem::kUserData0));
  switch (message) {
    case CSpoolMem::kSmHeaderSize:
      *argument = header ? (unsigned long)header->size() : 0;
      return true;
    case CSpoolMem::kSmPreserveHeader:
      if (header) std::memcpy(reinterpret_cast<CMemBlock*>(argument)->Get(), header->data(), header->size());
      return true;
    default:
      return CSpoolMem::StorageP(block, message, argument);
  }
}

// Adds a resource with the given header and data entries.
inline bool PutWithHeader(CResourceEnv* env, const char* type, long identity, const char* name,
                          const std::string& header, const std::string& data) {
  CResRef ref(type, identity, 0);
  ref.SetName(name);
  if (!env->AddResEntry(ref)) return false;
  CSubscriber* block = new CSubscriber(CSuCreation(env, (unsigned long)data.size(), 0));
  block->SetUserData(CSpoolMem::kUserData0, reinterpret_cast<intptr_t>(&header));
  bool ok = block->IsValid() &&
            block->Subscribe(CSuParms(0, CResRef(type, identity, 0), CSmRef(), RawHeaderStorageP)) != 0;
  if (ok) {
    {
      CHolder holder(block, 1, 1, nullptr, 1);
      ok = holder.IsHeld();
      if (ok && !data.empty()) std::memcpy(block->Get(), data.data(), data.size());
    }
    ok = ok && block->Preserve();
  }
  delete block;
  return ok;
}

inline bool PutTestFont(CResourceEnv* env, long identity, const char* name, const SFontSpec& shape = SFontSpec()) {
  std::pair<std::string, std::string> bytes = TestFontBytes(shape);
  return PutWithHeader(env, "OutlineFont", identity, name, bytes.first, bytes.second);
}
