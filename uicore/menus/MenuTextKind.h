#pragma once
// What a text of a menu's text list asks for: a separator ("separator", "-" or "sep", exactly),
// an arrow strip ("(a)", only where the menu offers strips), a preset entry (a text that begins
// with "(p)"; the rest is its label) or an ordinary text entry.
#include "uicore/uicore_export.h"

class UICORE_API CMenuTextKind {
 public:
  enum EKind { kText = 0, kSeparator = 1, kArrowStrip = 2, kPreset = 3 };

  static EKind Classify(const char* text, unsigned char withArrowStrips);
  // The label of a preset entry (the text after "(p)"); the text itself for any other kind.
  static const char* Label(const char* text);
};
