/*
 * Turns a plain module name into a full path under an application-relative folder, loads each path
 * once, and keeps a record of every module whose library loaded and whose class accepted the start
 * and post-start messages. A failed load frees the library, ends a class that had started, and
 * drops the record. Unloading ends all modules newest first, then frees their libraries newest
 * first. MessageProc lets a get-attribute message to the loader class load a module by name from
 * ComponentPDPath.
 */
#include "hostplugin/QelvHub/zCCompLoader.h"

#include <cstdio>
#include <cstring>

#include "core/application/Appl.h"
#include "core/application/Platform.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {
const char kModuleExtension[] = ".zcm";

// A module name names a file in the folder, never a path elsewhere.
bool IsPlainName(const char* name) {
  // A null or empty name is refused, so the path cannot fall back to the folder itself.
  if (!name || !*name) return false;
  // Any separator or drive colon is refused, so "sub/QelvTint" and "C:QelvTint" fail here; the
  // ".." check below also refuses names like "a..b".
  if (std::strpbrk(name, "\\/:")) return false;
  return std::strstr(name, "..") == nullptr;
}

// The system's text for the failure, in a box without owner that names the module's path.
void ShowLoadFailure(const char* path) {
  char text[512];
  // Read first, before any other call can replace the code that LoadLibraryExA left.
  DWORD code = GetLastError();
  if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr))
    std::snprintf(text, sizeof text, "The module could not be loaded (error %lu).", (unsigned long)code);
  CPlatform::ShowMessageBox(text, path, MB_OK | MB_ICONERROR);
}

zCComponent::zCRegistrar registrar(kCompLoaderClass, kCompLoaderClass, zCCompLoader::CompLoaderClassProc);
}  // namespace

zCCompLoader::~zCCompLoader() { zCompLoaderUnloadAll(); }

long zCCompLoader::MessageProc(zCCompMsg& message) {
  // Any other message, or data of another type or null, loads nothing and returns 0.
  if (message.msgCode != kMsgGetAttribute || message.msgClass != kCompLoaderClass) return 0;
  if (message.msgDataType != kTypeCString || !message.msgData) return 0;
  const char* name = reinterpret_cast<const char*>(message.msgData);
  zEClass cls = 0;
  long type = 0;
  return zCompLoaderLoadPlugin(ComponentPDPath(), name, cls, type);
}

zCCompLoader::zPlugin* zCCompLoader::Find(const char* path) {
  for (unsigned long i = 0; i < plugins.Count(); ++i)
    if (_stricmp(plugins[i]->file.path, path) == 0) return plugins[i];
  return nullptr;
}

void zCCompLoader::Drop(zPlugin* plugin) {
  // Searched from the newest record; the plugin is deleted even when it is not in the list.
  for (unsigned long i = plugins.Count(); i-- > 0;) {
    if (plugins[i] != plugin) continue;
    plugins.RemoveAt(i, 0);
    break;
  }
  delete plugin;
}

long zCCompLoader::zCompLoaderLoadPlugin(const char* folder, const char* name, zEClass& cls, long& type) {
  // An empty folder is allowed and resolves to the application's folder; only null is refused.
  if (!IsPlainName(name) || !folder) return kErrInvalidParameter;
  CAppl* appl = CAppl::Appl();
  if (!appl) return kErrNotFound;
  CFileSp fsp;
  long status = appl->ResolveApplRelative(const_cast<char*>(folder), fsp);
  if (status) return status;
  // Resolution can fail through the spec's own result as well as the returned status.
  if (fsp.Result()) return fsp.Result();
  char path[CFileSp::kPathSize];
  size_t length = std::strlen(fsp.Path());
  // A separator is added only when missing: "C:\app\" and "QelvTint" give "C:\app\QelvTint.zcm".
  const char* separator = length && fsp.Path()[length - 1] == '\\' ? "" : "\\";
  int written = std::snprintf(path, sizeof path, "%s%s%s%s", fsp.Path(), separator, name, kModuleExtension);
  // A truncated path is refused instead of loading a different file.
  if (written < 0 || (size_t)written >= sizeof path) return kErrTooManyEntries;

  // The same file twice is loaded once.
  if (zPlugin* loaded = Find(path)) {
    cls = loaded->cls;
    type = loaded->type;
    return kErrNone;
  }
  zPlugin* plugin = new zPlugin;
  if (!plugin) return kErrOutOfMemory;
  plugin->valid = 1;
  std::memcpy(plugin->file.path, path, (size_t)written + 1);
  // The record is added before loading and removed again by Drop on failure.
  if (!plugins.Append(plugin)) {
    delete plugin;
    return kErrOutOfMemory;
  }
  status = plugin->zPluginLoad();
  if (status) {
    // zPluginLoad leaves the library loaded on later failures (no type procedure, refused start),
    // so it is freed here.
    if (plugin->library) FreeLibrary(plugin->library);
    plugin->library = nullptr;
    Drop(plugin);
    return status;
  }
  cls = plugin->cls;
  type = plugin->type;
  return kErrNone;
}

// The module is loaded by its full path. The libraries that it needs are searched in its own
// folder, then in the program's folder and the system's, without touching the process's working
// folder (which other threads and the host share).
long zCCompLoader::zPlugin::zPluginLoad() {
  library = LoadLibraryExA(file.path, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (!library) {
    ShowLoadFailure(file.path);
    return kErrFailedCreation;
  }
  zCGetTypeProc getType = reinterpret_cast<zCGetTypeProc>(reinterpret_cast<void*>(GetProcAddress(library, "GETTYPEPROC")));
  // No box here: only a library that does not load is shown.
  if (!getType) return kErrFailedCreation;
  getType(&cls, &type);
  char* scratch = nullptr;
  long status = SendMessageToTarget(zCCompMsg(kMsgInit, cls, type), scratch);
  if (status) return status;
  status = SendMessageA(zCCompMsg(kMsgPostInit, cls, type), scratch);
  // A class that started is ended before its module goes.
  if (status) SendMessageToTarget(zCCompMsg(kMsgTerm, cls, type), scratch);
  return status;
}

long zCCompLoader::zCompLoaderUnloadAll() {
  char* scratch = nullptr;
  // First pass ends every module before any library is freed.
  for (unsigned long i = plugins.Count(); i-- > 0;) {
    zPlugin* plugin = plugins[i];
    if (!plugin->library) continue;
    SendMessageA(zCCompMsg(kMsgPreTerm, plugin->cls, plugin->type), scratch);
    SendMessageToTarget(zCCompMsg(kMsgTerm, plugin->cls, plugin->type), scratch);
  }
  for (unsigned long i = plugins.Count(); i-- > 0;) {
    zPlugin* plugin = plugins[i];
    if (plugin->library) FreeLibrary(plugin->library);
    delete plugin;
  }
  plugins.RemoveAll();
  return kErrNone;
}

long zCCompLoader::CompLoaderClassProc(const zCCompMsg& message, char*& result) {
  static zTOneInstance<zCCompLoader> one;
  return one.ClassProc(message, result, kCompLoaderClass, "zCCompLoader");
}
