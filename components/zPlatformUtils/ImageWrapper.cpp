/*
 * Builds both wrappers over empty grids in the application's spool environment, with no
 * environment when there is no application, and copies a wrapped image into another image.
 */
#include "components/zPlatformUtils/ImageWrapper.h"

#include <cstring>

#include "core/runtime/status/CorvixStatus.h"

namespace {

CSpoolSys* ApplSpool() { return CAppl::Appl() ? CAppl::Appl()->SpoolEnv() : nullptr; }

}  // namespace

zCImageWrapper::zCImageWrapper() : zTGridLender<CImage, 4>(CImCreation(ApplSpool(), 0, 0)) {}

zCChannelWrapper::zCChannelWrapper() : zTGridLender<CSpoolGridT<unsigned char>, 1>(CSgCreationT<unsigned char>(ApplSpool(), 0, 0)) {}

long zCImageWrapper::CopyTo(CImage* destination) {
  if (!destination) return kErrInvalidParameter;
  CiRect mine, theirs;
  if (!SetupAreas(mine, this, theirs, destination)) return 0;
  // When pitch, row count, full active areas and logical area all match, a single Copy moves
  // everything. Otherwise navigators over the overlap rectangles from SetupAreas copy the rows,
  // each width × 4 bytes long.
  bool whole = BytesPerRow() == destination->BytesPerRow() && TotalRows() == destination->TotalRows() &&
               ActiveArea() == TotalArea() && destination->ActiveArea() == destination->TotalArea() &&
               LogicalActiveArea() == destination->LogicalActiveArea();
  if (whole) return destination->Copy(*this, nullptr) ? 0L : (long)kErrOutOfMemory;
  CImNavigator from(this, &mine);
  if (!from.IsValid()) return CorvixError_(SmResult());
  CImNavigator to(destination, &theirs, 1);
  if (!to.IsValid()) return CorvixError_(destination->SmResult());
  for (unsigned long r = 0; r < from.Rows(); ++r) std::memcpy(to.Row(r), from.Row(r), from.Width() * sizeof(CImVector));
  return 0;
}
