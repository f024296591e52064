#pragma once
// The parameter server 'psrv': keeps parameters under names so that components hand images to
// each other by name. Records keep the order in which they were added; names need not be unique.
// A server can be filled from a text of records "zCParmServer:" name ":" class ":" value ";":
// each names a component class that sets itself up from the name and value and adds what it
// makes to the server.
#include "components/zCComponent/zCComponent.h"
#include "components/zCParmServer/zCParm.h"

class zKeySearch;

class ZCPARMSERVER_API zCParmServer : public zCComponent {
 public:
  enum { kTextSize = 256 };  // name and info buffers, NUL included

  struct SParmRecord {
    char name[kTextSize];
    char info[kTextSize];
    zCParm* parm;  // one use held by the record
  };

  zCParmServer() : table(32) {}
  ~zCParmServer() override;

  unsigned char IsValid() override { return table.IsValid(); }
  zEClass Class() override { return kParmServerClass; }
  long Type() override { return kParmServerClass; }
  zEClass DerivedFrom() override { return kCompClass; }
  unsigned long TotalLevels() override { return 1; }
  unsigned long TotalAttributes() override { return 0; }
  unsigned char IsDerivedFrom(zEClass cls) override { return ClassIsDerivedFrom(cls); }
  long CopyTo(zCComponent*) override { return 0; }
  long MessageProc(zCCompMsg&) override { return 0; }

  // Appends {name and info cut to 255 characters, parm} and adds a use to parm; kErrOutOfMemory
  // without memory.
  long AddParm(zCParm* parm, const char* name, const char* info);
  // The parameter of the first record of exactly that name (no use added); null when none.
  zCParm* ParmRequest(const char* name);
  // Copies the info of the first record holding parm into info (256 bytes); kErrNotFound when none
  // does.
  long ParmInfo(zCParm* parm, char* info);
  // Every record lets go of its parameter; the table's memory stays.
  void RemoveAll();
  unsigned long Count() const { return table.Count(); }

  // Reads records of the parameter server text; the text is written to and given back as it was.
  // kErrInvalidFormat for an empty name or class name or a record without value; 0 otherwise.
  long Restore(char* text, unsigned long length);

  static unsigned char ClassIsDerivedFrom(zEClass cls) { return cls == kCompClass; }
  static long eCreate(char*& result);
  static long RegistryMessageProc(const zCCompMsg& message, char*& result);

 private:
  // Sends 'seta' with {name, value} to a new component of the class; the value runs from the
  // cursor to the next ';' (none: nothing is sent).
  void SendRecord(zEClass cls, long type, char* name, zKeySearch& cursor);

  zCDynTable<SParmRecord> table;
};

// The module's type procedure GETTYPEPROC ('psrv' into both words) is found by name in the
// module (every component module exports one), so it is not declared here.
