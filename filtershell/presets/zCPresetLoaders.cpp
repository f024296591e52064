/*
 * Implements three zCPresetLoader kinds. Each stores one preset number's data as resources in the
 * preset file's resource environment, keyed by a type string and that number. zCDefCompLoader
 * writes the component's attribute text between the begin and end section markers, under the
 * file's data type. zCDefImageLoader stores its image directly. zCDefParmImageLoader saves the
 * parameter image under its own type and then the component text; on load it hands the image back
 * to the parameter server before the text is restored. Every Delete removes its entries for the
 * number and answers 0.
 */
#include "filtershell/presets/zCPresetLoaders.h"

#include <cstring>

#include "components/zCParmServer/zCGridCImage.h"
#include "components/zPlatformUtils/ResEnvUtils.h"
#include "core/application/Appl.h"
#include "core/imaging/Image.h"
#include "core/runtime/resources/ResImage.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/Subscriber.h"
#include "core/runtime/status/CorvixStatus.h"

const char zCDefImageLoader::defrestype[] = "DefImLoader";
const char zCDefParmImageLoader::defparmtype[] = "defparmtype";
const char zCDefParmImageLoader::defparmimname[] = "defparmimname";

namespace {

// A null file gives a null environment. RemoveFrom then does nothing, while the load and save
// calls receive the null environment.
CResourceEnv* EnvOf(zCPresetFile* file) { return file ? file->Environment() : nullptr; }

CSpoolSys* ApplSpool() { return CAppl::Appl() ? CAppl::Appl()->SpoolEnv() : nullptr; }

void RemoveFrom(zCPresetFile* file, const char* type, long id) {
  if (CResourceEnv* env = EnvOf(file)) env->RemoveResEntry(CResRef(type, id, 0));
}

}  // namespace

long zCDefCompLoader::Save(zCPresetFile* file, long id) {
  if (!component) return 0;
  zCMem text, scratch;
  // The text is built as begin marker, then attribute text, then end marker. The first failure
  // stops the save before anything is written.
  if (!text.FromCString(zCComponent::CompBeginSection())) return kErrOutOfMemory;
  // scratch is working space for SaveToAttrString; only text is written out.
  long status = component->SaveToAttrString(text, scratch);
  if (status) return status;
  if (!text.AppendFromCString(zCComponent::CompEndSection())) return kErrOutOfMemory;

  // The block is ours: it is freed when this function ends, after the file took its bytes.
  CSubscriber block(CSuCreation(ApplSpool(), text.Size(), 0), CSuParms());
  if (!block.IsValid()) return kErrOutOfMemory;
  {
    CHolder holder(&block, 1, 0, nullptr, 1);
    if (!holder.IsHeld()) return kErrOutOfMemory;
    std::memcpy(block.Get(), text.GetMem(), text.Size());
  }
  // The resource is keyed by the file's data type and the preset number, which is where Load and
  // Delete look for it.
  return zCResEnvUtils::AddResource(EnvOf(file), &block, CSuParms(0, CResRef(zCPresetFile::DataResType(), id, 0)), 1);
}

long zCDefCompLoader::Load(zCPresetFile* file, long id) {
  if (!component) return 0;
  // The block starts empty and LoadResource fills it.
  CSubscriber block(CSuCreation(ApplSpool(), 0, 0));
  CSuParms parms(1, CResRef(zCPresetFile::DataResType(), id, 0));
  long status = zCResEnvUtils::LoadResource(EnvOf(file), block, parms, 0);
  if (status) return status;
  {
    // The block is held only while RestoreComp reads it. A failed hold answers kErrOutOfMemory,
    // but the block is still unsubscribed.
    CHolder holder(&block, 0, 0, nullptr, 1);
    if (!holder.IsHeld()) status = kErrOutOfMemory;
    // A text that does not restore still counts as loaded.
    else zCComponent::RestoreComp(block.Get(), block.Size(), component);
  }
  // The block must not stay linked to a file that the caller is about to close.
  block.Unsubscribe();
  return status;
}

