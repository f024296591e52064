#pragma once
// Shared pieces of the menu tests: an application whose button state the test sets, a clock the
// test moves (microseconds run on by themselves so that busy waits end), and a parent element.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "elements/element/Element.h"
#include "testsupport/SpoolAppl.h"
#include "testsupport/TempFolder.h"
#include "uicore/menus/MenuClock.h"

class CMenuTestAppl : public CSpoolTestAppl {
 public:
  unsigned char ButtonDown() override { return button; }
  unsigned char ButtonStillDown() override { return button; }
  unsigned char EitherButtonDown() override { return button; }
  unsigned char EitherButtonStillDown() override { return button; }
  unsigned char CanActivate(unsigned long) override { return 1; }
  unsigned char button = 0;
};

struct CTestClock {
  static unsigned long nowMs;
  static unsigned long nowUs;
  static unsigned long MilliSeconds() { return nowMs; }
  static unsigned long MicroSeconds() { return nowUs += 25000; }
  static void Delay(unsigned long ms) { nowMs += ms; }
};

// The shared data folder of a test application: "vexaos\\data\\popupmenu.dat" made empty and
// valid, and text tables put into it.
class CSharedMenuFile {
 public:
  explicit CSharedMenuFile(const CTestFolder& folder) : folder(folder) {}
  std::string Path() const;
  // Makes the file; with texts, one text table per name.
  bool Make(const std::vector<std::pair<std::string, std::vector<std::string>>>& tables = {});

 private:
  const CTestFolder& folder;
};

class CPopUpMenu;

// A menu under parent of n entries of solid grey, 18 x 120 each, that every choice closes; the
// menu owns its entries.
CPopUpMenu* NewSolidMenu(CElement* parent, long n);

class MenuTest : public ::testing::Test {
 protected:
  MenuTest() : clock(CTestClock::MilliSeconds, CTestClock::MicroSeconds, CTestClock::Delay) {}
  void SetUp() override {
    CTestClock::nowMs = 1000;
    CTestClock::nowUs = 0;
    ASSERT_TRUE(appl.IsValid());
    parent = new CElement(CElemCreate(CiRect(0, 0, 600, 800), 1, 1, 0, "parent"));
    ASSERT_TRUE(parent->IsValid());
  }
  void TearDown() override { delete parent; }
  // A caller element of the given size for a menu entry.
  static CElement* Entry(long height, long width = 60) {
    return new CElement(CElemCreate(CiRect(0, 0, height, width), 1, 1, 0, "entry"));
  }

  CMenuTestAppl appl;
  CMenuClockSwap clock;
  CElement* parent = nullptr;
};

// A menu test whose application folder is a fresh temporary folder, where the shared data folder
// (CSharedMenuFile) is made.
class MenuFolderTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    ASSERT_TRUE(folder.IsValid());
    appl.SetApplFolder(folder.Path());
  }

  CTestFolder folder;
};
