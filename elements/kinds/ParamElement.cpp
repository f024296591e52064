/*
 * Implements the parameter element: stored real, integer and text values, and dynamic accessors
 * that call a bound procedure when one is set and otherwise fall back to the stored value. Texts
 * are copied with CopyBounded, so every copy ends in a terminator and is cut to the destination's
 * size. SetupFromRes first runs the old terminate procedure and the text element's own setup. It
 * then loads the 'pael' record into the stored values and binds procedures from its symbol
 * reference table. Only after that does it run the setup procedure and an optional record
 * procedure, so a newly bound setup procedure sees the loaded values.
 */
#include "elements/kinds/ParamElement.h"

#include <cstring>

#include "core/application/Appl.h"
#include "core/runtime/code/Fragment.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElRegistry.h"
#include "elements/kinds/ColorElementRecord.h"

namespace {

// The offsets are the ones SetupFromRes reads: the table reference (24), the procedure reference
// (60), the real (96), the integer (100), the two data words (168, 172) and the flags (176); the
// 64 text bytes fill 104 to 167.
const unsigned long kPaelSize = 180;
const unsigned short kPaelWords[] = {24, 60, 96, 100, 168, 172, 176};
// The count is taken from the array, so it follows any offset added to kPaelWords.
const CCanvasRecordForm kPaelForm = {kPaelSize, "pael", kPaelWords, sizeof(kPaelWords) / sizeof(kPaelWords[0])};

// The symbol kinds of the symbol reference table, by place.
const long kParamSymbolKinds[8] = {'p_se', 'p_te', 'p_gr', 'p_sr', 'p_gi', 'p_si', 'p_gt', 'p_st'};

// Copies at most size - 1 characters and the terminator.
void CopyBounded(char* to, const char* from, unsigned long size) {
  // A zero size writes nothing, not even a terminator, so the destination is left as it was.
  if (!size) return;
  unsigned long length = 0;
  while (length + 1 < size && from[length]) ++length;
  // Example: size 4 and "hello" stop the loop at length 3, so "hel" and a 0 are written.
  std::memcpy(to, from, length);
  to[length] = 0;
}

}  // namespace

// This is the storage procedure that record.Load is given in SetupFromRes; it formats 'pael'
// blocks by kPaelForm.
bool PaElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CorvixCanvasRecordStorage_(kPaelForm, block, message, argument);
}

// All procedures start null, so every Dyn accessor falls back to the stored values until something
// is bound.
CPaElement::CPaElement(const CElemCreate& create)
    : CTxElement(create),
      real(0.0f),
      integer(0),
      textValue{},
      data0(0),
      data1(0),
      setupProc(nullptr),
      terminateProc(nullptr),
      getR(nullptr),
      setR(nullptr),
      getI(nullptr),
      setI(nullptr),
      getT(nullptr),
      setT(nullptr) {}

// A virtual call in a destructor resolves to this class's own DynTerminate_, so only a bound
// terminate procedure is run, never a subclass override.
CPaElement::~CPaElement() { DynTerminate_(); }

long CPaElement::FindByPathName(const char* path, CPaElement*& found) { return ElFindKind(this, path, found); }

// --- stored values ---

long CPaElement::GetRParm(float& value) {
  value = real;
  return 0;
}

long CPaElement::GetIParm(long& value) {
  value = integer;
  return 0;
}

long CPaElement::GetTParm(char* text, unsigned long size) {
  // Only a null buffer is rejected; a size of 0 still returns 0 and writes nothing.
  if (!text) return kErrInvalidParameter;
  CopyBounded(text, textValue, size);
  return 0;
}

long CPaElement::SetRParm(float value) {
  real = value;
  return 0;
}

long CPaElement::SetIParm(long value) {
  integer = value;
  return 0;
}

long CPaElement::SetTParm(char* const text) {
  // A null text stores the empty string; a longer text is cut to 63 characters.
  CopyBounded(textValue, text ? text : "", kTextSize);
  return 0;
}

// --- dynamic values: the bound procedure, else the stored value ---

long CPaElement::DynSetup_() { return setupProc ? setupProc(this) : 0; }
long CPaElement::DynTerminate_() { return terminateProc ? terminateProc(this) : 0; }
// Each accessor returns the bound procedure's own status, or the stored value's 0 when none is
// bound.
long CPaElement::DynGetR_(float& value) { return getR ? getR(this, value) : GetRParm(value); }
long CPaElement::DynSetR_(float value) { return setR ? setR(this, value) : SetRParm(value); }
long CPaElement::DynGetI_(long& value) { return getI ? getI(this, value) : GetIParm(value); }
long CPaElement::DynSetI_(long value) { return setI ? setI(this, value) : SetIParm(value); }

