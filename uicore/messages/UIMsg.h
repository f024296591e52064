#pragma once
// zCUIMsg: the UI message. A call-forward message (Class 'uimg') that names its sender by the
// sender element's name, class and group; the group is the name of the canvas meant to take it.
// The name pointers are not owned: they refer to the sender's storage (usually the element's own
// fields); a null name points at the message's own empty string.
#include "core/geometry/FloatVector.h"
#include "core/geometry/IntVector.h"
#include "core/runtime/code/ExObject.h"
#include "core/runtime/memory/CallForward.h"
#include "uicore/uicore_export.h"

class UICORE_API zCUIMsg : public CCFEntryParms {
 public:
  enum : long { kClass = 'uimg' };
  enum EUIMsgType : long {
    kSelected = 0,
    kBeginTrack = 1,
    kTracking = 2,
    kEndTrack = 3,
    kSetActiveItem = 4
  };
  enum EMsgFlag : unsigned long {
    kNoFlags = 0,
    kToEveryCanvas = 0x1  // through the message system to every canvas, not only the sender's
  };

  zCUIMsg(EUIMsgType type, const char* name, const char* cls, const char* group, EMsgFlag flags);
  zCUIMsg(EUIMsgType type, const CExObject* sender, EMsgFlag flags);
  zCUIMsg(EUIMsgType type, const CExObject* sender, const C2iVector& xy0, const C2iVector& xy1, EMsgFlag flags);
  // Copies carry the name pointers as they are, except one at the source's own empty string.
  zCUIMsg(const zCUIMsg& other);
  zCUIMsg& operator=(const zCUIMsg& other);

  EUIMsgType MsgType() const { return msgType; }
  void SetMsgType(EUIMsgType type) { msgType = type; }
  unsigned long Flags() const { return flags; }
  void SetFlag(EMsgFlag f) { flags |= f; }
  unsigned char HasFlag(EMsgFlag f) const { return (flags & f) != 0; }

  const char* IDName() const { return idName; }
  const char* IDClass() const { return idClass; }
  const char* IDGroup() const { return idGroup; }
  void SetIDName(const char* s) { idName = OrEmpty(s); }
  void SetIDClass(const char* s) { idClass = OrEmpty(s); }
  void SetIDGroup(const char* s) { idGroup = OrEmpty(s); }

  intptr_t Par4() const { return par4; }
  void SetPar4(intptr_t v) { par4 = v; }
  intptr_t Par5() const { return par5; }
  void SetPar5(intptr_t v) { par5 = v; }
  const C2iVector& XY0() const { return xy0; }
  void SetXY0(const C2iVector& v) { xy0 = v; }
  const C2iVector& XY1() const { return xy1; }
  void SetXY1(const C2iVector& v) { xy1 = v; }
  const C2Vector& RealXY() const { return realXY; }
  void SetRealXY(const C2Vector& v) { realXY = v; }

  // Exact, byte for byte; a null s is the empty string.
  unsigned char NameEqual(const char* s) const { return TextEqual(idName, s); }
  unsigned char ClassEqual(const char* s) const { return TextEqual(idClass, s); }
  unsigned char GroupEqual(const char* s) const { return TextEqual(idGroup, s); }

  // The message a call-forward procedure received, or null when it is no UI message.
  static zCUIMsg* FromParms(const CCFEntryParms* parms);

 private:
  const char* OrEmpty(const char* s) const { return s ? s : &empty; }
  const char* Rebase(const char* s, const zCUIMsg& from) const { return s == &from.empty ? &empty : s; }
  static unsigned char TextEqual(const char* a, const char* b);
  void CopyFields(const zCUIMsg& other);

  EUIMsgType msgType;
  unsigned long flags;
  const char* idName;
  const char* idClass;
  const char* idGroup;
  char empty;
  intptr_t par4;
  intptr_t par5;
  C2iVector xy0;
  C2iVector xy1;
  C2Vector realXY;
};
