/*
 * Shared helpers for the two menu buttons: they place a menu below a button, walk a text list,
 * open and release the shared menu file, delete text styles, fit a preset picture, and report the
 * chosen value as a posted message. Each function stands alone and keeps no state of its own; the
 * shared file's environment and user count belong to the caller.
 */
#include "uicore/menus/MenuButtonSupport.h"

#include <cstring>

#include "core/imaging/Image.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/Element.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"
#include "uicore/menus/MenuClock.h"
#include "uicore/menus/PopUpMenu.h"
#include "uicore/messages/UIMsg.h"
#include "uicore/messages/UIMsgSys.h"

C2iVector CMenuButtonSupport::OpenPoint(CElement* button, CElement* menuParent) {
  CiRect r = button->Location();
  // The rectangle is in the parent's coordinates, so the corner goes to the button's local space
  // and then to the desktop; without menuParent the point stays in desktop coordinates.
  C2iVector p = button->ParentToLocal(C2iVector(r.left, r.bottom - 10));
  p = button->LocalToCorvixDesktop(p);
  return menuParent ? menuParent->CorvixDesktopToLocal(p) : p;
}

long CMenuButtonSupport::ForEachText(CIxText* texts, void* context, void (*append)(void*, unsigned long, char*)) {
  if (!texts) return kErrInvalidParameter;
  // The holder keeps the table held for the whole loop, and a nonzero Result means it could not be
  // held.
  CIxTxHolder holder(texts, 1);
  if (holder.Result()) return kErrOutOfMemory;
  for (unsigned long i = 0; i < texts->Entries(); ++i) {
    char buffer[kTextBuffer];
    const char* text = texts->Text(i);
    // A missing text is passed on as an empty string, and longer texts are cut to 255 characters
    // plus the terminator.
    std::strncpy(buffer, text ? text : "", sizeof buffer - 1);
    buffer[sizeof buffer - 1] = 0;
    append(context, i, buffer);
  }
  return 0;
}

long CMenuButtonSupport::PostChoice(CElement* button, intptr_t value) {
  zCUIMsgSys* system = zCUIMsgSys::MsgSys();
  // Without a button or a message system nothing is posted and the answer is 0.
  if (!button || !system) return 0;
  zCUIMsg message(zCUIMsg::kEndTrack, button, zCUIMsg::kToEveryCanvas);
  message.SetPar4(value);
  return system->PostMsg(message);
}

// With integer arithmetic the delay is 4 * 50 / 3 = 200 / 3 = 66 milliseconds.
void CMenuButtonSupport::WaitBeforeOpening() {
  // Four ticks of 1/60 second.
  CMenuClock::DelayMilliSeconds(kOpenDelayTicks * 50 / 3);
}

long CMenuButtonSupport::OpenSharedFile(CResourceEnv*& env) {
  return CPopUpMenu::OpenResFile(const_cast<char*>("|vexaos|data|"), const_cast<char*>("popupmenu.dat"), env);
}

void CMenuButtonSupport::ReleaseSharedFile(CResourceEnv*& env, unsigned long& users) {
  // Each user calls this once. Only the call that brings the count to 0 deletes the environment
  // and clears the shared pointer.
  if (--users != 0) return;
  delete env;
  env = nullptr;
}

void CMenuButtonSupport::DeleteStyles(std::initializer_list<CTxElement**> styles) {
  for (CTxElement** style : styles) {
    delete *style;
    *style = nullptr;
  }
}

long CMenuButtonSupport::ResamplePreset(CElement* entry, CImage* image) {
  CElement* found = nullptr;
  long status = entry->FindByPathName("SmenuPresetImage", found);
  if (status) return status;
  // The identity tag is checked before the cast, so a found element of another kind answers
  // kErrUnexpectedType.
  CImElement* picture = found && found->Identity() == 'imel' ? static_cast<CImElement*>(found) : nullptr;
  if (!picture || !picture->Image()) return kErrUnexpectedType;
  picture->Image()->Resample(image, CImage::kBilinear);
  return 0;
}
