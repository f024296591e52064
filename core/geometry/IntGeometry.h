#pragma once
// Integer geometry: points and vectors, rectangles, ranges and the global min and max.
#include "core/geometry/IntVector.h"
#include "core/geometry/IntRect.h"
#include "core/geometry/IntRange.h"
#include "core/geometry/MinMax.h"
