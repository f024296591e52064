#pragma once
// The Fourier transform of real samples and the uniform Catmull-Rom spline of the math
// toolbox. CMath derives from this class, so both are also reachable as CMath::name.
#include "core/qelcorvix_export.h"

class C2Vector;
class C44Matrix;

class QELCORVIX_API CFourierSpline {
public:
  // Spectrum of n real samples (n a power of two, at least 16) with the positive exponent:
  // out[k - 1] = (2 sum x_j cos(2 pi j k / n), 2 sum x_j sin(2 pi j k / n)) for k = 1 ... n/2 - 1,
  // out[n/2 - 1] = (sum (-1)^j x_j, 0), the Nyquist term, not doubled. Returns sum x_j, the DC
  // term, which is not stored. No scaling by 1/n; the input is only read. Any other n leaves
  // out untouched and returns 0.
  static float fftransform_(const float* in, C2Vector* out, unsigned long n);
  // The same for integer samples, which are first converted into work (n floats) as v / 65536
  // (16-bit) or v / 256 (8-bit) plus a constant offset that only the DC term would see; the
  // DC value returned is the sum of the scaled samples.
  static float fftransform_(const unsigned short* in, float* work, C2Vector* out, unsigned long n);
  static float fftransform_(const unsigned char* in, float* work, C2Vector* out, unsigned long n);
  static float fftransform_(const short* in, float* work, C2Vector* out, unsigned long n);
  static float fftransform_(const char* in, float* work, C2Vector* out, unsigned long n);

  // The curve through knots[1] ... knots[n - 2] at t in [0, 1] (clamped); the first and last
  // knots only shape the end tangents. n must be at least 4; below that the answer is 0.
  static double spline_(double t, double* knots, unsigned long n);

protected:
  // Entry i is i with its eight bits in reverse order.
  static const unsigned char bitrev_[256];
  // Half the classical Catmull-Rom basis matrix.
  static const C44Matrix catmullrom_;

private:
  // Integer samples to floats with the exponent-bias trick, four at a time.
  static void fftconvert_(const unsigned short* in, float* work, unsigned long n);
  static void fftconvert_(const unsigned char* in, float* work, unsigned long n);
  static void fftconvert_(const short* in, float* work, unsigned long n);
  static void fftconvert_(const char* in, float* work, unsigned long n);
  // One pass over the n complex points z at the given stage: the radix-2 pass combines the
  // halves of spans of 2^stage points, the radix-4 pass the quarters of spans of 2^(stage+1).
  static void fftradix2_(C2Vector* z, unsigned long n, unsigned long stage);
  static void fftradix4_(C2Vector* z, unsigned long n, unsigned long stage);
  // The bit length of x: the position of its highest set bit counted from 1; 0 for 0.
  static unsigned long left1_(unsigned long x);
};
