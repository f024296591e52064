// The outside library that effect modules share, as far as the filter shell imports it.
#include "filtershell/system/zCEffectImports.h"

const char* zCEffect::MainMaskImageName() { return "zCEffect main mask"; }
