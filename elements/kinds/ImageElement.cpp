/*
 * CImElement draws one image inside a colour element, on its own layer, with optional packed
 * shadow and glow images on their own layers. The source image can be owned, shared through
 * subscriber counts, or lent by an index table (CIxImage). A render cache is derived from the
 * source: it is the source itself, or a separate copy or resample when the element needs its own
 * cache. Shadow and glow are made from that cache, positioned relative to the absolute logical
 * origin. Each setter measures the old coverage, applies the change, and then invalidates the old
 * and new areas. SetupFromRes loads a 212-byte "imel" record and applies its fields in a fixed
 * order.
 */
#include "elements/kinds/ImageElement.h"

#include <initializer_list>

#include "core/application/Appl.h"
#include "core/imaging/Image.h"
#include "core/imaging/ImageGuards.h"
#include "core/runtime/resources/IxImage.h"
#include "core/runtime/resources/ResImage.h"
#include "core/runtime/resources/SharedRes.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElRegistry.h"
#include "elements/element/RenderEntries.h"
#include "elements/kinds/ColorElementRecord.h"

namespace {

const unsigned long kImelSize = 212;
// These are record offsets handed to the canvas record storage with the form below; they include
// the long, float and flag fields that SetupFromRes reads.
const unsigned short kImelWords[] = {24, 60, 96, 100, 136, 140, 144, 148, 152, 156, 160, 164, 168,
                                     172, 176, 180, 184, 188, 192, 196, 200, 208};
const CCanvasRecordForm kImelForm = {kImelSize, "imel", kImelWords, sizeof(kImelWords) / sizeof(kImelWords[0])};

CSpoolSys* ApplSpool() { return CAppl::Appl() ? CAppl::Appl()->SpoolEnv() : nullptr; }

// The extent of a packed shadow image: four amounts to a unit.
CiRect PackedArea(CImage* packed, const C2iVector& at) {
  // CiRect takes top, left, bottom, right. A packed image 10 units wide therefore covers 40
  // columns from at.x.
  return CiRect(at.y, at.x, at.y + (long)packed->Rows(), at.x + 4 * (long)packed->Width());
}

bool Overlap(const CiRect& a, const CiRect& b) {
  const long top = a.top > b.top ? a.top : b.top;
  const long bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
  const long left = a.left > b.left ? a.left : b.left;
  const long right = a.right < b.right ? a.right : b.right;
  // Only a positive-area intersection counts, so rectangles that merely share an edge do not
  // overlap.
  return top < bottom && left < right;
}

}  // namespace

bool ImElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CorvixCanvasRecordStorage_(kImelForm, block, message, argument);
}

CImElement::CImElement(const CElemCreate& create)
    : CCoElement(create),
      image(nullptr),
      render(nullptr),
      logicalOrigin(0, 0),
      originMap(0.0f, 0.0f),
      imLayer(1),
      ixImage(nullptr),
      opacity(1.0f),
      opacityTest(0),
      useAlpha(0),
      sharedRes(0),
      autoDestroy(1),
      autoTile(0),
      autoTint(0),
      fitH(0),
      fitV(0),
      reverse(0),
      gray(0),
      lentByTable(0) {}

// The teardown order matters. The element is hidden while still valid, the render cache goes
// before the image it may alias, and the image goes before its table, so a lent image is already
// cleared.
CImElement::~CImElement() {
  if (IsValid()) Hide(1);
  ImResetRendering();
  ResetImShadow();
  ResetImGlow();
  DropImage(autoDestroy);
  ImResetIxImage(1);
}

unsigned char CImElement::IsValid() const {
  if (!CCoElement::IsValid()) return 0;
  // Each part that is present must be valid; absent parts are ignored.
  for (CImage* part : {image, render, imageShade.shadowImage, imageShade.glowImage})
    if (part && !part->IsValid()) return 0;
  if (ixImage && (ixImage->Result() != 0 || !ixImage->IsValid())) return 0;
  return 1;
}

long CImElement::FindByPathName(const char* path, CImElement*& found) { return ElFindKind(this, path, found); }

// --- the image ---

void CImElement::DropImage(unsigned char destroy) {
  // An image lent by a table is never freed here. A shared one gives up its subscriber use instead
  // of being deleted.
  if (image && destroy && !lentByTable) {
    if (sharedRes) {
      CSubscriber* shared = image;
      ReleaseSharedSubscriber_(shared);
    } else {
      delete image;
    }
  }
  image = nullptr;
  // The ownership flags are cleared on every path, so they never describe an image that is gone.
  sharedRes = 0;
  lentByTable = 0;
}

long CImElement::ImResetImage(unsigned char destroy, unsigned char resetShadow, unsigned char resetGlow) {
  // The render cache goes first because it may be the same pointer as the image.
  ImResetRendering();
  if (resetShadow) ResetImShadow();
  if (resetGlow) ResetImGlow();
  DropImage(destroy);
  return 0;
}

