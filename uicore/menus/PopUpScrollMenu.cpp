/*
 * Builds the scrolling menu of the pop-up button from named element records of one resource
 * environment. The constructor makes the frame and window, then the top and bottom arrow strips,
 * then the bottom piece, and stops at the first part that cannot be made. valid becomes 1 only
 * when every part exists, and Assemble refuses an invalid menu. Entries are appended to the inner
 * menu with AppendTextItem or AppendContainerItem before Assemble lays the parts out.
 */
#include "uicore/menus/PopUpScrollMenu.h"

#include <cstring>

#include "core/geometry/FloatVector.h"
#include "core/geometry/Positioner.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"
#include "uicore/menus/PopUpMenu.h"

namespace {

// Copies at most kNameSize - 1 (511) characters and always terminates the target; a null name
// becomes an empty one.
void CopyName(char* target, const char* source) {
  std::strncpy(target, source ? source : "", CPopUpScrollMenu::kNameSize - 1);
  target[CPopUpScrollMenu::kNameSize - 1] = 0;
}

// An element of the given kind set up from a record; null when it cannot be made or is not valid.
template <class TKind>
TKind* FromRecord(CResourceEnv* env, const char* record) {
  // Validity is checked both before the setup and after it, because a setup that returns 0 can
  // still leave the element invalid.
  if (!env || !record) return nullptr;
  TKind* element = new TKind(CElemCreate(CiRect(0, 0, 10, 10), 1, 1, 0));
  if (!element) return nullptr;
  if (!element->IsValid() || element->SetupFromRes(*env, record) != 0 || !element->IsValid()) {
    delete element;
    return nullptr;
  }
  return element;
}
}  // namespace

CPopUpScrollMenu::CPopUpScrollMenu(CElement* parent, long priority, CResourceEnv* env, long maxHeight,
                                   char* const topStripName, char* const bottomStripName, char* const topEntryName,
                                   char* const middleEntryName, char* const bottomPieceName, char* const upArrowName,
                                   char* const downArrowName)
    : resourceEnv(env), bottomPiece(nullptr) {
  CopyName(topEntry, topEntryName);
  CopyName(middleEntry, middleEntryName);
  maxWindowHeight = maxHeight;
  if (!BuildFrameAndWindow(parent, priority)) return;
  // One and the same record for both strips puts both arrows 3 pixels above the centre.
  unsigned char sameStrip = topStripName && bottomStripName && !std::strcmp(topStripName, bottomStripName);
  topStrip = MakeStrip(topStripName, upArrowName, sameStrip ? -3.0f : 3.0f, upArrow);
  if (!topStrip) return;
  bottomStrip = MakeStrip(bottomStripName, downArrowName, -3.0f, downArrow);
  if (!bottomStrip) return;
  bottomPiece = FromRecord<CElement>(resourceEnv, bottomPieceName);
  valid = bottomPiece != nullptr;
}

// The frame lets go of its entries first, so bottomPiece is no longer held by the frame when it is
// deleted.
CPopUpScrollMenu::~CPopUpScrollMenu() {
  if (frame) frame->RemoveAll(0);
  delete bottomPiece;
}

// The arrow is centred on the strip, then offset by -15 horizontally and arrowY vertically. On any
// failure both new elements are freed and null is returned, so the constructor stops there.
CElement* CPopUpScrollMenu::MakeStrip(char* const record, char* const arrow, float arrowY, CImElement*& arrowElement) {
  CElement* strip = FromRecord<CElement>(resourceEnv, record);
  if (!strip) return nullptr;
  arrowElement = FromRecord<CImElement>(resourceEnv, arrow);
  if (!arrowElement) {
    delete strip;
    return nullptr;
  }
  CPositioner* positioner = new CPositioner(C2Vector(0.5f, 0.5f), C2Vector(-15.0f, arrowY), C2Vector(1.0f, 1.0f),
                                            C2Vector(0.0f, 0.0f), C2Vector(0.0f, 0.0f), 0, 0, 1, 1);
  if (positioner) arrowElement->SetPositioner(positioner, 1);
  if (strip->AddDescendent(arrowElement, 0x6000) != 0) {  // the menu stays invalid
    // An arrow that the strip did take is already hosted, so it is deleted only when it has no
    // host.
    if (!arrowElement->Host()) delete arrowElement;
    arrowElement = nullptr;
    delete strip;
    return nullptr;
  }
  arrowElement->SetLocation(arrowElement->Location().TopLeft(), 0);
  return strip;
}

long CPopUpScrollMenu::AppendTextItem(CTxElement* topStyle, CTxElement* middleStyle, char* text, long pad) {
  if (!inner) return 0;
  inner->SetResourceEnv(resourceEnv);
  inner->SetShadowPad(static_cast<unsigned long>(pad));
  // The top record and top style go only to the first entry of a menu without arrow strips; in a
  // scrollable menu the top strip sits above the first entry.
  unsigned char first = inner->Entries() == 0 && !scrollable;
  inner->SetTextStyles(first ? topStyle : middleStyle, nullptr);
  // The new entry is tagged with this scroll menu through its CScrollMenuCore base, and only when
  // the append succeeded.
  if (inner->AppendTextMenuItem(first ? topEntry : middleEntry, text, nullptr, 1))
    inner->SetUserData2(inner->Entries() - 1, reinterpret_cast<intptr_t>(static_cast<CScrollMenuCore*>(this)));
  return 0;
}

// An empty record name appends nothing. A failing append returns its status, and an append that
// added no entry returns 0 without tagging. Text is set only when both text and style are given,
// so separators pass nulls.
long CPopUpScrollMenu::AppendContainerItem(char* const record, char* text, CTxElement* style) {
  if (!inner || !record || !*record) return 0;
  inner->SetResourceEnv(resourceEnv);
  unsigned long before = inner->Entries();
  long status = inner->AppendCustomMenuItem(record);
  if (status) return status;
  if (inner->Entries() == before) return 0;
  long index = static_cast<long>(before);
  if (text && style) {
    inner->SetTextStyles(style, nullptr);
    inner->SetText(index, text, nullptr, 1);
    inner->SetDefaultCallbackState(index, 1);
  }
  inner->SetUserData2(before, reinterpret_cast<intptr_t>(static_cast<CScrollMenuCore*>(this)));
  return 0;
}

// Returns kErrOutOfMemory when construction did not finish. The bottom piece is added only when
// withBottom is set.
long CPopUpScrollMenu::Assemble(unsigned char withBottom) {
  if (!valid) return kErrOutOfMemory;
  return AssembleParts(withBottom ? bottomPiece : nullptr);
}

long CPopUpScrollMenu::Dissassemble() {
  DisassembleParts();
  return 0;
}
