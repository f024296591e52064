#pragma once
// zCTextEditList: the text fields of a canvas in Tab order. It owns them: deleting the list or
// DeleteAll destroys every field.
#include "core/runtime/memory/DynTable.h"
#include "uicore/textfields/TextEdit.h"

class UICORE_API zCTextEditList : public CDynTable<zCTextEdit*> {
 public:
  zCTextEditList();
  ~zCTextEditList() override;
  zCTextEditList(const zCTextEditList&) = delete;
  zCTextEditList& operator=(const zCTextEditList&) = delete;

  // 0 with field appended; kErrOutOfMemory (field null) when it cannot be made or listed.
  long CreateTextEdit(const zCTextEditCreation& creation, zCTextEdit*& field);
  zCTextEdit* Field(unsigned long i) const { return i < Count() ? *Entry(i) : nullptr; }
  void HideAll();
  void ShowAll();
  void ActivateNext();
  void ActivatePrev();
  void DeActivate();
  long DeleteAll();
  unsigned char Update(const CiRect* area);

 private:
  // The field that has the focus, or Count() when none has it.
  unsigned long FocusIndex() const;
  void ActivateAt(unsigned long index);
};