long CImElement::SetImage(CImage* newImage, unsigned char shared, unsigned char destroy, unsigned char resetShadow,
                          unsigned char resetGlow, unsigned char update) {
  // Passing the current image again is a no-op, even if its shared flag differs.
  if (newImage == image) return 0;
  const bool redraw = update && Visible();
  CiRect old(0, 0, 0, 0);
  if (redraw) {
    // The old coverage is taken before anything is reset, so it still includes the old shadow and
    // glow. An error here leaves the element unchanged.
    long status = ImCoverage(old, resetShadow, resetGlow, kClipAuto);
    if (status) return status;
  }
  ImResetImage(destroy, resetShadow, resetGlow);
  image = newImage;
  // A null image is never marked shared.
  sharedRes = newImage ? shared : 0;
  return redraw ? ImUpdateAfterChange(old, resetShadow, resetGlow) : 0;
}

namespace {

template <class TKey>
long LoadImage(CImage*& out, CResourceEnv& env, TKey key, unsigned char shared, unsigned char local) {
  CImCreation creation(&env, 0, 0);
  CImParms parms(1, CImResRef(key, 1), CSmRef(), CImage::StorageP, CSpoolSys::SSCFProc, CSpoolSys::kDefaultPriority);
  // Shared takes precedence over local when both are asked for.
  if (shared) return GetSharedImage_(out, creation, parms);
  if (local) return GetLocalImage_(out, creation, parms);
  return NewResImage_(out, creation, parms);
}

}  // namespace

long CImElement::SetImage(CResourceEnv& env, long id, unsigned char shared, unsigned char local,
                          unsigned char destroy, unsigned char resetShadow, unsigned char resetGlow,
                          unsigned char update) {
  CImage* loaded = nullptr;
  long status = LoadImage(loaded, env, id, shared, local);
  if (status) return status;
  // The image is loaded first and then compared, because only the loader can tell whether a shared
  // image is already the one shown.
  if (loaded == image) {
    // The shared image already shown: the loader's new user is given back at once.
    CSubscriber* extra = loaded;
    ReleaseSharedSubscriber_(extra);
    return 0;
  }
  return SetImage(loaded, shared, destroy, resetShadow, resetGlow, update);
}

long CImElement::SetImage(CResourceEnv& env, const char* name, unsigned char shared, unsigned char local,
                          unsigned char destroy, unsigned char resetShadow, unsigned char resetGlow,
                          unsigned char update) {
  CImage* loaded = nullptr;
  long status = LoadImage(loaded, env, name, shared, local);
  if (status) return status;
  if (loaded == image) {
    CSubscriber* extra = loaded;
    ReleaseSharedSubscriber_(extra);
    return 0;
  }
  return SetImage(loaded, shared, destroy, resetShadow, resetGlow, update);
}

long CImElement::SetTableImage(CImage* entry, unsigned char shared, unsigned char destroy, unsigned char resetShadow,
                               unsigned char resetGlow, unsigned char update) {
  if (entry == image) return 0;
  // The table keeps its images: a shared one gets a user for the element, a private one stays
  // lent so that neither side deletes it twice.
  if (entry && shared && CorvixSharedAddUser_(entry) != 0) shared = 0;
  const unsigned char lent = entry && !shared;
  long status = SetImage(entry, shared, destroy, resetShadow, resetGlow, update);
  // If the call failed before the entry was installed, the extra user is returned. If it failed
  // after installation, the entry stays and is marked lent.
  if (status && image != entry) {
    if (entry && shared) {
      CSubscriber* extra = entry;
      ReleaseSharedSubscriber_(extra);
    }
    return status;
  }
  // This is set only after SetImage, because DropImage inside SetImage clears lentByTable.
  lentByTable = lent;
  return status;
}

long CImElement::SetImage(unsigned long index, unsigned char destroy, unsigned char resetShadow,
                          unsigned char resetGlow, unsigned char update) {
  // An index into the table has no meaning until a table is set.
  if (!ixImage) return kErrUnexpectedStatus;
  unsigned char shared = 0, local = 0;
  CImage* entry = ixImage->Image(index, shared, local);
  return SetTableImage(entry, shared, destroy, resetShadow, resetGlow, update);
}

long CImElement::SetImage(unsigned char destroy, unsigned char resetShadow, unsigned char resetGlow,
                          unsigned char update) {
  if (!ixImage) return kErrUnexpectedStatus;
  unsigned char shared = 0, local = 0;
  CImage* entry = ixImage->Image(shared, local);
  return SetTableImage(entry, shared, destroy, resetShadow, resetGlow, update);
}

long CImElement::SetIxImage(CIxImage* table, unsigned char destroy) {
  if (table == ixImage) return 0;
  // Replacing a table with destroy set also drops an image lent by the old one.
  ImResetIxImage(destroy);
  ixImage = table;
  return 0;
}

