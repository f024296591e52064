// Rooms and room sets: nested entries with the modality balanced, vetoes at every notice and
// procedure, going from room to room, and their records.
#include "core/application/Appl.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/RoomSetElement.h"
#include "elements/tests/kinds/KindRecordFile.h"

namespace {

// The notice (class and value) to veto with the answer, -1 for none.
long gVetoClass = 0;
long gVetoNotice = -1;
long gVetoWith = 0;

// Messages of class 'elem' are ignored without a log entry; any class other than 'rmel' is logged
// as "rs". The veto answer is returned only for the matching class and value.
long RoomCustom(CElement* element, CElement*&, const C2iVector&, CCFEntryParms& message) {
  if (message.Class() == 'elem') return 0;
  const char* cls = message.Class() == 'rmel' ? "rm" : "rs";
  if (gLog) gLog->Add(std::string(element->Name()) + ":" + cls + std::to_string(message.Value()));
  return message.Class() == gVetoClass && message.Value() == gVetoNotice ? gVetoWith : 0;
}

// Procedures that answer the status set for the room named in gFailRoom.
std::string gFailRoom;
long gFailProc = 0;  // which: 1 can-enter, 2 can-leave, 3 enter, 4 leave
long gFailWith = 0;
// Logs the call, then fails only for the room named in gFailRoom and the procedure numbered in
// gFailProc.
long Answer(CRmElement* room, long which) {
  if (gLog) gLog->Add(std::string(room->Name()) + ":p" + std::to_string(which));
  return gFailRoom == room->Name() && gFailProc == which ? gFailWith : 0;
}
long CanEnterP(CRmElement* room, CCFEntryParms&) { return Answer(room, 1); }
long CanLeaveP(CRmElement* room, CCFEntryParms&) { return Answer(room, 2); }
long EnterP(CRmElement* room, CCFEntryParms&) { return Answer(room, 3); }
long LeaveP(CRmElement* room, CCFEntryParms&) { return Answer(room, 4); }

unsigned char gBusySeen = 0;
// Records whether the pointer is busy while the go-to procedure runs; a null name is logged as
// "-".
long GoToP(CRsElement*, const char* name, CCFEntryParms&, CCFEntryParms&) {
  gBusySeen = CAppl::Appl()->PointerBusy();
  if (gLog) gLog->Add(std::string("goto:") + (name ? name : "-"));
  return 0;
}

// KindRecordTest supplies env, appl, log, err_ and the Put and Make helpers that these tests use.
class RoomTest : public KindRecordTest {
 protected:
  // By default the custom procedure vetoes only 'rmel' notices, and no notice is vetoed and no
  // procedure fails until a test says so.
  void SetUp() override {
    KindRecordTest::SetUp();
    gVetoClass = 'rmel';
    gVetoNotice = -1;
    gFailRoom.clear();
    gFailProc = 0;
    // Takes the modality as it stands at the start, so ModalDepth counts only the levels these
    // tests add.
    depth = appl.Modality();
  }

  // Each room has RoomCustom and all four procedures bound, so every notice and every procedure
  // call lands in the log as "name:rmN" or "name:pN".
  static CRmElement* Room(const char* name, unsigned char modal) {
    CRmElement* room = new CRmElement(CElemCreate(CiRect(0, 0, 10, 10), 0, 1, 0, name));
    room->SetModal(modal);
    room->SetCustomProcedure(RoomCustom);
    room->SetCanEnter(CanEnterP);
    room->SetCanLeave(CanLeaveP);
    room->SetEnter(EnterP);
    room->SetLeave(LeaveP);
    return room;
  }
  long ModalDepth() const { return (long)(appl.Modality() - depth); }

