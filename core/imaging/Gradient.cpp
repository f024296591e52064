/*
 * Holds a gradient as 16-bit ARGB samples in a spool table, indexed 0 through kLast. Every edit,
 * test and conversion works on those samples through WithSamples. In the resource environment the
 * samples are stored in a compact segment form: Compress builds it for writing, and ExpandSamples
 * decodes it when reading. rangeStart and rangeEnd limit where colour and alpha stops fall and
 * where copies write. The samples are also turned into 32-bit lookup tables with error diffusion,
 * and into image strips that repeat one computed row.
 */
#include "core/imaging/Gradient.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/imaging/Image.h"
#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"

const char kCSpGradientResType[] = "SpGradient";

namespace {

const unsigned long kLast = CSpGradient::kLastSample;

// Saturates a wide intermediate into the 16-bit channel range, so a ramp that overshoots stops at
// 0 or 65535 instead of wrapping.
long Clamp16(long long v) { return v < 0 ? 0 : (v > 65535 ? 65535 : (long)v); }

// The high byte of a 16-bit channel, and its widening back to 16 bits.
unsigned long High(unsigned long v16) { return v16 >> 8; }
// Multiplying by 257 maps 0..255 onto the full 0..65535 range: 255 becomes 65535 and 0x80 becomes
// 0x8080.
unsigned long Widen(unsigned long v8) { return v8 * 257; }

// Channel c (0 alpha, 1 red, 2 green, 3 blue) of a sample, and its setter.
unsigned long Channel(const CImVector64& s, int c) {
  // Any index other than 0, 1 or 2 reads blue.
  switch (c) {
    case 0: return s.A_();
    case 1: return s.R_();
    case 2: return s.G_();
    default: return s.B_();
  }
}
void SetChannel(CImVector64& s, int c, unsigned long v) {
  switch (c) {
    case 0: s.SetA(v); break;
    case 1: s.SetR(v); break;
    case 2: s.SetG(v); break;
    default: s.SetB(v); break;
  }
}

// --- the resource form ---

// Linear segments of one or more channels: a segment grows while every sample stays within 512
// of some straight line from the segment's start value; runs are at most 256 samples long.
class CSegmentWriter {
 public:
  // count may be at most 3, because SegmentEnd keeps its slope bounds in arrays of three.
  CSegmentWriter(const CImVector64* samples, const int* channels, int count)
      : samples(samples), channels(channels), count(count) {}

  // The sample that ends the segment starting at s.
  unsigned long SegmentEnd(unsigned long s) const {
    // For each channel, lo and hi bound the slopes of lines from the start value that stay within
    // 512 of every sample seen so far. Example: start 0, then 1000 at k = 1 gives [488, 1512], and
    // 1000 at k = 2 narrows this to [488, 756]. Then 3000 at k = 3 needs at least 829, so the
    // interval is empty and the segment ends at s + 2.
    double lo[3], hi[3];
    for (int c = 0; c < count; ++c) {
      lo[c] = -65536000.0;
      hi[c] = 65536000.0;
    }
    for (unsigned long k = 1;; ++k) {
      unsigned long i = s + k;
      // A segment that is still open at the last sample ends there.
      if (i > kLast) return kLast;
      bool empty = false;
      for (int c = 0; c < count; ++c) {
        double v = (double)Channel(samples[i], channels[c]);
        double c0 = (double)Channel(samples[s], channels[c]);
        hi[c] = std::min(hi[c], (v + 512.0 - c0) / (double)k);
        lo[c] = std::max(lo[c], (v - 512.0 - c0) / (double)k);
        if (lo[c] > hi[c]) empty = true;
      }
      // Sample 512 that leaves no line ends the segment before it like any other sample, so
      // the samples before it keep their values.
      if (empty) return i - 1;
    }
  }

