/*
 * Reads the two entries of "preset pathnames", loads or saves the "last" preset through a
 * component loader, and drives the preset manager component. EngagePresetManager creates the
 * manager once, then sends each canvas setting as its own set-attribute message. It lets
 * PreOpenPresets stop the opening, and finally sends the begin attribute. The first non-zero
 * status is returned and the later steps are skipped. PostApplyPreset is the path back from the
 * manager after it applies a preset.
 */
#include "filtershell/presets/zCPSPresets.h"

#include <cstring>

#include "components/zPlatformUtils/PlatformUtils.h"
#include "components/zPlatformUtils/PresetFile.h"
#include "components/zCParmServer/zCParm.h"
#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/system/zCIxEntry.h"
#include "filtershell/system/zCModuleComponent.h"
#include "filtershell/presets/zCPresetLoaders.h"

const char zCPSPresets::presetPathsName[] = "preset pathnames";
const char zCPSPresets::managerName[] = "zCPresetManager";

namespace {

// Wraps the component in a zCDefCompLoader on the stack for this one call. A non-zero load reads
// the file and zero writes it.
long LoadSaveLast(zCComponent* component, char* name, unsigned char load) {
  zCDefCompLoader loader(component);
  return zCPresetFile::LoadSaveLast(&loader, name, load);
}

}  // namespace

long zCPSPresets::ReadPresetPath(CResourceEnv* env, unsigned long entry, char* path) {
  return zCIxEntry::Read(env, presetPathsName, entry, path, kPathSize);
}

long zCPSPresets::DefLoadSavePreset(zCComponent* component, intptr_t instance, long stringId, unsigned char load) {
  // The extra zeroed byte keeps the name terminated even when LoadStringA fills all
  // kModuleStringSize characters.
  char name[kModuleStringSize + 1] = {0};
  long status = zPlatformUtils::LoadStringA(instance, stringId, name, kModuleStringSize);
  if (status) return status;
  return LoadSaveLast(component, name, load);
}

long zCPSPresets::DefLoadSavePreset(zCComponent* component, CResourceEnv* env, unsigned char load) {
  char name[kPathSize] = {0};
  long status = ReadPresetPath(env, 0, name);
  // A failed read, or an empty entry 0, answers the read status without touching the component.
  // When the text is missing that status is 0.
  if (status || name[0] == 0) return status;
  return LoadSaveLast(component, name, load);
}

zCPSPresets::zCPSPresets(zCProgressivePreview& preview, zCPSEffectHistory& history)
    : preview(preview), history(history), manager(nullptr), resEnv(nullptr), canvas(0), previewImage(nullptr) {
  canvasName[0] = 0;
}

zCPSPresets::~zCPSPresets() { zCSharedBase::Delete(manager); }

void zCPSPresets::SetCanvas(CResourceEnv* env, const char* name, intptr_t newCanvas) {
  resEnv = env;
  canvas = newCanvas;
  // strncpy leaves the name unterminated when it reaches its limit, so the last byte is set to 0
  // by hand. Names longer than 255 characters are cut.
  std::strncpy(canvasName, name ? name : "", kPathSize - 1);
  canvasName[kPathSize - 1] = 0;
}

long zCPSPresets::GetPresetDirectory(char* folder) { return ReadPresetPath(resEnv, 1, folder); }

long zCPSPresets::Send(zCCompMsg& message) { return manager->MessageProc(message); }

long zCPSPresets::EngagePresetManager() {
  zCComponent* effect = preview.Effect();
  if (!effect) return kErrNotFound;
  if (!manager) {
    // The manager is created only on the first engagement and is kept when a later step fails. The
    // destructor frees it through zCSharedBase::Delete.
    long status = zCModuleComponent::Create(managerName, managerName, manager);
    if (status) return status;
  }
  // Without "preset pathnames" the manager gets an empty folder, never stray bytes.
  char folder[kPathSize] = {0};
  long status = GetPresetDirectory(folder);
  if (status) return status;
  struct {
    long attribute;
    intptr_t data;
    long dataType;
  } settings[] = {
      {kAttrTarget, reinterpret_cast<intptr_t>(canvasName), kTypeCString},
      {kAttrFolder, reinterpret_cast<intptr_t>(folder), kTypeCString},
      {kAttrComponent, reinterpret_cast<intptr_t>(effect), kTypeComponent},
      {kAttrCanvas, canvas, kTypeCanvas},
      {kAttrPreview, reinterpret_cast<intptr_t>(previewImage), kCImageDataType},
  };
  zCCompMsg message;
  for (const auto& setting : settings) {
    // The preview entry comes last in the table. So when the image is missing, the first four
    // settings have already been sent before kErrNotFound stops the engagement.
    if (setting.attribute == kAttrPreview && !previewImage) return kErrNotFound;  // a canvas without preview
    message = zCCompMsg(kMsgSetAttribute, kPresetManagerClass, setting.attribute, setting.data, setting.dataType);
    status = Send(message);
    if (status) return status;
  }
  // message still holds the last setting sent when it reaches the override.
  status = PreOpenPresets(message, manager);
  if (status) return status;
  message = zCCompMsg(kMsgSetAttribute, kPresetManagerClass, kAttrBegin);
  return Send(message);
}

long zCPSPresets::PreOpenPresets(zCCompMsg&, zCComponent*) { return 0; }

void zCPSPresets::ForceUpdate() {}

void zCPSPresets::UpdateAllControls() {}

long zCPSPresets::PostApplyPreset(unsigned char nothingApplied, unsigned char updateControls) {
  // The canvas is refreshed even when no preset was applied.
  ForceUpdate();
  if (nothingApplied) return 0;
  zCPSEffect* effect = preview.Effect();
  if (effect) {
    // The preview drops back to the effect's initial level, and the applied preset becomes an undo
    // state.
    preview.SetEffectPrevLevel(effect->InitialPreviewLevel());
    history.PushUndo();
  }
  if (updateControls) UpdateAllControls();
  // The effect is marked dirty after the controls are updated, and only when there is an effect.
  if (effect) effect->SetFlags(effect->Flags() | zCPSEffect::kPreviewDirty);
  return 0;
}
