/*
 * Drives an effect's progressive preview from the heartbeat. Each call to PreviewHeartbeat runs
 * RenderPreviewStep through the shared SPreviewParms record and gathers changed areas into a
 * pending rectangle. That rectangle is handed to the virtual ShowChanged when the shown-ticks
 * interval has passed, when the call gives the loop back, and when a level ends. A finished level
 * moves the effect to the next finer level and marks it dirty again, so the next heartbeat
 * continues. The parameter server is looked up once through the message target and reused
 * afterwards.
 */
#include "filtershell/preview/zCProgressivePreview.h"

#include <windows.h>

#include <cstring>

#include "core/application/Appl.h"
#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "hostplugin/zPSUtils/zCPSFilter.h"

namespace {

// timeGetTime counts milliseconds; multiplying by 3/50 (60/1000) in 64 bits converts to 1/60 s
// ticks without the product overflowing. For example, 1000 ms gives 60.
unsigned long SystemTicks() { return (unsigned long)((unsigned long long)timeGetTime() * 3 / 50); }

// The clock is shared by every instance; Now always reads it through this pointer.
zCProgressivePreview::CTickSource tickSource = SystemTicks;

// The step status that means the current level is finished rather than failed.
const long kLevelDone = 25;

}  // namespace

void zCProgressivePreview::SetTickSource(CTickSource source) { tickSource = source ? source : SystemTicks; }

unsigned long zCProgressivePreview::Now() { return tickSource(); }

zCProgressivePreview::zCProgressivePreview()
    : effect(nullptr), msgTarget(nullptr), server(nullptr), destination(nullptr), source(nullptr), previewLevel(0),
      lastErrorTick(0) {
  parms = SPreviewParms();
}

zCProgressivePreview::~zCProgressivePreview() {}

void zCProgressivePreview::SetImages(CImage* newDestination, CImage* newSource) {
  destination = newDestination;
  source = newSource;
}

void zCProgressivePreview::ResetParms(const CiRect& docArea, long documentWidth, long documentHeight) {
  parms = SPreviewParms();
  parms.area = docArea;
  parms.documentWidth = documentWidth;
  parms.documentHeight = documentHeight;
}

void zCProgressivePreview::ResetParmsFromHost(unsigned char ownExtent) {
  VRect filter = {0, 0, 0, 0}, whole = {0, 0, 0, 0};
  zCPSFilter::GetDocArea(&filter, &whole);
  CiRect area(filter.top, filter.left, filter.bottom, filter.right);
  // With ownExtent, the area is the destination image's own bounds, or empty without a
  // destination. The document size still comes from the editor's whole rectangle.
  if (ownExtent) area = destination ? CiRect(0, 0, (long)destination->Rows(), (long)destination->Width()) : CiRect();
  ResetParms(area, whole.right - whole.left, whole.bottom - whole.top);
}

CiRect zCProgressivePreview::PreviewRect(long width, long height, const CiRect& element) {
  CiRect r(0, 0, height, width);
  r.Center(element);
  return r;
}

void zCProgressivePreview::ShowChanged(const CiRect&) {}

void zCProgressivePreview::PointerBeat() {}

void zCProgressivePreview::Show(CiRect& pending, unsigned char show) {
  // pending is cleared even when nothing is shown, so changes gathered with show off are dropped.
  if (show && pending.NotEmpty()) ShowChanged(pending);
  pending = CiRect();
}

long zCProgressivePreview::PreviewHeartbeat(unsigned char loop, unsigned char show, unsigned char yield) {
  if (!effect || !(effect->Flags() & zCPSEffect::kPreviewDirty)) return 0;
  parms.destination = destination;
  parms.source = source;
  parms.server = server;
  parms.pass = 0;
  CiRect pending = parms.dirty;
  unsigned long shownAt = 0;  // the first change may be shown at once
  unsigned long startedAt = Now();
  for (;;) {
    PointerBeat();
    long r = effect->RenderPreviewStep(&parms);
    // Any nonzero step status, including level done, clears the dirty flag; LevelDone sets the
    // flag again when a finer level remains.
    if (r != 0) effect->SetFlags(effect->Flags() & ~(unsigned long)zCPSEffect::kPreviewDirty);
    // A failure returns at once without showing pending and with the record's dirty area cleared.
    if (r != 0 && r != kLevelDone) {
      parms.dirty = CiRect();
      return r;
    }
    if (parms.dirty.NotEmpty()) {
      pending = pending.NotEmpty() ? CiRect::Union(pending, parms.dirty) : parms.dirty;
      // Changes are shown at most once per kShowTicks; the rest stay in pending for the next show.
      if (show && Now() - shownAt > kShowTicks) {
        Show(pending, show);
        shownAt = Now();
      }
    }
    if (r == kLevelDone) return LevelDone(pending, show);
    // With loop off only one step runs. With yield on, the loop stops once more than kYieldTicks
    // have passed since the call began.
    if (!loop || (yield && Now() - startedAt > kYieldTicks)) {
      Show(pending, show);
      return 0;
    }
  }
}

