/*
 * Shows one image on a window canvas. It keeps the image pointer together with two flags: shared,
 * telling whether the image came from a resource table, and autoDestroy, telling whether the
 * canvas may release it. Images come from SetImage directly or from LoadImage, which takes a
 * shared, local or new resource image, and ReleaseImage either releases or deletes one according
 * to shared. Repaint blits the part of the image under the area at origin and erases the rest, and
 * RasterizeOnto does the same into a target image. SetupFromRes reads an "imca" record through
 * CCanvasRecord and kImcaForm, then applies its origin, options and image.
 */
#include "core/application/canvas/ImCanvas.h"

#include <cstring>

#include "core/application/canvas/CanvasRecord.h"
#include "core/imaging/Image.h"
#include "core/runtime/resources/ResImage.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/resources/SharedRes.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"

const char kCImCanvasResType[] = "imca";

namespace {

// The 32-bit words swapped: image id, origin x, origin y and options, matching the field offsets
// below.
const unsigned short kImcaSwapped[] = {24, 60, 64, 68};
const CCanvasRecordForm kImcaForm = {CImCanvas::kRecordSize, kCImCanvasResType, kImcaSwapped,
                                     sizeof kImcaSwapped / sizeof kImcaSwapped[0]};
// The name field is 32 bytes, and CRecordSelf::name (33 bytes) holds it with a terminator.
enum : unsigned long { kImageId = 24, kImageName = 28, kNameSize = 32, kOriginX = 60, kOriginY = 64, kOptions = 68 };
const long kImagePriority = 0x3FFFFFFF;

// A shared image goes back to its environment's table; one that is not listed there is only
// dropped.
void ReleaseImage(CImage*& image, unsigned char shared) {
  if (shared) {
    // A shared image is handed back as its CSubscriber base.
    CSubscriber* subscriber = image;
    ReleaseSharedSubscriber_(subscriber);
  } else {
    delete image;
  }
  image = nullptr;
}

}  // namespace

CImCanvas::CImCanvas(const CiRect& destination, unsigned char visible, EStyle style, const CImVector* background,
                     long priority)
    : CCanvas(destination, visible, style, background, priority), image(nullptr), origin(0, 0), autoDestroy(1),
      shared(0) {}

CImCanvas::~CImCanvas() {
  // A lent image (autoDestroy 0) is left to its owner.
  if (image && autoDestroy) ReleaseImage(image, shared);
  image = nullptr;
}

unsigned char CImCanvas::IsValid() const { return CCanvas::IsValid() && (!image || image->IsValid()); }

void CImCanvas::ResetImage(unsigned char release) {
  if (!image) return;
  // Without release the pointer is only forgotten.
  if (release)
    ReleaseImage(image, shared);
  else
    image = nullptr;
  // The flag is cleared either way, since no image is held any longer.
  shared = 0;
}

unsigned char CImCanvas::Update(const CiRect& area, unsigned char repaint) {
  // With repaint the result is Repaint's; invalidating always answers 1.
  if (repaint) return Repaint(&area);
  Invalidate(&area);
  return 1;
}

long CImCanvas::SetImage(CImage* newImage, unsigned char isShared, unsigned char releaseOld, unsigned char repaint) {
  // Setting the same pointer again changes nothing: no repaint, and the shared flag is not
  // updated.
  if (newImage == image) return 0;
  ResetImage(releaseOld);
  image = newImage;
  shared = isShared;
  // The whole local area is updated; 1 means the repaint failed.
  return Update(Local(), repaint) ? 0 : 1;
}

long CImCanvas::LoadImage(CResourceEnv& env, long id, const char* name, unsigned char isShared, unsigned char local,
                          unsigned char releaseOld, unsigned char repaint) {
  CImResRef reference = name ? CImResRef(name, 1) : CImResRef(id, 1);
  CImParms parms(1, reference, CSmRef(), CImage::StorageP, CSpoolSys::SSCFProc, kImagePriority);
  CImCreation creation(&env, 0, 0);
  CImage* loaded = nullptr;
  long status;
  if (isShared)
    status = GetSharedImage_(loaded, creation, parms);
  else if (local)
    status = GetLocalImage_(loaded, creation, parms);
  else
    status = NewResImage_(loaded, creation, parms);
  // On failure the current image stays as it was.
  if (status) return status;
  // The shared image already shown: the use just taken goes back at once.
  if (loaded == image) {
    // When the shown image is not marked shared, nothing is released and the flags stay as they
    // were.
    if (isShared && shared) ReleaseImage(loaded, 1);
    return 0;
  }
  return SetImage(loaded, isShared, releaseOld, repaint);
}

long CImCanvas::SetImage(CResourceEnv& env, long id, unsigned char isShared, unsigned char local,
                         unsigned char releaseOld, unsigned char repaint) {
  return LoadImage(env, id, nullptr, isShared, local, releaseOld, repaint);
}

long CImCanvas::SetImage(CResourceEnv& env, const char* name, unsigned char isShared, unsigned char local,
                         unsigned char releaseOld, unsigned char repaint) {
  return LoadImage(env, 0, name, isShared, local, releaseOld, repaint);
}

// The image is drawn with its pixel (0, 0) at the canvas origin, whatever its own logical origin.
CiRect CImCanvas::ImageArea(const C2iVector& at) const {
  // A rectangle of the image's size, moved so that its corner sits at the given origin.
  CiRect area(0, 0, (long)image->Rows(), (long)image->Width());
  area.Offset(at);
  return area;
}

