#pragma once
// A small application object for the tests: records what it would show instead of opening
// message boxes, which would wait for a click on the virtual display.
#include <string>
#include <vector>

#include "core/application/Appl.h"
#include "core/runtime/status/CorvixStatus.h"

class CTestAppl : public CAppl {
 public:
  CTestAppl() : CAppl(CApplParms("Qelv tests", 0, 0, 0)) {}
  explicit CTestAppl(const CApplParms& parms) : CAppl(parms) {}

  void NotifyError(const char* text) override {
    messages.push_back(text ? text : "");
    if (onNotify) onNotify(text);
  }
  unsigned char ShowMenuBar() override {
    ++menuBarShown;
    if (onShowMenuBar) onShowMenuBar();
    return CAppl::ShowMenuBar();
  }
  long ResolveApplRelative(char* const, CFileSp&) override { return kErrNotImplemented; }

  std::vector<std::string> messages;
  int menuBarShown = 0;
  void (*onNotify)(const char*) = nullptr;
  void (*onShowMenuBar)() = nullptr;
};
