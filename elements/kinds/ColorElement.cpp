/*
 * Draws the 'coel' element: a solid fill, a drop shadow and a glow, each on its own layer. The
 * shadow and glow settings live in fillShade, whose setters call back through a temporary
 * CShadeOwner for visibility and redraw. Render runs the base element first, then CoRendering.
 * CoRendering composites the shadow, then the glow, then the fill, for whichever match the layer.
 * The shadow and glow images are built on first use by ValidatePart and ComputePart. They are
 * dropped when the size or the physical deltas change, so the next render rebuilds them.
 * SetupFromRes applies the record through the same setters, without invalidating.
 */
#include "elements/kinds/ColorElement.h"

#include "core/application/Appl.h"
#include "core/imaging/Image.h"
#include "core/imaging/ImageGuards.h"
#include "core/runtime/resources/IxColor.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElRegistry.h"
#include "elements/element/RenderEntries.h"
#include "elements/kinds/ColorElementRecord.h"

namespace {

const unsigned long kCoelSize = 160;
// These are the offsets of every numeric field SetupFromRes reads, including the table identity at
// 28 and the procedure identity at 68.
const unsigned short kCoelWords[] = {24, 28, 64, 68, 104, 108, 112, 116, 120, 124, 128,
                                     132, 136, 140, 144, 148, 152, 156};
const CCanvasRecordForm kCoelForm = {kCoelSize, "coel", kCoelWords, sizeof(kCoelWords) / sizeof(kCoelWords[0])};

// Builds shadow or glow data from record fields: the offset (x, y), the blur radius and the
// opacity.
CShadowData Shape(long x, long y, unsigned long radius, float opacity) {
  return CShadowData(C2iVector(x, y), radius, opacity);
}

}  // namespace

bool CoElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CorvixCanvasRecordStorage_(kCoelForm, block, message, argument);
}

CCoElement::CCoElement(const CElemCreate& create)
    : CElement(create),
      fillColor(0ul),
      fillLayer(1),
      ixColor(nullptr),
      opacity(1.0f),
      solidFill(0),
      transpDisable(0) {
  // Without this wish, Render and so CoRendering would not be asked for.
  SetWanted(kWantsRender, 1);
}

CCoElement::~CCoElement() {
  // Hide runs only while the element is still valid. The indexed colour table it holds is deleted
  // in every case, whatever destroy flag it was set with.
  if (IsValid()) Hide(1);
  delete ixColor;
}

unsigned char CCoElement::IsValid() const {
  if (!CElement::IsValid()) return 0;
  // A null cache or a null table does not make the element invalid; only one that exists and fails
  // does.
  if (fillShade.shadowImage && !fillShade.shadowImage->IsValid()) return 0;
  if (fillShade.glowImage && !fillShade.glowImage->IsValid()) return 0;
  if (ixColor && (ixColor->Result() != 0 || !ixColor->IsValid())) return 0;
  return 1;
}

long CCoElement::FindByPathName(const char* path, CCoElement*& found) { return ElFindKind(this, path, found); }

// --- glow state ---

unsigned char CCoElement::GlowShownFor(unsigned char automatic) const {
  // A glow that is not automatic always shows. An automatic one shows only while State0 is 1, 2 or
  // 3, so state 4 hides it.
  if (!automatic) return 1;
  const signed char state = State0();
  return state >= 1 && state < 4;
}

CImVector CCoElement::GlowingColorOf(const CImVector& colour, unsigned char automatic) const {
  if (!automatic || State0() != 1) return colour;
  // Each channel is halved and the first component is cleared: red 200 becomes 100.
  return CImVector(0, (unsigned char)(colour.R_() / 2), (unsigned char)(colour.G_() / 2),
                   (unsigned char)(colour.B_() / 2));
}

// --- setters ---

long CCoElement::CoUpdate(unsigned char update, bool condition) {
  if (!update || !Visible() || !condition) return 0;
  return Invalidated_(0);
}

template <class T>
long CCoElement::SetValue(T& field, const T& value, unsigned char update, bool condition) {
  // An unchanged value returns 0 without any redraw.
  if (field == value) return 0;
  field = value;
  return CoUpdate(update, condition);
}

long CCoElement::SetSolidFill(unsigned char on, unsigned char update) { return SetValue(solidFill, on, update, true); }

