/*
 * Keeps named parameters in a dynamic table of fixed-size records and can fill itself from text.
 * AddParm, ParmRequest, ParmInfo and RemoveAll bracket their table reads with BeginScan and
 * EndScan. Each record holds one use of its parameter, which RemoveAll and the destructor drop.
 * Restore walks the text record by record and hands each record to SendRecord, which creates a
 * component of the named class and sends it the name and value.
 */
#include "components/zCParmServer/zCParmServer.h"

#include <cstring>

#include "components/zCComponent/zKeySearch.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {

const char kRecordKey[] = "zCParmServer:";
const unsigned long kNameSize = 120;   // a record's name with its NUL
const unsigned long kClassSize = 132;  // a record's class name with its NUL

// Copies length bytes and a NUL into a buffer of size bytes; false when they do not fit.
bool CopyField(char* buffer, unsigned long size, const char* from, unsigned long length) {
  // Example: size 120 takes at most 119 bytes, leaving room for the NUL.
  if (length >= size) return false;
  std::memcpy(buffer, from, length);
  buffer[length] = '\0';
  return true;
}

// Copies text cut to what a buffer of size bytes holds; null text gives an empty one.
void CopyCut(char* buffer, unsigned long size, const char* text) {
  // strnlen stops at size - 1, so a 256-byte buffer gets at most 255 characters.
  unsigned long length = text ? static_cast<unsigned long>(strnlen(text, size - 1)) : 0;
  CopyField(buffer, size, text, length);
}

zCComponent::zCRegistrar registrar(kParmServerClass, kParmServerClass, zCParmServer::RegistryMessageProc);

}  // namespace

zCParmServer::~zCParmServer() { RemoveAll(); }

long zCParmServer::AddParm(zCParm* parm, const char* name, const char* info) {
  SParmRecord record;
  CopyCut(record.name, sizeof record.name, name);
  CopyCut(record.info, sizeof record.info, info);
  record.parm = parm;
  if (!table.Append(record)) return kErrOutOfMemory;
  // The use is added only once the record is in, so a failed append leaves the parameter as it
  // was.
  if (parm) parm->AddUser();
  return kErrNone;
}

zCParm* zCParmServer::ParmRequest(const char* name) {
  zCParm* found = nullptr;
  table.BeginScan();
  for (unsigned long i = 0; i < table.Count() && !found; ++i)
    if (std::strcmp(table[i].name, name) == 0) found = table[i].parm;
  table.EndScan();
  return found;
}

long zCParmServer::ParmInfo(zCParm* parm, char* info) {
  long status = kErrNotFound;
  table.BeginScan();
  for (unsigned long i = 0; i < table.Count(); ++i) {
    if (table[i].parm != parm) continue;
    // All 256 bytes are copied, so info must have room for all of them.
    std::memcpy(info, table[i].info, sizeof table[i].info);
    status = kErrNone;
    break;
  }
  table.EndScan();
  return status;
}

void zCParmServer::RemoveAll() {
  table.BeginScan();
  // Delete drops the use each record holds.
  for (unsigned long i = 0; i < table.Count(); ++i) zCSharedBase::Delete(table[i].parm);
  table.EndScan();
  table.RemoveAll();
}

long zCParmServer::Restore(char* text, unsigned long length) {
  zKeySearch cursor(text, length);
  for (;;) {
    unsigned long keyAt, nameEnd, classEnd;
    if (!cursor.FindKey(kRecordKey, keyAt)) return kErrNone;
    // Example: "zCParmServer:a:b:v;" gives nameAt 13, nameEnd 14, classAt 15, classEnd 16 and
    // valueAt 17.
    unsigned long nameAt = keyAt + sizeof kRecordKey - 1;
    cursor.SetOffset(nameAt);
    // A record cut off before its colon ends the reading without error.
    if (!cursor.FindKey(":", nameEnd)) return kErrNone;
    if (nameEnd == nameAt) return kErrInvalidFormat;
    unsigned long classAt = nameEnd + 1;
    cursor.SetOffset(classAt);
    if (!cursor.FindKey(":", classEnd)) return kErrNone;
    if (classEnd == classAt) return kErrInvalidFormat;
    unsigned long valueAt = classEnd + 1;
    if (valueAt >= length) return kErrInvalidFormat;
    cursor.SetOffset(valueAt);

    // Fields too long for their buffers name nothing that could be restored: the record is skipped.
    char name[kNameSize], className[kClassSize];
    zEClass cls = 0;
    long type = 0;
    if (CopyField(name, sizeof name, text + nameAt, nameEnd - nameAt) &&
        CopyField(className, sizeof className, text + classAt, classEnd - classAt) &&
        ClassNameToType(className, cls, type) == kErrNone)
      SendRecord(cls, type, name, cursor);
    // The next search starts at the value, whether the record was sent or skipped.
    cursor.SetOffset(valueAt);
  }
}

void zCParmServer::SendRecord(zEClass cls, long type, char* name, zKeySearch& cursor) {
  zCComponent* component = nullptr;
  if (CreateComponent(cls, type, component) != kErrNone || !component) return;
  component->AddUser();
  unsigned long valueEnd;
  char* value = cursor.Current();
  if (cursor.FindKey(";", valueEnd)) {
    char* text = cursor.Text();
    // The ';' is replaced by a NUL so the value reads as a string, and it is put back after the
    // message.
    text[valueEnd] = '\0';
    char* strings[3] = {name, value, nullptr};
    zCCompMsg message(kMsgSetAttribute, cls, kParmServerClass, reinterpret_cast<intptr_t>(this), kParmServerClass,
                      reinterpret_cast<intptr_t>(strings), kTypeCStringTable);
    component->MessageProc(message);
    text[valueEnd] = ';';
  }
  // The use added above is dropped on every path that got a component.
  zCSharedBase::Delete(component);
}

long zCParmServer::eCreate(char*& result) {
  result = nullptr;
  zCParmServer* server = new zCParmServer;
  if (!server) return kErrOutOfMemory;
  // A server whose table could not get memory is deleted and reported as a failed creation.
  if (!server->IsValid()) {
    delete server;
    return kErrFailedCreation;
  }
  result = reinterpret_cast<char*>(server);
  return kErrNone;
}

long zCParmServer::RegistryMessageProc(const zCCompMsg& message, char*& result) {
  // The class name is answered whatever class and type the message names; other messages are
  // answered only for 'psrv' and 'psrv'.
  if (message.msgCode == kMsgClassName) return AnswerClassName(message, "zCParmServer");
  if (message.msgClass != kParmServerClass || message.msgType != kParmServerClass) return kErrNone;
  if (message.msgCode == kMsgCreate) return eCreate(result);
  if (message.msgCode == kMsgDerives) return AnswerDerives(message);
  return kErrNone;
}

extern "C" ZCPARMSERVER_API long* GETTYPEPROC(long* cls, long* type) {
  *cls = kParmServerClass;
  *type = kParmServerClass;
  return cls;
}
