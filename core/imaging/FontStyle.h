#pragma once
// CFoStyle: the value through which text is measured and drawn: a shared outline font and how to
// draw with it (a 2x2 transform from font units to pixels, colour, justification of the ink box,
// letter spacing, leading, wrap width, and the alpha, outline and ignore-descender flags).
//
// A style owns one user of its font in the resource environment's shared-resource table and gives
// it back when it is destroyed or its font is replaced; a copy takes a user of its own.
//
// Style records ("fost", 104 bytes, big-endian): "fost", "0100", 16 unused bytes, font identity
// @24, font name char[32] @28, transform a, b, c, d @60, colour @76, justification @80, spacing
// @88, leading @92, wrap width @96, flags @100 (bit 0 outline, bit 1 alpha, bit 2 has a font,
// bit 3 font by name, bit 4 the font has the style resource's own identity or name, bit 5
// ignore descender).
#include "core/geometry/FloatVector.h"
#include "core/geometry/IntRect.h"
#include "core/geometry/Matrix.h"
#include "core/imaging/Pixel.h"
#include "core/runtime/memory/BaseRecord.h"
#include "core/runtime/spool/SpoolMem.h"
#include "core/qelcorvix_export.h"

class COutlineFont;
class CResourceEnv;
class CImage;

// The resource type of font styles.
QELCORVIX_API extern const char kCFoStyleResType[];

class QELCORVIX_API CFoStyle : public CBaseObject {
 public:
  enum : unsigned long {
    kRecordSize = 104,
    kFlagOutline = 1,
    kFlagAlpha = 2,
    kFlagHasFont = 4,
    kFlagByName = 8,
    kFlagSameAsStyle = 16,
    kFlagIgnoreDescender = 32
  };

  // {12, 0, 0, 12}, opaque black, no font, leading 1.
  CFoStyle();
  // The last argument is not used.
  CFoStyle(const C22Matrix& transform, const CImVector& colour, unsigned char alpha, unsigned char flag);
  CFoStyle(const C22Matrix& transform, const CImVector& colour, const C2Vector& justification, float spacing,
           float leading, unsigned char outline, unsigned char alpha, unsigned char flag);
  // Copies share the font and take a user of it of their own.
  CFoStyle(const CFoStyle& other);
  CFoStyle& operator=(const CFoStyle& other);
  ~CFoStyle() override;

  COutlineFont* Font() const { return font; }
  C22Matrix Trans() const { return transform; }
  CImVector Color() const { return colour; }
  C2Vector Just() const { return justification; }
  float Spacing() const { return spacing; }
  float Leading() const { return leading; }
  unsigned long WrapWidth() const { return wrapWidth; }
  unsigned char Alpha() const { return alpha; }
  unsigned char Outline() const { return outline; }
  unsigned char IgDesc() const { return ignoreDescender; }
  void SetTrans(const C22Matrix& value) { transform = value; }
  void SetColor(const CImVector& value) { colour = value; }
  void SetJust(const C2Vector& value) { justification = value; }
  void SetSpacing(float value) { spacing = value; }
  void SetLeading(float value) { leading = value; }
  void SetWrapWidth(unsigned long value) { wrapWidth = value; }
  void SetAlpha(unsigned char value) { alpha = value; }
  void SetOutline(unsigned char value) { outline = value; }
  void SetIgDesc(unsigned char value) { ignoreDescender = value; }
  // 1 without a font or with a font whose header was read.
  unsigned char IsValid() const;

  // Takes the caller's user of the font (the style gives it back later); with releaseOld the
  // current font's user is given back first. Answers 0.
  long SetFont(COutlineFont* newFont, unsigned char releaseOld);
  // The shared font of the resource environment (or the application's), with a user of its own.
  long SetFont(CResourceEnv& env, long identity, unsigned char releaseOld);
  long SetFont(CResourceEnv& env, char* const name, unsigned char releaseOld);

  CiRect Bounds(char* const text, const C2Vector& position) const;
  // 0, or kErrOutOfMemory when the font fails to draw; without a font nothing is drawn.
  long Draw(char* const text, const C2Vector& position, CImage* image) const;

  // From a "fost" record, by name when one is given, else by identity.
  long SetupFromRes(CResourceEnv& env, long identity, char* const name);
  long SetupFromRes(CResourceEnv& env, char* const name) { return SetupFromRes(env, 0, name); }
  static long CreateFromRes(CFoStyle*& style, CResourceEnv& env, long identity);
  static long CreateFromRes(CFoStyle*& style, CResourceEnv& env, char* const name);

  // The storage procedure of style records: checks size, kind and version and swaps the numbers.
  static bool FontStyleStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

 private:
  long SetSharedFont(CResourceEnv& env, const class CFoResRef& reference, unsigned char releaseOld);
  void GiveBackFont();
  void TakeUser();

  COutlineFont* font;
  C22Matrix transform;
  CImVector colour;
  C2Vector justification;
  float spacing;
  float leading;
  unsigned long wrapWidth;
  unsigned char alpha;
  unsigned char outline;
  unsigned char ignoreDescender;
};
