// The edits of a gradient's editing range (WidgetOp). They work in integers on 16-bit channels
// with 8-bit fixed-point weights (256 = 1.0).
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/imaging/Gradient.h"

namespace {

const unsigned long kLast = CSpGradient::kLastSample;

// Clamps to the 16-bit channel range, so an edit's overshoot saturates at black or full instead of
// wrapping.
long Clamp16(long long v) { return v < 0 ? 0 : (v > 65535 ? 65535 : (long)v); }

// Amounts far outside any slider's range are held to one that keeps every product in range.
long long Fixed(float amount, double scale) {
  double v = (double)amount * scale;
  // NaN is the only value unequal to itself; a NaN amount becomes 0.
  if (!(v == v)) return 0;
  return (long long)std::max(-1.0e9, std::min(1.0e9, v));
}

// Channel indices are 0 alpha, 1 red, 2 green, 3 blue; the colour edits loop over 1 to 3 so alpha
// is left alone.
long long Channel(const CImVector64& s, int c) {
  switch (c) {
    case 0: return s.A_();
    case 1: return s.R_();
    case 2: return s.G_();
    default: return s.B_();
  }
}

void SetColour(CImVector64& s, long long r, long long g, long long b) {
  s.Set(s.A_(), (unsigned long)Clamp16(r), (unsigned long)Clamp16(g), (unsigned long)Clamp16(b));
}

void Reverse(CImVector64* s, unsigned long start, unsigned long end) { std::reverse(s + start, s + end + 1); }

void HueRotate(CImVector64* s, unsigned long start, unsigned long end, float amount) {
  // A full turn is 768 steps (amount 1.0), taken modulo so negative amounts turn the other way.
  long long t = Fixed(amount, 768.0) % 768;
  if (t < 0) t += 768;
  long long third = t / 256, f = t % 256, g = std::min(f, 256 - f);
  // Each row of weights sums to 256 (256 - f + g + f + g - 2g), so greys are unchanged. At t = 256
  // (third 1, f 0) the weights become a 0, b 256, c 0, so red takes green, green takes blue and
  // blue takes red.
  long long a = 256 - f + g, b = f + g, c = -2 * g;
  if (third == 1) {
    long long a1 = c, b1 = a, c1 = b;
    a = a1, b = b1, c = c1;
  } else if (third == 2) {
    long long a2 = b, b2 = c, c2 = a;
    a = a2, b = b2, c = c2;
  }
  for (unsigned long i = start; i <= end; ++i) {
    long long R = s[i].R_(), G = s[i].G_(), B = s[i].B_();
    SetColour(s[i], (a * R + b * G + c * B) >> 8, (c * R + a * G + b * B) >> 8, (b * R + c * G + a * B) >> 8);
  }
}

void Brighten(CImVector64* s, unsigned long start, unsigned long end, float amount) {
  // An amount of 1.0 adds 65536, enough to clamp every channel to full; -1.0 drives all to 0.
  long long d = Fixed(amount, 65536.0);
  for (unsigned long i = start; i <= end; ++i) SetColour(s[i], s[i].R_() + d, s[i].G_() + d, s[i].B_() + d);
}

void Saturate(CImVector64* s, unsigned long start, unsigned long end, float amount) {
  long long k = Fixed(amount, 256.0);
  for (unsigned long i = start; i <= end; ++i) {
    long long R = s[i].R_(), G = s[i].G_(), B = s[i].B_();
    // 21845 / 65536 is about one third, so grey is roughly the channel average.
    long long grey = ((R + G + B) * 21845) >> 16;
    // k is 256 at amount 1.0 (no change); 0 gives pure grey and values above 1.0 push channels
    // away from grey.
    SetColour(s[i], grey + (((R - grey) * k) >> 8), grey + (((G - grey) * k) >> 8), grey + (((B - grey) * k) >> 8));
  }
}

void Contrast(CImVector64* s, unsigned long start, unsigned long end, float amount) {
  long long k = Fixed(amount, 256.0);
  long long sum[3] = {0, 0, 0}, count = (long long)(end - start + 1);
  for (unsigned long i = start; i <= end; ++i) {
    sum[0] += s[i].R_();
    sum[1] += s[i].G_();
    sum[2] += s[i].B_();
  }
  // Stretching about the range's own per-channel mean, not mid-grey, keeps the average colour of
  // the range.
  long long mean[3] = {sum[0] / count, sum[1] / count, sum[2] / count};
  for (unsigned long i = start; i <= end; ++i) {
    long long R = s[i].R_(), G = s[i].G_(), B = s[i].B_();
    SetColour(s[i], mean[0] + (((R - mean[0]) * k) >> 8), mean[1] + (((G - mean[1]) * k) >> 8),
              mean[2] + (((B - mean[2]) * k) >> 8));
  }
}

// Every channel, alpha included, of x + (y - x) * w / 256.
CImVector64 Mix(const CImVector64& x, const CImVector64& y, long long w) {
  long long v[4];
  for (int c = 0; c < 4; ++c) v[c] = Channel(x, c) + (((Channel(y, c) - Channel(x, c)) * w) >> 8);
  return CImVector64((unsigned long)v[0], (unsigned long)v[1], (unsigned long)v[2], (unsigned long)v[3]);
}

// Warps the range along a parabola that moves its middle by up to a quarter of its length; a
// positive amount warps the other way round (the range mirrored before and after).
void Squeeze(CImVector64* s, unsigned long start, unsigned long end, float amount) {
  if (amount == 0.0f) return;
  long long n = (long long)(end - start);
  if (amount > 0) Reverse(s, start, end);
  long long k = std::min<long long>(std::llabs(Fixed(amount, 256.0)), 256);
  // For every i below n, i * step is at most 65536, so pos never falls below 256 * i. Each sample
  // is read from its own index or later, and writing in increasing order never reads a sample
  // already replaced. The last sample of the range is not rewritten.
  long long step = 65536 / n;
  for (long long i = 0; i < n; ++i) {
    // In sample units pos is about i + k/256 * (i - i*i/n); at k = 256 and i = n/2 that is 3n/4, a
    // quarter of the length past the middle.
    long long pos = 256 * i + ((256 * i - (i * i * step) / 256) * k) / 256;
    pos = std::max<long long>(0, std::min<long long>(pos, 0x1FFFF));
    unsigned long at = std::min<unsigned long>(start + (unsigned long)(pos >> 8), end);
    unsigned long next = std::min<unsigned long>(at + 1, end);
    s[start + i] = Mix(s[at], s[next], pos & 255);
  }
  if (amount > 0) Reverse(s, start, end);
}

void Rotate(CImVector64* s, unsigned long start, unsigned long end, float amount) {
  long long length = (long long)(end - start + 1);
  // The shift truncates toward zero; for 513 samples and amount 0.5 it is 256. std::rotate then
  // moves the sample at start + shift to start, a rotation toward the start.
  long long shift = (long long)((double)length * (double)amount);
  shift %= length;
  if (shift < 0) shift += length;
  std::rotate(s + start, s + start + shift, s + end + 1);
}

CImVector64 Reduced(const CImVector64& v) {
  // Keeps only the high byte and repeats it into the low byte, e.g. 0x1234 becomes 0x1212.
  return CImVector64((v.A_() >> 8) * 257, (v.R_() >> 8) * 257, (v.G_() >> 8) * 257, (v.B_() >> 8) * 257);
}

void Repeat(CImVector64* s, unsigned long start, unsigned long end, float amount) {
  // Fixed truncates toward zero: amount 1.0 gives 10 copies, 0.5 gives 5, and 0 gives 1.
  long long copies = 1 - Fixed(-9.0f * amount, 1.0);
  if (copies <= 0) return;  // no copies: nothing to repeat
  // With n 512 and 4 copies, m is 128. The first loop packs every fourth sample into the first 129
  // places, and the second tiles them at offsets 128, 256 and 384, modulo n.
  long long n = (long long)(end - start), m = n / copies;
  for (long long j = 0; j <= m; ++j) s[start + j] = Reduced(s[start + (j * copies) % n]);
  for (long long r = 1; r < copies; ++r)
    for (long long j = 0; j <= m; ++j) s[start + (r * m + j) % n] = Reduced(s[start + j]);
}

// One pass of the (1, 2, 1) / 4 smoothing over the classes of equal index modulo stride.
void BlurPass(CImVector64* s, unsigned long start, unsigned long count, unsigned long stride, bool wrap) {
  const CImVector64 firstBefore = s[start], lastBefore = s[start + count - 1];
  for (unsigned long cls = 0; cls < stride && cls < count; ++cls) {
    // Without wrap, a class's outside neighbours are the range's first and last samples as they
    // stood before the pass. With wrap, the neighbours come from around the other end of the
    // range.
    CImVector64 below = wrap ? s[start + (cls + count - stride) % count] : firstBefore;
    const CImVector64 classFirstBefore = s[start + cls];
    CImVector64 prev = below;
    long long rounding = 0;  // the first element's predecessor is taken without rounding
    for (unsigned long i = cls; i < count; i += stride) {
      CImVector64& e = s[start + i];
      const CImVector64 old = e;
      const CImVector64 next =
          i + stride < count ? s[start + i + stride] : (wrap ? classFirstBefore : lastBefore);
      long long v[3];
      for (int c = 1; c <= 3; ++c)
        v[c - 1] = (Channel(prev, c) + rounding + 2 * Channel(old, c) + Channel(next, c)) >> 2;
      SetColour(e, v[0], v[1], v[2]);
      // The unsmoothed value is carried forward so the next element averages original neighbours,
      // not ones already blurred.
      prev = old;
      rounding = 2;
    }
  }
}

void Blur(CImVector64* s, unsigned long start, unsigned long end, float amount, bool wrap) {
  unsigned long count = end - start + 1;
  long long radius = Fixed(amount, 64.0);
  if (radius <= 0) return;
  // amount 1.0 gives a stride of 64, capped at count - 1 so every class keeps a partner.
  unsigned long stride = (unsigned long long)radius < count ? (unsigned long)radius : count - 1;
  if (stride == 0) return;
  for (unsigned long shift = 0;; ++shift) {
    // t is the stride divided by 2^shift, rounded up, down to 1: stride 20 runs passes of 20, 10,
    // 5, 3, 2 and 1.
    unsigned long t = (stride + (1ul << shift) - 1) >> shift;
    BlurPass(s, start, count, t, wrap);
    if (t <= 1) break;
  }
}

}  // namespace