long CImElement::SetIxImage(CResourceEnv& env, long id, unsigned long index, unsigned char destroy) {
  CIxImage* table = new CIxImage(env, id, index);
  if (!table) return kErrOutOfMemory;
  // A table that loads with a nonzero result is deleted, and the element keeps its current table.
  if (long status = table->Result()) {
    delete table;
    return status;
  }
  return SetIxImage(table, destroy);
}

long CImElement::SetIxImage(CResourceEnv& env, const char* name, unsigned long index, unsigned char destroy) {
  CIxImage* table = new CIxImage(env, name, index);
  if (!table) return kErrOutOfMemory;
  if (long status = table->Result()) {
    delete table;
    return status;
  }
  return SetIxImage(table, destroy);
}

long CImElement::ImResetIxImage(unsigned char destroy) {
  // An image lent by a table that goes must not outlive it here.
  if (destroy && ixImage && lentByTable) ImResetImage(0, 1, 1);
  // With destroy unset, the table is only forgotten and whoever passed it keeps ownership.
  if (destroy) delete ixImage;
  ixImage = nullptr;
  return 0;
}

long CImElement::SetImAutoDestroy(unsigned char on) {
  autoDestroy = on;
  return 0;
}

long CImElement::SetImOpacityTest(unsigned char threshold) {
  opacityTest = threshold;
  return 0;
}

// --- render cache ---

void CImElement::ImResetRendering() {
  // render is deleted only when it is a separate copy, never when it aliases the image.
  if (render != image) delete render;
  render = nullptr;
}

// Three outcomes are possible: no image leaves no cache, an element that needs no own cache
// aliases the image, and otherwise a copy sized to the image or to the location is kept.
long CImElement::ImValidateRendering(unsigned char force) {
  if (!image) {
    ImResetRendering();
    return 0;
  }
  if (!NeedsOwnCache()) {
    if (render != image) ImResetRendering();
    render = image;
    return 0;
  }
  // The alias is cleared first, so the size test cannot reuse the source as a cache and the reset
  // below cannot delete it.
  if (render == image) render = nullptr;
  const unsigned long width = fitH ? (unsigned long)Location().Width() : image->Width();
  const unsigned long height = fitV ? (unsigned long)Location().Height() : image->Rows();
  if (render && render->Width() == width && render->Rows() == height) {
    // A cache of the right size is kept as it is unless force is set, as ImChanged does after the
    // image's pixels change.
    if (!force) return 0;
    render->ResetActiveArea();
  } else {
    ImResetRendering();
    long status = ElNewScratchImage(width, height, render);
    if (status) return status;
  }
  // Fitted elements are resampled bilinearly to the location size; others are copied pixel for
  // pixel. On failure the partial cache is dropped.
  const bool copied = ImFit() ? render->Resample(image, CImage::kBilinear) != 0 : render->CopyIVs(image) != 0;
  if (!copied) {
    ImResetRendering();
    return kErrVirtualMemory;
  }
  return 0;
}

long CImElement::ImRenderingIm(CImage*& out, unsigned char validate) {
  // out stays null whenever validation fails.
  out = nullptr;
  if (validate) {
    long status = ImValidateRendering(0);
    if (status) return status;
  }
  out = render;
  return 0;
}

C2iVector CImElement::AbsoluteLorg() const {
  if (!image || !render) return logicalOrigin;
  // originMap is a fraction of the render size. For example, width 100, map.x 0.5 and logical x 10
  // give an absolute x of -40.
  return C2iVector(logicalOrigin.x - (long)((float)render->Width() * originMap.x),
                   logicalOrigin.y - (long)((float)render->Rows() * originMap.y));
}

long CImElement::ImAbsoluteLorg(C2iVector& origin) {
  long status = ImValidateRendering(0);
  if (status) return status;
  origin = AbsoluteLorg();
  return 0;
}

// --- shadow and glow of the image ---

long CImElement::ResetImShadow() {
  imageShade.DropShadowImage();
  return 0;
}

long CImElement::ResetImGlow() {
  imageShade.DropGlowImage();
  return 0;
}

long CImElement::ImComputePart(CImage*& cached, CShadowData& data, unsigned char present) {
  // The old part is deleted first, so every early return below leaves it null.
  delete cached;
  cached = nullptr;
  long status = ImValidateRendering(0);
  if (status) return status;
  // An absent part or an empty render produces no part image and no error.
  if (!render || !present || render->Width() == 0 || render->Rows() == 0) return 0;
  data.SetStyle(CShadowData::kPacked);
  // The see-through state is recorded in the data, and ImValidatePart compares it to decide when
  // to rebuild.
  data.SetNoAlphaOpt(ImSeeThrough());
  data.SetBounds(CiRect(0, 0, 0, 0));
  data.SetNormalize(0);
  const C2iVector position = AbsoluteLorg();
  CImStSaver saver(render, position, 1);
  CImCreation creation(ApplSpool(), 0, 0);
  cached = render->MakeShadow(creation, CImParms(0, CImResRef(1)), data);
  if (!cached) return kErrFailedCreation;
  // The part's origin is stored relative to the render position, and AbsoluteLorg is added back
  // when it is used. A later origin change therefore moves the part without a rebuild.
  cached->SetLogicalOrigin(cached->LogicalOrigin() - position);
  return 0;
}