  CCFEntryParms message;
  unsigned long depth = 0;
};

// Each successful entry logs rm4 p3 rm5 and each successful leave rm6 p4 rm7, nested ones
// included, while the room shows and is modal only from the first entry to the last leave. A leave
// at zero visitors answers kErrNotEnoughEntries and logs nothing.
TEST_F(RoomTest, NestedEntriesShowAndMakeModalOnlyOnce) {
  CRmElement* room = Room("r", 1);
  struct SStep {
    char op;
    long status;
    unsigned long visitors;
    unsigned char visible;
    long modal;
  } steps[] = {
      {'E', 0, 1, 1, 1}, {'E', 0, 2, 1, 1}, {'L', 0, 1, 1, 1}, {'L', 0, 0, 0, 0},
      {'L', kErrNotEnoughEntries, 0, 0, 0}, {'E', 0, 1, 1, 1}, {'L', 0, 0, 0, 0},
  };
  for (const SStep& s : steps) {
    SCOPED_TRACE(s.op);
    EXPECT_EQ(s.status, s.op == 'E' ? room->Enter(message) : room->Leave(message));
    EXPECT_EQ(s.visitors, room->Visitors());
    EXPECT_EQ(s.visible, room->Visible());
    EXPECT_EQ(s.modal, ModalDepth());
  }
  // Counts the three successful entries; the refused leave does not count.
  EXPECT_EQ(3u, room->HasBeenVisited());
  EXPECT_EQ("r:rm4 r:p3 r:rm5 r:rm4 r:p3 r:rm5 r:rm6 r:p4 r:rm7 r:rm6 r:p4 r:rm7 r:rm4 r:p3 r:rm5 r:rm6 r:p4 r:rm7",
            log.Joined());
  delete room;
}

// A failure at the start notice, in the enter procedure or at the entered notice is expected to
// undo the entry completely, so that the next entry again shows the room and makes it modal.
TEST_F(RoomTest, AFailedEntryChangesNothingAndTheNextEntryIsTheFirst) {
  struct SCase {
    const char* what;
    long notice;  // vetoed notice, or -1
    long proc;    // failing procedure, or 0
  } cases[] = {{"start notice", kRoomEnterStart, 0}, {"enter procedure", -1, 3}, {"entered notice", kRoomEntered, 0}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    CRmElement* room = Room("r", 1);
    gVetoNotice = c.notice;
    gVetoWith = 33;
    gFailRoom = "r";
    gFailProc = c.proc;
    gFailWith = 33;
    EXPECT_EQ(33, room->Enter(message));
    // The failing status is also expected in the fixture's err_.
    EXPECT_EQ(33, err_);
    EXPECT_EQ(0u, room->Visitors());
    EXPECT_EQ(0u, room->HasBeenVisited());
    EXPECT_EQ(0, room->Visible());
    EXPECT_EQ(0, ModalDepth());
    gVetoNotice = -1;
    gFailProc = 0;
    EXPECT_EQ(kErrNone, room->Enter(message));
    EXPECT_EQ(1, room->Visible());
    EXPECT_EQ(1, ModalDepth());
    EXPECT_EQ(kErrNone, room->Leave(message));
    EXPECT_EQ(0, ModalDepth());
    delete room;
  }
}

// The room is entered once, then one step is vetoed; the log shows the steps up to and including
// the vetoing one, in the order before notice, procedure, after notice, and the room keeps its
// visitor, its visibility and its modality.
TEST_F(RoomTest, VetoesOfTheDecisionsAndOfLeaving) {
  struct SCase {
    const char* what;
    long notice;
    long proc;
    char op;  // 'e' can-enter, 'l' can-leave, 'L' leave
    const char* log;
  } cases[] = {
      {"before can-enter", kRoomCanEnterBefore, 0, 'e', "r:rm0"},
      {"can-enter procedure", -1, 1, 'e', "r:rm0 r:p1"},
      {"after can-enter", kRoomCanEnterAfter, 0, 'e', "r:rm0 r:p1 r:rm1"},
      {"before can-leave", kRoomCanLeaveBefore, 0, 'l', "r:rm2"},
      {"can-leave procedure", -1, 2, 'l', "r:rm2 r:p2"},
      {"after can-leave", kRoomCanLeaveAfter, 0, 'l', "r:rm2 r:p2 r:rm3"},
      {"leave start", kRoomLeaveStart, 0, 'L', "r:rm6"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    CRmElement* room = Room("r", 1);
    ASSERT_EQ(kErrNone, room->Enter(message));
    // Drops the log of the entry, so only the vetoed call is compared.
    log.lines.clear();
    gVetoNotice = c.notice;
    gVetoWith = 44;
    gFailRoom = "r";
    gFailProc = c.proc;
    gFailWith = 44;
    long status = c.op == 'e' ? room->CanEnter(message) : c.op == 'l' ? room->CanLeave(message) : room->Leave(message);
    EXPECT_EQ(44, status);
    EXPECT_EQ(c.log, log.Joined());
    EXPECT_EQ(1u, room->Visitors());
    EXPECT_EQ(1, room->Visible());
    EXPECT_EQ(1, ModalDepth());
    gVetoNotice = -1;
    gFailProc = 0;
    EXPECT_EQ(kErrNone, room->Leave(message));
    EXPECT_EQ(0, ModalDepth());
    delete room;
  }
}

// A failing leave procedure still completes the leave, but the log stops at p4, without rm7, and
// the status 55 is returned.
TEST_F(RoomTest, AFailingLeaveProcedureStillLeavesWithoutTheLastNotice) {
  CRmElement* room = Room("r", 1);
  ASSERT_EQ(kErrNone, room->Enter(message));
  log.lines.clear();
  gFailRoom = "r";
  gFailProc = 4;
  gFailWith = 55;
  EXPECT_EQ(55, room->Leave(message));
  EXPECT_EQ("r:rm6 r:p4", log.Joined());
  EXPECT_EQ(0u, room->Visitors());
  EXPECT_EQ(0, room->Visible());
  EXPECT_EQ(0, ModalDepth());
  delete room;
}

// The set holds a modal room "a", a non-modal room "b" and a plain element; TearDown deletes the
// set, and a test that already deleted it sets the pointer to null.
class RoomSetTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    set = new CRsElement(CElemCreate(CiRect(0, 0, 50, 50), 1, 1, 0, "set"));
    set->SetCustomProcedure(RoomCustom);
    ASSERT_EQ(kErrNone, set->AddDescendent(Room("a", 1), 1));
    ASSERT_EQ(kErrNone, set->AddDescendent(Room("b", 0), 2));
    ASSERT_EQ(kErrNone, set->AddDescendent(Make("plain"), 3));
  }
  void TearDown() override {
    delete set;
    RoomTest::TearDown();
  }
  // Null when no descendant has the name or when the one found is not a room.
  CRmElement* Child(const char* name) {
    CElement* found = nullptr;
    set->Descendency()->FindByName(name, found, 0);
    return dynamic_cast<CRmElement*>(found);
  }
  // Clears the log first, so each comparison sees only this one call.
  long GoTo(const char* name) {
    log.lines.clear();
    return set->GoTo(name, enter, leave);
  }

