/*
 * Gathers facts about the operating system, processor and screen into static members once, when
 * this module's static objects are built, and keeps a six-slot list of modules that the resource
 * lookups search. Initialize decodes the packed version word through OSTypeOf and picks the
 * allocation method from the system type. AddResReference and RemoveResReference fill and clear
 * slots, with zero meaning empty. FindInModules walks the slots from the highest down and backs
 * GetResource, GetResourceSize and GetDDBResource, while the cursor lookups walk the slots the
 * same way themselves.
 */
#include "core/application/WindowsEnv.h"

#include <vfw.h>

#include "core/runtime/status/CorvixSys.h"

unsigned long CWindowsEnv::envOSVersion = 0;
unsigned short CWindowsEnv::envOSMajorVersion = 0;
unsigned short CWindowsEnv::envOSMinorVersion = 0;
CWindowsEnv::EOSType CWindowsEnv::envOSType = CWindowsEnv::kOSUnknown;
CWindowsEnv::EAllocMethod CWindowsEnv::envAllocMethod = CWindowsEnv::kAllocLegacy;
unsigned short CWindowsEnv::envNumberProcessors = 0;
unsigned long CWindowsEnv::envProcessorType = 0;
// Stays 24 when Initialize cannot get a screen device context.
unsigned long CWindowsEnv::envOSScreenDepth = 24;
void* CWindowsEnv::envOSDrawDibHandle = nullptr;
// Zero-initialised, so every slot starts empty.
intptr_t CWindowsEnv::resrefs[CWindowsEnv::kResourceSlots] = {};

namespace {

// The core library's own module joins the list while it is loaded, so that resources are also
// looked up in it.
void ListLibraryModule(intptr_t module, unsigned char attach) {
  // A non-zero attach registers the module and zero removes it.
  if (attach)
    CWindowsEnv::AddResReference(module);
  else
    CWindowsEnv::RemoveResReference(module);
}

// Screens of 8 bits or fewer would draw through a DrawDib handle; the facts are read once.
struct WindowsEnvLoader {
  WindowsEnvLoader() {
    // Initialize runs before the module procedure is installed, so the facts are already set when
    // the list first changes.
    CWindowsEnv::Initialize();
    CorvixSetModuleProc_(ListLibraryModule);
  }
} windowsEnvLoader;

}  // namespace

void CWindowsEnv::Initialize() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  envOSVersion = GetVersion();
#pragma GCC diagnostic pop
  // The low byte of the version word is the major version and the next byte the minor one.
  envOSMajorVersion = (unsigned short)(envOSVersion & 0xFF);
  envOSMinorVersion = (unsigned short)((envOSVersion >> 8) & 0xFF);
  envOSType = OSTypeOf(envOSVersion);
  // Only Windows 32s keeps the legacy method, because OSTypeOf never answers kOSUnknown.
  envAllocMethod = (envOSType == kOSWindowsNT || envOSType == kOSWindows95) ? kAllocStandard : kAllocLegacy;

  SYSTEM_INFO info;
  GetSystemInfo(&info);
  envNumberProcessors = (unsigned short)info.dwNumberOfProcessors;
  envProcessorType = info.dwProcessorType;

  envOSScreenDepth = 24;
  if (HDC screen = GetDC(nullptr)) {
    envOSScreenDepth = (unsigned long)GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
  }
  // A DrawDib handle is opened only at exactly 8 bits per pixel, and otherwise the handle stays
  // null.
  envOSDrawDibHandle = envOSScreenDepth == 8 ? DrawDibOpen() : nullptr;
}

CWindowsEnv::EOSType CWindowsEnv::OSTypeOf(unsigned long version) {
  const bool highBit = (version & 0x80000000ul) != 0;
  const unsigned long major = version & 0xFF;
  // A clear high bit means NT; with it set, a major version below 4 means Win32s. For example,
  // 0x80000003 gives Windows 32s and 0x80000004 gives Windows 95.
  return !highBit ? kOSWindowsNT : (major < 4 ? kOSWindows32s : kOSWindows95);
}

const char* CWindowsEnv::OSDescription() { return OSDescriptionOf(envOSType); }

const char* CWindowsEnv::OSDescriptionOf(EOSType type) {
  switch (type) {
    case kOSWindowsNT:
      return "Windows NT";
    case kOSWindows32s:
      return "Windows 32s";
    case kOSWindows95:
      return "Windows 95";
    default:
      return "Unknown System";
  }
}

