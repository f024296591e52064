#pragma once
// The filter canvas's presets: the effect's "last" settings in a one-preset file, the preset
// folder, and the preset manager "zCPresetManager" ('psmg'), a component outside the system that
// is loaded once, kept for the canvas's lifetime and configured again at every engagement.
// The indexed text "preset pathnames" holds entry 0, the "last" file relative to the persistence
// folder, and entry 1, the preset folder.
#include "components/zCComponent/zCComponent.h"
#include "filtershell/presets/zCPSEffectHistory.h"
#include "filtershell/preview/zCProgressivePreview.h"
#include "filtershell/zCPSFilterSys_export.h"

class CImage;
class CResourceEnv;

class ZCPSFILTERSYS_API zCPSPresets : public zCBase {
 public:
  enum { kPathSize = 256, kModuleStringSize = 255 };
  static const char presetPathsName[];  // "preset pathnames"
  static const char managerName[];      // "zCPresetManager"
  // What the canvas sets on the manager at every engagement ('seta' of its class), and the data
  // types of the values; 'bmod' comes last and opens the manager.
  enum EManagerAttribute : long {
    kAttrTarget = 'targ',  // the canvas's name, a C string
    kAttrFolder = 'pfsp',  // the preset folder, a C string
    kAttrComponent = 'comp',
    kAttrCanvas = 'acnv',
    kAttrPreview = 'prev',  // the preview image (a CImage)
    kAttrBegin = 'bmod'
  };
  enum EManagerDataType : long { kTypeComponent = 'comp', kTypeCanvas = 'uica' };

  // The "last" preset: loaded into or saved from component; the file name is string stringId of
  // the module instance, or entry 0 of "preset pathnames" in env (missing: nothing, 0).
  static long DefLoadSavePreset(zCComponent* component, intptr_t instance, long stringId, unsigned char load);
  static long DefLoadSavePreset(zCComponent* component, CResourceEnv* env, unsigned char load);
  // Entry of "preset pathnames" into path (kPathSize bytes); 0 and path untouched when the text
  // is missing; kErrBufferSize when the entry does not fit.
  static long ReadPresetPath(CResourceEnv* env, unsigned long entry, char* path);

  zCPSPresets(zCProgressivePreview& preview, zCPSEffectHistory& history);
  zCPSPresets(const zCPSPresets&) = delete;
  zCPSPresets& operator=(const zCPSPresets&) = delete;
  virtual ~zCPSPresets();

  // The canvas's resource environment, name and address (handed to the manager as 'acnv').
  void SetCanvas(CResourceEnv* env, const char* name, intptr_t canvas);
  void SetPreviewImage(CImage* image) { previewImage = image; }
  zCComponent* Manager() const { return manager; }

  // Entry 1 of "preset pathnames" into folder (kPathSize bytes).
  virtual long GetPresetDirectory(char* folder);
  // Loads and makes the manager on first use, sends it the canvas's settings and opens it.
  long EngagePresetManager();
  // Just before the manager opens; a non-zero answer stops the opening.
  virtual long PreOpenPresets(zCCompMsg& message, zCComponent* manager);
  // The manager's report: a refresh, and after an applied preset a restarted preview, an undo
  // snapshot and a dirty effect.
  virtual long PostApplyPreset(unsigned char nothingApplied, unsigned char updateControls);

 protected:
  // The canvas's side of a report.
  virtual void ForceUpdate();
  virtual void UpdateAllControls();

 private:
  long Send(zCCompMsg& message);

  zCProgressivePreview& preview;
  zCPSEffectHistory& history;
  zCComponent* manager;
  CResourceEnv* resEnv;
  intptr_t canvas;
  CImage* previewImage;
  char canvasName[kPathSize];
};
