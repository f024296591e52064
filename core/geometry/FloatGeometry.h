#pragma once
// Float geometry: vectors (float and the double 3-vector), rectangles and ranges.
#include "FloatVector.h"
#include "FloatRect.h"
#include "FloatRange.h"
