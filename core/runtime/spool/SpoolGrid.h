#pragma once
// Spool grids: subscribers whose data is a two-dimensional grid of units.
//  CSgCreation:  the creation record (units per row, rows, bytes per unit, row stride).
//  CSpoolGrid:   the grid, with a logical origin (where grid position (0, 0) stands in a larger
//                plane) and an active area in grid coordinates, to which operations clip.
//  CSgNavigator: the navigator over the active area (or a given area) that holds the grid.
//  CSgStSaver:   scope guard that sets another origin (and whole active area) and restores both.
//  CSgAcSaver:   scope guard that sets another active area and restores it.
// Rectangles are {top, left, bottom, right}: rows top .. bottom - 1, units left .. right - 1.
#include "core/geometry/IntGeometry.h"
#include "core/runtime/spool/Subscriber.h"

class QELCORVIX_API CSgCreation : public CSuCreation {
 public:
  // A bytes per row of 0 means bytes per unit x units per row.
  CSgCreation(CSpoolSys* system = nullptr, unsigned long bytesPerUnit = 0, unsigned long unitsPerRow = 0,
              unsigned long totalRows = 0, unsigned long bytesPerRow = 0);
  CSgCreation(const CSgCreation& other) = default;
  CSgCreation& operator=(const CSgCreation& other) = default;

  unsigned long BytesPerUnit() const { return bytesPerUnit; }
  unsigned long UnitsPerRow() const { return unitsPerRow; }
  unsigned long TotalRows() const { return totalRows; }
  unsigned long BytesPerRow() const { return bytesPerRow; }
  void SetBytesPerUnit(unsigned long value) {
    bytesPerUnit = value;
    UpdateSize();
  }
  void SetUnitsPerRow(unsigned long value) {
    unitsPerRow = value;
    UpdateSize();
  }
  void SetTotalRows(unsigned long value) {
    totalRows = value;
    UpdateSize();
  }
  void SetBytesPerRow(unsigned long value) {
    bytesPerRow = value;
    UpdateSize();
  }

  // Data bytes of a grid of these dimensions; a size beyond 32 bits becomes the largest size,
  // which no pool grants.
  static unsigned long GridSize(unsigned long bytesPerUnit, unsigned long unitsPerRow, unsigned long totalRows,
                                unsigned long bytesPerRow);

 protected:
  void UpdateSize() { SetSize(GridSize(bytesPerUnit, unitsPerRow, totalRows, bytesPerRow)); }

 private:
  unsigned long bytesPerUnit;
  unsigned long unitsPerRow;
  unsigned long totalRows;
  unsigned long bytesPerRow;
};

class QELCORVIX_API CSpoolGrid : public CSubscriber {
 public:
  explicit CSpoolGrid(const CSgCreation& creation);
  CSpoolGrid(const CSgCreation& creation, const CSuParms& parms);
  CSpoolGrid(const CSpoolGrid& other);             // ends the program
  CSpoolGrid& operator=(const CSpoolGrid& other);  // ends the program

  // New dimensions; on success the active area becomes the whole new grid, the origin stays.
  unsigned char Resize(unsigned long bytesPerUnit, unsigned long unitsPerRow, unsigned long totalRows,
                       unsigned long bytesPerRow, unsigned char keep, unsigned char sizeOnly);
  unsigned char Resize(unsigned long size, unsigned char keep, unsigned char sizeOnly);  // ends the program
  unsigned char Swap(CSpoolGrid& other);

  // Stores the area clipped to the grid; answers whether the result is not empty.
  unsigned char SetActiveArea(const CiRect& area);
  unsigned char SetLogicalActiveArea(const CiRect& logicalArea);
  unsigned char ResetActiveArea() { return SetActiveArea(TotalArea()); }
  void SetLogicalOrigin(const C2iVector& origin) { logicalOrigin = origin; }
  void ResetLogicalOrigin() { logicalOrigin = C2iVector(0, 0); }
  C2iVector LogicalOrigin() const { return logicalOrigin; }
  C2iVector LogicalActiveOrigin() const;

  CiRect ActiveArea() const { return activeArea; }
  CiRect TotalArea() const;
  CiRect LogicalActiveArea() const { return ActiveToLogical(activeArea); }
  CiRect LogicalTotalArea() const { return ActiveToLogical(TotalArea()); }
  C2iVector ActiveToLogical(const C2iVector& point) const { return point + logicalOrigin; }
  CiRect ActiveToLogical(const CiRect& area) const;
  C2iVector LogicalToActive(const C2iVector& point) const { return point - logicalOrigin; }
  CiRect LogicalToActive(const CiRect& area) const;

