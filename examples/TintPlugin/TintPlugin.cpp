// The per-effect plug-in of the tint effect: names its effect module and hands every call of the
// editor to the plug-in module unchanged.
#include "hostplugin/QelvHub/zCPSApplFilter.h"

extern "C" __declspec(dllexport) void PluginMain(short selector, FilterRecord* record, intptr_t* data, short* result) {
  SETENTRYNAME("QelvTint");
  ENTRYPOINT(selector, record, data, result);
}
