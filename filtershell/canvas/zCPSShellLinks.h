#pragma once
// The filter canvas's links out of the dialog: the help document and the web address, both
// opened with the shell's "open" verb. Their paths and error texts come from the indexed texts
// "help file path", "help file errors", "web address" and "web address errors" of the
// application's resources. A failure is shown to the user, never answered. The floating-point
// unit is reset after every shell call, since shell extensions may change its control word.
#include <cstdint>

#include "filtershell/zCPSFilterSys_export.h"

class ZCPSFILTERSYS_API zCPSShellLinks {
 public:
  enum { kPathSize = 256 };
  // Opens target; answers the shell's value (above 32 for success). Tests replace it.
  typedef intptr_t (*CShellOpen)(const char* target);
  static void SetShellOpen(CShellOpen open);

  // helpPath is the canvas's; when empty it is filled from "help file path" first. Answers 0.
  static long OpenHelpDocument(char (&helpPath)[kPathSize]);
  static long OpenWebBrowser();

 private:
  // Opens target and resets the floating-point unit; true when the shell succeeded.
  static bool Open(const char* target);
  // Entry of the error text errorsName shown through the application.
  static void NotifyFailure(const char* errorsName, unsigned long entry);
  virtual void NeverInstantiated() = 0;
};
