#pragma once
// Shared pieces of the element tests: an application with a spool environment, elements that
// record what reaches them, and a root that records the invalidations that climb to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/element/ElSystem.h"
#include "elements/element/Element.h"
#include "testsupport/SpoolAppl.h"

// A log of what the test procedures saw, in order.
struct CElementLog {
  std::vector<std::string> lines;
  void Add(const std::string& line) { lines.push_back(line); }
  std::string Joined() const {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : " ") + l;
    return out;
  }
};

extern CElementLog* gLog;

// A root that keeps every area that reaches it (its parent coordinates).
class CRecordingRoot : public CElement {
 public:
  explicit CRecordingRoot(const CiRect& location) : CElement(CElemCreate(location, 1, 1, 0, "root")) {}
  long InvalidatedPr(const CiRect& area, unsigned char containers) override {
    if (area.Empty()) return 0;
    if (containers && ContainerMode()) return InvalidatedDePr(area, 0);
    repaints.push_back(area);
    return 0;
  }
  std::vector<CiRect> repaints;
};

class ElementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log.lines.clear();
    gLog = &log;
    ASSERT_TRUE(appl.IsValid());
  }
  void TearDown() override { gLog = nullptr; }

  // A visible, active element without blitter; deleted by its parent or by the test.
  static CElement* Make(const char* name, const CiRect& location = CiRect(0, 0, 10, 10), unsigned char visible = 1) {
    return new CElement(CElemCreate(location, visible, 1, 0, name));
  }
  static long Add(CElement* parent, CElement* child, long priority) { return parent->AddDescendent(child, priority, 0); }

  // Names of the children from the first row (lowest priority) on, after a sort.
  static std::string ChildNames(CElement* parent) {
    std::string out;
    CElSystem* table = parent->Descendency();
    if (!table) return out;
    table->SortByPriority();
    for (unsigned long i = 0; i < table->Used(); ++i) {
      CElement* e = nullptr;
      table->Element(i, e);
      out += (out.empty() ? "" : " ") + std::string(e ? e->Name() : "?");
    }
    return out;
  }

  CSpoolTestAppl appl;
  CElementLog log;
};

// A custom procedure that logs notices as "name:value" and answers the veto set for a value.
long LoggingCustom(CElement* element, CElement*& target, const C2iVector& point, CCFEntryParms& message);
extern long gVetoValue;   // the notice value to veto, -1 for none
extern long gVetoAnswer;  // the answer given to it
