#pragma once
// Facts about the operating system, the processor and the screen, fixed when the library is
// loaded, and the list of up to six modules whose resources the framework searches. The search
// runs from the sixth slot down, so a module registered later shadows the core library.
#include <windows.h>

#include <cstdint>

#include "core/qelcorvix_export.h"

class QELCORVIX_API CWindowsEnv {
 public:
  enum EOSType { kOSUnknown = 0, kOSWindowsNT = 1, kOSWindows32s = 2, kOSWindows95 = 3 };
  enum EAllocMethod { kAllocStandard = 1, kAllocLegacy = 2 };
  enum { kResourceSlots = 6 };

  // Reads the facts; runs once when the library is loaded.
  static void Initialize();

  static unsigned long OSGetVersion() { return envOSVersion; }
  static unsigned short OSMajorVersion() { return envOSMajorVersion; }
  static unsigned short OSMinorVersion() { return envOSMinorVersion; }
  static EOSType OSType() { return envOSType; }
  static const char* OSDescription();
  static unsigned long OSScreenDepth() { return envOSScreenDepth; }
  static void* OSDrawDibHandle() { return envOSDrawDibHandle; }
  static EAllocMethod AllocMethod() { return envAllocMethod; }
  static void SetAllocMethod(EAllocMethod method) { envAllocMethod = method; }
  static unsigned long PhysicalMemory();
  static unsigned short NumberProcessors() { return envNumberProcessors; }
  static unsigned long ProcessorType() { return envProcessorType; }
  static const char* ProcessorDescription();
  // What the raw words say: the system type of a version word, the names of a system type and of
  // a processor type (the facts above apply them to this system's words).
  static EOSType OSTypeOf(unsigned long version);
  static const char* OSDescriptionOf(EOSType type);
  static const char* ProcessorDescriptionOf(unsigned long processorType);
  static unsigned char UseExplorerOpenFile();

  // The resource-module list.
  static int AddResReference(intptr_t module);
  static int RemoveResReference(intptr_t module);
  static void* GetResource(const char* type, long id);
  static unsigned long GetResourceSize(const char* type, long id);
  static BITMAPINFOHEADER* GetDIBResource(long id);
  static HBITMAP GetDDBResource(long id);
  static unsigned long GetDIBRowBytes(const BITMAPINFOHEADER& header);
  static HCURSOR GetCursorResource(long id);
  static HCURSOR GetCursorResource(const char* name);

 private:
  static HRSRC FindInModules(const char* type, long id, HMODULE& module);

  static unsigned long envOSVersion;
  static unsigned short envOSMajorVersion;
  static unsigned short envOSMinorVersion;
  static EOSType envOSType;
  static EAllocMethod envAllocMethod;
  static unsigned short envNumberProcessors;
  static unsigned long envProcessorType;
  static unsigned long envOSScreenDepth;
  static void* envOSDrawDibHandle;
  static intptr_t resrefs[kResourceSlots];
};
