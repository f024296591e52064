/*
 * Draws a string, taken either from the element's own buffer or from an entry of an indexed text,
 * through a font style, together with a drop shadow and a glow computed from the drawn glyphs.
 * Setters for the source, style, origin and shade go through TxBeforeAfter or TxArea: they measure
 * the covered area, apply the change, drop the computed images and invalidate the old and new
 * areas. Render draws, for each layer, the shadow, then the glow, then the text itself, either
 * directly or through a cached image. Computed images are rebuilt lazily at the next coverage or
 * draw. SetupFromRes replays a 'txel' record through the same setters without update, in an order
 * the later steps rely on.
 */
#include "elements/kinds/TextElement.h"

#include <cstring>

#include "core/application/Appl.h"
#include "core/imaging/FontStyle.h"
#include "core/imaging/Image.h"
#include "core/imaging/ImageGuards.h"
#include "core/runtime/memory/MemPool.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElRegistry.h"
#include "elements/element/RenderEntries.h"
#include "elements/kinds/ColorElementRecord.h"

namespace {

// Fields of a 'txel' record (byte offsets). Its numeric fields are stored big-endian and turned
// by the storage procedure.
enum ETxelField : unsigned long {
  kTxelString = 24,          // char[64]: the element's own string
  // The size handed to SetTxLocalString for the own string's copy. A longer string grows the copy
  // to fit.
  kTxelStringSize = 88,      // least size of the buffer that holds the own string's copy
  kTxelTextId = 92,          // indexed text: id, name (char[32]), entry index
  kTxelTextName = 96,
  kTxelTextIndex = 128,
  kTxelStyleId = 132,        // font style ('fost'): id, name (char[32])
  kTxelStyleName = 136,
  kTxelProcId = 168,         // set-up procedure text: id, name (char[32])
  kTxelProcName = 172,
  kTxelOrigin = 204,         // logical origin x, y (floats)
  kTxelTextLayer = 212,
  kTxelShadowOffset = 216,   // x, y
  kTxelShadowRadius = 224,
  kTxelShadowOpacity = 228,  // float
  kTxelShadowLayer = 232,
  kTxelGlowOffset = 236,     // x, y
  kTxelGlowRadius = 244,
  kTxelGlowOpacity = 248,    // float
  kTxelGlowColour = 252,     // 0xAARRGGBB
  kTxelGlowLayer = 256,
  kTxelOpacity = 260,        // float
  kTxelFlags = 264,
  kTxelSize = 268
};
// The own string field is 64 bytes; SetupFromRes reads it into 65 bytes, so a full field still
// ends in a null.
const unsigned long kTxelStringField = 64;

// Bits of the flags word. A reference takes three bits from its first: present, by name, and
// same (the record's own id or name instead of the reference's fields).
enum ETxelFlag : unsigned {
  kTxelOwnString = 0,
  kTxelDestructString = 1,
  // A text reference takes bits 2 to 4 (present, by name, same); the style takes 5 to 7 and the
  // procedure 12 to 14.
  kTxelTextRef = 2,
  kTxelStyleRef = 5,
  kTxelHasShadow = 8,
  kTxelShadowOnPhysical = 9,
  kTxelResizeAround = 10,
  kTxelResizeSetDeltas = 11,
  kTxelProcRef = 12,
  kTxelHasGlow = 15,
  kTxelGlowOnPhysical = 16,
  kTxelGlowUsesFill = 17,
  kTxelGlowAuto = 18
};

// These are the offsets of the numeric words the storage procedure turns. The strings and names
// are left as bytes.
const unsigned short kTxelWords[] = {
    kTxelStringSize,   kTxelTextId,         kTxelTextIndex,       kTxelStyleId,      kTxelProcId,
    kTxelOrigin,       kTxelOrigin + 4,     kTxelTextLayer,       kTxelShadowOffset, kTxelShadowOffset + 4,
    kTxelShadowRadius, kTxelShadowOpacity,  kTxelShadowLayer,     kTxelGlowOffset,   kTxelGlowOffset + 4,
    kTxelGlowRadius,   kTxelGlowOpacity,    kTxelGlowColour,      kTxelGlowLayer,    kTxelOpacity,
    kTxelFlags};
// The count is taken from the array, so a word added to the list stays in the form.
const CCanvasRecordForm kTxelForm = {kTxelSize, "txel", kTxelWords, sizeof(kTxelWords) / sizeof(kTxelWords[0])};

unsigned char Bit(unsigned long flags, unsigned bit) { return (flags >> bit) & 1; }

// The reference whose three flag bits start at bit, with its id at idField and its name behind.
CKindRecordRef RecordReference(const CKindRecord& record, unsigned long flags, unsigned bit, unsigned long idField) {
  // The name follows the id by 4 bytes: text id at 92 with its name at 96, style 132/136,
  // procedure 168/172.
  return record.Reference(flags, bit, bit + 1, bit + 2, idField, idField + 4);
}

CiRect PackedArea(CImage* packed) {
  const C2iVector o = packed->LogicalOrigin();
  // The right edge lies 4 * Width past the origin x: a packed image 10 wide at origin x 5 spans
  // columns 5 to 45, and its rows run down from origin y.
  return CiRect(o.y, o.x, o.y + (long)packed->Rows(), o.x + 4 * (long)packed->Width());
}

// Holds the indexed text (when there is one) while its characters are read.
class CTextHold {
 public:
  // The holder is told to act only when there is a text. Result then turns any holder failure into
  // a Corvix error and gives 0 otherwise.
  explicit CTextHold(CIxText* text) : holder(text, text != nullptr) {}
  long Result() const { return holder.Result() ? CorvixError_(holder.Result()) : 0; }

