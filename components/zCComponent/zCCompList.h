#pragma once
// A table of components in which every entry holds one user of its component.
#include "components/zCComponent/zCComponent.h"

class ZCCOMPONENT_API zCCompList : public zCDynTable<zCComponent*> {
 public:
  zCCompList() : zCDynTable<zCComponent*>(4) {}
  ~zCCompList() override;

  long AddComp(zCComponent* const& component);
  long RemoveComp(unsigned long index, unsigned char shrink);
  long RemoveComp(zCComponent* component, unsigned char shrink);
  long RemoveComps();
  // index becomes -1 first; kErrNotFound when the component is not in the list.
  long Index(const zCComponent* component, unsigned long& index);
  unsigned char Exists(const zCComponent* component, unsigned long* index);
  unsigned char Exists(zEClass cls, long type, unsigned long* index);
  unsigned char Exists(long type, unsigned long* index);
  // kErrInvalidParameter when index is not below the count.
  long Component(unsigned long index, zCComponent*& out);
  // Call function for each entry's slot until it answers non-zero; answer 0 either way.
  long Traverse(long (*function)(zCComponent**));
  long Traverse2(zCComponent** argument, long (*function)(zCComponent**, zCComponent**));
  // The entry at index when it derives from cls, else null.
  zCComponent* GetTypedEntry(zEClass cls, unsigned long index);

 private:
  template <class Match>
  unsigned char FindFirst(Match match, unsigned long* index);
};