unsigned char CSpGradient::WidgetOp(EWidgetOp op, float amount) {
  // An empty or one-sample range is accepted as a success without holding the table.
  if (Lo_() >= Hi_()) return 1;
  unsigned long start = Lo_(), end = Hi_(), snappedStart, snappedEnd;
  SnappedRange(snappedStart, snappedEnd);
  // The table is held as changed; the result is 0 when it cannot be held.
  return WithSamples(1, [&](CImVector64* s) -> unsigned char {
    switch (op) {
      case kHueRotate: HueRotate(s, start, end, amount); break;
      case kBrightness: Brighten(s, start, end, amount); break;
      case kSaturate: Saturate(s, start, end, amount); break;
      case kBlur: Blur(s, snappedStart, snappedEnd, amount, false); break;
      case kContrast: Contrast(s, start, end, amount); break;
      case kSqueeze: Squeeze(s, start, end, amount); break;
      case kRotate: Rotate(s, snappedStart, snappedEnd, amount); break;
      case kRepeat: Repeat(s, start, end, amount); break;
      case kFlip: Reverse(s, snappedStart, snappedEnd); break;
      case kBlurWrap:
        // Wrapping is used only when the snapped range spans the whole gradient; otherwise this is
        // the same as kBlur.
        Blur(s, snappedStart, snappedEnd, amount, snappedStart == 0 && snappedEnd == kLast);
        break;
    }
    return 1;
  });
}
