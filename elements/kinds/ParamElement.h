#pragma once
// The parameter element 'pael': a text element that stands for one value of the program (a real,
// an integer or a text of up to 63 characters) and two free data words. The value is read and
// written through procedures that resources bind by name; without a bound procedure the element
// keeps the value itself. A bound procedure replaces the stored value completely.
#include "elements/kinds/TextElement.h"

// The 'pael' record (180 bytes, big-endian).
QELCORVIXUI_API bool PaElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

class QELCORVIXUI_API CPaElement : public CTxElement {
 public:
  enum : unsigned long { kTextSize = 64 };
  typedef long (*SetupProc)(CPaElement*);
  typedef long (*GetRProc)(CPaElement*, float&);
  typedef long (*SetRProc)(CPaElement*, float);
  typedef long (*GetIProc)(CPaElement*, long&);
  typedef long (*SetIProc)(CPaElement*, long);
  // The buffer handed to a get-text procedure holds kTextSize bytes.
  typedef long (*GetTProc)(CPaElement*, char*);
  typedef long (*SetTProc)(CPaElement*, char* const);

  explicit CPaElement(const CElemCreate& create);
  ~CPaElement() override;

  unsigned char IsValid() const { return CTxElement::IsValid(); }
  long Identity() const override { return 'pael'; }
  QELV_ELEMENT_PROCEDURES(CPaElement)
  long FindByPathName(const char* path, CPaElement*& found);

  virtual long Data0() const { return data0; }
  virtual long Data1() const { return data1; }
  virtual SetupProc TDynSetup() const { return setupProc; }
  virtual SetupProc TDynTerminate() const { return terminateProc; }
  virtual GetRProc TDynGetR() const { return getR; }
  virtual SetRProc TDynSetR() const { return setR; }
  virtual GetIProc TDynGetI() const { return getI; }
  virtual SetIProc TDynSetI() const { return setI; }
  virtual GetTProc TDynGetT() const { return getT; }
  virtual SetTProc TDynSetT() const { return setT; }

  virtual void SetData0(long value) { data0 = value; }
  virtual void SetData1(long value) { data1 = value; }
  virtual void SetDynSetup(SetupProc p) { setupProc = p; }
  virtual void SetDynTerminate(SetupProc p) { terminateProc = p; }
  virtual void SetDynGetR(GetRProc p) { getR = p; }
  virtual void SetDynSetR(SetRProc p) { setR = p; }
  virtual void SetDynGetI(GetIProc p) { getI = p; }
  virtual void SetDynSetI(SetIProc p) { setI = p; }
  virtual void SetDynGetT(GetTProc p) { getT = p; }
  virtual void SetDynSetT(SetTProc p) { setT = p; }

  // The stored values, without procedures. Texts are cut to 63 characters; size is the caller's
  // buffer (at least 1 byte), the copy is cut to fit it.
  virtual long GetRParm(float& value);
  virtual long GetIParm(long& value);
  virtual long GetTParm(char* text, unsigned long size = kTextSize);
  virtual long SetRParm(float value);
  virtual long SetIParm(long value);
  virtual long SetTParm(char* const text);

  long DynSetup() { return DynSetup_(); }
  long DynTerminate() { return DynTerminate_(); }
  long DynGetR(float& value) { return DynGetR_(value); }
  long DynSetR(float value) { return DynSetR_(value); }
  long DynGetI(long& value) { return DynGetI_(value); }
  long DynSetI(long value) { return DynSetI_(value); }
  // size is the caller's buffer; the stored text is cut to fit it.
  long DynGetT(char* text, unsigned long size = kTextSize) { return DynGetT_(text, size); }
  long DynSetT(char* const text) { return DynSetT_(text); }

  long SetupFromRes(CResourceEnv& env, long id, const char* name);
  long SetupFromRes(CResourceEnv& env, const char* name) { return SetupFromRes(env, 0, name); }
  long LinkSymbolReferenceTable(CResourceEnv& env, long id, const char* name);
  long LinkSymbolReferenceTable(CResourceEnv& env, const char* name) { return LinkSymbolReferenceTable(env, 0, name); }
  static long CreateFromRes(CPaElement*& element, CResourceEnv& env, long id);
  static long CreateFromRes(CPaElement*& element, CResourceEnv& env, const char* name);
  static long RegistryP(intptr_t identity, const CCFEntryParms* message, CCFEntryData* data);
  static unsigned char Initialize();
  static unsigned char Terminate();

 protected:
  virtual long DynSetup_();
  virtual long DynTerminate_();
  virtual long DynGetR_(float& value);
  virtual long DynSetR_(float value);
  virtual long DynGetI_(long& value);
  virtual long DynSetI_(long value);
  virtual long DynGetT_(char* text, unsigned long size);
  virtual long DynSetT_(char* const text);

 private:
  float real;
  long integer;
  char textValue[kTextSize];
  long data0;
  long data1;
  SetupProc setupProc;
  SetupProc terminateProc;
  GetRProc getR;
  SetRProc setR;
  GetIProc getI;
  SetIProc setI;
  GetTProc getT;
  SetTProc setT;
};
