#pragma once
// Keeps the plug-in's stored settings (its persistent environment, the last settings, presets,
// recall slots) out of the program folder: while the object lives, runs of the plug-in keep them
// in a temporary folder, which goes with the object. PrefsBesideModule lists what the program
// folder's own settings folder holds, so that a test can show it stayed as it was.
#include <string>
#include <vector>

#include "hostplugin/QelvHub/zCPSAppl.h"
#include "testsupport/TempFolder.h"

class CTempPrefs {
 public:
  CTempPrefs() { valid = folder.IsValid() && zCPSAppl::SetPrefsFolder((folder.Path() + "\\").c_str()); }
  ~CTempPrefs() { zCPSAppl::SetPrefsFolder(nullptr); }
  CTempPrefs(const CTempPrefs&) = delete;
  CTempPrefs& operator=(const CTempPrefs&) = delete;

  bool IsValid() const { return valid; }
  const CTestFolder& Folder() const { return folder; }

  // The names in "prefs" beside the running program (empty when there is no such folder).
  static std::vector<std::string> PrefsBesideModule() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path) return {"<no module path>"};
    std::string folder(path, length);
    return CTestFolder::NamesIn(folder.substr(0, folder.find_last_of('\\') + 1) + "prefs");
  }

 private:
  CTestFolder folder;
  bool valid = false;
};
