/*
 * Helpers for the compositor: a blit entry taken from an image's current origin and logical active
 * area, a guard that puts back an image's logical origin and active area when it goes out of
 * scope, and scratch image allocation.
 */
#include "elements/element/RenderEntries.h"

#include "core/application/Appl.h"
#include "core/imaging/Image.h"
#include "core/runtime/spool/SpoolSys.h"
#include "core/runtime/status/CorvixStatus.h"

CBlitEntry::CBlitEntry(CImage* image)
    : image(image), origin(image->LogicalOrigin()), location(image->LogicalActiveArea()) {}

CElImageState::CElImageState(CImage* image)
    : image(image), origin(image->LogicalOrigin()), area(image->ActiveArea()) {}

CElImageState::~CElImageState() {
  image->SetLogicalOrigin(origin);
  image->SetActiveArea(area);
}

long ElNewScratchImage(unsigned long width, unsigned long height, CImage*& image) {
  CAppl* appl = CAppl::Appl();
  CSpoolSys* system = appl ? appl->SpoolEnv() : nullptr;
  image = new CImage(CImCreation(system, width, height),
                     CImParms(0, CImResRef(1), CSmRef(), CImage::StorageP, CSpoolSys::SSCFProc, CSpoolSys::kDefaultPriority));
  if (!image) return kErrOutOfMemory;
  // An invalid image is deleted and image left null.
  if (!image->IsValid()) {
    delete image;
    image = nullptr;
    return kErrFailedCreation;
  }
  return 0;
}
