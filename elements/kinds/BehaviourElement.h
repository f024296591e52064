#pragma once
// The behaviour element 'seel': a parameter element whose button behaviour is installed once as
// a procedure, or produced by running a procedure text. The behaviour 'none' marks that a
// procedure was installed.
#include "elements/kinds/ParamElement.h"

class CIxText;

// The 'seel' record (100 bytes, big-endian).
QELCORVIXUI_API bool SeElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

class QELCORVIXUI_API CSeElement : public CPaElement {
 public:
  typedef long (*BehaviorProc)(CSeElement*, CElement*&, const C2iVector&, CPlatformData&);

  explicit CSeElement(const CElemCreate& create) : CPaElement(create), behavior(0) {}

  long Identity() const override { return 'seel'; }
  long Category() const override { return 'seel'; }
  QELV_ELEMENT_PROCEDURES(CSeElement)
  long FindByPathName(const char* path, CSeElement*& found);

  long SeBehavior() const { return behavior; }
  void SetSeBehavior_(long value) { behavior = value; }
  long SetSeBehavior(BehaviorProc procedure, unsigned char redraw);
  long SetSeBehavior(CIxText& text, CCFEntryParms* message, unsigned char redraw);
  long SetSeBehavior(CResourceEnv& env, long id, CCFEntryParms* message, unsigned char redraw);
  long SetSeBehavior(CResourceEnv& env, const char* name, CCFEntryParms* message, unsigned char redraw);

  long SetupFromRes(CResourceEnv& env, long id, const char* name);
  long SetupFromRes(CResourceEnv& env, const char* name) { return SetupFromRes(env, 0, name); }
  static long CreateFromRes(CSeElement*& element, CResourceEnv& env, long id);
  static long CreateFromRes(CSeElement*& element, CResourceEnv& env, const char* name);
  static long RegistryP(intptr_t identity, const CCFEntryParms* message, CCFEntryData* data);
  static unsigned char Initialize();
  static unsigned char Terminate();

 private:
  long Redrawn(long status, unsigned char redraw);

  long behavior;
};
