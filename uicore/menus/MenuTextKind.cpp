/*
 * Sorts a menu text by exact matches and the "(p)" prefix. Label strips that prefix.
 */
#include "uicore/menus/MenuTextKind.h"

#include <cstring>

static const char kPresetMark[] = "(p)";

CMenuTextKind::EKind CMenuTextKind::Classify(const char* text, unsigned char withArrowStrips) {
  if (!text) return kText;
  if (!std::strcmp(text, "separator") || !std::strcmp(text, "-") || !std::strcmp(text, "sep")) return kSeparator;
  if (withArrowStrips && !std::strcmp(text, "(a)")) return kArrowStrip;
  // Only the three marker characters are compared, so any text starting with them counts as a
  // preset.
  if (!std::strncmp(text, kPresetMark, sizeof(kPresetMark) - 1)) return kPreset;
  return kText;
}

const char* CMenuTextKind::Label(const char* text) {
  // "(p)Bass" gives "Bass"; a null text comes back as null.
  if (Classify(text, 0) == kPreset) return text + sizeof(kPresetMark) - 1;
  return text;
}
