/*
 * The fill procedure counts every call, draws only in its own layer, records the drawn area in
 * canvas coordinates, and answers UserData3, or 1 when the colour cannot be set.
 */
#include "elements/tests/host/HostTestSupport.h"

std::vector<CiRect> CFillElement::drawn;

long CFillElement::Fill(CElement* element, unsigned long layer, CImage* image) {
  element->SetUserData2(element->UserData2() + 1);
  if (layer != (unsigned long)element->UserData1()) return 0;
  drawn.push_back(element->Translate(image->LogicalActiveArea(), nullptr));
  if (!image->SetIVs((unsigned long)element->UserData0())) return 1;
  return (long)element->UserData3();
}