 private:
  CIxTxHolder holder;
};

}  // namespace

bool TxElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CorvixCanvasRecordStorage_(kTxelForm, block, message, argument);
}

// A new element draws its text on layer 1 at full opacity with the cache on, and owns no string.
CTxElement::CTxElement(const CElemCreate& create)
    : CImElement(create),
      string(nullptr),
      text(nullptr),
      style(nullptr),
      logicalOrigin(0.0f, 0.0f),
      textLayer(1),
      cacheImage(nullptr),
      opacity(1.0f),
      destructString(0),
      cache(1),
      localString(0) {}

CTxElement::~CTxElement() {
  // The element is hidden while still valid, so the redraw can still measure its parts. The string
  // is freed only when the destruct flag is set or the element allocated it.
  if (IsValid()) Hide(1);
  ResetTxCache();
  delete style;
  delete text;
  ResetTxShadow();
  ResetTxGlow();
  if (destructString || localString) FreeString();
  string = nullptr;
}

unsigned char CTxElement::IsValid() const {
  // Valid only when the base is valid and each owned part that exists (text, style, computed
  // shadow and glow) reports valid.
  if (!CImElement::IsValid()) return 0;
  if (text && !text->IsValid()) return 0;
  if (style && !style->IsValid()) return 0;
  if (textShade.shadowImage && !textShade.shadowImage->IsValid()) return 0;
  if (textShade.glowImage && !textShade.glowImage->IsValid()) return 0;
  return 1;
}

long CTxElement::FindByPathName(const char* path, CTxElement*& found) { return ElFindKind(this, path, found); }

long CTxElement::SetTxDestructString(unsigned char on) {
  // The flag is read only when the string is replaced or the element is destroyed.
  destructString = on;
  return 0;
}

// --- images and sources ---

void CTxElement::FreeString() {
  // Disposed through the object pool, the same pool NewLocalString allocates from.
  if (string) CMemPool::Objects()->Dispose(string);
  string = nullptr;
  localString = 0;
}

// The text cache goes whatever the flags say, since every caller changes how the glyphs look.
void CTxElement::DropImages(unsigned char shadow, unsigned char glow) {
  if (shadow) ResetTxShadow();
  if (glow) ResetTxGlow();
  ResetTxCache();
}

long CTxElement::ResetTxShadow() {
  textShade.DropShadowImage();
  return 0;
}

long CTxElement::ResetTxGlow() {
  textShade.DropGlowImage();
  return 0;
}

long CTxElement::ResetTxCache() {
  delete cacheImage;
  cacheImage = nullptr;
  return 0;
}

long CTxElement::TxResetString(unsigned char destroy, unsigned char shadow, unsigned char glow) {
  DropImages(shadow, glow);
  // A string the element allocated has no other owner: it goes whatever destroy says.
  if (destroy || localString) FreeString();
  // The pointer is cleared even when the string is not freed; ownership then stays with the
  // caller.
  string = nullptr;
  localString = 0;
  return 0;
}

long CTxElement::TxResetText(unsigned char destroy, unsigned char shadow, unsigned char glow) {
  DropImages(shadow, glow);
  // With destroy 0 the old text stays with the caller; the element only forgets it.
  if (destroy) delete text;
  text = nullptr;
  return 0;
}

long CTxElement::TxResetStyle(unsigned char destroy, unsigned char shadow, unsigned char glow) {
  DropImages(shadow, glow);
  if (destroy) delete style;
  style = nullptr;
  return 0;
}

char* CTxElement::Displayed() const {
  // The own string wins over the indexed text; with neither, an empty string is shown.
  if (string) return string;
  return const_cast<char*>(text ? text->Text() : "");
}

