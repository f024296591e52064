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
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElRegistry.h"
#include "elements/element/ElSystem.h"
#include "elements/element/Element.h"

namespace {

const unsigned long kElemRecordSize = 472;
const unsigned long kPathChars = 63;
const CSpoolSys::ESortBy kPurgeOrder = (CSpoolSys::ESortBy)0;

// The 32-bit words of an 'elem' record stored big-endian (the state bytes at 456 are not).
const unsigned short kElemWords[] = {120, 124, 128, 132, 136, 236, 272, 276, 312, 348, 384, 388, 392, 396,
                                     400, 404, 408, 412, 416, 420, 424, 428, 432, 436, 440, 444, 448, 452,
                                     460, 464, 468};
const CCanvasRecordForm kElemForm = {kElemRecordSize, "elem", kElemWords, sizeof(kElemWords) / sizeof(kElemWords[0])};

long Long(const unsigned char* at) {
  long v;
  std::memcpy(&v, at, 4);
  return v;
}

float Float(const unsigned char* at) {
  float v;
  std::memcpy(&v, at, 4);
  return v;
}

C2iVector IntPair(const unsigned char* at) { return C2iVector(Long(at), Long(at + 4)); }
C2Vector FloatPair(const unsigned char* at) { return C2Vector(Float(at), Float(at + 4)); }

// One reference of a record: three flag bits (present, by name, same as the record itself).
struct CRecordRef {
  bool present;
  bool byName;
  long id;
  char name[33];