long zCDefCompLoader::Delete(zCPresetFile* file, long id) {
  RemoveFrom(file, zCPresetFile::DataResType(), id);
  return 0;
}

const char* zCDefImageLoader::ImageResType() { return defrestype; }

long zCDefImageLoader::Save(zCPresetFile* file, long id) {
  if (!image) return 0;
  // The image is moved into the application's spool before it is written. Without an application
  // the move is skipped.
  if (CSpoolSys* spool = ApplSpool()) image->MoveToSystem(spool, 1);
  return zCResEnvUtils::AddResource(EnvOf(file), image, CImParms(0, CResRef(ImageResType(), id, 0)), 1);
}

long zCDefImageLoader::Load(zCPresetFile* file, long id) {
  if (!image) return 0;
  CImParms parms(1, CResRef(ImageResType(), id, 0));
  return zCResEnvUtils::LoadResource(EnvOf(file), *image, parms, 1);
}

long zCDefImageLoader::Delete(zCPresetFile* file, long id) {
  RemoveFrom(file, ImageResType(), id);
  return 0;
}

const char* zCDefParmImageLoader::ParmImResType() { return defparmtype; }
const char* zCDefParmImageLoader::ParmImName() { return defparmimname; }

long zCDefParmImageLoader::Save(zCPresetFile* file, long id) {
  // Only a parameter with CImage data is saved as an image. No parameter, or one of another kind,
  // saves just the component text.
  zCParm* parm = server ? server->ParmRequest(ParmImName()) : nullptr;
  if (parm && parm->ParmDataType() == kCImageDataType) {
    // An image already stored under this number stays: the answer is not used.
    CImage* kept = reinterpret_cast<CImage*>(parm->GetParmData());
    zCResEnvUtils::AddResource(EnvOf(file), kept, CImParms(0, CResRef(ParmImResType(), id, 0)), 0);
  }
  // The component text is saved whether or not an image was written.
  return zCDefCompLoader::Save(file, id);
}

long zCDefParmImageLoader::Load(zCPresetFile* file, long id) {
  CResourceEnv* env = EnvOf(file);
  if (server && env) {
    CImage* loaded = nullptr;
    long status = GetLocalImage_(loaded, CImCreation(env, 8, 8), CImParms(1, CResRef(ParmImResType(), id, 0)));
    // Only running out of memory stops the load. Any other failure, such as no image under this
    // number, still goes on to load the text.
    if (status == kErrOutOfMemory) return status;
    if (status == 0 && loaded) {
      status = GiveImageToServer(loaded);
      // A failed handover stops the load before the component text is restored.
      if (status) return status;
    }
  }
  return zCDefCompLoader::Load(file, id);
}

long zCDefParmImageLoader::GiveImageToServer(CImage* loaded) {
  zCParm* parm = server->ParmRequest(ParmImName());
  if (parm) {
    // Only an image parameter can take the image; another kind under the name keeps its data.
    if (parm->Type() != kGridCImageType) {
      delete loaded;
      return 0;
    }
    // The existing image parameter takes the image, with the same ownership argument as a newly
    // made parameter.
    static_cast<zCGridCImage*>(parm)->SetImage(loaded, 1);
    return 0;
  }
  zCGridCImage* made = new zCGridCImage;
  if (!made) {
    delete loaded;
    return kErrOutOfMemory;
  }
  made->SetImage(loaded, 1);
  long status = server->AddParm(made, ParmImName(), "");
  // This works only because SetImage with 1 made the parameter own the image, so the image must
  // not be deleted separately.
  if (status) delete made;  // frees the image it owns
  return status;
}

long zCDefParmImageLoader::Delete(zCPresetFile* file, long id) {
  RemoveFrom(file, ParmImResType(), id);
  // Removes both resources of the number: the parameter image and the component text.
  RemoveFrom(file, zCPresetFile::DataResType(), id);
  return 0;
}
