#pragma once
// Procedural textures that depend on their coordinates alone: integer lattice hashes, smooth
// value-and-slope noise in one, two and three dimensions, turbulence and the cell functions of
// scattered feature points (honeycomb borders and voronoi distances).
//
// Everything derives from the fixed word table gnoise32_, which the random generator (Random.h)
// mixes as well. CRandom inherits these functions, so callers write CRandom::noise_ and so on.
#include "core/geometry/FloatVector.h"
#include "core/geometry/IntVector.h"
#include "core/qelcorvix_export.h"

class CImage;

// The 64 words that the generator and the lattice hash mix. Fixed for the life of the library.
QELCORVIX_API extern const unsigned long gnoise32_[64];

class QELCORVIX_API CLatticeNoise {
 public:
  // Hash of a lattice point; longs are taken as unsigned 32-bit patterns.
  static unsigned long lattice_(long k);
  static unsigned long lattice_(long i, long j);
  static unsigned long lattice_(long i, long j, long k);
  static unsigned long lattice_(long i, long j, long k, long l);

  // Hashes of a neighbourhood. The 2/4/8 forms cover the cell's corners (offsets 0 and 1, x
  // fastest), the 3/9/27 forms the offsets -1, 0 and 1 (x fastest).
  static void lattice2_(long k, unsigned long* out);
  static void lattice4_(long i, long j, unsigned long* out);
  static void lattice8_(long i, long j, long k, unsigned long* out);
  static void lattice3_(long k, unsigned long* out);
  static void lattice9_(long i, long j, unsigned long* out);
  static void lattice27_(long i, long j, long k, unsigned long* out);

  // Smooth noise, about [0, 1] but not clamped.
  static float noise_(double x);
  static float noise_(double x, double y);
  static float noise_(double x, double y, double z);
  // Also writes the gradient of the tricubic value before its final shaping.
  static float noise_(double x, double y, double z, C3Vector& gradient);
  // Five octaves of noise_; the last argument is not used.
  static float turbulence_(double x, double y, double z, C3Vector& gradient, unsigned long octaves);
  static float softnoise_(double x, double y);

  // Cell functions, in [0, 1]. honeycomb_ is 0.5 on the cell walls and tends to 0 or 1 inside
  // the cells; voronoi_ is the squared distance to the nearest feature point, at most 1.
  static float honeycomb_(double x, double y, double z);
  static float honeycomb_(double x, double y, double z, C3Vector& normal);
  // The lattice repeats under translation by the period vector (its z must be above 0; with
  // a z of 0 or less the lattice does not repeat).
  static float honeycomb_(double x, double y, double z, const C3iVector& period);
  // Draws a seamlessly tiling gray honeycomb (alpha 0) of cells about size across into the
  // image's active area, sampled around (x, y, z). 0 when the image cannot be reached, or size is
  // -1 or less (no period exists then) or above 30000.
  static unsigned char honeycomb_(CImage* image, double x, double y, double z, float size);
  static float voronoi_(double x, double y, double z);
  static float voronoi_(double x, double y, double z, C3Vector& offset);
};
