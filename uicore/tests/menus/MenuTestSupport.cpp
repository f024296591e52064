#include "uicore/tests/menus/MenuTestSupport.h"

unsigned long CTestClock::nowMs = 0;
unsigned long CTestClock::nowUs = 0;