long CImElement::ImValidatePart(CImage*& cached, CShadowData& data, unsigned char present) {
  if (!present) return 0;
  // A cached part is reused only while the element's see-through state matches the one it was
  // built with.
  if (cached && data.NoAlphaOpt() == ImSeeThrough()) return 0;
  return ImComputePart(cached, data, present);
}

// --- coverage and invalidation ---

void CImElement::AddPartCoverage(CiRect& area, CImage*& cached, CShadowData& data, unsigned char present,
                                 bool& failed) {
  // The flag latches, so once the shadow fails the glow is not attempted.
  if (failed) return;
  if (present && ImValidatePart(cached, data, present) != 0) {
    failed = true;
    return;
  }
  // Shadow and glow only ever enlarge the area.
  if (cached) area = CiRect::Union(area, PackedArea(cached, cached->LogicalOrigin() + AbsoluteLorg()));
}

long CImElement::ImCoverage(CiRect& area, unsigned char withShadow, unsigned char withGlow, EClipType clip) {
  area = CiRect(0, 0, 0, 0);
  if (!image) return 0;
  long status = ImValidateRendering(0);
  if (status) return status;
  if (autoTile) {
    // A tiled image fills the whole local location.
    area = LocalLocation();
  } else {
    const C2iVector position = AbsoluteLorg();
    area = CiRect(position.y, position.x, position.y + (long)render->Rows(), position.x + (long)render->Width());
    bool failed = false;
    if (withShadow) AddPartCoverage(area, imageShade.shadowImage, imageShade.shadowData, imageShade.hasShadow, failed);
    if (withGlow) AddPartCoverage(area, imageShade.glowImage, imageShade.glowData, imageShade.hasGlow, failed);
    if (failed) return 0;
  }
  switch (clip) {
    case kClipLocation:
      area = Clip(area, nullptr);
      break;
    case kClipPhysical:
      area = ClipPh(area, nullptr);
      break;
    case kClipAuto: {
      // Auto clipping uses the physical location only if an included shadow or glow exists and
      // draws there; tiled elements always use the plain location.
      const bool physical = !autoTile && ((withShadow && imageShade.shadowImage && imageShade.shadowOnPhysical) ||
                                          (withGlow && imageShade.glowImage && imageShade.glowOnPhysical));
      area = physical ? ClipPh(area, nullptr) : Clip(area, nullptr);
      break;
    }
    default:
      break;
  }
  return 0;
}

long CImElement::ImUpdateAfterChange(const CiRect& old, unsigned char withShadow, unsigned char withGlow) {
  CiRect now;
  long status = ImCoverage(now, withShadow, withGlow, kClipAuto);
  if (status) return status;
  // Overlapping areas are invalidated as one union. Otherwise the two are invalidated separately,
  // stopping at the first error, which avoids repainting the gap between distant areas.
  if (Overlap(old, now)) return Invalidated_(CiRect::Union(old, now), 0);
  status = Invalidated_(old, 0);
  return status ? status : Invalidated_(now, 0);
}

long CImElement::InvalidatedIm(unsigned char withShadow, unsigned char withGlow) {
  if (!image || !Visible()) return 0;
  CiRect area;
  long status = ImCoverage(area, withShadow, withGlow, kClipAuto);
  return status ? status : Invalidated_(area, 0);
}

long CImElement::ImChanged(unsigned char resetShadow, unsigned char resetGlow, unsigned char update) {
  if (resetShadow) ResetImShadow();
  if (resetGlow) ResetImGlow();
  // The cache is always rebuilt, even when no redraw follows.
  long status = ImValidateRendering(1);
  if (status) return status;
  if (!update || !Visible() || !image) return 0;
  return InvalidatedIm(resetShadow, resetGlow);
}

long CImElement::ImInvalidate(unsigned char update, bool condition, unsigned char withShadow, unsigned char withGlow) {
  if (!update || !image || !Visible() || !condition) return 0;
  return InvalidatedIm(withShadow, withGlow);
}

template <class TChange>
long CImElement::ImMove(unsigned char update, bool condition, unsigned char withShadow, unsigned char withGlow,
                        TChange change) {
  // When no redraw is needed, the change is applied without measuring any coverage.
  const bool redraw = update && Visible() && condition;
  CiRect old(0, 0, 0, 0);
  if (redraw) {
    long status = ImCoverage(old, withShadow, withGlow, kClipAuto);
    if (status) return status;
  }
  change();
  return redraw ? ImUpdateAfterChange(old, withShadow, withGlow) : 0;
}

// --- properties ---

