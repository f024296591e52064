/*
 * Lays the tools out in rows by their widths: tools are packed while 1.1 x width fits, and each
 * full row is then stretched to span the area.
 */
#include "uicore/gradient/ToolRows.h"

void CToolRows::SpaceRow(const long* widths, long first, long last, long area, long y, SToolPlacement* placements) {
  long count = last - first + 1;
  // With one or two tools, the first and last placements already lie at the edges.
  if (count <= 2) return;
  long sum = 0;
  for (long i = first; i <= last; ++i) sum += widths[i];
  // Example: widths 20, 20, 20 in area 100 give a gap of 20, so the middle tool sits at 40.
  long gap = (area - sum) / (count - 1);
  long previousRight = placements[first].x + widths[first];
  for (long i = first + 1; i < last; ++i) {
    placements[i] = {previousRight + gap, y, 0};
    previousRight = placements[i].x + widths[i];
  }
}

void CToolRows::Layout(const long* widths, long count, long area, SToolPlacement* placements) {
  long x = 0, y = 0, rowFirst = 0;
  for (long i = 0; i < count; ++i) {
    long step = Step(widths[i]);
    // The first tool of a row stays at x 0; a row of one tool keeps it at the left edge.
    if (i == 0 || x + step > area) {
      if (i != 0) y += kRowStep;
      rowFirst = i;
      placements[i] = {0, y, 0};
      x = step;
      continue;
    }
    x += step;
    placements[i] = {0, y, 0};  // placed when its row ends
    unsigned char endsRow = i == count - 1 || x + Step(widths[i + 1]) > area;
    if (!endsRow) continue;
    // The row's last tool is right-aligned at area.
    placements[i] = {area, y, 1};
    SpaceRow(widths, rowFirst, i, area, y, placements);
  }
}
