/*
 * Keeps the process-wide registry of class procedures, a fixed table of 500 entries appended to on
 * registration (registrars do so as their library loads), and delivers messages to the procedures
 * in table order. Broadcasts stop at the first non-zero answer, while name and derivation queries
 * look for kErrHandled and hold the scan count so that no entry can be removed during them.
 * Initialize and Terminate nest, and only the outermost pair sends 'init'/'poit' and 'prit'/'term'
 * to every procedure.
 */
#include "components/zCComponent/zCComponent.h"

#include <cstring>

#include "core/runtime/status/CorvixStatus.h"

zTStaticTable<zCComponent::zCRegData, zCComponent::zCRegistryAmount> zCComponent::registry;
unsigned long zCComponent::initcount;
// Registers zCComponent's own procedure, which answers only the name query, so a lookup of
// "zCComponent" can end here with class and type 'comp'.
zCComponent::zCRegistrar zCComponent::baseRegistrar(kCompClass, kCompClass, zCComponent::RegistryMessageProc);

zCComponent::zCLink::~zCLink() {}

zCComponent::zCRegistrar::zCRegistrar(zEClass c, long t, zCClassProc p) : cls(c), type(t), proc(p), status(0) {
  zCRegData entry = {cls, type, proc, 0};
  // The status is kept so that the destructor removes the entry only when it was added; a full
  // registry gives kErrOutOfMemory.
  status = zCComponent::RegisterClassA(entry, nullptr);
}

zCComponent::zCRegistrar::~zCRegistrar() {
  if (status == kErrNone) zCComponent::UnregisterClassA(cls, type, proc);
}

zCComponent::~zCComponent() { delete link; }

void zCComponent::SetLinkData(zCLink* newLink) {
  if (newLink == link) return;
  delete link;
  link = newLink;
}

long zCComponent::RegisterClassA(const zCRegData& entry, unsigned long* classIndex) {
  if (registry.count + 1 > zCRegistryAmount) return kErrOutOfMemory;
  unsigned long index = 1;
  // The index is 1 plus the entries of the same class: with two 'psfs' entries already in, the new
  // one gets 3; any classIndex passed in entry is overwritten.
  for (unsigned long i = 0; i < registry.count; ++i)
    if (registry.entries[i].cls == entry.cls) ++index;
  zCRegData& added = registry.entries[registry.count++];
  added = entry;
  added.classIndex = index;
  if (classIndex) *classIndex = index;
  return kErrNone;
}

namespace {
// Removes the first entry that matches; 6 during an open scan or when none matches.
long RemoveFirst(zTStaticTable<zCComponent::zCRegData, zCComponent::zCRegistryAmount>& table, zEClass cls, long type,
                 zCClassProc proc, unsigned char matchProc) {
  // Removal is refused while a scan is open, so scan iterators keep pointing at the same entries.
  if (table.scanCount) return kErrNotFound;
  for (unsigned long i = 0; i < table.count; ++i) {
    const zCComponent::zCRegData& entry = table.entries[i];
    if (entry.cls != cls || entry.type != type || (matchProc && entry.proc != proc)) continue;
    // Later entries move down one place, keeping registration order.
    std::memmove(&table.entries[i], &table.entries[i + 1], (table.count - i - 1) * sizeof(entry));
    --table.count;
    return kErrNone;
  }
  return kErrNotFound;
}
}  // namespace

long zCComponent::UnregisterClassA(zEClass cls, long type) { return RemoveFirst(registry, cls, type, nullptr, 0); }

long zCComponent::UnregisterClassA(zEClass cls, long type, zCClassProc proc) {
  return RemoveFirst(registry, cls, type, proc, 1);
}

zCComponent::zCRegData* zCComponent::RegBeginScan(unsigned long& iterator) {
  // An empty registry opens no scan, so callers must not call RegEndScan then; ClassNameToType and
  // BuildDerivedList return before it.
  if (registry.count == 0) return nullptr;
  iterator = 0;
  ++registry.scanCount;
  return &registry.entries[0];
}

zCComponent::zCRegData* zCComponent::RegNextEntry(unsigned long& iterator) {
  if (iterator + 1 >= registry.count) return nullptr;
  return &registry.entries[++iterator];
}

long zCComponent::RegEndScan(unsigned long&) {
  if (registry.scanCount) --registry.scanCount;
  return kErrNone;
}

long zCComponent::Send(const zCCompMsg& message, char*& result, unsigned char targetOnly) {
  // The count is read again after every call: a procedure may load or unload libraries.
  for (unsigned long i = 0; i < registry.count; ++i) {
    const zCRegData& entry = registry.entries[i];
    if (!entry.proc) continue;
    if (targetOnly && (entry.cls != message.msgClass || entry.type != message.msgType)) continue;
    long answer = entry.proc(message, result);
    if (answer != kErrNone) return answer;
  }
  return kErrNone;
}

