#pragma once
// The two rows of nine memory dots on the filter canvas: the layout dots keep panel
// arrangements, the recall dots the global recall slots 1 to 9. This keeps each row's last
// recalled dot and decides which dots change state, and routes a dot's message (its row by the
// message's class, the dot by its name, the action by Par4: 2 recall, 1 store, else clear).
#include "filtershell/zCPSFilterSys_export.h"

class ZCPSFILTERSYS_API zCMemdotRows {
 public:
  enum ERow { kLayoutRow = 0, kRecallRow = 1, kRows = 2 };
  enum EState { kEmpty = 0, kAssigned = 1, kRecalled = 2 };
  enum EAction { kNone, kTitle, kRecall, kStore, kClear };
  enum { kDots = 9, kNoDot = 0 };
  static const char layoutdotsname[];  // "layout dots"
  static const char recalldotsname[];  // "recall dots"

  struct SRoute {
    ERow row;
    EAction action;
    long dot;  // 1 to 9
  };
  // kNone for a class or name that is no row's.
  static SRoute Route(const char* messageClass, const char* name, long par4);
  static const char* RowName(ERow row) { return row == kLayoutRow ? layoutdotsname : recalldotsname; }

  // A dot state change the canvas draws.
  struct SChange {
    long dot;
    long state;
  };
  zCMemdotRows() : last{kNoDot, kNoDot} {}
  // Sets dot to state in row; a dot with fewer images than state + 1 answers kErrGeneric and
  // nothing changes. Recalling a dot puts the row's previous recalled dot back to assigned;
  // clearing the recalled dot leaves the row without one. changes receive up to two changes in
  // order.
  long SetStateLast(ERow row, long dot, long state, unsigned long images, SChange (&changes)[2], int& count);
  long LastRecalled(ERow row) const { return last[row]; }

 private:
  long last[kRows];
};
