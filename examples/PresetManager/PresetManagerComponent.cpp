/*
 * Stores the preset manager's settings from set-attribute messages: target name, preset folder,
 * effect, canvas and preview. 'bmod' opens a popup window built once per instance. The window
 * class is registered on first need and unregistered by a static guard when the module goes away.
 * The window's buttons reach SavePreset and LoadPreset through WindowProc, which finds the
 * instance in the window's user data. Both go through TransferPreset, which builds the file path
 * with PresetPath, moves the effect's state through zCPresetFile, and on success posts a report to
 * the canvas.
 */
#include "examples/PresetManager/PresetManagerComponent.h"

#include <algorithm>

#include "components/zCParmServer/zCParm.h"
#include "components/zPlatformUtils/PresetFile.h"
#include "core/application/Appl.h"
#include "core/runtime/status/CorvixStatus.h"
#include "examples/common/NewInstanceClassProc.h"
#include "filtershell/presets/zCPSPresets.h"
#include "filtershell/presets/zCPresetLoaders.h"
#include "uicore/messages/UIMsgSys.h"

const char zCPresetManagerComponent::kClassName[] = "zCPresetManager";
const char zCPresetManagerComponent::kWindowClass[] = "QelvPresetManager";
const char zCPresetManagerComponent::kExtension[] = ".qpf";

namespace {
zCComponent::zCRegistrar registrar(kPresetManagerClass, kPresetManagerClass, zCPresetManagerComponent::ClassProc);

// Finds the module holding this code from a function's address. The unchanged reference count
// means no FreeLibrary is owed.
HINSTANCE ModuleInstance() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ModuleInstance), &module);
  return module;
}

// Module-wide, shared by every instance; reset by UnregisterWindowClass.
bool windowClassRegistered = false;

bool RegisterWindowClass() {
  if (windowClassRegistered) return true;
  WNDCLASSA cls = {};
  // Messages sent during CreateWindowExA reach DefWindowProcA; Begin swaps in WindowProc only
  // after creation.
  cls.lpfnWndProc = DefWindowProcA;  // replaced per window below
  cls.hInstance = ModuleInstance();
  cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // Win32 takes a system colour index plus one as a class brush.
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = zCPresetManagerComponent::kWindowClass;
  windowClassRegistered = RegisterClassA(&cls) != 0;
  return windowClassRegistered;
}

std::string Text(const zCCompMsg& message) {
  const char* text = reinterpret_cast<const char*>(message.msgData);
  // Null data gives an empty string.
  return text ? text : "";
}

// The module's window class goes with the module.
struct SWindowClassGuard {
  // Runs when static objects are destroyed at module teardown.
  ~SWindowClassGuard() { zCPresetManagerComponent::UnregisterWindowClass(); }
} windowClassGuard;
}  // namespace

void zCPresetManagerComponent::UnregisterWindowClass() {
  if (windowClassRegistered) ::UnregisterClassA(kWindowClass, ModuleInstance());
  windowClassRegistered = false;
}

zCPresetManagerComponent::~zCPresetManagerComponent() {
  // Destroying the window delivers WM_NCDESTROY, which clears window through WindowProc.
  if (window) DestroyWindow(window);
}

long zCPresetManagerComponent::MessageProc(zCCompMsg& message) {
  // Only set-attribute messages of this class are handled; anything else answers 0.
  if (message.msgCode != kMsgSetAttribute || message.msgClass != kPresetManagerClass) return 0;
  switch (message.msgType) {
    case zCPSPresets::kAttrTarget:
      // A wrong data type answers kErrUnexpectedType and leaves the stored value unchanged.
      if (message.msgDataType != kTypeCString) return kErrUnexpectedType;
      target = Text(message);
      return 0;
    case zCPSPresets::kAttrFolder:
      if (message.msgDataType != kTypeCString) return kErrUnexpectedType;
      folder = Text(message);
      return 0;
    case zCPSPresets::kAttrComponent:
      if (message.msgDataType != zCPSPresets::kTypeComponent) return kErrUnexpectedType;
      // Not owned. TransferPreset refuses to work until this is set.
      effect = reinterpret_cast<zCComponent*>(message.msgData);
      return 0;
    case zCPSPresets::kAttrCanvas:
      if (message.msgDataType != zCPSPresets::kTypeCanvas) return kErrUnexpectedType;
      canvas = message.msgData;
      return 0;
    case zCPSPresets::kAttrPreview:
      if (message.msgDataType != kCImageDataType) return kErrUnexpectedType;
      preview = reinterpret_cast<CImage*>(message.msgData);
      return 0;
    case zCPSPresets::kAttrBegin:
      // Begin's status is passed back to the sender.
      return Begin();
    default:
      return 0;
  }
}