long CCoElement::SetFillColor(const CImVector& colour, unsigned char update) {
  // The comparison uses the whole packed word, so any component that differs counts as a change.
  if (fillColor.Word == colour.Word) return 0;
  fillColor = colour;
  return CoUpdate(update, true);
}

long CCoElement::SetFillColor(unsigned long index, unsigned char update) {
  // Without a table, this returns kErrUnexpectedStatus and the fill colour stays as it was.
  if (!ixColor) return kErrUnexpectedStatus;
  return SetFillColor(ixColor->Color(index), update);
}

long CCoElement::SetFillColor(unsigned char update) {
  if (!ixColor) return kErrUnexpectedStatus;
  return SetFillColor(ixColor->Color(), update);
}

long CCoElement::SetFillLayer(unsigned long layer, unsigned char update) {
  if (fillLayer == layer) return 0;
  fillLayer = layer;
  // A change of fill layer redraws only while the fill is on. It uses Invalidated, not the
  // Invalidated_ that CoUpdate uses.
  if (!update || !Visible() || !solidFill) return 0;
  return Invalidated(0);
}

// The colour element's side of its fill's shadow and glow: a change shows on the whole physical
// location.
class CCoElement::CShadeOwner final : public CShadowGlow::COwner {
 public:
  // Made as a temporary for each fillShade setter. Its Redraw ignores the last two arguments and
  // only passes update and condition to CoUpdate.
  explicit CShadeOwner(CCoElement& element) : element(element) {}
  unsigned char GlowShown(unsigned char automatic) const override { return element.GlowShownFor(automatic); }
  long Redraw(unsigned char update, bool condition, unsigned char, unsigned char) const override {
    return element.CoUpdate(update, condition);
  }

 private:
  CCoElement& element;
};

long CCoElement::SetHasShadow(unsigned char on, unsigned char update) {
  return fillShade.SetHasShadow(on, update, CShadeOwner(*this));
}

long CCoElement::SetShadowData(const CShadowData& data, unsigned char update) {
  return fillShade.SetShadowData(data, update, CShadeOwner(*this));
}

long CCoElement::SetShadowLayer(unsigned long layer, unsigned char update) {
  return fillShade.SetShadowLayer(layer, update, CShadeOwner(*this));
}

long CCoElement::SetHasGlow(unsigned char on, unsigned char update) {
  return fillShade.SetHasGlow(on, update, CShadeOwner(*this));
}

long CCoElement::SetGlowData(const CShadowData& data, unsigned char update) {
  return fillShade.SetGlowData(data, update, CShadeOwner(*this));
}

long CCoElement::SetGlowColor(const CImVector& colour, unsigned char update) {
  return fillShade.SetGlowColor(colour, update, CShadeOwner(*this));
}

long CCoElement::SetGlowUseFillColor(unsigned char on, unsigned char update) {
  return fillShade.SetGlowUseFillColor(on, update, CShadeOwner(*this));
}

long CCoElement::SetGlowAuto(unsigned char on, unsigned char update) {
  return fillShade.SetGlowAuto(on, update, CShadeOwner(*this));
}

long CCoElement::SetGlowLayer(unsigned long layer, unsigned char update) {
  return fillShade.SetGlowLayer(layer, update, CShadeOwner(*this));
}

long CCoElement::SetOpacity(float value, unsigned char update) {
  // The value is clamped to 0 to 1, so 1.5 is stored as 1.0. A redraw follows only if something
  // drawn with the opacity is on: the fill, the shadow or the glow.
  return SetValue(opacity, Clamped(value), update, solidFill || fillShade.hasShadow || fillShade.hasGlow);
}

// --- indexed colour ---

long CCoElement::SetIxColor(CIxColor* colour, unsigned char destroy) {
  // When the same pointer is passed again, nothing is done and destroy is ignored, so the held
  // table is never deleted here.
  if (colour == ixColor) return 0;
  ResetIxColor(destroy);
  ixColor = colour;
  return 0;
}

long CCoElement::SetIxColor(CResourceEnv& env, long id, unsigned long index, unsigned char destroy) {
  CIxColor* colour = new CIxColor(env, id, index);
  if (!colour) return kErrOutOfMemory;
  // A table that fails to load is deleted and its status returned; the table already held stays.
  if (long status = colour->Result()) {
    delete colour;
    return status;
  }
  return SetIxColor(colour, destroy);
}

