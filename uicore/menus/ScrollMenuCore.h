#pragma once
// CScrollMenuCore: what the two scrolling menus share. A frame menu (the visible one) whose
// entries are, top to bottom, an up-arrow strip, the clipping window and a down-arrow strip; the
// window holds the inner menu, which carries the real entries and scrolls inside it. Holding a
// button on a strip scrolls one entry at a time with an accelerating repeat, or, with outside
// scroll, at a speed that grows with the pointer's distance beyond the strip; when scrolling
// stops the list snaps to whole entries. Only entries entirely inside the window react.
#include "core/geometry/IntVector.h"
#include "core/runtime/memory/MemPool.h"
#include "uicore/menus/MenuClock.h"
#include "uicore/uicore_export.h"

class CCoElement;
class CElement;
class CImElement;
class CPlatformData;
class CPopUpMenu;

class UICORE_API CScrollMenuCore : public CBaseObject {
 public:
  CScrollMenuCore(const CScrollMenuCore&) = delete;
  CScrollMenuCore& operator=(const CScrollMenuCore&) = delete;
  ~CScrollMenuCore() override;

  unsigned char IsValid() const { return valid; }
  unsigned char Scrollable() const { return scrollable; }
  void SetScrollable(unsigned char v) { scrollable = v; }
  unsigned char OutsideScroll() const { return outsideScroll; }
  void SetOutsideScroll(unsigned char v) { outsideScroll = v; }
  void SetMinScrollDelay(unsigned long v) { minDelay = v; }
  void SetMaxScrollDelay(unsigned long v) { maxDelay = v; }
  unsigned long ScrollDelay() const { return delay; }
  unsigned char Assembled() const { return assembled; }
  unsigned char Visible() const;
  void SetVisible(unsigned char show, unsigned char now);
  void SetLocation(C2iVector p);
  // delta in pixels, positive towards the start of the list; 0 when nothing moved.
  unsigned char Scroll(long delta);
  void Snap();

  CPopUpMenu* FrameMenu() const { return frame; }
  CPopUpMenu* InnerMenu() const { return inner; }
  CElement* Clip() const { return clip; }

  static long ScrollUpHeartbeat(CElement* strip, const C2iVector& point);
  static long ScrollDownHeartbeat(CElement* strip, const C2iVector& point);
  static long ScrollUpButton(CElement* strip, CElement*& target, const C2iVector& point, CPlatformData& data);
  static long ScrollDownButton(CElement* strip, CElement*& target, const C2iVector& point, CPlatformData& data);
  static long BackgroundDefaultHearbeatCbk(CCoElement* container, const C2iVector& point);
  static unsigned char InsideMenu(CElement* entry, const C2iVector& point);

 protected:
  // Builds the frame menu (under parent) and the window holding the inner menu.
  CScrollMenuCore(CElement* parent, long priority, unsigned char outsideScrollOn);
  CScrollMenuCore();
  unsigned char BuildFrameAndWindow(CElement* parent, long priority);
  // Assembling: the window fits the inner menu (at most maxHeight when scrollable), the strip's
  // procedures, the default procedures of the entries that show, the inner menu shown and
  // persistent with the inside test.
  void FitWindow(long maxHeight);
  void InstallStrip(CElement* strip, unsigned char up);
  void ArmShownEntries();
  void ShowInner();
  void MarkInnerEntries();
  void UpdateArrows();
  void StopScrolling();
  // The whole assembly over the strips at hand: window, top strip, inner menu, window entry,
  // bottom strip, and the bottom piece when one is given.
  long AssembleParts(CElement* bottomPiece);
  // The inner menu loses its entries, the frame lets go of its own without deleting them.
  void DisassembleParts();

  unsigned char valid;
  unsigned char scrollable;
  unsigned char assembled;
  CElement* clip;
  CElement* topStrip;
  CElement* bottomStrip;
  CImElement* upArrow;
  CImElement* downArrow;
  long maxWindowHeight;
  CMenuTimer repeatTimer;
  CMenuTimer pressTimer;
  unsigned char scrollingUp;
  unsigned char scrollingDown;
  unsigned char outsideScroll;
  unsigned char lastScrollUp;
  unsigned long minDelay;
  unsigned long maxDelay;
  unsigned long delay;
  long step;
  CPopUpMenu* frame;
  CPopUpMenu* inner;

 private:
  void StripHeartbeat(CElement* strip, const C2iVector& point, unsigned char up);
  static CScrollMenuCore* OfStrip(CElement* strip);
};
