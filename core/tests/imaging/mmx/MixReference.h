#pragma once
// Per-channel references of the MMX blenders' rules, written from their definitions.
namespace mixref {

inline unsigned long Channel(unsigned long v, int c) { return (v >> (8 * c)) & 255; }
inline unsigned long Alpha(unsigned long v) { return v >> 24; }

// mix(d, x, w) = d + floor((x - d) w / 256) on all four channels.
inline unsigned long Mix(unsigned long d, unsigned long x, unsigned long w) {
  unsigned long result = 0;
  for (int c = 0; c < 4; ++c) {
    const long p = (long(Channel(x, c)) - long(Channel(d, c))) * long(w);
    result |= static_cast<unsigned long>(long(Channel(d, c)) + (p >= 0 ? p / 256 : -((-p + 255) / 256))) << (8 * c);
  }
  return result;
}

// The per-pixel rule of the alpha-weighted forms: weight 0 keeps d, 255 copies s.
inline unsigned long ByWeight(unsigned long d, unsigned long s, unsigned long w) {
  return w == 0 ? d : (w == 255 ? s : Mix(d, s, w));
}

// (c k) >> 8 on the colours, and on alpha too when withAlpha (otherwise alpha is kept).
inline unsigned long Scale(unsigned long v, unsigned long k, bool withAlpha) {
  unsigned long result = withAlpha ? 0 : v & 0xFF000000;
  for (int c = 0; c < (withAlpha ? 4 : 3); ++c) result |= ((Channel(v, c) * k) >> 8) << (8 * c);
  return result;
}

}  // namespace mixref
