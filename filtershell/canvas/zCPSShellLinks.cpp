#include "filtershell/canvas/zCPSShellLinks.h"

#include <windows.h>

#include <float.h>

#include "core/application/Appl.h"
#include "core/runtime/files/FileSpec.h"
#include "filtershell/system/zCBusyPointer.h"
#include "filtershell/system/zCIxEntry.h"

namespace {

intptr_t ShellOpen(const char* target) {
  return (intptr_t)ShellExecuteA(GetDesktopWindow(), "open", target, nullptr, nullptr, SW_SHOW);
}

zCPSShellLinks::CShellOpen shellOpen = ShellOpen;

// Shell extensions loaded by the call may leave the floating-point unit changed. _fpreset resets
// the x87 unit only; the arithmetic of a 64-bit program runs in SSE, whose rounding, exception
// masks and denormal mode are set back to their defaults here as well.
void ResetFloatingPoint() {
  _fpreset();
  _controlfp(_RC_NEAR | _MCW_EM | _DN_SAVE, _MCW_RC | _MCW_EM | _MCW_DN);
}

CResourceEnv* ApplResources() { return CAppl::Appl() ? CAppl::Appl()->ResEnv() : nullptr; }

}  // namespace

void zCPSShellLinks::SetShellOpen(CShellOpen open) { shellOpen = open ? open : ShellOpen; }

bool zCPSShellLinks::Open(const char* target) {
  intptr_t answer = shellOpen(target);
  ResetFloatingPoint();
  return answer > 32;
}

void zCPSShellLinks::NotifyFailure(const char* errorsName, unsigned long entry) {
  char text[kPathSize] = {0};
  zCIxEntry::Read(ApplResources(), errorsName, entry, text, sizeof text);
  if (text[0] && CAppl::Appl()) CAppl::Appl()->NotifyError(text);
}

long zCPSShellLinks::OpenHelpDocument(char (&helpPath)[kPathSize]) {
  zCBusyPointer busy;
  if (!helpPath[0]) zCIxEntry::Read(ApplResources(), "help file path", 0, helpPath, kPathSize);
  if (!helpPath[0]) return 0;
  CFileSp fsp;
  fsp.Set(helpPath, 0, 0);
  if (!Open(fsp.Path())) NotifyFailure("help file errors", 1);
  return 0;
}

long zCPSShellLinks::OpenWebBrowser() {
  zCBusyPointer busy;
  char address[kPathSize] = {0};
  zCIxEntry::Read(ApplResources(), "web address", 0, address, sizeof address);
  if (!address[0]) return 0;
  if (!Open(address)) NotifyFailure("web address errors", 1);
  return 0;
}
