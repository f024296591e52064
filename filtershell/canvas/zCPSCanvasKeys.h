#pragma once
// What a key does on the filter canvas. The canvas's commands come from key-down messages (by
// virtual-key code); the character message that follows a key-down is no second command. The
// preview's keys are characters, so function keys, Insert and Delete never count as the
// punctuation that shares their codes.
#include "core/geometry/IntRect.h"
#include "filtershell/zCPSFilterSys_export.h"

class ZCPSFILTERSYS_API zCPSCanvasKeys {
 public:
  enum EAction {
    kNone,
    kUndo,
    kRedo,
    kResize,          // to canvas size number `size`
    kPanelsSmall,
    kPanelsNormal,
    kPanelsMinimum,
    kPresets,
    kBringToFront,
    kPanelKey,        // handed to the first panel
    kCopyPreview,
    kCopyCanvas,
    kHelp
  };
  struct SKey {
    unsigned char isCharacter;  // a character message, else a key-down message
    unsigned long code;         // the character, or the virtual-key code
    unsigned char command;
    unsigned char shift;
  };
  struct SDecision {
    EAction action;
    long size;  // kResize: 0 the whole work area, 1 to 5 the fixed sizes
  };

  static SDecision Decide(const SKey& key);
  // The canvas rectangle of Command+0 to 5 on the work area; empty for another number.
  static CiRect ResizeRect(long size, const CiRect& workArea);
  // The global panel mode of a filter options entry (1 to 3); -1 for any other entry.
  static long FilterOptionMode(long entry);

  // Preview keys: one zoom step in or out, or the next click mode.
  enum EPreviewAction { kPreviewNone, kZoomIn, kZoomOut, kNextClickMode };
  static EPreviewAction PreviewKey(const SKey& key);

 private:
  virtual void NeverInstantiated() = 0;
};
