#pragma once
// What the filter shell expects of an effect, the component that an effect module creates: it
// derives from 'efct', keeps a flags word, renders preview steps and applies itself to the
// editor's image through a source and a destination grid parameter.
#include "components/zCComponent/zCComponent.h"
#include "components/zCParmServer/zCParm.h"
#include "components/zCParmServer/zCParmServer.h"
#include "core/geometry/IntRect.h"
#include "filtershell/zCPSFilterSys_export.h"

class CImage;

// What the filter canvas hands to an effect's preview step.
struct SPreviewParms {
  CImage* destination;
  CImage* source;
  long pass;            // 0 before every run of steps (each heartbeat): not a place kept across runs
  long documentWidth;
  long documentHeight;
  CiRect area;          // what to render
  CiRect dirty;         // set by the effect: what it changed
  zCParmServer* server;
  long reserved[4];
};

class ZCPSFILTERSYS_API zCPSEffect : public zCComponent {
 public:
  enum : unsigned long { kPreviewDirty = 2 };
  static const zEMessage kMsgPreviewLevel = 'prvl';
  static const long kTypeUnsigned32 = 'ut32';

  unsigned char IsDerivedFrom(zEClass cls) override { return cls == kEffectClass || cls == kCompClass; }

  // 0: call again; 25: the level is finished; anything else: an error.
  virtual long RenderPreviewStep(SPreviewParms* parms) = 0;
  // Reads source, writes destination; the mask, when there is one, is in the server under
  // zCEffect::MainMaskImageName. 0 or kErrNothingDone for success; kErrCancelled when cancelled
  // through progress. A pointer that a hold of these parameters gives is good only until the next
  // hold or release that advances the editor: the editor may move its buffers at every advance. Use
  // or copy what one hold gave (the source rows, the mask rows) before asking for the next.
  virtual long ApplyEffect(zCGridParm* destination, zCGridParm* source, zCParmServer* server) = 0;
  // The preview level from which rendering restarts after a restore.
  virtual unsigned long InitialPreviewLevel() { return 0; }

  unsigned long Flags() const { return flags; }
  void SetFlags(unsigned long value) { flags = value; }

 protected:
  unsigned long flags = 0;
};
