/*
 * Connects a zCTextEdit to a CElement. CreateTE makes the field, points the field's key procedure
 * back at the element, installs the element's button, key and pointer procedures and stores the
 * field and list in the element's user data words, which the static procedures read back through
 * FieldOf and ListOf. TEKeyDown is reached both from the element framework and from the field's
 * own window procedure.
 */
#include "uicore/textfields/TeElement.h"

#include "core/application/ReceiverData.h"
#include "core/runtime/status/CorvixStatus.h"
#include "uicore/input/UIInput.h"
#include "uicore/messages/UIMsg.h"

// The element whose field last took a pointer event inside its bounds; cleared when the pointer
// leaves it or through ForgetElement.
CElement* zCTeElement::lasthilited = nullptr;

long zCTeElement::CreateTE(HWND owner, unsigned char multiLine, zCTextEditList* list) {
  return CreateTE(owner, multiLine, list, LocalLocation());
}

long zCTeElement::CreateTE(HWND owner, unsigned char multiLine, zCTextEditList* list, const CiRect& rect) {
  // Left-justified with a limit of 256; the rectangle is translated by the element before the
  // window is made.
  zCTextEditCreation creation(owner, Translate(rect, nullptr), 0, 8, 256, zCTextEditCreation::kLeft, multiLine);
  return CreateTE(owner, list, creation);
}

long zCTeElement::CreateTE(HWND, zCTextEditList* list, zCTextEditCreation& creation) {
  zCTextEdit* field = new zCTextEdit(creation);
  if (!field) return kErrOutOfMemory;
  if (!field->IsValid()) {
    delete field;
    return kErrOutOfMemory;
  }
  // The field's window procedure will call TEKeyDown with this element as owner, so Tab and
  // accepted keys come back here.
  field->SetTEProcs(this, TEKeyDown);
  SetButtonProcedure(TEButton);
  SetKeyProcedure(TEKeyDown);
  SetPointerProcedure(TEPointer);
  SetTE(field);
  // Returns 0 without adding the field to list; the caller inserts it.
  SetTEList(list);
  return 0;
}

long zCTeElement::SetTELocation() {
  zCTextEdit* field = GetTE();
  if (!field) return 0;
  const unsigned char wasVisible = field->Visible();
  // Hidden during the move and shown again only if it was visible; Update(1) then repaints and
  // selects all.
  field->Hide();
  field->SetLocation(Translate(LocalLocation(), nullptr));
  if (wasVisible) field->Show();
  field->Update(1);
  return 0;
}

long zCTeElement::TEButton(CElement* element, CElement*& target, const C2iVector& point, CPlatformData& data) {
  target = element;
  zCTextEdit* field = FieldOf(element);
  if (field && field->Visible()) {
    zCTextEditList* list = ListOf(element);
    // A click on a field without the focus first deactivates the list's fields, then Button
    // activates this one.
    if (!field->Active() && list && list->Count()) list->DeActivate();
    field->Button(point, 0);
    return 0;
  }
  // Without a visible field the click becomes a kSelected notification to the element.
  zCUIMsg msg(zCUIMsg::kSelected, element, data.PointerLoc(), point, zCUIMsg::kNoFlags);
  return element->Notification(msg, element);
}

long zCTeElement::TEKeyDown(CElement* element, CElement*& target, CPlatformData& data) {
  zCTextEdit* field = element ? FieldOf(element) : nullptr;
  if (!field || !field->Active() || !field->Visible()) return 0;
  const char key = (char)data.KeyCode();
  const char ch = (char)data.CharCode();
  // Tab arrives as key code 9 from WM_KEYDOWN or as character 9 with no key code.
  if (key == 9 || (key == 0 && ch == 9)) {
    zCTextEditList* list = ListOf(element);
    if (!list) return 0;
    if (zCUIInput::ShiftDown())
      list->ActivatePrev();
    else
      list->ActivateNext();
    target = element;
    return kErrHandled;
  }
  // Return and Escape are left unhandled; the field's window forwards them to its owner window.
  if (key == 13 || key == 27 || ch == 13 || ch == 27) return 0;
  // TextKey returns the command state, so command keys stay unhandled, as do keys KeyFilter
  // refuses; the rest are clamped through KeyDown.
  if (field->TextKey(key, ch, zCUIInput::CommandDown()) || field->KeyFilter(key, ch)) return 0;
  field->KeyDown(key, ch);
  target = element;
  return kErrHandled;
}

long zCTeElement::TEPointer(CElement* element, CElement*& target, const C2iVector& point, CPlatformData& data) {
  zCTextEdit* field = FieldOf(element);
  if (!field || !field->Active() || !field->Visible()) return 0;
  if (element->LocalLocation().InOpenR(point)) {
    target = element;
    data.SetMessage0(1);
    lasthilited = element;
    return kErrHandled;
  }
  // Leaving the bounds forgets the element only if it is the one recorded.
  if (lasthilited == element) lasthilited = nullptr;
  return 0;
}
