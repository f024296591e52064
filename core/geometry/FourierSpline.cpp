// Real Fourier transform (radix-4 decimation in time over n/2 complex points, then the split
// step that turns it into the spectrum of n real samples) and the Catmull-Rom spline.
#include "core/geometry/FourierSpline.h"

#include <cmath>
#include <cstring>

#include "core/geometry/FloatVector.h"
#include "core/geometry/Matrix.h"
#include "core/geometry/MathTables.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"

const unsigned char CFourierSpline::bitrev_[256] = {
    0x00, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0, 0x10, 0x90, 0x50, 0xD0, 0x30, 0xB0, 0x70, 0xF0,
    0x08, 0x88, 0x48, 0xC8, 0x28, 0xA8, 0x68, 0xE8, 0x18, 0x98, 0x58, 0xD8, 0x38, 0xB8, 0x78, 0xF8,
    0x04, 0x84, 0x44, 0xC4, 0x24, 0xA4, 0x64, 0xE4, 0x14, 0x94, 0x54, 0xD4, 0x34, 0xB4, 0x74, 0xF4,
    0x0C, 0x8C, 0x4C, 0xCC, 0x2C, 0xAC, 0x6C, 0xEC, 0x1C, 0x9C, 0x5C, 0xDC, 0x3C, 0xBC, 0x7C, 0xFC,
    0x02, 0x82, 0x42, 0xC2, 0x22, 0xA2, 0x62, 0xE2, 0x12, 0x92, 0x52, 0xD2, 0x32, 0xB2, 0x72, 0xF2,
    0x0A, 0x8A, 0x4A, 0xCA, 0x2A, 0xAA, 0x6A, 0xEA, 0x1A, 0x9A, 0x5A, 0xDA, 0x3A, 0xBA, 0x7A, 0xFA,
    0x06, 0x86, 0x46, 0xC6, 0x26, 0xA6, 0x66, 0xE6, 0x16, 0x96, 0x56, 0xD6, 0x36, 0xB6, 0x76, 0xF6,
    0x0E, 0x8E, 0x4E, 0xCE, 0x2E, 0xAE, 0x6E, 0xEE, 0x1E, 0x9E, 0x5E, 0xDE, 0x3E, 0xBE, 0x7E, 0xFE,
    0x01, 0x81, 0x41, 0xC1, 0x21, 0xA1, 0x61, 0xE1, 0x11, 0x91, 0x51, 0xD1, 0x31, 0xB1, 0x71, 0xF1,
    0x09, 0x89, 0x49, 0xC9, 0x29, 0xA9, 0x69, 0xE9, 0x19, 0x99, 0x59, 0xD9, 0x39, 0xB9, 0x79, 0xF9,
    0x05, 0x85, 0x45, 0xC5, 0x25, 0xA5, 0x65, 0xE5, 0x15, 0x95, 0x55, 0xD5, 0x35, 0xB5, 0x75, 0xF5,
    0x0D, 0x8D, 0x4D, 0xCD, 0x2D, 0xAD, 0x6D, 0xED, 0x1D, 0x9D, 0x5D, 0xDD, 0x3D, 0xBD, 0x7D, 0xFD,
    0x03, 0x83, 0x43, 0xC3, 0x23, 0xA3, 0x63, 0xE3, 0x13, 0x93, 0x53, 0xD3, 0x33, 0xB3, 0x73, 0xF3,
    0x0B, 0x8B, 0x4B, 0xCB, 0x2B, 0xAB, 0x6B, 0xEB, 0x1B, 0x9B, 0x5B, 0xDB, 0x3B, 0xBB, 0x7B, 0xFB,
    0x07, 0x87, 0x47, 0xC7, 0x27, 0xA7, 0x67, 0xE7, 0x17, 0x97, 0x57, 0xD7, 0x37, 0xB7, 0x77, 0xF7,
    0x0F, 0x8F, 0x4F, 0xCF, 0x2F, 0xAF, 0x6F, 0xEF, 0x1F, 0x9F, 0x5F, 0xDF, 0x3F, 0xBF, 0x7F, 0xFF,
};

const C44Matrix CFourierSpline::catmullrom_(-0.5f, 1.5f, -1.5f, 0.5f,
                                            1.0f, -2.5f, 2.0f, -0.5f,
                                            -0.5f, 0.0f, 0.5f, 0.0f,
                                            0.0f, 1.0f, 0.0f, 0.0f);