 private:
  const CImVector64* samples;
  const int* channels;
  int count;
};

// Each segment is a run byte followed by one byte per channel: the high byte of that channel at
// the segment's end sample, stored as 255 minus it when inverted. The reader rebuilds the samples
// between segment ends by linear interpolation. At k = 1 the slope interval can never be empty, so
// every segment covers at least one sample and the loop always advances.
unsigned long WriteSegments(const CImVector64* samples, const int* channels, int count, bool inverted,
                            unsigned char* out) {
  unsigned long n = 0;
  CSegmentWriter writer(samples, channels, count);
  for (unsigned long s = 0; s < kLast;) {
    unsigned long e = writer.SegmentEnd(s);
    unsigned char run;
    // A run byte cannot hold 256, so a longer segment is cut at 256 samples and written as 0,
    // which the reader reads back as 256. Example: e - s = 300 writes run 0, and the next segment
    // starts at s + 256.
    if (e - s > 256) {
      e = s + 256;
      run = 0;
    } else {
      run = (unsigned char)(e - s);
    }
    out[n++] = run;
    for (int c = 0; c < count; ++c) {
      unsigned long v = High(Channel(samples[e], channels[c]));
      out[n++] = (unsigned char)(inverted ? 255 - v : v);
    }
    s = e;
  }
  return n;
}

// Reads segments of count channels (8-bit values widened, alpha inverted) into the samples; the
// form's bytes are outside input, so every read is bounded by what remains. 0 when short.
class CSegmentReader {
 public:
  CSegmentReader(const unsigned char* bytes, unsigned long size) : bytes(bytes), size(size), at(0) {}

  // Fails without advancing once the bytes are used up, so a short form is reported rather than
  // read past.
  bool Take(unsigned char& value) {
    if (at >= size) return false;
    value = bytes[at++];
    return true;
  }

  // The first count bytes give the channels of sample 0. Segments then follow until sample kLast
  // is reached.
  bool ReadSegments(CImVector64* samples, const int* channels, int count, bool inverted) {
    long long start[3];
    for (int c = 0; c < count; ++c) {
      unsigned char b;
      if (!Take(b)) return false;
      start[c] = Widen(b);
      SetChannel(samples[0], channels[c], inverted ? 65535 - (unsigned long)start[c] : (unsigned long)start[c]);
    }
    for (unsigned long i = 0; i < kLast;) {
      unsigned char runByte;
      if (!Take(runByte)) return false;
      unsigned long n = runByte ? runByte : 256;
      // A run that would go past the last sample is shortened, so damaged run bytes cannot write
      // outside the samples.
      if (n > kLast - i) n = kLast - i;
      long long end[3];
      for (int c = 0; c < count; ++c) {
        unsigned char b;
        if (!Take(b)) return false;
        end[c] = Widen(b);
      }
      // f is j / n in 16-bit fixed point. Example: n = 4 gives step 4194304, and j = 1 gives f =
      // 16384. A ramp from 0 to 65535 therefore puts (65535 * 16384) >> 16 = 16383 there.
      long long step = 0x1000000 / (long long)n;
      for (unsigned long j = 1; j <= n; ++j) {
        long long f = ((long long)j * step) / 256;
        for (int c = 0; c < count; ++c) {
          // The run's last sample takes the end value exactly, so truncation in the fraction never
          // builds up across segments.
          long long v = j == n ? end[c] : start[c] + (((end[c] - start[c]) * f) >> 16);
          SetChannel(samples[i + j], channels[c], inverted ? 65535 - (unsigned long)v : (unsigned long)v);
        }
      }
      // Each segment starts where the previous one ended, as the writer assumed.
      for (int c = 0; c < count; ++c) start[c] = end[c];
      i += n;
    }
    return true;
  }

 private:
  const unsigned char* bytes;
  unsigned long size;
  unsigned long at;
};

// The indices follow Channel: 0 is alpha, 1 to 3 are red, green and blue.
const int kColourChannels[3] = {1, 2, 3};
const int kAlphaChannel[1] = {0};

}  // namespace

// --- records ---

CGradParms::CGradParms(unsigned char restore, const CResRef& reference, const CSmRef& smReference,
                       CSmStorageProc storageP, CCFProcedure sscfProc, long priority)
    : CSuParms(restore, reference, smReference, storageP ? storageP : CSpGradient::StorageP, sscfProc, priority) {}

