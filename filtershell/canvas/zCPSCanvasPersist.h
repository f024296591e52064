#pragma once
// The filter canvas's two records in the application's persistent environment, plain bytes in
// little-endian order: the placement ("zCPSCanSPers" under the canvas's name, 32 bytes: top,
// left, bottom, right in desktop coordinates, the global panel mode, 12 reserved bytes) and the
// global options ("Options" "Global", 16 bytes: byte 0 cover shown, byte 1 alternative buttons).
#include <cstdint>

#include "core/geometry/IntRect.h"
#include "filtershell/zCPSFilterSys_export.h"

class ZCPSFILTERSYS_API zCPSCanvasPersist {
 public:
  enum { kPlacementSize = 32, kOptionsSize = 16, kPanelModes = 3 };
  enum { kCoverShown = 0, kAltButtons = 1 };  // option bytes
  static const char placementType[];  // "zCPSCanSPers"
  static const char optionsType[];    // "Options"
  static const char optionsName[];    // "Global"

  struct SOptions {
    uint8_t bytes[kOptionsSize];
  };

  // Adds both records; kErrOutOfMemory without memory, else the options record's answer.
  static long Save(const char* canvasName, const CiRect& window, long panelMode, const SOptions& options);
  // The options when the record exists (answer 0), else its status with options unchanged.
  static long RestoreOptions(SOptions& options);
  // The placement when the record exists (answer 0), else its status with the outputs unchanged.
  static long RestorePlacement(const char* canvasName, CiRect& window, long& panelMode);
  // A stored rectangle clipped (not moved) to the work area.
  static CiRect ClipToWorkArea(const CiRect& window, const CiRect& workArea);
  // Global options menu entry 1 (cover shown) or 3 (alternative buttons): the flag is inverted
  // when toggle is set and its value given in value; 26. Any other entry: 0, nothing changes.
  static long GlobalOption(SOptions& options, long entry, unsigned char toggle, unsigned char& value);
  // The image of the buttons' indexed images: 2 with the alternative buttons, else 0.
  static unsigned long ButtonImage(const SOptions& options) { return options.bytes[kAltButtons] ? 2 : 0; }
  // The panel mode to restore: a stored mode below 3, else 0.
  static long RestoredPanelMode(long stored);

 private:
  virtual void NeverInstantiated() = 0;
};