  CRsElement* set = nullptr;
  CCFEntryParms enter, leave;
};

// The set's own notices rs0 and rs1 frame every go-to. Going from a to b, both decisions (a
// can-leave rm2 p2 rm3, then b can-enter rm0 p1 rm1) come before any move, and a is left before b
// is entered. The modality drops to 0 because b is not modal.
TEST_F(RoomSetTest, GoingFromRoomToRoom) {
  EXPECT_EQ(kErrNone, GoTo("a"));
  EXPECT_EQ("set:rs0 a:rm0 a:p1 a:rm1 a:rm4 a:p3 a:rm5 set:rs1", log.Joined());
  EXPECT_EQ(Child("a"), set->Current());
  EXPECT_EQ(1, Child("a")->Visible());
  EXPECT_EQ(1, ModalDepth());

  // Going to the current room sends no notices to any room.
  EXPECT_EQ(kErrNone, GoTo("a"));  // the current room: no notices to rooms
  EXPECT_EQ("set:rs0 set:rs1", log.Joined());

  EXPECT_EQ(kErrNone, GoTo("b"));
  EXPECT_EQ("set:rs0 a:rm2 a:p2 a:rm3 b:rm0 b:p1 b:rm1 a:rm6 a:p4 a:rm7 b:rm4 b:p3 b:rm5 set:rs1", log.Joined());
  EXPECT_EQ(Child("b"), set->Current());
  EXPECT_EQ(0, Child("a")->Visible());
  EXPECT_EQ(0, ModalDepth());

  // A null name leaves the current room and leaves no room current, and the pointer is not busy
  // afterwards.
  EXPECT_EQ(kErrNone, GoTo(nullptr));
  EXPECT_EQ(nullptr, set->Current());
  EXPECT_EQ(0u, Child("b")->Visitors());
  EXPECT_EQ(0, CAppl::Appl()->PointerBusy());
}

// A refusal by either room, an unknown name (kErrNotFound) or a non-room (kErrUnexpectedType)
// keeps "a" current with its single visitor and its modality.
TEST_F(RoomSetTest, RefusalsKeepTheCurrentRoom) {
  ASSERT_EQ(kErrNone, GoTo("a"));
  struct SCase {
    const char* what;
    const char* target;
    const char* failRoom;
    long proc;
    long status;
  } cases[] = {
      {"can-leave of the current room", "b", "a", 2, 66},
      {"can-enter of the target", "b", "b", 1, 66},
      {"unknown name", "zz", "", 0, kErrNotFound},
      {"not a room", "plain", "", 0, kErrUnexpectedType},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    gFailRoom = c.failRoom;
    gFailProc = c.proc;
    gFailWith = 66;
    EXPECT_EQ(c.status, GoTo(c.target));
    EXPECT_EQ(Child("a"), set->Current());
    EXPECT_EQ(1u, Child("a")->Visitors());
    EXPECT_EQ(0u, Child("b")->Visitors());
    EXPECT_EQ(1, ModalDepth());
    EXPECT_EQ(0, CAppl::Appl()->PointerBusy());
  }
}

