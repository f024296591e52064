// The blend modes are inline; including them here emits the copies the library exports.
#include "core/imaging/BlendModes.h"