long CTxElement::TxBounds(CiRect& bounds) {
  bounds = CiRect(0, 0, 0, 0);
  // An element that cannot render reports empty bounds and status 0, which callers take as nothing
  // to draw.
  if (!TxCanRender()) return 0;
  CTextHold hold(text);
  if (long status = hold.Result()) return status;
  // The style measures the shown characters at the logical origin while the text is held.
  bounds = style->Bounds(Displayed(), logicalOrigin);
  return 0;
}

long CTxElement::TxComputePart(CImage*& cached, CShadowData& data, unsigned char present) {
  // The old image is deleted first, so after any failure the slot is empty and the next draw or
  // coverage tries again.
  delete cached;
  cached = nullptr;
  if (!present || !TxCanRender()) return 0;
  // These calls overwrite the non-shape settings of the pair's stored data (packed style, no alpha
  // optimisation, empty bounds, no normalising) before each computation; offset, radius and
  // opacity stay as the setters gave them.
  data.SetStyle(CShadowData::kPacked);
  data.SetNoAlphaOpt(1);
  data.SetBounds(CiRect(0, 0, 0, 0));
  data.SetNormalize(0);
  CiRect bounds;
  long status = TxBounds(bounds);
  // An empty measure gives no image and status 0.
  if (status || bounds.Empty()) return status;
  CImage* drawn = nullptr;
  // The scratch image covers exactly the text bounds, with its origin at their top-left, so the
  // computed part lines up with the text.
  if (ElNewScratchImage((unsigned long)bounds.Width(), (unsigned long)bounds.Height(), drawn)) return kErrFailedCreation;
  drawn->SetLogicalOrigin(bounds.TopLeft());
  CTextHold hold(text);
  status = hold.Result();
  if (!status) {
    const unsigned char alpha = style->Alpha();
    // The glyphs are drawn at alpha 1 so the part comes from full coverage whatever the style's
    // alpha. The alpha is restored whether or not Draw succeeded.
    style->SetAlpha(1);
    status = style->Draw(Displayed(), logicalOrigin, drawn);
    style->SetAlpha(alpha);
  }
  if (!status) {
    // The spool environment is used only when an application exists.
    CImCreation creation(CAppl::Appl() ? CAppl::Appl()->SpoolEnv() : nullptr, 0, 0);
    cached = drawn->MakeShadow(creation, CImParms(0, CImResRef(1)), data);
    if (!cached) status = kErrFailedCreation;
  }
  // The scratch image is deleted on every path once it was made; only the computed part is kept.
  delete drawn;
  return status;
}

// --- coverage and invalidation ---

long CTxElement::TxCoverage(CiRect& area, unsigned char shadow, unsigned char glow, EClipType clip) {
  // Coverage starts as the text bounds. Each requested part is computed here when missing, so its
  // packed area can be added.
  long status = TxBounds(area);
  if (status || area.Empty()) return status;
  if (shadow) {
    if (!textShade.shadowImage && TxComputeShadow() != 0) return 0;
    if (textShade.shadowImage) area = CiRect::Union(area, PackedArea(textShade.shadowImage));
  }
  if (glow) {
    if (!textShade.glowImage && TxComputeGlow() != 0) return 0;
    if (textShade.glowImage) area = CiRect::Union(area, PackedArea(textShade.glowImage));
  }
  switch (clip) {
    // The automatic clip uses the physical location when any included part draws there, and the
    // location otherwise.
    case kClipAuto: {
      const bool physical = (shadow && textShade.shadowImage && textShade.shadowOnPhysical) ||
                            (glow && textShade.glowImage && textShade.glowOnPhysical);
      area = physical ? ClipPh(area, nullptr) : Clip(area, nullptr);
      break;
    }
    case kClipLocation:
      area = Clip(area, nullptr);
      break;
    case kClipPhysical:
      area = ClipPh(area, nullptr);
      break;
    // kClipNone leaves the area as measured. ResizeAroundTx relies on this to see the full extent.
    default:
      break;
  }
  return 0;
}

// After coverage is taken with the new state; before must have been measured with the same parts
// and clip.
long CTxElement::TxUpdateAfterChange(const CiRect& before, unsigned char shadow, unsigned char glow) {
  CiRect after;
  long status = TxCoverage(after, shadow, glow, kClipAuto);
  if (status) return status;
  // Overlapping areas give one invalidation of their union: before (0,0,10,10) and after
  // (0,5,10,15) give (0,0,10,15). Disjoint ones, such as after (0,20,10,30), are invalidated
  // apart, so the gap between them is not drawn.
  if (CiRect::Intersection(before, after).NotEmpty()) return Invalidated_(CiRect::Union(before, after), 0);
  status = Invalidated_(before, 0);
  return status ? status : Invalidated_(after, 0);
}

