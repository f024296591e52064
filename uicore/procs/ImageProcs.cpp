// Element procedures of image and text elements: push buttons and their keys, hover highlights,
// the text toggle and the memory dots.
#include "core/imaging/Image.h"
#include "core/runtime/resources/IxImage.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/RenderEntries.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/input/UIInput.h"

namespace {

// Codes 13 and 27 are the Return and Escape key codes that ImKey and IxImKey compare with
// pd.KeyCode(). kPressTicks is how long a pressed look stays before release handling. kHoverDelay
// and kHoverStep are the tick spacings that PulseDue checks.
enum : unsigned long { kReturnKey = 13, kEscapeKey = 27, kPressTicks = 2, kHoverDelay = 61, kHoverStep = 3 };

// Both 'imel' and 'diel' identities are accepted, so distortable image elements share every image
// procedure. Null or any other identity gives nullptr, which the callers turn into
// kErrUnexpectedType.
CImElement* AsImage(CElement* el) {
  return el && (el->Identity() == 'imel' || el->Identity() == 'diel') ? static_cast<CImElement*>(el) : nullptr;
}

CTxElement* AsText(CElement* el) { return el && el->Identity() == 'txel' ? static_cast<CTxElement*>(el) : nullptr; }

// 0 with the element's image kind, 14 for another kind, 6 without an indexed image.
long IndexedImage(CElement* el, CImElement*& im) {
  im = AsImage(el);
  if (!im) return kErrUnexpectedType;
  return im->IxImage() ? 0 : (long)kErrNotFound;
}

// redraw goes straight to SetImage. The button and key procedures pass 1; the colour picker passes
// 0 while it swaps frames.
long ShowFrame(CImElement* im, unsigned long index, unsigned char redraw) { return im->SetImage(index, 0, 0, 0, redraw); }

// Posts "selected" from el with the memory-dot action and whether it is the default dot.
void PostMemdot(CElement* el, long action, long isDefault) {
  zCUIMsgSys* sys = zCUIMsgSys::MsgSys();
  if (!sys) return;
  zCUIMsg msg(zCUIMsg::kSelected, el, zCUIMsg::kToEveryCanvas);
  msg.SetPar4(action);
  msg.SetPar5(isDefault);
  sys->PostMsg(msg);
}

bool Inside(CElement* el, const C2iVector& local) { return el->LocalLocation().InOpenR(local); }

// The shared start of every hover procedure: answers true when the pointer is inside and sets
// first when el has just become the highlighted element.
bool Hover(CElement* el, const C2iVector& local, bool& first) {
  // Leaving: only the element that holds the highlight is invalidated and the record cleared, so
  // its plain look is redrawn exactly once.
  first = false;
  if (!Inside(el, local)) {
    if (zCUICanvas::LastHilited() == el) {
      el->Invalidated(1);
      zCUICanvas::ClearLastHilited();
    }
    return false;
  }
  // Entering: the previous holder is invalidated so its highlight disappears. first is true only
  // on this change, so later calls while the pointer stays inside return true with first false.
  if (zCUICanvas::LastHilited() != el) {
    if (zCUICanvas::LastHilited()) zCUICanvas::LastHilited()->Invalidated(1);
    zCUICanvas::SetLastHilited(el);
    first = true;
  }
  return true;
}

// The pulsing kinds step at most every 3 ticks, from 61 ticks after the highlight began.
bool PulseDue() {
  // Unsigned differences stay correct across a tick wrap. Example: the highlight began at 100, so
  // nothing steps before tick 161; a step at 161 makes the next one due at 164.
  const unsigned long now = zCUIInput::Ticks();
  if (now - zCUICanvas::BeginHiliteTicks() < kHoverDelay) return false;
  if (now - zCUICanvas::LastHiliteTicks() < kHoverStep) return false;
  zCUICanvas::SetLastHiliteTicks(now);
  return true;
}

// One pulse state is shared by every ImOpBlendHB element. Only the element that currently holds
// the highlight steps it, and a fresh highlight resets it.
float opPulse = 0.0f;
float opStep = 0.1f;

// The first call draws at opacity with flag 1; the second puts the stored value back with flag 0,
// so the element's stored opacity is unchanged afterwards.
void DrawAtOpacity(CImElement* im, float opacity) {
  const float stored = im->ImOpacity();
  im->SetImOpacity(opacity, 1);
  im->SetImOpacity(stored, 0);
}

}  // namespace

