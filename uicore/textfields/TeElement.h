#pragma once
// zCTeElement: the element that stands for a text field in the element tree. Its user data word 0
// holds the field and word 1 the field list; its button, key and pointer procedures connect the
// field with the element framework.
#include "elements/element/Element.h"
#include "uicore/textfields/TextEditList.h"

class UICORE_API zCTeElement : public CElement {
 public:
  explicit zCTeElement(const CElemCreate& create) : CElement(create) {}

  zCTextEdit* GetTE() const { return reinterpret_cast<zCTextEdit*>(UserData0()); }
  void SetTE(zCTextEdit* field) { SetUserData0(reinterpret_cast<intptr_t>(field)); }
  zCTextEditList* GetTEList() const { return reinterpret_cast<zCTextEditList*>(UserData1()); }
  void SetTEList(zCTextEditList* list) { SetUserData1(reinterpret_cast<intptr_t>(list)); }

  // Make the element's field: 0, or kErrOutOfMemory without memory or when the window cannot be
  // made. The list does not receive the field: the caller adds it (and then owns it through the
  // list).
  long CreateTE(HWND owner, unsigned char multiLine, zCTextEditList* list);
  long CreateTE(HWND owner, unsigned char multiLine, zCTextEditList* list, const CiRect& rect);
  long CreateTE(HWND owner, zCTextEditList* list, zCTextEditCreation& creation);
  long SetTELocation();

  static long TEButton(CElement* element, CElement*& target, const C2iVector& point, CPlatformData& data);
  static long TEKeyDown(CElement* element, CElement*& target, CPlatformData& data);
  static long TEPointer(CElement* element, CElement*& target, const C2iVector& point, CPlatformData& data);
  static CElement* LastHilited() { return lasthilited; }
  static void ForgetElement(CElement* element) {
    if (lasthilited == element) lasthilited = nullptr;
  }

 private:
  static zCTextEdit* FieldOf(CElement* element) { return reinterpret_cast<zCTextEdit*>(element->UserData0()); }
  static zCTextEditList* ListOf(CElement* element) {
    return reinterpret_cast<zCTextEditList*>(element->UserData1());
  }
  static CElement* lasthilited;
};
