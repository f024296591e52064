// CElement: set-up from 'elem' records, the descendancy environment, symbol binding through code
// fragments, the rebuilding of the children and the registration of the base kind.
#include <cstring>

#include "core/application/Appl.h"
#include "core/application/canvas/CanvasRecord.h"
#include "core/geometry/Positioner.h"
#include "core/runtime/code/Fragment.h"
#include "core/runtime/code/PdProc.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElRegistry.h"
#include "elements/element/ElSystem.h"
#include "elements/element/Element.h"

namespace {

// Fields of an 'elem' record (byte offsets). Every numeric field but the state bytes is stored
// big-endian and turned by the storage procedure.
enum EElemField : unsigned long {
  kElemName = 24,             // char[32]; empty: the resource's own name
  kElemClass = 56,            // char[32]
  kElemGroup = 88,            // char[32]
  kElemUserData = 120,        // four signed words
  kElemSetId = 136,           // element set ('eset'): id, then its name, char[32]
  kElemSetName = 140,
  kElemDescendancy = 172,     // char[64]: the resource file of the children, at most 63 characters
  kElemLinkId = 236,          // indexed text of the link: id, name (char[32]), entry index
  kElemLinkName = 240,
  kElemLinkIndex = 272,
  kElemSymbolsId = 276,       // symbol reference table: id, name (char[32])
  kElemSymbolsName = 280,
  kElemProcId = 312,          // set-up procedure text: id, name (char[32])
  kElemProcName = 316,
  kElemPositionerId = 348,    // 'posi' record: id, name (char[32])
  kElemPositionerName = 352,
  kElemLocation = 384,        // top, left, bottom, right
  kElemOptions = 400,
  kElemPositioning = 404,     // x, y (floats)
  kElemScaling = 412,         // x, y (floats)
  kElemOrigin = 420,          // x, y
  kElemOriginMap = 428,       // x, y (floats)
  kElemPhDeltaUpper = 436,    // x, y
  kElemPhDeltaLower = 444,    // x, y
  kElemPriority = 452,
  kElemStates = 456,          // State0 to State3, one byte each, not turned
  kElemWants = 460,
  kElemLinkFlags = 464,
  kElemFlags = 468,
  kElemRecordSize = 472
};
const unsigned long kNameField = 32;
const unsigned long kPathField = 64;
const unsigned long kPathChars = kPathField - 1;

// Bits of the flags word. A reference takes three bits from its first: present, by name, and
// same (the record's own id or name instead of the reference's fields).
enum EElemFlag : unsigned {
  kElemVisible = 0,
  kElemActive = 1,
  kElemBlitter = 2,
  kElemBlitterOpt = 3,
  kElemSetRef = 4,
  kElemHitOnButton = 7,
  kElemHitOnKey = 8,
  kElemHitOnCustom = 9,
  kElemInvisibleBeats = 10,
  kElemResizeAround = 11,
  kElemResizePhysical = 12,
  kElemResizeVisibleOnly = 13,
  kElemResizeSetDeltas = 14,
  kElemSetOnDemand = 15,  // the element set is built by ConstructDescendents only
  kElemSymbolsRef = 16,
  kElemPositionerRef = 19,
  kElemResizeWithoutOwn = 22,
  kElemResizeDeltasOnly = 23,
  kElemPhysicalHits = 24,
  kElemHitOnPointer = 25,
  kElemProcRef = 26,
  kElemContainerMode = 29
};
// The link's reference starts at bit 0 of the link flags.
const unsigned kElemLinkRef = 0;

const CSpoolSys::ESortBy kPurgeOrder = (CSpoolSys::ESortBy)0;

// The words that the storage procedure turns (the state bytes are not among them).
const unsigned short kElemWords[] = {
    kElemUserData,     kElemUserData + 4,     kElemUserData + 8,     kElemUserData + 12,    kElemSetId,
    kElemLinkId,       kElemLinkIndex,        kElemSymbolsId,        kElemProcId,           kElemPositionerId,
    kElemLocation,     kElemLocation + 4,     kElemLocation + 8,     kElemLocation + 12,    kElemOptions,
    kElemPositioning,  kElemPositioning + 4,  kElemScaling,          kElemScaling + 4,      kElemOrigin,
    kElemOrigin + 4,   kElemOriginMap,        kElemOriginMap + 4,    kElemPhDeltaUpper,     kElemPhDeltaUpper + 4,
    kElemPhDeltaLower, kElemPhDeltaLower + 4, kElemPriority,         kElemWants,            kElemLinkFlags,
    kElemFlags};
const CCanvasRecordForm kElemForm = {kElemRecordSize, "elem", kElemWords, sizeof(kElemWords) / sizeof(kElemWords[0])};

unsigned char Bit(unsigned long flags, unsigned bit) { return (flags >> bit) & 1; }

C2iVector IntPair(const unsigned char* at) { return C2iVector(CorvixGet_<long>(at), CorvixGet_<long>(at + 4)); }
C2Vector FloatPair(const unsigned char* at) { return C2Vector(CorvixGet_<float>(at), CorvixGet_<float>(at + 4)); }

// One reference of a record: three flag bits (present, by name, same as the record itself).
struct CRecordRef {
  bool present;
  bool byName;
  long id;
  char name[33];

