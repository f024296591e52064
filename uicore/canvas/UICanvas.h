#pragma once
// zCUICanvas: the window of every dialog of the UI library. A host canvas whose element tree is
// read from resources, with UI message dispatch by canvas name, OK and Cancel, window dragging
// and edge resizing, modality, a tiled background and the shared statics that element procedures
// use (last press, highlighted and pointed elements).
//
// The start and stop of the library (Initialize, Terminate) are counted; they start the element
// kinds through the element framework and own the UI message system.
//
// The root of the tree is a zCUIHoElement: notifications that climb to it go, with the
// message's flag bit 0 set, to every canvas through the message system, else to this canvas's
// Dispatch; its layer 0 is the canvas's tiled background.
#include <vector>

#include "core/runtime/memory/DynTable.h"
#include "core/runtime/spool/SpoolMem.h"
#include "elements/element/HoCanvas.h"
#include "uicore/messages/UIMsgSys.h"

class CCoElement;
class CDiElement;
class CImElement;
class CTxElement;
class CResourceEnv;
class zCUIHoElement;
class zCUIPanel;

class UICORE_API zCUICanvas : public CHoCanvas {
 public:
  enum : unsigned long { kEdgeCount = 8, kMinimumSide = 256, kDefaultPriority = 0x3FFFFFFF };

  zCUICanvas(zCUIMsgSys* sys, EStyle style);
  ~zCUICanvas() override;
  zCUICanvas(const zCUICanvas&) = delete;
  zCUICanvas& operator=(const zCUICanvas&) = delete;

  // Counted start: 0, or kErrOutOfMemory when the element kinds or the message system cannot be
  // started.
  static long Initialize();
  static long Terminate();
  static unsigned long InitCount() { return initcount; }

  unsigned char IsValid() const { return registered; }
  zCUIMsgSys* UIMsgSys() const { return uiMsgSys; }
  zCUICanvas* EmbeddedCanvas() const { return embedded; }
  void SetEmbeddedCanvas(zCUICanvas* canvas) { embedded = canvas; }
  zCUICanvas* HostCanvas() const { return host; }
  void SetHostCanvas(zCUICanvas* canvas) { host = canvas; }
  // The root element of the outermost host canvas.
  zCUIHoElement* UIHoElement() const;
  unsigned long Modality() const { return modality; }
  // Tells this canvas from one made later at the same address.
  unsigned long Serial() const { return serial; }
  unsigned char SpaceDrag() const { return spaceDrag; }
  void SetSpaceDrag(unsigned char v) { spaceDrag = v; }
  CImage* Tile() const { return tile; }

  static const char* OKName() { return okname; }
  static const char* CancelName() { return cancelname; }
  static const char* DefaultPers() { return defaultpers; }
  static const char* DragName(unsigned long edge) { return edge < kEdgeCount ? dragnames[edge] : nullptr; }
  static unsigned long CurModality();
  static CElement* LastPointed() { return lastpointed; }
  static void SetLastPointed(CElement* element) { lastpointed = element; }
  static CElement* LastHilited() { return lasthilited; }
  static void SetLastHilited(CElement* element) { lasthilited = element; }
  static void ClearLastHilited() { lasthilited = nullptr; }
  static CElement* LastHit() { return lasthit; }

  unsigned char ModalCheck() const;
  void BeginModal();
  void EndModal();

  // --- Messages.
  static long UICoreEntryProc(intptr_t canvas, zCUIMsg* msg, CCFEntryData* data);
  // Posts "selected" from el to every canvas (when a message system exists).
  static long PostSelected(CElement* el);

  virtual const char* CanvasName() const { return basecanvasname; }
  virtual long Dispatch(zCUIMsg* msg);
  virtual long DispatchSelected(zCUIMsg* msg, unsigned char gate);
  virtual long DispatchBeginTrack(zCUIMsg*, unsigned char) { return 0; }
  virtual long DispatchTracking(zCUIMsg*, unsigned char) { return 0; }
  virtual long DispatchEndTrack(zCUIMsg*, unsigned char) { return 0; }
  virtual long DispatchSetActiveItem(zCUIMsg*, unsigned char) { return 0; }
  virtual void ForceUpdate();
  virtual long Heartbeat();
  virtual unsigned char DragWindowTest();
  virtual long DragWindow(CPlatformData* event);

  // --- Input.
  long HandleButtonDown(CPlatformData* event) override;
  long HandleKeyDown(CPlatformData* event) override;
  unsigned char Visible() const override;

