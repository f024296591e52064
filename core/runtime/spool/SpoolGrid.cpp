/*
 * Builds a spool grid, which is a subscriber whose block holds rows of units with an optional row
 * stride. It also covers the grid's logical origin and active area, a navigator over the grid, and
 * two scope guards. The creation record turns the dimensions into a block size. The grid stores
 * the same dimensions through SetDimensions, which also resets the active area after construction
 * and after each successful Resize. Grid and logical coordinates differ by the logical origin.
 * SetupAreas intersects grids in logical coordinates and answers each part in that grid's own
 * coordinates.
 */
#include "core/runtime/spool/SpoolGrid.h"

#include <utility>

#include "core/runtime/status/CorvixStatus.h"

// --- CSgCreation ---

CSgCreation::CSgCreation(CSpoolSys* system, unsigned long bytesPerUnit, unsigned long unitsPerRow,
                         unsigned long totalRows, unsigned long bytesPerRow)
    : CSuCreation(system, 0, 0),
      bytesPerUnit(bytesPerUnit),
      unitsPerRow(unitsPerRow),
      totalRows(totalRows),
      bytesPerRow(bytesPerRow) {
  // The size is derived only after all four fields are stored, so the record's size matches its
  // dimensions.
  UpdateSize();
}

unsigned long CSgCreation::GridSize(unsigned long bytesPerUnit, unsigned long unitsPerRow, unsigned long totalRows,
                                    unsigned long bytesPerRow) {
  // An explicit stride wins, whatever the unit size: 10 rows of stride 64 give 640 bytes.
  if (bytesPerRow) return CorvixSizeProductOrMax(totalRows, bytesPerRow);
  // Without a stride the size is bytes per unit x units x rows, e.g. 4 x 100 x 50 = 20000. Each
  // product saturates at the largest size instead of wrapping.
  return CorvixSizeProductOrMax(CorvixSizeProductOrMax(bytesPerUnit, unitsPerRow), totalRows);
}

// --- CSpoolGrid: construction ---

CSpoolGrid::CSpoolGrid(const CSgCreation& creation) : CSubscriber(creation) {
  SetDimensions(creation.BytesPerUnit(), creation.UnitsPerRow(), creation.TotalRows(), creation.BytesPerRow());
}

CSpoolGrid::CSpoolGrid(const CSgCreation& creation, const CSuParms& parms) : CSubscriber(creation, parms) {
  SetDimensions(creation.BytesPerUnit(), creation.UnitsPerRow(), creation.TotalRows(), creation.BytesPerRow());
}

CSpoolGrid::CSpoolGrid(const CSpoolGrid& other) : CSubscriber(other) { CORVIX_ILLEGAL_COPY(CSpoolGrid); }

CSpoolGrid& CSpoolGrid::operator=(const CSpoolGrid&) {
  CORVIX_ILLEGAL_ASSIGN(CSpoolGrid);
  return *this;
}

void CSpoolGrid::SetDimensions(unsigned long newBytesPerUnit, unsigned long newUnitsPerRow,
                               unsigned long newTotalRows, unsigned long newBytesPerRow) {
  bytesPerUnit = newBytesPerUnit;
  unitsPerRow = newUnitsPerRow;
  totalRows = newTotalRows;
  // A stride of 0 becomes unit size x units, e.g. 3 x 8 = 24 bytes per row.
  bytesPerRow = newBytesPerRow ? newBytesPerRow : CorvixSizeProductOrMax(newBytesPerUnit, newUnitsPerRow);
  // Any earlier active area is dropped in favour of the whole grid; the logical origin is not
  // touched.
  activeArea = TotalArea();
}

unsigned char CSpoolGrid::Resize(unsigned long newBytesPerUnit, unsigned long newUnitsPerRow,
                                 unsigned long newTotalRows, unsigned long newBytesPerRow, unsigned char keep,
                                 unsigned char sizeOnly) {
  unsigned long size = CSgCreation::GridSize(newBytesPerUnit, newUnitsPerRow, newTotalRows, newBytesPerRow);
  // The dimensions change only after the block resize succeeds, so a failed resize leaves the
  // geometry and areas as they were.
  if (!CSpoolMem::Resize(size, keep, sizeOnly)) return 0;
  SetDimensions(newBytesPerUnit, newUnitsPerRow, newTotalRows, newBytesPerRow);
  return 1;
}

unsigned char CSpoolGrid::Resize(unsigned long, unsigned char, unsigned char) {
  CORVIX_ILLEGAL_OVERLOAD("CSpoolGrid::Resize");
}

unsigned char CSpoolGrid::Swap(CSpoolGrid& other) {
  // If the base swap fails, no field is exchanged.
  if (!CSubscriber::Swap(other)) return 0;
  std::swap(bytesPerUnit, other.bytesPerUnit);
  std::swap(unitsPerRow, other.unitsPerRow);
  std::swap(bytesPerRow, other.bytesPerRow);
  std::swap(totalRows, other.totalRows);
  std::swap(logicalOrigin, other.logicalOrigin);
  std::swap(activeArea, other.activeArea);
  return 1;
}

// --- CSpoolGrid: areas ---

CiRect CSpoolGrid::TotalArea() const { return CiRect(0, 0, (long)totalRows, (long)unitsPerRow); }

