// The pixel helpers are inline; including them here emits the copies the library exports.
#include "core/imaging/PixelHelpers.h"