// --- Image buttons ----------------------------------------------------------------------------

long zCUICanvas::ImButton(CElement* el, CElement*& target, const C2iVector&, CPlatformData&) {
  // The press shows the image fully opaque for 2 ticks and until release. Selected is then posted
  // wherever the button was released, unlike IxImButton.
  CImElement* im = AsImage(el);
  if (!im) return kErrUnexpectedType;
  if (!im->Image()) return kErrNotFound;
  const float stored = im->ImOpacity();
  im->SetImOpacity(1.0f, 1);
  WaitTicks(kPressTicks);
  WaitRelease();
  im->SetImOpacity(stored, 1);
  target = el;
  PostSelected(el);
  return 0;
}

namespace {

// A different key returns 0, so the key is left for other procedures. There is no release wait
// because this is a key press.
long ImKey(CElement* el, CElement*& target, CPlatformData& pd, unsigned long code) {
  if (pd.KeyCode() != code) return 0;
  CImElement* im = AsImage(el);
  if (!im) return kErrUnexpectedType;
  if (!im->Image()) return kErrNotFound;
  const float stored = im->ImOpacity();
  im->SetImOpacity(1.0f, 1);
  zCUICanvas::WaitTicks(kPressTicks);
  im->SetImOpacity(stored, 1);
  target = el;
  zCUICanvas::PostSelected(el);
  return 0;
}

// Example: offset 2 with table index 4 shows entry 6 for 2 ticks, then 4 again. This answers
// kErrHandled, while ImKey answers 0.
long IxImKey(unsigned long offset, CElement* el, CElement*& target, CPlatformData& pd, unsigned long code) {
  if (pd.KeyCode() != code) return 0;
  CImElement* im = nullptr;
  if (long status = IndexedImage(el, im)) return status;
  const unsigned long base = im->IxImage()->Index();
  ShowFrame(im, base + offset, 1);
  zCUICanvas::WaitTicks(kPressTicks);
  ShowFrame(im, base, 1);
  zCUICanvas::PostSelected(el);
  target = el;
  return kErrHandled;
}

}  // namespace

long zCUICanvas::ImOKKey(CElement* el, CElement*& target, CPlatformData& pd) {
  return ImKey(el, target, pd, kReturnKey);
}

long zCUICanvas::ImCancelKey(CElement* el, CElement*& target, CPlatformData& pd) {
  return ImKey(el, target, pd, kEscapeKey);
}

// The pressed frame base + offset is shown while the pointer is strictly inside, and frames are
// swapped only when that state changes. target is always set, but selected is posted only for a
// release inside.
long zCUICanvas::IxImButton(unsigned long offset, CElement* el, CElement*& target, const C2iVector&, CPlatformData&) {
  CImElement* im = nullptr;
  if (long status = IndexedImage(el, im)) return status;
  const unsigned long base = im->IxImage()->Index();
  ShowFrame(im, base + offset, 1);
  WaitTicks(kPressTicks);
  const CiRect box = el->LocalLocation();
  // Edges count as outside: for a box 20 wide, only x from 1 to 19 is inside.
  auto strictlyInside = [&](const C2iVector& p) {
    return p.x > 0 && p.x < box.Width() && p.y > 0 && p.y < box.Height();
  };
  bool inside = strictlyInside(el->CorvixDesktopToLocal(zCUIInput::PointerLoc()));
  // shown starts true because the pressed frame is already on screen from the call above.
  bool shown = true;
  while (zCUIInput::ButtonStillDown()) {
    inside = strictlyInside(el->CorvixDesktopToLocal(zCUIInput::PointerLoc()));
    if (inside != shown) {
      ShowFrame(im, inside ? base + offset : base, 1);
      shown = inside;
    }
    zCUIInput::Idle();
  }
  inside = strictlyInside(el->CorvixDesktopToLocal(zCUIInput::PointerLoc()));
  ShowFrame(im, base, 1);
  target = el;
  if (inside) PostSelected(el);
  return 0;
}

