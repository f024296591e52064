// The MMX image blenders: the shortcuts by weight, then one line blender on every row of the
// images' common area.
#include "core/imaging/mmx/ImageMMX.h"
#include "core/imaging/mmx/Mmx64.h"

namespace {

// Holds the source and the destination over their common area and blends every row.
template <class Line>
unsigned char BlendRowsOfTwo(CImage* destination, CImage* source, Line line) {
  CiRect destinationArea, sourceArea;
  // A false answer from SetupAreas means the active areas share nothing; that counts as success,
  // so 1 comes back before either image is held and both stay as they are.
  if (!CSpoolGrid::SetupAreas(destinationArea, destination, sourceArea, source)) return 1;
  // The source is held before the destination. If either cannot be held the blend returns 0 before
  // any row is written, so a failure leaves the destination unchanged.
  CImNavigator s(source, &sourceArea, 0);
  if (!s.IsValid()) return 0;
  CImNavigator d(destination, &destinationArea, 1);
  if (!d.IsValid()) return 0;
  // Both navigators span the same common area, so the destination's row count and width also index
  // the source rows.
  for (unsigned long r = 0; r < d.Rows(); ++r) line(d.Row(r), s.Row(r), d.Width());
  return 1;
}

}  // namespace

unsigned char CImageMMX::BlendIVsMMX(unsigned long k, CImage* image, const CImVector& colour) {
  // The guard is opened before the early returns, so SetIVs and the fallback paths also run inside
  // it. The MMX state ends once, when this outermost guard exits.
  CMMXContext context;
  if (k == 0) return 1;
  if (k >= 256) return image->SetIVs(colour.Word);
  // With no area given, the navigator covers the image's whole active area.
  CImNavigator navigator(image, nullptr, 1);
  if (!navigator.IsValid()) return 0;
  for (unsigned long r = 0; r < navigator.Rows(); ++r) BlendLineMMX_(k, navigator.Row(r), colour, navigator.Width());
  return 1;
}

unsigned char CImageMMX::BlendIVsMMX(CImage* destination, CImage* source) {
  CMMXContext context;
  return BlendRowsOfTwo(destination, source,
                        [](CImVector* d, CImVector* s, unsigned long count) { BlendLineMMX_(d, s, count); });
}

unsigned char CImageMMX::BlendIVsMMX(unsigned long k, CImage* destination, CImage* source) {
  CMMXContext context;
  if (k == 0) return 1;
  if (k >= 256) return destination->CopyIVs(source);
  if (k == 128) return destination->BlendIVs50(source);
  return BlendRowsOfTwo(destination, source,
                        [k](CImVector* d, CImVector* s, unsigned long count) { BlendLineMMX_(k, d, s, count); });
}

unsigned char CImageMMX::BlendIVsMMX(unsigned long k, CImage* destination, CImage* a, CImage* b, long* counter) {
  CMMXContext context;
  // The two extremes are plain copies, and they do not consult counter, so it is not advanced on
  // these paths.
  if (k == 0) return destination->CopyIVs(a);
  if (k >= 256) return destination->CopyIVs(b);
  CiRect destinationArea, areaA, areaB;
  if (!CSpoolGrid::SetupAreas(destinationArea, destination, areaA, a, areaB, b)) return 1;
  CImNavigator navigatorA(a, &areaA, 0);
  if (!navigatorA.IsValid()) return 0;
  CImNavigator navigatorB(b, &areaB, 0);
  if (!navigatorB.IsValid()) return 0;
  CImNavigator navigator(destination, &destinationArea, 1);
  if (!navigator.IsValid()) return 0;
  // The row index is signed so the downward loop can pass below 0 and stop. For example, with 5
  // rows and counter = 0 the loop blends rows 4, 2, 0; with counter = 1 it blends rows 3, 1. With
  // 1 row and parity 1, first is -1 and nothing is blended.
  const long rows = static_cast<long>(navigator.Rows());
  const long step = counter ? 2 : 1;
  const long first = counter ? rows - 1 - (*counter & 1) : rows - 1;
  for (long r = first; r >= 0; r -= step) {
    BlendLineMMX_(k, navigator.Row(r), navigatorA.Row(r), navigatorB.Row(r), navigator.Width());
  }
  // The counter advances even when no row was blended, so the next call takes the other parity.
  if (counter) ++*counter;
  return 1;
}

unsigned char CImageMMX::BlendScaledAlphaIVsMMX(unsigned long k, CImage* destination, CImage* source) {
  CMMXContext context;
  if (k == 0) return 1;
  // This delegates to the alpha image blender, whose own guard is nested inside this one, so EMMS
  // still runs only once.
  if (k >= 256) return BlendIVsMMX(destination, source);
  return BlendRowsOfTwo(destination, source,
                        [k](CImVector* d, CImVector* s, unsigned long count) { BlendLineSAMMX_(d, s, k, count); });
}

unsigned char CImageMMX::BlendScaledIVsMMX(unsigned long k, CImage* destination, CImage* source) {
  CMMXContext context;
  if (k == 0) return 1;
  if (k >= 256) return BlendIVsMMX(destination, source);
  return BlendRowsOfTwo(destination, source,
                        [k](CImVector* d, CImVector* s, unsigned long count) { BlendScaledLineMMX_(d, s, k, count); });
}
