/*
 * Routes a canvas message to a row, an action and a dot, and keeps each row's last recalled dot.
 * Route is static and keeps no state. SetStateLast updates last[] and lists the dot changes the
 * canvas must draw, in drawing order.
 */
#include "filtershell/presets/zCMemdotRows.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

const char zCMemdotRows::layoutdotsname[] = "layout dots";
const char zCMemdotRows::recalldotsname[] = "recall dots";

namespace {

// The dot number of a name "memdot %d" with 1 to 9; 0 for any other name.
long DotNumber(const char* name) {
  // Compares the name with each of "memdot 1" to "memdot 9" in turn. A name such as "memdot 10"
  // matches none of them and gives 0.
  for (long n = 1; n <= zCMemdotRows::kDots; ++n) {
    char dot[16];
    std::snprintf(dot, sizeof dot, "memdot %ld", n);
    if (std::strcmp(name, dot) == 0) return n;
  }
  return 0;
}

}  // namespace

zCMemdotRows::SRoute zCMemdotRows::Route(const char* messageClass, const char* name, long par4) {
  SRoute none{kLayoutRow, kNone, 0};
  if (!messageClass || !name) return none;
  // The message class picks the row. Once a row matches, a name that is neither that row's title
  // nor one of its dots answers kNone at once.
  for (ERow row : {kLayoutRow, kRecallRow}) {
    if (std::strcmp(messageClass, RowName(row)) != 0) continue;
    char title[32];
    std::snprintf(title, sizeof title, "%s title", RowName(row));
    if (std::strcmp(name, title) == 0) return SRoute{row, kTitle, 0};
    long dot = DotNumber(name);
    if (!dot) return none;
    // For example, Par4 2 on "memdot 3" gives {row, kRecall, 3}, and Par4 1 gives kStore. Par4 0,
    // or any other value, clears the dot.
    return SRoute{row, par4 == 2 ? kRecall : par4 == 1 ? kStore : kClear, dot};
  }
  return none;
}

long zCMemdotRows::SetStateLast(ERow row, long dot, long state, unsigned long images, SChange (&changes)[2],
                                int& count) {
  count = 0;
  // The state must be below images. With images 2, state 2 (recalled) is refused with 1, count 0
  // and last untouched.
  if (state < 0 || (unsigned long)state >= images) return 1;
  if (state == kEmpty && last[row] == dot) last[row] = kNoDot;
  if (state == kRecalled) {
    // The previous recalled dot is listed before the new one, so at most two changes are written.
    // With last 4, recalling 7 gives {4, assigned} then {7, recalled}, and recalling 4 again gives
    // only {4, recalled}.
    if (last[row] != kNoDot && last[row] != dot) changes[count++] = SChange{last[row], kAssigned};
    last[row] = dot;
  }
  changes[count++] = SChange{dot, state};
  return 0;
}
