#include "uicore/dialog/ModalDialog.h"

#include <windows.h>

#include "components/zPlatformUtils/ResEnvUtils.h"
#include "core/application/Appl.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/HoElement.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/TextElement.h"
#include "uicore/canvas/UIHoElement.h"

const char zCModalDialog::canvasname[] = "modal dialog";
const char zCModalDialog::datafile[] = "modaldialog.dat";

namespace {

const char kQuestionName[] = "question";

void TellStatus(long status) {
  CAppl* appl = CAppl::Appl();
  if (status && appl && CorvixReportError_(status)) appl->Tell(status);
}

// Closes an environment this code opened, whatever the path out.
class COwnedEnv {
 public:
  COwnedEnv() = default;
  ~COwnedEnv() { delete env; }
  COwnedEnv(const COwnedEnv&) = delete;
  COwnedEnv& operator=(const COwnedEnv&) = delete;
  CResourceEnv* env = nullptr;
};

}  // namespace

zCModalDialog::zCModalDialog()
    : zCUICanvas(zCUIMsgSys::MsgSys(), kStylePopup),
      hostCanvas(nullptr),
      dialogElement(nullptr),
      accepted(0),
      hostSerial(0),
      asking(0),
      loopDepth(0),
      watchRunning(0),
      watch(this) {}

// A panel that never reached a host's tree is still the dialog's own.
zCModalDialog::~zCModalDialog() {
  if (hostCanvas) DetachFromCanvas();
  DeletePanel();
}

void zCModalDialog::DeletePanel() {
  CCoElement* panel = dialogElement;
  dialogElement = nullptr;  // first, so that the watch does not take it for the host's doing
  delete panel;
}

unsigned char zCModalDialog::Visible() const {
  if (HostLive()) return 1;
  if (HostCanvas()) return HostCanvas()->Visible();
  return DestWindow() && IsWindowVisible(DestWindow()) ? 1 : 0;
}

// --- Building and showing the panel -------------------------------------------------------------

long zCModalDialog::SetupElements(char* const question, CResourceEnv* env) {
  if (!env) return kErrInvalidParameter;
  DeletePanel();
  CCoElement* panel = nullptr;
  long status = CCoElement::CreateFromRes(panel, *env, canvasname);
  if (status) return status;
  CElement* found = nullptr;
  status = static_cast<CElement*>(panel)->FindByPathName(kQuestionName, found);
  if (!status && (!found || found->Identity() != 'txel')) status = kErrNotFound;
  if (!status) status = SetTxLocalString(static_cast<CTxElement*>(found), question, 0, -1, -1);
  if (status) {
    delete panel;
    return status;
  }
  panel->SetRenderProcedure(PanelRender);
  dialogElement = panel;
  return 0;
}

long zCModalDialog::AttachToCanvas(zCUICanvas* host) {
  hostCanvas = host;
  hostSerial = host ? host->Serial() : 0;
  if (host) host->SetEmbeddedCanvas(this);
  return 0;
}

CiRect zCModalDialog::PanelArea(const CElement* root) const {
  return dialogElement->Translate(dialogElement->LocalPhLocation(), root);
}

// The panel goes into the root of the outermost canvas that shows the host, so that canvas is
// the one whose window shows it.
long zCModalDialog::Prepare() {
  CHoElement* root = HostLive() ? hostCanvas->UIHoElement() : nullptr;
  if (!root || !dialogElement) return kErrInvalidParameter;
  long status = root->AddDescendent(dialogElement, kDefaultPriority, 0);
  if (status) return status;
  status = dialogElement->SetHighestPriority(0);
  if (status) return status;
  const CiRect area = PanelArea(root);
  status = root->RenderArea(area, 1);
  root->SetMustRender(0);
  const CiRect onCanvas = root->LocalToParent(area);
  root->Canvas()->Invalidate(&onCanvas);
  return status;
}

// A host that was deleted behind a host link is not touched; the panel then still lies in the
// root it was put into, which lives as long as the panel does (the watch says when it goes).
long zCModalDialog::DetachFromCanvas() {
  if (!hostCanvas) return 0;
  if (HostLive()) hostCanvas->SetEmbeddedCanvas(nullptr);
  if (CCoElement* panel = dialogElement) {
    CElement* root = panel->Parent();
    const CiRect area = PanelArea(root);
    dialogElement = nullptr;  // first, so that the watch does not take it for the host's doing
    // A panel that never became a child (Prepare failed before) is deleted here.
    if (root) {
      root->DestroyDescendent(panel, 1, 0);
      root->Invalidated(area, 1);
    } else {
      delete panel;
    }
  }
  hostCanvas = nullptr;
  return 0;
}

zCUICanvas* zCModalDialog::Host() const { return HostLive() ? hostCanvas : nullptr; }

