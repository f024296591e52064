#pragma once
// One keystroke as the system delivers it to a window: the key-down, then the character that the
// message loop's TranslateMessage makes of it, then the key-up. The modifier keys are held in the
// thread's keyboard state while the messages are taken, so that the character is the one the
// keystroke makes (Control with a letter gives its control character).
#include <windows.h>

#include <functional>
#include <utility>
#include <vector>

// Counts the character messages that a keystroke made, by looking at the queue while it is taken.
class CKeystroke {
 public:
  // pump takes the messages from the queue (the application's own message loop).
  CKeystroke(HWND window, std::function<void()> pump) : window(window), pump(std::move(pump)) {}

  // Posts the keystroke of key with the modifiers held and takes it: the number of character
  // messages that it made.
  int Type(WPARAM key, const std::vector<int>& modifiers = {}) {
    BYTE saved[256] = {};
    GetKeyboardState(saved);
    BYTE held[256];
    for (int i = 0; i < 256; ++i) held[i] = saved[i];
    for (int m : modifiers) held[m] = 0x80;
    SetKeyboardState(held);
    const LPARAM scan = (LPARAM)MapVirtualKeyA((UINT)key, MAPVK_VK_TO_VSC) << 16;
    PostMessageA(window, WM_KEYDOWN, key, scan | 1);
    PostMessageA(window, WM_KEYUP, key, scan | 0xC0000001);
    characters = 0;
    hook = SetWindowsHookExA(WH_GETMESSAGE, CountCharacters, nullptr, GetCurrentThreadId());
    current = this;
    pump();
    current = nullptr;
    if (hook) UnhookWindowsHookEx(hook);
    hook = nullptr;
    SetKeyboardState(saved);
    return characters;
  }

 private:
  static LRESULT CALLBACK CountCharacters(int code, WPARAM removed, LPARAM message) {
    const MSG* m = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && removed == PM_REMOVE && current && m->message == WM_CHAR) ++current->characters;
    return CallNextHookEx(nullptr, code, removed, message);
  }

  HWND window;
  std::function<void()> pump;
  HHOOK hook = nullptr;
  int characters = 0;
  static inline CKeystroke* current = nullptr;
};
