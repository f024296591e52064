/*
 * Creates an empty image in the application's spool and makes a "zCImageIO" component from the
 * module "qelimageio". It then sends that component one set-attribute message carrying the image's
 * address so the component can fill it. The component is deleted right after that single message.
 * The image passes to the caller only when both the component's creation and its message answer 0.
 */
#include "filtershell/presets/zCImageIOLoad.h"

#include "components/zCParmServer/zCParm.h"
#include "core/application/Appl.h"
#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/system/zCModuleComponent.h"

long zCImageIOLoad::LoadImageA(CImage*& image) {
  CSpoolSys* spool = CAppl::Appl() ? CAppl::Appl()->SpoolEnv() : nullptr;
  CImage* made = new CImage(CImCreation(spool, 0, 0), CImParms(0, CImResRef(0l, 1), CSmRef(), CImage::StorageP,
                                                                 CSpoolSys::SSCFProc, 0x3FFFFFFF));
  if (!made || !made->IsValid()) {
    delete made;
    return kErrOutOfMemory;
  }
  zCComponent* component = nullptr;
  long status = zCModuleComponent::Create("qelimageio", "zCImageIO", component);
  if (status == 0) {
    zCCompMsg message(kMsgSetAttribute, kImageIOClass, kAttrLoadImage, reinterpret_cast<intptr_t>(made),
                      kCImageDataType);
    status = component->MessageProc(message);
    zCSharedBase::Delete(component);
  }
  // Any non-zero status frees the image and leaves image unchanged, whether it came from creating
  // the component or from the message.
  if (status == 0) image = made;
  else delete made;
  return status;
}