// When b fails to enter, a has already been left, so no room is current and the modality is back
// at 0.
TEST_F(RoomSetTest, ATargetThatFailsToEnterDoesNotBecomeCurrent) {
  ASSERT_EQ(kErrNone, GoTo("a"));
  gFailRoom = "b";
  gFailProc = 3;
  gFailWith = 77;
  EXPECT_EQ(77, GoTo("b"));
  EXPECT_EQ(nullptr, set->Current());
  EXPECT_EQ(0u, Child("a")->Visitors());
  EXPECT_EQ(0u, Child("b")->Visitors());
  EXPECT_EQ(0, ModalDepth());
}

// With a go-to procedure bound, the set only sends its own notices around the call; no room is
// entered, and the pointer was not busy during the call.
TEST_F(RoomSetTest, AGoToProcedureReplacesTheDefaultButNotTheNotices) {
  set->SetGoTo(GoToP);
  EXPECT_EQ(kErrNone, GoTo("a"));
  EXPECT_EQ("set:rs0 goto:a set:rs1", log.Joined());
  EXPECT_EQ(0, gBusySeen);
  EXPECT_EQ(nullptr, set->Current());
  // A veto of the set's start notice returns 88 before the procedure runs, so the log ends at rs0.
  gVetoClass = 'rsel';
  gVetoNotice = kRoomSetGoToStart;
  gVetoWith = 88;
  EXPECT_EQ(88, GoTo("a"));
  EXPECT_EQ("set:rs0", log.Joined());
}

// Deleting the set leaves its current modal room, so the modality returns to where it started.
TEST_F(RoomSetTest, DestroyingTheSetLeavesTheCurrentRoom) {
  ASSERT_EQ(kErrNone, GoTo("a"));
  ASSERT_EQ(1, ModalDepth());
  delete set;
  set = nullptr;
  EXPECT_EQ(0, ModalDepth());
}

// After the contents are destroyed, going nowhere still succeeds and no room is current.
TEST_F(RoomSetTest, ACurrentRoomDestroyedWithTheContentsIsForgotten) {
  ASSERT_EQ(kErrNone, GoTo("b"));
  ASSERT_EQ(kErrNone, set->DestroyDescendents());
  EXPECT_EQ(kErrNone, GoTo(nullptr));
  EXPECT_EQ(nullptr, set->Current());
}

// --- records ---

std::string RoomRecord(unsigned long flags, unsigned long size = 100) {
  // 4+4+16+4+32+4+32+4 makes 100 bytes, with the flags in the last four. A smaller size cuts the
  // record (99 loses the last flag byte); a larger one pads it with zeros.
  CBeBytes b;
  b.Text("rmel", 4).Text("0100", 4).Text("", 16).U32(0).Text("", 32).U32(0).Text("", 32).U32(flags);
  return b.Str().substr(0, size) + std::string(size > 100 ? size - 100 : 0, '\0');
}

// 4+4+16+32+4+32+4+32+4 makes 132 bytes, with the initial room's name in the 32 bytes after the
// first 24.
std::string RoomSetRecord(const char* initial) {
  CBeBytes b;
  b.Text("rsel", 4).Text("0100", 4).Text("", 16).Text(initial, 32).U32(0).Text("", 32).U32(0).Text("", 32).U32(0);
  return b.Str();
}

