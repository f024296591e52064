#pragma once
// What the filter shell takes from the outside library zCEffect, which the effect modules share:
// the name under which the editor's selection mask is offered to the effects. The shell declares
// it here and links against the library, which implements this declaration.
#if defined(ZCEFFECT_BUILD)
#define ZCEFFECT_API __declspec(dllexport)
#else
#define ZCEFFECT_API __declspec(dllimport)
#endif

class ZCEFFECT_API zCEffect {
 public:
  static const char* MainMaskImageName();
};
