// ARLE, the run-length form of image pixels in resource files.
// Blue and green are first taken relative to red (mod 256); the stream is then four byte planes
// (alpha, red, green, blue), each n = width x rows samples in row order, coded as groups:
//   0x01..0x7F  a run: count copies of the one sample that follows;
//   0x81..0xFF  a literal group: count - 0x80 samples follow as they are;
//   0x00, 0x80  never written; damaged data.
// The coder writes runs of 3 to 126 and literal groups of 1 to 125 samples and ends every plane
// with a literal group of 1 to 4 samples (a run never takes a plane's last sample).
#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {

const unsigned long kMaxRun = 126;
const unsigned long kMaxLiteral = 125;
const unsigned long kTail = 4;  // the last samples of a plane always form one literal group
const unsigned char kLiteralMark = 0x80;
const unsigned long kVector = 16;
const unsigned long kStrip = 4096;      // pixels split or joined per step, so the planes stay in cache
const unsigned long kLookAhead = 144;   // samples beyond its position that the coder may read
const unsigned long kFillAtOnce = 64;   // bytes the decoder writes for every run

// --- Pixels and planes ---
// A strip of count pixels is split into (joined from) four planes of bytes that lie stride bytes
// apart, in stream order.

// Splits 16 pixels into their alpha, red, green - red and blue - red bytes.
inline void SplitSixteen(const CImVector* pixels, unsigned char* a, unsigned char* r, unsigned char* g,
                         unsigned char* b) {
  const __m128i* in = reinterpret_cast<const __m128i*>(pixels);
  const __m128i v0 = _mm_loadu_si128(in), v1 = _mm_loadu_si128(in + 1);
  const __m128i v2 = _mm_loadu_si128(in + 2), v3 = _mm_loadu_si128(in + 3);
  const __m128i low = _mm_set1_epi32(0xFF);
  auto bytesAt = [&](int shift) {
    const __m128i s = _mm_cvtsi32_si128(shift);
    const __m128i w0 = _mm_and_si128(_mm_srl_epi32(v0, s), low), w1 = _mm_and_si128(_mm_srl_epi32(v1, s), low);
    const __m128i w2 = _mm_and_si128(_mm_srl_epi32(v2, s), low), w3 = _mm_and_si128(_mm_srl_epi32(v3, s), low);
    return _mm_packus_epi16(_mm_packs_epi32(w0, w1), _mm_packs_epi32(w2, w3));
  };
  const __m128i red = bytesAt(16);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(a), bytesAt(24));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(r), red);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(g), _mm_sub_epi8(bytesAt(8), red));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(b), _mm_sub_epi8(bytesAt(0), red));
}

void SplitPlanes(const CImVector* pixels, unsigned long n, unsigned char* planes, unsigned long stride) {
  unsigned char *a = planes, *r = planes + stride, *g = planes + 2 * stride, *b = planes + 3 * stride;
  unsigned long i = 0;
  for (; i + kVector <= n; i += kVector) SplitSixteen(pixels + i, a + i, r + i, g + i, b + i);
  for (; i < n; ++i) {
    const unsigned long w = pixels[i].Word, red = (w >> 16) & 0xFF;
    a[i] = (unsigned char)(w >> 24);
    r[i] = (unsigned char)red;
    g[i] = (unsigned char)(((w >> 8) - red) & 0xFF);
    b[i] = (unsigned char)((w - red) & 0xFF);
  }
}

// The inverse of SplitSixteen: green and blue get red added back. Streamed writes aligned pixels
// past the caches: the image is far larger than they are, and its old pixels need not be read.
template <bool Streamed>
inline void JoinSixteen(const unsigned char* a, const unsigned char* r, const unsigned char* g, const unsigned char* b,
                        CImVector* pixels) {
  const __m128i alpha = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i red = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
  const __m128i green = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g)), red);
  const __m128i blue = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), red);
  const __m128i bgLow = _mm_unpacklo_epi8(blue, green), bgHigh = _mm_unpackhi_epi8(blue, green);
  const __m128i raLow = _mm_unpacklo_epi8(red, alpha), raHigh = _mm_unpackhi_epi8(red, alpha);
  __m128i* out = reinterpret_cast<__m128i*>(pixels);
  const __m128i p0 = _mm_unpacklo_epi16(bgLow, raLow), p1 = _mm_unpackhi_epi16(bgLow, raLow);
  const __m128i p2 = _mm_unpacklo_epi16(bgHigh, raHigh), p3 = _mm_unpackhi_epi16(bgHigh, raHigh);
  if (Streamed) {
    _mm_stream_si128(out, p0);
    _mm_stream_si128(out + 1, p1);
    _mm_stream_si128(out + 2, p2);
    _mm_stream_si128(out + 3, p3);
  } else {
    _mm_storeu_si128(out, p0);
    _mm_storeu_si128(out + 1, p1);
    _mm_storeu_si128(out + 2, p2);
    _mm_storeu_si128(out + 3, p3);
  }
}

