#pragma once
// The editor's call as the plug-in module serves it: the start selector runs the plug-in
// application, the finish selector deletes it.
#include <windows.h>

#include "hostplugin/QelvHub/QelvHub_export.h"
#include "hostplugin/zPSUtils/zCPSFilter.h"

class zCPSAppl;

class QELVHUB_API zCPSApplFilter : public zCPSFilter {
 public:
  explicit zCPSApplFilter(FilterRecord* record) : zCPSFilter(record) {}

  long DoStart() override;
  long DoFinish() override;

  static zCPSAppl* Application() { return application; }
  static HINSTANCE ModuleInstance() { return instance; }
  static void SetModuleInstance(HINSTANCE module) { instance = module; }

 private:
  static zCPSAppl* application;
  static HINSTANCE instance;
};

extern "C" {
QELVHUB_API void ENTRYPOINT(short selector, FilterRecord* record, intptr_t* data, short* result);
QELVHUB_API void SETENTRYNAME(const char* name);
}