// --- construction, range ---

CSpGradient::CSpGradient(const CGradCreation& creation) : CSpoolTableT<CImVector64>(creation), rangeStart(0), rangeEnd(kLast) {}

// A new gradient's range covers every sample.
CSpGradient::CSpGradient(const CGradCreation& creation, const CGradParms& parms)
    : CSpoolTableT<CImVector64>(creation, parms), rangeStart(0), rangeEnd(kLast) {}

// A range of a single sample (start equal to end) is accepted.
unsigned char CSpGradient::SetRange(unsigned long start, unsigned long end) {
  if (start > end || end > kLast) return 0;
  rangeStart = start;
  rangeEnd = end;
  return 1;
}

// A start below 3 snaps to 0, and an end above 509 snaps to the last sample.
void CSpGradient::SnappedRange(unsigned long& start, unsigned long& end) const {
  start = rangeStart < 3 ? 0 : rangeStart;
  end = rangeEnd > 509 ? kLast : rangeEnd;
}

unsigned char CSpGradient::InResourceEnv() const {
  CSpoolSys* system = SystemPhy();
  return system && system->Identify() == CSpoolSys::kSysResourceEnv;
}

// --- storage ---

bool CSpGradient::StorageP(CSpoolMem* block, EStorageMsg message, unsigned long* argument) {
  // A null block gives false for the three gradient messages. Every other message goes to the base
  // storage procedure.
  CSpGradient* gradient = static_cast<CSpGradient*>(block);
  switch (message) {
    case kSmRead: return gradient && gradient->SpRead();
    case kSmWrite: return gradient && gradient->SpWrite();
    case kSmRestore: return gradient && gradient->SpRestore();
    default: return CSpoolMem::StorageP(block, message, argument);
  }
}

// An empty data entry is a gradient never written (a new resource, or one never changed): the
// samples stay as they are.
unsigned char CSpGradient::SpRead() {
  CCmFile* file = SpoolF();
  unsigned long entry = SpoolFRef().DataR();
  unsigned long stored = file->EntrySize(entry);
  if (stored == 0) return 1;
  // Outside the resource environment the data entry is read by the base storage procedure, not
  // decoded here.
  if (!InResourceEnv()) return CSpoolMem::StorageP(this, kSmRead, nullptr);
  CMemBlock form(stored, CMemPool::Data());
  if (!form.IsValid()) {
    SetSmResult(kErrOutOfMemory);
    return 0;
  }
  // A nonzero status from ReadEntry becomes the storage result and fails the read.
  long status = file->ReadEntry(entry, form.Get());
  if (status) {
    SetSmResult(status);
    return 0;
  }
  // The table is held by the read that sent this message; its memory is ours to fill.
  if (!ExpandSamples(reinterpret_cast<CImVector64*>(Get()), reinterpret_cast<const unsigned char*>(form.Get()), stored)) {
    SetSmResult(kErrDamagedData);
    return 0;
  }
  return 1;
}

// The entry is allocated to the compressed size before it is written. The form is deleted on every
// path, and the status, including 0, is kept as the result.
unsigned char CSpGradient::SpWrite() {
  if (!InResourceEnv()) return CSpoolMem::StorageP(this, kSmWrite, nullptr);
  CMemBlock* form = Compress();
  if (!form) {
    SetSmResult(kErrOutOfMemory);
    return 0;
  }
  CCmFile* file = SpoolF();
  unsigned long entry = SpoolFRef().DataR();
  long status = file->AllocateEntry(entry, form->Size());
  if (status == 0) status = file->WriteEntry(entry, form->Get());
  delete form;
  SetSmResult(status);
  return status == 0;
}

// The persistent entry must be exactly the header size that the base procedure reports. Otherwise
// the restore fails with kErrInvalidFormat. After that the table is resized to kSamples samples.
unsigned char CSpGradient::SpRestore() {
  unsigned long headerSize = 0;
  CSpoolMem::StorageP(this, kSmHeaderSize, &headerSize);
  if (SpoolF()->EntrySize(SpoolFRef().PersR()) != headerSize) {
    SetSmResult(kErrInvalidFormat);
    return 0;
  }
  return Resize(CGradCreation::kBytesPerSample, CGradCreation::kSamples, 0, 1);
}

