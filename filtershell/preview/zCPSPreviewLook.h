#pragma once
// The preview panel's rules that do not depend on its elements: the preview sizes, where the
// view and the panel go for each preview mode, the seven backdrops drawn under transparent
// results and the checker of the full-size view, what the entries of the options menu choose,
// the panel-state words it keeps, and when an expanded preview falls back to normal.
#include "core/geometry/IntRect.h"
#include "core/geometry/IntVector.h"
#include "filtershell/zCPSFilterSys_export.h"

class CImage;

class ZCPSFILTERSYS_API zCPSPreviewLook {
 public:
  enum EPreviewMode { kFullSize = 0, kScaled = 1, kUnfilled = 2, kBlank = 3 };
  enum EFlags { kFitPanel = 1, kWholeImage = 4 };
  enum ETransparentMode { kNoBackdrop = 0, kImage = 1, kBlack = 2, kWhite = 3, kGrid = 4, kDarkGrid = 5,
                          kGradient = 6, kTransparentModes = 7 };
  enum { kStateSizeWord = 7, kStateBackdropWord = 9, kFadeFrom = 200, kFadeUntil = 300 };

  // 1: 400 x 300, 2: 640 x 480, 3: 800 x 600, 4: 512 x 384, anything else 320 x 240.
  static C2iVector PreviewSize(long value);

  struct SLayout {
    long mode;
    unsigned long flags;
    CiRect inner;              // the base panel's area less the borders
    long borderY, borderX;     // a (top and bottom) and b (left and right)
    long imageWidth, imageHeight;  // the filter area, or the whole image with kWholeImage
    long minWidth, minHeight, maxWidth, maxHeight;
  };
  // The panel's size P and the view R centred in it (panel coordinates from (0, 0)).
  static void Layout(const SLayout& in, CiRect& view, C2iVector& panel);

  // Paints backdrop mode under the element's area of target (target's logical coordinates);
  // the "image" backdrop blends image over the grid. 9 when target cannot be held.
  static long RenderBackdrop(long mode, CImage* target, const CiRect& element, CImage* image);
  // The full-size view: 8-pixel columns of grey 0, 64, 128, 192 under view blended over them;
  // other modes copy view.
  static long RenderView(long previewMode, CImage* target, const CiRect& element, CImage* view);

  // What an entry of the options menu chooses.
  struct SChoice {
    enum EKind { kNone, kSize, kBackdrop } kind;
    long value;  // the preview size value or the transparent mode
  };
  static SChoice OptionsEntry(long entry, unsigned char canRenderImage, unsigned char optionDown);
  // The first options entry whose check mark stands for transparent mode 1 is base + 1; -1: none.
  static long RenderAgainstBase(long first, unsigned char canRenderImage);

  // Panel-state words as restored: sizes 0 to 2 (else 0), backdrops 0 to 6 (else the grid).
  static long RestoredPreviewSize(long word);
  static long RestoredTransparentMode(long word);
  // An expanded preview falls back to normal when more than 200 and at most 300 ticks passed.
  static bool FadeDue(unsigned long now, unsigned long wakeTick);

 private:
  virtual void NeverInstantiated() = 0;
};