long zCProgressivePreview::LevelDone(CiRect& pending, unsigned char show) {
  parms.dirty = CiRect();
  Show(pending, show);
  // At level 0 the flag cleared in the heartbeat stays clear, so the preview stops. Otherwise the
  // next finer level is set and the effect is marked dirty again.
  if (previewLevel != 0) {
    SetEffectPrevLevel(previewLevel - 1);
    effect->SetFlags(effect->Flags() | zCPSEffect::kPreviewDirty);
  }
  return 0;
}

long zCProgressivePreview::SetEffectPrevLevel(unsigned long level) {
  if (!effect) return kErrNotFound;
  // The dirty area belongs to the old level, so it is dropped before the level changes.
  parms.dirty = CiRect();
  previewLevel = level;
  zCCompMsg message(kMsgSetAttribute, kEffectClass, zCPSEffect::kMsgPreviewLevel, (intptr_t)level,
                    zCPSEffect::kTypeUnsigned32);
  return effect->MessageProc(message);
}

long zCProgressivePreview::Restart() {
  if (!effect) return kErrNotFound;
  SetEffectPrevLevel(effect->InitialPreviewLevel());
  effect->SetFlags(effect->Flags() | zCPSEffect::kPreviewDirty);
  return 0;
}

unsigned char zCProgressivePreview::ShouldTell(long status) {
  if (!CorvixReportError_(status)) return 0;
  unsigned long now = Now();
  // Every reported status resets lastErrorTick, so repeated failures 100 ticks apart after a first
  // told one are never told. Example: failures at ticks 1000, 1100 and 1200 are told only at 1000.
  unsigned char tell = now - lastErrorTick >= kQuietTicks;
  lastErrorTick = now;
  return tell;
}

unsigned char zCProgressivePreview::CanvasHeartbeat(unsigned char rootVisible, unsigned char modalAbove) {
  if (!rootVisible) return 0;
  if (!modalAbove) {
    // The canvas runs the heartbeat looping, showing and yielding.
    long status = PreviewHeartbeat(1, 1, 1);
    if (status && ShouldTell(status) && CAppl::Appl()) CAppl::Appl()->Tell(status);
  }
  return 1;
}

void zCProgressivePreview::SetMsgTarget(zCComponent* target) {
  msgTarget = target;
  // The lookup happens only while no server is known, so a later target does not replace a server
  // that was already found.
  if (!server && target) FindServer();
}

long zCProgressivePreview::FindServer() {
  if (server) return 0;
  if (!msgTarget) return kErrNotFound;
  zCCompMsg message(kMsgGetAttribute, kFilterSysClass, kAttrServer, 0, kAttrServer);
  long status = msgTarget->MessageProc(message);
  if (status) return status;
  // The server comes back through the message's msgData; a null answer counts as not found.
  server = reinterpret_cast<zCParmServer*>(message.msgData);
  return server ? 0l : (long)kErrNotFound;
}

long zCProgressivePreview::AddToParmServer(zCParm* parm, char* const name, char* const info) {
  if (!msgTarget) return kErrNotFound;
  long status = FindServer();
  if (status) return status;
  return server->AddParm(parm, name, info);
}

long zCProgressivePreview::ParmRequest(zCParm*& parm, char* const name) {
  // parm is cleared first, so every failure leaves it null.
  parm = nullptr;
  if (!msgTarget) return kErrNotFound;
  long status = FindServer();
  if (status) return status;
  parm = server->ParmRequest(name);
  return 0;
}
