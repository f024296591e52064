#pragma once
// The tint effect's dialog: the filter canvas built from "QelvTint.dat" beside the module, with
// the preview panel (full size, zoom and pan), the panel "tint sliders" with one slider per
// parameter (amount, red, green, blue, each showing its value), the navigator (an overview of the picture whose frame
// picks the part that "detail" shows tinted at full size), and the canvas's presets, recall
// dots, undo and menus.
// A slider changes the effect at once and restarts the preview; its release records an undo
// step. OK applies through the filter system; OK and Cancel stop the application's loop.
#include "core/geometry/IntVector.h"
#include "filtershell/canvas/zCPSCanvas.h"
#include "filtershell/navigator/zCPreviewNav.h"

class CImElement;
class CResourceEnv;
class zCBasePanel;
class zCTintEffect;

class zCTintCanvas : public zCPSCanvas {
 public:
  static const char kResourceFile[];  // "QelvTint.dat"
  static const char kSlidersName[];   // "tint sliders"
  // The sliders in the panel's index order: the panel stacks them upward from the bottom, so
  // Amount, the last, is the top one and the dialog reads Amount, Red, Green, Blue.
  enum ESlider { kBlue = 0, kGreen, kRed, kAmount, kSliderCount };
  enum : long { kCanvasRecord = 1, kSliderOffset = 8 };

  zCTintCanvas() = default;
  ~zCTintCanvas() override;

  // Builds and shows the dialog for effect; OK sends 'seta' 'psfs' to filterSystem. The
  // resource file stays open while the canvas lives.
  long Build(zCTintEffect* effect, zCComponent* filterSystem);

  long DispatchSelected(zCUIMsg* msg, unsigned char gate) override;
  long DispatchBeginTrack(zCUIMsg* msg, unsigned char gate) override;
  long DispatchTracking(zCUIMsg* msg, unsigned char gate) override;
  long DispatchEndTrack(zCUIMsg* msg, unsigned char gate) override;
  long UpdateAllControls(unsigned char unused) override;
  // The preview's heartbeat, then the zoomed and panned view when the preview, the zoom or the
  // pan changed.
  long Heartbeat() override;

  // A parameter's value from a slider position in [0, 1], and back.
  static long ValueAt(ESlider slider, float position);
  static float PositionOf(ESlider slider, long value);

 private:
  long SetupSliders();
  long SetupView();
  long SetupNavigator();
  // An image of the rectangle's size in the application's spool memory; null when none could be made.
  static CImage* NewImage(const CiRect& size);
  CImElement* ImageElement(const char* path);
  static void TintDetail(CImage* image, void* canvas, const CiRect& area);
  void BindButtons();
  void CentreOnFirstUse();
  void RefreshView();
  void RefreshDetail();
  long SetParameter(ESlider slider, long value);
  long ParameterOf(ESlider slider) const;
  // The slider's label shows its parameter's value ("Amount  50 %").
  void ShowValue(ESlider slider, unsigned char update);
  static long SliderIndex(const zCUIMsg* msg);

  CResourceEnv* dialogEnv = nullptr;  // owned
  zCBasePanel* sliders = nullptr;     // owned
  zCTintEffect* tint = nullptr;       // not owned
  CImage* view = nullptr;             // owned: what the preview element shows
  struct SViewState {
    long zoom;
    C2iVector pan;
    unsigned long steps;
  } shown = {0, C2iVector(0, 0), ~0ul};
  zCPreviewNav navigator;
  struct SDetailState {
    long amount;
    unsigned long color;
  } detailShown = {-1, 0};
};