long zCUICanvas::IxImOKKey(unsigned long offset, CElement* el, CElement*& target, CPlatformData& pd) {
  return IxImKey(offset, el, target, pd, kReturnKey);
}

long zCUICanvas::IxImCancelKey(unsigned long offset, CElement* el, CElement*& target, CPlatformData& pd) {
  return IxImKey(offset, el, target, pd, kEscapeKey);
}

long zCUICanvas::IxIm1Button(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd) {
  return IxImButton(1, el, target, local, pd);
}
long zCUICanvas::IxIm2Button(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd) {
  return IxImButton(2, el, target, local, pd);
}
long zCUICanvas::IxIm1OKKey(CElement* el, CElement*& target, CPlatformData& pd) { return IxImOKKey(1, el, target, pd); }
long zCUICanvas::IxIm2OKKey(CElement* el, CElement*& target, CPlatformData& pd) { return IxImOKKey(2, el, target, pd); }
long zCUICanvas::IxIm1CancelKey(CElement* el, CElement*& target, CPlatformData& pd) {
  return IxImCancelKey(1, el, target, pd);
}
long zCUICanvas::IxIm2CancelKey(CElement* el, CElement*& target, CPlatformData& pd) {
  return IxImCancelKey(2, el, target, pd);
}

// --- Colour picker ----------------------------------------------------------------------------

long zCUICanvas::IxImColorPickerButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData& pd) {
  CImElement* im = nullptr;
  if (long status = IndexedImage(el, im)) return status;
  // A kErrCancelled answer to begin-track ends the procedure with no end-track. Every later exit
  // sends end-track.
  zCUIMsg begin(zCUIMsg::kBeginTrack, el, pd.PointerLoc(), local, zCUIMsg::kNoFlags);
  if (el->Notification(begin, el) == kErrCancelled) return 0;
  zCUIMsg end(zCUIMsg::kEndTrack, el, pd.PointerLoc(), local, zCUIMsg::kNoFlags);
  // The swatch is entry 0 of the indexed table, and the pixels of that entry are recoloured after
  // the pick.
  CImage* swatch = im->IxImage()->Image(0);
  if (!swatch) {
    el->Notification(end, el);  // receivers never stay in the middle of a track
    return kErrNotFound;
  }
  // The picking picture, centred on where the swatch was.
  const CiRect old = el->Location();
  ShowFrame(im, 1, 0);
  im->ResizeAroundIm(0, 0, 0, C2iVector(0, 0), C2iVector(0, 0));
  const CiRect now = el->Location();
  // dx and dy are half the difference of the centre sums. Example: old left 10, right 30 (sum 40);
  // new 0 to 60 (sum 60). dx = (40 - 60) / 2 = -10 moves it to -10 to 50, so the centre stays at
  // 20.
  const long dx = (old.left + old.right - now.left - now.right) / 2, dy = (old.top + old.bottom - now.top - now.bottom) / 2;
  el->SetLocation(CiRect(now.top + dy, now.left + dx, now.bottom + dy, now.right + dx), 1);
  C2iVector last = zCUIInput::PointerLoc();
  bool picked = false;
  long colour = 0;
  // A colour is read only when the pointer moves, so a press without motion leaves the swatch
  // untouched. Tracking carries the colour in both coordinates of its second vector.
  while (zCUIInput::ButtonStillDown()) {
    const C2iVector p = zCUIInput::PointerLoc();
    if (p.x != last.x || p.y != last.y) {
      colour = GetColorAt(p);
      picked = true;
      zCUIMsg tracking(zCUIMsg::kTracking, el, C2iVector(0, 0), C2iVector(colour, colour), zCUIMsg::kNoFlags);
      el->Notification(tracking, el);
      last = p;
    }
    zCUIInput::Idle();
  }
  if (picked) {
    CImNavigator navigator(swatch, nullptr, 1);
    for (unsigned long y = 0; navigator.Pixels() && y < navigator.Rows(); ++y) {
      CImVector* row = navigator.Row(y);
      for (unsigned long x = 0; x < navigator.Width(); ++x)
        row[x].Word = (row[x].Word & 0xFF000000ul) | ((unsigned long)colour & 0x00FFFFFFul);
    }
  }
  // Frame 0 and the old location are restored before end-track, so receivers see the element as it
  // was.
  ShowFrame(im, 0, 0);
  el->SetLocation(old, 1);
  target = el;
  el->Notification(end, el);
  return 0;
}