void JoinPlanes(const unsigned char* planes, unsigned long n, CImVector* pixels, unsigned long stride) {
  const unsigned char *a = planes, *r = planes + stride, *g = planes + 2 * stride, *b = planes + 3 * stride;
  unsigned long i = 0;
  if ((reinterpret_cast<uintptr_t>(pixels) & (kVector - 1)) == 0)
    for (; i + kVector <= n; i += kVector) JoinSixteen<true>(a + i, r + i, g + i, b + i, pixels + i);
  for (; i + kVector <= n; i += kVector) JoinSixteen<false>(a + i, r + i, g + i, b + i, pixels + i);
  for (; i < n; ++i)
    pixels[i].Word = ((unsigned long)a[i] << 24) | ((unsigned long)r[i] << 16) |
                     ((unsigned long)((g[i] + r[i]) & 0xFF) << 8) | ((b[i] + r[i]) & 0xFF);
}

// --- Coding one plane ---

bool StartsTriple(const unsigned char* s, unsigned long i) { return s[i] == s[i + 1] && s[i] == s[i + 2]; }

// Samples equal to s[p] from p on, at most limit (s[p + limit - 1] must exist).
unsigned long RunLength(const unsigned char* s, unsigned long p, unsigned long limit) {
  unsigned long count = 1;
  const __m128i sample = _mm_set1_epi8((char)s[p]);
  while (count + kVector <= limit) {
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p + count));
    const unsigned mask = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(next, sample));
    if (mask != 0xFFFF) return count + __builtin_ctz(~mask);
    count += kVector;
  }
  while (count < limit && s[p + count] == s[p]) ++count;
  return count;
}

// Samples from p on up to the first that begins three equal ones, at least 1 and at most limit
// (s[p + limit + 1] must exist).
unsigned long LiteralLength(const unsigned char* s, unsigned long p, unsigned long limit) {
  unsigned long count = 1;
  while (count + kVector <= limit) {
    const unsigned char* at = s + p + count;
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const __m128i z = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
    const unsigned mask = (unsigned)_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, y), _mm_cmpeq_epi8(x, z)));
    if (mask) return count + __builtin_ctz(mask);
    count += kVector;
  }
  while (count < limit && !StartsTriple(s, p + count)) ++count;
  return count;
}

// Codes the group that starts at s, m samples before the plane's end (at least min(m,
// kLookAhead) samples are there); answers the samples it took.
unsigned long CodeGroup(const unsigned char* s, unsigned long m, unsigned char*& at) {
  unsigned long count;
  if (m <= kTail) {
    count = m;
  } else if (StartsTriple(s, 0)) {
    count = RunLength(s, 0, m - 1 < kMaxRun ? m - 1 : kMaxRun);
    *at++ = (unsigned char)count;
    *at++ = s[0];
    return count;
  } else {
    count = LiteralLength(s, 0, m - 3 < kMaxLiteral ? m - 3 : kMaxLiteral);
  }
  *at++ = (unsigned char)(kLiteralMark + count);
  std::memcpy(at, s, count);
  at += count;
  return count;
}

// The most bytes one plane of n samples takes: literal groups of 125 and the final group.
unsigned long PlaneBound(unsigned long n) { return n + n / kMaxLiteral + 2; }

// Codes one plane whose samples arrive a strip at a time; it keeps the samples it cannot code
// yet (those within the look-ahead of the strip's end).
class CPlaneCoder {
 public:
  void Start(unsigned long samples, unsigned char* out) {
    n = samples;
    at = first = out;
    base = filled = next = 0;
  }
  void Append(const unsigned char* samples, unsigned long count) {
    const unsigned long keep = base + filled - next;
    std::memmove(window, window + (next - base), keep);
    base = next;
    std::memcpy(window + keep, samples, count);
    filled = keep + count;
    const unsigned long end = base + filled;
    while (next < n && (end == n || next + kLookAhead <= end)) next += CodeGroup(window + (next - base), n - next, at);
  }
  unsigned long Written() const { return (unsigned long)(at - first); }

