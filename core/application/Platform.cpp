// The Win32 application layer: its class and windows, the message pump and the dispatcher.
// Pointer primitives, keys, the menu bar, dialogs and paths: PlatformServices.cpp.
#include "core/application/Platform.h"

#include <vfw.h>

#include "core/application/IntlSupport.h"
#include "core/application/WindowsEnv.h"
#include "core/runtime/status/CorvixStatus.h"

#include "core/application/canvas/Canvas.h"
#include "core/application/canvas/TeCanvas.h"

const char CPlatform::classname[] = "corvix dispatcher [win32]";

namespace {

// Both the position and the size of the new windows, so neither is seen until ShowMenuBar moves
// the menu bar onto the screen.
const int kOffScreen = -5000;

// The character of a consumed key is dropped: one mark for the whole process.
struct SSwallowMark {
  // KeyPath sets it after a consumed key; TranslateMessage gives the character message the same
  // lParam as its key message, which is what is matched.
  unsigned char set;
  LPARAM lParam;
} swallow = {0, 0};

// On an 8-bit screen the DrawDib palette is realised into the window; a change repaints it.
void RealizeDrawDibPalette(HWND window) {
  HDRAWDIB drawDib = static_cast<HDRAWDIB>(CWindowsEnv::OSDrawDibHandle());
  // DrawDibRealize answers how many palette entries changed; only a positive count repaints the
  // window.
  if (CWindowsEnv::OSScreenDepth() != 8 || !drawDib) return;
  HDC context = GetDC(window);
  if (!context) return;
  if (DrawDibRealize(drawDib, context, FALSE) > 0) InvalidateRect(window, nullptr, TRUE);
  ReleaseDC(window, context);
}

unsigned char RegisterCanvasClasses() {
  // A failure of the second class unregisters the first, so neither stays registered;
  // CTeCanvas::Initialize runs only once both are.
  if (!CCanvas::Register()) return 0;
  if (!CTeCanvas::Register()) {
    CCanvas::Unregister();
    return 0;
  }
  CTeCanvas::Initialize();
  return 1;
}

void UnregisterCanvasClasses() {
  CTeCanvas::Terminate();
  CTeCanvas::Unregister();
  CCanvas::Unregister();
}

}  // namespace

CPlatform::CPlatform(const CPlatformParms& parms) : CPlatform(parms, 1) {}

CPlatform::CPlatform(const CPlatformParms& parms, unsigned char initialize) : CAppl(parms) {
  instance = parms.Instance();
  // A module left in the list by an earlier run in this process is replaced, not refused.
  intptr_t module = reinterpret_cast<intptr_t>(instance);
  // A failing add is retried once after a removal; only a second failure is fatal.
  if (!CWindowsEnv::AddResReference(module)) {
    CWindowsEnv::RemoveResReference(module);
    if (!CWindowsEnv::AddResReference(module)) Fatality_(__FILE__, __LINE__, "CPlatform: resource reference");
  }
  resReferenced = 1;
  if (initialize && !Initialize(parms)) Fatality_(__FILE__, __LINE__, "CPlatform: initialization failed");
}

CPlatform::CPlatform(const CPlatform& other) : CAppl(other) { CORVIX_ILLEGAL_COPY(CPlatform); }

CPlatform& CPlatform::operator=(const CPlatform&) { CORVIX_ILLEGAL_ASSIGN(CPlatform); }

CPlatform::~CPlatform() {
  Terminate();
  if (resReferenced) CWindowsEnv::RemoveResReference(reinterpret_cast<intptr_t>(instance));
}

// interceptAlt and frontProcess start at 1 here, unlike their member initialisers: a new
// application assumes it is in front and catches Alt.
void CPlatform::ClearFields() {
  appWindow = nullptr;
  menuBarWindow = nullptr;
  eatNextClick = 0;
  switchingTask = 0;
  sysCursorHidden = 0;
  busyCursor = 0;
  interceptAlt = 1;
  frontProcess = 1;
}

