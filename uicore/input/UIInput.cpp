/*
 * Every query goes to the installed source when there is one. Otherwise it goes to the application
 * object, or to the system tick counter for milliseconds. Without an application, the pointer
 * reads (0, 0), a button or key reads up, and setting the pointer does nothing.
 */
#include "uicore/input/UIInput.h"

#include <windows.h>

#include "core/application/Appl.h"
#include "core/application/Timer.h"

zCUIInputSource* zCUIInput::source = nullptr;

// Answering the previous source lets a test put it back when it finishes.
zCUIInputSource* zCUIInput::SetSource(zCUIInputSource* s) {
  zCUIInputSource* previous = source;
  source = s;
  return previous;
}

unsigned long zCUIInput::Ticks() { return source ? source->Ticks() : CorvixTicks_(); }

unsigned long zCUIInput::Milliseconds() { return source ? source->Milliseconds() : (unsigned long)GetTickCount(); }

C2iVector zCUIInput::PointerLoc() {
  if (source) return source->PointerLoc();
  return CAppl::Appl() ? CAppl::Appl()->PointerLoc() : C2iVector(0, 0);
}

void zCUIInput::SetPointerLoc(const C2iVector& p) {
  // Only the source moves the pointer when one is installed; the application is not touched.
  if (source) return source->SetPointerLoc(p);
  if (CAppl::Appl()) CAppl::Appl()->SetPointerLoc(p, 0);
}

unsigned char zCUIInput::ButtonStillDown() {
  if (source) return source->ButtonStillDown();
  return CAppl::Appl() ? CAppl::Appl()->ButtonStillDown() : 0;
}

unsigned char zCUIInput::ShiftDown() {
  if (source) return source->ShiftDown();
  return CAppl::Appl() ? CAppl::Appl()->ShiftDown() : 0;
}

unsigned char zCUIInput::OptionDown() {
  if (source) return source->OptionDown();
  return CAppl::Appl() ? CAppl::Appl()->OptionDown() : 0;
}

unsigned char zCUIInput::CommandDown() {
  if (source) return source->CommandDown();
  return CAppl::Appl() ? CAppl::Appl()->CommandDown() : 0;
}

unsigned char zCUIInput::SpaceDown() {
  if (source) return source->SpaceDown();
  return CAppl::Appl() ? CAppl::Appl()->SpaceDown() : 0;
}

// With no source, Idle does nothing, and the polling loops spin on the application's state.
void zCUIInput::Idle() {
  if (source) source->Idle();
}
