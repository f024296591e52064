#pragma once
// The library that effect modules share. The filter shell needs one thing of it: the name under
// which the editor's selection mask is offered to the effects.
#if defined(ZCEFFECT_BUILD)
#define ZCEFFECT_API __declspec(dllexport)
#else
#define ZCEFFECT_API __declspec(dllimport)
#endif

class ZCEFFECT_API zCEffect {
 public:
  static const char* MainMaskImageName();
};
