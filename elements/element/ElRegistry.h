#pragma once
// The element registry and the start of the element kinds.
//  CConstructR: a request to create one child of an element set (environment, kind, id or name,
//               parent; out: the element and the status).
//  CElRegistry: the Elements Registry CF: one row per kind {identity, the kind's RegistryP};
//               ConstructFromRes builds the children listed by an 'eset' record through it.
//  CCorvixUI:   starts the registry and every kind of the library once (counted); the UI
//               library starts the framework through it as well.
#include <cstdint>

#include "core/runtime/memory/CallForward.h"
#include "core/runtime/spool/SpoolMem.h"
#include "elements/qelcorvixui_export.h"

class CElement;
class CResourceEnv;

// Resource types of the element records.
extern QELCORVIXUI_API const char kCElementResType[];    // "elem"
extern QELCORVIXUI_API const char kCElRegistryResType[];  // "eset"
extern QELCORVIXUI_API const char kCCoElementResType[];   // "coel"
extern QELCORVIXUI_API const char kCImElementResType[];   // "imel"
extern QELCORVIXUI_API const char kCTxElementResType[];   // "txel"
extern QELCORVIXUI_API const char kCTeElementResType[];   // "teel"
extern QELCORVIXUI_API const char kCRmElementResType[];   // "rmel"
extern QELCORVIXUI_API const char kCRsElementResType[];   // "rsel"
extern QELCORVIXUI_API const char kCPaElementResType[];   // "pael"
extern QELCORVIXUI_API const char kCSeElementResType[];   // "seel"
extern QELCORVIXUI_API const char kCHoCanvasResType[];    // "hoca"

// Storage procedures of the records: 'elem' (472 bytes) and 'eset' (76 + 80 x n bytes, read
// only). Both answer false with kErrInvalidFormat for a record of another size, tag or version.
QELCORVIXUI_API bool ElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);
QELCORVIXUI_API bool ElementSetStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

struct QELCORVIXUI_API CConstructR {
  CResourceEnv* environment;
  const char* kind;
  long id;
  const char* name;
  unsigned char byName;
  CElement* parent;
  CElement* element;
  long result;
};

class QELCORVIXUI_API CElRegistry : public CCmFunction {
 public:
  explicit CElRegistry(const CDynParms& parms = CDynParms(16, 16), CMemPool* pool = nullptr, unsigned long prologue = 0)
      : CCmFunction(parms, pool, prologue) {}

  unsigned char SubscribeToERCF(intptr_t identity, CCFProcedure procedure);
  unsigned char RemoveFromERCF(intptr_t identity);
  unsigned char IsERCFSubscriber(intptr_t identity) { return ERCFIdToEntry(identity) != nullptr; }

  long ConstructFromRes(CElement* parent, CResourceEnv& env, long id, const char* name);
  long ConstructFromRes(CElement* parent, CResourceEnv& env, const char* name) {
    return ConstructFromRes(parent, env, 0, name);
  }

 protected:
  CCFEntry* ERCFIdToEntry(intptr_t identity) { return IdToEntry(identity); }

 private:
  long ConstructEntry(CElement* parent, CResourceEnv& env, const unsigned char* entry, unsigned char& known);
};

class QELCORVIXUI_API CCorvixUI {
 public:
  CCorvixUI() = delete;

  // Counted: the first call makes the registry and starts every kind; a failure undoes what was
  // started, leaves the count as it was and answers the status (kErrOutOfMemory or
  // kErrFailedCreation for the registry, else the kind's status).
  static long Initialize();
  // The last matching call stops the kinds (in reverse order) and deletes the registry.
  static unsigned char Terminate();
  static unsigned long InitCount() { return init; }
  static unsigned char IsReady() { return ercf && ercf->IsValid(); }
  static CElRegistry& ElRegistry() { return *ercf; }

 private:
  static unsigned long init;
  static CElRegistry* ercf;
};