  const char* Name() const { return byName ? name : nullptr; }
};

// The reference whose three flag bits start at bit, with its id and name fields at idField and
// idField + 4.
CRecordRef Reference(const unsigned char* r, unsigned long flags, unsigned bit, const CRecordSelf& self,
                     unsigned long idField) {
  CRecordRef ref;
  ref.present = Bit(flags, bit);
  ref.byName = Bit(flags, bit + 1);
  if (Bit(flags, bit + 2)) {
    ref.id = self.id;
    std::memcpy(ref.name, self.name, sizeof(ref.name));
  } else {
    ref.id = CorvixGet_<long>(r + idField);
    CorvixRecordText_(r + idField + 4, kNameField, ref.name);
  }
  return ref;
}

// Resizes the element around its children as the flags' resize bits ask.
long ResizeAroundByFlags(CElement& element, unsigned long flags, unsigned char update) {
  return element.ResizeAroundDe(Bit(flags, kElemResizePhysical), Bit(flags, kElemResizeVisibleOnly),
                                Bit(flags, kElemResizeSetDeltas), !Bit(flags, kElemResizeWithoutOwn),
                                Bit(flags, kElemResizeDeltasOnly), update, C2iVector(0, 0), C2iVector(0, 0));
}

// The symbol kinds of the entries of a symbol reference table (entry 3 binds nothing).
const long kSymbolKinds[7] = {'e_bu', 'e_ke', 'e_po', 0, 'e_he', 'e_cu', 'e_rn'};

}  // namespace

bool ElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CorvixCanvasRecordStorage_(kElemForm, block, message, argument);
}

long CElement::SetupFromRes(CResourceEnv& env, long id, const char* name) {
  CCanvasRecord record(env);
  long status = record.Load(kCElementResType, id, name, ElementStorageP, kElemRecordSize);
  if (status) return status;
  const unsigned char* r = record.Bytes();
  const CRecordSelf self = CorvixRecordSelf_(env, kCElementResType, id, name);
  SetLastSetupResEnv(&env);
  SetLastSetupId(self.id);

  DestroyDescendents();
  delete descendancyEnv;
  descendancyEnv = nullptr;
  ResetPositioner(1);
  Hide(0);

  SetupNamesFromRecord(r, self.name);
  SetupGeometryFromRecord(r);
  const unsigned long flags = CorvixGet_<unsigned long>(r + kElemFlags);
  SetupFlagsFromRecord(flags);
  status = SetupDescendencyFromRecord(env, r);
  if (status) return status;
  CResourceEnv& children = descendancyEnv ? *descendancyEnv : env;
  status = SetupReferencesFromRecord(env, children, r, self);
  if (!status && Bit(flags, kElemResizeAround)) status = ResizeAroundByFlags(*this, flags, 0);
  if (!status) status = SetupStatesFromRecord(r);
  if (!status) status = CallSetupProcFromRecord(env, children, r, self);
  if (status) return status;
  if (Bit(flags, kElemVisible)) Show(0);
  return 0;
}