// A name must be a plain file name: no folders, nothing that leaves the preset folder.
long zCPresetManagerComponent::PresetPath(const std::string& name, std::string& path) const {
  // Rejects an empty name, ".", "..", and any name with a separator or wildcard. For example,
  // "a\b" and "c:x" fail before any path is built.
  if (name.empty() || name.find_first_of("\\/:*?\"<>|") != std::string::npos || name == "." || name == "..")
    return kErrInvalidParameter;
  CAppl* appl = CAppl::Appl();
  if (!appl) return kErrNotFound;
  std::string relative = folder;
  // Folder "Presets" and name "Warm" give "Presets\Warm.qpf"; an empty folder gives "Warm.qpf".
  if (!relative.empty() && relative.back() != '\\') relative += '\\';
  relative += name + kExtension;
  // The path must fit in the buffer together with its terminator.
  if (relative.size() >= CFileSp::kPathSize) return kErrInvalidParameter;
  char buffer[CFileSp::kPathSize];
  std::copy(relative.begin(), relative.end(), buffer);
  buffer[relative.size()] = 0;
  CFileSp fsp;
  // The relative path is resolved against the persistence folder, and its failure status is passed
  // back.
  long status = appl->ResolvePersRelative(buffer, fsp);
  if (status) return status;
  path = fsp.Path();
  return 0;
}

