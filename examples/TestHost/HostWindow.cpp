/*
 * Shows an SHostImage in a top-level window. Open registers the window class once per process and
 * creates the window with this object as its creation parameter, and WindowProc finds the object
 * again through the window's user data. Every WM_PAINT converts the image afresh, so Refresh shows
 * whatever pixels it holds by then, and the image must outlive the window.
 */
#include "examples/TestHost/HostWindow.h"

#include <algorithm>
#include <vector>

const char CHostWindow::kClassName[] = "QelvHostEditor";

CHostWindow::~CHostWindow() {
  if (window) DestroyWindow(window);
}

// Keeps only a pointer to shown; the class is registered only when GetClassInfoA does not find it,
// so a later window reuses it.
bool CHostWindow::Open(const char* title, const SHostImage& shown, int width, int height) {
  image = &shown;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA cls = {};
  if (!GetClassInfoA(instance, kClassName, &cls)) {
    cls.lpfnWndProc = WindowProc;
    cls.hInstance = instance;
    cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
    cls.lpszClassName = kClassName;
    if (!RegisterClassA(&cls)) return false;
  }
  // AdjustWindowRect grows the client rectangle to a frame size, so a 640 x 480 request yields a
  // 640 x 480 client area inside the borders and title bar.
  RECT frame = {0, 0, width, height};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  window = CreateWindowExA(0, kClassName, title, WS_OVERLAPPEDWINDOW, 0, 0, frame.right - frame.left,
                           frame.bottom - frame.top, nullptr, nullptr, instance, this);
  if (!window) return false;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  return true;
}

// The erase flag clears the old picture, and UpdateWindow paints at once rather than when the
// message loop next runs.
void CHostWindow::Refresh() {
  if (!window) return;
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

// The document as a 24-bit bottom-up DIB (rows padded to four bytes), fitted into the client area.
void CHostWindow::Paint(HDC dc) {
  if (!image || image->width <= 0 || image->height <= 0) return;
  // Each DIB row is rounded up to four bytes: a width of 5 gives 15 bytes, stored as 16.
  long w = image->width, h = image->height, stride = (w * 3 + 3) & ~3L;
  std::vector<unsigned char> bits((size_t)(stride * h));
  for (long y = 0; y < h; ++y) {
    // Source row y goes to DIB row h - 1 - y because a positive biHeight means bottom-up.
    unsigned char* to = &bits[(size_t)((h - 1 - y) * stride)];
    for (long x = 0; x < w; ++x) {
      const unsigned char* p = &image->pixels[((size_t)y * (size_t)w + (size_t)x) * (size_t)image->channels];
      bool grey = image->channels == 1;
      // DIB bytes run B, G, R: a grey pixel repeats its one sample, and a colour pixel reverses
      // its R, G, B.
      to[3 * x + 0] = grey ? p[0] : p[2];
      to[3 * x + 1] = grey ? p[0] : p[1];
      to[3 * x + 2] = p[0];
    }
  }
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  RECT client;
  GetClientRect(window, &client);
  // The smaller ratio keeps the aspect: an 800 x 600 client and a 400 x 400 image give scale 1.5,
  // a 600 x 600 picture placed 100 pixels from the left.
  double scale = std::min((double)client.right / w, (double)client.bottom / h);
  int dw = (int)(w * scale), dh = (int)(h * scale);
  SetStretchBltMode(dc, HALFTONE);
  StretchDIBits(dc, (client.right - dw) / 2, (client.bottom - dh) / 2, dw, dh, 0, 0, w, h, bits.data(), &info,
                DIB_RGB_COLORS, SRCCOPY);
}

LRESULT CALLBACK CHostWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before WM_NCCREATE find no object and go straight to DefWindowProcA.
  if (message == WM_NCCREATE) {
    CREATESTRUCTA* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  CHostWindow* self = reinterpret_cast<CHostWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self && message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    self->Paint(dc);
    EndPaint(window, &paint);
    return 0;
  }
  // Clearing the handle keeps the destructor from destroying the window a second time and makes
  // Refresh do nothing.
  if (self && message == WM_NCDESTROY) self->window = nullptr;
  return DefWindowProcA(window, message, wParam, lParam);
}