  // --- Window edges (the moved sides follow the pointer, at least 256 pixels from the other).
  long DragSizeWindow(long edge, const C2iVector& start);
  unsigned char DragResize(const C2iVector& size, unsigned char flag);
  // The destination after one step of an edge drag with the pointer at p; unchanged for an
  // unknown edge.
  static CiRect EdgeRect(const CiRect& destination, long edge, const C2iVector& p);

  // --- The activatable panels (front panel first; the canvas does not own them).
  enum : long { kFrontPriority = 1016, kPressedToFront = 1017, kPressedToBack = 16 };
  long AddToActivatable(zCUIPanel* panel);
  long ClearActivatable();
  unsigned long PanelCount() const { return panels.Count(); }
  zCUIPanel* Panel(unsigned long i) const { return i < panels.Count() ? *panels.Entry(i) : nullptr; }
  static long HighPrioritySortP(zCUIPanel* const* a, zCUIPanel* const* b);
  long SortActivatable(unsigned char invalidate);
  long BringToFront(zCUIPanel* panel, unsigned char invalidate);
  long ActivateItems(CPlatformData* event);
  long PanelMode() const { return panelMode; }
  long SetGlobalPanelMode(long mode);
  long HandleGlobalPanelMode();

  // --- Helpers of element procedures and panels.
  // A slider's record: its element name and four words of the caller.
  struct SSliderData {
    const char* name;
    intptr_t data[4];
  };
  // Entry index of the indexed text table in env (the application's when null) into out: 0; the
  // table's status; kErrEndOfFile for an index past the entries; kErrInvalidSize when out cannot
  // hold the text.
  static long GetText(CResourceEnv* env, char* out, unsigned long size, const char* table, unsigned long index);
  static long GetText(char* out, unsigned long size, const char* table, unsigned long index);
  // Element setters with every other option off; h and v (0 start, 1 centre, 2 end) align the
  // text inside its element when 0 or more.
  static long SetImage(CImElement* el, CImage* img, unsigned char invalidate);
  static long SetImage(CImElement* el, unsigned long index, unsigned char invalidate);
  static void AlignTxEl(CTxElement* tx, long h, long v);
  static long SetTxString(CTxElement* tx, char* s, unsigned char invalidate, long h, long v);
  static long SetTxLocalString(CTxElement* tx, char* s, unsigned char invalidate, long h, long v);
  static long SetTxTextIndex(CTxElement* tx, unsigned long index, unsigned char invalidate, long h, long v);
  // Places a slider knob at fraction v of its travel (the whole knob width added; a knob of a
  // vertical slider moves vertically).
  static long SetSliderValue(CDiElement* knob, float v);
  static long TurnShadowOn(CImElement* el, const C2iVector& offset, unsigned long blurRadius, float opacity,
                           unsigned char fill, CImVector colour);
  static void ResetHiliteData();
  static void ResetOpHiliteData();
  // One step of the pulsing frame blend's weight (0 to 256, turning at the ends); answers it.
  static long StepHiliteBlend();
  static long HiliteBlend() { return hiliteblend; }
  static void SetHiliteBlend(long weight, long direction) {
    hiliteblend = weight;
    hilitedirection = direction;
  }
  static float OpHiliteBlend() { return ophiliteblend; }
  static unsigned long BeginHiliteTicks() { return beginhiliteticks; }
  static unsigned long LastHiliteTicks() { return lasthiliteticks; }
  static void SetLastHiliteTicks(unsigned long ticks) { lasthiliteticks = ticks; }
  static const SSliderData* FindSlider(const char* name, const SSliderData* table, unsigned long n);
  // The screen colour at a desktop point as 0x00RRGGBB; 0 without the screen's context.
  static long GetColorAt(const C2iVector& p);
  static unsigned char CommandCharEvent(CPlatformData* pd, unsigned long c1, unsigned long c2);
  static unsigned char OptionCharEvent(CPlatformData* pd, unsigned long c1, unsigned long c2);
  static unsigned char CommandKeyEvent(CPlatformData* pd, unsigned long k1, unsigned long k2);
  static unsigned char OptionKeyEvent(CPlatformData* pd, unsigned long k1, unsigned long k2);