unsigned char CPlatform::Initialize(const CApplParms& applParms) {
  const CPlatformParms& parms = static_cast<const CPlatformParms&>(applParms);
  reset_p();
  instance = parms.Instance();
  owner = parms.Owner();
  ClearFields();
  menu = parms.InstallMenu() ? CreateMenu() : nullptr;
  menuBarHidden = 1;
  // Caption height plus menu height only when a menu was made: with a caption of 23 and a menu of
  // 20 pixels the height is 43, and without a menu it is 23.
  menuBarHeight = (unsigned long)GetSystemMetrics(SM_CYCAPTION) + (menu ? (unsigned long)GetSystemMetrics(SM_CYMENU) : 0);
  if (!RegisterDispatcherClass(parms.IconId())) return 0;
  // Each failure undoes the earlier steps in reverse and initialized stays 0, so Terminate later
  // skips the teardown.
  if (!CreateAppWindows(menu != nullptr)) {
    UnregisterClassA(classname, instance);
    return 0;
  }
  if (!RegisterCanvasClasses()) {
    DestroyAppWindows();
    UnregisterClassA(classname, instance);
    return 0;
  }
  initialized = 1;
  return 1;
}

// A class left registered by an earlier run in this process is replaced by this one.
unsigned char CPlatform::RegisterDispatcherClass(long iconId) {
  WNDCLASSA windowClass = {};
  windowClass.style = CS_BYTEALIGNCLIENT;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = iconId ? LoadIconA(instance, MAKEINTRESOURCEA(iconId)) : nullptr;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = classname;
  if (RegisterClassA(&windowClass)) return 1;
  // Any error other than an existing class answers 0 without retrying.
  if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return 0;
  UnregisterClassA(classname, instance);
  return RegisterClassA(&windowClass) != 0;
}

