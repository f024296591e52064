#pragma once
// The class procedure of the example components: a class whose class and type are both cls, with
// a new instance for every create message.

#include "components/zCComponent/zCComponent.h"

template <class T>
long NewInstanceClassProc(const zCCompMsg& message, char*& result, zEClass cls, const char* name) {
  if (message.msgCode == kMsgClassName) return zCComponent::AnswerClassName(message, name);
  if (message.msgClass != cls || message.msgType != cls) return 0;
  switch (message.msgCode) {
    case kMsgDerives: return zCComponent::AnswerDerives(message);
    case kMsgCreate: {
      T* made = new T;
      if (!made) return kErrOutOfMemory;
      result = reinterpret_cast<char*>(made);
      return 0;
    }
    default: return 0;
  }
}
