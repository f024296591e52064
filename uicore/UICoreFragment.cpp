// uicore as a code fragment: fentry_ registers the element procedures that resources name
// ("uicore|<procedure>").
#include "core/runtime/code/Fragment.h"
#include "uicore/uicore_export.h"

extern "C" __declspec(dllexport) long fentry_(CFragmentData*) { return 0; }
extern "C" __declspec(dllexport) long fexit_(CFragmentData*) { return 0; }
extern "C" __declspec(dllexport) const char* information_(CFragmentData*) { return "UI components"; }
extern "C" __declspec(dllexport) const char* author_(CFragmentData*) { return "Qelv"; }
extern "C" __declspec(dllexport) const char* copyright_(CFragmentData*) { return "Qelv"; }
extern "C" __declspec(dllexport) const char* version_(CFragmentData*) { return "1.0"; }
