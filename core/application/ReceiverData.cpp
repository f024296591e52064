/*
 * Builds event records. CReceiverData takes its time, heartbeat pulse and pointer from the
 * application at construction. CPlatformData adds the Windows message and reads the modifier keys
 * live from the application whenever it is asked.
 */
#include "core/application/ReceiverData.h"

#include "core/application/Appl.h"
#include "core/application/Timer.h"

CReceiverData::CReceiverData()
    : time(CorvixTicks_()),
      pulse(CAppl::Appl()->HBCurrentPulse()),
      pointerLoc(CAppl::Appl()->PointerLoc()),
      message0(0),
      message1(0),
      message2(0),
      message3(0),
      message4(nullptr),
      message5(nullptr) {}

CPlatformData::CPlatformData(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT result)
    : window(window), message(message), wParam(wParam), lParam(lParam), result(result) {}

unsigned char CPlatformData::ShiftWasDown() const { return CAppl::Appl()->ShiftDown(); }
unsigned char CPlatformData::OptionWasDown() const { return CAppl::Appl()->OptionDown(); }
unsigned char CPlatformData::ControlWasDown() const { return CAppl::Appl()->ControlDown(); }
unsigned char CPlatformData::CommandWasDown() const { return CAppl::Appl()->CommandDown(); }

// The message words start at 0, so CharCode and KeyCode give 0 until a sender has set them.
unsigned long CPlatformData::CharCode() const { return IsKeyEvent() ? (unsigned long)Message0() : 0; }
unsigned long CPlatformData::KeyCode() const { return IsKeyMsg() ? (unsigned long)Message1() : 0; }
