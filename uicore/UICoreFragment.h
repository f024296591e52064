#pragma once
// The registration of uicore's element procedures in a fragment's symbol table.
#include "core/runtime/code/SymbolTable.h"
#include "uicore/uicore_export.h"

struct zCUIFragmentEntry {
  void* procedure;
  const char* name;
  long kind;  // 'e_bu' button, 'e_ke' key, 'e_he' heartbeat, 'e_rn' render, 'e_po' pointer
};

// The registered procedures, in registration order.
UICORE_API const zCUIFragmentEntry* zCUIFragmentEntries(unsigned long& count);
// Adds them in order; the first failing status ends the registration and is answered.
UICORE_API long zCUIRegisterProcedures(CSymbolTable& symbols);
