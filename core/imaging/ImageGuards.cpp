/*
 * Holds the image through the holder member, which is constructed first, and fills the DIB header
 * only when that hold succeeded. The header gives units per row as the width and a negative row
 * count as the height. CImSwapper builds a navigator over the area and flips its rows when
 * constructed and again when destroyed, unless SetAbort was given a nonzero value.
 */
#include "core/imaging/ImageGuards.h"

#include <cstring>

// --- CImPlatformData ---

CImPlatformData::CImPlatformData(CImage* image, unsigned char changed, unsigned char writeOnRelease,
                                 CHolder::CErrorProc errorProc)
    : holder(image, changed, writeOnRelease, errorProc, 1), image(image), valid(0) {
  std::memset(&header, 0, sizeof header);
  if (!image || !holder.IsHeld()) return;
  header.biSize = sizeof header;
  header.biWidth = (LONG)image->UnitsPerRow();
  // A negative height describes rows stored top-down.
  header.biHeight = -(LONG)image->TotalRows();
  header.biPlanes = 1;
  header.biBitCount = (WORD)(image->BytesPerUnit() * 8);
  header.biCompression = BI_RGB;
  valid = 1;
}

CImPlatformData::~CImPlatformData() { valid = 0; }

// --- CImSwapper ---

CImSwapper::CImSwapper(CImage* image, const CiRect* area) : navigator(nullptr), abort(0) {
  if (!image || !image->IsValid()) return;
  navigator = new CImNavigator(image, area);
  FlipRows();
}

CImSwapper::~CImSwapper() {
  if (!abort) FlipRows();
  delete navigator;
  navigator = nullptr;
}

unsigned char CImSwapper::IsValid() const { return navigator && navigator->IsValid(); }

void CImSwapper::FlipRows() {
  if (!IsValid()) return;
  const unsigned long rows = navigator->Rows();
  // Only rows / 2 pairs are exchanged, so the middle row of an odd count stays in place. With 5
  // rows, 0 pairs with 4 and 1 with 3.
  for (unsigned long top = 0; top < rows / 2; ++top) {
    CImVector* a = navigator->Row(top);
    CImVector* b = navigator->Row(rows - 1 - top);
    for (unsigned long x = 0; x < navigator->Width(); ++x) {
      CImVector t = a[x];
      a[x] = b[x];
      b[x] = t;
    }
  }
}
