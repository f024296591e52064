#pragma once
// CCanvas: the framework's window. A borderless tool window of the class "CCanvas" (served by
// the platform window procedure) that receives the application's receiver events through its
// entry in the receiver list and turns each into one of its virtual handlers. It keeps its
// rectangle in desktop coordinates, a private device context and a background colour, and
// hides itself while the application is minimised.
//
// Canvas records "canv" (68 bytes, big-endian, every word from offset 24 to 64 swapped):
//   0 'canv' | 4 "0100" | 8..23 not read | 24 rect top, left, bottom, right (i32) |
//   40 placement flags (u32) | 44 anchor x, y (float) | 52 size fractions x, y (float) |
//   60 background colour (u32) | 64 options: bit 0 set the colour, bit 1 show
#include <windows.h>

#include <cstdint>

#include "core/application/canvas/CanvasRecord.h"
#include "core/geometry/FloatVector.h"
#include "core/geometry/IntRect.h"
#include "core/geometry/IntVector.h"
#include "core/imaging/Pixel.h"
#include "core/runtime/memory/CallForward.h"
#include "core/runtime/spool/SpoolMem.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/qelcorvix_export.h"

class CPlatform;
class CPlatformData;
class CResourceEnv;

extern QELCORVIX_API const char kCCanvasResType[];  // "canv"

class QELCORVIX_API CCanvas : public CBaseObject {
 public:
  // A window style handed to the window system unchanged.
  enum EStyle : unsigned long { kStylePopup = 0x80000000ul, kStyleVisible = 0x10000000ul };
  // Placement flags of SetLocation.
  enum : unsigned long {
    kLocWidthByFraction = 0x1,
    kLocHeightByFraction = 0x2,
    kLocLeftByAnchor = 0x4,
    kLocTopByAnchor = 0x8,
    kLocAlignWidthToAnchor = 0x10,
    kLocAlignHeightToAnchor = 0x20,
    kLocTop = 0x40,
    kLocLeft = 0x80,
    kLocBottom = 0x100,
    kLocRight = 0x200,
    kLocCenterH = 0x400,
    kLocCenterV = 0x800,
    kLocThird = 0x1000,
    kLocKeepAnchorH = 0x2000,
    kLocKeepAnchorV = 0x4000
  };
  // Receiver codes that are not window messages, and the base of the window-message codes.
  enum : long {
    kEvButtonDown = 0,
    kEvKeyDown = 1,
    kEvUpdate = 2,
    kEvSuspend = 3,
    kEvResume = 4,
    kEvCommand = 5,
    kEvPointer = 6,
    kEvModality = 7,
    kEvOsModality = 8,
    kEvGlobalRepaint = 9,
    kEvWindowMessage = 0x2000000
  };
  enum : unsigned long { kRecordSize = 68 };
  // The receiver priority of canvases made from resources.
  enum : long { kResourcePriority = 0x3FFFFFFF };

  static const char classname[];  // "CCanvas"

  CCanvas(const CiRect& destination, unsigned char visible, EStyle style, const CImVector* background,
          long priority);
  CCanvas(const CCanvas&);             // ends the program
  CCanvas& operator=(const CCanvas&);  // ends the program
  ~CCanvas() override;

  unsigned char IsValid() const { return valid; }

  // Handlers, one per event; a non-zero answer ends the send over the receiver list.
  virtual long HandleButtonDown(CPlatformData* event);
  virtual long HandleKeyDown(CPlatformData* event);
  virtual long HandleUpdate(CPlatformData* event);
  virtual long HandleSuspend(CPlatformData* event);
  virtual long HandleResume(CPlatformData* event);
  virtual long HandleCommand(CPlatformData* event);
  virtual long HandlePointer(CPlatformData* event);
  virtual long HandleModality(CPlatformData* event);
  virtual long HandleOsModality(CPlatformData* event);
  virtual long HandleGlobalRepaint(CPlatformData* event);
  virtual long HandleNCPaint(CPlatformData* event);
  virtual long HandleNCActivate(CPlatformData* event);
  virtual long HandleCreate(CPlatformData* event);
  virtual long HandleDestroy(CPlatformData* event);
  virtual long HandleMove(CPlatformData* event);
  virtual long HandleSize(CPlatformData* event);
  virtual long HandleClose(CPlatformData* event);
  virtual long HandleQuit(CPlatformData* event);
  virtual long HandleEraseBkgnd(CPlatformData* event);
  virtual long HandleGetMinMaxInfo(CPlatformData* event);
  virtual long HandleWinCommand(CPlatformData* event);
  virtual long HandleSysCommand(CPlatformData* event);
  virtual long HandleMenuSelect(CPlatformData* event);
  virtual long HandleMouseMove(CPlatformData* event);

