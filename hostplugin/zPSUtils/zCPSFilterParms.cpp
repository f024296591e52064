// The repeat parameters: the editor keeps them in the record's parameter handle and, for scripts,
// as text under the key 'Dt  ' of the record's descriptor.
#include <cstring>

#include "core/runtime/status/CorvixStatus.h"
#include "hostplugin/zPSUtils/zCPSFilter.h"

// The reading table must be whole; of the writing table only the procedures called here must
// be there.
unsigned char zCPSFilter::DescriptorsUsable() {
  PIDescriptorParameters* d = DescriptorParameters();
  if (!d || d->descriptorParametersVersion != 0) return 0;
  ReadDescriptorProcs* read = d->readDescriptorProcs;
  WriteDescriptorProcs* write = d->writeDescriptorProcs;
  if (!read || !write) return 0;
  if (read->version != 0 || read->numProcs < kReadDescriptorProcsCount) return 0;
  if (!read->openReadDescriptorProc || !read->closeReadDescriptorProc || !read->getKeyProc || !read->getTextProc)
    return 0;
  for (HostDescriptorProc other : read->otherProcs)
    if (!other) return 0;
  if (write->version != 0 || write->numProcs < kWriteDescriptorProcsCount) return 0;
  return write->openWriteDescriptorProc && write->closeWriteDescriptorProc && write->putTextProc;
}

// Every procedure that the parameters need must be there, the lock and unlock ones included.
unsigned char zCPSFilter::HandleProcsUsable(unsigned char* newer) {
  HandleProcs* h = HandleProcs_();
  if (!h) return 0;
  if (h->version > kHandleProcsVersion) {
    if (newer) *newer = 1;
    return 0;
  }
  if (h->version != kHandleProcsVersion || h->numProcs < kHandleProcsCount) return 0;
  return h->newProc && h->disposeProc && h->getSizeProc && h->setSizeProc && h->lockProc && h->unlockProc;
}

long zCPSFilter::SetParmHandle(HostHandle handle) {
  if (!filterrec) return kErrNotFound;
  filterrec->parameters = handle;
  if (!DescriptorsUsable()) return kErrNone;
  PIDescriptorParameters* d = filterrec->descriptorParameters;
  WriteDescriptorToken token = d->writeDescriptorProcs->openWriteDescriptorProc();
  if (!token) return kErrNone;
  d->writeDescriptorProcs->putTextProc(token, kRepeatParmsKey, handle);
  if (d->descriptor && HandleProcsUsable(nullptr)) filterrec->handleProcs->disposeProc(d->descriptor);
  d->descriptor = nullptr;
  d->writeDescriptorProcs->closeWriteDescriptorProc(token, &d->descriptor);
  d->recordInfo = 0;
  return kErrNone;
}

// Copies one text handle of the descriptor into the parameters (made when there are none yet).
static void CopyTextIntoParms(FilterRecord& record, HostHandle text) {
  HandleProcs& h = *record.handleProcs;
  int32_t size = h.getSizeProc(text);
  if (size <= 0) return;
  if (!record.parameters) record.parameters = h.newProc(size);
  if (!record.parameters) return;
  if (h.setSizeProc(record.parameters, size) != 0) return;
  char* to = h.lockProc(record.parameters, 0);
  char* from = h.lockProc(text, 0);
  if (to && from) std::memcpy(to, from, (size_t)size);
  if (from) h.unlockProc(text);
  if (to) h.unlockProc(record.parameters);
  // Without both addresses nothing was copied: the parameters are left empty, not undefined.
  if (!to || !from) h.setSizeProc(record.parameters, 0);
}

void zCPSFilter::ReadParmsFromDescriptor() {
  PIDescriptorParameters* d = filterrec->descriptorParameters;
  ReadDescriptorProcs& read = *d->readDescriptorProcs;
  const uint32_t keys[] = {kRepeatParmsKey, 0};
  ReadDescriptorToken token = read.openReadDescriptorProc(d->descriptor, keys);
  if (!token) return;
  uint32_t key = 0, type = 0;
  int32_t flags = 0;
  while (read.getKeyProc(token, &key, &type, &flags)) {
    if (key != kRepeatParmsKey) continue;
    HostHandle text = nullptr;
    if (read.getTextProc(token, &text) != 0 || !text) continue;
    CopyTextIntoParms(*filterrec, text);
    filterrec->handleProcs->disposeProc(text);
  }
  read.closeReadDescriptorProc(token);
  if (d->descriptor) filterrec->handleProcs->disposeProc(d->descriptor);
  d->descriptor = nullptr;
  useui = d->playInfo == 1;
}

HostHandle zCPSFilter::GetParmHandle(long) {
  if (!filterrec) return nullptr;
  if (!HandleProcsUsable(nullptr) || !DescriptorsUsable()) return filterrec->parameters;
  ReadParmsFromDescriptor();
  return filterrec->parameters;
}
