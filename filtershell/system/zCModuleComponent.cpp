/*
 * Creates a component from a component module: it makes the 'cldr' loader, sends it the module
 * name in a get-attribute message so the module loads, then creates the class and adds one user;
 * out stays null on failure.
 */
#include "filtershell/system/zCModuleComponent.h"

#include "core/runtime/status/CorvixStatus.h"

long zCModuleComponent::Create(const char* moduleName, const char* className, zCComponent*& out) {
  out = nullptr;
  zCComponent* loader = nullptr;
  long status = zCComponent::CreateComponent(kCompLoaderClass, kCompLoaderClass, loader);
  if (status) return status;
  if (!loader) return kErrNotFound;
  zCCompMsg load(kMsgGetAttribute, kCompLoaderClass, kCompClass, reinterpret_cast<intptr_t>(moduleName), kTypeCString);
  status = loader->MessageProc(load);
  if (status) return status;
  zCComponent* made = nullptr;
  status = zCComponent::CreateComponent(className, made);
  if (status) return status;
  if (!made) return kErrNotFound;
  made->AddUser();
  out = made;
  return 0;
}