  // The part that all grids cover: the intersection of their logical active areas, answered in
  // each grid's own coordinates; false, with the areas unchanged, when it is empty.
  static unsigned char SetupAreas(CiRect& areaA, CSpoolGrid* a, CiRect& areaB, CSpoolGrid* b);
  static unsigned char SetupAreas(CiRect& areaA, CSpoolGrid* a, CiRect& areaB, CSpoolGrid* b, CiRect& areaC,
                                  CSpoolGrid* c);
  unsigned char SetupAreas(CiRect& mine, CiRect& other, CSpoolGrid* otherGrid) {
    return SetupAreas(mine, this, other, otherGrid);
  }
  unsigned char SetupAreas(CiRect& mine, CiRect& otherB, CSpoolGrid* gridB, CiRect& otherC, CSpoolGrid* gridC) {
    return SetupAreas(mine, this, otherB, gridB, otherC, gridC);
  }

  unsigned long BytesPerUnit() const { return bytesPerUnit; }
  unsigned long UnitsPerRow() const { return unitsPerRow; }
  unsigned long BytesPerRow() const { return bytesPerRow; }
  unsigned long TotalRows() const { return totalRows; }
  unsigned long TotalBytes() const { return totalRows * bytesPerRow; }
  unsigned long TotalUnits() const { return totalRows * unitsPerRow; }

 private:
  friend class CSgNavigator;

  void SetDimensions(unsigned long newBytesPerUnit, unsigned long newUnitsPerRow, unsigned long newTotalRows,
                     unsigned long newBytesPerRow);

  unsigned long bytesPerUnit;
  unsigned long unitsPerRow;
  unsigned long bytesPerRow;
  unsigned long totalRows;
  C2iVector logicalOrigin;
  CiRect activeArea;
};

class QELCORVIX_API CSgNavigator : public CSmNavigator {
 public:
  // Over the given area, or the grid's active area when area is null; the grid is held while
  // the navigator lives.
  CSgNavigator(CSpoolGrid* grid, const CiRect* area = nullptr, unsigned char changed = 0,
               unsigned char writeOnRelease = 0, CHolder::CErrorProc errorProc = nullptr);

  CSpoolGrid* SpoolGrid() const { return grid; }

 private:
  static const CiRect* AreaOf(CSpoolGrid* grid, const CiRect* area);

  CSpoolGrid* grid;
};

class QELCORVIX_API CSgStSaver : public CBaseObject {
 public:
  CSgStSaver(CSpoolGrid* grid, const C2iVector& origin, unsigned char resetActive);
  CSgStSaver(const CSgStSaver&) = delete;
  CSgStSaver& operator=(const CSgStSaver&) = delete;
  ~CSgStSaver() override;

  C2iVector LogicalOrigin() const { return savedOrigin; }
  CiRect ActiveArea() const { return savedArea; }
  CSpoolGrid* SpoolGrid() const { return grid; }

 private:
  CSpoolGrid* grid;
  C2iVector savedOrigin;
  CiRect savedArea;
};

class QELCORVIX_API CSgAcSaver : public CBaseObject {
 public:
  // A non-empty logical area becomes the active area (clipped); an empty one changes nothing.
  CSgAcSaver(CSpoolGrid* grid, const CiRect& logicalArea);
  CSgAcSaver(const CSgAcSaver&) = delete;
  CSgAcSaver& operator=(const CSgAcSaver&) = delete;
  ~CSgAcSaver() override;

  CiRect ActiveArea() const { return savedArea; }
  CSpoolGrid* SpoolGrid() const { return grid; }

 private:
  CSpoolGrid* grid;
  CiRect savedArea;
};

// Typed forms: the bytes per unit are the size of T.
template <class T>
class CSgCreationT : public CSgCreation {
 public:
  CSgCreationT(CSpoolSys* system = nullptr, unsigned long unitsPerRow = 0, unsigned long totalRows = 0,
               unsigned long bytesPerRow = 0)
      : CSgCreation(system, sizeof(T), unitsPerRow, totalRows, bytesPerRow) {}
};

template <class T>
class CSpoolGridT : public CSpoolGrid {
 public:
  explicit CSpoolGridT(const CSgCreationT<T>& creation) : CSpoolGrid(creation) {}
  CSpoolGridT(const CSgCreationT<T>& creation, const CSuParms& parms) : CSpoolGrid(creation, parms) {}
};

template <class T>
class CSgNavigatorT : public CSgNavigator {
 public:
  CSgNavigatorT(CSpoolGridT<T>* grid, const CiRect* area = nullptr, unsigned char changed = 0,
                unsigned char writeOnRelease = 0, CHolder::CErrorProc errorProc = nullptr)
      : CSgNavigator(grid, area, changed, writeOnRelease, errorProc) {}
};