// Name (empty: the resource's own), class, group and the four user words.
void CElement::SetupNamesFromRecord(const unsigned char* r, const char* ownName) {
  char text[kNameField + 1];
  CorvixRecordText_(r + kElemName, kNameField, text);
  SetName(text[0] ? text : ownName);
  CorvixRecordText_(r + kElemClass, kNameField, text);
  SetClass(text);
  CorvixRecordText_(r + kElemGroup, kNameField, text);
  SetGroup(text);
  for (int i = 0; i < 4; ++i) SetUserData((EUserData)i, (intptr_t)CorvixGet_<long>(r + kElemUserData + 4 * i));
}

// Location, the settings that place it, relative priority and wishes; the location is set again
// once the settings are in.
void CElement::SetupGeometryFromRecord(const unsigned char* r) {
  const CiRect requested(CorvixGet_<long>(r + kElemLocation), CorvixGet_<long>(r + kElemLocation + 4),
                         CorvixGet_<long>(r + kElemLocation + 8), CorvixGet_<long>(r + kElemLocation + 12));
  SetLocation_d(0, requested, 0);
  SetOptions(CorvixGet_<unsigned long>(r + kElemOptions), 0);
  SetPositioning(FloatPair(r + kElemPositioning), 0);
  SetScaling(FloatPair(r + kElemScaling), 0);
  SetOrigin(IntPair(r + kElemOrigin), 0);
  SetOriginMap(FloatPair(r + kElemOriginMap), 0);
  SetPhDelta(IntPair(r + kElemPhDeltaUpper), IntPair(r + kElemPhDeltaLower), 0);
  SetLocation(requested, 0);
  SetRelativePriority(CorvixGet_<long>(r + kElemPriority), 0);
  wants = CorvixGet_<unsigned long>(r + kElemWants);
}

// Blitter, activity and the hit and beat switches of the flags word.
void CElement::SetupFlagsFromRecord(unsigned long flags) {
  SetBlitterOpt(Bit(flags, kElemBlitterOpt), 0);
  SetBlitterDirect(0, 0);
  if (Bit(flags, kElemBlitter)) EnableBlitter(0); else DisableBlitter(0);
  if (Bit(flags, kElemActive)) Activate(0); else Deactivate(0);
  SetHitOnButton(Bit(flags, kElemHitOnButton));
  SetHitOnKey(Bit(flags, kElemHitOnKey));
  SetHitOnPointer(Bit(flags, kElemHitOnPointer));
  SetHitOnCustom(Bit(flags, kElemHitOnCustom));
  SetInvisibleBeats(Bit(flags, kElemInvisibleBeats));
  SetPhysicalHits(Bit(flags, kElemPhysicalHits));
  SetContainerMode(Bit(flags, kElemContainerMode));
}

// The resource file of the children, when the record names one.
long CElement::SetupDescendencyFromRecord(CResourceEnv& env, const unsigned char* r) {
  // A path that fills its field without a terminator is too long.
  unsigned long pathLength = 0;
  while (pathLength < kPathField && r[kElemDescendancy + pathLength]) ++pathLength;
  if (pathLength > kPathChars) return kErrInvalidParameter;
  char text[kPathField + 1];
  CorvixRecordText_(r + kElemDescendancy, kPathField, text);
  return text[0] ? SetupDescendencyResEnv(env, text) : 0;
}