long CTxElement::InvalidatedTx(unsigned char shadow, unsigned char glow) {
  return TxArea(1, true, shadow, glow);
}

long CTxElement::TxChanged(unsigned char shadow, unsigned char glow, unsigned char update) {
  DropImages(shadow, glow);
  // Images are dropped even when nothing is drawn, so the next draw recomputes them.
  if (!update || !Visible() || !TxCanRender()) return 0;
  if ((textShade.hasShadow && textShade.shadowOnPhysical) || (textShade.hasGlow && TxGlowing_()))
    return Invalidated_(0);
  return Invalidated(0);
}

template <class TChange>
long CTxElement::TxBeforeAfter(unsigned char update, unsigned char shadow, unsigned char glow, TChange change) {
  // The old area is measured only when the change will be drawn. Otherwise the change runs alone.
  const bool redraw = update && Visible();
  CiRect before(0, 0, 0, 0);
  if (redraw) {
    long status = TxCoverage(before, shadow, glow, kClipAuto);
    if (status) return status;
  }
  // A failed change returns before any redraw; whatever it had altered stays.
  long status = change();
  if (status) return status;
  return redraw ? TxUpdateAfterChange(before, shadow, glow) : 0;
}

long CTxElement::TxArea(unsigned char update, bool condition, unsigned char shadow, unsigned char glow) {
  // Any of these failing means no drawing and status 0.
  if (!update || !condition || !TxCanRender() || !Visible()) return 0;
  // The cache is dropped so the next draw rebuilds it with the changed look.
  ResetTxCache();
  CiRect area;
  long status = TxCoverage(area, shadow, glow, kClipAuto);
  return status ? status : Invalidated_(area, 0);
}

// --- source and style setters ---

long CTxElement::SetTxString(char* newString, unsigned char destroy, unsigned char shadow, unsigned char glow,
                             unsigned char update) {
  // The same pointer is no change. Going on would let destroy free the string that is set again.
  if (newString == string) return 0;
  return TxBeforeAfter(update, shadow, glow, [&]() -> long {
    // The element's own copy is freed regardless of destroy. The new string counts as the caller's
    // until SetTxLocalString marks it local.
    if (destroy || localString) FreeString();
    string = newString;
    localString = 0;
    DropImages(shadow, glow);
    return 0;
  });
}

long CTxElement::NewLocalString(const char* source, unsigned long size, char*& out) {
  out = nullptr;
  const unsigned long length = source ? (unsigned long)std::strlen(source) : 0;
  // The buffer is the larger of size and the string plus its null: "hello" with size 64 gives 64
  // bytes, with size 3 gives 6. A null source with size 0 gives no buffer and status 0.
  const unsigned long bytes = source && length + 1 > size ? length + 1 : size;
  if (bytes == 0) return 0;
  out = static_cast<char*>(CMemPool::Objects()->Allocate(bytes));
  if (!out) return kErrOutOfMemory;
  // The buffer is zero-filled first, so the copy ends in a null without copying the source's.
  std::memset(out, 0, bytes);
  if (source) std::memcpy(out, source, length);
  return 0;
}

long CTxElement::SetTxLocalString(char* const source, unsigned long size, unsigned char destroy,
                                  unsigned char shadow, unsigned char glow, unsigned char update) {
  char* copy = nullptr;
  long status;
  {
    CTextHold hold(text);
    // The copy is made while the text is held.
    status = NewLocalString(source, size, copy);
  }
  if (status) return status;
  status = SetTxString(copy, destroy, shadow, glow, update);
  // The copy is marked local only when it became the string, so later replacement frees it. A copy
  // that was not taken is disposed here.
  if (string == copy) {
    localString = copy != nullptr;
  } else if (copy) {
    CMemPool::Objects()->Dispose(copy);
  }
  return status;
}

long CTxElement::SetTxLocalString(unsigned long index, unsigned long size, unsigned char destroy,
                                  unsigned char shadow, unsigned char glow, unsigned char update) {
  char* copy = nullptr;
  long status;
  {
    CTextHold hold(text);
    status = hold.Result();
    // Without a text the source is null, so the copy is an empty buffer of size bytes.
    if (!status) status = NewLocalString(text ? text->Text(index) : nullptr, size, copy);
  }
  if (status) return status;
  status = SetTxString(copy, destroy, shadow, glow, update);
  if (string == copy) {
    localString = copy != nullptr;
  } else if (copy) {
    CMemPool::Objects()->Dispose(copy);
  }
  return status;
}

long CTxElement::SetTxLocalString(unsigned long size, unsigned char destroy, unsigned char shadow,
                                  unsigned char glow, unsigned char update) {
  // The copy is made from the text's entry for kIxNoIndex.
  return SetTxLocalString(kIxNoIndex, size, destroy, shadow, glow, update);
}

