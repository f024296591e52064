// The MMX line blenders: groups of pixels in 16-bit lanes, the left-over pixels one at a time.
// The lanes are those of the processor's 128-bit registers (four pixels, two groups of the
// weighted forms' pairs), with the same lane arithmetic as two pixels in a 64-bit word.
#include "core/imaging/mmx/ImageMMX.h"
#include "core/imaging/mmx/Mmx64.h"
#include "core/imaging/PixelLanes.h"

using pixlanes::Word4;

namespace {

const unsigned long kGroupOfFour = 4;

// The pixels that complete groups of four from the line's start. The weighted forms group in
// pairs, but their pairs and their left-over pixel get the same mix, so fours serve them too.
unsigned long GroupedPixels(unsigned long count) { return count - count % kGroupOfFour; }

// rule(out + i, d[i..i+3], s[i..i+3]) for every group of four over the first pixels (a multiple
// of four) of the lines; the rule stores its answer, or nothing where d stays as it is.
template <class Rule>
void ForGroups(CImVector* out, const CImVector* d, const CImVector* s, unsigned long pixels, Rule rule) {
  for (unsigned long i = 0; i < pixels; i += kGroupOfFour) rule(out + i, pixlanes::Load(d + i), pixlanes::Load(s + i));
}

// The group rules of the alpha forms (pixlanes::CompositeGroups). Weights: the source alpha.
struct SAlphaForm {
  static const bool kOpaqueShortcut = true;
  pixlanes::Lanes Source(Word4 s) const { return pixlanes::Split(s); }
  Word4 Weights(Word4 alpha) const { return alpha; }
  Word4 Opaque(Word4 d, const pixlanes::Lanes& x) const { return pixlanes::Mix255(d, pixlanes::Join(x)); }
};
// Weights (alpha k) >> 8: opaque pixels weigh (255 k) >> 8, so they take the general mix.
struct SScaledAlphaForm : SAlphaForm {
  static const bool kOpaqueShortcut = false;
  Word4 scale;
  Word4 Weights(Word4 alpha) const { return _mm_srli_epi16(_mm_mullo_epi16(alpha, scale), 8); }
};
// The source scaled by k on all four channels, weighed by its own alpha.
struct SScaledForm : SAlphaForm {
  Word4 scale;
  pixlanes::Lanes Source(Word4 s) const { return pixlanes::Scale(pixlanes::Split(s), scale); }
};

// The per-pixel rule of the alpha-weighted forms: weight 0 keeps d, 255 copies s.
void BlendByWeight(CImVector& d, const CImVector& s, unsigned long w) {
  if (w == 255) {
    d = s;
  } else if (w != 0) {
    d.BlendARGB(w, s);
  }
}

// A weight above 256 in the scaled forms acts as 256.
unsigned long ScaledWeight(unsigned long k) { return k > 256 ? 256 : k; }

}  // namespace

// ---- Line blenders ----

void CImageMMX::BlendLineMMX_(unsigned long k, CImVector* line, const CImVector& colour, unsigned long count) {
  CMMXContext context;
  const unsigned long grouped = GroupedPixels(count);
  const Word4 weight = pixlanes::Spread(k);
  const pixlanes::SFixedMix toward =
      pixlanes::FixedMix(pixlanes::Split(_mm_set1_epi32(static_cast<int>(colour.Word))), weight);
  ForGroups(line, line, line, grouped,
            [=](CImVector* out, Word4 d, Word4) { pixlanes::Store(out, pixlanes::Mix(d, toward)); });
  for (unsigned long i = grouped; i < count; ++i) line[i].BlendARGB(k, colour);
}

void CImageMMX::BlendLineMMX_(CImVector* destination, CImVector* source, unsigned long count) {
  CMMXContext context;
  const unsigned long grouped = GroupedPixels(count);
  pixlanes::CompositeGroups(destination, source, grouped, SAlphaForm());
  for (unsigned long i = grouped; i < count; ++i) BlendByWeight(destination[i], source[i], source[i].A_());
}

void CImageMMX::BlendLineMMX_(unsigned long k, CImVector* destination, CImVector* source, unsigned long count) {
  BlendLineMMX_(k, destination, destination, source, count);
}

void CImageMMX::BlendLineMMX_(unsigned long k, CImVector* output, CImVector* a, CImVector* b, unsigned long count) {
  CMMXContext context;
  const unsigned long grouped = GroupedPixels(count);
  const Word4 weight = pixlanes::Spread(k);
  ForGroups(output, a, b, grouped, [weight](CImVector* out, Word4 d, Word4 s) {
    pixlanes::Store(out, pixlanes::Mix(d, pixlanes::Split(s), weight));
  });
  for (unsigned long i = grouped; i < count; ++i) {
    CImVector mixed = a[i];
    mixed.BlendARGB(k, b[i]);
    output[i] = mixed;
  }
}

void CImageMMX::BlendLineSAMMX_(CImVector* destination, CImVector* source, unsigned long k, unsigned long count) {
  CMMXContext context;
  k = ScaledWeight(k);
  const unsigned long grouped = GroupedPixels(count);
  SScaledAlphaForm form;
  form.scale = pixlanes::Spread(k);
  pixlanes::CompositeGroups(destination, source, grouped, form);
  for (unsigned long i = grouped; i < count; ++i) {
    BlendByWeight(destination[i], source[i], (source[i].A_() * k) >> 8);
  }
}

void CImageMMX::BlendScaledLineMMX_(CImVector* destination, CImVector* source, unsigned long k,
                                    unsigned long count) {
  CMMXContext context;
  k = ScaledWeight(k);
  const unsigned long grouped = GroupedPixels(count);
  SScaledForm form;
  form.scale = pixlanes::Spread(k);
  pixlanes::CompositeGroups(destination, source, grouped, form);
  for (unsigned long i = grouped; i < count; ++i) {
    CImVector scaled = source[i];
    scaled.ScaleRGB(k);
    BlendByWeight(destination[i], scaled, source[i].A_());
  }
}
