// CDiElement: construction and ownership, image sources, appearance setters, pivot and
// location, hit testing, the 'diel' record and registration.
#include "elements/kinds/DistortElement.h"

#include <cmath>
#include <cstring>

#include "core/application/Appl.h"
#include "core/application/canvas/CanvasRecord.h"
#include "core/geometry/MathTables.h"
#include "core/runtime/resources/IxImage.h"
#include "core/runtime/resources/ResImage.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/resources/SharedRes.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ColorElementRecord.h"
#include "elements/kinds/KindFactory.h"

const char kCDiElementResType[] = "diel";
// Degrees to radians is pi times 1/180; ImRotationDeg and SetImRotationDeg convert through these
// two constants.
const float CDiElement::kRad2Deg = (float)(180.0 / CMath::pi_);
const float CDiElement::kDeg2Rad = (float)(CMath::pi_ * 0.005555555555555556);

namespace {

const unsigned long kDielRecordSize = 180;
const unsigned short kDielWords[] = {24, 60, 96, 100, 136, 140, 144, 148, 152, 156, 160, 164, 168, 176};
// The entry count is taken from the array's own size, so a new offset in kDielWords needs no other
// change.
const CCanvasRecordForm kDielForm = {kDielRecordSize, "diel", kDielWords, sizeof(kDielWords) / sizeof(kDielWords[0])};

// Clamps v into [low, high]. A NaN fails both comparisons and is returned unchanged.
float Limit(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

// Each storage message for a 'diel' block goes to the shared canvas record storage, which is given
// this kind's form.
bool DiElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CorvixCanvasRecordStorage_(kDielForm, block, message, argument);
}

CDiElement::CDiElement(const CElemCreate& create) : CElement(create), mask(nullptr) {
  // Value-initialising the state first zeroes every pointer, flag and hull entry that the
  // following lines do not set.
  st = CState();
  st.layer = 1;
  st.pivotRel = C2Vector(0.5f, 0.5f);
  st.pivotAbs = C2Vector(0, 0);
  const CiRect& r = Location();
  // The location starts at the centre of the element's rectangle. For example, left 10 and right
  // 30 give x 20.
  st.location = C2Vector((float)(r.left + r.right) * 0.5f, (float)(r.top + r.bottom) * 0.5f);
  st.maskBounds = CiRect(-65535, -65535, 65535, 65535);
  st.opacity = st.gamma = st.saturation = st.scaling = st.stretchX = st.stretchY = 1.0f;
  st.hue = st.rotation = 0.0f;
  st.autoDestroy = 1;
  // Both flags start set, so the first render builds the prepared copy.
  st.prepareNeeded = 1;
  st.cacheStale = 1;
}

CDiElement::~CDiElement() {
  // The element is hidden only while it is valid. Validity is then checked again before the images
  // are released.
  if (IsValid()) Hide(1);
  if (IsValid()) {
    delete st.prepared;
    delete st.cache;
    st.prepared = st.cache = nullptr;
    // The image is freed only under auto destroy. The indexed image is always freed.
    ImResetImage(st.autoDestroy);
    ImResetIxImage(1);
  }
  // The mask is deleted whether or not the element was valid.
  delete mask;
  mask = nullptr;
}

unsigned char CDiElement::IsValid() const {
  // A null image, prepared copy, cache or indexed image does not count against validity. Each one
  // that is set must itself be valid.
  if (!CElement::IsValid()) return 0;
  if (st.image && !st.image->IsValid()) return 0;
  if (st.prepared && !st.prepared->IsValid()) return 0;
  if (st.cache && !st.cache->IsValid()) return 0;
  return !st.ixImage || st.ixImage->IsValid();
}

C2Vector CDiElement::ImPivLocIm() const {
  if (!st.image) return C2Vector(0, 0);
  // The pivot in image pixels is the relative part times the image size plus the absolute part.
  // For example, a 100 x 50 image with relative (0.5, 0.5) and absolute (2, 0) gives (52, 25).
  return C2Vector((float)st.image->Width() * st.pivotRel.x + st.pivotAbs.x,
                  (float)st.image->Rows() * st.pivotRel.y + st.pivotAbs.y);
}

// --- image sources ---

long CDiElement::ImResetImage(unsigned char destroy) {
  if (!st.image) return 0;
  // A lent image belongs to the indexed image and is never freed here. A shared image gives back
  // its use instead of being deleted.
  if (destroy && !st.lent) {
    if (st.shared) {
      CSubscriber* object = st.image;
      ReleaseSharedSubscriber_(object);
    } else {
      delete st.image;
    }
  }
  // The pointer and both ownership flags are cleared even when destroy is 0, so the element
  // forgets the image either way.
  st.image = nullptr;
  st.shared = 0;
  st.lent = 0;
  return 0;
}

long CDiElement::ImResetIxImage(unsigned char destroy) {
  // An image lent by the indexed image goes with it.
  if (destroy && st.lent) ImResetImage(0);
  // The lent image was dropped just above, so st.image cannot point into the indexed image that is
  // deleted here.
  if (destroy) delete st.ixImage;
  st.ixImage = nullptr;
  return 0;
}

long CDiElement::ImResetImages() {
  // This repeats the destructor's release without hiding the element, and it does nothing while
  // the element is invalid.
  if (!IsValid()) return 0;
  delete st.prepared;
  delete st.cache;
  st.prepared = st.cache = nullptr;
  ImResetImage(st.autoDestroy);
  ImResetIxImage(1);
  return 0;
}

long CDiElement::SetImage(CImage* image, unsigned char shared, unsigned char destroyOld, unsigned char update) {
  // Passing the current image again changes nothing. In particular, the image is not freed even
  // when destroyOld is set.
  if (image == st.image) return 0;
  // The mask and its bounds are dropped because they were measured against the old image's pixels.
  delete mask;
  mask = nullptr;
  ResetMaskBounds();
  // ImResetImage also clears lent, so an image set here is never lent. SetIxEntryImage sets the
  // flag after this call returns.
  ImResetImage(destroyOld);
  st.image = image;
  st.shared = shared;
  st.prepareNeeded = 1;
  // The hull is measured again for the new pixels, and prepareNeeded makes the next render rebuild
  // the prepared copy.
  CalcHull();
  // A redraw is asked for only when update is set, the element is visible and the new image is not
  // null.
  return update && Visible() && st.image ? Invalidated_(1) : 0;
}

long CDiElement::LoadImage(CResourceEnv& env, long id, const char* name, unsigned char shared, unsigned char local,
                           unsigned char destroyOld, unsigned char update) {
  CImCreation creation(&env, 0, 0);
  // A non-null name takes precedence over the id.
  CImParms parms(1, name ? CImResRef(name, 1) : CImResRef(id, 1), CSmRef(), CImage::StorageP, CSpoolSys::SSCFProc,
                 0x3FFFFFFF);
  CImage* loaded = nullptr;
  // The three sources are tried in order: shared, then local, then a new resource image. The
  // status is also kept in err_.
  long status = err_ = shared ? GetSharedImage_(loaded, creation, parms)
                              : local ? GetLocalImage_(loaded, creation, parms) : NewResImage_(loaded, creation, parms);
  if (status) return status;
  // SetImage returns early when the pointer is unchanged, so without this branch the extra use
  // that the load took would never be given back.
  if (loaded == st.image && st.shared && shared && !st.lent) {
    // The same shared image again: give back the use that this load took.
    CSubscriber* object = loaded;
    ReleaseSharedSubscriber_(object);
    return 0;
  }
  return SetImage(loaded, shared, destroyOld, update);
}

long CDiElement::SetImage(CResourceEnv& env, long id, unsigned char shared, unsigned char local,
                          unsigned char destroyOld, unsigned char update) {
  return LoadImage(env, id, nullptr, shared, local, destroyOld, update);
}

long CDiElement::SetImage(CResourceEnv& env, const char* name, unsigned char shared, unsigned char local,
                          unsigned char destroyOld, unsigned char update) {
  return LoadImage(env, 0, name, shared, local, destroyOld, update);
}

long CDiElement::SetIxEntryImage(unsigned char current, unsigned long index, unsigned char destroyOld,
                                 unsigned char update) {
  // Without an indexed image there is no entry to take, so the call fails with
  // kErrUnexpectedStatus.
  if (!st.ixImage) return kErrUnexpectedStatus;
  unsigned char shared = 0, local = 0;
  // A nonzero current takes the indexed image's current entry and ignores index. The entry also
  // reports whether it is shared.
  CImage* image = current ? st.ixImage->Image(shared, local) : st.ixImage->Image(index, shared, local);
  if (image == st.image) return 0;
  long status = SetImage(image, shared, destroyOld, update);
  // The image is marked lent only if SetImage actually installed it. A null entry leaves lent at
  // 0.
  if (st.image == image) st.lent = image != nullptr;
  return status;
}

long CDiElement::SetImage(unsigned long index, unsigned char destroyOld, unsigned char update) {
  return SetIxEntryImage(0, index, destroyOld, update);
}

long CDiElement::SetImage(unsigned char destroyOld, unsigned char update) {
  return SetIxEntryImage(1, 0, destroyOld, update);
}

long CDiElement::SetIxImage(CIxImage* indexedImage, unsigned char destroyOld) {
  // Replacing the indexed image leaves st.image as it is, even when that image was lent.
  if (indexedImage == st.ixImage) return 0;
  ImResetIxImage(destroyOld);
  st.ixImage = indexedImage;
  return 0;
}

long CDiElement::SetIxImage(CResourceEnv& env, long id, unsigned long index, unsigned char destroyOld) {
  return LoadIxImage(new CIxImage(env, id, index), destroyOld);
}

long CDiElement::SetIxImage(CResourceEnv& env, const char* name, unsigned long index, unsigned char destroyOld) {
  return LoadIxImage(new CIxImage(env, name, index), destroyOld);
}

long CDiElement::LoadIxImage(CIxImage* made, unsigned char destroyOld) {
  // A null object is reported as out of memory. An object whose Result is nonzero is deleted, and
  // the element is left untouched.
  if (!made) return kErrOutOfMemory;
  if (long status = made->Result()) {
    delete made;
    return status;
  }
  return SetIxImage(made, destroyOld);
}

long CDiElement::ImChanged(unsigned char update) {
  // The hull is measured again after the image's pixels have changed. The status is also kept in
  // err_.
  long status = err_ = CalcHull();
  if (status) return status;
  return update && st.image && Visible() ? Invalidated_(1) : 0;
}

long CDiElement::InvalidatedIm() { return st.image && Visible() ? Invalidated_(1) : 0; }

// --- appearance ---

long CDiElement::SetImLayer(unsigned long layer, unsigned char update) {
  // The layer only selects which Render pass draws the image, because ImRendering compares it with
  // the pass's layer.
  if (layer == st.layer) return 0;
  st.layer = layer;
  return update ? Invalidated_(1) : 0;
}

long CDiElement::SetPrepared(float& member, float value, float low, float high, unsigned char update) {
  // The comparison is made against the clamped value. For example, SetImOpacity(1.5) stores 1.0,
  // and a second call with 1.5 then changes nothing and returns 0.
  value = Limit(value, low, high);
  if (value == member) return 0;
  member = value;
  // These values change the prepared copy's colours, not the geometry, so only prepareNeeded is
  // set and the rectangle stays as it is.
  st.prepareNeeded = 1;
  return update ? Invalidated_(1) : 0;
}

long CDiElement::SetImOpacity(float v, unsigned char update) { return SetPrepared(st.opacity, v, 0.0f, 1.0f, update); }
long CDiElement::SetImGamma(float v, unsigned char update) { return SetPrepared(st.gamma, v, 0.01f, 1.99f, update); }
long CDiElement::SetImHueAdj(float v, unsigned char update) { return SetPrepared(st.hue, v, -1.0f, 1.0f, update); }
long CDiElement::SetImSatAdj(float v, unsigned char update) { return SetPrepared(st.saturation, v, 0.01f, 1.99f, update); }

long CDiElement::SetImUseCache(unsigned char v, unsigned char update) {
  // Switching the cache only marks it stale, so no preparation is redone.
  if (v == st.useCache) return 0;
  st.useCache = v;
  st.cacheStale = 1;
  return update ? Invalidated_(1) : 0;
}

long CDiElement::SetTransform(float& member, float value, unsigned char update) {
  // No clamping happens here; each caller clamps first, and rotation is never clamped. With update
  // 0 the element's rectangle is left as it is, and SetupFromRecord follows its calls with
  // ResizeAroundIm(0).
  if (value == member) return 0;
  member = value;
  st.cacheStale = 1;
  return update ? ResizeAroundIm(1) : 0;
}

long CDiElement::SetImScaling(float v, unsigned char update) { return SetTransform(st.scaling, Limit(v, 0.01f, 256.0f), update); }
long CDiElement::SetImRotation(float radians, unsigned char update) { return SetTransform(st.rotation, radians, update); }

long CDiElement::SetStretch(float& member, float value, unsigned char update) {
  value = Limit(value, 0.01f, 256.0f);
  if (value == member) return 0;
  member = value;
  st.cacheStale = 1;
  // Unlike SetTransform, the rectangle is always refitted here; update only decides whether the
  // old and new places are redrawn.
  return ResizeAroundIm(update);
}

long CDiElement::SetImStretchX(float v, unsigned char update) { return SetStretch(st.stretchX, v, update); }
long CDiElement::SetImStretchY(float v, unsigned char update) { return SetStretch(st.stretchY, v, update); }

// --- pivot and location ---

long CDiElement::SetImPivot(const C2Vector& relative, const C2Vector& absolute, unsigned char moveImage,
                            unsigned char update) {
  // The old pivot must be read before the new values are stored, because ImPivLocIm reads them.
  const C2Vector oldPivot = ImPivLocIm();
  st.pivotRel = relative;
  st.pivotAbs = absolute;
  st.cacheStale = 1;
  // With moveImage the location keeps its place, so the image itself moves until its new pivot
  // lands there.
  if (moveImage) return ResizeAroundIm(update);
  // Without an image the pivot is only stored, and the rectangle stays as it is.
  if (!st.image) return 0;
  // Both points under the new pivot: the image keeps its place on the screen.
  st.location += Im2Pr_(ImPivLocIm()) - Im2Pr_(oldPivot);
  return ResizeAroundIm(update);
}

long CDiElement::SetImPivotPr(const C2iVector& point, unsigned char moveImage, unsigned char update) {
  // The parent point is converted with the old pivot and location. Relative (0, 0) makes that
  // image pixel the new pivot.
  return SetImPivot(C2Vector(0, 0), Pr2Im_(C2Vector(point)), moveImage, update);
}

long CDiElement::SetImLocation(const C2Vector& location, unsigned char update) {
  st.location = location;
  st.cacheStale = 1;
  return ResizeAroundIm(update);
}

long CDiElement::OffsetImLocation(const C2Vector& offset, unsigned char update) {
  // Whole-number offsets take the integer path, which moves the rectangle directly instead of
  // refitting it. Fractional offsets always redraw, whatever update says.
  if (offset.x == std::trunc(offset.x) && offset.y == std::trunc(offset.y))
    return OffsetImLocation(C2iVector(offset), update);
  st.location += offset;
  st.cacheStale = 1;
  return ResizeAroundIm(1);
}

long CDiElement::OffsetImLocation(const C2iVector& offset, unsigned char) {
  const CiRect before = PhLocation();
  CiRect moved = Location();
  moved.Offset(offset);
  SetLocation(moved, 0);
  const CiRect after = PhLocation();
  // The location follows the displacement that the physical rectangle reports, not the offset that
  // was asked for. The update argument is not read, and a redraw always happens.
  st.location += C2Vector((float)(after.left - before.left), (float)(after.top - before.top));
  st.cacheStale = 1;
  RedrawMove(before, after);
  return 0;
}

// Old and new places that overlap are drawn as one rectangle; the statuses are not passed on.
void CDiElement::RedrawMove(const CiRect& before, const CiRect& after) {
  // For example, top-left-bottom-right rectangles (0, 0, 10, 10) and (5, 5, 15, 15) overlap, so a
  // single union (0, 0, 15, 15) is redrawn.
  if (!CiRect::Intersection(before, after).Empty()) {
    InvalidatedPr(CiRect::Union(before, after), 1);
  } else {
    InvalidatedPr(before, 1);
    InvalidatedPr(after, 1);
  }
}

long CDiElement::ResizeAroundIm(unsigned char update) {
  // Without an image the rectangle is not changed.
  if (!st.image) return 0;
  const CiRect before = PhLocation();
  const CRect b = ImBoundsPr();
  // The rectangle becomes the whole pixels that cover the transformed opaque bounds. For example,
  // a left of 3.2 and a right of 10.5 give 3 and 11.
  SetLocation(PixelBounds(b), 0);
  const CiRect after = PhLocation();
  if (!update) return 0;
  RedrawMove(before, after);
  return 0;
}

// --- hit testing ---

unsigned char CDiElement::TranslateLocation(const C2iVector& point, C2iVector& imagePoint) const {
  // Without an image every point counts as inside, and imagePoint is left unset.
  if (!st.image) return 1;
  // The point goes from local to parent coordinates and then, through the inverse transform, to
  // image pixels.
  const C2Vector p = Pr2Im_(C2Vector(LocalToParent(point)));
  imagePoint = C2iVector(p);
  // The result is 1 only when the pixel lies within the image's width and rows.
  return imagePoint.x >= 0 && imagePoint.y >= 0 && (unsigned long)imagePoint.x < st.image->Width() &&
         (unsigned long)imagePoint.y < st.image->Rows();
}

unsigned char CDiElement::TestOpacity(const C2iVector& point, unsigned char) const {
  C2iVector at;
  // A point outside the image is a miss. The threshold is st.opacityTest, not the second argument.
  if (!st.image || !TranslateLocation(point, at)) return 0;
  const CiRect pixel(at.y, at.x, at.y + 1, at.x + 1);
  {
    // The pixel rectangle is given in image pixels, so the origin is put at (0, 0) while reading.
    CSgStSaver origin(st.image, C2iVector(0, 0), 1);
    CImNavigator reader(st.image, &pixel);
    // If the reader cannot be made, the point counts as a hit.
    if (!reader.IsValid()) return 1;
    if (CImVector::A_(reader.Row(0)[0].Word) < st.opacityTest) return 0;
  }
  if (!mask) return 1;
  CSgStSaver origin(mask, C2iVector(0, 0), 1);
  // Pixels beyond the mask's extent are not limited by it, so they count as hits.
  if ((unsigned long)at.x >= mask->UnitsPerRow() || (unsigned long)at.y >= mask->TotalRows()) return 1;
  CSgNavigatorT<unsigned char> reader(mask, &pixel);
  if (!reader.IsValid()) return 1;
  // A hit needs both the image alpha and the mask byte to reach st.opacityTest.
  return *reinterpret_cast<const unsigned char*>(reader.B_()) >= st.opacityTest;
}

long CDiElement::ProButton(unsigned char& hit, const C2iVector& point, CPlatformData& data) {
  long status = CElement::ProButton(hit, point, data);
  if (status) return status;
  // An opacity test of 0 accepts every hit that the base class found. The point is converted back
  // to local coordinates because TestOpacity converts local to parent itself.
  if (hit && st.opacityTest) hit = TestOpacity(ParentToLocal(point), st.opacityTest);
  return 0;
}

// --- resources ---

long CDiElement::SetupFromRes(CResourceEnv& env, long id, const char* name) {
  // The base class is set up first. A missing 'diel' record is not an error: the status, 0, is
  // returned and the constructor's defaults stay.
  long status = CElement::SetupFromRes(env, id, name);
  if (status) return status;
  CKindRecord record(env, id, name);
  status = record.Load(kCDiElementResType, DiElementStorageP, kDielRecordSize);
  if (status || record.Missing()) return status;
  return SetupFromRecord(env, record);
}

long CDiElement::SetupFromRecord(CResourceEnv& env, const CKindRecord& r) {
  const unsigned long flags = r.Flags(176);
  st.layer = r.Flags(136);
  // No image is loaded yet, so this only stores the pivot and does not move anything.
  SetImPivot(C2Vector(r.Float(140), r.Float(144)), C2Vector(r.Float(148), r.Float(152)), 0, 0);
  const CiRect& location = Location();
  // The location is measured again from the rectangle that the base setup may have changed.
  st.location = C2Vector((float)(location.left + location.right) * 0.5f, (float)(location.top + location.bottom) * 0.5f);
  SetImOpacity(r.Float(156), 0);
  SetImGamma(r.Float(160), 0);
  // Scaling and rotation are stored with update 0, so the rectangle is only refitted at the end.
  SetTransform(st.scaling, Limit(r.Float(164), 0.01f, 256.0f), 0);
  SetTransform(st.rotation, r.Float(168), 0);
  // Stretch does not come from the record; it is always reset to 1.
  SetImStretchX(1.0f, 0);
  SetImStretchY(1.0f, 0);
  st.opacityTest = r.Bytes()[175];
  // Flag bit 6 turns the cache on and bit 3 sets auto destroy. Bits 4 and 5 choose shared and
  // local loading below.
  SetImUseCache((flags >> 6) & 1, 0);
  st.autoDestroy = (flags >> 3) & 1;

  long status = 0;
  const CKindRecordRef image = r.Reference(flags, 0, 1, 2, 24, 28);
  if (image.present) {
    const unsigned char shared = (flags >> 4) & 1, local = (flags >> 5) & 1;
    // destroyOld 1 frees any image that was set before, according to how it was held.
    status = image.byName ? SetImage(env, image.name, shared, local, 1, 0) : SetImage(env, image.id, shared, local, 1, 0);
    if (status) return status;
  }
  const CKindRecordRef indexed = r.Reference(flags, 7, 1, 2, 60, 64);
  if (indexed.present) {
    const unsigned long index = r.Flags(96);
    status = indexed.byName ? SetIxImage(env, indexed.name, index, 1) : SetIxImage(env, indexed.id, index, 1);
    // Flag 0x400 replaces the image loaded above with the indexed image's current entry, which is
    // then lent.
    if (!status && (flags & 0x400)) status = SetImage(1, 0);
    if (status) return status;
  }
  // The rectangle is fitted once, after every geometry value and image is in place.
  ResizeAroundIm(0);
  // Only flag 0x800 calls the record procedure whose id is stored in the record.
  if (!(flags & 0x800)) return 0;
  const CKindRecordRef setup = {1, 0, r.Long(100), ""};
  return ElCallRecordProc(env, setup, this);
}

long CDiElement::FindByPathName(const char* path, CDiElement*& found) { return FindKindByPathName(this, path, found); }

QELV_KIND_REGISTRATION(CDiElement, kCDiElementResType)