long CImElement::SetImLogicalOrigin(const C2iVector& origin, unsigned char update) {
  if (logicalOrigin == origin) return 0;
  // Without an image there is nothing to redraw, so only the value changes.
  return ImMove(update, image != nullptr, 1, 1, [&] { logicalOrigin = origin; });
}

long CImElement::SetImLogicalOriginMap(const C2Vector& map, unsigned char update) {
  if (originMap == map) return 0;
  return ImMove(update, image != nullptr, 1, 1, [&] { originMap = map; });
}

long CImElement::SetImLayer(unsigned long layer, unsigned char update) {
  if (imLayer == layer) return 0;
  imLayer = layer;
  // Shadow and glow are left out of the area, since a layer change affects only the image itself.
  return ImInvalidate(update, true, 0, 0);
}

long CImElement::SetImGray(unsigned char on, unsigned char update) {
  if (gray == on) return 0;
  gray = on;
  return ImInvalidate(update, true, 1, 0);
}

// The image element's side of its image's shadow and glow: an auto-tiled image shows no glow, and
// a change shows on the coverage of the part.
class CImElement::CShadeOwner final : public CShadowGlow::COwner {
 public:
  explicit CShadeOwner(CImElement& element) : element(element) {}
  unsigned char GlowShown(unsigned char automatic) const override {
    return !element.autoTile && element.GlowShownFor(automatic);
  }
  long Redraw(unsigned char update, bool condition, unsigned char shadow, unsigned char glow) const override {
    return element.ImInvalidate(update, condition, shadow, glow);
  }
  long Move(unsigned char update, bool condition, unsigned char shadow, unsigned char glow, unsigned char& field,
            unsigned char value) const override {
    // The field is written inside the move, so the coverage taken before and after brackets the
    // change.
    return element.ImMove(update, condition, shadow, glow, [&] { field = value; });
  }

 private:
  CImElement& element;
};

long CImElement::SetImHasShadow(unsigned char on, unsigned char update) {
  // A temporary owner is built for each call, so the shade never keeps a reference to the element.
  return imageShade.SetHasShadow(on, update, CShadeOwner(*this));
}

long CImElement::SetImShadowOnPhysical(unsigned char on, unsigned char update) {
  return imageShade.SetShadowOnPhysical(on, update, CShadeOwner(*this));
}

long CImElement::SetImShadowData(const CShadowData& data, unsigned char update) {
  return imageShade.SetShadowData(data, update, CShadeOwner(*this));
}

long CImElement::SetImShadowLayer(unsigned long layer, unsigned char update) {
  return imageShade.SetShadowLayer(layer, update, CShadeOwner(*this));
}

long CImElement::SetImHasGlow(unsigned char on, unsigned char update) {
  return imageShade.SetHasGlow(on, update, CShadeOwner(*this));
}

long CImElement::SetImGlowOnPhysical(unsigned char on, unsigned char update) {
  return imageShade.SetGlowOnPhysical(on, update, CShadeOwner(*this));
}

long CImElement::SetImGlowData(const CShadowData& data, unsigned char update) {
  return imageShade.SetGlowData(data, update, CShadeOwner(*this));
}

long CImElement::SetImGlowColor(const CImVector& colour, unsigned char update) {
  return imageShade.SetGlowColor(colour, update, CShadeOwner(*this));
}

long CImElement::SetImGlowUseFillColor(unsigned char on, unsigned char update) {
  return imageShade.SetGlowUseFillColor(on, update, CShadeOwner(*this));
}

long CImElement::SetImGlowAuto(unsigned char on, unsigned char update) {
  return imageShade.SetGlowAuto(on, update, CShadeOwner(*this));
}

long CImElement::SetImGlowLayer(unsigned long layer, unsigned char update) {
  return imageShade.SetGlowLayer(layer, update, CShadeOwner(*this));
}

long CImElement::SetImUseAlpha(unsigned char on, unsigned char update) {
  if (useAlpha == on) return 0;
  useAlpha = on;
  return ImInvalidate(update, true, 1, 1);
}

long CImElement::SetImOpacity(float value, unsigned char update) {
  // The comparison uses the clamped value, so values out of range that clamp to the current
  // opacity do nothing.
  const float clamped = Clamped(value);
  if (opacity == clamped) return 0;
  opacity = clamped;
  return ImInvalidate(update, true, 1, 1);
}

long CImElement::SetImAutoTile(unsigned char on, unsigned char update) {
  if (autoTile == on) return 0;
  return ImMove(update, true, 1, 1, [&] {
    // The parts are dropped inside the change, after the old coverage that still includes them has
    // been measured.
    ResetImShadow();
    ResetImGlow();
    autoTile = on;
  });
}

long CImElement::SetImAutoTint(unsigned char on, unsigned char update) {
  if (autoTint == on) return 0;
  autoTint = on;
  return ImInvalidate(update, true, 0, 0);
}

