#include "filtershell/canvas/zCPSCanvasKeys.h"

namespace {

// Virtual-key codes of key-down messages.
const unsigned long kVkTab = 0x09, kVkPageUp = 0x21, kVkPageDown = 0x22, kVkLeft = 0x25, kVkDown = 0x28,
                    kVkF1 = 0x70;

// The letter key ('A'..'Z') of a key-down message, or 0.
unsigned long Letter(const zCPSCanvasKeys::SKey& key) { return key.code >= 'A' && key.code <= 'Z' ? key.code : 0; }

// The digit 0..9 of a key, or -1.
long Digit(const zCPSCanvasKeys::SKey& key) {
  return key.code >= '0' && key.code <= '9' ? (long)(key.code - '0') : -1;
}

}  // namespace

zCPSCanvasKeys::SDecision zCPSCanvasKeys::Decide(const SKey& key) {
  // A keystroke is its key-down and then the character that the system makes of it (Command+Z
  // gives the control character 0x1A): the commands are taken from the key-down alone, so that
  // one keystroke is one command whatever the key-down answered.
  if (key.isCharacter) return SDecision{kNone, 0};
  unsigned long letter = Letter(key);
  if (key.command) {
    if (letter == 'Z') return SDecision{key.shift ? kRedo : kUndo, 0};
    if (letter == 'Y' && !key.shift) return SDecision{kRedo, 0};
    long digit = Digit(key);
    if (digit >= 0 && digit <= 5) return SDecision{kResize, digit};
    switch (letter) {
      case 'M': return SDecision{kPanelsSmall, 0};
      case 'O': return SDecision{kPanelsNormal, 0};
      case 'W': return SDecision{kPanelsMinimum, 0};
      case 'P': return SDecision{kPresets, 0};
      default: break;
    }
  }
  switch (key.code) {
    case kVkTab: return SDecision{key.command ? kBringToFront : kPanelKey, 0};
    case kVkPageUp: return SDecision{key.command ? kCopyPreview : kPanelKey, 0};
    case kVkPageDown: return SDecision{key.command ? kCopyCanvas : kPanelKey, 0};
    case kVkF1: return SDecision{kHelp, 0};
    default: break;
  }
  if (key.code >= kVkLeft && key.code <= kVkDown) return SDecision{kPanelKey, 0};
  return SDecision{kNone, 0};
}

CiRect zCPSCanvasKeys::ResizeRect(long size, const CiRect& workArea) {
  static const long sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1152, 870}, {1280, 960}};
  if (size == 0) return workArea;
  if (size < 1 || size > 5) return CiRect();
  const long* wh = sizes[size - 1];
  return CiRect(workArea.top > 0 ? workArea.top : 0, workArea.left > 0 ? workArea.left : 0,
                workArea.bottom < wh[1] ? workArea.bottom : wh[1], workArea.right < wh[0] ? workArea.right : wh[0]);
}

long zCPSCanvasKeys::FilterOptionMode(long entry) { return entry >= 1 && entry <= 3 ? entry - 1 : -1; }

zCPSCanvasKeys::EPreviewAction zCPSCanvasKeys::PreviewKey(const SKey& key) {
  if (!key.isCharacter) return kPreviewNone;
  switch (key.code) {
    case '+':
    case '=': return kZoomIn;
    case '-':
    case '_': return kZoomOut;
    case '.':
    case '>': return kNextClickMode;
    default: return kPreviewNone;
  }
}
