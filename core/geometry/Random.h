#pragma once
// The table-driven random generator.
//  CRndSeed: the state of one random sequence, two 32-bit words (a running sum and four tap
//            offsets into gnoise32_).
//  CRandom:  static draws from a seed (integers, dice, coins, uniform, exponential and Gaussian
//            reals, unit vectors and rotations, arrays, shuffles) and the keyed scrambler
//            crypt_. It also carries the lattice noise and cell functions of CLatticeNoise.
//            CRandom::gs is the global seed of callers that keep none of their own.
#include "core/geometry/FloatVector.h"
#include "core/geometry/Matrix.h"
#include "core/runtime/memory/MemPool.h"
#include "core/geometry/Noise.h"
#include "core/qelcorvix_export.h"

class CMemBlock;
class CRandom;

class QELCORVIX_API CRndSeed : public CBaseObject {
 public:
  CRndSeed(unsigned long seed = 0) { SetSeed(seed); }
  CRndSeed(const char* text) { SetSeed(text); }
  CRndSeed(const CRndSeed& other) : CBaseObject(other), sum(other.sum), taps(other.taps) {}
  CRndSeed& operator=(const CRndSeed& other) {
    sum = other.sum;
    taps = other.taps;
    return *this;
  }

  void SetSeed(unsigned long seed);
  void SetSeed(const char* text);

 private:
  friend class CRandom;
  unsigned long sum;   // running sum of the mixed words, also the last output
  unsigned long taps;  // byte offsets into gnoise32_: A bits 24-31, B 16-23, C 8-15, D 0-7
};

class QELCORVIX_API CRandom : public CLatticeNoise {
 public:
  static unsigned long Seed(const char* text);  // hash of a text
  static CRndSeed& globalseed_() { return gs; }

  // Integers.
  static unsigned long uint32_(CRndSeed& seed);
  static long int32_(CRndSeed& seed);
  static unsigned long dice_(unsigned long faces, CRndSeed& seed);
  static unsigned long dice_(unsigned long faces, unsigned long count, CRndSeed& seed);
  static unsigned char coin_(CRndSeed& seed);
  static unsigned char coin_(unsigned long p, CRndSeed& seed);  // true with probability p / 2^32
  static unsigned char coin_(unsigned long k, unsigned long n, CRndSeed& seed);
  static unsigned char coin_(float p, CRndSeed& seed);

  // Uniform reals: [0, 1), (0, 1], and [-1, 0) or (0, 1] (never 0).
  static float real_(CRndSeed& seed);
  static float realp_(CRndSeed& seed);
  static float reals_(CRndSeed& seed);
  static double lreal_(CRndSeed& seed);
  static double lrealp_(CRndSeed& seed);
  static double lreals_(CRndSeed& seed);

  // Exponential and Gaussian reals.
  static float reale_(CRndSeed& seed);
  static float reale_(float mean, CRndSeed& seed);
  static double lreale_(CRndSeed& seed);
  static double lreale_(double mean, CRndSeed& seed);
  static float realg_(CRndSeed& seed);
  static float realg_(float mean, float deviation, CRndSeed& seed);
  static double lrealg_(CRndSeed& seed);
  static double lrealg_(double mean, double deviation, CRndSeed& seed);

  // Unit vectors and rotations.
  static C2Vector C2Vector_(CRndSeed& seed);
  static C3Vector C3Vector_(CRndSeed& seed);
  static C22Matrix C22Matrix_(CRndSeed& seed);
  static C33Matrix C33Matrix_(CRndSeed& seed);

  // Arrays: count consecutive draws of the single form, element 0 first.
  static void array_(unsigned long* a, unsigned long count, CRndSeed& seed);
  static void array_(long* a, unsigned long count, CRndSeed& seed);
  static void array_(float* a, unsigned long count, CRndSeed& seed);
  static void array_(double* a, unsigned long count, CRndSeed& seed);
  static void array_(C2Vector* a, unsigned long count, CRndSeed& seed);
  static void array_(C3Vector* a, unsigned long count, CRndSeed& seed);
  static void array_(C22Matrix* a, unsigned long count, CRndSeed& seed);
  static void array_(C33Matrix* a, unsigned long count, CRndSeed& seed);
  static void arrayp_(float* a, unsigned long count, CRndSeed& seed);
  static void arrayp_(double* a, unsigned long count, CRndSeed& seed);
  static void arrays_(float* a, unsigned long count, CRndSeed& seed);
  static void arrays_(double* a, unsigned long count, CRndSeed& seed);
  static void arraye_(float* a, unsigned long count, CRndSeed& seed);
  static void arraye_(double* a, unsigned long count, CRndSeed& seed);
  static void arraye_(float* a, unsigned long count, float mean, CRndSeed& seed);
  static void arraye_(double* a, unsigned long count, double mean, CRndSeed& seed);
  static void arrayg_(float* a, unsigned long count, CRndSeed& seed);
  static void arrayg_(double* a, unsigned long count, CRndSeed& seed);
  static void arrayg_(float* a, unsigned long count, float mean, float deviation, CRndSeed& seed);
  static void arrayg_(double* a, unsigned long count, double mean, double deviation, CRndSeed& seed);

  // Fisher-Yates shuffles; the text form shuffles the characters before the terminating zero.
  static void shuffle_(char* text, CRndSeed& seed);
  static void shuffle_(char* a, unsigned long count, CRndSeed& seed);
  static void shuffle_(unsigned char* a, unsigned long count, CRndSeed& seed);
  static void shuffle_(short* a, unsigned long count, CRndSeed& seed);
  static void shuffle_(unsigned short* a, unsigned long count, CRndSeed& seed);
  static void shuffle_(long* a, unsigned long count, CRndSeed& seed);
  static void shuffle_(unsigned long* a, unsigned long count, CRndSeed& seed);
  static void shuffle_(float* a, unsigned long count, CRndSeed& seed);
  static void shuffle_(double* a, unsigned long count, CRndSeed& seed);

  // Keyed, self-inverse scrambler: XORs every whole 32-bit word of the data, counted from its
  // start, with the output of a seed made from the key. The result does not depend on where the
  // data lies in memory; a trailing part shorter than a word is left as it is.
  static void crypt_(char* buffer, unsigned long length, unsigned long key);
  static void crypt_(char* buffer, unsigned long length, const char* key);
  static void crypt_(CMemBlock& block, unsigned long key);
  static void crypt_(CMemBlock& block, const char* key);

 protected:
  static CRndSeed gs;

 private:
  static unsigned long Step_(CRndSeed& seed);
  static void Crypt_(char* buffer, unsigned long length, CRndSeed& seed);
  static float gaussianSpare;
  static double lgaussianSpare;
};
