/*
 * Builds a scrolling menu from two options menus. The frame menu holds the top arrow strip, a clip
 * element and the bottom strip, and the inner menu with the text entries lives inside the clip.
 * Setup makes the frame, then the clip, then the inner menu as a child of the clip, and ends with
 * Assemble. Assemble creates the strips anew each time and Dissassemble drops them again, while
 * the frame and inner menus stay owned by the two options objects.
 */
#include "uicore/menus/PopUpScrollMenu2.h"

#include <initializer_list>

#include "core/geometry/FloatVector.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/ImageElement.h"
#include "uicore/menus/PopUpMenu.h"
#include "uicore/menus/PopUpMenu2.h"

namespace {
const long kArrowPriority = 0x3FFFFFFF;
const long kWindowPriority = 0x1000;
}  // namespace

zCPopUpScrollMenu2::zCPopUpScrollMenu2() : frameOptions(nullptr), innerOptions(nullptr) {
  valid = 1;
  outsideScroll = 1;
}

// The frame lets go of its entries before the strips are deleted.
zCPopUpScrollMenu2::~zCPopUpScrollMenu2() {
  if (frame) frame->RemoveAll(0);
  DropStrips();
  // The menus belong to the options menus.
  frame = nullptr;
  inner = nullptr;
  delete frameOptions;
  delete innerOptions;
}

long zCPopUpScrollMenu2::Setup(CElement* button, CIxText* texts, unsigned long flags) {
  return Setup(button, button ? button->Parent() : nullptr, texts, flags);
}

// Every failure, including a failed setup of either options menu, is reported as kErrOutOfMemory.
// The frame container's third user slot and its heartbeat route background heartbeats to this
// object's scroll logic.
long zCPopUpScrollMenu2::Setup(CElement* button, CElement* parent, CIxText* texts, unsigned long flags) {
  frameOptions = new zCPopUpMenu2();
  if (!frameOptions || !frameOptions->IsValid() || frameOptions->Setup(button, parent, nullptr, 0) != 0 ||
      !frameOptions->Menu() || !frameOptions->Menu()->IsValid())
    return kErrOutOfMemory;
  frame = frameOptions->Menu();
  frameOptions->SetTitleBarHeight(0);
  C2Vector frameBevel(11.0f, 1.0f);
  frameOptions->SetBevel(frameBevel);
  frameOptions->SetBorderWidth(2);
  frame->Container()->SetUserData(CExObject::kUserData3, reinterpret_cast<intptr_t>(static_cast<CScrollMenuCore*>(this)));
  frame->Container()->SetHeartbeat(BackgroundDefaultHearbeatCbk);
  clip = new CElement(CElemCreate(CiRect(0, 0, 100, 100), 1, 1, 0));
  if (!clip || !clip->IsValid()) return kErrOutOfMemory;
  clip->SetUserData(CExObject::kUserData3, reinterpret_cast<intptr_t>(static_cast<CScrollMenuCore*>(this)));
  // The clip asks for button and heartbeat events and carries this object in its third user slot,
  // like the frame container.
  clip->SetWanted(kWantsButton | kWantsHeartbeat, 1);
  innerOptions = new zCPopUpMenu2();
  if (!innerOptions || !innerOptions->IsValid() || innerOptions->Setup(button, clip, texts, flags) != 0 ||
      !innerOptions->Menu() || !innerOptions->Menu()->IsValid())
    return kErrOutOfMemory;
  inner = innerOptions->Menu();
  innerOptions->SetTitleBarHeight(0);
  C2Vector innerBevel(1.0f, 1.0f);
  innerOptions->SetBevel(innerBevel);
  innerOptions->SetBorderWidth(0);
  // The inner menu is persistent, so a hide request only clears its selection and sub-menu and
  // leaves it shown inside the frame.
  inner->SetPersistent(1);
  inner->Container()->SetRenderProcedure(nullptr);
  return Assemble(kVisibleEntries);
}

long zCPopUpScrollMenu2::MakeStrip(unsigned long index, const char* arrowRecord, CElement*& strip, CImElement*& arrow) {
  // The strip is an entry of the frame menu at the given index, with that index as its id.
  strip = frameOptions->AppendMenuItem(index, const_cast<char*>("(a)"), static_cast<long>(index));
  if (!strip) return kErrOutOfMemory;
  arrow = new CImElement(CElemCreate(CiRect(0, 0, 10, 10), 1, 1, 0));
  if (!arrow || !arrow->IsValid() || !zCPopUpMenu2::ResEnv() ||
      arrow->SetupFromRes(*zCPopUpMenu2::ResEnv(), arrowRecord) != 0 || !arrow->IsValid()) {
    delete arrow;
    arrow = nullptr;
    return kErrOutOfMemory;
  }
  long status = strip->AddDescendent(arrow, kArrowPriority);
  if (status) {  // a child that the strip could not take belongs to nobody
    if (!arrow->Host()) delete arrow;
    arrow = nullptr;
  }
  return status;
}

// Strips are made anew by every assembly, so the old ones go with the disassembly (after the
// frame has let go of its entries).
void zCPopUpScrollMenu2::DropStrips() {
  for (CElement** strip : {&topStrip, &bottomStrip}) {
    delete *strip;
    *strip = nullptr;
  }
  upArrow = nullptr;
  downArrow = nullptr;
}

// A call while already assembled does nothing. The window is sized for visibleEntries whole steps:
// with step 20 and 10 entries it is 200 high. Strips exist only for a scrollable menu, and the up
// arrow starts hidden. Entries go into the frame in the order top strip, clip, bottom strip. A
// failing strip returns before assembled is set.
long zCPopUpScrollMenu2::Assemble(long visibleEntries) {
  if (assembled) return 0;
  if (!frame || !inner || !clip) return kErrOutOfMemory;
  maxWindowHeight = step * visibleEntries;
  inner->ResizeContainer();
  FitWindow(maxWindowHeight);
  if (scrollable) {
    long status = MakeStrip(0, "up arrow", topStrip, upArrow);
    if (status) return status;
    InstallStrip(topStrip, 1);
    upArrow->Hide(0);
    ArmShownEntries();
  }
  ShowInner();
  MarkInnerEntries();
  frame->AppendCustomMenuItem(clip, kWindowPriority);
  // The clip's record in the frame menu is marked as not owned by the caller.
  if (CMenuItemData* record = CPopUpMenu::GetMenuItemData(clip)) record->callerOwned = 0;
  if (scrollable) {
    long status = MakeStrip(2, "down arrow", bottomStrip, downArrow);
    if (status) return status;
    InstallStrip(bottomStrip, 0);
  }
  frame->ResizeContainer();
  assembled = 1;
  return 0;
}

// Does nothing unless the menu is assembled.
long zCPopUpScrollMenu2::Dissassemble() {
  if (!assembled) return 0;
  DisassembleParts();
  DropStrips();
  return 0;
}

// Gives an empty rectangle when there is no frame.
void zCPopUpScrollMenu2::Location(CiRect& r) const {
  if (frame)
    frame->Location(r);
  else
    r = CiRect(0);
}

// Persistence goes only to the frame menu; Setup made the inner one persistent already.
void zCPopUpScrollMenu2::SetPersistent(unsigned char v) {
  if (frame) frame->SetPersistent(v);
}
