#pragma once
// The preset manager "zCPresetManager" ('psmg') of the module "zCPresetManager.zcm", as the filter
// canvas drives it: the canvas sends its name ('targ'), the preset folder ('pfsp', relative to the
// persistence folder), the effect ('comp'), itself ('acnv') and its preview image ('prev'), then
// 'bmod' opens the manager's window over it. The window lists the presets of the folder (one
// file "<name>.qpf" each, the effect's state as its only preset); Save writes the effect under the
// typed name, Load restores the selected (or typed) preset into the effect, Close hides the
// window. After a load the manager reports to the canvas with a posted Selected message named
// "zCPresetManager", class and group the canvas's name, Par0 1 (0 after a save: nothing applied).
#include <string>
#include <vector>

#include <windows.h>

#include "components/zCComponent/zCComponent.h"

class CImage;

class zCPresetManagerComponent : public zCComponent {
 public:
  static const char kClassName[];   // "zCPresetManager"
  static const char kWindowClass[]; // "QelvPresetManager"
  static const char kExtension[];   // ".qpf"
  enum EControl { kNameField = 101, kPresetList = 102, kSave = 103, kLoad = 104, kClose = 105 };

  ~zCPresetManagerComponent() override;

  zEClass Class() override { return kPresetManagerClass; }
  long Type() override { return kPresetManagerClass; }
  zEClass DerivedFrom() override { return kCompClass; }
  unsigned char IsDerivedFrom(zEClass cls) override { return cls == kCompClass; }
  long MessageProc(zCCompMsg& message) override;

  // The window's actions, also for callers without the window. Both answer a status.
  long SavePreset(const std::string& name);
  long LoadPreset(const std::string& name);
  // The names of the presets in the folder, sorted.
  std::vector<std::string> PresetNames() const;
  HWND Window() const { return window; }

  static long ClassProc(const zCCompMsg& message, char*& result);
  static void UnregisterWindowClass();

 private:
  long Begin();
  long PresetPath(const std::string& name, std::string& path) const;
  long TransferPreset(const std::string& name, unsigned char load);
  long ReportToCanvas(unsigned char applied);
  void FillList();
  std::string TypedOrSelectedName() const;
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  std::string target;
  std::string folder;
  zCComponent* effect = nullptr;  // not owned
  intptr_t canvas = 0;
  CImage* preview = nullptr;
  HWND window = nullptr;
};