long CTxElement::SetTxTextIndex(unsigned long index, unsigned char dropString, unsigned char destroy,
                                unsigned char shadow, unsigned char glow, unsigned char update) {
  // Nothing happens without a text or when the index is already current.
  if (!text || text->Index() == index) return 0;
  return TxBeforeAfter(update, shadow, glow, [&]() -> long {
    // A failed SetIndex returns before the string or images are touched.
    long status = text->SetIndex(index);
    if (status) return status;
    // The own string is dropped so the new entry shows, because Displayed prefers the string.
    if (dropString) {
      if (destroy || localString) FreeString();
      string = nullptr;
    }
    DropImages(shadow, glow);
    return 0;
  });
}

long CTxElement::SetTxText(CIxText* newText, unsigned char destroy, unsigned char update) {
  if (newText == text) return 0;
  // A new text can change every glyph, so both parts are always measured and dropped.
  return TxBeforeAfter(update, 1, 1, [&]() -> long {
    if (destroy) delete text;
    text = newText;
    DropImages(1, 1);
    return 0;
  });
}

long CTxElement::SetTxText(CResourceEnv& env, long id, unsigned long index, unsigned char destroy,
                           unsigned char update) {
  CIxText* made = new CIxText(env, id, index);
  if (!made) return kErrOutOfMemory;
  // A text that failed to load is deleted and its status returned.
  if (long status = made->Result()) {
    delete made;
    return status;
  }
  long status = SetTxText(made, destroy, update);
  // A text that SetTxText did not take is deleted here, so it does not leak.
  if (text != made) delete made;
  return status;
}

long CTxElement::SetTxText(CResourceEnv& env, const char* name, unsigned long index, unsigned char destroy,
                           unsigned char update) {
  CIxText* made = new CIxText(env, name, index);
  if (!made) return kErrOutOfMemory;
  if (long status = made->Result()) {
    delete made;
    return status;
  }
  long status = SetTxText(made, destroy, update);
  if (text != made) delete made;
  return status;
}

long CTxElement::SetTxStyle(CFoStyle* newStyle, unsigned char destroy, unsigned char shadow, unsigned char glow,
                            unsigned char update) {
  if (newStyle == style) return 0;
  return TxBeforeAfter(update, shadow, glow, [&]() -> long {
    if (destroy) delete style;
    style = newStyle;
    DropImages(shadow, glow);
    return 0;
  });
}

long CTxElement::SetTxStyle(CResourceEnv& env, long id, unsigned char destroy, unsigned char shadow,
                            unsigned char glow, unsigned char update) {
  CFoStyle* made = nullptr;
  long status = CFoStyle::CreateFromRes(made, env, id);
  if (status) return status;
  status = SetTxStyle(made, destroy, shadow, glow, update);
  // A style that SetTxStyle did not take is deleted here.
  if (style != made) delete made;
  return status;
}

long CTxElement::SetTxStyle(CResourceEnv& env, const char* name, unsigned char destroy, unsigned char shadow,
                            unsigned char glow, unsigned char update) {
  CFoStyle* made = nullptr;
  long status = CFoStyle::CreateFromRes(made, env, const_cast<char*>(name));
  if (status) return status;
  status = SetTxStyle(made, destroy, shadow, glow, update);
  if (style != made) delete made;
  return status;
}

// --- appearance setters ---

long CTxElement::SetTxLogicalOrigin(const C2Vector& origin, unsigned char shadow, unsigned char glow,
                                    unsigned char update) {
  if (logicalOrigin == origin) return 0;
  // An element that cannot render has no area to redraw, so the origin is just stored.
  if (!TxCanRender()) {
    logicalOrigin = origin;
    return 0;
  }
  return TxBeforeAfter(update, shadow, glow, [&]() -> long {
    logicalOrigin = origin;
    DropImages(shadow, glow);
    return 0;
  });
}

long CTxElement::SetTxLayer(unsigned long layer, unsigned char update) {
  if (textLayer == layer) return 0;
  // Only the text's layer changes, so only the text area is drawn again.
  textLayer = layer;
  return TxArea(update, true, 0, 0);
}

long CTxElement::SetTxColor(CImVector colour, unsigned char update) {
  // No equality check is made. With a cache, the cached pixels are recoloured in place and the
  // element invalidated, without a rebuild.
  if (style) style->SetColor(colour);
  if (cacheImage) {
    cacheImage->SetIVsRGB(colour.Word);
    return update ? Invalidated_(0) : 0;
  }
  return TxArea(update, true, 0, 0);
}

long CTxElement::SetTxCache(unsigned char on, unsigned char update) {
  // Any call drops the cache, even with an unchanged switch, and draws the text and shadow area
  // again.
  cache = on;
  ResetTxCache();
  return TxArea(update, true, 1, 0);
}