 private:
  unsigned char window[kStrip + kLookAhead];
  unsigned long n, base, filled, next;
  unsigned char *first, *at;
};

// Walks one plane's groups without decoding them: the bytes they take, 0 when a group is
// damaged or the stream ends early.
unsigned long PlaneExtent(const unsigned char* stream, unsigned long length, unsigned long n) {
  unsigned long read = 0;
  for (unsigned long left = n; left > 0;) {
    if (read >= length) return 0;
    const unsigned char header = stream[read++];
    const unsigned long count = header & 0x7F;
    const unsigned long data = (header & kLiteralMark) ? count : 1;
    if (count == 0 || count > left || data > length - read) return 0;
    read += data;
    left -= count;
  }
  return read;
}

// Decodes one checked plane a strip at a time. Groups are copied sixteen bytes at a time and
// runs filled kFillAtOnce bytes at least; what that writes beyond a group is overwritten by what
// follows (the strip has room behind its last plane), and it reads beyond a group only where the
// stream goes on.
class CPlaneDecoder {
 public:
  CPlaneDecoder() : at(nullptr), end(nullptr), pending(0), literal(0), sample(0) {}
  CPlaneDecoder(const unsigned char* stream, const unsigned char* streamEnd)
      : at(stream), end(streamEnd), pending(0), literal(0), sample(0) {}
  // The decoder's state is kept in locals while it writes: stores through bytes could otherwise
  // change it, and it would be read back from memory after every one.
  void Take(unsigned char* out, unsigned long count) {
    const unsigned char* in = at;
    const unsigned char* const last = end;
    unsigned long left = pending;
    unsigned char isLiteral = literal, value = sample;
    while (count) {
      if (!left) {
        TakeShortGroups(in, last, out, count);
        if (!count) break;
        const unsigned char header = *in++;
        left = header & 0x7F;
        isLiteral = header & kLiteralMark;
        if (!isLiteral) value = *in++;
      }
      const unsigned long c = left < count ? left : count;
      if (isLiteral) {
        CopyLiteral(out, in, last, c);
        in += c;
      } else {
        Fill(out, value, c);
      }
      out += c;
      count -= c;
      left -= c;
    }
    at = in;
    pending = left;
    literal = isLiteral;
    sample = value;
  }

 private:
  // Whole groups of up to kVector samples while the strip and the stream leave room for kVector
  // bytes, without guessing whether each is a run or a literal: the bytes after the header and
  // the first of them spread are both at hand, and the header's mark picks one.
  static void TakeShortGroups(const unsigned char*& in, const unsigned char* last, unsigned char*& out,
                              unsigned long& count) {
    while (count >= kVector && (unsigned long)(last - in) > kVector) {
      const unsigned char header = in[0];
      const unsigned long c = header & 0x7F;
      if (c > kVector) return;
      const __m128i literal = _mm_set1_epi8((char)(0 - (header >> 7)));
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 1));
      const __m128i spread = _mm_set1_epi8((char)in[1]);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                       _mm_or_si128(_mm_and_si128(literal, bytes), _mm_andnot_si128(literal, spread)));
      in += (header & kLiteralMark) ? 1 + c : 2;
      out += c;
      count -= c;
    }
  }

  // Runs of up to kFillAtOnce samples take the same four stores, whatever their length, so that
  // the lengths do not have to be guessed.
  static void Fill(unsigned char* out, unsigned char value, unsigned long c) {
    const __m128i fill = _mm_set1_epi8((char)value);
    __m128i* to = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(to, fill);
    _mm_storeu_si128(to + 1, fill);
    _mm_storeu_si128(to + 2, fill);
    _mm_storeu_si128(to + 3, fill);
    for (unsigned long i = kFillAtOnce; i < c; i += kVector)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), fill);
  }

  static void CopyLiteral(unsigned char* out, const unsigned char* in, const unsigned char* last, unsigned long c) {
    const unsigned long rounded = (c + kVector - 1) & ~(kVector - 1);
    if ((unsigned long)(last - in) < rounded) {
      std::memcpy(out, in, c);
      return;
    }
    for (unsigned long i = 0; i < c; i += kVector)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
  }

  const unsigned char* at;
  const unsigned char* end;
  unsigned long pending;
  unsigned char literal, sample;
};

// The whole grid, with its bytes per row checked: 2 when rows are not 4 x width bytes.
long CheckRows(CImage* image) {
  return image->BytesPerUnit() * image->UnitsPerRow() == image->BytesPerRow() ? kErrNone : kErrInvalidFormat;
}

}  // namespace

