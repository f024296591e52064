#pragma once
// A test component of class and type cls that derives from the base class only.
#include "components/zCComponent/zCComponent.h"

template <zEClass cls>
class ComponentOfClass : public zCComponent {
 public:
  zEClass Class() override { return cls; }
  long Type() override { return cls; }
  zEClass DerivedFrom() override { return kCompClass; }
  unsigned char IsDerivedFrom(zEClass other) override { return other == kCompClass; }
};