long CCoElement::SetIxColor(CResourceEnv& env, const char* name, unsigned long index, unsigned char destroy) {
  CIxColor* colour = new CIxColor(env, name, index);
  if (!colour) return kErrOutOfMemory;
  if (long status = colour->Result()) {
    delete colour;
    return status;
  }
  return SetIxColor(colour, destroy);
}

long CCoElement::ResetIxColor(unsigned char destroy) {
  // With destroy clear, the old table is only let go; whoever owns it must delete it.
  if (destroy) delete ixColor;
  ixColor = nullptr;
  return 0;
}

// --- shadow and glow caches ---

long CCoElement::ResetShadow() {
  // With the cache gone, the next ValidatePart finds it null and recomputes it.
  fillShade.DropShadowImage();
  return 0;
}

long CCoElement::ResetGlow() {
  fillShade.DropGlowImage();
  return 0;
}

long CCoElement::ComputePart(CImage*& cached, CShadowData& data, unsigned char present) {
  // The old cache is always discarded first, so a part that is absent, or a computation that
  // fails, leaves it null.
  delete cached;
  cached = nullptr;
  if (!present) return 0;
  data.SetStyle(CShadowData::kPacked);
  // The see-through state at this time is recorded in the data. ValidatePart compares it later to
  // detect a change of transparency.
  data.SetNoAlphaOpt(SeeThrough());
  const CiRect logical = ParentToLocal(Location());
  const CiRect physical = ParentToLocal(PhLocation());
  // Nothing is built when the physical area equals the logical one, since there is no room outside
  // the fill, or when either is empty.
  if (logical == physical || logical.Empty() || physical.Empty()) return 0;
  data.SetBounds(physical);
  data.SetNormalize(1);
  CImage* scratch = nullptr;
  if (ElNewScratchImage((unsigned long)physical.Width(), (unsigned long)physical.Height(), scratch)) return kErrFailedCreation;
  CiRect fill = logical;
  // This moves the fill into scratch coordinates. With physical left and top at -8 and logical
  // ones at 0, the fill starts at (8, 8).
  fill.Offset(-physical.left, -physical.top);
  // The active area limits SetIVs to the fill's pixels; the rest of the scratch is not written.
  scratch->SetActiveArea(fill);
  if (!scratch->SetIVs(0xFF000000ul)) {
    long status = CorvixError_(scratch->SmResult());
    delete scratch;
    return status;
  }
  scratch->ResetActiveArea();
  // With the whole scratch active again and its origin at the physical top-left, MakeShadow sees
  // the shape in local coordinates.
  scratch->SetLogicalOrigin(physical.TopLeft());
  CImCreation creation(CAppl::Appl() ? CAppl::Appl()->SpoolEnv() : nullptr, 0, 0);
  cached = scratch->MakeShadow(creation, CImParms(0, CImResRef(1)), data);
  // The scratch is freed whether or not MakeShadow produced an image.
  delete scratch;
  if (!cached) return kErrFailedCreation;
  // Kept relative to the physical location, so that a change of origin only moves it.
  cached->SetLogicalOrigin(cached->LogicalOrigin() - physical.TopLeft());
  return 0;
}

long CCoElement::ValidatePart(CImage*& cached, CShadowData& data, unsigned char present) {
  if (!present) return 0;
  // A shadow or glow is recomputed only when it is on and either has no cache or was built under a
  // different see-through state.
  if (cached && data.NoAlphaOpt() == SeeThrough()) return 0;
  return ComputePart(cached, data, present);
}

// --- drawing ---

long CCoElement::Render(unsigned long layer, CImage* image) {
  long status = CElement::Render(layer, image);
  // A base failure stops before any fill, shadow or glow is drawn.
  if (status) return status;
  return CoRendering(layer, image);
}