// Link, positioner, element set (unless built on demand) and symbol reference table, in this
// order; the set is read from the children's resource file.
long CElement::SetupReferencesFromRecord(CResourceEnv& env, CResourceEnv& children, const unsigned char* r,
                                         const CRecordSelf& self) {
  const unsigned long flags = CorvixGet_<unsigned long>(r + kElemFlags);
  const unsigned long linkFlags = CorvixGet_<unsigned long>(r + kElemLinkFlags);
  long status;
  const CRecordRef linkRef = Reference(r, linkFlags, kElemLinkRef, self, kElemLinkId);
  if (linkRef.present) {
    const unsigned long index = CorvixGet_<unsigned long>(r + kElemLinkIndex);
    status = linkRef.byName ? SetLink(env, linkRef.name, index, 0) : SetLink(env, linkRef.id, index, 0);
    if (status) return status;
  }
  const CRecordRef positionerRef = Reference(r, flags, kElemPositionerRef, self, kElemPositionerId);
  if (positionerRef.present) {
    status = positionerRef.byName ? SetPositioner(env, positionerRef.name, 1) : SetPositioner(env, positionerRef.id, 1);
    if (!status) status = SetLocation(0);
    if (status) return status;
  }
  const CRecordRef setRef = Reference(r, flags, kElemSetRef, self, kElemSetId);
  if (setRef.present && !Bit(flags, kElemSetOnDemand)) {
    if (!CCorvixUI::IsReady()) return kErrUnexpectedStatus;
    status = CCorvixUI::ElRegistry().ConstructFromRes(this, children, setRef.id, setRef.Name());
    if (status) return status;
  }
  const CRecordRef symbolRef = Reference(r, flags, kElemSymbolsRef, self, kElemSymbolsId);
  return symbolRef.present ? LinkSymbolReferenceTable(env, symbolRef.id, symbolRef.Name()) : 0;
}

// State0 to State3, one byte each.
long CElement::SetupStatesFromRecord(const unsigned char* r) {
  for (int i = 0; i < 4; ++i) {
    long status = SetState(i, (signed char)r[kElemStates + i], 0);
    if (status) return status;
  }
  return 0;
}

// The set-up procedure, called with the element and the children's resource file.
long CElement::CallSetupProcFromRecord(CResourceEnv& env, CResourceEnv& children, const unsigned char* r,
                                       const CRecordSelf& self) {
  const CRecordRef procRef = Reference(r, CorvixGet_<unsigned long>(r + kElemFlags), kElemProcRef, self, kElemProcId);
  if (!procRef.present) return 0;
  CCFEntryParms message(0, 0, reinterpret_cast<intptr_t>(this), reinterpret_cast<intptr_t>(&children), 0, 0);
  return procRef.byName ? CPdProc::call_(env, procRef.name, &message) : CPdProc::call_(env, procRef.id, &message);
}

long CElement::CreateFromRes(CElement*& element, CResourceEnv& env, long id) {
  return CorvixSetupMade_(element, new CElement(CElemCreate()), env, id, nullptr);
}

long CElement::CreateFromRes(CElement*& element, CResourceEnv& env, const char* name) {
  return CorvixSetupMade_(element, new CElement(CElemCreate()), env, 0, name);
}

long CElement::SetupDescendencyResEnv(CResourceEnv& env, const char* file) {
  CResourceEnv* made = nullptr;
  long status;
  if (file[0] == '|') {
    status = CResourceEnv::ConstructRel(made, file, CFile::kPermRead, CResourceEnv::DefFormat(),
                                        CResourceEnv::DefCreator(), CResourceEnv::DefType(), nullptr, kPurgeOrder, 1,
                                        CSpoolSys::MRCFProc, CSpoolSys::kDefaultPriority, 0);
  } else {
    status = env.ConstructSimilar(made, file, CFile::kPermRead, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                                  CResourceEnv::DefType(), nullptr, kPurgeOrder, 1, CSpoolSys::MRCFProc,
                                  CSpoolSys::kDefaultPriority, 0);
  }
  if (status) return status;
  delete descendancyEnv;
  descendancyEnv = made;
  return 0;
}

