/*
 * Tests how CExObject behaves. Each object gets a serial marker when it is constructed, and copy
 * construction and assignment leave existing markers alone. The name, class and group come from a
 * creation record, a null name clears the field, and longer text is cut to 31 characters.
 * User-data setters and name copying go through virtual methods, which RecordingObject counts. The
 * registration hooks set and clear the host, and a copy starts with no host.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/runtime/code/ExObject.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {

// Counts calls to the two virtual setters, so a test can tell whether base-class code reaches an
// override.
class RecordingObject : public CExObject {
 public:
  using CExObject::CExObject;
  intptr_t SetUserData(EUserData index, intptr_t value) override {
    ++userDataCalls;
    return CExObject::SetUserData(index, value);
  }
  void SetName(const char* text) override {
    ++nameCalls;
    CExObject::SetName(text);
  }
  int userDataCalls = 0;
  // Static because the count must be reset before the assignment is checked.
  static int nameCalls;
};

int RecordingObject::nameCalls = 0;

}  // namespace

TEST(ExObject, MarkersAreSerialAndNeverCopied) {
  CExObject* a = new CExObject;
  CExObject* b = new CExObject;
  // Markers are consecutive: b is one past a, and the copy is one past b rather than a's marker.
  EXPECT_EQ(a->Marker() + 1, b->Marker());
  CExObject* copy = new CExObject(*a);
  EXPECT_EQ(b->Marker() + 1, copy->Marker());
  unsigned long bMarker = b->Marker();
  *b = *a;
  // Assignment copies the contents but keeps the target's own marker.
  EXPECT_EQ(bMarker, b->Marker());
  delete a;
  delete b;
  delete copy;
}

TEST(ExObject, NamesAreCopiedClearedAndBounded) {
  CExObjCreate create("knob", "slider", "panel");
  CExObject* object = new CExObject(&create);
  EXPECT_STREQ("knob", object->Name());
  EXPECT_STREQ("slider", object->Class());
  EXPECT_STREQ("panel", object->Group());
  object->SetName(nullptr);
  EXPECT_STREQ("", object->Name());
  object->SetGroup("a group name that is much longer than the field");
  // The group field holds at most 31 characters.
  EXPECT_EQ(31u, std::strlen(object->Group()));
  delete object;

  CExObject* bare = new CExObject;
  EXPECT_STREQ("", bare->Name());
  EXPECT_STREQ("", bare->Class());
  EXPECT_STREQ("", bare->Group());
  delete bare;
}

TEST(ExObject, UserWordsGoThroughTheVirtualSetter) {
  RecordingObject* object = new RecordingObject;
  EXPECT_EQ(0, object->SetUserData2(7));
  EXPECT_EQ(7, object->UserData2());
  EXPECT_EQ(7, object->SetUserData2(9));
  // Both SetUserData2 calls went through the overridden SetUserData.
  EXPECT_EQ(2, object->userDataCalls);
  RecordingObject* other = new RecordingObject;
  RecordingObject::nameCalls = 0;
  *other = *object;  // assignment reaches the override
  // Assignment copies the name through the virtual SetName exactly once.
  EXPECT_EQ(1, RecordingObject::nameCalls);
  EXPECT_EQ(9, other->UserData2());
  delete object;
  delete other;
}

TEST(ExObject, HooksSetTheHostAndCopiesStartUnregistered) {
  CExObject* object = new CExObject;
  // Only compared as a host identity by this test.
  CExSystem* system = reinterpret_cast<CExSystem*>(0x1000);
  EXPECT_EQ(kErrNone, object->Registering(system));
  EXPECT_EQ(system, object->Host());
  CExObject* copy = new CExObject(*object);
  // The copy does not take over the source's host.
  EXPECT_EQ(nullptr, copy->Host());
  EXPECT_EQ(kErrNone, object->Unregistering(system));
  EXPECT_EQ(nullptr, object->Host());
  EXPECT_TRUE(copy->IsValid());
  delete object;
  delete copy;
}
