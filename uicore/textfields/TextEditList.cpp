/*
 * Keeps an owned table of text-edit pointers and drives them together: creating and appending,
 * hiding and showing, redrawing those touching an area, and cycling focus with wraparound. Focus
 * is the first active field found by scanning; ActivateAt clears every active flag before
 * activating one field and selecting its text.
 */
#include "uicore/textfields/TextEditList.h"

#include "core/application/IntlSupport.h"
#include "core/runtime/memory/MemPool.h"
#include "core/runtime/status/CorvixStatus.h"

zCTextEditList::zCTextEditList() : CDynTable<zCTextEdit*>(CDynParms(0, 32), CMemPool::Objects()) {}

zCTextEditList::~zCTextEditList() { DeleteAll(); }

long zCTextEditList::CreateTextEdit(const zCTextEditCreation& creation, zCTextEdit*& field) {
  field = new zCTextEdit(creation);
  // If appending fails, the new field is deleted here so nothing leaks and the caller gets null.
  if (!field || !field->IsValid() || !InsertEntries(&field, 1)) {
    delete field;
    field = nullptr;
    return kErrOutOfMemory;
  }
  return 0;
}

void zCTextEditList::HideAll() {
  for (unsigned long i = 0; i < Count(); ++i) {
    zCTextEdit* f = Field(i);
    f->ClearActiveFlag();
    f->SetSelection(0, 0);
    f->Hide();
    // Outside Kanji mode, the cleared selection is widened again to 0..32000.
    if (CIntlSupport::language != CIntlSupport::kKanji) f->SetSelection(0, 32000);
  }
}

void zCTextEditList::ShowAll() {
  for (unsigned long i = 0; i < Count(); ++i) {
    Field(i)->Show();
    Field(i)->Update(1);
  }
}

unsigned long zCTextEditList::FocusIndex() const {
  for (unsigned long i = 0; i < Count(); ++i)
    if (Field(i)->Active()) return i;
  // Returning Count() signals that no field is active.
  return Count();
}

void zCTextEditList::ActivateAt(unsigned long index) {
  DeActivate();
  zCTextEdit* target = Field(index);
  target->Activate(1);
  target->SetSelection(0, 32000);
}

void zCTextEditList::ActivateNext() {
  if (Count() == 0) return;
  const unsigned long focus = FocusIndex();
  // With 3 fields, focus 2 or none (3) wraps to 0, and focus 1 moves to 2.
  ActivateAt(focus >= Count() - 1 ? 0 : focus + 1);
}

void zCTextEditList::ActivatePrev() {
  if (Count() == 0) return;
  const unsigned long focus = FocusIndex();
  // With 3 fields, focus 0 or none (3) goes to the last field, 2.
  ActivateAt(focus == 0 || focus >= Count() ? Count() - 1 : focus - 1);
}

void zCTextEditList::DeActivate() {
  for (unsigned long i = 0; i < Count(); ++i) Field(i)->ClearActiveFlag();
}

long zCTextEditList::DeleteAll() {
  for (unsigned long i = 0; i < Count(); ++i) delete Field(i);
  RemoveAllEntries();
  return 0;
}

unsigned char zCTextEditList::Update(const CiRect* area) {
  if (Count() == 0) return 0;
  for (unsigned long i = 0; i < Count(); ++i) {
    zCTextEdit* f = Field(i);
    // A null area redraws every field.
    if (!area || CiRect::Intersection(f->Location(), *area).NotEmpty()) f->Update(1);
  }
  // Returns 0 only for an empty list.
  return 1;
}
