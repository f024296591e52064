#pragma once
// Event records. Every event sent over the application's receiver list RCF or operating-system
// list OCF carries one:
//  CReceiverData: the platform-neutral event {time in ticks, heartbeat pulse, pointer in desktop
//                 coordinates, six message words}; their meaning depends on the event code.
//  CPlatformData: its Windows form, with the window message it came from and the result handed
//                 back to Windows when a receiver consumed the message.
// Receivers may change the message words; a key receiver that consumes a key but wants its
// character delivered clears Message2 (SetRemoveWmChar (0)).
#include <windows.h>

#include <cstdint>

#include "core/geometry/IntVector.h"
#include "core/runtime/memory/BaseRecord.h"
#include "core/qelcorvix_export.h"

class QELCORVIX_API CReceiverData : public CBaseObject {
 public:
  // Time, pulse and pointer from the application (which must exist); message words 0.
  CReceiverData();
  CReceiverData(const CReceiverData&) = default;
  CReceiverData& operator=(const CReceiverData&) = default;
  ~CReceiverData() override = default;

  virtual unsigned long Time() const { return time; }
  virtual unsigned long Pulse() const { return pulse; }
  virtual C2iVector PointerLoc() const { return pointerLoc; }
  virtual unsigned char ShiftWasDown() const { return 0; }
  virtual unsigned char OptionWasDown() const { return 0; }
  virtual unsigned char ControlWasDown() const { return 0; }
  virtual unsigned char CommandWasDown() const { return 0; }
  virtual uintptr_t Message0() const { return message0; }
  virtual uintptr_t Message1() const { return message1; }
  virtual intptr_t Message2() const { return message2; }
  virtual intptr_t Message3() const { return message3; }
  virtual char* Message4() const { return message4; }
  virtual char* Message5() const { return message5; }
  virtual void SetTime(unsigned long v) { time = v; }
  virtual void SetPulse(unsigned long v) { pulse = v; }
  virtual void SetPointerLoc(const C2iVector& v) { pointerLoc = v; }
  virtual void SetMessage0(uintptr_t v) { message0 = v; }
  virtual void SetMessage1(uintptr_t v) { message1 = v; }
  virtual void SetMessage2(intptr_t v) { message2 = v; }
  virtual void SetMessage3(intptr_t v) { message3 = v; }
  virtual void SetMessage4(char* v) { message4 = v; }
  virtual void SetMessage5(char* v) { message5 = v; }
  virtual unsigned long CharCode() const { return 0; }
  virtual unsigned long KeyCode() const { return 0; }

 private:
  unsigned long time;
  unsigned long pulse;
  C2iVector pointerLoc;
  // Message0 carries an address for the global repaint (code 9), so the words are pointer-sized.
  uintptr_t message0;
  uintptr_t message1;
  intptr_t message2;
  intptr_t message3;
  char* message4;
  char* message5;
};

class QELCORVIX_API CPlatformData : public CReceiverData {
 public:
  CPlatformData(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT result);
  CPlatformData(const CPlatformData&) = default;
  CPlatformData& operator=(const CPlatformData&) = default;

  // The live key state at the moment of the call; Command is the Control key on this platform.
  unsigned char ShiftWasDown() const override;
  unsigned char OptionWasDown() const override;
  unsigned char ControlWasDown() const override;
  unsigned char CommandWasDown() const override;
  // Message0 for the four key messages, else 0.
  unsigned long CharCode() const override;
  // Message1 for WM_KEYDOWN and WM_SYSKEYDOWN (the virtual-key code), else 0.
  unsigned long KeyCode() const override;

  HWND Window() const { return window; }
  HWND& Target() { return window; }
  void SetWindow(HWND v) { window = v; }
  void SetTarget(HWND v) { window = v; }
  UINT Message() const { return message; }
  void SetMessage(UINT v) { message = v; }
  WPARAM WParam() const { return wParam; }
  void SetWParam(WPARAM v) { wParam = v; }
  LPARAM LParam() const { return lParam; }
  void SetLParam(LPARAM v) { lParam = v; }
  LRESULT Result() const { return result; }
  void SetResult(LRESULT v) { result = v; }

  unsigned char IsKeyMsg() const { return message == WM_KEYDOWN || message == WM_SYSKEYDOWN; }
  unsigned char IsCharMsg() const { return message == WM_CHAR || message == WM_SYSCHAR; }
  unsigned char IsKeyEvent() const { return IsKeyMsg() || IsCharMsg(); }
  intptr_t RemoveWmChar() const { return Message2(); }
  void SetRemoveWmChar(unsigned char v) { SetMessage2(v); }

  // The window of the pointer event (code 6), which names no window.
  static HWND NoWindow() { return reinterpret_cast<HWND>(intptr_t(-1)); }

 private:
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result;
};
