#include "examples/zCEffect/zCEffect.h"

const char* zCEffect::MainMaskImageName() { return "zCEffect main mask"; }