// The form holds red, green and blue of sample 0, then the colour segments, then 255 minus the
// alpha of sample 0, then the alpha segments. It is first built in a kMaxCompressedBytes block and
// then shrunk to the bytes used.
CMemBlock* CSpGradient::Compress() {
  CMemBlock* form = new CMemBlock(kMaxCompressedBytes, CMemPool::Data());
  if (!form || !form->IsValid()) {
    delete form;
    return nullptr;
  }
  unsigned long used = 0;
  unsigned char ok = WithSamples(0, [&](CImVector64* s) -> unsigned char {
    unsigned char* out = reinterpret_cast<unsigned char*>(form->Get());
    out[used++] = (unsigned char)High(s[0].R_());
    out[used++] = (unsigned char)High(s[0].G_());
    out[used++] = (unsigned char)High(s[0].B_());
    used += WriteSegments(s, kColourChannels, 3, false, out + used);
    out[used++] = (unsigned char)(255 - High(s[0].A_()));
    used += WriteSegments(s, kAlphaChannel, 1, true, out + used);
    return 1;
  });
  if (!ok || !form->Resize(used, 1)) {
    delete form;
    return nullptr;
  }
  return form;
}

unsigned char CSpGradient::Expand(CMemBlock* block) {
  // A missing, invalid or empty block leaves the gradient as the default opaque grey ramp.
  if (!block || !block->IsValid() || block->Size() == 0) return Linearize();
  return WithSamples(1, [&](CImVector64* s) -> unsigned char {
    return ExpandSamples(s, reinterpret_cast<const unsigned char*>(block->Get()), block->Size());
  });
}

// The form is decoded into a copy first, so a damaged form leaves the samples as they were.
unsigned char CSpGradient::ExpandSamples(CImVector64* samples, const unsigned char* bytes, unsigned long count) {
  CImVector64 decoded[CGradCreation::kSamples];
  CSegmentReader reader(bytes, count);
  if (!reader.ReadSegments(decoded, kColourChannels, 3, false)) return 0;
  // Both passes fill the same copy: the colour pass sets red, green and blue, and the alpha pass
  // sets alpha.
  if (!reader.ReadSegments(decoded, kAlphaChannel, 1, true)) return 0;
  std::memcpy(samples, decoded, sizeof decoded);
  return 1;
}

// --- predicates and whole-gradient settings ---

unsigned char CSpGradient::IsGrayscale() {
  // Only when every sample has equal red, green and blue and full alpha. The scan stops at the
  // first sample that fails. Samples that cannot be reached also give 0.
  unsigned char gray = 1;
  if (!WithSamples(0, [&](CImVector64* s) -> unsigned char {
        for (unsigned long i = 0; i <= kLast && gray; ++i)
          gray = s[i].R_() == s[i].G_() && s[i].G_() == s[i].B_() && s[i].A_() == 65535;
        return 1;
      }))
    return 0;
  return gray;
}

unsigned char CSpGradient::HasTransparency() {
  unsigned char transparent = 0;
  if (!WithSamples(0, [&](CImVector64* s) -> unsigned char {
        // Alpha below 0xFF00 means the high byte is under 255, so a sample that only differs in
        // the low byte still counts as opaque.
        for (unsigned long i = 0; i <= kLast && !transparent; ++i) transparent = s[i].A_() < 0xFF00;
        return 1;
      }))
    return 0;
  return transparent;
}

unsigned char CSpGradient::Linearize() {
  return WithSamples(1, [](CImVector64* s) -> unsigned char {
    // Opaque grey that rises by 127 for each sample.
    for (unsigned long i = 0; i <= kLast; ++i) s[i].Set(65535, 127 * i, 127 * i, 127 * i);
    return 1;
  });
}

