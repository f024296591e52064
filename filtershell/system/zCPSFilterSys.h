#pragma once
// The filter system 'psfs': the list of effects of a run and the parameter server through which
// they find the editor's images. It ends a run: it writes every effect's attribute text into the
// editor's repeat parameters and applies every effect to the editor's image with the editor's
// progress bar and abort test. Without a dialog it rebuilds its list from the repeat parameters.
#include "components/zCComponent/zCCompList.h"
#include "components/zCParmServer/zCParm.h"
#include "components/zCParmServer/zCParmServer.h"
#include "core/runtime/memory/CallForward.h"
#include "filtershell/zCPSFilterSys_export.h"
#include "hostplugin/zPSUtils/HostFilterRecord.h"

class ZCPSFILTERSYS_API zCEffectList : public zCCompList {};

class ZCPSFILTERSYS_API zCPSFilterSys : public zCComponent {
 public:
  static const long kAttrEffectList = 'elst';
  static const long kProgressTicks = 10;  // host progress at most once per this many ticks and one
  static const long kProgressScale = 10000;  // the editor hears the position in this many parts

  zCPSFilterSys() {}
  ~zCPSFilterSys() override;

  unsigned char IsValid() override { return effects.IsValid() && server.IsValid(); }
  zEClass Class() override { return kFilterSysClass; }
  long Type() override { return kFilterSysClass; }
  zEClass DerivedFrom() override { return kCompClass; }
  unsigned long TotalLevels() override { return 1; }
  unsigned long TotalAttributes() override { return 0; }
  unsigned char IsDerivedFrom(zEClass cls) override { return cls == kCompClass; }
  long CopyTo(zCComponent*) override { return 0; }
  long MessageProc(zCCompMsg& message) override;

  long PSFilterSysGetAttr(zCCompMsg& message);
  // Rebuilds the list from the editor's repeat parameters.
  long PSFilterSysRestoreFromHost();
  // The OK step: save to the editor, then apply.
  long PSFilterSysOK();
  long PSFilterSysSaveToHost();
  long PSFilterSysApplyEffects();
  static long ApplyProgressProc(intptr_t subscriber, const CCFEntryParms* parms, CCFEntryData* data);

  zCEffectList& Effects() { return effects; }
  zCParmServer& Server() { return server; }

  // The clock of the progress pacing, in ticks of 1/60 s; tests replace it (null: the system's).
  typedef unsigned long (*CTickSource)();
  static void SetTickSource(CTickSource source);

  static long PSFilterSysClassProc(const zCCompMsg& message, char*& result);
  // The live instance (null outside 'init'..'term').
  static zCPSFilterSys* Instance();

 private:
  // Appends one effect's block with its NUL to the handle; made on the first block.
  static long AppendBlockToHandle(HostHandle& handle, int32_t& total, const zCMem& block);
  long ApplyList(zCGridParm* destination, zCGridParm* source);

  zCEffectList effects;
  zCParmServer server;
};

// The module's type procedure GETTYPEPROC ('psfs' into both words) is found by name.
