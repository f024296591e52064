#pragma once
// CRsElement: a room whose child rooms are alternatives. GoTo leaves the current room and
// enters the one it names (asking both first); a go-to procedure, bound by name from resources,
// can replace that whole behaviour. Notices of class 'rsel'; record 'rsel' (132 bytes), which
// can name a room to enter once the set is set up.
#include "elements/kinds/RoomElement.h"

typedef long (*RoomSetGoToProc)(CRsElement* set, const char* name, CCFEntryParms& enter, CCFEntryParms& leave);

enum : long { kRoomSetNoticeClass = 'rsel' };
enum ERoomSetNotice : long { kRoomSetGoToStart = 0, kRoomSetWentTo = 1 };

QELCORVIXUI_API bool RsElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

class QELCORVIXUI_API CRsElement : public CRmElement {
 public:
  explicit CRsElement(const CElemCreate& create);
  // Leaves the current room first (GoTo without a name).
  ~CRsElement() override;

  long Identity() const override { return 'rsel'; }
  QELV_ELEMENT_PROCEDURES(CRsElement)

  virtual CRmElement* Current() const { return current; }
  virtual RoomSetGoToProc TGoTo() const { return goToProc; }
  virtual void SetGoTo(RoomSetGoToProc p) { goToProc = p; }
  void SetCurrent(CRmElement* room) { current = room; }
  // Leaves the current room and enters the child room of that name (none: only leaves). The
  // named child must be a room (14 otherwise); a room that fails to enter does not become the
  // current room.
  virtual long GoTo(const char* name, CCFEntryParms& enter, CCFEntryParms& leave);

  long SetupFromRes(CResourceEnv& env, long id, const char* name);
  long SetupFromRes(CResourceEnv& env, const char* name) { return SetupFromRes(env, 0, name); }
  long LinkSymbolReferenceTable(CResourceEnv& env, long id, const char* name);
  long LinkSymbolReferenceTable(CResourceEnv& env, const char* name) { return LinkSymbolReferenceTable(env, 0, name); }
  long FindByPathName(const char* path, CRsElement*& found);
  static long CreateFromRes(CRsElement*& element, CResourceEnv& env, long id);
  static long CreateFromRes(CRsElement*& element, CResourceEnv& env, const char* name);
  static long RegistryP(intptr_t identity, const CCFEntryParms* message, CCFEntryData* data);
  static unsigned char Initialize();
  static unsigned char Terminate();

 protected:
  virtual long GoTo_(const char* name, CCFEntryParms& enter, CCFEntryParms& leave);

 private:
  void ForgetGoneCurrent();
  long FindRoom(const char* name, CRmElement*& room);
  long Switch(CRmElement* target, CCFEntryParms& enter, CCFEntryParms& leave);

  CRmElement* current;
  RoomSetGoToProc goToProc;
};