unsigned long CImage::ARLEMaxBytes(unsigned long long samples) {
  const unsigned long long bytes = ((samples * 65ull) >> 4) + 16ull;
  if (samples > 0xFFFFFFFFull || bytes > 0xFFFFFFFFull) return 0;
  return (unsigned long)bytes;
}

long CImage::ARLECompress(CImage* image, unsigned char* buffer, unsigned long& size) {
  if (!image) return kErrInvalidParameter;
  const CiRect whole = image->TotalArea();
  CImNavigator navigator(image, &whole);
  if (!navigator.IsValid()) return kErrOutOfMemory;
  size = 0;
  long status = CheckRows(image);
  if (status) return status;
  const unsigned long long n = (unsigned long long)image->UnitsPerRow() * image->TotalRows();
  if (n == 0) return kErrNone;
  if (!buffer || ARLEMaxBytes(n) == 0) return kErrInvalidSize;
  // Each plane is coded into its own part of the buffer (4 plane bounds fit in ARLEMaxBytes);
  // the parts are closed up at the end.
  CPlaneCoder* coders = new (std::nothrow) CPlaneCoder[4];
  unsigned char* strip = new (std::nothrow) unsigned char[4 * kStrip];
  if (!coders || !strip) {
    delete[] coders;
    delete[] strip;
    return kErrOutOfMemory;
  }
  const unsigned long samples = (unsigned long)n, part = PlaneBound(samples);
  for (unsigned p = 0; p < 4; ++p) coders[p].Start(samples, buffer + p * (size_t)part);
  const CImVector* pixels = navigator.Pixels();
  for (unsigned long i = 0; i < samples; i += kStrip) {
    const unsigned long count = samples - i < kStrip ? samples - i : kStrip;
    SplitPlanes(pixels + i, count, strip, kStrip);
    for (unsigned p = 0; p < 4; ++p) coders[p].Append(strip + p * kStrip, count);
  }
  unsigned long written = coders[0].Written();
  for (unsigned p = 1; p < 4; ++p) {
    std::memmove(buffer + written, buffer + p * (size_t)part, coders[p].Written());
    written += coders[p].Written();
  }
  delete[] coders;
  delete[] strip;
  size = written;
  return kErrNone;
}

long CImage::ARLEExpand(CImage* image, const unsigned char* stream, unsigned long length) {
  if (!image) return kErrInvalidParameter;
  long status = CheckRows(image);
  if (status) return status;
  const CiRect whole = image->TotalArea();
  CImNavigator navigator(image, &whole);
  if (!navigator.IsValid()) return kErrOutOfMemory;
  const unsigned long n = navigator.Width() * navigator.Rows();
  if (n == 0) return kErrNone;
  if (!stream) return kErrInvalidFormat;
  // The whole stream is checked before a pixel changes, so a damaged one leaves the image as it
  // was.
  CPlaneDecoder decoders[4];
  unsigned long read = 0;
  for (unsigned p = 0; p < 4; ++p) {
    const unsigned long extent = PlaneExtent(stream + read, length - read, n);
    if (extent == 0) return kErrInvalidFormat;
    decoders[p] = CPlaneDecoder(stream + read, stream + length);
    read += extent;
  }
  unsigned char* strip = new (std::nothrow) unsigned char[4 * kStrip + kMaxRun + kFillAtOnce];
  if (!strip) return kErrOutOfMemory;
  CImVector* pixels = navigator.Pixels();
  for (unsigned long i = 0; i < n; i += kStrip) {
    const unsigned long count = n - i < kStrip ? n - i : kStrip;
    for (unsigned p = 0; p < 4; ++p) decoders[p].Take(strip + p * kStrip, count);
    JoinPlanes(strip, count, pixels + i, kStrip);
  }
  _mm_sfence();  // the streamed pixels are in memory before anyone reads them
  delete[] strip;
  return kErrNone;
}

void CImage::ARLERestore_(CImNavigator& navigator) {
  for (unsigned long r = 0; r < navigator.Rows(); ++r) {
    CImVector* row = navigator.Row(r);
    for (unsigned long x = 0; x < navigator.Width(); ++x) {
      const unsigned long w = row[x].Word;
      const unsigned long red = (w >> 16) & 0xFF;
      const unsigned long green = ((w >> 8) + red) & 0xFF;
      const unsigned long blue = (w + red) & 0xFF;
      row[x].Word = (w & 0xFFFF0000ul) | (green << 8) | blue;
    }
  }
}
