// The memory dots of a base panel: up to nine image buttons "panel memdot 1" to "panel memdot 9"
// whose indexed image shows whether a snapshot is stored under them (1) or was recalled last (2).
// The panel keeps the images in step; its subclass stores and recalls the data. Also the panel's
// state record, which memory dots of effects keep.
#include <cstdio>

#include "core/runtime/resources/IxImage.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElSystem.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/panels/BasePanel.h"

namespace {

const char kMemdotsResource[] = "panel memdots";
const unsigned long kMemdots = 9;
enum : intptr_t { kRemoveDot = 0, kAssignDot = 1, kRecallDot = 2 };

// "panel memdot %d" of a dot number from 1.
void MemdotName(char (&out)[32], unsigned long number) { std::snprintf(out, sizeof out, "panel memdot %lu", number); }

CImElement* AsImage(CElement* e) {
  return e && (e->Identity() == 'imel' || e->Identity() == 'diel') ? static_cast<CImElement*>(e) : nullptr;
}

}  // namespace

long zCBasePanel::GetPanelStateInfo(SPanelStateInfo& info) {
  info.words[4] = currentSlider ? (int32_t)currentSlider->UserData0() : -1;
  return zCUIPanel::GetPanelStateInfo(info);
}

long zCBasePanel::SetupMemdots(CResourceEnv* env) {
  if (!env) return 0;
  CElement* dots = nullptr;
  if (CElement::CreateFromRes(dots, *env, kMemdotsResource) || !dots) {
    delete dots;
    return 0;
  }
  if (!basePanel || basePanel->AddDescendent(dots, kDefaultPriority, 0)) {
    delete dots;
    return kErrUnexpectedStatus;
  }
  // The old element goes, "panel dots bk" or the dots of an earlier set-up, and with it the
  // current dot if it was one of them.
  if (CElement* old = memdotsElement) {
    old->Hide(0);
    old->Deactivate(0);
    if (CElement* parent = old->Parent()) parent->DestroyDescendent(old, 1, 0);
  }
  currentMemdot = nullptr;
  memdotsElement = dots;
  dots->Show(0);
  if (CElSystem* children = dots->Descendency()) {
    for (unsigned long i = 0; i < children->Used(); ++i) {
      CElement* dot = nullptr;
      if (children->Element(i, dot) || !dot) continue;
      dot->SetClass(msgClass);
      dot->SetGroup(msgGroup);
    }
  }
  return 0;
}

CImElement* zCBasePanel::FindMemdot(unsigned long index) {
  if (!memdotsElement || index >= kMemdots) return nullptr;
  char name[32];
  MemdotName(name, index + 1);
  CElement* found = nullptr;
  if (memdotsElement->FindByPathName(name, found)) return nullptr;
  return AsImage(found);
}

long zCBasePanel::SetMemdotState(unsigned long index, long state, unsigned char update) {
  CImElement* dot = FindMemdot(index);
  if (!dot) return 0;
  const unsigned long images = dot->IxImage() ? dot->IxImage()->Entries() : 0;
  if (state < 0 || (unsigned long)state >= images) return 1;
  if (state == 2) {
    if (currentMemdot && currentMemdot != dot) zCUICanvas::SetMemdotState(currentMemdot, 1, update);
    currentMemdot = dot;
  } else if (dot == currentMemdot) {
    currentMemdot = nullptr;  // only a dot in state 2 is current
  }
  zCUICanvas::SetMemdotState(dot, state, update);
  return 0;
}

long zCBasePanel::ProcessMemdotMessage(zCUIMsg* msg) {
  if (!msg) return 0;
  for (unsigned long number = 1; number <= kMemdots; ++number) {
    char name[32];
    MemdotName(name, number);
    if (!msg->NameEqual(name)) continue;
    const unsigned long index = number - 1;
    switch (msg->Par4()) {
      case kRecallDot:
        SetMemdotState(index, 2, 1);
        RecallMemDot(index);
        return kErrHandled;
      case kAssignDot:
        AssignMemDot(index);
        return 0;
      default:
        SetMemdotState(index, 0, 1);
        RemoveMemDot(index);
        return 0;
    }
  }
  return 0;
}
