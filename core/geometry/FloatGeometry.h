#pragma once
// Float geometry: vectors (float and the double 3-vector), rectangles and ranges.
#include "core/geometry/FloatVector.h"
#include "core/geometry/FloatRect.h"
#include "core/geometry/FloatRange.h"
