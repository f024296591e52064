#include "uicore/dialog/ModalDialog.h"

#include <windows.h>

#include "components/zPlatformUtils/ResEnvUtils.h"
#include "core/application/Appl.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/HoElement.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/TextElement.h"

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
    : zCUICanvas(zCUIMsgSys::MsgSys(), kStylePopup), hostCanvas(nullptr), dialogElement(nullptr), accepted(0) {}

// A panel that never reached a host's tree is still the dialog's own.
zCModalDialog::~zCModalDialog() {
  if (hostCanvas) DetachFromCanvas();
  delete dialogElement;
}

unsigned char zCModalDialog::Visible() const {
  if (hostCanvas) return 1;
  if (HostCanvas()) return HostCanvas()->Visible();
  return DestWindow() && IsWindowVisible(DestWindow()) ? 1 : 0;
}

// --- Building and showing the panel -------------------------------------------------------------

long zCModalDialog::SetupElements(char* const question, CResourceEnv* env) {
  if (!env) return kErrInvalidParameter;
  delete dialogElement;
  dialogElement = nullptr;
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
  if (host) host->SetEmbeddedCanvas(this);
  return 0;
}

long zCModalDialog::Prepare() {
  CHoElement* root = hostCanvas ? hostCanvas->UIHoElement() : nullptr;
  if (!root || !dialogElement) return kErrInvalidParameter;
  long status = root->AddDescendent(dialogElement, kDefaultPriority, 0);
  if (status) return status;
  status = dialogElement->SetHighestPriority(0);
  if (status) return status;
  const CiRect area = dialogElement->LocalPhLocation();
  status = root->RenderArea(area, 1);
  root->SetMustRender(0);
  const CiRect onCanvas = root->LocalToParent(area);
  hostCanvas->Invalidate(&onCanvas);
  return status;
}

long zCModalDialog::DetachFromCanvas() {
  if (!hostCanvas) return 0;
  hostCanvas->SetEmbeddedCanvas(nullptr);
  CHoElement* root = hostCanvas->UIHoElement();
  if (dialogElement) {
    const CiRect area = dialogElement->LocalPhLocation();
    // A panel that never became a child (Prepare failed before) is deleted here.
    if (root && dialogElement->Parent() == root)
      root->DestroyDescendent(dialogElement, 1, 0);
    else
      delete dialogElement;
    dialogElement = nullptr;
    if (root) root->Invalidated(area, 1);
  }
  hostCanvas = nullptr;
  return 0;
}

// --- Choosing and input ---------------------------------------------------------------------------

long zCModalDialog::DispatchSelected(zCUIMsg* msg, unsigned char gate) {
  if (!gate) return 0;
  const unsigned char ok = msg->NameEqual(OKName());
  if (!ok && !msg->NameEqual(CancelName())) return zCUICanvas::DispatchSelected(msg, 1);
  EndModal();
  DetachFromCanvas();
  if (CAppl::Appl()) CAppl::Appl()->StopNested();
  if (ok) accepted = 1;
  return kErrHandled;
}

long zCModalDialog::HandleButtonDown(CPlatformData* event) {
  if (EmbeddedCanvas()) return EmbeddedCanvas()->HandleButtonDown(event);
  if (!dialogElement || !hostCanvas) return 0;
  event->SetMessage4(reinterpret_cast<char*>(this));
  const C2iVector onHost = hostCanvas->CorvixDesktopToLocal(event->PointerLoc());
  CHoElement* root = hostCanvas->UIHoElement();
  const C2iVector point = dialogElement->ParentToLocal(root ? root->ParentToLocal(onHost) : onHost);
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
  if (!Visible() || ModalCheck() || !dialogElement || !hostCanvas) return 0;
  CAppl* appl = CAppl::Appl();
  const C2iVector onHost = hostCanvas->CorvixDesktopToLocal(appl ? appl->PointerLoc() : C2iVector(0, 0));
  CHoElement* root = hostCanvas->UIHoElement();
  const long status = dialogElement->Heartbeat(dialogElement->ParentToLocal(root ? root->ParentToLocal(onHost) : onHost));
  TellStatus(status);
  return 0;
}

// --- The whole question ---------------------------------------------------------------------------

long zCModalDialog::Ask(zCUICanvas* host) {
  AttachToCanvas(host);
  if (Prepare()) {
    DetachFromCanvas();
    return kErrCancelled;
  }
  BeginModal();
  if (CAppl::Appl()) CAppl::Appl()->RunNested();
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
