#include "examples/tests/DialogDriver.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "elements/element/ElSystem.h"
#include "elements/element/Element.h"
#include "elements/element/HoElement.h"

namespace {
struct SFound {
  DWORD process;
  HWND best;
  long area;
};

BOOL CALLBACK Largest(HWND window, LPARAM data) {
  SFound* found = reinterpret_cast<SFound*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char cls[64] = {0};
  GetClassNameA(window, cls, sizeof cls);
  RECT r;
  if (process != found->process || !IsWindowVisible(window) || std::string(cls) != "CCanvas" || !GetWindowRect(window, &r))
    return TRUE;
  long area = (r.right - r.left) * (r.bottom - r.top);
  if (area > found->area) {
    found->area = area;
    found->best = window;
  }
  return TRUE;
}

// A mouse event at a desktop point: the press or release carries its place, so it lands there
// even while an earlier move of the pointer is still on its way through the system.
void Mouse(DWORD flags, const C2iVector& at) {
  const long width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = (LONG)((at.x * 65535 + (width - 1) / 2) / (width > 1 ? width - 1 : 1));
  input.mi.dy = (LONG)((at.y * 65535 + (height - 1) / 2) / (height > 1 ? height - 1 : 1));
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
}

// Whether the system shows the pointer of the foreground window's thread.
bool PointerShown() {
  CURSORINFO info = {};
  info.cbSize = sizeof info;
  return GetCursorInfo(&info) && (info.flags & CURSOR_SHOWING);
}

void KeyEvent(WORD key, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
}
}  // namespace

const UINT kRunOnThread = WM_APP + 0x51;

CDialogDriver::CDialogDriver(HWND editor, RootFinder root) : editor(editor), findRoot(root) {
  editorProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(editor, GWLP_WNDPROC));
  SetPropA(editor, "qelv driver", this);
  SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditorProc));
}

CDialogDriver::~CDialogDriver() {
  Join();
  SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editorProc));
  RemovePropA(editor, "qelv driver");
}

// A question for the dialog's thread. Its work may use the asker's stack, so it runs only while
// the asker waits: an asker that gave up marks the job abandoned and leaves; one whose job has
// started waits for its end. The message that carries the job owns one share of it, so a
// message delivered after the asker left finds the job still there.
struct CDialogDriver::SJob {
  enum EState { kWaiting, kRunning, kFinished, kAbandoned };
  std::function<void()> work;
  std::mutex lock;
  std::condition_variable changed;
  EState state = kWaiting;
};

void CDialogDriver::RunJob(SJob& job) {
  {
    std::lock_guard<std::mutex> held(job.lock);
    if (job.state != SJob::kWaiting) return;
    job.state = SJob::kRunning;
  }
  job.work();
  std::lock_guard<std::mutex> held(job.lock);
  job.state = SJob::kFinished;
  job.changed.notify_all();
}

LRESULT CALLBACK CDialogDriver::EditorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CDialogDriver* driver = static_cast<CDialogDriver*>(GetPropA(window, "qelv driver"));
  if (message == kRunOnThread) {
    std::unique_ptr<std::shared_ptr<SJob>> share(reinterpret_cast<std::shared_ptr<SJob>*>(lParam));
    RunJob(**share);
    return 1;
  }
  return driver ? CallWindowProcA(driver->editorProc, window, message, wParam, lParam)
                : DefWindowProcA(window, message, wParam, lParam);
}

bool CDialogDriver::OnDialogThread(const std::function<void()>& work, DWORD patience) const {
  std::shared_ptr<SJob> job = std::make_shared<SJob>();
  job->work = work;
  // The message's share; its receiver deletes it (a message that is never delivered keeps it).
  std::shared_ptr<SJob>* share = new std::shared_ptr<SJob>(job);
  DWORD_PTR result = 0;
  SendMessageTimeoutA(editor, kRunOnThread, 0, reinterpret_cast<LPARAM>(share), SMTO_NORMAL, patience, &result);
  std::unique_lock<std::mutex> held(job->lock);
  if (job->state == SJob::kWaiting) {
    job->state = SJob::kAbandoned;
    return false;
  }
  job->changed.wait(held, [&] { return job->state == SJob::kFinished; });
  return true;
}

