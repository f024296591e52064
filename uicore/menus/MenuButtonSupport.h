#pragma once
// What the two menu-button classes share: the point under a button at which a menu opens, the
// walk over a text list (each text cut to 255 characters), the shared "popupmenu.dat" and the
// choice reported as a posted EndTrack message from the button.
#include <cstdint>
#include <initializer_list>

#include "core/geometry/IntVector.h"
#include "uicore/uicore_export.h"

class CElement;
class CImage;
class CIxText;
class CResourceEnv;
class CTxElement;

class UICORE_API CMenuButtonSupport {
 public:
  enum : unsigned long { kOpenDelayTicks = 4, kTextBuffer = 256 };

  // The button's bottom-left corner, 10 pixels up, in the coordinates of the menu's parent.
  static C2iVector OpenPoint(CElement* button, CElement* menuParent);
  // Calls append(context, i, text) for every text, held while they are read. kErrInvalidParameter
  // without texts, kErrOutOfMemory when the table cannot be held, else 0.
  static long ForEachText(CIxText* texts, void* context, void (*append)(void*, unsigned long, char*));
  // Posts EndTrack from the button to every canvas with Par4 = value.
  static long PostChoice(CElement* button, intptr_t value);
  // Waits the ticks before a menu opens (the clock seam of the menus).
  static void WaitBeforeOpening();
  // The picture of a preset entry ("SmenuPresetImage") resampled from image: the search's
  // status, kErrUnexpectedType without the image element, else 0.
  static long ResamplePreset(CElement* entry, CImage* image);
  // "popupmenu.dat" in the shared data folder.
  static long OpenSharedFile(CResourceEnv*& env);
  // One object that uses the shared file ends: the last of users closes it.
  static void ReleaseSharedFile(CResourceEnv*& env, unsigned long& users);
  // Deletes each text style and clears its pointer.
  static void DeleteStyles(std::initializer_list<CTxElement**> styles);
};
