/*
 * Constructs, copies and identifies UI messages; every constructor funnels through the first,
 * which routes null names to the message's own empty string, so the name getters never answer
 * null.
 */
#include "uicore/messages/UIMsg.h"

#include <cstring>

zCUIMsg::zCUIMsg(EUIMsgType type, const char* name, const char* cls, const char* group, EMsgFlag flags)
    : CCFEntryParms(kClass, 0, 0, 0, 0, 0),
      msgType(type),
      flags(flags),
      idName(OrEmpty(name)),
      idClass(OrEmpty(cls)),
      idGroup(OrEmpty(group)),
      empty(0),
      par4(0),
      par5(0),
      xy0(0, 0),
      xy1(0, 0),
      realXY(0.0f, 0.0f) {}

// A null sender gives an empty name, class and group.
zCUIMsg::zCUIMsg(EUIMsgType type, const CExObject* sender, EMsgFlag flags)
    : zCUIMsg(type, sender ? sender->Name() : nullptr, sender ? sender->Class() : nullptr,
              sender ? sender->Group() : nullptr, flags) {}

zCUIMsg::zCUIMsg(EUIMsgType type, const CExObject* sender, const C2iVector& xy0, const C2iVector& xy1,
                 EMsgFlag flags)
    : zCUIMsg(type, sender, flags) {
  this->xy0 = xy0;
  this->xy1 = xy1;
}

zCUIMsg::zCUIMsg(const zCUIMsg& other) : CCFEntryParms(other), empty(0) { CopyFields(other); }

// Names pointing at the other message's empty string are moved to this one's, as in the copy
// constructor.
zCUIMsg& zCUIMsg::operator=(const zCUIMsg& other) {
  if (this == &other) return *this;
  CCFEntryParms::operator=(other);
  CopyFields(other);
  return *this;
}

void zCUIMsg::CopyFields(const zCUIMsg& other) {
  msgType = other.msgType;
  flags = other.flags;
  // A name at the source's own empty string must not point into the source after it is gone.
  idName = Rebase(other.idName, other);
  idClass = Rebase(other.idClass, other);
  idGroup = Rebase(other.idGroup, other);
  empty = 0;
  par4 = other.par4;
  par5 = other.par5;
  xy0 = other.xy0;
  xy1 = other.xy1;
  realXY = other.realXY;
}

unsigned char zCUIMsg::TextEqual(const char* a, const char* b) {
  // A null on either side compares as the empty string, so a null name equals "" and another null.
  return std::strcmp(a ? a : "", b ? b : "") == 0;
}

zCUIMsg* zCUIMsg::FromParms(const CCFEntryParms* parms) {
  // The class tag is the only check before the downcast; anything tagged kClass is taken to be a
  // zCUIMsg.
  if (!parms || parms->Class() != kClass) return nullptr;
  return static_cast<zCUIMsg*>(const_cast<CCFEntryParms*>(parms));
}
