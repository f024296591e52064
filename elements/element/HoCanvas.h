#pragma once
// CHoCanvas: the window that shows an element tree. An image canvas that owns the root of the
// tree ("$root element$", a CHoElement) and the pointer layer ("$root pointer$", a CPoElement).
// It passes button and key events into the tree (answering kErrHandled when an element took them),
// pointer events to the tree and then to the pointer layer (never consuming them), drives the tree
// from the application's heartbeat, repaints damaged areas through the compositor with the software
// pointer over them, and tells rendering failures to the user at most once per quiet time.
//
// "hoca" records (236 bytes, big-endian; words at 24, 60, 64, 100 and 232 swapped):
//   0 'hoca' | 4 "0100" | 8..23 not read | 24 root record id | 28 root record name (32) |
//   60 root layers | 64 pointer-root record id | 68 its name (32) | 100 pointer-root layers |
//   104 ready pointer path (64) | 168 busy pointer path (64) | 232 flags (EHocaFlags)
#include "core/application/canvas/ImCanvas.h"
#include "elements/element/HoElement.h"
#include "elements/element/PoElement.h"

class QELCORVIXUI_API CHoCanvas : public CImCanvas {
 public:
  enum : unsigned long { kRecordSize = 236 };
  enum EHocaFlags : unsigned long {
    kHocaRoot = 0x1,
    kHocaRootByName = 0x2,
    kHocaRootSame = 0x4,
    kHocaPointer = 0x8,
    kHocaPointerByName = 0x10,
    kHocaPointerSame = 0x20
  };

  static const char rootname[];   // "$root element$"
  static const char prootname[];  // "$root pointer$"
  static const char* DefaultRootName() { return rootname; }
  static const char* DefaultPointerRootName() { return prootname; }

  // create null: a root that covers the canvas, visible, active, without blitter.
  CHoCanvas(const CiRect& destination, const CElemCreate* create, unsigned char visible, EStyle style,
            const CImVector* background, long priority);
  ~CHoCanvas() override;

  unsigned char IsValid() const;

  CHoElement* HoElement() const { return root; }
  CPoElement* PoElement() const { return pointerRoot; }
  unsigned char Rendering() const { return rendering; }
  unsigned long HBLastTime() const { return hbLastTime; }
  unsigned long HBMinDelay() const { return hbMinDelay; }
  unsigned long ErrLastTime() const { return errLastTime; }
  unsigned long ErrMinDelay() const { return errMinDelay; }
  void SetHBMinDelay(unsigned long v) { hbMinDelay = v; }
  void SetErrMinDelay(unsigned long v) { errMinDelay = v; }
  CElement* CorvixPointerReady() const { return readyPointer; }
  CElement* CorvixPointerBusy() const { return busyPointer; }
  CElement* CorvixPointer() const { return currentPointer; }
  long SetCorvixPointerReady(CElement* element);
  long SetCorvixPointerBusy(CElement* element);
  long SetCorvixPointerReady(const char* path);
  long SetCorvixPointerBusy(const char* path);

  // The canvas that passes the event into its tree (element procedures reach it this way).
  static CHoCanvas* GetHost(const CPlatformData* event);

  long HandleButtonDown(CPlatformData* event) override;
  long HandleKeyDown(CPlatformData* event) override;
  long HandlePointer(CPlatformData* event) override;
  // Answers 1 in every case; failures are told to the user (kErrCanvasUpdateMemory,
  // kErrCanvasUpdate) after a quiet time.
  unsigned char Repaint(const CiRect* area) override;
  unsigned char Resize(const C2iVector& size, unsigned char repaint) override;
  // The tree over the target's logical active area (canvas coordinates), without the pointer.
  long RasterizeOnto(CImage* target) override;
  virtual long Notification(CCFEntryParms& message, CElement* element);
  virtual long Custom(CElement*& target, const C2iVector& point, CCFEntryParms& message);
  // What lies behind every element, drawn over image's logical active area (canvas
  // coordinates): the background colour here. The pointer layer fills the parts of its
  // save-under that no element covers with it.
  virtual long PaintBackground(CImage* image);

  long SetupFromRes(CResourceEnv& env, long id, const char* name);
  long SetupFromRes(CResourceEnv& env, const char* name) { return SetupFromRes(env, 0, name); }
  static long CreateFromRes(CHoCanvas*& canvas, CResourceEnv& env, long id);
  static long CreateFromRes(CHoCanvas*& canvas, CResourceEnv& env, const char* name);
  static bool HoCanvasStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

 protected:
  static long Heartbeat(intptr_t canvas, const CCFEntryParms* message, CCFEntryData* data);
  long RepaintDriver(const CiRect& area);
  long RepaintNoPointer(const CiRect& area);
  long PoRender(CElement* pointer, const C2iVector& point);
  long PoRerender(const C2iVector& point);
  // The tick clock of the throttles (a seam for the tests).
  virtual unsigned long Now() const;
  // True, with the beat recorded, when the heartbeat interval has passed since the last beat.
  unsigned char BeatDue();
  // One beat of the root: the pointer in the root's coordinates, its heartbeat, and a reportable
  // failure told after the quiet time; answers 0 so that the heartbeat list goes on.
  long BeatRoot();
  // Tells a reportable status when the quiet time has passed; every failure restarts it.
  void TellThrottled(long told);
  // Marks a repaint as running (a derived canvas's own repaint); pointer events wait meanwhile.
  void SetRendering(unsigned char on) { rendering = on; }
  // Installs replacement as the root element (a derived canvas's own kind of root); the root it
  // replaces is deleted.
  void ReplaceRoot(CHoElement* replacement);

 private:
  long Beat();
  CiRect PointerArea() const;
  C2iVector EventPoint(const CPlatformData* event) const;

  CHoElement* root;
  CPoElement* pointerRoot;
  unsigned long hbLastTime;
  unsigned long hbMinDelay;
  unsigned long errLastTime;
  unsigned long errMinDelay;
  CElement* readyPointer;
  CElement* busyPointer;
  CElement* currentPointer;
  unsigned char rendering;
  unsigned char onHeartbeat;
};