// --- Hover highlights -------------------------------------------------------------------------

long zCUICanvas::ImFadeHB(CElement* el, const C2iVector& local) {
  // Hover procedures answer kErrHandled while the pointer is inside and 0 outside. A nonzero
  // UserData3 keeps the answer but draws nothing.
  CImElement* im = AsImage(el);
  if (!im) return kErrUnexpectedType;
  bool first = false;
  if (!Hover(el, local, first)) return 0;
  // The highlight draws the image at the element's Opacity(), while DrawAtOpacity restores
  // ImOpacity().
  if (first && !el->UserData3()) DrawAtOpacity(im, im->Opacity());
  return kErrHandled;
}

long zCUICanvas::TxOpacityHB(CElement* el, const C2iVector& local) {
  CTxElement* tx = AsText(el);
  if (!tx) return kErrUnexpectedType;
  bool first = false;
  if (!Hover(el, local, first)) return 0;
  if (first && !el->UserData3()) {
    const float stored = tx->TxOpacity();
    tx->SetTxOpacity(1.0f, 1);
    tx->SetTxOpacity(stored, 0);
  }
  return kErrHandled;
}

long zCUICanvas::IxImBlendHB(unsigned long offset, CElement* el, const C2iVector& local) {
  CImElement* im = nullptr;
  if (long status = IndexedImage(el, im)) return status;
  // Inactive elements return before Hover, so they never take the highlight.
  if (!el->Active()) return 0;
  bool first = false;
  if (!Hover(el, local, first)) return 0;
  if (el->UserData3()) return kErrHandled;
  if (first) {
    ResetHiliteData();
    // A fresh highlight restarts the blend with SetHiliteBlend(160, -20) and draws once at once.
    // Later steps wait for PulseDue.
    SetHiliteBlend(160, -20);
    IxImElementBlend(im, offset, 0);
  } else if (PulseDue()) {
    IxImElementBlend(im, offset, 0);
  }
  return kErrHandled;
}

long zCUICanvas::IxIm1BlendHB(CElement* el, const C2iVector& local) { return IxImBlendHB(1, el, local); }
long zCUICanvas::IxIm2BlendHB(CElement* el, const C2iVector& local) { return IxImBlendHB(2, el, local); }

// The pulse bounces between 0.5 and 1.0 in steps of 0.05. From 0.5 going down it clamps back to
// 0.5 and turns upward, and past 1.0 it clamps and turns down. The result is copied into
// ophiliteblend and ophilitedirection.
float zCUICanvas::StepOpacityPulse() {
  opPulse += opStep;
  if (opPulse > 1.0f) {
    opPulse = 1.0f;
    opStep = -0.05f;
  } else if (opPulse < 0.5f) {
    opPulse = 0.5f;
    opStep = 0.05f;
  }
  ophiliteblend = opPulse;
  ophilitedirection = opStep;
  return opPulse;
}

long zCUICanvas::ImOpBlendHB(CElement* el, const C2iVector& local) {
  CImElement* im = AsImage(el);
  if (!im) return kErrUnexpectedType;
  if (!el->Active()) return 0;
  bool first = false;
  if (!Hover(el, local, first)) return 0;
  if (el->UserData3()) return kErrHandled;
  if (first) {
    ResetOpHiliteData();
    // Starting at 0.5 while falling makes the first step clamp and turn upward. That first draw is
    // at 0.5; later draws square the pulse, giving 0.25 to 1.0.
    opPulse = 0.5f;
    opStep = -0.05f;
    DrawAtOpacity(im, 0.5f);
    StepOpacityPulse();
  } else if (PulseDue()) {
    const float v = StepOpacityPulse();
    DrawAtOpacity(im, v * v);
  }
  return kErrHandled;
}

