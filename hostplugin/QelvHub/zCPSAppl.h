#pragma once
// The plug-in application "QELV": the core's Windows application run inside the editor's start
// call. It sets up the core's environments, starts the component framework, loads the effect
// module that the per-effect plug-in named and creates the effect; with a dialog it polls the
// running loop until the effect module stops it. Window close, quit and the core's quit key do
// not end the run.
#include "core/application/Platform.h"
#include "hostplugin/QelvHub/QelvHub_export.h"

class zCCompLoader;
class zCComponent;

class QELVHUB_API zCPSAppl : public CPlatform {
 public:
  enum : unsigned long { kPrefsFolderSize = 128 };
  static const char kApplName[];          // "QELV"
  static const char kScratchNameFormat[]; // "qelx%ld"

  // Creates and initialises the application; 1 on success, 0 with application null.
  static unsigned char CreatePSAppl(zCPSAppl*& application, HINSTANCE instance);

  ~zCPSAppl() override;

  void CreateEnvironments(const CFileSp* first, const CFileSp* second, const CFileSp* spool) override;
  void RunBegin() override;
  void RunEnd() override;
  long DefaultKeyProcessing(CReceiverData&) override { return 0; }
  void Run() override;
  long ResolvePersRelative(char* const path, CFileSp& out) override;
  void Heartbeat(unsigned char dispatch, unsigned char pointer, unsigned char asq) override;
  long HandleClose(CPlatformData* data) override { return HandleQuit(data); }
  long HandleQuit(CPlatformData*) override { return 1; }
  // Holding Shift at start deletes the persistent environment: every stored setting is reset.
  virtual void ResetPrefsOnShift();

  const char* PrefsFolder() const { return prefsFolder; }
  // Tests and tools that must leave the user's settings alone keep every stored setting (the
  // persistent environment, the last settings, presets) in a folder of their own: from the next
  // run on, folder (a full path ending in a separator, at most 127 characters) stands where
  // "|prefs|" stood; null or empty goes back to "|prefs|".
  // 0, and nothing changed, for a longer folder.
  static unsigned char SetPrefsFolder(const char* folder);
  // Finds a fresh scratch file name in folder: "qelx0.tmp", "qelx3.tmp", ... below 100.
  static long FindScratchSpec(const char* folder, CFileSp& out);

  // The effect and the loader of the current run (null outside RunBegin..RunEnd).
  static zCComponent* Effect() { return effect; }
  static zCCompLoader* Loader() { return loader; }

 private:
  explicit zCPSAppl(const CPlatformParms& parms);
  long BeginComponents();
  void ReleaseComponents();

  char prefsFolder[kPrefsFolderSize];
  unsigned char frameworkStarted = 0;

  static zCCompLoader* loader;
  static zCComponent* effect;
};
