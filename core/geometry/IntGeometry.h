#pragma once
// Integer geometry: points and vectors, rectangles, ranges and the global min and max.
#include "IntVector.h"
#include "IntRect.h"
#include "IntRange.h"
#include "MinMax.h"
