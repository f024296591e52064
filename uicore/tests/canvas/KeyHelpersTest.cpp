// The Command and Option helpers on whole keystrokes through the platform: the modifier held
// through the system's input, the key-down posted to the application window, and the character
// message that the platform's dispatch makes of it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "uicore/tests/support/UICanvasFixture.h"

namespace {

// For every key event, one letter per helper (or '-'): C CommandCharEvent ('z', 'Z'),
// K CommandKeyEvent ('Z', F5), c OptionCharEvent ('=', '+'), k OptionKeyEvent (the '=' key, F5).
long RecordHelpers(intptr_t identity, const CCFEntryParms* message, CCFEntryData*) {
  if (message->Value() != kEvKey) return 0;
  CPlatformData* pd = reinterpret_cast<CPlatformData*>(message->Par0());
  // The modifier's own key-down reaches the window that has the focus: it is not the keystroke.
  const unsigned long key = pd->KeyCode();
  if (key == VK_CONTROL || key == VK_MENU || key == VK_SHIFT) return 0;
  std::string& seen = *reinterpret_cast<std::string*>(identity);
  seen += zCUICanvas::CommandCharEvent(pd, 'z', 'Z') ? 'C' : '-';
  seen += zCUICanvas::CommandKeyEvent(pd, 'Z', VK_F5) ? 'K' : '-';
  seen += zCUICanvas::OptionCharEvent(pd, '=', '+') ? 'c' : '-';
  seen += zCUICanvas::OptionKeyEvent(pd, VK_OEM_PLUS, VK_F5) ? 'k' : '-';
  seen += ' ';
  return 0;
}

bool AsyncDown(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

// Holds a modifier for a scope: pressed through the system's input (the helpers read its live
// state) and in the thread's key state (from which the dispatch makes the character).
class CHeldModifier {
 public:
  explicit CHeldModifier(BYTE key) : key(key) {
    if (!key) return;
    keybd_event(key, 0, 0, 0);
    for (int i = 0; i < 150 && !AsyncDown(key); ++i) Sleep(20);
    GetKeyboardState(saved);
    BYTE state[256];
    GetKeyboardState(state);
    state[key] |= 0x80;
    SetKeyboardState(state);
  }
  ~CHeldModifier() {
    if (!key) return;
    SetKeyboardState(saved);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    for (int i = 0; i < 150 && AsyncDown(key); ++i) Sleep(20);
  }
  CHeldModifier(const CHeldModifier&) = delete;
  CHeldModifier& operator=(const CHeldModifier&) = delete;
  bool Held() const { return !key || AsyncDown(key); }

 private:
  BYTE key;
  BYTE saved[256] = {};
};

class KeyHelpersTest : public UICanvasFixture {};

TEST_F(KeyHelpersTest, CommandNeedsItsKeyDownAndOptionItsKeyUp) {
  struct SCase {
    const char* what;
    BYTE modifier;
    UINT key;
    const char* seen;  // the key-down, then the character message (when the key makes one)
  } cases[] = {
      {"Control+Z", VK_CONTROL, 'Z', "CK-- ---- "},
      {"=", 0, VK_OEM_PLUS, "---k --c- "},
      {"Control+F5", VK_CONTROL, VK_F5, "-K-k "},
      {"Alt+=", VK_MENU, VK_OEM_PLUS, "---- ---- "},
  };
  std::string seen;
  const intptr_t id = reinterpret_cast<intptr_t>(&seen);
  ASSERT_TRUE(platform->SubscribeToRCF(id, RecordHelpers, 0));
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    seen.clear();
    {
      CHeldModifier held(c.modifier);
      ASSERT_TRUE(held.Held());
      const UINT down = c.modifier == VK_MENU ? WM_SYSKEYDOWN : WM_KEYDOWN;
      const LPARAM lParam = 1 | (LPARAM)MapVirtualKeyA(c.key, MAPVK_VK_TO_VSC) << 16 |
                            (c.modifier == VK_MENU ? (LPARAM)1 << 29 : 0);
      PostMessageA(platform->AppWindow(), down, c.key, lParam);
      Pump();
    }
    EXPECT_EQ(c.seen, seen);
  }
  platform->RemoveFromRCF(id);
}

}  // namespace