std::vector<std::string> zCPresetManagerComponent::PresetNames() const {
  std::vector<std::string> names;
  std::string any;
  // The probe name "x" yields a path inside the folder. The part up to and including its last
  // backslash, plus "*.qpf", becomes the search pattern.
  if (PresetPath("x", any) != 0) return names;
  std::string pattern = any.substr(0, any.find_last_of('\\') + 1) + "*" + kExtension;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string file = found.cFileName;
    // Strips the four-character extension; a file named only ".qpf" is skipped.
    if (file.size() > 4) names.push_back(file.substr(0, file.size() - 4));
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

long zCPresetManagerComponent::SavePreset(const std::string& name) { return TransferPreset(name, 0); }

long zCPresetManagerComponent::LoadPreset(const std::string& name) { return TransferPreset(name, 1); }

// The effect into or out of the preset file of name; a save makes the preset folder (and the
// persistence folder it lies in) on first use and replaces an older file.
long zCPresetManagerComponent::TransferPreset(const std::string& name, unsigned char load) {
  if (!effect) return kErrNotFound;
  std::string path;
  long status = PresetPath(name, path);
  if (status) return status;
  if (!load) {
    // Makes each parent folder in turn, starting at index 3 so a root such as "C:\" is not made.
    // For example, "C:\A\B\x.qpf" makes "C:\A", then "C:\A\B". Failures for folders that already
    // exist are ignored.
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
      CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    // Removes an older file so the save replaces it; a missing file is no error.
    DeleteFileA(path.c_str());
  }
  CFileSp fsp;
  status = fsp.Set(path.c_str(), 0, 0);
  if (status) return status;
  zCPresetFile file;
  zCDefCompLoader loader(effect);
  status = file.OpenPresetFile(fsp, !load, !load);
  if (status == 0) status = load ? file.LoadPreset(&loader, 0) : file.SavePreset(&loader, 0);
  // The file is closed whatever the open or transfer returned.
  file.CloseFile(0, 0);
  // Only a successful transfer is reported. Par0 is 1 after a load and 0 after a save.
  if (status == 0) ReportToCanvas(load);
  return status;
}

// Posted, not sent: the canvas takes the report from its own running loop, outside the window's
// message handling.
long zCPresetManagerComponent::ReportToCanvas(unsigned char applied) {
  zCUIMsgSys* system = zCUIMsgSys::MsgSys();
  // Without a message system or a target name, nothing is posted and the answer is 0.
  if (!system || target.empty()) return 0;
  zCUIMsg report(zCUIMsg::kSelected, kClassName, target.c_str(), target.c_str(), zCUIMsg::kToEveryCanvas);
  report.SetPar0(applied);
  return system->PostMsg(report);
}

// --- The window

long zCPresetManagerComponent::Begin() {
  // The window is built once. Later calls only refill the list and show it again.
  if (!window) {
    if (!RegisterWindowClass()) return kErrFailedCreation;
    // The window is owned by the active window only when a canvas has been given.
    HWND owner = canvas ? GetActiveWindow() : nullptr;
    window = CreateWindowExA(WS_EX_TOOLWINDOW, kWindowClass, "Presets", WS_POPUP | WS_CAPTION | WS_SYSMENU, 120, 120,
                             300, 260, owner, nullptr, ModuleInstance(), nullptr);
    if (!window) return kErrFailedCreation;
    // User data is set before the procedure swap, so WindowProc finds the instance from its first
    // message.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
    HINSTANCE instance = ModuleInstance();
    struct {
      const char* cls;
      const char* text;
      DWORD style;
      int x, y, w, h;
      EControl id;
    } controls[] = {
        {"EDIT", "", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 270, 22, kNameField},
        {"LISTBOX", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 10, 40, 270, 140, kPresetList},
        {"BUTTON", "Save", BS_PUSHBUTTON, 10, 190, 80, 26, kSave},
        {"BUTTON", "Load", BS_PUSHBUTTON, 105, 190, 80, 26, kLoad},
        {"BUTTON", "Close", BS_PUSHBUTTON, 200, 190, 80, 26, kClose},
    };
    // Each control's id goes in as its menu handle, which is how GetDlgItem finds it later.
    for (const auto& c : controls)
      CreateWindowExA(0, c.cls, c.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | c.style, c.x, c.y, c.w, c.h, window,
                      reinterpret_cast<HMENU>((INT_PTR)c.id), instance, nullptr);
  }
  // Refilled on every Begin, so presets saved elsewhere show up.
  FillList();
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  return 0;
}

void zCPresetManagerComponent::FillList() {
  HWND list = GetDlgItem(window, kPresetList);
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& name : PresetNames()) ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

std::string zCPresetManagerComponent::TypedOrSelectedName() const {
  char text[MAX_PATH] = {0};
  HWND list = GetDlgItem(window, kPresetList);
  LRESULT selected = ::SendMessageA(list, LB_GETCURSEL, 0, 0);
  // The selected entry is used only when it fits in text with its terminator; otherwise the typed
  // name is used.
  if (selected != LB_ERR && ::SendMessageA(list, LB_GETTEXTLEN, (WPARAM)selected, 0) < (LRESULT)sizeof text) {
    ::SendMessageA(list, LB_GETTEXT, (WPARAM)selected, reinterpret_cast<LPARAM>(text));
    return text;
  }
  GetDlgItemTextA(window, kNameField, text, sizeof text);
  return text;
}

LRESULT CALLBACK zCPresetManagerComponent::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  zCPresetManagerComponent* self =
      reinterpret_cast<zCPresetManagerComponent*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // Before user data is set, self is null and everything goes to DefWindowProcA.
  if (self && message == WM_COMMAND) {
    char name[MAX_PATH] = {0};
    switch (LOWORD(wParam)) {
      case kSave:
        GetDlgItemTextA(window, kNameField, name, sizeof name);
        // Save uses only the typed name. The list is refreshed after a success so the new file
        // appears.
        if (self->SavePreset(name) == 0) self->FillList();
        return 0;
      case kLoad:
        self->LoadPreset(self->TypedOrSelectedName());
        return 0;
      case kClose:
        // Close and WM_CLOSE only hide the window, so the next Begin reuses it with its controls.
        ShowWindow(window, SW_HIDE);
        return 0;
      default:
        break;
    }
  }
  if (self && message == WM_CLOSE) {
    ShowWindow(window, SW_HIDE);
    return 0;
  }
  // WM_NCDESTROY is the window's last message. Clearing window lets Begin build a new one and
  // keeps the destructor from destroying it twice.
  if (self && message == WM_NCDESTROY) self->window = nullptr;
  return DefWindowProcA(window, message, wParam, lParam);
}

long zCPresetManagerComponent::ClassProc(const zCCompMsg& message, char*& result) {
  return NewInstanceClassProc<zCPresetManagerComponent>(message, result, kPresetManagerClass, kClassName);
}

// Writes the manager's class into both outputs and returns the class pointer.
extern "C" __declspec(dllexport) long* GETTYPEPROC(long* cls, long* type) {
  *cls = kPresetManagerClass;
  *type = kPresetManagerClass;
  return cls;
}