unsigned char zCModalDialog::HostLive() const { return hostCanvas && IsLiveCanvas(hostCanvas, hostSerial); }

// --- Choosing and input ---------------------------------------------------------------------------

long zCModalDialog::DispatchSelected(zCUIMsg* msg, unsigned char gate) {
  if (!gate) return 0;
  const unsigned char ok = msg->NameEqual(OKName());
  if (!ok && !msg->NameEqual(CancelName())) return zCUICanvas::DispatchSelected(msg, 1);
  EndModal();
  DetachFromCanvas();
  StopLoop();
  if (ok) accepted = 1;
  return kErrHandled;
}

void zCModalDialog::CPanelWatch::Forget(CElement* element) {
  if (element && element == dialog->dialogElement) dialog->PanelGone();
}

// Nothing else happens here: the host may be half destroyed. The question ends at the next
// heartbeat.
void zCModalDialog::PanelGone() {
  dialogElement = nullptr;
  // A host that is being destroyed has already left the message system: it is not touched.
  if (HostLive() && hostCanvas->EmbeddedCanvas() == this)
    hostCanvas->SetEmbeddedCanvas(nullptr);
  hostCanvas = nullptr;
}

void zCModalDialog::EndQuestion() {
  if (!asking) return;
  EndModal();
  StopLoop();
}

// A question stops the loop it runs in, also under another nested loop (a second question, a
// modal loop): that one runs on, and the question's loop ends when control is back in it.
void zCModalDialog::StopLoop() {
  CAppl* appl = CAppl::Appl();
  if (appl && asking)
    appl->StopNestedAt(loopDepth);
  else if (appl)
    appl->StopNested();
  asking = 0;
}

// A program that drives the loop without running the application is not watched.
unsigned char zCModalDialog::ApplicationStopped() const {
  return watchRunning && CAppl::Appl() && !CAppl::Appl()->IsRunning();
}

long zCModalDialog::HandleButtonDown(CPlatformData* event) {
  if (EmbeddedCanvas()) return EmbeddedCanvas()->HandleButtonDown(event);
  if (!dialogElement || !HostLive()) return 0;
  event->SetMessage4(reinterpret_cast<char*>(this));
  const C2iVector point = dialogElement->CorvixDesktopToLocal(event->PointerLoc());
  CElement* target = nullptr;
  const long status = dialogElement->Button(target, point, *event);
  TellStatus(status);
  return target ? (long)kErrHandled : 0l;
}

long zCModalDialog::HandleKeyDown(CPlatformData* event) {
  if (!IsValid() || !Visible() || ModalCheck() || !dialogElement) return 0;
  event->SetMessage4(reinterpret_cast<char*>(this));
  CElement* target = nullptr;
  const long status = dialogElement->Key(target, *event);
  TellStatus(status);
  return status;
}

long zCModalDialog::Heartbeat() {
  // A question whose panel or host is gone, or whose application stopped, ends as if cancelled.
  if (asking && (!dialogElement || !HostLive() || ApplicationStopped())) {
    DetachFromCanvas();
    EndQuestion();
    return 0;
  }
  if (!Visible() || ModalCheck() || !dialogElement || !HostLive() || !BeatDue()) return 0;
  CAppl* appl = CAppl::Appl();
  const C2iVector pointer = appl ? appl->PointerLoc() : C2iVector(0, 0);
  // Through the panel's parents to the canvas whose root holds it, and so to the desktop.
  const long status = dialogElement->Heartbeat(dialogElement->CorvixDesktopToLocal(pointer));
  if (status && CorvixReportError_(status)) TellThrottled(status);
  return 0;
}

// --- The whole question ---------------------------------------------------------------------------

long zCModalDialog::Ask(zCUICanvas* host) {
  AttachToCanvas(host);
  if (Prepare()) {
    DetachFromCanvas();
    return kErrCancelled;
  }
  CAppl* appl = CAppl::Appl();
  BeginModal();
  asking = 1;
  watchRunning = appl && appl->IsRunning();
  loopDepth = appl ? appl->Nesting() + 1 : 0;
  if (appl) appl->RunNested();
  asking = 0;
  return accepted ? 0 : (long)kErrCancelled;
}

long zCModalDialog::OKCancelDialog(char* const question, zCUICanvas* host, CResourceEnv* env) {
  COwnedEnv opened;
  if (!env) {
    const long status = zCResEnvUtils::CreateData(opened.env, const_cast<char*>(datafile), CFile::kPermRead);
    if (status) return status;
    env = opened.env;
  }
  zCModalDialog* dialog = new zCModalDialog();
  if (!dialog) return kErrOutOfMemory;
  long status = dialog->SetupElements(question, env);
  if (!status) status = dialog->Ask(host);
  delete dialog;
  return status;
}