unsigned char CSpGradient::LinearizeAlpha() {
  return WithSamples(1, [](CImVector64* s) -> unsigned char {
    for (unsigned long i = 0; i <= kLast; ++i) s[i].SetA(127 * i);
    return 1;
  });
}

unsigned char CSpGradient::Clip() {
  return WithSamples(1, [](CImVector64* s) -> unsigned char {
    // Only the first 32 samples fade. Sample 0 becomes transparent, and sample 16 at alpha 65535
    // becomes 32767.
    for (unsigned long i = 0; i < 32; ++i) s[i].SetA(s[i].A_() * i / 32);
    return 1;
  });
}

unsigned char CSpGradient::CvtToCMYK() {
  return WithSamples(1, [](CImVector64* s) -> unsigned char {
    for (unsigned long i = 0; i <= kLast; ++i) s[i].CvtToCMYK();
    return 1;
  });
}

unsigned char CSpGradient::Colorize(const CImVector& colour) {
  const unsigned long r = colour.R_(), g = colour.G_(), b = colour.B_();
  return WithSamples(1, [&](CImVector64* s) -> unsigned char {
    s[0].Set(0, 0, 0, 0);
    // Samples 1 to 256 rise from black to 255 times the 8-bit colour. The rest rise by 255 -
    // channel per sample toward white. Example: with red 128, sample 256 holds 32640, sample 257
    // holds 32895, and each later sample adds 127.
    for (unsigned long i = 1; i <= 256; ++i) s[i].Set(65535, (i - 1) * r, (i - 1) * g, (i - 1) * b);
    for (unsigned long i = 257; i <= kLast; ++i) {
      unsigned long k = i - 256;
      s[i].Set(65535, 256 * r + k * (255 - r), 256 * g + k * (255 - g), 256 * b + k * (255 - b));
    }
    return 1;
  });
}

// --- stops ---

namespace {

// Sets channel c of samples from..to (inclusive of neither end beyond count) as a ramp from the
// start value with the integer slope toward target over span steps.
void Ramp(CImVector64* s, unsigned long from, unsigned long steps, int c, long target) {
  // The slope is cut toward zero, so the ramp can end short of its target. Example: 0 to 1000 over
  // 3 steps gives 0, 333, 666, 999. Callers only call it with steps above zero.
  long start = (long)Channel(s[from], c);
  long d = (target - start) / (long)steps;
  for (unsigned long k = 0; k <= steps; ++k) SetChannel(s[from + k], c, (unsigned long)Clamp16(start + (long)k * d));
}

// A stop on the channels listed: ramps from the range's start to the stop's target and from the
// stop on to the range's end, which keeps its value.
void ApplyStop(CImVector64* s, unsigned long start, unsigned long end, unsigned long position, const int* channels,
               const long* targets, int count) {
  long p = (long)position;
  // A stop within 5 samples of a range end snaps to that end. Example: in range 0 to 100, position
  // 3 becomes 0 and 97 becomes 100.
  if (p < (long)start + 5) p = (long)start;
  if (p > (long)end - 5) p = (long)end;
  unsigned long stop = (unsigned long)p;
  for (int i = 0; i < count; ++i) {
    int c = channels[i];
    if (stop > start) {
      Ramp(s, start, stop - start, c, targets[i]);
    } else {
      SetChannel(s[start], c, (unsigned long)targets[i]);
    }
    if (stop < end) {
      // From the stop's new value toward the end's current value; the end itself is kept.
      unsigned long endValue = Channel(s[end], c);
      Ramp(s, stop, end - stop, c, (long)endValue);
      // The ramp's cut slope may miss the end value, so the end is set back to it afterwards.
      SetChannel(s[end], c, endValue);
    } else {
      // A stop at the range's end gives the end the target itself.
      SetChannel(s[end], c, (unsigned long)targets[i]);
    }
  }
}

}  // namespace

