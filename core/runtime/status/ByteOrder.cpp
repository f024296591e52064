#include "core/runtime/status/ByteOrder.h"

short CorvixByteFlip_(short v) { return (short)CorvixSwapBytes_((unsigned short)v); }
unsigned short CorvixByteFlip_(unsigned short v) { return CorvixSwapBytes_(v); }
long CorvixByteFlip_(long v) { return (long)CorvixSwapBytes_((unsigned long)v); }
unsigned long CorvixByteFlip_(unsigned long v) { return CorvixSwapBytes_(v); }
unsigned long CorvixByteFlip_(float v) { return CorvixSwapBytes_(CorvixBitCast_<unsigned long>(v)); }
unsigned long long CorvixByteFlip_(double v) { return CorvixSwapBytes_(CorvixBitCast_<unsigned long long>(v)); }

void CorvixByteFlip_X(short& v) { CorvixSwapWords_<unsigned short>(&v); }
void CorvixByteFlip_X(unsigned short& v) { CorvixSwapWords_<unsigned short>(&v); }
void CorvixByteFlip_X(long& v) { CorvixSwapWords_<unsigned long>(&v); }
void CorvixByteFlip_X(unsigned long& v) { CorvixSwapWords_<unsigned long>(&v); }
// Floats are swapped in memory: a swapped pattern can be a signalling NaN, which a trip through
// the x87 registers of the 32-bit build would quiet.
void CorvixByteFlip_X(float& v) { CorvixSwapWords_<unsigned long>(&v); }
void CorvixByteFlip_X(double& v) { CorvixSwapWords_<unsigned long long>(&v); }
