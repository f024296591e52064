/*
 * Defines the shared log pointer, the veto settings and the custom procedure that logs each notice
 * as name:value and answers the veto for the chosen value.
 */
#include "elements/tests/element/ElementTestSupport.h"

CElementLog* gLog = nullptr;
long gVetoValue = -1;
long gVetoAnswer = 0;

long LoggingCustom(CElement* element, CElement*&, const C2iVector&, CCFEntryParms& message) {
  if (gLog) gLog->Add(std::string(element->Name()) + ":" + std::to_string(message.Value()));
  return message.Value() == gVetoValue ? gVetoAnswer : 0;
}