long CCoElement::ApplyPart(CImage* image, unsigned long amount, CImage*& cached, CShadowData& data,
                           unsigned char present, const CImVector* glowColour) {
  CiRect opaque(0, 0, 0, 0);
  // Transparent fills opaque with the fill's area when the fill covers fully, and otherwise with
  // an empty rectangle.
  Transparent(opaque);
  const CiRect area = image->LogicalActiveArea();
  // If the union equals opaque, the active area lies inside the opaque fill, which would hide the
  // part, so nothing is drawn. An empty active area ends here too.
  if (CiRect::Union(area, opaque) == opaque) return 0;
  long status = ValidatePart(cached, data, present);
  if (status) return status;
  if (!cached) return 0;
  // The cache's origin is stored relative to the physical location. Adding the current physical
  // top-left places it for this application.
  CImStSaver placed(cached, cached->LogicalOrigin() + ParentToLocal(PhLocation()).TopLeft(), 1);
  const unsigned char ok = glowColour ? image->ApplyCompressedGlowIVs(amount, cached, *glowColour)
                                      : image->ApplyCompressedShadowIVs(amount, cached);
  return ok ? 0 : CorvixError_(image->SmResult());
}

long CCoElement::CoRendering(unsigned long layer, CImage* image) {
  // The weight runs from 0 to 256: 0.5 gives 128. Zero draws nothing at all.
  const unsigned long amount = Amount(opacity);
  if (amount == 0) return 0;
  long status = 0;
  // When layers coincide, the order of these blocks puts the fill over the glow and the glow over
  // the shadow.
  if (layer == fillShade.shadowLayer && fillShade.hasShadow) {
    status = ApplyPart(image, amount, fillShade.shadowImage, fillShade.shadowData, fillShade.hasShadow, nullptr);
    if (status) return status;
  }
  // A glow is also skipped while an automatic glow is not shown.
  if (layer == fillShade.glowLayer && fillShade.hasGlow && Glowing_()) {
    const CImVector colour = GlowingColor();
    status = ApplyPart(image, amount, fillShade.glowImage, fillShade.glowData, fillShade.hasGlow, &colour);
    if (status) return status;
  }
  if (layer == fillLayer && solidFill) {
    // The fill is limited to where the active area meets the logical location; an empty meeting
    // ends the render.
    const CiRect target = CiRect::Intersection(image->LogicalActiveArea(), ParentToLocal(Location()));
    if (target.Empty()) return 0;
    CImAcSaver saver(image, target);
    if (!image->BlendIVs(amount, fillColor)) return CorvixError_(image->SmResult());
  }
  return 0;
}

unsigned char CCoElement::Transparent(CiRect& opaque) {
  // Returns 1 with an empty opaque area when transparency is disabled, the element is hidden, the
  // fill is off or the opacity is below 1.
  if (transpDisable || !Visible() || !solidFill || opacity < 1.0f) {
    opaque = CiRect(0, 0, 0, 0);
    return 1;
  }
  opaque = LocalLocation();
  const C2iVector zero(0, 0);
  // A fully opaque fill still reports 1 when either physical delta is non-zero, because the shadow
  // or glow beyond the fill lets the background through.
  return !(PhDeltaUpper() == zero && PhDeltaLower() == zero);
}

long CCoElement::LocationChanging(const CiRect& newLocation) {
  // Only a change of size drops the caches. A pure move keeps them, since they are kept relative
  // to the physical location.
  if (newLocation.Width() != Location().Width() || newLocation.Height() != Location().Height()) {
    ResetShadow();
    ResetGlow();
  }
  return CElement::LocationChanging(newLocation);
}

long CCoElement::PhDeltaChanging(const C2iVector& upper, const C2iVector& lower) {
  // Any change of physical deltas drops both caches, because their bounds follow the physical
  // location.
  ResetShadow();
  ResetGlow();
  return CElement::PhDeltaChanging(upper, lower);
}

// --- physical deltas ---

C2iVector CCoElement::DeltaOf(const CShadowData& data, C2iVector& lower) const {
  const CiRect l = Location();
  // The location is (0,0)-(100,50), the offset is (5,5) and the blur is 4, so grow is 8. The
  // shifted rectangle (5,5)-(105,55) becomes (-3,-3)-(113,63), so upper is (-3,-3) and lower is
  // (13,13).
  const long grow = 2 * (long)data.BlurRadius();
  CiRect s = l;
  s.Offset(data.Offset());
  s = CiRect(s.top - grow, s.left - grow, s.bottom + grow, s.right + grow);
  const CiRect u = CiRect::Union(l, s);
  lower = C2iVector(u.right - l.right, u.bottom - l.bottom);
  return C2iVector(u.left - l.left, u.top - l.top);
}

