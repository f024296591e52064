// Platform services of the Win32 application layer: cursor primitives and button queries, keys,
// the menu-bar window, the folder browser and file dialogs, path resolution and the error box.
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>

#include "core/application/Modality.h"
#include "core/application/Platform.h"
#include "core/runtime/files/File.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/status/CorvixStatus.h"

CPlatform::CMessageBoxProc CPlatform::messageBoxProc = CPlatform::DefaultMessageBox;
CPlatform::CFileDialogProc CPlatform::fileDialogProc = CPlatform::DefaultFileDialog;

namespace {

// The process's current directory, put back when the scope ends: path resolution needs the
// module's folder as the current one, and the host's own relative paths need theirs.
class CCurrentDirectoryKeeper {
 public:
  CCurrentDirectoryKeeper() { kept = GetCurrentDirectoryA(sizeof saved, saved) - 1 < sizeof saved - 1; }
  CCurrentDirectoryKeeper(const CCurrentDirectoryKeeper&) = delete;
  CCurrentDirectoryKeeper& operator=(const CCurrentDirectoryKeeper&) = delete;
  ~CCurrentDirectoryKeeper() {
    if (kept) SetCurrentDirectoryA(saved);
  }

 private:
  char saved[MAX_PATH];
  bool kept;
};

// Moves a dialog to the centre of the screen, keeping its size and stacking order.
void CentreOnScreen(HWND window) {
  RECT frame;
  if (!GetWindowRect(window, &frame)) return;
  int x = (GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The open and save dialogs are the classic ones (a hook without the explorer flag): the hook
// receives the dialog window itself.
UINT_PTR CALLBACK CentringHook(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return 0;
  CentreOnScreen(dialog);
  return 1;
}

// The record of an open or save dialog over its own file buffer, which starts with the initial
// name (a longer name is cut). Both dialogs hide the read-only box, want an existing folder and
// are centred by the hook; flags adds what one of them wants besides.
struct CFileDialog {
  char file[CFileSp::kPathSize] = {};
  OPENFILENAMEA dialog = {};

  CFileDialog(HWND owner, const char* filter, const char* title, const char* initialName, DWORD flags) {
    std::snprintf(file, sizeof file, "%s", initialName ? initialName : "");
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.lpstrTitle = title ? title : "";
    dialog.Flags = flags | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK;
    dialog.lpfnHook = CentringHook;
  }
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;
};

// A common-dialog outcome: 24 when nothing was chosen, else the mapped dialog error.
long DialogCancelled() {
  DWORD error = CommDlgExtendedError();
  return error ? CorvixError_(CorvixWinError_(error)) : kErrCancelled;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Cursor primitives and buttons

// ShowCursor keeps a display counter; these drive it to exactly 0 (shown) or -1 (hidden).
void CPlatform::show_p() {
  int counter = ShowCursor(TRUE);
  while (counter < 0) counter = ShowCursor(TRUE);
  while (counter > 0) counter = ShowCursor(FALSE);
  sysCursorHidden = 0;
}

void CPlatform::hide_p() {
  int counter = ShowCursor(FALSE);
  while (counter < -1) counter = ShowCursor(TRUE);
  while (counter > -1) counter = ShowCursor(FALSE);
  sysCursorHidden = 1;
}

void CPlatform::setready_p() {
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  busyCursor = 0;
}

void CPlatform::setbusy_p() {
  SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  busyCursor = 1;
}

long CPlatform::heart_p() {
  CPlatformData data(CPlatformData::NoWindow(), 0, 0, 0, 0);
  long answer = Send(kEvPointer, data, 0);
  return answer ? answer : (long)data.Message0();
}

C2iVector CPlatform::PointerLoc() {
  POINT point = {0, 0};
  GetCursorPos(&point);
  return C2iVector(point.x, point.y);
}

void CPlatform::SetPointerLoc(const C2iVector& p, unsigned long) { SetCursorPos((int)p.x, (int)p.y); }

unsigned char CPlatform::ButtonDown() {
  if (!frontProcess) return 0;
  int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return (GetAsyncKeyState(button) & 0x8000) != 0;
}

unsigned char CPlatform::EitherButtonDown() {
  if (!frontProcess) return 0;
  return ((GetAsyncKeyState(VK_LBUTTON) | GetAsyncKeyState(VK_RBUTTON)) & 0x8000) != 0;
}

unsigned char CPlatform::EitherButtonStillDown() { return EitherButtonDown() && !ButtonDownsInQueue(); }

// Without beat the wait only polls the button; with it each test runs a heartbeat, which
// dispatches messages when dispatch is set. Every wait gives up when the application is not in
// the foreground (the button queries then answer false), so the host is never held in a loop
// that cannot end.
void CPlatform::WaitClick(unsigned char beat, unsigned char dispatch, unsigned char removeClick) {
  if (beat && dispatch) {
    eatNextClick = 1;
    while (eatNextClick && frontProcess) Heartbeat(1, 1, 0);
    eatNextClick = 0;
  } else {
    while (frontProcess && !ButtonDown())
      if (beat) Heartbeat(dispatch, 1, 0);
    while (frontProcess && ButtonDown())
      if (beat) Heartbeat(dispatch, 1, 0);
  }
  if (removeClick) {
    MSG message;
    PeekMessageA(&message, appWindow, 0x200, 0x209, PM_REMOVE);
  }
}

// ---------------------------------------------------------------------------------------------
// Keys and menu bar

unsigned char CPlatform::IsKeyDown(unsigned long virtualKey) {
  if (!frontProcess) return 0;
  if (virtualKey == VK_CAPITAL) return (GetKeyState(VK_CAPITAL) & 1) != 0;
  return (GetAsyncKeyState((int)virtualKey) & 0x8000) != 0;
}

CiRect CPlatform::MenuBarRect() {
  return CiRect(0, 0, (long)menuBarHeight + 2 * GetSystemMetrics(SM_CYBORDER), GetSystemMetrics(SM_CXSCREEN));
}

unsigned char CPlatform::HideMenuBar() {
  if (menuBarHidden) return 1;
  menuBarHidden = 1;
  MoveWindow(menuBarWindow, -5000, -5000, -5000, -5000, TRUE);
  return 1;
}

unsigned char CPlatform::ShowMenuBar() {
  if (!menuBarHidden) return 1;
  menuBarHidden = 0;
  int frameX = GetSystemMetrics(SM_CXDLGFRAME), frameY = GetSystemMetrics(SM_CYDLGFRAME);
  MoveWindow(menuBarWindow, -frameX, -frameY,
             frameX + GetSystemMetrics(SM_CXSCREEN) + 2 * GetSystemMetrics(SM_CXBORDER) + 1,
             (int)menuBarHeight + 2 * GetSystemMetrics(SM_CYBORDER), TRUE);
  return 1;
}

unsigned char CPlatform::Minimized() { return menuBarWindow && IsIconic(menuBarWindow); }

// ---------------------------------------------------------------------------------------------
// Error box

int CPlatform::DefaultMessageBox(const char* text, const char* caption, unsigned int style) {
  return MessageBoxA(nullptr, text, caption, style);
}

int CPlatform::ShowMessageBox(const char* text, const char* caption, unsigned int style) {
  return messageBoxProc(text, caption, style);
}

void CPlatform::NotifyError(const char* text) {
  COsModality modal;
  messageBoxProc(text ? text : "", name, MB_ICONSTOP | MB_TASKMODAL | MB_SETFOREGROUND);
}

// ---------------------------------------------------------------------------------------------
// Dialogs

int CALLBACK CPlatform::BrowseProc(HWND window, UINT message, LPARAM, LPARAM) {
  if (message != BFFM_INITIALIZED) return 0;
  CentreOnScreen(window);
  char current[MAX_PATH];
  if (GetCurrentDirectoryA(sizeof current, current))
    SendMessageA(window, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(current));
  return 0;
}

long CPlatform::GetDirectory(CFileSp& out, const char* title) {
  COsModality modal;
  // COM is ended only when this call began it (S_OK or S_FALSE); another apartment of the host's
  // thread is left alone.
  HRESULT com = CoInitialize(nullptr);
  bool endCom = com == S_OK || com == S_FALSE;
  long status = 0;
  IMalloc* allocator = nullptr;
  LPITEMIDLIST root = nullptr, chosen = nullptr;
  if (SHGetMalloc(&allocator) != S_OK || SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &root) != S_OK) {
    status = kErrUnexpectedStatus;
  } else {
    BROWSEINFOA browse = {};
    browse.hwndOwner = menuBarWindow;
    browse.pidlRoot = root;
    browse.lpszTitle = title ? title : "";
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    browse.lpfn = BrowseProc;
    chosen = SHBrowseForFolderA(&browse);
    char path[MAX_PATH + 2];
    if (!chosen) status = kErrCancelled;
    else if (!SHGetPathFromIDListA(chosen, path)) status = kErrInvalidParameter;
    else if (std::strlen(path) >= CFileSp::kMaxPathLength) status = kErrTooManyEntries;
    else {
      if (std::strlen(path) > 3) std::strcat(path, "\\");
      out.Set(path, 0, 0);
    }
  }
  if (allocator) {
    if (chosen) allocator->Free(chosen);
    if (root) allocator->Free(root);
    allocator->Release();
  }
  if (endCom) CoUninitialize();
  return status;
}

BOOL CPlatform::DefaultFileDialog(OPENFILENAMEA* record, unsigned char save) {
  return save ? GetSaveFileNameA(record) : GetOpenFileNameA(record);
}

CPlatform::CFileDialogProc CPlatform::SetFileDialogProc(CFileDialogProc proc) {
  CFileDialogProc previous = fileDialogProc;
  fileDialogProc = proc ? proc : DefaultFileDialog;
  return previous;
}

long CPlatform::GetFile(CFileSp& out, const char* filter, const char* title, const char* initialName) {
  COsModality modal;
  CFileDialog chooser(menuBarWindow, filter, title, initialName, OFN_FILEMUSTEXIST);
  if (!fileDialogProc(&chooser.dialog, 0)) return DialogCancelled();
  out.Set(chooser.file, 0, 0);
  return 0;
}

long CPlatform::PutFile(CFileSp& out, unsigned char& replacing, const char* filter, const char* title,
                        const char* initialName) {
  COsModality modal;
  replacing = 0;
  CFileDialog chooser(menuBarWindow, filter, title, initialName, OFN_OVERWRITEPROMPT);
  if (!fileDialogProc(&chooser.dialog, 1)) return DialogCancelled();
  HANDLE existing =
      CreateFileA(chooser.file, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    replacing = 1;
    CloseHandle(existing);
  }
  out.Set(chooser.file, 0, 0);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Paths

long CPlatform::ResolveApplRelative(char* const path, CFileSp& out) {
  if (!path) return kErrInvalidParameter;
  char converted[CFileSp::kPathSize];
  const char* relative;
  long status = CFileSp::PlatformForm(path, converted, sizeof converted, relative);
  if (status) return err_ = status;
  char module[MAX_PATH];
  DWORD length = GetModuleFileNameA(instance, module, sizeof module);
  if (length == 0 || length >= sizeof module) return kErrInvalidParameter;
  char* lastSeparator = std::strrchr(module, '\\');
  if (lastSeparator) lastSeparator[1] = 0;
  CCurrentDirectoryKeeper keeper;
  if (!SetCurrentDirectoryA(module)) return CorvixError_(CorvixWinError_());
  CFileSp resolved;
  status = resolved.Set(relative, 0, 0);
  if (status == 0) out = resolved;
  return status;
}

// Windows folder \ Vexacraft \ application name \ path; both folders are made when missing.
long CPlatform::ResolvePersRelative(char* const path, CFileSp& out) {
  if (!path) return kErrInvalidParameter;
  char converted[CFileSp::kPathSize];
  const char* relative;
  long status = CFileSp::PlatformForm(path, converted, sizeof converted, relative);
  if (status) return err_ = status;
  char folder[2 * MAX_PATH];
  UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
  if (length <= 1 || length >= MAX_PATH) return err_ = CorvixError_(CorvixWinError_());
  if (length + std::strlen(name) + std::strlen(persistency_) + std::strlen(relative) + 3 > CFileSp::kMaxPathLength)
    return err_ = kErrTooManyEntries;
  if (folder[length - 1] != '\\') std::strcat(folder, "\\");
  const char* parts[] = {persistency_, name};
  for (const char* part : parts) {
    std::strcat(folder, part);
    CFileSp directory;
    status = directory.Set(folder, 0, 0);
    if (!status) status = CFile(directory).CreateDirectoryA(nullptr);
    if (status && status != kErrDuplicated) return err_ = status;
    std::strcat(folder, "\\");
  }
  std::strcat(folder, relative);
  status = out.Set(folder, 0, 0);
  return status ? (err_ = status) : 0;
}