long CTxElement::SetTxOpacity(float value, unsigned char update) {
  const float clamped = Clamped(value);
  // The comparison is made after clamping, so two values that clamp alike change nothing.
  if (opacity == clamped) return 0;
  opacity = clamped;
  // Opacity scales the shadow and glow as well (see TxRendering), so both are included.
  return TxArea(update, true, 1, 1);
}

// The text element's side of its text's shadow and glow: a change shows on the coverage of the
// text's parts.
class CTxElement::CShadeOwner final : public CShadowGlow::COwner {
 public:
  // A temporary owner is made for each setter call and holds the element by reference.
  explicit CShadeOwner(CTxElement& element) : element(element) {}
  unsigned char GlowShown(unsigned char automatic) const override { return element.GlowShownFor(automatic); }
  long Redraw(unsigned char update, bool condition, unsigned char shadow, unsigned char glow) const override {
    return element.TxArea(update, condition, shadow, glow);
  }
  long Move(unsigned char update, bool condition, unsigned char shadow, unsigned char glow, unsigned char& field,
            unsigned char value) const override {
    // When the change does not show, the field is only set. Otherwise the area is measured before
    // and after, as the part may move between location and physical location.
    if (!condition) {
      field = value;
      return 0;
    }
    return element.TxBeforeAfter(update, shadow, glow, [&]() -> long {
      field = value;
      return 0;
    });
  }

 private:
  CTxElement& element;
};

long CTxElement::SetTxHasShadow(unsigned char on, unsigned char update) {
  // Each shade setter forwards to the pair with a fresh owner for this element.
  return textShade.SetHasShadow(on, update, CShadeOwner(*this));
}

long CTxElement::SetTxShadowOnPhysical(unsigned char on, unsigned char update) {
  return textShade.SetShadowOnPhysical(on, update, CShadeOwner(*this));
}

long CTxElement::SetTxShadowData(const CShadowData& data, unsigned char update) {
  return textShade.SetShadowData(data, update, CShadeOwner(*this));
}

long CTxElement::SetTxShadowLayer(unsigned long layer, unsigned char update) {
  return textShade.SetShadowLayer(layer, update, CShadeOwner(*this));
}

long CTxElement::SetTxHasGlow(unsigned char on, unsigned char update) {
  return textShade.SetHasGlow(on, update, CShadeOwner(*this));
}

long CTxElement::SetTxGlowOnPhysical(unsigned char on, unsigned char update) {
  return textShade.SetGlowOnPhysical(on, update, CShadeOwner(*this));
}

long CTxElement::SetTxGlowData(const CShadowData& data, unsigned char update) {
  return textShade.SetGlowData(data, update, CShadeOwner(*this));
}

long CTxElement::SetTxGlowColor(const CImVector& colour, unsigned char update) {
  return textShade.SetGlowColor(colour, update, CShadeOwner(*this));
}

long CTxElement::SetTxGlowUseFillColor(unsigned char on, unsigned char update) {
  return textShade.SetGlowUseFillColor(on, update, CShadeOwner(*this));
}

long CTxElement::SetTxGlowAuto(unsigned char on, unsigned char update) {
  return textShade.SetGlowAuto(on, update, CShadeOwner(*this));
}

long CTxElement::SetTxGlowLayer(unsigned long layer, unsigned char update) {
  return textShade.SetGlowLayer(layer, update, CShadeOwner(*this));
}

// --- drawing ---

long CTxElement::Render(unsigned long layer, CImage* target) {
  // The base draws first. A failure there skips the text parts.
  long status = CImElement::Render(layer, target);
  return status ? status : TxRendering(layer, target);
}

long CTxElement::TxApplyPart(CImage* target, unsigned long amount, CImage*& cached, CShadowData& data,
                             unsigned char present, unsigned char onPhysical, const CImVector* glowColour) {
  // A part is drawn within the physical location or the location, in local coordinates, clipped to
  // the target's active area.
  const CiRect area =
      CiRect::Intersection(ParentToLocal(onPhysical ? PhLocation() : Location()), target->LogicalActiveArea());
  if (area.Empty()) return 0;
  CImAcSaver saver(target, area);
  if (!cached) {
    long status = TxComputePart(cached, data, present);
    if (status) return status;
  }
  // No image means an absent part or empty bounds, and nothing is drawn.
  if (!cached) return 0;
  // A glow colour selects the glow application; its absence means a shadow.
  const unsigned char ok = glowColour ? target->ApplyCompressedGlowIVs(amount, cached, *glowColour)
                                      : target->ApplyCompressedShadowIVs(amount, cached);
  return ok ? 0 : CorvixError_(target->SmResult());
}