namespace {

// Complex numbers of the passes, in double so that the twiddle recurrences stay accurate.
struct Complex {
  double re, im;
};

inline Complex Load(const C2Vector& v) { return Complex{v.x, v.y}; }
inline void Store(C2Vector& v, const Complex& c) { v.Set((float)c.re, (float)c.im); }
inline Complex Add(const Complex& a, const Complex& b) { return Complex{a.re + b.re, a.im + b.im}; }
inline Complex Sub(const Complex& a, const Complex& b) { return Complex{a.re - b.re, a.im - b.im}; }
inline Complex Mul(const Complex& a, const Complex& b) {
  return Complex{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline Complex TimesI(const Complex& a) { return Complex{-a.im, a.re}; }
inline Complex TimesMinusI(const Complex& a) { return Complex{a.im, -a.re}; }
inline Complex Conj(const Complex& a) { return Complex{a.re, -a.im}; }

// The rotation by angle theta as a recurrence step: next = w + w * (cos theta - 1, sin theta).
struct Twiddle {
  Complex w{1.0, 0.0};
  Complex step;
  explicit Twiddle(double theta) : step{std::cos(theta) - 1.0, std::sin(theta)} {}
  void Advance() { w = Add(w, Mul(w, step)); }
};

const double kTwoPi = 6.283185307179586;

// The radix-4 butterfly of four points a quarter span apart, already twiddled: with
// a = t0 + t2, b = t1 + t3, c = t0 - t2, d = t1 - t3 the outputs are a + b, c + i d, a - b,
// c - i d.
inline void Butterfly4(const Complex& t0, const Complex& t1, const Complex& t2, const Complex& t3,
                       C2Vector& o0, C2Vector& o1, C2Vector& o2, C2Vector& o3) {
  Complex a = Add(t0, t2), b = Add(t1, t3), c = Sub(t0, t2), d = Sub(t1, t3);
  Store(o0, Add(a, b));
  Store(o1, Add(c, TimesI(d)));
  Store(o2, Sub(a, b));
  Store(o3, Sub(c, TimesI(d)));
}

bool IsPowerOfTwo(unsigned long n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

unsigned long CFourierSpline::left1_(unsigned long x) { return x ? 32 - (unsigned long)__builtin_clz(x) : 0; }

void CFourierSpline::fftradix2_(C2Vector* z, unsigned long n, unsigned long stage) {
  unsigned long half = 1UL << (stage - 1);
  unsigned long span = half << 1;
  Twiddle tw(kTwoPi / (double)span);
  for (unsigned long k = 0; k < half; ++k, tw.Advance()) {
    for (unsigned long g = 0; g < n; g += span) {
      Complex u = Load(z[g + k]);
      Complex v = Mul(tw.w, Load(z[g + k + half]));
      Store(z[g + k], Add(u, v));
      Store(z[g + k + half], Sub(u, v));
    }
  }
}

// Each span holds four transforms of a quarter span: those of the points 0, 2, 1 and 3 modulo 4
// of the span's subsequence, in this order (the bit-reversed layout).
void CFourierSpline::fftradix4_(C2Vector* z, unsigned long n, unsigned long stage) {
  unsigned long q = 1UL << (stage - 1);
  unsigned long span = q << 2;
  Twiddle tw(kTwoPi / (double)span);
  for (unsigned long k = 0; k < q; ++k, tw.Advance()) {
    Complex w1 = tw.w;
    Complex w2 = Mul(w1, w1);
    Complex w3 = Mul(w2, w1);
    for (unsigned long g = 0; g < n; g += span) {
      C2Vector* p = z + g + k;
      Complex t0 = Load(p[0]);
      Complex t1 = Mul(w1, Load(p[2 * q]));
      Complex t2 = Mul(w2, Load(p[q]));
      Complex t3 = Mul(w3, Load(p[3 * q]));
      Butterfly4(t0, t1, t2, t3, p[0], p[q], p[2 * q], p[3 * q]);
    }
  }
}

float CFourierSpline::fftransform_(const float* in, C2Vector* out, unsigned long n) {
  if (n < 16 || !IsPowerOfTwo(n)) return 0.0f;
  const unsigned long points = n / 2;     // complex points z_j = (in[2j], in[2j + 1])
  const unsigned long bits = left1_(points) - 1;
  const unsigned long quarter = points / 4;

  // First pass: radix-4 butterflies over the points taken in bit-reversed order, reading the
  // input directly. The four points of group g lie a quarter of the array apart.
  for (unsigned long g = 0; g < quarter; ++g) {
    unsigned long j = 4 * g;
    unsigned long reversed = ((unsigned long)bitrev_[j & 255] << 24 | (unsigned long)bitrev_[(j >> 8) & 255] << 16 |
                              (unsigned long)bitrev_[(j >> 16) & 255] << 8 | bitrev_[j >> 24]) >> (32 - bits);
    Complex t[4];
    for (unsigned long r = 0; r < 4; ++r) {
      const float* src = in + 2 * (reversed + r * quarter);
      t[r] = Complex{src[0], src[1]};
    }
    Butterfly4(t[0], t[1], t[2], t[3], out[j], out[j + 1], out[j + 2], out[j + 3]);
  }
  // Remaining stages: one radix-2 pass when their number is odd, then radix-4 passes.
  unsigned long stage = 3;
  if (bits % 2 == 1) fftradix2_(out, points, stage++);
  for (; stage < bits; stage += 2) fftradix4_(out, points, stage);

  // Split step: the transform Z of the complex points gives the real spectrum X with
  // 2 X_m = P + w^m Q and 2 X_(N-m) = conj(P - w^m Q), where P = Z_m + conj(Z_(N-m)),
  // Q = -i (Z_m - conj(Z_(N-m))) and w = e^(2 pi i / n). Bin m - 1 holds 2 X_m, so each
  // step writes one place below where it reads; the upper operand of the next step is
  // saved before it is overwritten.
  Complex z0 = Load(out[0]);
  Complex upper = Load(out[points - 1]);
  Twiddle tw(kTwoPi / (double)n);
  for (unsigned long m = 1; m <= points / 2; ++m) {
    tw.Advance();
    Complex a = Load(out[m]);
    Complex b = upper;
    upper = Load(out[points - m - 1]);
    Complex p = Add(a, Conj(b));
    Complex q = TimesMinusI(Sub(a, Conj(b)));
    Complex wq = Mul(tw.w, q);
    Store(out[m - 1], Add(p, wq));
    Store(out[points - m - 1], Conj(Sub(p, wq)));
  }
  out[points - 1].Set((float)(z0.re - z0.im), 0.0f);
  return (float)(z0.re + z0.im);
}

// The exponent-bias trick: adding the bits of a float with exponent 0 (1.0 or 1.5) to the
// sample shifted into the fraction gives 1 + v / 65536 (16-bit, shift 7) or 1 + v / 256
// (8-bit, shift 15); signed samples are centred on 1.5.
void CFourierSpline::fftconvert_(const unsigned short* in, float* work, unsigned long n) {
  for (unsigned long i = 0; i < n; ++i) work[i] = CorvixBitCast_<float>(((unsigned long)in[i] + 0x7F0000UL) << 7);
}

void CFourierSpline::fftconvert_(const unsigned char* in, float* work, unsigned long n) {
  for (unsigned long i = 0; i < n; ++i) work[i] = CorvixBitCast_<float>(((unsigned long)in[i] + 32512UL) << 15);
}

void CFourierSpline::fftconvert_(const short* in, float* work, unsigned long n) {
  for (unsigned long i = 0; i < n; ++i) work[i] = CorvixBitCast_<float>((unsigned long)((long)in[i] + 0x7F8000L) << 7);
}

void CFourierSpline::fftconvert_(const char* in, float* work, unsigned long n) {
  for (unsigned long i = 0; i < n; ++i)
    work[i] = CorvixBitCast_<float>((unsigned long)((long)(signed char)in[i] + 32640L) << 15);
}

namespace {

// The DC term of integer samples scaled by 1 / scale, summed exactly in integers.
template <typename T>
float ScaledSum(const T* in, unsigned long n, double scale) {
  long long sum = 0;
  for (unsigned long i = 0; i < n; ++i) sum += in[i];
  return (float)((double)sum / scale);
}

}  // namespace

// The offsets of the converted samples change only the DC term, which is returned from the
// samples themselves.
float CFourierSpline::fftransform_(const unsigned short* in, float* work, C2Vector* out, unsigned long n) {
  if (n < 16 || !IsPowerOfTwo(n)) return 0.0f;
  fftconvert_(in, work, n);
  fftransform_(work, out, n);
  return ScaledSum(in, n, 65536.0);
}

float CFourierSpline::fftransform_(const unsigned char* in, float* work, C2Vector* out, unsigned long n) {
  if (n < 16 || !IsPowerOfTwo(n)) return 0.0f;
  fftconvert_(in, work, n);
  fftransform_(work, out, n);
  return ScaledSum(in, n, 256.0);
}

float CFourierSpline::fftransform_(const short* in, float* work, C2Vector* out, unsigned long n) {
  if (n < 16 || !IsPowerOfTwo(n)) return 0.0f;
  fftconvert_(in, work, n);
  fftransform_(work, out, n);
  return ScaledSum(in, n, 65536.0);
}

float CFourierSpline::fftransform_(const char* in, float* work, C2Vector* out, unsigned long n) {
  if (n < 16 || !IsPowerOfTwo(n)) return 0.0f;
  fftconvert_(in, work, n);
  fftransform_(work, out, n);
  return ScaledSum(reinterpret_cast<const signed char*>(in), n, 256.0);
}

double CFourierSpline::spline_(double t, double* knots, unsigned long n) {
  if (n < 4) return 0.0;
  if (!(t > 0.0)) t = 0.0;  // a not-a-number starts the curve too
  if (t > 1.0) t = 1.0;
  const unsigned long segments = n - 3;
  double position = t * (double)segments;
  unsigned long segment = (unsigned long)position;
  if (segment > n - 4) segment = n - 4;  // t = 1 evaluates the last segment at u = 1
  double u = position - (double)segment;

  const double* p = knots + segment;
  const float* basis = catmullrom_.Access();
  double coefficient[4];
  for (int row = 0; row < 4; ++row) {
    const float* b = basis + 4 * row;
    coefficient[row] = b[0] * p[0] + b[1] * p[1] + b[2] * p[2] + b[3] * p[3];
  }
  return ((coefficient[0] * u + coefficient[1]) * u + coefficient[2]) * u + coefficient[3];
}