  const char* Name() const { return byName ? name : nullptr; }
};

CRecordRef Reference(unsigned long flags, unsigned bit, const CRecordSelf& self, long id, const unsigned char* name) {
  CRecordRef ref;
  ref.present = (flags >> bit) & 1;
  ref.byName = (flags >> (bit + 1)) & 1;
  if ((flags >> (bit + 2)) & 1) {
    ref.id = self.id;
    std::memcpy(ref.name, self.name, sizeof(ref.name));
  } else {
    ref.id = id;
    CorvixRecordText_(name, 32, ref.name);
  }
  return ref;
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

  char text[65];
  CorvixRecordText_(r + 24, 32, text);
  SetName(text[0] ? text : self.name);
  CorvixRecordText_(r + 56, 32, text);
  SetClass(text);
  CorvixRecordText_(r + 88, 32, text);
  SetGroup(text);
  for (int i = 0; i < 4; ++i) SetUserData((EUserData)i, (intptr_t)Long(r + 120 + 4 * i));

  const CiRect requested(Long(r + 384), Long(r + 388), Long(r + 392), Long(r + 396));
  const unsigned long flags = (unsigned long)Long(r + 468);
  const unsigned long linkFlags = (unsigned long)Long(r + 464);
  SetLocation_d(0, requested, 0);
  SetOptions((unsigned long)Long(r + 400), 0);
  SetPositioning(FloatPair(r + 404), 0);
  SetScaling(FloatPair(r + 412), 0);
  SetOrigin(IntPair(r + 420), 0);
  SetOriginMap(FloatPair(r + 428), 0);
  SetPhDelta(IntPair(r + 436), IntPair(r + 444), 0);
  SetLocation(requested, 0);
  SetRelativePriority(Long(r + 452), 0);
  wants = (unsigned long)Long(r + 460);

  SetBlitterOpt((flags >> 3) & 1, 0);
  SetBlitterDirect(0, 0);
  if (flags & 0x4) EnableBlitter(0); else DisableBlitter(0);
  if (flags & 0x2) Activate(0); else Deactivate(0);
  SetHitOnButton((flags >> 7) & 1);
  SetHitOnKey((flags >> 8) & 1);
  SetHitOnPointer((flags >> 25) & 1);
  SetHitOnCustom((flags >> 9) & 1);
  SetInvisibleBeats((flags >> 10) & 1);
  SetPhysicalHits((flags >> 24) & 1);
  SetContainerMode((flags >> 29) & 1);

  // The path field is 64 bytes; a text that fills it without a terminator is too long.
  unsigned long pathLength = 0;
  while (pathLength < 64 && r[172 + pathLength]) ++pathLength;
  if (pathLength > kPathChars) return kErrInvalidParameter;
  CorvixRecordText_(r + 172, 64, text);
  if (text[0]) {
    status = SetupDescendencyResEnv(env, text);
    if (status) return status;
  }
  CResourceEnv& children = descendancyEnv ? *descendancyEnv : env;

  const CRecordRef linkRef = Reference(linkFlags, 0, self, Long(r + 236), r + 240);
  if (linkRef.present) {
    const unsigned long index = (unsigned long)Long(r + 272);
    status = linkRef.byName ? SetLink(env, linkRef.name, index, 0) : SetLink(env, linkRef.id, index, 0);
    if (status) return status;
  }
  const CRecordRef positionerRef = Reference(flags, 19, self, Long(r + 348), r + 352);
  if (positionerRef.present) {
    status = positionerRef.byName ? SetPositioner(env, positionerRef.name, 1) : SetPositioner(env, positionerRef.id, 1);
    if (!status) status = SetLocation(0);
    if (status) return status;
  }
  const CRecordRef setRef = Reference(flags, 4, self, Long(r + 136), r + 140);
  if (setRef.present && !(flags & 0x8000)) {
    if (!CCorvixUI::IsReady()) return kErrUnexpectedStatus;
    status = CCorvixUI::ElRegistry().ConstructFromRes(this, children, setRef.id, setRef.Name());
    if (status) return status;
  }
  const CRecordRef symbolRef = Reference(flags, 16, self, Long(r + 276), r + 280);
  if (symbolRef.present) {
    status = LinkSymbolReferenceTable(env, symbolRef.id, symbolRef.Name());
    if (status) return status;
  }
  if (flags & 0x800)
    status = ResizeAroundDe((flags >> 12) & 1, (flags >> 13) & 1, (flags >> 14) & 1, !((flags >> 22) & 1),
                            (flags >> 23) & 1, 0, C2iVector(0, 0), C2iVector(0, 0));
  if (status) return status;
  for (int i = 0; i < 4; ++i) {
    status = SetState(i, (signed char)r[456 + i], 0);
    if (status) return status;
  }
  const CRecordRef procRef = Reference(flags, 26, self, Long(r + 312), r + 316);
  if (procRef.present) {
    CCFEntryParms message(0, 0, reinterpret_cast<intptr_t>(this), reinterpret_cast<intptr_t>(&children), 0, 0);
    status = procRef.byName ? CPdProc::call_(env, procRef.name, &message) : CPdProc::call_(env, procRef.id, &message);
    if (status) return status;
  }
  if (flags & 0x1) Show(0);
  return 0;
}

long CElement::CreateFromRes(CElement*& element, CResourceEnv& env, long id) {
  element = new CElement(CElemCreate());
  if (!element) return kErrOutOfMemory;
  if (!element->IsValid()) {
    delete element;
    element = nullptr;
    return kErrFailedCreation;
  }
  long status = element->SetupFromRes(env, id, nullptr);
  if (status) {
    delete element;
    element = nullptr;
  }
  return status;
}

long CElement::CreateFromRes(CElement*& element, CResourceEnv& env, const char* name) {
  element = new CElement(CElemCreate());
  if (!element) return kErrOutOfMemory;
  if (!element->IsValid()) {
    delete element;
    element = nullptr;
    return kErrFailedCreation;
  }
  long status = element->SetupFromRes(env, 0, name);
  if (status) {
    delete element;
    element = nullptr;
  }
  return status;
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
  const unsigned long flags = (unsigned long)Long(r + 468);
  CResourceEnv& children = descendancyEnv ? *descendancyEnv : *lastSetupEnv;
  if (flags & 0x10) {
    const CRecordSelf self = CorvixRecordSelf_(*lastSetupEnv, kCElementResType, lastSetupId, nullptr);
    const CRecordRef setRef = Reference(flags, 4, self, Long(r + 136), r + 140);
    if (!CCorvixUI::IsReady()) return kErrUnexpectedStatus;
    status = CCorvixUI::ElRegistry().ConstructFromRes(this, children, setRef.id, setRef.Name());
  }
  if (!status && resize && (flags & 0x800))
    status = ResizeAroundDe((flags >> 12) & 1, (flags >> 13) & 1, (flags >> 14) & 1, !((flags >> 22) & 1),
                            (flags >> 23) & 1, 1, C2iVector(0, 0), C2iVector(0, 0));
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
