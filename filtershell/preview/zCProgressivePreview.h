#pragma once
// The progressive preview of an effect: the effect renders the preview image in steps, level by
// level from a coarse one down to 0, and this engine calls those steps from the heartbeat, shows
// what changed at most every 9 ticks and gives the loop back after a little more than 4 ticks.
// It also finds the parameter server through the component that the effect talks to. The
// filter canvas owns one and shows the changed areas on its preview element.
#include "components/zCComponent/zCComponent.h"
#include "components/zCParmServer/zCParmServer.h"
#include "core/geometry/IntRect.h"
#include "filtershell/system/zCPSEffect.h"
#include "filtershell/zCPSFilterSys_export.h"

class CImage;

class ZCPSFILTERSYS_API zCProgressivePreview : public zCBase {
 public:
  enum : unsigned long {
    kShowTicks = 8,        // changes are shown when more than this many ticks passed
    kYieldTicks = 4,       // the loop is given back after more than this many ticks
    kQuietTicks = 180,     // step failures are told at most once per this many ticks
  };
  static const long kAttrServer = 'psrv';

  // Ticks of 1/60 s; tests replace the clock (null: the system's).
  typedef unsigned long (*CTickSource)();
  static void SetTickSource(CTickSource source);
  static unsigned long Now();

  zCProgressivePreview();
  zCProgressivePreview(const zCProgressivePreview&) = delete;
  zCProgressivePreview& operator=(const zCProgressivePreview&) = delete;
  virtual ~zCProgressivePreview();

  void SetEffect(zCPSEffect* newEffect) { effect = newEffect; }
  zCPSEffect* Effect() const { return effect; }
  // The preview images that the steps render into and read from.
  void SetImages(CImage* destination, CImage* source);
  SPreviewParms& Parms() { return parms; }
  unsigned long Level() const { return previewLevel; }

  // Clears the record and sets the document's size and the area to render.
  void ResetParms(const CiRect& docArea, long documentWidth, long documentHeight);
  // The same from the editor: the filter area, or with ownExtent the destination image's own
  // extent (previews that are not filled from the document). The editor's answer is not used.
  void ResetParmsFromHost(unsigned char ownExtent);
  // The destination image's rectangle centred in the preview element's area.
  static CiRect PreviewRect(long width, long height, const CiRect& element);
  // Runs steps: loop 0 runs one step, yield 0 runs until the level is done, show 0 shows
  // nothing. A finished level goes on with the next finer one at the next call. 0, or the
  // step's error (the effect is no longer dirty then).
  long PreviewHeartbeat(unsigned char loop, unsigned char show, unsigned char yield);
  // kErrNotFound without an effect; else the effect's answer to 'prvl'. Does not mark the effect
  // dirty.
  long SetEffectPrevLevel(unsigned long level);
  // Marks the effect dirty at its initial level (after a restore); kErrNotFound without an effect.
  long Restart();
  // Whether a failure of the heartbeat is to be told now: a reported status and 180 ticks of
  // quiet. Any reported status restarts the quiet interval.
  unsigned char ShouldTell(long status);

  // The canvas's heartbeat: nothing while the dialog is hidden (answer 0); the preview advances
  // unless a modal dialog is above the canvas, and its failures are told to the user after
  // quiet. Answers 1 when the canvas's own heartbeat is to run.
  unsigned char CanvasHeartbeat(unsigned char rootVisible, unsigned char modalAbove);

  // The parameter server of the target component ('geta' 'psrv'); the target is kept.
  void SetMsgTarget(zCComponent* target);
  long AddToParmServer(zCParm* parm, char* const name, char* const info);
  long ParmRequest(zCParm*& parm, char* const name);
  zCParmServer* ParmServer() const { return server; }

 protected:
  // The canvas invalidates this area of its preview element (destination coordinates).
  virtual void ShowChanged(const CiRect& area);
  // One beat of the busy pointer.
  virtual void PointerBeat();

 private:
  long FindServer();
  void Show(CiRect& pending, unsigned char show);
  long LevelDone(CiRect& pending, unsigned char show);

  zCPSEffect* effect;
  zCComponent* msgTarget;
  zCParmServer* server;
  CImage* destination;
  CImage* source;
  SPreviewParms parms;
  unsigned long previewLevel;
  unsigned long lastErrorTick;
};