long CImCanvas::SetImLogicalOrigin(const C2iVector& newOrigin, unsigned char repaint) {
  if (!image) {
    origin = newOrigin;
    return 0;
  }
  const CiRect oldArea = ImageArea(origin);
  const CiRect newArea = ImageArea(newOrigin);
  origin = newOrigin;
  // Overlapping areas are updated as one union, and separate areas as two updates so the gap
  // between them is not repainted; for a 10-wide image moved from x 0 to x 5 the union spans
  // 0..15, while moved to x 20 it gives two updates.
  if (CiRect::Intersection(oldArea, newArea).NotEmpty()) return Update(CiRect::Union(oldArea, newArea), repaint) ? 0 : 1;
  const unsigned char first = Update(oldArea, repaint);
  const unsigned char second = Update(newArea, repaint);
  return first && second ? 0 : 1;
}

unsigned char CImCanvas::Repaint(const CiRect* area) {
  if (!image) return Erase(area);
  // The image is compared with the clip in canvas coordinates while saver is alive.
  const CiRect clip = ClipToLocal(area);
  CSgStSaver saver(image, origin, 1);
  const CiRect drawn = CiRect::Intersection(clip, image->LogicalTotalArea());
  if (drawn.NotEmpty()) {
    // The source rectangle is the drawn area moved back by origin.
    CiRect source = drawn;
    source.Offset(-origin.x, -origin.y);
    // A failed blit answers 0 without erasing the rest.
    if (!image->Blit(DrawingDest(), source, drawn)) return 0;
  }
  CiRect pieces[4];
  // Difference gives up to four pieces of the clip outside the drawn part; when nothing of the
  // image shows, the whole clip is erased as one piece.
  const long count = drawn.NotEmpty() ? CiRect::Difference(clip, drawn, pieces) : 1;
  if (drawn.Empty()) pieces[0] = clip;
  for (long i = 0; i < count; ++i) Erase(&pieces[i]);
  return 1;
}

long CImCanvas::RasterizeOnto(CImage* target) {
  if (!target) return kErrInvalidParameter;
  // The saver is active only when there is an image.
  CSgStSaver saver(image, origin, image ? 1 : 0);
  const CImVector colour = BkColor();
  const CiRect region = target->LogicalActiveArea();
  const CiRect overlap = image ? CiRect::Intersection(region, image->LogicalTotalArea()) : CiRect(0);
  // With no image, or no overlap, the whole target is filled with the background colour word.
  if (overlap.Empty()) return target->SetIVs(colour.Word) ? 0 : CorvixError_(target->SmResult());
  if (!target->CopyIVs(image)) return CorvixError_(target->SmResult());
  const CiRect active = target->ActiveArea();
  CiRect pieces[4];
  // After copying the image's values, each piece of the region outside the overlap is filled by
  // narrowing the target's active area to it. The loop stops at the first failure, and the active
  // area is restored either way.
  const long count = CiRect::Difference(region, overlap, pieces);
  long status = 0;
  for (long i = 0; i < count && !status; ++i) {
    target->SetActiveArea(target->LogicalToActive(pieces[i]));
    if (!target->SetIVs(colour.Word)) status = CorvixError_(target->SmResult());
  }
  target->SetActiveArea(active);
  return status;
}

// Resources -----------------------------------------------------------------------------------

bool CImCanvas::ImCanvasStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CorvixCanvasRecordStorage_(kImcaForm, block, message, argument);
}

long CImCanvas::SetupFromRes(CResourceEnv& env, long id, const char* name) {
  long status = CCanvas::SetupFromRes(env, id, name);
  if (status) return status;
  CCanvasRecord record(env);
  status = record.Load(kCImCanvasResType, id, name, ImCanvasStorageP, kRecordSize);
  // A canvas without an "imca" record is a plain canvas.
  if (status == kErrNotFound && !record.Subscribed()) return 0;
  // A not-found status after a successful subscription is a real error.
  if (status) return status;
  const unsigned char* bytes = record.Bytes();
  const unsigned long options = CorvixGet_<unsigned long>(bytes + kOptions);
  // The origin is applied, with a repaint, before any image is loaded.
  SetImLogicalOrigin(C2iVector(CorvixGet_<long>(bytes + kOriginX), CorvixGet_<long>(bytes + kOriginY)), 1);
  // The auto-destroy flag is set before loading, so a record without kImcaShowImage still sets it.
  autoDestroy = (options & kImcaAutoDestroy) ? 1 : 0;
  if (!(options & kImcaShowImage)) return 0;
  const unsigned char isShared = (options & kImcaShared) ? 1 : 0;
  const unsigned char local = (options & kImcaLocal) ? 1 : 0;
  // The image is named by the record's fields, or by the id or name of the record itself; by
  // name or by id as the options say.
  CRecordSelf image;
  // With kImcaSameRef the image is named by the record's own id or name, resolved through the
  // resource table.
  if (options & kImcaSameRef) {
    image = CorvixRecordSelf_(env, kCImCanvasResType, id, name);
  } else {
    image.id = CorvixGet_<long>(bytes + kImageId);
    CorvixRecordText_(bytes + kImageName, kNameSize, image.name);
  }
  // The old image is released and the canvas repainted.
  if (options & kImcaByName) return LoadImage(env, 0, image.name, isShared, local, 1, 1);
  return LoadImage(env, image.id, nullptr, isShared, local, 1, 1);
}

long CImCanvas::CreateFromRes(CImCanvas*& canvas, CResourceEnv& env, long id) {
  return CreateFromRes_(canvas, env, id, nullptr);
}

long CImCanvas::CreateFromRes(CImCanvas*& canvas, CResourceEnv& env, const char* name) {
  return CreateFromRes_(canvas, env, 0, name);
}
