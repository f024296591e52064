/*
 * Gives CShadowData its out-of-line virtual destructor, whose body is empty.
 */
#include "core/imaging/ShadowData.h"

CShadowData::~CShadowData() {}