unsigned char CSpGradient::ApplyColor(const CImVector& colour, unsigned long position, unsigned char keepAlpha) {
  // Alpha comes last, so that keepAlpha can leave it out by passing only the first three channels.
  const int channels[4] = {1, 2, 3, 0};
  // The 8-bit values are scaled by 256, not 257, so 255 becomes 65280.
  const long targets[4] = {(long)colour.R_() * 256, (long)colour.G_() * 256, (long)colour.B_() * 256,
                           (long)colour.A_() * 256};
  return WithSamples(1, [&](CImVector64* s) -> unsigned char {
    ApplyStop(s, rangeStart, rangeEnd, position, channels, targets, keepAlpha ? 3 : 4);
    return 1;
  });
}

unsigned char CSpGradient::ApplyAlpha(unsigned long alpha, unsigned long position) {
  const int channels[1] = {0};
  // Only the low byte of alpha counts.
  const long targets[1] = {(long)(alpha & 0xFF) * 256};
  return WithSamples(1, [&](CImVector64* s) -> unsigned char {
    ApplyStop(s, rangeStart, rangeEnd, position, channels, targets, 1);
    return 1;
  });
}

// --- copies ---

unsigned char CSpGradient::CopyScaled(CSpGradient* source, unsigned char fadeEnds, unsigned long channels) {
  // If either range is empty, nothing is copied and the call still succeeds.
  if (!source || rangeStart >= rangeEnd || source->rangeStart >= source->rangeEnd) return 1;
  CStScannerT<CImVector64> from(source, nullptr, 0);
  if (!from.IsValid()) return 0;
  const CImVector64* src = from.GetT();
  const unsigned long srcStart = source->rangeStart, srcSpan = source->rangeEnd - source->rangeStart;
  return WithSamples(1, [&](CImVector64* s) -> unsigned char {
    for (unsigned long i = rangeStart; i <= rangeEnd; ++i) {
      double t = (double)(i - rangeStart) / (double)(rangeEnd - rangeStart);
      // pos is a 16.16 position within the source range. Example: srcSpan 10 and t = 0.5 give
      // 327675, which is sample srcStart + 4 with fraction 65531, almost srcStart + 5.
      unsigned long pos = (unsigned long)(t * (double)srcSpan * 65535.0);
      unsigned long at = srcStart + (pos >> 16), next = std::min(at + 1, (unsigned long)kLast);
      long long frac = pos & 0xFFFF;
      long long w = 65536;
      // Within the first and last tenth of the range, the copied value is only blended in.
      // Example: t = 0.05 gives weight 32767, about halfway between the old value and the copy.
      if (fadeEnds && t < 0.1) w = (long long)(655350.0 * t);
      if (fadeEnds && t > 0.9) w = (long long)(655350.0 * (1.0 - t));
      for (int c = 0; c < 4; ++c) {
        // Bit c of channels selects channel c: bit 0 is alpha, bits 1 to 3 are red, green and
        // blue.
        if (!(channels & (1ul << c))) continue;
        long long x = Channel(src[at], c), y = Channel(src[next], c);
        long long value = x + (((y - x) * frac) >> 16);
        long long d = Channel(s[i], c);
        SetChannel(s[i], c, (unsigned long)(w == 65536 ? value : d + (((value - d) * w) >> 16)));
      }
    }
    return 1;
  });
}

unsigned char CSpGradient::CopyChannels(CSpGradient* source, unsigned long channels) {
  if (!source) return 1;
  // Only samples inside both ranges are copied, each to the same index.
  unsigned long lo = std::max(rangeStart, source->rangeStart), hi = std::min(rangeEnd, source->rangeEnd);
  if (lo > hi) return 1;
  CStScannerT<CImVector64> from(source, nullptr, 0);
  if (!from.IsValid()) return 0;
  const CImVector64* src = from.GetT();
  return WithSamples(1, [&](CImVector64* s) -> unsigned char {
    for (unsigned long i = lo; i <= hi; ++i)
      for (int c = 0; c < 4; ++c)
        if (channels & (1ul << c)) SetChannel(s[i], c, Channel(src[i], c));
    return 1;
  });
}

