// Tinting an image through a gradient: the green channel of each pixel indexes a table of 256
// colours made from the gradient.
#include "core/application/Appl.h"
#include "core/imaging/Gradient.h"
#include "core/imaging/Image.h"
#include "core/runtime/spool/SpoolSys.h"

unsigned char CImage::TintIVs(CSpGradient& gradient) {
  if (ActiveArea().Empty()) return 1;
  CImNavigator navigator(this, nullptr, 1);
  if (!navigator.IsValid()) return 0;
  CImVector table[256];
  if (!gradient.CvtTo256x32(table)) return 0;
  for (unsigned long y = 0; y < navigator.Rows(); ++y) {
    CImVector* row = navigator.Row(y);
    for (unsigned long x = 0; x < navigator.Width(); ++x)
      row[x].Word = (row[x].Word & 0xFF000000ul) | (table[row[x].G_()].Word & 0x00FFFFFFul);
  }
  return 1;
}

unsigned char CImage::TintIVs(const CImVector& colour) {
  CAppl* appl = CAppl::Appl();
  if (!appl || !appl->SpoolEnv()) return 0;
  CSpGradient* gradient = new CSpGradient(CGradCreation(appl->SpoolEnv()), CGradParms());
  if (!gradient) return 0;
  gradient->Colorize(colour);
  unsigned char result = TintIVs(*gradient);
  delete gradient;
  return result;
}
