#pragma once
// Components: objects addressed by four-character class codes instead of by linking against
// their classes. Every component class registers a class procedure in one process-wide registry
// while its library is loaded; creation, lookup by name, questions about derivation and the start
// and end of the framework are messages to these procedures. A live component takes messages
// through its MessageProc and saves and restores its state as attribute text.
#include <cstdint>

#include "components/zCComponent/zCCompMsg.h"
#include "components/zCComponent/zCSharedBase.h"

class zCCompList;
class zKeySearch;

// A class procedure: result is the out slot through which 'cret' hands back a new component.
typedef long (*zCClassProc)(const zCCompMsg& message, char*& result);

// A component module's export: stores the class and type of its main class; answers cls.
typedef long* (*zCGetTypeProc)(long* cls, long* type);

template <class T, unsigned long N>
struct zTStaticTable {
  T entries[N];
  unsigned long count;
  unsigned long scanCount;
};

class ZCCOMPONENT_API zCComponent : public zCSharedBase {
 public:
  enum { zCRegistryAmount = 500 };

  // One registry entry.
  struct zCRegData {
    zEClass cls;
    long type;
    zCClassProc proc;
    unsigned long classIndex;  // 1 for the first registration of a class, 2 for the second...
  };

  // Owned through the link field; only its destructor is used.
  class ZCCOMPONENT_API zCLink {
   public:
    virtual ~zCLink();
  };

  // A static object of each component library: registers {class, type, procedure} when the
  // library is loaded and removes exactly that entry when it is unloaded.
  class ZCCOMPONENT_API zCRegistrar {
   public:
    zCRegistrar(zEClass cls, long type, zCClassProc proc);
    zCRegistrar(const zCRegistrar&) = delete;
    zCRegistrar& operator=(const zCRegistrar&) = delete;
    ~zCRegistrar();
    long Status() const { return status; }

   private:
    zEClass cls;
    long type;
    zCClassProc proc;
    long status;  // of the registration
  };

  zCComponent() : oid(0), link(nullptr) {}
  ~zCComponent() override;

  unsigned char IsValid() override { return 1; }
  virtual zEClass Class() { return kCompClass; }
  virtual long Type() = 0;
  virtual zEClass DerivedFrom() = 0;
  virtual unsigned long TotalLevels() { return 1; }
  virtual const char* ClassName(unsigned long level);
  virtual const char* AttrKey(unsigned long level, unsigned long index);
  virtual void GetKeyRange(unsigned long level, unsigned long& count);
  virtual unsigned long TotalAttributes() { return 0; }
  virtual unsigned char IsDerivedFrom(zEClass cls) = 0;
  virtual long CopyTo(zCComponent*) { return 0; }
  virtual long MessageProc(zCCompMsg&) { return 0; }
  // Appends this component's text (every level, most derived first) to out as text.
  virtual long SaveToAttrString(zCMem& out, zCMem& scratch);
  // Takes back value of key index of level; the value ends before the NUL.
  virtual long SetFromAttrDataLoop(unsigned long level, unsigned long index, char* value);

  long Oid() const { return oid; }
  void SetOid(long value) { oid = value; }
  zCLink* LinkData() const { return link; }
  void SetLinkData(zCLink* newLink);

  // Restores one level from the cursor; leaves the cursor on the level's ";;".
  long RestoreAttrDataLoop(unsigned long level, zKeySearch& cursor);

  // The registry.
  static long RegisterClassA(const zCRegData& entry, unsigned long* classIndex);
  // Removes the first entry of the class and type.
  static long UnregisterClassA(zEClass cls, long type);
  // Removes the first entry of the class, type and procedure (a registrar's own entry).
  static long UnregisterClassA(zEClass cls, long type, zCClassProc proc);
  static zCRegData* RegBeginScan(unsigned long& iterator);
  static zCRegData* RegNextEntry(unsigned long& iterator);
  static long RegEndScan(unsigned long& iterator);
  static unsigned long RegistryCount() { return registry.count; }

  // Sends to every class procedure in order; the first non-zero answer ends the send.
  static long SendMessageA(const zCCompMsg& message, char*& result);
  // The same, to the entries whose class and type are the message's.
  static long SendMessageToTarget(const zCCompMsg& message, char*& result);
  static long SendPrePostMessage(zEMessage pre, zEMessage post);
  // Starts nest; only the outermost start and end send messages.
  static long Initialize();
  static long Terminate();
  static unsigned long InitCount() { return initcount; }

  static long ClassNameToType(const char* name, zEClass& cls, long& type);
  // The new component comes without a user; the caller adds one when it keeps it.
  static long CreateComponent(zEClass cls, long type, zCComponent*& out);
  static long CreateComponent(const char* name, zCComponent*& out);
  static long BuildDerivedList(zCDynTable<zCRegData>& list, zEClass base);
  static const char* ComponentPDPath() { return ""; }

  // Attribute text.
  static long SaveComp(zCMem& out, zCComponent* component);
  static long SaveList(zCMem& out, zCCompList& list);
  static long RestoreComp(char* text, unsigned long length, zCComponent* component);
  static long RestoreList(char* text, unsigned long length, zCCompList& list);
  static const char* CompBeginSection() { return "!Begin!"; }
  static const char* CompEndSection() { return "!End!"; }

  // The answers that every class procedure gives alike.
  static long AnswerClassName(const zCCompMsg& message, const char* name);  // 'ccnm'
  static long AnswerDerives(const zCCompMsg& message);                      // 'derv'

 protected:
  static long RegistryMessageProc(const zCCompMsg& message, char*& result);

  static zTStaticTable<zCRegData, zCRegistryAmount> registry;
  static unsigned long initcount;

  long oid;
  zCLink* link;

 private:
  static long Send(const zCCompMsg& message, char*& result, unsigned char targetOnly);
  static long RestoreLevels(zCComponent* component, zKeySearch& cursor);
  static long BuildBlock(zCMem& out, zCComponent* component, zCMem& scratch);

  static zCRegistrar baseRegistrar;  // {'comp', 'comp', RegistryMessageProc}
};

// The one-instance pattern of class procedures ('cldr', 'psfs'): 'init' makes the instance and
// holds it with one user, 'cret' hands it out without a user (null before 'init'), 'term' gives
// the user back and forgets it.
template <class T>
class zTOneInstance {
 public:
  long Init() {
    if (instance) return 0;
    T* made = new T;
    if (!made) return 9;
    if (!made->IsValid()) {
      delete made;
      return 13;
    }
    made->AddUser();
    instance = made;
    return 0;
  }
  long Hand(char*& result) const {
    result = reinterpret_cast<char*>(instance);
    return 0;
  }
  long Term() {
    T* kept = instance;
    instance = nullptr;
    zCSharedBase::Delete(kept);
    return 0;
  }
  T* Instance() const { return instance; }

  // The whole class procedure of a one-instance class whose class and type are both cls.
  long ClassProc(const zCCompMsg& message, char*& result, zEClass cls, const char* name) {
    if (message.msgCode == kMsgClassName) return zCComponent::AnswerClassName(message, name);
    if (message.msgClass != cls || message.msgType != cls) return 0;
    switch (message.msgCode) {
      case kMsgDerives: return zCComponent::AnswerDerives(message);
      case kMsgInit: return Init();
      case kMsgCreate: return Hand(result);
      case kMsgTerm: return Term();
      default: return 0;
    }
  }

 private:
  T* instance = nullptr;
};