  virtual HWND DestWindow() const { return window; }
  virtual HDC DrawingDest() const { return drawingDest; }
  virtual unsigned char Visible() const;
  virtual unsigned char Minimized() const { return minimized; }
  virtual unsigned char WasVisible() const;
  virtual const CiRect& Destination() const { return destination; }
  virtual const CiRect& Local() const { return local; }
  virtual const CImVector& BkColor() const { return bkColor; }
  virtual unsigned char SetBkColor(const CImVector& color);
  virtual unsigned char Repaint(const CiRect* area);
  virtual unsigned char Erase(const CiRect* area);
  virtual void Invalidate(const CiRect* area);
  virtual void Validate(const CiRect* area);
  virtual unsigned char ToFront();
  virtual unsigned char ToBack();
  virtual unsigned char MoveTo(const C2iVector& topLeft);
  virtual unsigned char Resize(const C2iVector& size, unsigned char repaint);
  virtual unsigned char Show(unsigned char toFront);
  virtual unsigned char Hide();
  virtual unsigned char SetLocation(const CiRect& rect, unsigned long flags, const CiRect* within,
                                    const C2Vector& anchor, const C2Vector& fraction);
  virtual CiRect CorvixDesktopToLocal(const CiRect& r) const;
  virtual C2iVector CorvixDesktopToLocal(const C2iVector& p) const;
  virtual CiRect LocalToCorvixDesktop(const CiRect& r) const;
  virtual C2iVector LocalToCorvixDesktop(const C2iVector& p) const;

  // The receiver procedure: the identity is the canvas, Value the event code, Par0 the record.
  static long RCFProc(intptr_t canvas, const CCFEntryParms* parms, CCFEntryData* data);
  // The window class; the platform layer registers it when it starts and unregisters it at its end.
  static unsigned char Register();
  static void Unregister();

  long SetupFromRes(CResourceEnv& env, long id, const char* name);
  long SetupFromRes(CResourceEnv& env, const char* name) { return SetupFromRes(env, 0, name); }
  static long CreateFromRes(CCanvas*& canvas, CResourceEnv& env, long id);
  static long CreateFromRes(CCanvas*& canvas, CResourceEnv& env, const char* name);

  // The rectangle that SetLocation places: rect changed by the flags within a reference, with
  // current the canvas's destination (for the keep-anchor flags).
  static CiRect PlaceRect(const CiRect& rect, unsigned long flags, const CiRect& within, const C2Vector& anchor,
                          const C2Vector& fraction, const CiRect& current);
  // Storage procedure of "canv" records: size, kind and version checked; words swapped.
  static bool CanvasStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);
  // Registers a window class, reusing or replacing one that an earlier run left registered.
  static unsigned char RegisterClass_(const WNDCLASSA& description);

 protected:
  CCanvas();
  void Construct_(const CiRect& destination, unsigned char visible, EStyle style, const CImVector* background,
                  long priority, unsigned char subscribe, const char* className);
  void Destruct_();
  // Fills a rectangle of a device context with the background colour.
  void FillBackground(HDC dc, const RECT& area) const;
  // area clipped to local (all of local when null).
  CiRect ClipToLocal(const CiRect* area) const;
  void SetDrawingDest(HDC dc) { drawingDest = dc; }
  void SetValid(unsigned char value) { valid = value; }

  // The platform application and its windows (none when the application is not a platform one).
  static CPlatform* Platform_();
  static HWND AppWindow_();
  static HWND AppMenuBar_();
  static HINSTANCE AppInstance_();

  // Makes a hidden canvas of the class and sets it up from its records; a canvas that cannot be
  // made (kErrOutOfMemory), is not valid (kErrFailedCreation) or cannot be set up is deleted and
  // answered as null.
  template <class TCanvas>
  static long CreateFromRes_(TCanvas*& canvas, CResourceEnv& env, long id, const char* name) {
    return CorvixSetupMade_(canvas, new TCanvas(CiRect(0, 0, 0, 0), 0, kStylePopup, nullptr, kResourcePriority), env,
                            id, name);
  }

 private:
  static long Route(CCanvas* canvas, long code, CPlatformData* event);

  CiRect destination;
  CiRect local;
  CImVector bkColor;
  HWND window;
  HDC drawingDest;
  unsigned char minimized;
  unsigned char wasVisible;
  unsigned char valid;
};
