#pragma once
// Outside components of the filter shell (the image component, the preset manager) live in
// component modules that the component-module loader 'cldr' loads on demand.
#include "components/zCComponent/zCComponent.h"
#include "filtershell/zCPSFilterSys_export.h"

class ZCPSFILTERSYS_API zCModuleComponent {
 public:
  // Asks the loader for the module, then creates the component by its class name and takes one
  // user on it. The first failing status is the answer; out stays null then.
  static long Create(const char* moduleName, const char* className, zCComponent*& out);

 private:
  virtual void NeverInstantiated() = 0;
};