long CImElement::SetImFitH(unsigned char on, unsigned char update) {
  if (fitH == on) return 0;
  return ImMove(update, true, 1, 1, [&] {
    ResetImShadow();
    ResetImGlow();
    // Dropping the cache makes the next validation rebuild it at the new fitted or natural size.
    ImResetRendering();
    fitH = on;
  });
}

long CImElement::SetImFitV(unsigned char on, unsigned char update) {
  if (fitV == on) return 0;
  return ImMove(update, true, 1, 1, [&] {
    ResetImShadow();
    ResetImGlow();
    ImResetRendering();
    fitV = on;
  });
}

long CImElement::SetImRendReverse(unsigned char on, unsigned char update) {
  // Always stores and redraws; a shared image changes where it is rendered.
  if (reverse != on && sharedRes) ImResetRendering();
  reverse = on;
  return ImInvalidate(update, true, 0, 0);
}

// --- drawing ---

long CImElement::Render(unsigned long layer, CImage* target) {
  // The colour element draws its own parts on the layer before the image does.
  long status = CCoElement::Render(layer, target);
  if (status) return status;
  return ImRendering(layer, target);
}

long CImElement::ImApplyPart(CImage* target, unsigned long amount, CImage*& cached, CShadowData& data,
                             unsigned char present, unsigned char onPhysical, const CImVector* glowColour) {
  // The part is limited to the physical or plain location, converted into local coordinates.
  const CiRect bounds = ParentToLocal(onPhysical ? PhLocation() : Location());
  const CiRect area = CiRect::Intersection(target->LogicalActiveArea(), bounds);
  if (area.Empty()) return 0;
  CImAcSaver areaSaver(target, area);
  CiRect opaque(0, 0, 0, 0);
  Transparent(opaque);
  // If the union equals the opaque rectangle, the target area lies inside the element's own opaque
  // region and the part is skipped.
  if (CiRect::Union(area, opaque) == opaque) return 0;
  long status = ImValidateRendering(0);
  if (!status) status = ImValidatePart(cached, data, present);
  if (status) return status;
  if (!cached) return 0;
  CImStSaver originSaver(cached, cached->LogicalOrigin() + AbsoluteLorg(), 1);
  const unsigned char ok = glowColour ? target->ApplyCompressedGlowIVs(amount, cached, *glowColour)
                                      : target->ApplyCompressedShadowIVs(amount, cached);
  return ok ? 0 : CorvixError_(target->SmResult());
}

long CImElement::ImComposite(CImage* target, unsigned long amount) {
  const CImVector tint = FillColor();
  if (gray) {
    const unsigned char ok =
        useAlpha ? target->BlendScaledAlphaIVsGray(amount, render) : target->BlendIVsGray(amount, render);
    return ok ? 0 : CorvixError_(target->SmResult());
  }
  // With reverse set, the target's pixels are copied into the render cache rather than the cache
  // being blended onto the target.
  if (reverse) return render->CopyIVs(target) ? 0 : CorvixError_(render->SmResult());
  unsigned char ok;
  if (autoTile) {
    ok = target->BlendTiledIVs(amount, render, autoTint ? &tint : nullptr, useAlpha);
  } else if (useAlpha) {
    ok = autoTint ? target->BlendTintedScaledAlphaIVs(amount, render, tint) : target->BlendScaledAlphaIVs(amount, render);
  } else {
    ok = autoTint ? target->BlendTintedIVs(amount, render, tint) : target->BlendIVs(amount, render);
  }
  return ok ? 0 : CorvixError_(target->SmResult());
}

long CImElement::ImRendering(unsigned long layer, CImage* target) {
  if (!image) return 0;
  // An opacity that maps to zero amount draws nothing, not even shadow or glow.
  const unsigned long amount = Amount(opacity);
  if (amount == 0) return 0;
  long status;
  // In the same call, the shadow and glow are drawn before the image, so when the layers coincide
  // the image lands on top.
  if (layer == imageShade.shadowLayer && !autoTile && imageShade.hasShadow) {
    status = ImApplyPart(target, amount, imageShade.shadowImage, imageShade.shadowData, imageShade.hasShadow,
                         imageShade.shadowOnPhysical, nullptr);
    if (status) return status;
  }
  if (layer == imageShade.glowLayer && imageShade.hasGlow && !autoTile && ImGlowing_()) {
    const CImVector colour = ImGlowingColor();
    status = ImApplyPart(target, amount, imageShade.glowImage, imageShade.glowData, imageShade.hasGlow,
                         imageShade.glowOnPhysical, &colour);
    if (status) return status;
  }
  if (layer != imLayer) return 0;
  const CiRect area = CiRect::Intersection(target->LogicalActiveArea(), ParentToLocal(Location()));
  if (area.Empty()) return 0;
  status = ImValidateRendering(0);
  if (status) return status;
  CImAcSaver areaSaver(target, area);
  CImStSaver originSaver(render, AbsoluteLorg(), 1);
  return ImComposite(target, amount);
}