unsigned char CSpoolGrid::SetActiveArea(const CiRect& area) {
  CiRect total = TotalArea();
  // Top and left are raised to 0, bottom and right lowered to the grid's edges: {-2, 5, 40, 200}
  // on a grid of 30 rows and 100 units becomes {0, 5, 30, 100}. An empty result is still stored;
  // only the answer reports it.
  activeArea.top = area.top > 0 ? area.top : 0;
  activeArea.left = area.left > 0 ? area.left : 0;
  activeArea.bottom = area.bottom < total.bottom ? area.bottom : total.bottom;
  activeArea.right = area.right < total.right ? area.right : total.right;
  return activeArea.NotEmpty();
}

unsigned char CSpoolGrid::SetLogicalActiveArea(const CiRect& logicalArea) {
  // The area is converted to grid coordinates first, then clipped the same way.
  return SetActiveArea(LogicalToActive(logicalArea));
}

C2iVector CSpoolGrid::LogicalActiveOrigin() const { return ActiveToLogical(activeArea.TopLeft()); }

// A grid point p stands at p + origin in the logical plane; LogicalToActive subtracts the same
// offset.
CiRect CSpoolGrid::ActiveToLogical(const CiRect& area) const {
  CiRect moved(area);
  moved.Offset(logicalOrigin);
  return moved;
}

CiRect CSpoolGrid::LogicalToActive(const CiRect& area) const {
  CiRect moved(area);
  moved.Offset(-logicalOrigin);
  return moved;
}

unsigned char CSpoolGrid::SetupAreas(CiRect& areaA, CSpoolGrid* a, CiRect& areaB, CSpoolGrid* b) {
  if (!a || !b) return 0;
  // Example: A has origin (0, 0) and active {0, 0, 10, 10}; B has origin (5, 5) and the same
  // active area. The common part is {5, 5, 10, 10}, so A gets {5, 5, 10, 10} and B gets {0, 0, 5,
  // 5}.
  CiRect common = CiRect::Intersection(a->LogicalActiveArea(), b->LogicalActiveArea());
  // The return comes before any write, so the callers' areas stay unchanged when nothing is
  // shared.
  if (common.Empty()) return 0;
  areaA = a->LogicalToActive(common);
  areaB = b->LogicalToActive(common);
  return 1;
}

unsigned char CSpoolGrid::SetupAreas(CiRect& areaA, CSpoolGrid* a, CiRect& areaB, CSpoolGrid* b, CiRect& areaC,
                                     CSpoolGrid* c) {
  if (!a || !b || !c) return 0;
  CiRect common = CiRect::Intersection(a->LogicalActiveArea(), b->LogicalActiveArea());
  common = CiRect::Intersection(common, c->LogicalActiveArea());
  if (common.Empty()) return 0;
  areaA = a->LogicalToActive(common);
  areaB = b->LogicalToActive(common);
  areaC = c->LogicalToActive(common);
  return 1;
}

// --- CSgNavigator ---

// The navigator's area: the given one, else the grid's active area.
const CiRect* CSgNavigator::AreaOf(CSpoolGrid* grid, const CiRect* area) {
  // A given area is passed through as it is; a null grid with a null area stays null.
  if (area || !grid) return area;
  // Points at the grid's live field rather than a copy, which the friendship allows.
  return &grid->activeArea;
}

// A null grid gives the base navigator zero unit size, units and stride instead of being
// dereferenced.
CSgNavigator::CSgNavigator(CSpoolGrid* grid, const CiRect* area, unsigned char changed, unsigned char writeOnRelease,
                           CHolder::CErrorProc errorProc)
    : CSmNavigator(grid, grid ? grid->BytesPerUnit() : 0, grid ? grid->UnitsPerRow() : 0,
                   AreaOf(grid, area), grid ? grid->BytesPerRow() : 0, changed,
                   writeOnRelease, errorProc),
      grid(grid) {}

// --- Savers ---

CSgStSaver::CSgStSaver(CSpoolGrid* grid, const C2iVector& origin, unsigned char resetActive) : grid(grid) {
  // A null grid makes the saver do nothing, here and in the destructor.
  if (!grid) return;
  savedOrigin = grid->LogicalOrigin();
  savedArea = grid->ActiveArea();
  grid->SetLogicalOrigin(origin);
  // The origin is set before the reset, and the reset makes the whole grid active.
  if (resetActive) grid->ResetActiveArea();
}

CSgStSaver::~CSgStSaver() {
  if (!grid) return;
  grid->SetLogicalOrigin(savedOrigin);
  // SetActiveArea clips again, so if the grid was resized while the saver lived, the restored area
  // is cut to the new size.
  grid->SetActiveArea(savedArea);
}

CSgAcSaver::CSgAcSaver(CSpoolGrid* grid, const CiRect& logicalArea) : grid(grid) {
  if (!grid) return;
  savedArea = grid->ActiveArea();
  // An empty area leaves the active area alone, but the destructor still writes back the saved
  // one.
  if (logicalArea.NotEmpty()) grid->SetLogicalActiveArea(logicalArea);
}

CSgAcSaver::~CSgAcSaver() {
  if (grid) grid->SetActiveArea(savedArea);
}