unsigned char CPlatform::CreateAppWindows(unsigned char withMenu) {
  // Without an owner this is a popup tool window, kept off the taskbar; the menu-bar window below,
  // with WS_EX_APPWINDOW, is the one shown there.
  DWORD exStyle = owner ? 0 : WS_EX_TOOLWINDOW;
  DWORD style = owner ? WS_VISIBLE : (WS_POPUP | WS_VISIBLE);
  // The window procedure sets appWindow on the first window's WM_NCCREATE.
  HWND window = CreateWindowExA(exStyle, classname, "", style, kOffScreen, kOffScreen, kOffScreen, kOffScreen, owner,
                                nullptr, instance, this);
  if (!window) return 0;
  // The window procedure already set this during creation, so the creation messages reached
  // AppDispatcher; this repeats it.
  appWindow = window;
  SetWindowTextA(appWindow, name);

  exStyle = owner ? 0 : WS_EX_APPWINDOW;
  style = owner ? WS_VISIBLE : (WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  menuBarWindow = CreateWindowExA(exStyle, classname, "", style, kOffScreen, kOffScreen, kOffScreen, kOffScreen,
                                  appWindow, withMenu ? menu : nullptr, instance, this);
  if (!menuBarWindow) {
    DestroyWindow(appWindow);
    appWindow = nullptr;
    return 0;
  }
  SetWindowTextA(menuBarWindow, name);
  GreySystemMenu();
  return 1;
}

void CPlatform::DestroyAppWindows() {
  if (menuBarWindow) DestroyWindow(menuBarWindow);
  if (appWindow) DestroyWindow(appWindow);
  menuBarWindow = nullptr;
  appWindow = nullptr;
}

void CPlatform::GreySystemMenu() {
  HMENU system = GetSystemMenu(menuBarWindow, FALSE);
  if (!system) return;
  EnableMenuItem(system, SC_MOVE, MF_BYCOMMAND | MF_GRAYED);
  EnableMenuItem(system, SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
  EnableMenuItem(system, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
}

// The windows go first: destroying them may still switch the priority class.
unsigned char CPlatform::Terminate() {
  if (initialized) {
    DestroyAppWindows();
    UnregisterCanvasClasses();
    UnregisterClassA(classname, instance);
    initialized = 0;
  }
  RestorePriorityClass();
  return 1;
}

void CPlatform::RestorePriorityClass() {
  if (savedPriorityClass) SetPriorityClass(GetCurrentProcess(), savedPriorityClass);
  savedPriorityClass = 0;
}

// A WM_QUIT that the pump took belongs to the host's own loop: it is posted again here.
void CPlatform::Run() {
  // The re-post happens after CAppl::Run returns, so the host's loop, not this one, sees the quit.
  CAppl::Run();
  if (quitTaken) {
    quitTaken = 0;
    PostQuitMessage((int)quitCode);
  }
}

const char* CPlatform::Platform() const { return CWindowsEnv::OSDescription(); }

// ---------------------------------------------------------------------------------------------
// Window procedure, pump and dispatcher

LRESULT CALLBACK CPlatform::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The CPlatform pointer lives in the window's user data from WM_NCCREATE on; messages that come
  // before it go straight to DefWindowProcA.
  CPlatform* platform = reinterpret_cast<CPlatform*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (platform) {
    CPlatformData data(window, message, wParam, lParam, 0);
    if (platform->Dispatcher(data)) return data.Result();
    return DefWindowProcA(data.Window(), data.Message(), data.WParam(), data.LParam());
  }
  if (message == WM_NCCREATE) {
    const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    CPlatform* owner = static_cast<CPlatform*>(reinterpret_cast<CAppl*>(create->lpCreateParams));
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    // Only the first window made while appWindow is null becomes the application window.
    if (owner && !owner->AppWindow()) owner->SetAppWindow(window);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void CPlatform::Dispatch() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Only a thread quit (no window) is recorded; it is still dispatched, and Run posts it again.
    if (message.message == WM_QUIT && !message.hwnd) {
      quitTaken = 1;
      quitCode = message.wParam;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
    PointerHeart(1);
    ProcessASQ();
  }
}

unsigned char CPlatform::LastOffer(CPlatformData& data) { return Send(kEvCommand, data, 0x2000001) != 0; }

unsigned char CPlatform::Dispatcher(CPlatformData& data) {
  // The raw OCF offer comes first, then the two application windows' own dispatchers, then the
  // shared cases; LastOffer gets whatever none of them consumed.
  if (SendOS(data)) return 1;
  if (data.Window() == appWindow && AppDispatcher(data)) return 1;
  if (data.Window() == menuBarWindow && MenuBarDispatcher(data)) return 1;
  switch (data.Message()) {
    case WM_ACTIVATE:
      return 1;
    case WM_PAINT:
      if (DispatchUpdate(data)) return 1;
      break;
    case WM_ACTIVATEAPP:
      // The host's class is kept and put back when the application ends.
      if (!savedPriorityClass) savedPriorityClass = GetPriorityClass(GetCurrentProcess());
      // Normal class while active, idle while inactive, so a background application runs only when
      // the system is otherwise idle.
      SetPriorityClass(GetCurrentProcess(), data.WParam() ? NORMAL_PRIORITY_CLASS : IDLE_PRIORITY_CLASS);
      if (DispatchSuspendResume(data)) return 1;
      break;
    case WM_SETCURSOR:
      // Consumed with TRUE over the client area, so the default procedure does not set the class
      // arrow over the application's own cursor.
      if (LOWORD(data.LParam()) == HTCLIENT) {
        data.SetResult(1);
        return 1;
      }
      break;
    case WM_MOUSEACTIVATE:
      if (HandleMouseActivate(&data)) return 1;
      break;
    case WM_NCACTIVATE:
      if (DispatchWindowsMessage(data)) return 1;
      // The TRUE result only counts when LastOffer consumes the message; otherwise DefWindowProcA
      // runs and its own answer is returned.
      data.SetResult(1);
      break;
    case WM_GETDLGCODE:
      if (HandleGetDlgCode(&data)) return 1;
      break;
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR:
      // Key messages never reach the LastOffer below; KeyPath offers them itself.
      return KeyPath(data) != 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (DispatchButtonDown(data)) return 1;
      break;
    case WM_CUT:
      if (HandleCut(&data)) return 1;
      break;
    case WM_COPY:
      if (HandleCopy(&data)) return 1;
      break;
    case WM_PASTE:
      if (HandlePaste(&data)) return 1;
      break;
    case WM_CLEAR:
      if (HandleClear(&data)) return 1;
      break;
    case WM_UNDO:
      if (HandleUndo(&data)) return 1;
      break;
    case WM_QUERYNEWPALETTE:
      RealizeDrawDibPalette(data.Window());
      break;
    case WM_USER + 1:
      if (HandleWinSock(&data)) return 1;
      break;
    default:
      if (DispatchWindowsMessage(data)) return 1;
  }
  return LastOffer(data);
}

long CPlatform::KeyPath(CPlatformData& data) {
  // A worked case: a WM_KEYDOWN with lParam L is consumed while RemoveWmChar is still 1, so the
  // mark holds L; the WM_CHAR that TranslateMessage makes from it carries L and is dropped here as
  // consumed. Any other key message reaching here clears the mark.
  if (swallow.set && swallow.lParam == data.LParam() && data.IsCharMsg()) return 1;
  swallow.set = 0;
  // If a receiver clears this flag, no mark is set and the character message is dispatched as
  // usual.
  data.SetRemoveWmChar(1);
  if (DispatchKeyDown(data)) {
    if (data.RemoveWmChar() && data.IsKeyMsg()) {
      swallow.set = 1;
      swallow.lParam = data.LParam();
    }
    return 1;
  }
  // A lone Alt press is consumed while interceptAlt is set, so the default procedure never enters
  // menu mode for it.
  if (interceptAlt && data.Message() == WM_SYSKEYDOWN && data.KeyCode() == VK_MENU) return 1;
  data.SetResult(1);
  return LastOffer(data);
}

long CPlatform::DispatchButtonDown(CPlatformData& data) {
  // No button event is sent during the operating system's modality or for the click WaitClick
  // eats; the message still goes on to LastOffer.
  if (OsModality()) return 0;
  if (eatNextClick) {
    eatNextClick = 0;
    return 0;
  }
  // The short casts keep negative client coordinates: a high word of 0xFFF6 gives -10.
  POINT point = {(short)LOWORD(data.LParam()), (short)HIWORD(data.LParam())};
  ClientToScreen(data.Window(), &point);
  data.SetPointerLoc(C2iVector(point.x, point.y));
  return Send(kEvButtonDown, data, 0);
}

long CPlatform::DispatchKeyDown(CPlatformData& data) {
  if (OsModality()) return 0;
  // Both message slots get wParam: the virtual key for key messages, the character code for
  // character messages.
  data.SetMessage0(data.WParam());
  data.SetMessage1(data.WParam());
  long answer = Send(kEvKey, data, 0);
  return answer ? answer : DefaultKeyProcessing(data);
}

long CPlatform::DispatchUpdate(CPlatformData& data) { return Send(kEvUpdate, data, 0); }

long CPlatform::DispatchSuspendResume(CPlatformData& data) {
  unsigned char active = data.WParam() != 0;
  if (active == frontProcess) return 1;
  switchingTask = 1;
  // frontProcess stays 1 while the event goes out, so button and key queries still answer during
  // the handlers; on deactivation suspend is sent first, then frontProcess becomes 0.
  frontProcess = 1;
  if (active) SendBackwards(kEvResume, data, 0);
  else Send(kEvSuspend, data, 0);
  frontProcess = active;
  switchingTask = 0;
  return 1;
}

long CPlatform::DispatchWindowsMessage(CPlatformData& data) {
  return Send(kEvWindowsMessage + (long)data.Message(), data, 0);
}

// Close is treated as quit: Stop is called and the message is consumed, so DefWindowProcA never
// destroys the window.
long CPlatform::HandleClose(CPlatformData* data) { return HandleQuit(data); }

long CPlatform::HandleQuit(CPlatformData*) {
  Stop();
  return 1;
}

long CPlatform::HandleMouseActivate(CPlatformData* data) {
  // From the background the click brings the menu-bar window forward and is discarded; in front
  // the click is kept but the window is not activated.
  if (!frontProcess) {
    SetForegroundWindow(menuBarWindow);
    data->SetResult(MA_NOACTIVATEANDEAT);
  } else {
    data->SetResult(MA_NOACTIVATE);
  }
  return 1;
}

long CPlatform::HandleGetDlgCode(CPlatformData* data) {
  data->SetResult(DLGC_WANTALLKEYS);
  return 1;
}

unsigned char CPlatform::AppDispatcher(CPlatformData& data) {
  switch (data.Message()) {
    case WM_DESTROY:
      return 1;
    case WM_CLOSE:
      return HandleClose(&data) != 0;
    case WM_QUIT:
      return HandleQuit(&data) != 0;
    default:
      return 0;
  }
}

unsigned char CPlatform::MenuBarDispatcher(CPlatformData& data) {
  switch (data.Message()) {
    case WM_NCHITTEST: {
      // A caption hit becomes a client hit, so the bar cannot be dragged by its caption; every
      // other hit answer is kept.
      LRESULT hit = DefWindowProcA(data.Window(), data.Message(), data.WParam(), data.LParam());
      data.SetResult(hit == HTCAPTION ? HTCLIENT : hit);
      return 1;
    }
    case WM_DESTROY:
      return 1;
    case WM_CLOSE:
      return HandleClose(&data) != 0;
    case WM_QUIT:
      return HandleQuit(&data) != 0;
    case WM_COMMAND:
      return HandleCommand(&data) != 0;
    case WM_INITMENU:
      GreySystemMenu();
      return 1;
    case WM_MENUSELECT:
      return HandleMenuSelect(&data) != 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Message-queue queries

namespace {

// The high word lists the kinds of message now in the queue, not the ones added since the last
// call.
unsigned char Queued(UINT flags) { return HIWORD(GetQueueStatus(flags)) != 0; }

unsigned char Peek(UINT first, UINT last) {
  MSG message;
  return PeekMessageA(&message, nullptr, first, last, PM_NOREMOVE) != 0;
}

void RemoveAll(UINT first, UINT last) {
  MSG message;
  while (PeekMessageA(&message, nullptr, first, last, PM_REMOVE)) {
  }
}

}  // namespace

unsigned char CPlatform::ProcessingPending() { return Queued(0xBF); }

unsigned char CPlatform::ButtonDownsInQueue() { return frontProcess && Queued(QS_MOUSEBUTTON); }

unsigned char CPlatform::UpdatesInQueue() { return frontProcess && Queued(QS_PAINT); }

// When keys are queued but no WM_KEYDOWN, every keyboard message, key-ups and characters too, is
// removed so it will not answer again.
unsigned char CPlatform::KeyDownsInQueue() {
  if (!frontProcess || !Queued(QS_KEY)) return 0;
  if (Peek(WM_KEYDOWN, WM_KEYDOWN)) return 1;
  RemoveAll(WM_KEYFIRST, WM_KEYLAST);
  return 0;
}

unsigned char CPlatform::InterruptionInQueue() {
  if (!frontProcess) return 0;
  if (Queued(QS_MOUSEBUTTON)) {
    // Only a button-down of the three buttons counts; the other mouse messages of the range are
    // discarded, then the keyboard is checked the same way.
    if (Peek(WM_LBUTTONDOWN, WM_LBUTTONDOWN) || Peek(WM_MBUTTONDOWN, WM_MBUTTONDOWN) ||
        Peek(WM_RBUTTONDOWN, WM_RBUTTONDOWN))
      return 1;
    RemoveAll(0x200, 0x209);
  }
  if (Queued(QS_KEY)) {
    if (Peek(WM_KEYDOWN, WM_KEYDOWN)) return 1;
    RemoveAll(WM_KEYFIRST, WM_KEYLAST);
  }
  return 0;
}

void CPlatform::FlushQueue() {
  RemoveAll(0x200, 0x209);
  RemoveAll(0x100, 0x108);
}

CiRect CPlatform::CorvixDesktop() {
  // The 640 by 480 start stands when SystemParametersInfoA fails; CiRect takes top, left, bottom,
  // right, and a work area of 1024 by 400 at 0, 0 becomes bottom 480, right 1024.
  RECT work = {0, 0, 640, 480};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  CiRect desktop(work.top, work.left, work.bottom, work.right);
  if (desktop.bottom < desktop.top + 480) desktop.bottom = desktop.top + 480;
  if (desktop.right < desktop.left + 640) desktop.right = desktop.left + 640;
  return desktop;
}
