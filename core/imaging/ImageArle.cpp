// ARLE, the run-length form of image pixels in resource files.
// Blue and green are first taken relative to red (mod 256); the stream is then four byte planes
// (alpha, red, green, blue), each n = width x rows samples in row order, coded as groups:
//   0x01..0x7F  a run: count copies of the one sample that follows;
//   0x81..0xFF  a literal group: count - 0x80 samples follow as they are;
//   0x00, 0x80  never written; damaged data.
// The coder writes runs of 3 to 126 and literal groups of 1 to 125 samples and ends every plane
// with a literal group of 1 to 4 samples (a run never takes a plane's last sample).
#include <cstring>
#include <new>

#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {

const unsigned long kMaxRun = 126;
const unsigned long kMaxLiteral = 125;
const unsigned long kTail = 4;  // the last samples of a plane always form one literal group
const unsigned char kLiteralMark = 0x80;

// Byte offset of each plane's sample inside a pixel in memory (B, G, R, A), in stream order.
const unsigned kPlaneByte[4] = {3, 2, 1, 0};

// The samples of one plane with blue and green relative to red.
void ExtractPlane(const CImVector* pixels, unsigned long n, unsigned plane, unsigned char* out) {
  for (unsigned long i = 0; i < n; ++i) {
    const unsigned long w = pixels[i].Word;
    const unsigned long red = (w >> 16) & 0xFF;
    switch (plane) {
      case 0: out[i] = (unsigned char)(w >> 24); break;
      case 1: out[i] = (unsigned char)red; break;
      case 2: out[i] = (unsigned char)(((w >> 8) - red) & 0xFF); break;
      default: out[i] = (unsigned char)((w - red) & 0xFF); break;
    }
  }
}

bool StartsTriple(const unsigned char* s, unsigned long i) { return s[i] == s[i + 1] && s[i] == s[i + 2]; }

// Codes one plane of n samples; answers the bytes written.
unsigned long CompressPlane(const unsigned char* s, unsigned long n, unsigned char* out) {
  unsigned char* at = out;
  unsigned long p = 0;
  while (p < n) {
    const unsigned long m = n - p;
    if (m <= kTail) {
      *at++ = (unsigned char)(kLiteralMark + m);
      std::memcpy(at, s + p, m);
      at += m;
      break;
    }
    if (StartsTriple(s, p)) {
      const unsigned long limit = m - 1 < kMaxRun ? m - 1 : kMaxRun;
      unsigned long count = 3;
      while (count < limit && s[p + count] == s[p]) ++count;
      *at++ = (unsigned char)count;
      *at++ = s[p];
      p += count;
      continue;
    }
    const unsigned long limit = m - 3 < kMaxLiteral ? m - 3 : kMaxLiteral;
    unsigned long count = 1;
    while (count < limit && !StartsTriple(s, p + count)) ++count;
    *at++ = (unsigned char)(kLiteralMark + count);
    std::memcpy(at, s + p, count);
    at += count;
    p += count;
  }
  return (unsigned long)(at - out);
}

// Decodes one plane into every fourth byte from target; answers the stream bytes used, 0 when
// the stream is damaged or ends early.
unsigned long ExpandPlane(const unsigned char* stream, unsigned long length, unsigned long n, unsigned char* target) {
  unsigned long read = 0;
  unsigned long left = n;
  while (left > 0) {
    if (read >= length) return 0;
    const unsigned char header = stream[read++];
    const bool literal = (header & kLiteralMark) != 0;
    const unsigned long count = header & 0x7F;
    if (count == 0 || count > left) return 0;
    if (literal) {
      if (count > length - read) return 0;
      for (unsigned long i = 0; i < count; ++i) target[4 * i] = stream[read + i];
      read += count;
    } else {
      if (read >= length) return 0;
      const unsigned char sample = stream[read++];
      for (unsigned long i = 0; i < count; ++i) target[4 * i] = sample;
    }
    target += 4 * count;
    left -= count;
  }
  return read;
}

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
  unsigned char* plane = new (std::nothrow) unsigned char[(size_t)n];
  if (!plane) return kErrOutOfMemory;
  unsigned long written = 0;
  for (unsigned p = 0; p < 4; ++p) {
    ExtractPlane(navigator.Pixels(), (unsigned long)n, p, plane);
    written += CompressPlane(plane, (unsigned long)n, buffer + written);
  }
  delete[] plane;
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
  unsigned char* bytes = reinterpret_cast<unsigned char*>(navigator.Pixels());
  unsigned long read = 0;
  for (unsigned p = 0; p < 4; ++p) {
    const unsigned long used = ExpandPlane(stream + read, length - read, n, bytes + kPlaneByte[p]);
    if (used == 0) return kErrInvalidFormat;
    read += used;
  }
  ARLERestore_(navigator);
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