  // --- The element procedures that resources name (registered by the library's fentry_).
  // They answer statuses: kErrHandled handled, kErrUnexpectedType an element of the wrong kind,
  // kErrNotFound a missing image, indexed image, frame, indexed text or link.
  // --- Buttons without a kind.
  static long LocalNotifyButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  static long GlobalNotifyButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  static long HTrackVirtual(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  static long VTrackVirtual(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  static long HVTrackVirtual(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  static long DragButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  static long ShowLinkButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  static long PopupButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  // Picks a colour from the screen while held (frame 1 shown), keeps it in frame 0's pixels.
  static long IxImColorPickerButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  // A dial: the image rotates with the pointer's horizontal motion (a fifth with Shift).
  static long DiAngleButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  static long KillerPointerProc(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  // Drags el over a cached background by blitting (without re-rendering the window);
  // kErrUnexpectedType when el is not in a host canvas's tree, or the status of the blitter or the
  // background's rendering.
  static long BufferedDragButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  static long BufferedDrag(CElement* el, const C2iVector& start);

  // --- Image buttons and keys.
  static long ImButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  static long ImOKKey(CElement* el, CElement*& target, CPlatformData& pd);
  static long ImCancelKey(CElement* el, CElement*& target, CPlatformData& pd);
  static long IxImButton(unsigned long offset, CElement* el, CElement*& target, const C2iVector& local,
                         CPlatformData& pd);
  static long IxImOKKey(unsigned long offset, CElement* el, CElement*& target, CPlatformData& pd);
  static long IxImCancelKey(unsigned long offset, CElement* el, CElement*& target, CPlatformData& pd);
  static long IxIm1Button(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  static long IxIm1OKKey(CElement* el, CElement*& target, CPlatformData& pd);
  static long IxIm1CancelKey(CElement* el, CElement*& target, CPlatformData& pd);
  static long IxIm2Button(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  static long IxIm2OKKey(CElement* el, CElement*& target, CPlatformData& pd);
  static long IxIm2CancelKey(CElement* el, CElement*& target, CPlatformData& pd);

  // --- Hover highlights (share zCUICanvas's highlighted element).
  static long ImFadeHB(CElement* el, const C2iVector& local);
  static long IxImBlendHB(unsigned long offset, CElement* el, const C2iVector& local);
  static long IxIm1BlendHB(CElement* el, const C2iVector& local);
  static long IxIm2BlendHB(CElement* el, const C2iVector& local);
  static long ImOpBlendHB(CElement* el, const C2iVector& local);
  static long TxOpacityHB(CElement* el, const C2iVector& local);
  // One step of the pulsing frame blend of an indexed image element: 0, kErrNotFound for a missing
  // frame, kErrOutOfMemory when no copy can be made.
  static long IxImElementBlend(CImElement* el, unsigned long offset, unsigned char noAlpha);
  // The opacity pulse: one step between 0.5 and 1.0; answers the new value.
  static float StepOpacityPulse();

  // --- Text toggle and memory dots.
  static long IxTxToggleButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  static long DefMemdotButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  static long MemdotButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd);
  // Frame state (0 empty, 1 assigned, 2 recalled), user word 1 = (state != 0).
  static long SetMemdotState(CImElement* el, long state, unsigned char invalidate);

  // Panels drawn analytically from their colour element: a rounded body with frame and title
  // band (fill layer) over a soft shadow (shadow layer). Scaling x is the corner radius, user
  // words 0 and 1 the title height and the frame width. A blur radius of 0 draws no shadow.
  static long PanelRender(CElement* el, unsigned long layer, CImage* target);
  static long PanelShadowRender(CElement* el, unsigned long layer, CImage* target);
  static long PanelShadow(CCoElement* el, unsigned long layer, CImage* target, const CiRect& area);
  // Colour k with alpha a (0 to 256) over p, and p darkened by a; the alpha byte becomes 0.
  static unsigned long BlendPixel(unsigned long p, unsigned long k, unsigned long a);
  static unsigned long DarkenPixel(unsigned long p, unsigned long a);
  // Whitens layer 1: every channel, alpha included, becomes half its value plus 127.
  static long WhiteOutRender(CElement* el, unsigned long layer, CImage* target);
  static unsigned long WhiteOutPixel(unsigned long p);
  // Waits of the procedures (ticks of 1/60 s), through the input seam.
  static void WaitTicks(unsigned long ticks);
  static void WaitRelease();

  // --- Double clicks.
  static unsigned char IsItemDoubleClicked(CElement* el);
  static unsigned char DoubleClickCheck(CElement* el);
  // The double-click time in ticks of 1/60 s.
  static unsigned long DoubleClickTicks();

  // --- Finding elements and setting their procedures (null arguments clear a procedure).
  long FindSetElementProcs(const char* name, ElementButtonProc button, ElementHeartbeatProc beat,
                           ElementKeyProc key);
  long FindGetElementProcs(const char* name, CElement*& found, ElementButtonProc button,
                           ElementHeartbeatProc beat, ElementKeyProc key);
  static long FindSetDescElementProcs(CElement* parent, const char* name, ElementButtonProc button,
                                      ElementHeartbeatProc beat, ElementKeyProc key);
  static long FindGetDescElementProcs(CElement* parent, const char* name, CElement*& found,
                                      ElementButtonProc button, ElementHeartbeatProc beat, ElementKeyProc key);

  // --- Repaint and background.
  // A repaint that runs out of memory with the root's blitter cache is tried again without it;
  // failures are told at most once per the error interval.
  unsigned char Repaint(const CiRect* area) override;
  unsigned char Erase(const CiRect* area) override;
  // The tile, or the background colour, where the pointer's save-under shows no element.
  long PaintBackground(CImage* image) override;
  long RenderInvalidate(CElement* el);
  long RenderInvalidate(const CiRect& r);
  // Fills img's logical active area from the tile, repeated at full weight from the origin of
  // img's logical coordinates, or without a tile with the background colour.
  long TileOnto(CImage* img);
  // Replaces the tile by a private copy of the image resource name in env; on failure the canvas
  // has no tile (kErrInvalidParameter for an environment that is not usable, else the loader's
  // status).
  long LoadTileImage(CResourceEnv& env, const char* name);

  // Cells of a tile grid (multiples of the tile size) that meet area, cut to it.
  static std::vector<CiRect> TileCells(const CiRect& area, unsigned long w, unsigned long h);

  // --- Panel-state persistence: keys, the defaults size and the stored record's byte order.
  enum : long { kDefaultsSlot = 5 };
  static void SnapDefaultsSize(long& w, long& h);
  static void SectionName(char (&out)[16], const char* canvasName);
  static void DefaultsEntryName(char (&out)[32], const char* containerName, long w, long h);
  static void SlotEntryName(char (&out)[32], const char* containerName, long slot);
  static bool PanelStateStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

 protected:
  // Defaults go to "defaults.dat" in the shared data folder (saved only while Shift or Option is
  // down), the last states to the persistent store by slot (slot 5: the defaults).
  long SaveDefPanelStates();
  long RestoreDefPanelStates(unsigned char batch);
  long SaveLastPanelStates(long slot);
  long RestoreLastPanelStates(long slot, unsigned char batch);
  long ClearLastPanelStates(long slot);

  static long HBProc(intptr_t canvas, const CCFEntryParms* message, CCFEntryData* data);
  // One repaint pass of area (canvas coordinates), the pointer composited over it.
  long RepaintDriver(const CiRect& area);
  // Tells whether canvas is a UI canvas that still lives (its registration carries serial).
  static unsigned char IsLiveCanvas(const zCUICanvas* canvas, unsigned long serial);
  // Hides the window and the tree; the tree is destroyed once the procedure that raised OK or
  // Cancel has returned (from the application's queue).
  void CloseTree();

 private:
  static long TearDownQueueProc(CCFEntryParms& parms);
  void TearDownNow();
  // Puts a zCUIHoElement in the place of the host canvas's default root: 0 when it cannot be
  // made (the default root stays).
  unsigned char InstallUIRoot();
  // Gives panel i priority 1016 - i (front for 0) and answers the union of the old and new front
  // containers' physical locations.
  CiRect Renumber();
  void FadePanels();

  static const char basecanvasname[];
  static const char okname[];
  static const char cancelname[];
  static const char* const dragnames[kEdgeCount];
  static const char defaultpers[];
  static unsigned long initcount;
  static CElement* lasthit;
  static unsigned long lasthitticks;
  static CElement* lasthilited;
  static CElement* lastpointed;
  static unsigned long canvasSerial;
  static long hiliteblend;
  static long hilitedirection;
  static float ophiliteblend;
  static float ophilitedirection;
  static unsigned long beginhiliteticks;
  static unsigned long lasthiliteticks;

  unsigned char registered;
  zCUIMsgSys* uiMsgSys;
  unsigned long modality;
  unsigned char spaceDrag;
  CImage* tile;
  zCUICanvas* embedded;
  zCUICanvas* host;
  CDynTable<zCUIPanel*> panels;
  long panelMode;
  unsigned long serial;  // tells a queued tear-down that the canvas still lives
};