void CDialogDriver::Start(std::vector<SStep> script) {
  thread = std::thread([this, script]() { Run(script); });
}

const CDialogDriver::SReport& CDialogDriver::Join() {
  if (thread.joinable()) thread.join();
  return report;
}

CDialogDriver::EOutcome CDialogDriver::Fail(const std::string& reason) {
  why = reason;
  return kFailed;
}

void CDialogDriver::Run(std::vector<SStep> script) {
  for (SStep& step : script) {
    if (!report.failed.empty() && !step.always) continue;
    why.clear();
    std::fprintf(stderr, "[ step     ] %s\n", step.name.c_str());
    EOutcome outcome = step.run(*this);
    if (outcome == kDone) report.done.push_back(step.name);
    if (outcome == kFailed && report.failed.empty()) {
      report.failed = step.name + (why.empty() ? "" : ": " + why);
      std::fprintf(stderr, "[ tree     ] the dialog when the step failed:\n%s", DescribeTree().c_str());
    }
  }
}

bool CDialogDriver::WaitFor(const std::function<bool()>& condition, DWORD ms) {
  DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > ms) return false;
    Sleep(20);
  }
  return true;
}

HWND CDialogDriver::Dialog() const {
  SFound found = {GetCurrentProcessId(), nullptr, 0};
  EnumWindows(Largest, reinterpret_cast<LPARAM>(&found));
  return found.best;
}

CElement* CDialogDriver::Element(const char* path) const {
  CHoElement* root = Root();
  CElement* found = nullptr;
  if (!root || root->FindByPathName(path, found) != 0) return nullptr;
  return found;
}

bool CDialogDriver::HasElement(const char* path) const {
  return Ask<bool>([&] { return Element(path) != nullptr; }, false);
}

bool CDialogDriver::DesktopRect(const char* path, CiRect& rect) const {
  return Ask<bool>([&] {
    CElement* element = Element(path);
    if (!element || !element->Visible()) return false;
    rect = element->LocalToCorvixDesktop(element->LocalLocation());
    return rect.NotEmpty();
  }, false);
}

namespace {
void Describe(CElement* element, int depth, std::string& text) {
  const CiRect& r = element->Location();
  char line[200];
  std::snprintf(line, sizeof line, "%*s%s (%ld,%ld)-(%ld,%ld)%s\n", depth * 2, "", element->Name() ? element->Name() : "?",
                r.left, r.top, r.right, r.bottom, element->Visible() ? "" : " hidden");
  text += line;
  CElSystem* children = element->Descendency();
  CElement* child = nullptr;
  for (unsigned long i = 0; children && children->Element(i, child) == 0; ++i)
    if (child) Describe(child, depth + 1, text);
}
}  // namespace

std::string CDialogDriver::DescribeTree(const char* path) const {
  return Ask<std::string>([&] {
    CElement* top = *path ? Element(path) : Root();
    std::string text;
    if (top) Describe(top, 0, text);
    return text;
  }, std::string());
}

bool CDialogDriver::Click(const C2iVector& at) {
  HWND window = Dialog();
  if (!window || !SetCursorPos(at.x, at.y)) return false;
  POINT client = {at.x, at.y};
  ScreenToClient(window, &client);
  PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
  PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  return true;
}

bool CDialogDriver::ClickElement(const char* path) {
  CiRect r;
  return DesktopRect(path, r) && Click(Centre(r));
}

