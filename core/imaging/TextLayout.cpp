// Measuring and laying out text in an outline font: ink widths and bounds in font units at unit
// scale, the lines, word wrap and justification of Draw, the pixels a drawing can touch, and the
// one-line form with an ellipsis for lists and menus.
#include <algorithm>
#include <cmath>

#include "core/application/Appl.h"
#include "core/imaging/FontStyle.h"
#include "core/imaging/Image.h"
#include "core/imaging/OutlineFont.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {

const unsigned long kCR = 13, kLF = 10, kSpace = 32;

// The next character code: in a two-byte font a lead byte joins the byte after it (unless that
// byte ends the text). Answers 0 at the end without moving.
unsigned long NextCode(const unsigned char*& p, unsigned char twoByte) {
  unsigned long code = *p;
  if (!code) return 0;
  ++p;
  if (twoByte && COutlineFont::CheckRange(code) && *p) code = code * 256 + *p++;
  return code;
}

// The union of glyph ink boxes, empty until the first glyph.
struct SInk {
  CRect box{0.0f};
  bool any = false;
  void Add(const CRect& r) {
    if (!any) {
      box = r;
      any = true;
      return;
    }
    box.top = std::min(box.top, r.top);
    box.left = std::min(box.left, r.left);
    box.bottom = std::max(box.bottom, r.bottom);
    box.right = std::max(box.right, r.right);
  }
  float Width() const { return any ? box.right - box.left : 0.0f; }
};

// The one rule by which measuring, justification and drawing break lines. It is fed the codes of
// a text in order and keeps the advance of the current line: the advances plus spacing of the
// codes drawn on it, spaces included. LF, which is not drawn, adds nothing (the measuring
// operations still move their pen over it).
class CLineBreaks {
 public:
  enum EBreak {
    kNone,    // the code goes on the line
    kAt,      // the code ends the line and is used up: CR, or a space whose next word does not fit
    kBefore   // the code begins the next line: two-byte text that has filled its line
  };

  // A negative wrap does not wrap.
  CLineBreaks(const COutlineFont& font, float spacing, float leading, float wrap)
      : font(font), spacing(spacing), leading(leading), wrap(wrap) {}

  // Reads the next code (0 at the end of the text) and decides; a code that begins the next line
  // is left to be read again.
  EBreak Next(const unsigned char*& p, unsigned long& code) const {
    const unsigned char* at = p;
    code = NextCode(p, font.TwoByte());
    if (!code) return kNone;
    EBreak rule = Decide(code, p);
    if (rule == kBefore) p = at;
    return rule;
  }
  void Placed(unsigned long code, float width) {
    if (code != kLF) advance += width;
  }
  void NewLine() { advance = 0.0f; }

 private:
  // rest: the text after the code.
  EBreak Decide(unsigned long code, const unsigned char* rest) const {
    if (code == kCR) return kAt;
    if (wrap < 0.0f) return kNone;
    if (code == kSpace &&
        font.WordWidth(reinterpret_cast<char*>(const_cast<unsigned char*>(rest)), spacing, leading) + advance > wrap)
      return kAt;
    // A line never breaks before its first character.
    if (font.TwoByte() && advance > 0.0f && advance >= wrap) return kBefore;
    return kNone;
  }

  const COutlineFont& font;
  float spacing, leading, wrap;
  float advance = 0.0f;
};

// Scope of one text drawing: the glyph cache and the scan converter's buffers are class-level,
// so a drawing that starts inside another (through the pointer heart) is refused.
class CDrawingScope {
 public:
  CDrawingScope() : entered(!active) { active = true; }
  ~CDrawingScope() {
    if (entered) active = false;
  }
  bool Entered() const { return entered; }

 private:
  static bool active;
  bool entered;
};
bool CDrawingScope::active = false;

void PointerHeart() {
  if (CAppl* appl = CAppl::Appl()) appl->PointerHeart(1);
}

}  // namespace

// --- measuring ---

// A code's glyph measured at the origin: its ink box (when it has one) and its advance.
struct COutlineFont::SCodeMetrics {
  CRect box;
  float advance;
  unsigned char state;  // 0 not yet measured, 1 measured, 2 measured without a box
};

COutlineFont::SCodeMetrics* COutlineFont::CodeMetrics() const {
  if (twoByte || !Get()) return nullptr;
  if (!codeMetrics) {
    codeMetrics = new CMemBlock(kCMapBytes * (unsigned long)sizeof(SCodeMetrics), CMemPool::Data());
    if (codeMetrics && codeMetrics->IsValid()) {
      SCodeMetrics* records = reinterpret_cast<SCodeMetrics*>(codeMetrics->Get());
      for (unsigned long c = 0; c < kCMapBytes; ++c) records[c].state = 0;
    }
  }
  return codeMetrics && codeMetrics->IsValid() ? reinterpret_cast<SCodeMetrics*>(codeMetrics->Get()) : nullptr;
}