long CPaElement::DynGetT_(char* text, unsigned long size) {
  if (!getT) return GetTParm(text, size);
  // The procedure writes into a buffer of the stored text's size, then the caller's gets a cut copy.
  char buffer[kTextSize] = {};
  long status = getT(this, buffer);
  // This forces a terminator in case the procedure filled all 64 bytes.
  buffer[kTextSize - 1] = 0;
  // With a null caller buffer the procedure still runs and its status is returned, whereas
  // GetTParm answers kErrInvalidParameter.
  if (text) CopyBounded(text, buffer, size);
  return status;
}

long CPaElement::DynSetT_(char* const text) { return setT ? setT(this, text) : SetTParm(text); }

// --- resources ---

long CPaElement::LinkSymbolReferenceTable(CResourceEnv& env, long id, const char* name) {
  CAppl* appl = CAppl::Appl();
  CFragmentSys* fragments = appl ? appl->FragmentSys() : nullptr;
  // Without an application or its fragment system, nothing is bound.
  if (!fragments) return kErrNoFragmentSystem;
  CIxText table(env, id, name, kIxNoIndex);
  if (table.Result()) return table.Result();
  CIxTxHolder holder(&table, 1);
  if (holder.Result()) return CorvixError_(holder.Result());
  // At most 8 entries are used; with fewer, the procedures of the missing places keep their
  // current value.
  unsigned long n = table.Entries() < 8 ? table.Entries() : 8;
  // The loop runs from the last place to the first, for example n = 2, 1, 0 for three entries.
  while (n-- > 0) {
    const char* entry = table.Text(n);
    // An empty entry leaves that procedure unchanged.
    if (!entry || !entry[0]) continue;
    char* symbol = nullptr;
    long status = CFragmentSys::ResolveFromSRT(symbol, entry, kParamSymbolKinds[n], fragments);
    if (status == kErrHandled) {
      symbol = nullptr;  // "NULL" clears the procedure
    } else if (status) {
      // On any other failure, the procedures at higher places have already been replaced and stay
      // bound.
      return status;
    } else if (!symbol) {
      // A resolution that succeeds without a symbol leaves the procedure unchanged.
      continue;
    }
    switch (n) {
      case 0: setupProc = reinterpret_cast<SetupProc>(symbol); break;
      case 1: terminateProc = reinterpret_cast<SetupProc>(symbol); break;
      case 2: getR = reinterpret_cast<GetRProc>(symbol); break;
      case 3: setR = reinterpret_cast<SetRProc>(symbol); break;
      case 4: getI = reinterpret_cast<GetIProc>(symbol); break;
      case 5: setI = reinterpret_cast<SetIProc>(symbol); break;
      case 6: getT = reinterpret_cast<GetTProc>(symbol); break;
      // Since n is below 8, the default case is place 7, the set-text procedure.
      default: setT = reinterpret_cast<SetTProc>(symbol); break;
    }
  }
  return 0;
}

long CPaElement::SetupFromRes(CResourceEnv& env, long id, const char* name) {
  // The terminate procedure of the previous binding runs before any new one is linked.
  long status = DynTerminate();
  if (status) return status;
  status = CTxElement::SetupFromRes(env, id, name);
  if (status) return status;
  CKindRecord record(env, id, name);
  status = record.Load(kCPaElementResType, PaElementStorageP, kPaelSize);
  // A missing record ends setup with the load status, after the old terminate procedure has run
  // and without calling any setup procedure.
  if (status || record.Missing()) return status;
  const unsigned long flags = record.Flags(176);
  char text[kTextSize + 1];
  record.Text(104, kTextSize, text);
  // These are the stored setters, so bound procedures are bypassed, and the values are written
  // before the table is linked.
  SetRParm(record.Float(96));
  SetIParm(record.Long(100));
  SetTParm(text);
  SetData0(record.Long(168));
  SetData1(record.Long(172));
  // The table reference comes from flag bits 0 to 2 and the offsets 24 and 28.
  const CKindRecordRef table = record.Reference(flags, 0, 1, 2, 24, 28);
  if (table.present) {
    status = LinkSymbolReferenceTable(env, table.id, table.Name());
    if (status) return status;
  }
  // The setup procedure runs only after linking, so a procedure just bound by the table is the one
  // that is called.
  status = DynSetup();
  if (status) return status;
  // The record procedure comes from flag bits 3 to 5 and the offsets 60 and 64, and it is called
  // last.
  const CKindRecordRef procedure = record.Reference(flags, 3, 4, 5, 60, 64);
  return procedure.present ? ElCallRecordProc(env, procedure, this) : 0;
}

QELV_KIND_REGISTRATION(CPaElement, kCPaElementResType)
