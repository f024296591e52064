#pragma once
// CTeElement: a text element with one word of text-editing option bits. It draws and behaves as
// a text element; its record 'teel' (28 bytes) carries the options word.
#include "elements/kinds/TextElement.h"

QELCORVIXUI_API bool TeElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

class QELCORVIXUI_API CTeElement : public CTxElement {
 public:
  explicit CTeElement(const CElemCreate& create);
  // A valid element hides itself (with update) first.
  ~CTeElement() override;

  unsigned char IsValid() const { return CTxElement::IsValid(); }
  long Identity() const override { return 'teel'; }
  QELV_ELEMENT_PROCEDURES(CTeElement)
  long FindByPathName(const char* path, CTeElement*& found);

  unsigned long TeOptions() const { return options; }
  // 1 when any bit of mask is set.
  unsigned char TeOption(unsigned long mask) const { return (options & mask) != 0; }
  void SetTeOption(unsigned long mask, unsigned char on) { options = on ? (options | mask) : (options & ~mask); }
  void SetTeOptions(unsigned long value) { options = value; }

  // The text element's set-up, then the 'teel' record of the same identity or name (a missing
  // one is no failure): its options word becomes the element's; a shown element is drawn again.
  long SetupFromRes(CResourceEnv& env, long id, const char* name);
  long SetupFromRes(CResourceEnv& env, const char* name) { return SetupFromRes(env, 0, name); }
  static long CreateFromRes(CTeElement*& element, CResourceEnv& env, long id);
  static long CreateFromRes(CTeElement*& element, CResourceEnv& env, const char* name);
  static long RegistryP(intptr_t identity, const CCFEntryParms* message, CCFEntryData* data);
  static unsigned char Initialize();
  static unsigned char Terminate();

 private:
  unsigned long options;
};