long CCoElement::SetupDeltasForShadow(unsigned char update) {
  C2iVector upper(0, 0), lower(0, 0);
  // Without a shadow, both deltas are reset to zero.
  if (fillShade.hasShadow) upper = DeltaOf(fillShade.shadowData, lower);
  return SetPhDelta(upper, lower, update);
}

long CCoElement::SetupDeltasForGlow(unsigned char update) {
  C2iVector upper(0, 0), lower(0, 0);
  if (fillShade.hasGlow) upper = DeltaOf(fillShade.glowData, lower);
  return SetPhDelta(upper, lower, update);
}

long CCoElement::SetupDeltasForShadowAndGlow(unsigned char update) {
  C2iVector upper(0, 0), lower(0, 0);
  if (fillShade.hasShadow) upper = DeltaOf(fillShade.shadowData, lower);
  if (fillShade.hasGlow) {
    C2iVector glowLower;
    const C2iVector glowUpper = DeltaOf(fillShade.glowData, glowLower);
    // The combined deltas take the smaller upper and the larger lower, so the physical area covers
    // both the shadow and the glow.
    upper = C2iVector(glowUpper.x < upper.x ? glowUpper.x : upper.x, glowUpper.y < upper.y ? glowUpper.y : upper.y);
    lower = C2iVector(glowLower.x > lower.x ? glowLower.x : lower.x, glowLower.y > lower.y ? glowLower.y : lower.y);
  }
  return SetPhDelta(upper, lower, update);
}

// --- resources ---

long CCoElement::SetupFromRes(CResourceEnv& env, long id, const char* name) {
  // All setters get update 0, so loading invalidates nothing, and their statuses are not checked.
  // Flag bit 0 sets the fill, bit 1 the shadow, bit 10 the glow, bit 11 the glow's use of the fill
  // colour and bit 12 automatic glow.
  long status = CElement::SetupFromRes(env, id, name);
  if (status) return status;
  CKindRecord record(env, id, name);
  status = record.Load(kCCoElementResType, CoElementStorageP, kCoelSize);
  if (status || record.Missing()) return status;
  const unsigned long flags = record.Flags(156);
  SetSolidFill(flags & 1, 0);
  SetFillColor(CImVector((unsigned long)record.Long(24)), 0);
  SetFillLayer((unsigned long)record.Long(104), 0);
  SetHasShadow((flags >> 1) & 1, 0);
  SetShadowData(Shape(record.Long(108), record.Long(112), (unsigned long)record.Long(116), record.Float(120)), 0);
  SetShadowLayer((unsigned long)record.Long(124), 0);
  SetHasGlow((flags >> 10) & 1, 0);
  SetGlowData(Shape(record.Long(128), record.Long(132), (unsigned long)record.Long(136), record.Float(140)), 0);
  SetGlowColor(CImVector((unsigned long)record.Long(144)), 0);
  SetGlowUseFillColor((flags >> 11) & 1, 0);
  SetGlowAuto((flags >> 12) & 1, 0);
  SetGlowLayer((unsigned long)record.Long(148), 0);
  // Bit 2 sets the deltas once the data of both the shadow and the glow is in place.
  if (flags & 0x4) SetupDeltasForShadowAndGlow(0);
  SetOpacity(record.Float(152), 0);

  // A table or procedure that fails is reported: a failure must not pass as success.
  const CKindRecordRef table = record.Reference(flags, 3, 4, 5, 28, 32);
  if (table.present) {
    // The table named by bits 3 to 5 becomes owned by the element, which deletes it; the colour
    // index is at 64.
    const unsigned long index = (unsigned long)record.Long(64);
    status = table.byName ? SetIxColor(env, table.name, index, 1) : SetIxColor(env, table.id, index, 1);
    if (status) return status;
    if (flags & 0x40) {
      // Bit 6 takes the fill colour from the table's own colour. The unsigned char cast selects
      // that overload rather than the index one.
      status = SetFillColor((unsigned char)0);
      if (status) return status;
    }
  }
  // Bits 7, 8 and 9 describe the procedure, with identity at 68 and name at 72.
  const CKindRecordRef procedure = record.Reference(flags, 7, 8, 9, 68, 72);
  if (procedure.present) return ElCallRecordProc(env, procedure, this);
  return 0;
}

QELV_KIND_REGISTRATION(CCoElement, kCCoElementResType)