long CTxElement::TxRendering(unsigned long layer, CImage* target) {
  if (!TxCanRender()) return 0;
  // One amount from the opacity serves both the shadow and the glow.
  const unsigned long amount = Amount(opacity);
  long status;
  // When several parts share a layer, they draw in order: shadow, then glow, then text.
  if (layer == textShade.shadowLayer && textShade.hasShadow) {
    status = TxApplyPart(target, amount, textShade.shadowImage, textShade.shadowData, textShade.hasShadow,
                         textShade.shadowOnPhysical, nullptr);
    if (status) return status;
  }
  if (layer == textShade.glowLayer && textShade.hasGlow && TxGlowing_()) {
    const CImVector colour = TxGlowingColor();
    status = TxApplyPart(target, amount, textShade.glowImage, textShade.glowData, textShade.hasGlow,
                         textShade.glowOnPhysical, &colour);
    if (status) return status;
  }
  if (layer != textLayer) return 0;
  // A failed cache draw is answered (and the partial cache dropped), not passed as success.
  if (cache) return TxCacheRender(layer, target);
  const CiRect area = CiRect::Intersection(ParentToLocal(Location()), target->LogicalActiveArea());
  if (area.Empty()) return 0;
  CImAcSaver saver(target, area);
  CTextHold hold(text);
  if ((status = hold.Result()) != 0) return status;
  const CImVector colour = style->Color();
  // The colour's RGB is kept and its alpha byte replaced by the opacity's; the original colour is
  // restored after Draw.
  style->SetColor(CImVector((colour.Word & 0x00FFFFFFul) | ((unsigned long)AlphaByte(opacity) << 24)));
  status = style->Draw(Displayed(), logicalOrigin, target);
  style->SetColor(colour);
  return status;
}

long CTxElement::TxCacheRender(unsigned long, CImage* target) {
  // The cache is built on first draw: glyphs at alpha 1, then tinted with the style colour.
  // SetTxColor can therefore recolour it without drawing again.
  if (!cacheImage) {
    CiRect bounds;
    long status = TxBounds(bounds);
    if (status || bounds.Empty()) return status;
    if (ElNewScratchImage((unsigned long)bounds.Width(), (unsigned long)bounds.Height(), cacheImage))
      return kErrFailedCreation;
    cacheImage->SetLogicalOrigin(bounds.TopLeft());
    CTextHold hold(text);
    status = hold.Result();
    if (!status) {
      const CImVector colour = style->Color();
      const unsigned char alpha = style->Alpha();
      style->SetAlpha(1);
      status = style->Draw(Displayed(), logicalOrigin, cacheImage);
      style->SetAlpha(alpha);
      if (!status && !cacheImage->SetIVsRGB(colour.Word)) status = CorvixError_(cacheImage->SmResult());
    }
    // A failure drops the partial cache, so the next draw starts over.
    if (status) {
      ResetTxCache();
      return status;
    }
  }
  const CiRect area = CiRect::Intersection(target->LogicalActiveArea(), ParentToLocal(Location()));
  if (area.Empty()) return 0;
  const unsigned char a = AlphaByte(opacity);
  // Full alpha blends plainly; anything less blends scaled by that alpha.
  if (a == 255) target->BlendIVs(cacheImage);
  else target->BlendScaledAlphaIVs(a, cacheImage);
  return 0;
}

// --- layout ---

long CTxElement::ResizeAroundTx(unsigned char physical, unsigned char keep, unsigned char update,
                                const C2iVector& upper, const C2iVector& lower) {
  if (!TxCanRender()) return 0;
  const CiRect ll = LocalLocation();
  const CiRect lp = LocalPhLocation();
  CiRect area;
  // The location is fitted to the text plus the parts drawn on the location, not those on the
  // physical location. With keep, it also takes in the old location.
  long status = TxCoverage(area, !textShade.shadowOnPhysical, !textShade.glowOnPhysical, kClipNone);
  if (status) return status;
  if (keep && ll.NotEmpty()) area = CiRect::Union(area, ll);
  // Upper moves the top-left and lower the bottom-right: area (10,20,30,60) with upper (-2,-3) and
  // lower (4,5) becomes (7,18,35,64).
  area = CiRect(area.top + upper.y, area.left + upper.x, area.bottom + lower.y, area.right + lower.x);
  status = SetLocation(LocalToParent(area), update);
  if (status) return status;
  SetOrigin(OriginMapping(area), update);
  if (!physical) return 0;
  const CiRect n = LocalLocation();
  CiRect full;
  status = TxCoverage(full, 1, 1, kClipNone);
  if (status) return status;
  // These deltas run from the new location to the full coverage of every part.
  C2iVector up(full.left - n.left, full.top - n.top), low(full.right - n.right, full.bottom - n.bottom);
  if (keep) {
    // With keep, each delta takes the more outward of itself and the old physical delta: smaller
    // for upper, larger for lower.
    up = C2iVector(up.x < lp.left - n.left ? up.x : lp.left - n.left, up.y < lp.top - n.top ? up.y : lp.top - n.top);
    low = C2iVector(low.x > lp.right - n.right ? low.x : lp.right - n.right,
                    low.y > lp.bottom - n.bottom ? low.y : lp.bottom - n.bottom);
  }
  return SetPhDelta(up, low, update);
}