long CElement::LinkSymbolReferenceTable(CResourceEnv& env, long id, const char* name) {
  CAppl* appl = CAppl::Appl();
  CFragmentSys* fragments = appl ? appl->FragmentSys() : nullptr;
  if (!fragments) return kErrNoFragmentSystem;
  CIxText text(env, id, name, kIxNoIndex);
  if (text.Result()) return text.Result();
  CIxTxHolder holder(&text, 1);
  if (holder.Result()) return holder.Result();
  unsigned long n = text.Entries() < 7 ? text.Entries() : 7;
  while (n-- > 0) {
    if (!kSymbolKinds[n]) continue;
    const char* entry = text.Text(n);
    if (!entry || !entry[0]) continue;
    char* symbol = nullptr;
    long status = CFragmentSys::ResolveFromSRT(symbol, entry, kSymbolKinds[n], fragments);
    if (status == kErrHandled) {
      symbol = nullptr;
    } else if (status) {
      return status;
    } else if (!symbol) {
      continue;
    }
    switch (n) {
      case 0: buttonProc = reinterpret_cast<ElementButtonProc>(symbol); break;
      case 1: keyProc = reinterpret_cast<ElementKeyProc>(symbol); break;
      case 2: pointerProc = reinterpret_cast<ElementPointerProc>(symbol); break;
      case 4: heartbeatProc = reinterpret_cast<ElementHeartbeatProc>(symbol); break;
      case 5: customProc = reinterpret_cast<ElementCustomProc>(symbol); break;
      default: renderProc = reinterpret_cast<ElementRenderProc>(symbol); break;
    }
  }
  return 0;
}

long CElement::ConstructDescendents(unsigned char destroyFirst, unsigned char resize) {
  if (destroyFirst) DestroyDescendents();
  if (!lastSetupEnv) return 0;
  CElHider hider(this, 1);
  CCanvasRecord record(*lastSetupEnv);
  long status = record.Load(kCElementResType, lastSetupId, nullptr, ElementStorageP, kElemRecordSize);
  if (status) return status;
  const unsigned char* r = record.Bytes();
  const unsigned long flags = CorvixGet_<unsigned long>(r + kElemFlags);
  CResourceEnv& children = descendancyEnv ? *descendancyEnv : *lastSetupEnv;
  if (Bit(flags, kElemSetRef)) {
    const CRecordRef setRef =
        Reference(r, flags, kElemSetRef, CorvixRecordSelf_(*lastSetupEnv, kCElementResType, lastSetupId, nullptr), kElemSetId);
    if (!CCorvixUI::IsReady()) return kErrUnexpectedStatus;
    status = CCorvixUI::ElRegistry().ConstructFromRes(this, children, setRef.id, setRef.Name());
  }
  if (!status && resize && Bit(flags, kElemResizeAround)) status = ResizeAroundByFlags(*this, flags, 1);
  return status;
}

// --- registration of the base kind ---

long CElement::RegistryP(intptr_t, const CCFEntryParms* message, CCFEntryData*) {
  if (!message || message->Class() != 0 || message->Value() != 0) return 0;
  CConstructR* request = reinterpret_cast<CConstructR*>(message->Par0());
  if (!request || !request->kind || std::strncmp(request->kind, kCElementResType, 15) != 0) return 0;
  CElement* element = nullptr;
  request->result = request->byName ? CreateFromRes(element, *request->environment, request->name)
                                    : CreateFromRes(element, *request->environment, request->id);
  request->element = element;
  return 1;
}

unsigned char CElement::Initialize() {
  return CCorvixUI::ElRegistry().SubscribeToERCF(reinterpret_cast<intptr_t>(kCElementResType), RegistryP);
}

unsigned char CElement::Terminate() {
  CCorvixUI::ElRegistry().RemoveFromERCF(reinterpret_cast<intptr_t>(kCElementResType));
  return 1;
}
