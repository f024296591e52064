/*
 * Hides a shown pointer for the object's lifetime and shows it again after; PointerHeart(0) is
 * called at both ends.
 */
#include "uicore/gradient/DragPointer.h"

#include "core/application/Appl.h"

CDragPointer::CDragPointer() : appl(CAppl::Appl()), wasHidden(appl ? appl->PointerHidden() : 1) {
  if (!wasHidden) appl->HidePointer();
  if (appl) appl->PointerHeart(0);
}

CDragPointer::~CDragPointer() {
  if (!wasHidden) appl->ShowPointer();
  if (appl) appl->PointerHeart(0);
}