unsigned char CImElement::Transparent(CiRect& opaque) {
  // When transparency reporting is disabled, the opaque rectangle is empty but the element still
  // reports itself transparent.
  if (ImTranspDisabled()) {
    opaque = CiRect(0, 0, 0, 0);
    return 1;
  }
  if (!CCoElement::Transparent(opaque)) return 0;
  // Only a fully opaque, non-reversed image without alpha replaces the opaque rectangle with its
  // clipped coverage. This is skipped when the base already reports the whole local location.
  if (Visible() && image && !useAlpha && opacity >= 1.0f && !reverse && !(opaque == LocalLocation()))
    ImCoverage(opaque, 0, 0, kClipLocation);
  return 1;
}

unsigned char CImElement::TestOpacity(const C2iVector& point, unsigned char threshold) {
  if (!image) return 0;
  const CiRect local = LocalLocation();
  if (point.x < local.left || point.y < local.top || point.x >= local.right || point.y >= local.bottom) return 0;
  CiRect covered;
  if (ImCoverage(covered, 0, 0, kClipNone) != 0) return 0;
  if (point.x < covered.left || point.y < covered.top || point.x >= covered.right || point.y >= covered.bottom) return 0;
  // Without alpha, every covered point is a hit.
  if (!useAlpha) return 1;
  // With auto tile the coverage is the whole location: the point is read within the tile.
  long x = point.x - covered.left, y = point.y - covered.top;
  if (autoTile) {
    // For example, with a tile 32 wide an offset of 70 reads column 6.
    x %= (long)render->Width();
    y %= (long)render->Rows();
  }
  if (x >= (long)render->Width() || y >= (long)render->Rows()) return 0;
  const CiRect whole = render->TotalArea();
  CImNavigator navigator(render, &whole);
  if (!navigator.IsValid() || !navigator.Pixels()) return 0;
  // The hit needs an alpha at or above the threshold.
  return navigator.Row((unsigned long)y)[x].A_() >= threshold;
}

long CImElement::ProButton(unsigned char& hit, const C2iVector& point, CPlatformData& event) {
  long status = CCoElement::ProButton(hit, point, event);
  // A zero threshold leaves the base hit test alone.
  if (status == 0 && hit && opacityTest) hit = TestOpacity(ParentToLocal(point), opacityTest);
  return status;
}

long CImElement::DirectBlitImage(CImage*& out, C2iVector& origin, CiRect& area) {
  out = nullptr;
  // Tiled, tinted or reversed drawing cannot be done as a plain copy of the cache, so these cases
  // are refused.
  if (autoTile || autoTint || reverse) return kErrUnexpectedStatus;
  if (!image) return 0;
  CiRect covered;
  long status = ImCoverage(covered, 0, 0, kClipLocation);
  if (status) return status;
  if (covered.Empty()) return 0;
  origin = AbsoluteLorg();
  area = covered;
  out = render;
  return 0;
}

long CImElement::LocationChanging(const CiRect& newLocation) {
  // Shadow and glow are dropped only when the size changes along a fitted direction.
  if ((fitH && newLocation.Width() != Location().Width()) || (fitV && newLocation.Height() != Location().Height())) {
    ResetImShadow();
    ResetImGlow();
  }
  // The fill's shadow and glow follow the new size as well.
  return CCoElement::LocationChanging(newLocation);
}

long CImElement::ResizeAroundIm(unsigned char deltas, unsigned char growOnly, unsigned char update,
                                const C2iVector& upper, const C2iVector& lower) {
  if (!image) return 0;
  const CiRect ll = LocalLocation();
  // The physical location is captured before SetLocation moves it, for the grow-only comparison
  // below.
  const CiRect lp = LocalPhLocation();
  CiRect c;
  // Only parts that do not draw on the physical location enter the plain location.
  long status = ImCoverage(c, !imageShade.shadowOnPhysical, !imageShade.glowOnPhysical, kClipNone);
  if (status) return status;
  if (growOnly && !ll.Empty()) c = CiRect::Union(c, ll);
  // upper is added to the top-left and lower to the bottom-right.
  c = CiRect(c.top + upper.y, c.left + upper.x, c.bottom + lower.y, c.right + lower.x);
  status = SetLocation(LocalToParent(c), update);
  if (status) return status;
  SetOrigin(OriginMapping(c), update);
  if (!deltas) return 0;
  const CiRect n = LocalLocation();
  CiRect p;
  status = ImCoverage(p, 1, 1, kClipNone);
  if (status) return status;
  // The physical deltas measure how far the full coverage, parts included, extends beyond the new
  // location.
  C2iVector up(p.left - n.left, p.top - n.top), low(p.right - n.right, p.bottom - n.bottom);
  if (growOnly) {
    // With grow only, each delta is kept at least as far out as the old physical edge. For
    // example, with n.left 0, coverage -5 and old -8, up.x becomes -8.
    up = C2iVector(up.x < lp.left - n.left ? up.x : lp.left - n.left, up.y < lp.top - n.top ? up.y : lp.top - n.top);
    low = C2iVector(low.x > lp.right - n.right ? low.x : lp.right - n.right,
                    low.y > lp.bottom - n.bottom ? low.y : lp.bottom - n.bottom);
  }
  return SetPhDelta(up, low, update);
}