CRect COutlineFont::CodeInk(unsigned long code, const C2Vector& pen, float& advance) const {
  SCodeMetrics* records = CodeMetrics();
  if (!records) {
    const unsigned short glyph = CMap(code);
    advance = Hori(glyph);
    return InkBox(glyph, pen);
  }
  SCodeMetrics& r = records[code & 0xFF];
  if (r.state == 0) {
    const unsigned short glyph = CMap(code);
    r.advance = Hori(glyph);
    r.state = UnitInkBox(glyph, r.box) ? 1 : 2;
  }
  advance = r.advance;
  if (r.state == 2) return CRect(0.0f);
  return r.box + CRect(pen);
}

float COutlineFont::WordWidth(char* const text, float spacing, float leading) const {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  if (!p || *p == 0 || *p == kSpace || *p == kCR) return 0.0f;
  SInk ink;
  C2Vector pen(0.0f, 0.0f);
  for (unsigned long code; (code = NextCode(p, twoByte)) != 0;) {
    if (code == kCR) {
      pen = C2Vector(0.0f, pen.y + leading);
      break;
    }
    float advance;
    ink.Add(CodeInk(code, pen, advance));
    pen.x += advance + spacing;
    if (code == kSpace) break;
  }
  return ink.Width();
}

float COutlineFont::LineWidth(char* const text, float spacing, float leading) const {
  return LineWidth(text, spacing, leading, -1.0f);
}

// A negative wrap measures without wrapping.
float COutlineFont::LineWidth(char* const text, float spacing, float leading, float wrap) const {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  if (!p) return 0.0f;
  SInk ink;
  C2Vector pen(0.0f, 0.0f);
  CLineBreaks breaks(*this, spacing, leading, wrap);
  unsigned long code;
  while (breaks.Next(p, code) == CLineBreaks::kNone && code) {
    float advance;
    ink.Add(CodeInk(code, pen, advance));
    float w = advance + spacing;
    pen.x += w;
    breaks.Placed(code, w);
  }
  return ink.Width();
}

CRect COutlineFont::Bounds(float& descent, char* const text, float spacing, float leading) const {
  return Bounds(descent, text, spacing, leading, -1.0f);
}

CRect COutlineFont::Bounds(float& descent, char* const text, float spacing, float leading, float wrap) const {
  descent = 0.0f;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  if (!p) return CRect(0.0f);
  SInk ink;
  C2Vector pen(0.0f, 0.0f);
  CLineBreaks breaks(*this, spacing, leading, wrap);
  unsigned long code;
  for (CLineBreaks::EBreak rule; (rule = breaks.Next(p, code)) != CLineBreaks::kNone || code;) {
    if (rule != CLineBreaks::kNone) {
      pen = C2Vector(0.0f, pen.y + leading);
      breaks.NewLine();
      descent = 0.0f;
      continue;
    }
    float advance;
    CRect r = CodeInk(code, pen, advance);
    ink.Add(r);
    descent = std::max(descent, r.bottom - pen.y);
    float w = advance + spacing;
    pen.x += w;
    breaks.Placed(code, w);
  }
  return ink.any ? ink.box : CRect(0.0f);
}

// --- drawing ---

namespace {

// The layout of a text under a style: its ink box in font units, the descent of its last line
// and the wrap width in font units (negative: no wrapping).
struct SLayout {
  CRect box;
  float descent = 0.0f;
  float wrap = -1.0f;
  float Width() const { return box.right - box.left; }
  float Height() const { return box.bottom - box.top; }
};

SLayout Measure(const COutlineFont& font, char* const text, const CFoStyle& style) {
  SLayout layout;
  C22Matrix m = style.Trans();
  if (style.WrapWidth()) {
    float det = std::fabs(m.m00 * m.m11 - m.m01 * m.m10);
    layout.wrap = det > 0.0f ? (float)style.WrapWidth() / std::sqrt(det) : 0.0f;
  }
  layout.box = font.Bounds(layout.descent, text, style.Spacing(), style.Leading(), layout.wrap);
  return layout;
}

// The pen at the start of a line, shifted along the line by the justified part of its shortfall.
C2Vector LineStartPen(const C2Vector& lineStart, const C22Matrix& m, float shortfall, float jx) {
  return C2Vector(lineStart.x + m.m00 * shortfall * jx, lineStart.y + m.m10 * shortfall * jx);
}

}  // namespace