long CSpGradient::Flip() {
  unsigned char held = WithSamples(1, [](CImVector64* s) -> unsigned char {
    for (unsigned long i = 0; i <= kLast; ++i) {
      // Both packed words of each sample go through CorvixByteFlip_.
      s[i].AR = CorvixByteFlip_(s[i].AR);
      s[i].GB = CorvixByteFlip_(s[i].GB);
    }
    return 1;
  });
  // The result is an error code here, not a flag.
  return held ? kErrNone : kErrOutOfMemory;
}

// --- lookup tables ---

unsigned char CSpGradient::CvtTo256x32(CImVector* table) {
  return WithSamples(0, [&](CImVector64* s) -> unsigned char {
    // Every second sample is taken: samples 0, 2, up to 510.
    for (unsigned long k = 0; k < 256; ++k) table[k] = (CImVector)s[2 * k];
    return 1;
  });
}

namespace {

// One-dimensional error diffusion over the intervals of the gradient: steps entries per interval.
struct SDiffusion {
  // The table gets this many entries for each pair of neighbouring samples.
  unsigned long steps;
  unsigned long shrink;     // colour v becomes v - v / shrink
  long carryMask;           // colour carry
  long clamp;               // colour maximum
  unsigned long resultMask;
};

// Each channel is interpolated between neighbouring samples. The low bits that would be lost when
// its high byte is packed (the bits in carryMask for colour, the low 8 bits for alpha) are carried
// into the next entry. Example: 400 packs as 1 and carries 144. If the next value is 500, it
// becomes 644, which packs as 2 and carries 132.
void Diffuse(const CImVector64* s, CImVector* table, const SDiffusion& d) {
  long carry[4] = {0, 0, 0, 0};
  unsigned long n = 0;
  for (unsigned long i = 0; i < kLast; ++i) {
    long start[4], next[4];
    for (int c = 0; c < 4; ++c) {
      long a = (long)Channel(s[i], c), b = (long)Channel(s[i + 1], c);
      if (c) {
        a -= a / (long)d.shrink;
        b -= b / (long)d.shrink;
      }
      start[c] = a;
      next[c] = b;
    }
    for (unsigned long j = 0; j < d.steps; ++j) {
      long v[4];
      for (int c = 0; c < 4; ++c) {
        long value = ((long)d.steps * start[c] + (long)j * (next[c] - start[c])) / (long)d.steps + carry[c];
        carry[c] = value & (c ? d.carryMask : 255);
        long limit = c ? d.clamp : 65535;
        v[c] = value > limit ? limit : value;
      }
      // The four high bytes are packed as alpha, red, green, blue from the top byte down.
      unsigned long word = ((unsigned long)(v[0] >> 8) << 24) | (((unsigned long)v[1] & 0xFF00) << 8) |
                           ((unsigned long)v[2] & 0xFF00) | ((unsigned long)v[3] >> 8);
      table[n++] = CImVector(word & d.resultMask);
    }
  }
}

}  // namespace

unsigned char CSpGradient::CvtTo4096x32(CImVector* table, unsigned long) {
  return WithSamples(0, [&](CImVector64* s) -> unsigned char {
    // Eight entries for each pair of samples. The second argument is not used.
    Diffuse(s, table, SDiffusion{8, 256, 255, 0xFF00, 0xFFFFFFFF});
    return 1;
  });
}

unsigned char CSpGradient::CvtTo65536x32(CImVector* table, unsigned long bits) {
  // The shrink makes full white land exactly on the clamp: 65535 - 65535/256 = 65280 (0xFF00),
  // 65535 - 65535/32 = 63488 (0xF800), and 65535 - 65535/16 = 61440 (0xF000). The 16 and other
  // settings then keep only the top 5 or 4 bits of each colour byte.
  SDiffusion d = bits == 32 ? SDiffusion{128, 256, 255, 0xFF00, 0xFFFFFFFF}
                 : bits == 16 ? SDiffusion{128, 32, 2047, 0xF800, 0xFFF8F8F8}
                              : SDiffusion{128, 16, 4095, 0xF000, 0xFFF0F0F0};
  return WithSamples(0, [&](CImVector64* s) -> unsigned char {
    Diffuse(s, table, d);
    return 1;
  });
}

