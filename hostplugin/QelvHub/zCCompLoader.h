#pragma once
// The component-module loader 'cldr': loads component modules (".zcm" libraries in the
// application's folder), starts their main class and, at the end of the run, ends and unloads
// them newest first. Loading a module registers its classes; its export GETTYPEPROC names the
// main class. Other components ask for a module by the message {'geta', 'cldr', 'comp', name,
// 'cstr'}.
#include <windows.h>

#include "components/zCComponent/zCComponent.h"
#include "core/runtime/files/FileSpec.h"
#include "hostplugin/QelvHub/QelvHub_export.h"

class QELVHUB_API zCCompLoader : public zCComponent {
 public:
  // One loaded module.
  struct zPlugin : public zCBase {
    unsigned char valid;
    FSSpec file;     // folder, backslash, name and ".zcm"
    zEClass cls;     // main class and type reported by the module
    long type;
    HMODULE library;

    long zPluginLoad();
  };

  zCCompLoader() : plugins(32) {}
  ~zCCompLoader() override;

  unsigned char IsValid() override { return plugins.IsValid(); }
  zEClass Class() override { return kCompLoaderClass; }
  long Type() override { return kCompLoaderClass; }
  zEClass DerivedFrom() override { return kCompClass; }
  unsigned long TotalLevels() override { return 1; }
  unsigned long TotalAttributes() override { return 0; }
  unsigned char IsDerivedFrom(zEClass cls) override { return cls == kCompClass; }
  long CopyTo(zCComponent*) override { return 0; }
  long MessageProc(zCCompMsg& message) override;

  // Loads folder\name.zcm (folder relative to the application) and reports its main class.
  long zCompLoaderLoadPlugin(const char* folder, const char* name, zEClass& cls, long& type);
  // Ends and unloads every module, newest first; always 0.
  long zCompLoaderUnloadAll();
  unsigned long Count() const { return plugins.Count(); }
  const zPlugin* Plugin(unsigned long index) const { return index < plugins.Count() ? plugins[index] : nullptr; }

  static long CompLoaderClassProc(const zCCompMsg& message, char*& result);

 private:
  // The record of the module with that resolved path, or null.
  zPlugin* Find(const char* path);
  // Forgets and deletes the record (a module that could not be loaded leaves nothing behind).
  void Drop(zPlugin* plugin);

  zCDynTable<zPlugin*> plugins;
};