unsigned long CWindowsEnv::PhysicalMemory() {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  // The answer is 0 when the query fails.
  if (!GlobalMemoryStatusEx(&status)) return 0;
  // Totals above 4 GiB are clamped to 0xFFFFFFFF so that they fit an unsigned long.
  return status.ullTotalPhys > 0xFFFFFFFFull ? 0xFFFFFFFFul : (unsigned long)status.ullTotalPhys;
}

const char* CWindowsEnv::ProcessorDescription() { return ProcessorDescriptionOf(envProcessorType); }

const char* CWindowsEnv::ProcessorDescriptionOf(unsigned long processorType) {
  switch (processorType) {
    case 386:
      return "Intel i386";
    case 486:
      return "Intel i486";
    case 586:
      return "Intel Pentium";
    case 4000:
      return "MIPS R4000";
    case 21064:
      return "DEC Alpha 21064";
    default:
      return "Unknown Processor";
  }
}

unsigned char CWindowsEnv::UseExplorerOpenFile() {
  // Answers 0 only on NT with a major version below 4.
  return !(envOSType == kOSWindowsNT && envOSMajorVersion < 4);
}

int CWindowsEnv::AddResReference(intptr_t module) {
  // When the last slot is taken the list counts as full, even if earlier slots were cleared.
  if (resrefs[kResourceSlots - 1]) return 0;
  for (int slot = 0; slot < kResourceSlots; ++slot) {
    if (!resrefs[slot]) {
      resrefs[slot] = module;
      return 1;
    }
    // A module already held in a slot before the first empty one is refused with 0.
    if (resrefs[slot] == module) return 0;
  }
  return 0;
}

int CWindowsEnv::RemoveResReference(intptr_t module) {
  // Clears the highest slot holding the module and leaves a hole without moving the other slots.
  for (int slot = kResourceSlots - 1; slot >= 0; --slot) {
    if (resrefs[slot] == module) {
      resrefs[slot] = 0;
      return 1;
    }
  }
  return 0;
}

HRSRC CWindowsEnv::FindInModules(const char* type, long id, HMODULE& module) {
  for (int slot = kResourceSlots - 1; slot >= 0; --slot) {
    if (!resrefs[slot]) continue;
    // The out parameter is set before each try, so on success it names the module that held the
    // resource.
    module = reinterpret_cast<HMODULE>(resrefs[slot]);
    // The id is cut to 16 bits for the integer resource name.
    if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA((WORD)id), type)) return found;
  }
  module = nullptr;
  return nullptr;
}

void* CWindowsEnv::GetResource(const char* type, long id) {
  HMODULE module;
  HRSRC found = FindInModules(type, id, module);
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  // The answer points into the loaded resource data, or is null when loading fails.
  return loaded ? LockResource(loaded) : nullptr;
}

unsigned long CWindowsEnv::GetResourceSize(const char* type, long id) {
  HMODULE module;
  HRSRC found = FindInModules(type, id, module);
  return found ? SizeofResource(module, found) : 0;
}

BITMAPINFOHEADER* CWindowsEnv::GetDIBResource(long id) {
  return static_cast<BITMAPINFOHEADER*>(GetResource(MAKEINTRESOURCEA(2), id));  // RT_BITMAP
}

HBITMAP CWindowsEnv::GetDDBResource(long id) {
  HMODULE module;
  if (!FindInModules(MAKEINTRESOURCEA(2), id, module)) return nullptr;
  return LoadBitmapA(module, MAKEINTRESOURCEA((WORD)id));
}

unsigned long CWindowsEnv::GetDIBRowBytes(const BITMAPINFOHEADER& header) {
  // Rows are padded to whole 32-bit words. For example, 24 bits with a width of 10 gives
  // (240+31)/32 = 8 words, which is 32 bytes.
  return ((header.biBitCount * header.biWidth + 31) / 32) * 4;
}

HCURSOR CWindowsEnv::GetCursorResource(long id) {
  for (int slot = kResourceSlots - 1; slot >= 0; --slot) {
    if (!resrefs[slot]) continue;
    if (HCURSOR cursor = LoadCursorA(reinterpret_cast<HMODULE>(resrefs[slot]), MAKEINTRESOURCEA((WORD)id)))
      return cursor;
  }
  return nullptr;
}

HCURSOR CWindowsEnv::GetCursorResource(const char* name) {
  for (int slot = kResourceSlots - 1; slot >= 0; --slot) {
    if (!resrefs[slot]) continue;
    if (HCURSOR cursor = LoadCursorA(reinterpret_cast<HMODULE>(resrefs[slot]), name)) return cursor;
  }
  return nullptr;
}
