#pragma once
// CClipboard: puts an image on the Windows clipboard as a 24-bit device-independent bitmap
// (CF_DIB: a BITMAPINFOHEADER followed by the rows, last image row first, blue, green, red,
// each row padded to 4 bytes) and reads such a bitmap back into a new image. Bitmaps on the
// clipboard come from any program: their size is checked against the memory block that holds
// them before a pixel is read.
#include <windows.h>

#include "components/zPlatformUtils/zPlatformUtils_export.h"
#include "core/runtime/memory/BaseRecord.h"

class CImage;

class ZPLATFORMUTILS_API CClipboard : public CBaseRecord {
 public:
  // Without an owner the foreground window opens the clipboard.
  CClipboard();
  explicit CClipboard(HWND owner);
  virtual ~CClipboard();

  unsigned char IsValid() const { return valid; }
  // 1 when the image is on the clipboard; 0 on every failure (the memory is never left unowned).
  unsigned char PlaceCImageOnClipboard(CImage* image);
  // A new image in the application's spool environment: 0 with image set; kErrNotFound when the
  // clipboard holds no bitmap; kErrOutOfMemory when it cannot be opened or read or the bitmap
  // cannot be imported.
  long GetCImageFromClipboard(CImage*& image);

 protected:
  // The clipboard's memory block for the image (movable global memory, unlocked), or null.
  HGLOBAL DibFromCImage(CImage* image);

 private:
  long ImportLocked(const BITMAPINFOHEADER* header, SIZE_T bytes, CImage*& image);

  unsigned char valid;
  HWND owner;
};