// --- images ---

namespace {

// Colour of a sample as a pixel: the high bytes of its channels.
CImVector SampleColour(const CImVector64& s) { return (CImVector)s; }

}  // namespace

unsigned char CSpGradient::ComputeImage(CImage* image) {
  if (!image) return 0;
  return WithSamples(0, [&](CImVector64* s) -> unsigned char {
    CImNavigator nav(image, nullptr, 1);
    if (!nav.IsValid()) return 0;
    const unsigned long W = nav.Width(), H = nav.Rows();
    if (!W || !H) return 1;
    CImVector* row0 = nav.Row(0);
    // Column x takes sample 512x / W. Example: width 256 takes every second sample. Every other
    // row is a copy of this one.
    for (unsigned long x = 0; x < W; ++x) row0[x] = SampleColour(s[(unsigned long)((512ull * x) / W)]);
    for (unsigned long y = 1; y < H; ++y) std::memcpy(nav.Row(y), row0, W * sizeof(CImVector));
    return 1;
  });
}

unsigned char CSpGradient::ComputeImageAlpha(CImage* image) {
  if (!image) return 0;
  return WithSamples(0, [&](CImVector64* s) -> unsigned char {
    CImNavigator nav(image, nullptr, 1);
    if (!nav.IsValid()) return 0;
    const unsigned long W = nav.Width(), H = nav.Rows();
    if (!W || !H) return 1;
    CImVector* row0 = nav.Row(0);
    for (unsigned long x = 0; x < W; ++x) {
      // The gradient's alpha, inverted, is drawn as grey. The pixel's alpha byte is 0.
      unsigned long v = 255 - High(s[(unsigned long)((512ull * x) / W)].A_());
      row0[x] = CImVector(CImVector::MakeARGB(0, v, v, v));
    }
    for (unsigned long y = 1; y < H; ++y) std::memcpy(nav.Row(y), row0, W * sizeof(CImVector));
    return 1;
  });
}

// The strip over a checkerboard of squares of the given size (black first in even bands); a
// square size of 0 is taken as 1.
unsigned char CSpGradient::ComputeImageWithAlpha(CImage* image, unsigned long square) {
  if (!image) return 0;
  if (square == 0) square = 1;
  return WithSamples(0, [&](CImVector64* s) -> unsigned char {
    CImNavigator nav(image, nullptr, 1);
    if (!nav.IsValid()) return 0;
    const unsigned long W = nav.Width(), H = nav.Rows();
    if (!W || !H) return 1;
    // Only two rows are computed: row 0 and row square. Row square exists only when the image is
    // taller than one band.
    for (unsigned long band = 0; band < 2 && band * square < H; ++band) {
      CImVector* row = nav.Row(band * square);
      for (unsigned long x = 0; x < W; ++x) {
        CImVector c = SampleColour(s[(unsigned long)((512ull * x) / W)]);
        unsigned long a = c.A_();
        // The squares alternate every square columns, and the second band starts on the other
        // colour.
        unsigned long sq = ((x / square) + band) % 2 ? 255 : 0;
        unsigned long ch[3] = {c.R_(), c.G_(), c.B_()};
        for (unsigned long& v : ch) {
          // The colour is laid over the square by its 8-bit alpha. Example: 200 over white at
          // alpha 128 gives 255 + ((-55 * 128) >> 8) = 227.
          if (a == 0) v = sq;
          else if (a != 255) v = sq + (unsigned long)((((long)v - (long)sq) * (long)a) >> 8);
        }
        row[x] = CImVector(CImVector::MakeARGB(0, ch[0], ch[1], ch[2]));
      }
    }
    for (unsigned long y = 0; y < H; ++y) {
      unsigned long kind = (y / square) % 2;
      unsigned long firstRow = kind * square;
      // Every row copies the computed row of its band's parity. The two computed rows are skipped.
      if (y != firstRow) std::memcpy(nav.Row(y), nav.Row(firstRow), W * sizeof(CImVector));
    }
    return 1;
  });
}