// --- resources ---

long CTxElement::SetupFromRes(CResourceEnv& env, long id, const char* name) {
  long status = CImElement::SetupFromRes(env, id, name);
  if (status) return status;
  CKindRecord record(env, id, name);
  status = record.Load(kCTxElementResType, TxElementStorageP, kTxelSize);
  if (status || record.Missing()) return status;
  const unsigned long flags = record.Flags(kTxelFlags);
  // The origin is set first, through the setter without update, so the images computed later use
  // it.
  SetTxLogicalOrigin(C2Vector(record.Float(kTxelOrigin), record.Float(kTxelOrigin + 4)), 0, 1, 0);
  textLayer = (unsigned long)record.Long(kTxelTextLayer);
  textShade.hasShadow = Bit(flags, kTxelHasShadow);
  // The on-physical switches and the shapes go through setters that drop the computed images. The
  // other shade fields are stored directly.
  SetTxShadowOnPhysical(Bit(flags, kTxelShadowOnPhysical), 0);
  SetTxShadowData(CShadowData(C2iVector(record.Long(kTxelShadowOffset), record.Long(kTxelShadowOffset + 4)),
                              (unsigned long)record.Long(kTxelShadowRadius), record.Float(kTxelShadowOpacity)),
                  0);
  textShade.shadowLayer = (unsigned long)record.Long(kTxelShadowLayer);
  textShade.hasGlow = Bit(flags, kTxelHasGlow);
  SetTxGlowOnPhysical(Bit(flags, kTxelGlowOnPhysical), 0);
  SetTxGlowData(CShadowData(C2iVector(record.Long(kTxelGlowOffset), record.Long(kTxelGlowOffset + 4)),
                            (unsigned long)record.Long(kTxelGlowRadius), record.Float(kTxelGlowOpacity)),
                0);
  textShade.glowColor = CImVector((unsigned long)record.Long(kTxelGlowColour));
  textShade.glowUseFillColor = Bit(flags, kTxelGlowUsesFill);
  textShade.glowAuto = Bit(flags, kTxelGlowAuto);
  textShade.glowLayer = (unsigned long)record.Long(kTxelGlowLayer);
  opacity = Clamped(record.Float(kTxelOpacity));
  destructString = Bit(flags, kTxelDestructString);

  if (Bit(flags, kTxelOwnString)) {
    char own[kTxelStringField + 1];
    record.Text(kTxelString, kTxelStringField, own);
    // The own string is copied into a buffer of the record's size, freeing any earlier string.
    status = SetTxLocalString(own, (unsigned long)record.Long(kTxelStringSize), 1, 1, 1, 0);
    if (status) return status;
  }
  const CKindRecordRef table = RecordReference(record, flags, kTxelTextRef, kTxelTextId);
  if (table.present) {
    const unsigned long index = (unsigned long)record.Long(kTxelTextIndex);
    // The text loads by name or by id at the record's entry index. Destroy 1 deletes any earlier
    // text.
    status = table.byName ? SetTxText(env, table.name, index, 1, 0) : SetTxText(env, table.id, index, 1, 0);
    if (status) return status;
  }
  const CKindRecordRef styleRef = RecordReference(record, flags, kTxelStyleRef, kTxelStyleId);
  if (styleRef.present) {
    status = styleRef.byName ? SetTxStyle(env, styleRef.name, 1, 1, 1, 0) : SetTxStyle(env, styleRef.id, 1, 1, 1, 0);
    if (status) return status;
  }
  // Resizing comes after the string, text and style, since coverage needs them. It keeps the old
  // location, does not update, and uses no margins.
  if (Bit(flags, kTxelResizeAround)) {
    status = ResizeAroundTx(Bit(flags, kTxelResizeSetDeltas), 1, 0, C2iVector(0, 0), C2iVector(0, 0));
    if (status) return status;
  }
  const CKindRecordRef procedure = RecordReference(record, flags, kTxelProcRef, kTxelProcId);
  // The procedure runs last, on the fully set element; its result becomes the set-up's status.
  if (procedure.present) return ElCallRecordProc(env, procedure, this);
  return 0;
}

QELV_KIND_REGISTRATION(CTxElement, kCTxElementResType)