unsigned char COutlineFont::Draw(char* const text, const C2Vector& position, CImage* image, const CFoStyle& style) {
  if (!text) return 1;
  CDrawingScope scope;
  if (!scope.Entered()) {
    err_ = kErrBusy;
    return 0;
  }
  CFontHolder holder(this);
  if (!holder.IsHeld()) return 0;
  const C22Matrix m = style.Trans();
  const C2Vector just = style.Just();
  const SLayout layout = Measure(*this, text, style);
  const float W = layout.Width(), H = layout.Height();
  const float ax = layout.box.left + just.x * W, ay = layout.box.top + just.y * H;
  C2Vector origin(position.x - (m.m00 * ax + m.m01 * ay), position.y - (m.m10 * ax + m.m11 * ay));
  if (style.IgDesc()) {
    origin.x += just.y * layout.descent * m.m01;
    origin.y += just.y * layout.descent * m.m11;
  }
  const CImVector colour = style.Color();
  const CImVector* paint = style.Alpha() ? nullptr : &colour;

  C2Vector lineStart = origin;
  float lw = LineWidth(text, style.Spacing(), style.Leading(), layout.wrap);
  C2Vector pen = LineStartPen(lineStart, m, W - lw, just.x);
  CLineBreaks breaks(*this, style.Spacing(), style.Leading(), layout.wrap);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  unsigned long code;
  for (CLineBreaks::EBreak rule; (rule = breaks.Next(p, code)) != CLineBreaks::kNone || code;) {
    if (rule != CLineBreaks::kNone) {
      lineStart = C2Vector(lineStart.x + m.m01 * style.Leading(), lineStart.y + m.m11 * style.Leading());
      breaks.NewLine();
      lw = LineWidth(reinterpret_cast<char*>(const_cast<unsigned char*>(p)), style.Spacing(), style.Leading(),
                     layout.wrap);
      pen = LineStartPen(lineStart, m, W - lw, just.x);
    } else if (code != kLF) {
      unsigned short glyph = CMap(code);
      if (!RasterizeGlyph(glyph, pen, m, image, paint, style.Outline())) return 0;
      float w = Hori(glyph) + style.Spacing();
      pen = C2Vector(pen.x + m.m00 * w, pen.y + m.m10 * w);
      breaks.Placed(code, w);
    }
    PointerHeart();
  }
  return 1;
}

CiRect COutlineFont::Bounds(char* const text, const C2Vector& position, const CFoStyle& style) {
  CFontHolder holder(this);
  if (!holder.IsHeld()) return CiRect(0, 0, 0, 0);
  const SLayout layout = Measure(*this, text, style);
  if (layout.Width() <= 0.0f && layout.Height() <= 0.0f) return CiRect(0, 0, 0, 0);
  const C22Matrix m = style.Trans();
  const C2Vector just = style.Just();
  const float hw = layout.Width() / 2, hh = layout.Height() / 2;
  C2Vector centre = position;
  if (style.IgDesc()) {
    centre.x += just.y * layout.descent * m.m01;
    centre.y += just.y * layout.descent * m.m11;
  }
  const float ex = (1.0f - 2.0f * just.x) * hw, ey = (1.0f - 2.0f * just.y) * hh;
  centre.x += m.m00 * ex + m.m01 * ey;
  centre.y += m.m10 * ex + m.m11 * ey;
  const float X = std::max(std::fabs(m.m00 * hw + m.m01 * hh), std::fabs(m.m00 * hw - m.m01 * hh)) + 2.0f;
  const float Y = std::max(std::fabs(m.m10 * hw + m.m11 * hh), std::fabs(m.m10 * hw - m.m11 * hh)) + 2.0f;
  return CiRect((long)(centre.y - Y), (long)(centre.x - X), (long)(centre.y + Y), (long)(centre.x + X));
}

unsigned char COutlineFont::DrawListItem(char* const text, CImage* image, float size, float spacing,
                                         const CImVector* color, const CiRect* area) {
  if (!image) return 0;
  CFontHolder holder(this);
  if (!holder.IsHeld()) return 0;
  char ellipsis[] = "...";
  float descent;
  const float e = size * Bounds(descent, ellipsis, spacing, 1.0f).right;
  const float t = size * Bounds(descent, text, spacing, 1.0f).right;
  const CRect F(fontBounds.top * size, fontBounds.left * size, fontBounds.bottom * size, fontBounds.right * size);
  const CiRect box = area ? *area : image->LogicalActiveArea();
  const float areaH = (float)(box.bottom - box.top);
  const float baseline = (float)box.bottom - ((areaH - (F.bottom - F.top)) * 0.5f + F.bottom);
  C2Vector pen((float)box.left - F.left, baseline);
  const float available = (float)(box.right - box.left) + F.left - 0.25f * size;

  CFoStyle style(C22Matrix(size, 0.0f, 0.0f, size), color ? *color : CImVector(0xFF000000ul), C2Vector(0.0f, 0.0f),
                 spacing, 0.0f, 0, color ? 0 : 1, 0);
  if (t <= available) return Draw(text, pen, image, style);
  float remaining = available - e;
  const C22Matrix m(size, 0.0f, 0.0f, size);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  for (unsigned long code; (code = NextCode(p, twoByte)) != 0;) {
    unsigned short glyph = CMap(code);
    if (!(GlyphBounds(glyph, C2Vector(0.0f, 0.0f), m).right < remaining)) return Draw(ellipsis, pen, image, style);
    if (!RasterizeGlyph(glyph, pen, m, image, color, 0)) return 0;
    const float w = (Hori(glyph) + spacing) * size;
    pen.x += w;
    remaining -= w;
  }
  return 1;
}