// Record 10 has flags 0x1A, record 11 has no room record at all, and the room records of 12 and 13
// are one byte short and one byte long.
TEST_F(RoomTest, RoomRecordsSetTheFlagsAndDamagedOnesAreRefused) {
  Put("elem", 10, "room", ElemRecord(CiRect(0, 0, 10, 10), 0x2));
  Put("rmel", 10, "room", RoomRecord(0x1A));  // destroy on leave, hide on leave, modal
  Put("elem", 11, "plain", ElemRecord(CiRect(0, 0, 10, 10), 0x2));
  Put("elem", 12, "short", ElemRecord(CiRect(0, 0, 10, 10), 0x2));
  Put("rmel", 12, "short", RoomRecord(0x1A, 99));
  Put("elem", 13, "long", ElemRecord(CiRect(0, 0, 10, 10), 0x2));
  Put("rmel", 13, "long", RoomRecord(0x1A, 101));

  CRmElement* room = nullptr;
  ASSERT_EQ(kErrNone, CRmElement::CreateFromRes(room, *env, "room"));
  EXPECT_EQ(0, room->ConstructOnEnter());
  EXPECT_EQ(1, room->DestroyOnLeave());
  EXPECT_EQ(0, room->ShowOnEnter());
  EXPECT_EQ(1, room->HideOnLeave());
  EXPECT_EQ(1, room->Modal());
  delete room;

  // Without a room record the room builds its contents on entry and is not modal.
  ASSERT_EQ(kErrNone, CRmElement::CreateFromRes(room, *env, 11));  // no room record: the defaults
  EXPECT_EQ(1, room->ConstructOnEnter());
  EXPECT_EQ(0, room->Modal());
  delete room;

  // A room record of the wrong size is refused, and the out pointer is left null.
  EXPECT_EQ(kErrInvalidFormat, CRmElement::CreateFromRes(room, *env, 12));
  EXPECT_EQ(nullptr, room);
  EXPECT_EQ(kErrInvalidFormat, CRmElement::CreateFromRes(room, *env, 13));
  EXPECT_EQ(nullptr, room);
}

// The contents set lists two items. Each first entry builds them and each last leave destroys
// them, over two rounds, starting from a room whose contents were destroyed beforehand.
TEST_F(RoomTest, ContentsAreBuiltOnTheFirstEntryAndDestroyedAfterTheLast) {
  Put("elem", 20, "room", ElemRecord(CiRect(0, 0, 10, 10), 0x12, 21));
  Put("rmel", 20, "room", RoomRecord(0xF));
  Put("eset", 21, "contents", SetRecord({{"elem", 22, 1}, {"elem", 22, 2}}));
  Put("elem", 22, "item", ElemRecord(CiRect(1, 1, 5, 5), 0x3));
  CRmElement* room = nullptr;
  ASSERT_EQ(kErrNone, CRmElement::CreateFromRes(room, *env, 20));
  ASSERT_EQ(kErrNone, room->DestroyDescendents());
  ASSERT_EQ(nullptr, room->Descendency());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(kErrNone, room->Enter(message));
    ASSERT_NE(nullptr, room->Descendency());
    EXPECT_EQ(2u, room->Descendency()->Used());
    EXPECT_EQ(1, room->Visible());
    ASSERT_EQ(kErrNone, room->Leave(message));
    // After the leave, the descendency may be gone or merely empty; either is accepted.
    EXPECT_TRUE(!room->Descendency() || room->Descendency()->Used() == 0);
    EXPECT_EQ(0, room->Visible());
  }
  delete room;
}

// Creating the set is expected to enter the room named in its record, with the set as that room's
// administrator; naming a plain element instead fails with kErrUnexpectedType.
TEST_F(RoomTest, ARoomSetRecordEntersItsInitialRoom) {
  Put("elem", 40, "set", ElemRecord(CiRect(0, 0, 50, 50), 0x13, 41));
  Put("rsel", 40, "set", RoomSetRecord("second"));
  Put("eset", 41, "rooms", SetRecord({{"rmel", 42, 1}, {"rmel", 43, 2}, {"elem", 44, 3}}));
  Put("elem", 42, "first", ElemRecord(CiRect(0, 0, 10, 10), 0x2));
  Put("elem", 43, "second", ElemRecord(CiRect(0, 0, 10, 10), 0x2));
  Put("elem", 44, "plain", ElemRecord(CiRect(0, 0, 10, 10), 0x2));
  Put("elem", 45, "badset", ElemRecord(CiRect(0, 0, 50, 50), 0x13, 41));
  Put("rsel", 45, "badset", RoomSetRecord("plain"));

  CRsElement* rooms = nullptr;
  ASSERT_EQ(kErrNone, CRsElement::CreateFromRes(rooms, *env, 40));
  ASSERT_NE(nullptr, rooms->Current());
  EXPECT_STREQ("second", rooms->Current()->Name());
  EXPECT_EQ(1u, rooms->Current()->Visitors());
  EXPECT_EQ(1, rooms->Current()->Visible());
  EXPECT_EQ(rooms, rooms->Current()->Administrator());
  delete rooms;

  EXPECT_EQ(kErrUnexpectedType, CRsElement::CreateFromRes(rooms, *env, "badset"));
  EXPECT_EQ(nullptr, rooms);
}

}  // namespace