// The dialog's drag loops hide the pointer while they follow it. A loaded machine may take the
// press late, so the pointer moves only once the loop runs. Under Wine a loop may also see the
// button up at once (the system's button state is brought in line with the display's, which never
// saw the press): such a drag is released at once and answers false, for the caller to try again.
bool CDialogDriver::Drag(const C2iVector& from, const C2iVector& to) {
  Mouse(0, from);
  Sleep(50);
  bool shown = PointerShown();
  Mouse(MOUSEEVENTF_LEFTDOWN, from);
  bool followed = !shown || WaitFor([] { return !PointerShown(); }, 3000);
  const int steps = 8;
  C2iVector at = from;
  for (int i = 1; followed && i <= steps; ++i) {
    Sleep(40);
    at = C2iVector(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
    Mouse(0, at);
  }
  Sleep(80);
  Mouse(MOUSEEVENTF_LEFTUP, at);
  return followed;
}

bool CDialogDriver::DragUntil(const C2iVector& from, const C2iVector& to, const std::function<bool()>& done) {
  for (int attempt = 0; attempt < 3; ++attempt)
    if (Drag(from, to) && WaitFor(done, 3000)) return true;
  return done();
}

// The modifiers go through the system's input (the application reads their state), and the key
// is typed only once the system reports them down; the key itself is posted to the dialog's
// window, which need not have the focus. The modifiers stay down until done answers true (or a
// while has passed): the dialog reads them when it takes the key, which may be late on a loaded
// machine.
bool CDialogDriver::TypeOnce(WORD key, bool control, bool shift, const std::function<bool()>& done) {
  HWND window = Dialog();
  if (control) KeyEvent(VK_CONTROL, false);
  if (shift) KeyEvent(VK_SHIFT, false);
  auto down = [](int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; };
  bool held = WaitFor([&] { return (!control || down(VK_CONTROL)) && (!shift || down(VK_SHIFT)); }, 3000);
  if (held && window) {
    PostMessageA(window, WM_KEYDOWN, key, 1);
    PostMessageA(window, WM_KEYUP, key, 0xC0000001);
    WaitFor(done, 3000);
  }
  if (shift) KeyEvent(VK_SHIFT, true);
  if (control) KeyEvent(VK_CONTROL, true);
  return held && window;
}

// Under Wine the modifiers' state may be brought back in line with the display's (which never saw
// them go down) before the dialog reads it; the key then does nothing and is typed again.
bool CDialogDriver::KeyUntil(WORD key, bool control, bool shift, const std::function<bool()>& done) {
  for (int attempt = 0; attempt < 3; ++attempt)
    if (TypeOnce(key, control, shift, done) && done()) return true;
  return done();
}

bool CDialogDriver::Capture(SHostImage& image) const {
  return Ask<bool>([&] { return CaptureHere(image); }, false);
}

bool CDialogDriver::CaptureHere(SHostImage& image) const {
  HWND window = Dialog();
  RECT client;
  if (!window || !GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return false;
  long width = client.right, height = client.bottom;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // The screen's pixels where the client area lies: what the user sees.
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = bitmap && bits;
  if (ok) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    ok = BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY) != 0;
    GdiFlush();
    SelectObject(memory, old);
  }
  if (ok) {
    image.width = width;
    image.height = height;
    image.channels = 3;
    image.mask.clear();
    image.pixels.resize((size_t)(width * height * 3));
    const unsigned char* from = static_cast<const unsigned char*>(bits);
    for (long i = 0; i < width * height; ++i) {
      image.pixels[(size_t)(3 * i)] = from[4 * i + 2];
      image.pixels[(size_t)(3 * i + 1)] = from[4 * i + 1];
      image.pixels[(size_t)(3 * i + 2)] = from[4 * i];
    }
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

long CDialogDriver::CountColour(const SHostImage& image, const CiRect& rect, const unsigned char rgb[3], int tolerance) {
  long count = 0;
  for (long y = rect.top < 0 ? 0 : rect.top; y < rect.bottom && y < image.height; ++y)
    for (long x = rect.left < 0 ? 0 : rect.left; x < rect.right && x < image.width; ++x) {
      const unsigned char* p = &image.pixels[((size_t)y * (size_t)image.width + (size_t)x) * 3];
      if (std::abs(p[0] - rgb[0]) <= tolerance && std::abs(p[1] - rgb[1]) <= tolerance &&
          std::abs(p[2] - rgb[2]) <= tolerance)
        ++count;
    }
  return count;
}

CiRect CDialogDriver::ToClient(const CiRect& rect) const {
  POINT origin = {0, 0};
  HWND window = Dialog();
  if (window) ClientToScreen(window, &origin);
  return CiRect(rect.top - origin.y, rect.left - origin.x, rect.bottom - origin.y, rect.right - origin.x);
}