long zCComponent::SendMessageA(const zCCompMsg& message, char*& result) { return Send(message, result, 0); }

long zCComponent::SendMessageToTarget(const zCCompMsg& message, char*& result) { return Send(message, result, 1); }

long zCComponent::SendPrePostMessage(zEMessage pre, zEMessage post) {
  const zEMessage phases[2] = {pre, post};
  char* scratch = nullptr;
  for (zEMessage code : phases) {
    for (unsigned long i = 0; i < registry.count; ++i) {
      const zCRegData& entry = registry.entries[i];
      if (!entry.proc) continue;
      // Each procedure gets the message with its own class and type, so class filters inside
      // procedures let it through; every procedure gets pre before any gets post.
      long answer = entry.proc(zCCompMsg(code, entry.cls, entry.type), scratch);
      if (answer != kErrNone) return answer;
    }
  }
  return kErrNone;
}

long zCComponent::Initialize() {
  // The count rises even when the start fails. After two Initialize calls, only the second
  // Terminate sends 'prit' and 'term'.
  if (++initcount == 1) return SendPrePostMessage(kMsgInit, kMsgPostInit);
  return kErrNone;
}

long zCComponent::Terminate() {
  if (initcount == 0) return kErrNone;  // nothing was started: the count must not wrap
  if (initcount-- == 1) return SendPrePostMessage(kMsgPreTerm, kMsgTerm);
  return kErrNone;
}

long zCComponent::ClassNameToType(const char* name, zEClass& cls, long& type) {
  unsigned long iterator;
  zCRegData* entry = RegBeginScan(iterator);
  if (!entry) return kErrNotFound;
  long status = kErrNotFound;
  zCCompMsg message(kMsgClassName, 0, 0, reinterpret_cast<intptr_t>(name), kTypeCString);
  for (; entry; entry = RegNextEntry(iterator)) {
    char* scratch = nullptr;
    // Unlike Send, answers other than kErrHandled, errors included, are passed over; the first
    // entry that claims the name wins.
    if (!entry->proc || entry->proc(message, scratch) != kErrHandled) continue;
    cls = entry->cls;
    type = entry->type;
    status = kErrNone;
    break;
  }
  RegEndScan(iterator);
  return status;
}

long zCComponent::CreateComponent(zEClass cls, long type, zCComponent*& out) {
  char* slot = nullptr;
  out = nullptr;
  long status = SendMessageA(zCCompMsg(kMsgCreate, cls, type), slot);
  // out gets the slot even when the send fails.
  out = reinterpret_cast<zCComponent*>(slot);
  if (status != kErrNone) return status;
  // A send that no procedure answered with a component gives kErrNotFound.
  return out ? kErrNone : kErrNotFound;
}

long zCComponent::CreateComponent(const char* name, zCComponent*& out) {
  out = nullptr;
  zEClass cls = 0;
  long type = 0;
  long status = ClassNameToType(name, cls, type);
  if (status != kErrNone) return status;
  return CreateComponent(cls, type, out);
}

long zCComponent::BuildDerivedList(zCDynTable<zCRegData>& list, zEClass base) {
  unsigned long iterator;
  zCRegData* entry = RegBeginScan(iterator);
  if (!entry) return kErrNone;
  long status = kErrNone;
  for (; entry; entry = RegNextEntry(iterator)) {
    char* scratch = nullptr;
    if (!entry->proc) continue;
    // The base class travels in msgDataType; entries answering kErrHandled are copied into list.
    if (entry->proc(zCCompMsg(kMsgDerives, entry->cls, entry->type, 0, base), scratch) != kErrHandled) continue;
    if (!list.Append(*entry)) {
      status = kErrOutOfMemory;
      break;
    }
  }
  // Reached also after a failed Append, so the scan count is always given back.
  RegEndScan(iterator);
  return status;
}

long zCComponent::AnswerClassName(const zCCompMsg& message, const char* name) {
  const char* asked = reinterpret_cast<const char*>(message.msgData);
  return asked && std::strcmp(asked, name) == 0 ? kErrHandled : kErrNone;
}

long zCComponent::AnswerDerives(const zCCompMsg& message) {
  // Only 'comp' is claimed as a base.
  return message.msgDataType == kCompClass ? kErrHandled : kErrNone;
}

long zCComponent::RegistryMessageProc(const zCCompMsg& message, char*&) {
  if (message.msgCode == kMsgClassName) return AnswerClassName(message, "zCComponent");
  return kErrNone;
}