// --- resources ---

namespace {

// A blank image of the element's size: opaque black, or fully transparent with use alpha.
long NewBlankImage(const CiRect& location, unsigned char transparent, CImage*& blank) {
  long status = ElNewScratchImage((unsigned long)location.Width(), (unsigned long)location.Height(), blank);
  if (status) return status;
  if (!blank->SetIVs(transparent ? 0ul : 0xFF000000ul)) {
    status = CorvixError_(blank->SmResult());
    // On failure, blank is freed and set to null, so the caller never receives a half-made image.
    delete blank;
    blank = nullptr;
  }
  return status;
}

}  // namespace

long CImElement::SetupFromRes(CResourceEnv& env, long id, const char* name) {
  long status = CCoElement::SetupFromRes(env, id, name);
  if (status) return status;
  CKindRecord record(env, id, name);
  status = record.Load(kCImElementResType, ImElementStorageP, kImelSize);
  // A missing record is not an error: the base setup stands.
  if (status || record.Missing()) return status;
  const unsigned long flags = record.Flags(208);
  SetImLogicalOrigin(C2iVector(record.Long(136), record.Long(140)), 0);
  SetImLogicalOriginMap(C2Vector(record.Float(144), record.Float(148)), 0);
  imLayer = (unsigned long)record.Long(152);
  // The shadow and glow presence flags are written directly, with no redraw or rebuild.
  imageShade.hasShadow = (flags >> 6) & 1;
  SetImShadowOnPhysical((flags >> 7) & 1, 0);
  SetImShadowData(CShadowData(C2iVector(record.Long(156), record.Long(160)), (unsigned long)record.Long(164),
                              record.Float(168)), 0);
  imageShade.shadowLayer = (unsigned long)record.Long(172);
  imageShade.hasGlow = (flags >> 23) & 1;
  SetImGlowOnPhysical((flags >> 24) & 1, 0);
  SetImGlowData(CShadowData(C2iVector(record.Long(176), record.Long(180)), (unsigned long)record.Long(184),
                            record.Float(188)), 0);
  imageShade.glowColor = CImVector((unsigned long)record.Long(192));
  imageShade.glowUseFillColor = (flags >> 25) & 1;
  imageShade.glowAuto = (flags >> 26) & 1;
  imageShade.glowLayer = (unsigned long)record.Long(196);
  useAlpha = (flags >> 8) & 1;
  autoDestroy = (flags >> 5) & 1;
  opacity = Clamped(record.Float(200));
  opacityTest = record.Bytes()[207];
  SetImAutoTile((flags >> 16) & 1, 0);
  autoTint = (flags >> 17) & 1;
  // Fitting stays off while the image is set and sized, and the stored fit flags are applied at
  // the end.
  SetImFitH(0, 0);
  SetImFitV(0, 0);

  const CKindRecordRef source = record.Reference(flags, 0, 1, 4, 24, 28);
  if (source.present) {
    const unsigned char shared = (flags >> 2) & 1, local = (flags >> 3) & 1;
    status = source.byName ? SetImage(env, source.name, shared, local, 1, 1, 1, 0)
                           : SetImage(env, source.id, shared, local, 1, 1, 1, 0);
  }
  const CKindRecordRef table = record.Reference(flags, 11, 12, 13, 60, 64);
  if (!status && table.present) {
    const unsigned long index = (unsigned long)record.Long(96);
    status = table.byName ? SetIxImage(env, table.name, index, 1) : SetIxImage(env, table.id, index, 1);
    // Flag 0x4000 shows the table's current image.
    if (!status && (flags & 0x4000)) status = SetImage((unsigned char)1, 1, 1, 0);
  }
  // A blank image is made only if no image was set by then.
  if (!status && (flags & 0x8000) && !image) {
    CImage* blank = nullptr;
    status = NewBlankImage(Location(), useAlpha, blank);
    if (!status) status = SetImage(blank, 0, 1, 1, 1, 0);
  }
  if (!status && (flags & 0x200)) status = ResizeAroundIm((flags >> 10) & 1, 1, 0, C2iVector(0, 0), C2iVector(0, 0));
  // The fit flags are applied even after an error, before the status is returned.
  SetImFitH((flags >> 18) & 1, 0);
  SetImFitV((flags >> 19) & 1, 0);
  if (status) return status;
  const CKindRecordRef procedure = record.Reference(flags, 20, 21, 22, 100, 104);
  // The record's procedure runs only after every earlier step has succeeded.
  if (procedure.present) return ElCallRecordProc(env, procedure, this);
  return 0;
}

QELV_KIND_REGISTRATION(CImElement, kCImElementResType)
