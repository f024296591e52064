// The cover: a hidden pop-up canvas one pixel outside the desktop, which the application shows
// over the whole desktop behind its canvases on request.
#include "core/application/Appl.h"

#include "core/application/canvas/Canvas.h"
#include "core/geometry/FloatVector.h"

void CAppl::CreateCover() {
  cover = new CCanvas(CiRect(-2, -2, -1, -1), 0, CCanvas::EStyle(0x80000000), nullptr, kCoverPriority);
  if (cover && cover->IsValid()) {
    cover->ToBack();
    return;
  }
  NotifyError("Unexpected error while creating the corvix 'cover' canvas.");
  StopNow();
}

void CAppl::DestroyCover() {
  delete cover;
  cover = nullptr;
}

unsigned char CAppl::Covered() { return cover && cover->Visible(); }

unsigned char CAppl::HideCover() {
  if (!cover) return 0;
  unsigned char savedErase = EraseOpt();
  SetEraseOpt(0);
  cover->Hide();
  cover->ToBack();
  cover->Repaint(nullptr);
  SetEraseOpt(savedErase);
  return 1;
}

unsigned char CAppl::ShowCover() {
  if (!cover) return 0;
  cover->SetLocation(CiRect(0), 0xC03, nullptr, C2Vector(0, 0), C2Vector(1, 1));
  cover->ToBack();
  cover->Show(0);
  cover->Repaint(nullptr);
  return 1;
}
