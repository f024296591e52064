// The filter canvas's side of the progressive preview: the preview panel's set-up, the preview
// record, the step loop on the heartbeat and the way to the parameter server. The rules live in
// zCProgressivePreview (the canvas's engine); here they meet the panel and the window.
#include "core/application/Appl.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ImageElement.h"
#include "filtershell/system/zCBusyPointer.h"
#include "filtershell/canvas/zCPSCanvas.h"
#include "filtershell/preview/zCPSPreview.h"

long zCPSCanvas::SetupPreview(char* const elementPath, zCPSPreviewLook::EPreviewMode mode,
                              zCPSPreviewLook::EFlags flags) {
  CElement* root = HoElement();
  CElement* element = nullptr;
  long status = root && elementPath ? root->FindByPathName(elementPath, element) : (long)kErrNotFound;
  if (status == 0 && !element) status = kErrUnexpectedType;
  if (status) return status;
  if (!element->Descendency() && (status = element->ConstructDescendents(1, 1))) return status;
  zCPSPreview* made = new zCPSPreview;
  if (!made) return kErrOutOfMemory;
  DeletePreview();
  preview = made;
  element->SetGroup(static_cast<zCUICanvas*>(this)->CanvasName());  // the panel's messages reach this canvas
  if ((status = preview->Setup(element, mode, flags))) return status;
  return CalcPreviewParms(0);
}

long zCPSCanvas::CalcPreviewParms(unsigned char reload) {
  if (!preview) return kErrNotFound;
  zCBusyPointer busy;
  long status = preview->UpdateSrcImage(reload);
  if (status) return status;
  if ((status = preview->CopySrcToDest())) return status;
  CImage* dest = preview->DstPreview();
  if (CImElement* image = preview->Preview()) {
    const CiRect centred =
        zCProgressivePreview::PreviewRect((long)dest->Width(), (long)dest->Rows(), image->LocalLocation());
    previewRect = image->Translate(centred, nullptr);
  }
  engine.SetImages(dest, preview->SrcPreview());
  engine.ResetParmsFromHost(preview->PreviewMode() == zCPSPreviewLook::kUnfilled);
  return 0;
}

long zCPSCanvas::PreviewHeartbeat(unsigned char loop, unsigned char show, unsigned char yield) {
  zCPSEffect* e = engine.Effect();
  if (!e || !(e->Flags() & zCPSEffect::kPreviewDirty)) return 0;
  if (!preview) {
    // Nothing to render into: the run stops as after a failed step, so it is told once.
    e->SetFlags(e->Flags() & ~(unsigned long)zCPSEffect::kPreviewDirty);
    return kErrNotFound;
  }
  engine.SetImages(preview->DstPreview(), preview->SrcPreview());
  return engine.PreviewHeartbeat(loop, show, yield);
}

long zCPSCanvas::SetEffectPrevLevel(unsigned long level) { return engine.SetEffectPrevLevel(level); }

long zCPSCanvas::Heartbeat() {
  CElement* root = HoElement();
  if (!root || !root->Visible()) return 0;
  if (CurModality() == Modality()) {
    const long status = PreviewHeartbeat(1, 1, 1);
    if (status && engine.ShouldTell(status) && CAppl::Appl()) CAppl::Appl()->Tell(status);
  }
  return zCUICanvas::Heartbeat();
}

void zCPSCanvas::SetMsgTarget(zCComponent* target) {
  msgTarget = target;
  engine.SetMsgTarget(target);
  if (!parmServer) parmServer = engine.ParmServer();
}

long zCPSCanvas::AddToParmServer(zCParm* parm, char* const name, char* const info) {
  long status = engine.AddToParmServer(parm, name, info);
  if (!parmServer) parmServer = engine.ParmServer();
  return status;
}

long zCPSCanvas::ParmRequest(zCParm*& parm, char* const name) {
  long status = engine.ParmRequest(parm, name);
  if (!parmServer) parmServer = engine.ParmServer();
  return status;
}

long zCPSCanvas::PreviewProcessMessage(zCUIMsg* msg) {
  if (!preview) return 0;
  const long sizeBefore = preview->PreviewSizeEnum();
  const long answer = preview->ProcessMessage(msg);
  if (preview->PreviewSizeEnum() != sizeBefore) {
    // A new size needs preview images of that size, and the effect renders them again.
    CalcPreviewParms(1);
    if (engine.Effect()) engine.Restart();
    InvalidatePreviewImage();
  }
  return answer;
}

void zCPSCanvas::TerminatePreview() {
  if (preview) preview->Terminate();
}

void zCPSCanvas::DeletePreview() {
  engine.SetImages(nullptr, nullptr);
  delete preview;
  preview = nullptr;
}

CImage* zCPSCanvas::PreviewDestination() { return preview ? preview->DstPreview() : nullptr; }

long zCPSCanvas::PreviewSizeValue() { return preview ? preview->PreviewSizeEnum() : 0; }

void zCPSCanvas::InvalidatePreviewImage() {
  if (preview) preview->Invalidated(1);
}

void zCPSCanvas::ShowPreviewChange(const CiRect& area) {
  if (preview && preview->Preview()) preview->Preview()->Invalidated(area, 1);
}
