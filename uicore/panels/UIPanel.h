#pragma once
// zCUIPanel: the state machine common to every panel (a movable, collapsible tool window drawn as
// an element subtree of a UI canvas): expand state and the state before it, front flag, priority,
// panel mode, waking, dragging by the title bar and the panel's own state buttons. It draws
// nothing; subclasses say what each state shows. A panel owns no element.
#include <cstdint>

#include "core/geometry/IntRect.h"
#include "core/imaging/ShadowData.h"
#include "core/runtime/memory/BaseRecord.h"
#include "elements/element/Element.h"
#include "uicore/messages/UIMsg.h"

class CCoElement;
class CPlatformData;

class UICORE_API zCUIPanel : public CBaseObject {
 public:
  enum EExpandState : long { kMinimum = 0, kSmall = 1, kNormal = 2, kExpanded = 3 };
  enum : long { kClickDistance = 10, kClickMilliseconds = 300 };

  // A panel's visible state: nineteen 32-bit words (76 bytes stored). Words: 0 state, 1 last
  // state, 2 x, 3 y, 4 the z slider's index (base panels), 5 panel mode, 6 priority (0: the
  // default), 7 to 9 the subclass's, 10 to 18 kept as the caller put them.
  struct SPanelStateInfo {
    enum : unsigned long { kWords = 19, kSize = 76 };
    int32_t words[kWords];
  };
  enum : long { kDefaultPriority = 0x3FFFFFFF, kFrontPriority = 1016 };

  zCUIPanel();
  zCUIPanel(CElement* container, CElement* titleBar);
  ~zCUIPanel() override;
  zCUIPanel(const zCUIPanel&) = delete;
  zCUIPanel& operator=(const zCUIPanel&) = delete;

  // --- The state operations of subclasses (a plain panel does nothing).
  virtual long SetMinimumState() { return 0; }
  virtual long SetSmallState() { return 0; }
  virtual long SetNormalState() { return 0; }
  virtual long SetExpandedState(unsigned char) { return 0; }
  virtual void SetPanelMode(long mode) { panelMode = mode; }
  virtual long HandleKeyDown(CPlatformData*) { return 0; }
  virtual long SetPriority(long priority, unsigned char front, unsigned char update);
  virtual long ProButton(unsigned char& hit, const C2iVector& pt, CPlatformData& pd);
  virtual long SetPanelExpandState(EExpandState state, unsigned char force, unsigned char update);
  virtual long GetPanelStateInfo(SPanelStateInfo& info);
  virtual long SetPanelStateInfo(SPanelStateInfo info);
  virtual long ProcessResizeState(zCUIMsg* msg);
  virtual long IterExpandState();
  virtual long UpdateAllControls(unsigned char) { return 0; }
  virtual long WakePanel(long ticks);
  virtual long FadePanel(long) { return 0; }

  CElement* Container() const { return container; }
  void SetContainer(CElement* e) { container = e; }
  CElement* TitleBar() const { return titleBar; }
  void SetTitleBar(CElement* e) { titleBar = e; }
  CElement* OptionsElement() const { return optionsElement; }
  void SetOptionsElement(CElement* e) { optionsElement = e; }
  unsigned char IsFrontPanel() const { return front; }
  void SetFront(unsigned char v) { front = v; }
  unsigned char FrontChanged() const { return frontChanged; }
  long PanelMode() const { return panelMode; }
  EExpandState State() const { return state; }
  unsigned char IsShaded() const { return state == kMinimum; }
  EExpandState LastState() const { return lastState; }
  long WakeTick() const { return wakeTick; }
  unsigned char Faded() const { return faded; }
  void SetFaded(unsigned char v) { faded = v; }
  unsigned char IgnoreAsFront() const { return ignoreAsFront; }
  void SetIgnoreAsFront(unsigned char v) { ignoreAsFront = v; }
  unsigned char DontMove() const { return dontMove; }
  void SetDontMove(unsigned char v) { dontMove = v; }
  unsigned char SupressSleep() const { return supressSleep; }
  void SetSupressSleep(unsigned char v) { supressSleep = v; }
  static CElement* LastHilited() { return lastHilited; }
  static void SetLastHilited(CElement* e) { lastHilited = e; }

  // Redraws the whole panel now; kErrUnexpectedStatus without a container.
  long Invalidated();
  // The container's priority; kErrInvalidParameter without a container.
  long Priority();
  C2iVector PanelLocation() const;
  long SetPanelLocation(C2iVector topLeft, unsigned char update);
  // Tracks a press on the title bar (pt in desktop coordinates): kErrHandled when the panel was
  // dragged, 0 for a click or a press outside the title bar.
  long DragPanel(const C2iVector& pt);
  // Whether a press that ended at end after milliseconds is a click rather than a drag.
  static unsigned char IsClick(const C2iVector& start, const C2iVector& end, unsigned long milliseconds);
  // Where a dragged top-left may go: the parent with one pixel of slack on every side.
  static CiRect DragBounds(const CiRect& parent, long width, long height);

  // --- Helpers of panels and their element procedures.
  static CiRect ScaleActiveRect(CiRect area, CiRect r);
  // The physical deltas that take in a shadow: offset -/+ twice the blur radius.
  static void ShadowPhDeltas(const CShadowData& shadow, C2iVector& upper, C2iVector& lower);
  static long CalcPanelPhDeltas(CCoElement* e, unsigned char update);
  // Offset (10, 10) and blur 12 when big, else (3, 3) and 4; the other shadow properties stay.
  static long SetShadow(CCoElement* e, unsigned char big, unsigned char update);
  static long ResizeContainer(CElement* container, CElement* content, unsigned char update);
  static long EatsHitButton(CElement* e, CElement*& target, const C2iVector&, CPlatformData&);

 protected:
  // The state operations that show state s: 2 and 3 both size the normal panel first.
  void CallStateOperations(EExpandState s);

  CElement* container;
  CElement* titleBar;
  CElement* optionsElement;
  unsigned char front;
  unsigned char frontChanged;
  long panelMode;
  EExpandState state;
  EExpandState lastState;
  long wakeTick;
  unsigned char faded;
  unsigned char supressSleep;
  unsigned char ignoreAsFront;
  unsigned char dontMove;

 private:
  static CElement* lastHilited;
};
