// zCBasePanel: typing the z value. The "z slider value" text element gets a native text field
// over it; a click on the element starts typing, Enter, Tab, Escape or a click elsewhere (on the
// blanket, laid over the whole canvas while typing) ends it.
#include "core/application/ReceiverData.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/HoCanvas.h"
#include "elements/element/HoElement.h"
#include "elements/kinds/TextElement.h"
#include "uicore/panels/BasePanel.h"
#include "uicore/panels/PanelSlidersSupport.h"
#include "uicore/textfields/TeElement.h"

namespace {

enum : unsigned long { kTab = 9, kEnter = 13, kEscape = 27 };
enum : unsigned long { kFieldLimit = 16 };

// The window of the canvas whose tree holds e.
HWND CanvasWindow(const CElement* e) {
  const CElement* root = e ? e->Root() : nullptr;
  if (!root || root->Identity() != 'hoel') return nullptr;
  CHoCanvas* canvas = static_cast<const CHoElement*>(root)->Canvas();
  return canvas ? canvas->DestWindow() : nullptr;
}

zCBasePanel* PanelOfValue(CElement* e) { return e ? reinterpret_cast<zCBasePanel*>(e->UserData2()) : nullptr; }

}  // namespace

zCTextEdit* zCBasePanel::ZValueField() const {
  return zSliderValue && textEdits ? reinterpret_cast<zCTextEdit*>(zSliderValue->UserData0()) : nullptr;
}

long zCBasePanel::SetupZValueField() {
  if (!zSliderValue) return 0;
  if (!textEdits) textEdits.reset(new zCTextEditList);
  if (!textEdits) return kErrOutOfMemory;
  const HWND window = CanvasWindow(zSliderValue);
  if (window) {
    // The field's own list owns it; the element only points at it (words 0 and 1, as a text
    // field element's), and keeps the panel in word 2.
    zCTextEditCreation creation(window, zSliderValue->Translate(zSliderValue->LocalLocation(), nullptr), 0, 8,
                                kFieldLimit, zCTextEditCreation::kCentred, 0);
    zCTextEdit* field = nullptr;
    if (textEdits->CreateTextEdit(creation, field) == 0 && field) {
      field->Hide();
      field->SetTEProcs(zSliderValue, TextEditKey);
      zSliderValue->SetUserData0(reinterpret_cast<intptr_t>(field));
      zSliderValue->SetUserData1(reinterpret_cast<intptr_t>(textEdits.get()));
      zSliderValue->SetButtonProcedure(zCTeElement::TEButton);
      zSliderValue->SetPointerProcedure(zCTeElement::TEPointer);
      zSliderValue->SetKeyProcedure(TextEditKey);
      zSliderValue->SetUserData2(reinterpret_cast<intptr_t>(this));
    }
  }
  if (blanket || !rootElement) return 0;
  CElement* canvasRoot = const_cast<CElement*>(rootElement->Root());
  blanket = new CElement(CElemCreate(CiRect(), 0, 1, 0, "blanket", msgClass, msgGroup));
  if (!blanket) return kErrOutOfMemory;
  blanket->SetWanted(kWantsButton | kWantsKey, 1);
  blanket->SetOptions(3, 0);
  blanket->SetButtonProcedure(BlanketButton);
  blanket->SetUserData0(reinterpret_cast<intptr_t>(this));
  if (!canvasRoot || canvasRoot->AddDescendent(blanket, kSliderPriority, 0)) {
    delete blanket;
    blanket = nullptr;
    return kErrNotFound;
  }
  blanket->Hide(0);
  return 0;
}

CiRect zCBasePanel::TERect() {
  if (!zSliderValue) return CiRect();
  return zSliderValue->LocalToCorvixDesktop(zSliderValue->LocalLocation());
}

long zCBasePanel::HandleActivateTE(unsigned char activate, unsigned char accept) {
  zCTextEdit* field = ZValueField();
  if (!field || !zSliderValue) return 0;
  CTxElement* text = zSliderValue->Identity() == 'txel' ? static_cast<CTxElement*>(zSliderValue) : nullptr;
  const bool typing = field->Active() && field->ActiveFlag();
  if (activate) {
    if (!currentSlider || typing) return 0;
    sleepBeforeTyping = supressSleep;
    supressSleep = 1;  // no fading while typing
    field->Hide();
    field->SetLocation(zSliderValue->Translate(zSliderValue->LocalLocation(), nullptr));
    if (text) text->SetTxOpacity(0.0f, 0);
    zSliderValue->Invalidated(1);
    char number[zCSliderRange::kTextSize];
    sliderData.ValueText(number, sizeof number, ZSliderValue(), decimals, false);
    field->SetText(number, 0, 0);
    field->Show();
    field->Activate(1);
    field->Update(1);
    if (blanket) blanket->Show(1);
    return 0;
  }
  if (!field->Visible() && !field->ActiveFlag()) return 0;  // not typing
  field->SetSelection(0, 0);
  if (accept) {
    SetZSliderGhost(1);
    const float v = field->TEValue() + 0.01f * sliderData.Resolution();
    float q = 0.0f;
    NormalizeValue(v, q);
    zCSliderMsgs::Raise(zSliderBase, zSliderBase, zCUIMsg::kTracking, C2iVector(1, 1), C2iVector(1, 1), C2Vector(q, q));
    SetZSliderValue(v, 0, 1);
    zCSliderMsgs::Raise(zSliderBase, zSliderBase, zCUIMsg::kEndTrack, C2iVector(1, 1), C2iVector(1, 1), C2Vector(q, q),
                        zCUIMsg::kToEveryCanvas);
  }
  const bool hadFocus = field->Active();
  field->Hide();
  field->Activate(0);
  // The keys go back to the canvas window, not to a hidden field.
  if (hadFocus && field->Owner()) SetFocus(field->Owner());
  if (text) text->SetTxOpacity(1.0f, 0);
  zSliderValue->Invalidated(1);
  supressSleep = sleepBeforeTyping;
  if (blanket) blanket->Hide(1);
  return 0;
}

long zCBasePanel::TextEditKey(CElement* element, CElement*& target, CPlatformData& pd) {
  zCBasePanel* panel = PanelOfValue(element);
  zCTextEdit* field = panel ? panel->ZValueField() : nullptr;
  if (!field || !field->Active() || !field->ActiveFlag()) return 0;
  const unsigned long code = pd.KeyCode() ? pd.KeyCode() : pd.CharCode();
  if (code == kEnter || code == kTab)
    panel->HandleActivateTE(0, 1);
  else if (code == kEscape)
    panel->HandleActivateTE(0, 0);
  else
    zCTeElement::TEKeyDown(element, target, pd);
  target = element;
  return 0;
}

// The press goes on to what lies below: a click elsewhere ends typing and does its own work too.
long zCBasePanel::BlanketButton(CElement* element, CElement*&, const C2iVector&, CPlatformData& pd) {
  zCBasePanel* panel = element ? reinterpret_cast<zCBasePanel*>(element->UserData0()) : nullptr;
  if (!panel) return 0;
  if (!panel->TERect().InOpenR(pd.PointerLoc())) panel->HandleActivateTE(0, 1);
  return 0;
}
