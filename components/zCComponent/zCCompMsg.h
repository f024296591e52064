#pragma once
// Four-character codes and the component message.
// Codes are 32-bit values whose first character is the most significant byte ('comp' is
// 0x636F6D70); they compare as whole words.
#include <cstdint>

#include "components/zCComponent/zCMem.h"

typedef long zEClass;
typedef long zEMessage;

// Component classes.
const zEClass kCompClass = 'comp';
const zEClass kCompLoaderClass = 'cldr';
const zEClass kFilterSysClass = 'psfs';
const zEClass kParmServerClass = 'psrv';
const zEClass kEffectClass = 'efct';
const zEClass kPresetManagerClass = 'psmg';
const zEClass kImageIOClass = 'imIO';

// Messages.
const zEMessage kMsgInit = 'init';          // start
const zEMessage kMsgPostInit = 'poit';      // after every class had 'init'
const zEMessage kMsgPreTerm = 'prit';       // before any class gets 'term'
const zEMessage kMsgTerm = 'term';          // end
const zEMessage kMsgCreate = 'cret';        // create a component of the class and type
const zEMessage kMsgDerives = 'derv';       // does the class derive from msgDataType?
const zEMessage kMsgClassName = 'ccnm';     // is msgData (a C string) your class name?
const zEMessage kMsgGetAttribute = 'geta';  // to a component's MessageProc
const zEMessage kMsgSetAttribute = 'seta';  // to a component's MessageProc

// Data types.
const long kTypeCString = 'cstr';
const long kTypeCStringTable = 'csta';

// Seven words; msgData and msgData2 carry pointers and are pointer-sized. Words that a message
// does not need are 0.
class ZCCOMPONENT_API zCCompMsg : public zCBase {
 public:
  zCCompMsg(zEMessage code = 0, zEClass cls = 0, long type = 0, intptr_t data = 0, long dataType = 0,
            intptr_t data2 = 0, long data2Type = 0)
      : msgCode(code),
        msgClass(cls),
        msgType(type),
        msgData(data),
        msgDataType(dataType),
        msgData2(data2),
        msgData2Type(data2Type) {}

  zEMessage msgCode;
  zEClass msgClass;
  long msgType;
  intptr_t msgData;
  long msgDataType;
  intptr_t msgData2;
  long msgData2Type;
};
