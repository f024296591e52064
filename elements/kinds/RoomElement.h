#pragma once
// Rooms: elements that a user interface enters and leaves as a unit (a page, a dialog body, a
// mode).
//  CRmElement: counts its open entries; the first entry builds its contents (optionally), shows
//              it and can make the application modal, the last leave undoes that. Four
//              procedures, bound by name from resources, decide and act on entry and exit.
//
// Every operation sends 'rmel' notices to the room's own custom procedure; a non-zero answer
// vetoes the operation. Record: 'rmel' (100 bytes).
#include "core/runtime/spool/SpoolMem.h"
#include "elements/element/Element.h"

class CRmElement;
class CRsElement;

typedef long (*RoomProc)(CRmElement* room, CCFEntryParms& message);

// The notices of a room (class 'rmel').
enum : long { kRoomNoticeClass = 'rmel' };
enum ERoomNotice : long {
  kRoomCanEnterBefore = 0,
  kRoomCanEnterAfter = 1,
  kRoomCanLeaveBefore = 2,
  kRoomCanLeaveAfter = 3,
  kRoomEnterStart = 4,
  kRoomEntered = 5,
  kRoomLeaveStart = 6,
  kRoomLeft = 7
};

QELCORVIXUI_API bool RmElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

class QELCORVIXUI_API CRmElement : public CElement {
 public:
  explicit CRmElement(const CElemCreate& create);
  ~CRmElement() override;

  long Identity() const override { return 'rmel'; }
  QELV_ELEMENT_PROCEDURES(CRmElement)

  virtual unsigned long Visitors() const { return visitors; }
  virtual unsigned long HasBeenVisited() const { return visits; }
  virtual unsigned char ConstructOnEnter() const { return constructOnEnter; }
  virtual unsigned char DestroyOnLeave() const { return destroyOnLeave; }
  virtual unsigned char ShowOnEnter() const { return showOnEnter; }
  virtual unsigned char HideOnLeave() const { return hideOnLeave; }
  virtual unsigned char Modal() const { return modal; }
  // The room set that administers this room: its parent, when that is a room set.
  virtual CRsElement* Administrator() const;
  virtual RoomProc TCanEnter() const { return canEnterProc; }
  virtual RoomProc TCanLeave() const { return canLeaveProc; }
  virtual RoomProc TEnter() const { return enterProc; }
  virtual RoomProc TLeave() const { return leaveProc; }
  virtual void SetCanEnter(RoomProc p) { canEnterProc = p; }
  virtual void SetCanLeave(RoomProc p) { canLeaveProc = p; }
  virtual void SetEnter(RoomProc p) { enterProc = p; }
  virtual void SetLeave(RoomProc p) { leaveProc = p; }
  virtual void SetConstructOnEnter(unsigned char v) { constructOnEnter = v; }
  virtual void SetDestroyOnLeave(unsigned char v) { destroyOnLeave = v; }
  virtual void SetShowOnEnter(unsigned char v) { showOnEnter = v; }
  virtual void SetHideOnLeave(unsigned char v) { hideOnLeave = v; }
  virtual void SetModal(unsigned char v) { modal = v; }

  virtual long CanEnter(CCFEntryParms& message);
  virtual long CanLeave(CCFEntryParms& message);
  // A failed entry leaves the counts, the modality and the visibility as they were.
  virtual long Enter(CCFEntryParms& message);
  virtual long Leave(CCFEntryParms& message);

  long SetupFromRes(CResourceEnv& env, long id, const char* name);
  long SetupFromRes(CResourceEnv& env, const char* name) { return SetupFromRes(env, 0, name); }
  long LinkSymbolReferenceTable(CResourceEnv& env, long id, const char* name);
  long LinkSymbolReferenceTable(CResourceEnv& env, const char* name) { return LinkSymbolReferenceTable(env, 0, name); }
  long FindByPathName(const char* path, CRmElement*& found);
  static long CreateFromRes(CRmElement*& element, CResourceEnv& env, long id);
  static long CreateFromRes(CRmElement*& element, CResourceEnv& env, const char* name);
  static long RegistryP(intptr_t identity, const CCFEntryParms* message, CCFEntryData* data);
  static unsigned char Initialize();
  static unsigned char Terminate();

 protected:
  virtual long CanEnter_(CCFEntryParms& message) { return canEnterProc ? canEnterProc(this, message) : 0; }
  virtual long CanLeave_(CCFEntryParms& message) { return canLeaveProc ? canLeaveProc(this, message) : 0; }
  virtual long Enter_(CCFEntryParms& message) { return enterProc ? enterProc(this, message) : 0; }
  virtual long Leave_(CCFEntryParms& message) { return leaveProc ? leaveProc(this, message) : 0; }

  // Notice before, the decision, notice after: the first non-zero status.
  long Decide(long before, long (CRmElement::*decision)(CCFEntryParms&), long after, CCFEntryParms& message);
  // A notice {class, value, the room} to the room's own custom procedure.
  long RoomNotice(long messageClass, long value);
  // Binds procedures from a symbol reference table: entries up to count, resolved last to first
  // under kinds[i] into slots[i] ("NULL" clears a slot, an unresolved entry leaves it).
  static long LinkProcedures(CResourceEnv& env, long id, const char* name, const long* kinds, char** slots,
                             unsigned long count);

 private:
  unsigned long visitors;
  unsigned long visits;
  RoomProc canEnterProc;
  RoomProc canLeaveProc;
  RoomProc enterProc;
  RoomProc leaveProc;
  unsigned char constructOnEnter;
  unsigned char destroyOnLeave;
  unsigned char showOnEnter;
  unsigned char hideOnLeave;
  unsigned char modal;
};