long zCUICanvas::IxImElementBlend(CImElement* el, unsigned long offset, unsigned char noAlpha) {
  CIxImage* table = el ? el->IxImage() : nullptr;
  if (!table) return kErrNotFound;
  const unsigned long base = table->Index();
  CImage* frame = table->Image(base);
  CImage* over = table->Image(base + offset);
  if (!frame || !over) return kErrNotFound;
  CImage* copy = nullptr;
  // A nonzero result or a null copy both mean no scratch image, answered as kErrOutOfMemory.
  if (ElNewScratchImage(frame->Width(), frame->Rows(), copy) || !copy) return kErrOutOfMemory;
  copy->CopyIVs(frame);
  // The weight comes from StepHiliteBlend, so each call also advances the blend.
  const long weight = StepHiliteBlend();
  // Colour channels only: the frame's alpha is put back after the blend.
  if (copy->BlendIVs((unsigned long)weight, over) && copy->CopyIVsA(frame)) {
    const unsigned char usedAlpha = el->ImUseAlpha();
    // With noAlpha, the element's alpha use is switched off only while the blended copy is set,
    // then put back.
    if (noAlpha) el->SetImUseAlpha(0, 0);
    el->SetImage(copy, 0, 0, 0, 0, 1);
    if (noAlpha) el->SetImUseAlpha(usedAlpha, 0);
    // The element is pointed back at the table's base entry before the copy is deleted below.
    el->SetImage(base, 0, 0, 0, 0);
  }
  // The tick is recorded even when the blend fails, so PulseDue measures from this call.
  lasthiliteticks = zCUIInput::Ticks();
  delete copy;
  return 0;
}

// --- Text toggle and memory dots --------------------------------------------------------------

long zCUICanvas::IxTxToggleButton(CElement* el, CElement*& target, const C2iVector& local, CPlatformData&) {
  CTxElement* tx = AsText(el);
  if (!tx) return kErrUnexpectedType;
  if (!tx->TxText()) return kErrNotFound;
  // Index 0 becomes 1, and any other index becomes 0. The toggle happens wherever the button is
  // released.
  const unsigned long index = tx->TxText()->Index() == 0 ? 1 : 0;
  WaitTicks(kPressTicks);
  WaitRelease();
  tx->SetTxTextIndex(index, 1, 0, 0, 0, 1);
  target = el;
  zCUIMsgSys* sys = zCUIMsgSys::MsgSys();
  if (sys) {
    // The new index travels in both coordinates of the first vector; local is the second.
    zCUIMsg msg(zCUIMsg::kSelected, el, C2iVector((long)index, (long)index), local, zCUIMsg::kToEveryCanvas);
    sys->PostMsg(msg);
  }
  return 0;
}

long zCUICanvas::SetMemdotState(CImElement* el, long state, unsigned char invalidate) {
  if (!el || !el->IxImage()) return kErrNotFound;
  // state is the table index. UserData1 records only whether it is nonzero, and MemdotButton reads
  // that flag.
  el->IxImage()->SetIndex((unsigned long)state);
  el->SetUserData1(state != 0);
  el->SetImage(0, 0, 0, invalidate);
  return 0;
}

long zCUICanvas::DefMemdotButton(CElement* el, CElement*& target, const C2iVector&, CPlatformData&) {
  CImElement* im = nullptr;
  if (long status = IndexedImage(el, im)) return status;
  target = el;
  // Shift with Option forces the default dot set (action 1). A plain press posts action 2 and
  // changes nothing.
  if (zCUIInput::ShiftDown() && zCUIInput::OptionDown()) {
    SetMemdotState(im, 1, 1);
    PostMemdot(el, 1, 1);
  } else {
    PostMemdot(el, 2, 1);
  }
  return 0;
}

long zCUICanvas::MemdotButton(CElement* el, CElement*& target, const C2iVector&, CPlatformData&) {
  CImElement* im = nullptr;
  if (long status = IndexedImage(el, im)) return status;
  target = el;
  // A set dot is cleared only with Option (action 0), otherwise action 2 is posted. An unset dot
  // always becomes set (action 1).
  if (el->UserData1()) {
    if (zCUIInput::OptionDown()) {
      SetMemdotState(im, 0, 1);
      PostMemdot(el, 0, 0);
    } else {
      PostMemdot(el, 2, 0);
    }
  } else {
    SetMemdotState(im, 1, 1);
    PostMemdot(el, 1, 0);
  }
  return 0;
}
