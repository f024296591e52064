/*
 * Defines the floating-point limit constants and CMath's table-driven math. Initialize fills the
 * sine tables, and the trigonometry reduces angles to turns and interpolates in them. log2 and
 * exp2 are built from the IEEE bit fields plus small tables and polynomials. Roots and reciprocals
 * start from bit-trick estimates refined by Newton steps. The float sin_, cos_, tan_ and sincos_
 * and the double sincos_ and tan_ read fsintab_, dsintab_ and sincosstep_, so Initialize must run
 * before them, and until then those arrays are zero. The natural and base-10 logs and exp rescale
 * the base-2 forms, many functions pass straight to the standard library, and isqrt_ can keep a
 * memory of its last root in isqrtmemo_, which every caller shares.
 */
#include "core/geometry/MathTables.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"

// The 32-bit bit casts and the isqrt_ range depend on unsigned long being 32 bits.
static_assert(sizeof(unsigned long) == 4, "long is 32 bits on Windows");

// ---------------------------------------------------------------------------------------------
// Real constants. The infinities are constant expressions, so they are ready before any code of
// the library runs.
const float REAL_ROUNDS = 1.0f;
const float REAL_RADIX = 2.0f;
const float REAL_MANT_DIG = 24.0f;
const float REAL_DIG = 6.0f;
const float REAL_MIN_EXP = -125.0f;
const float REAL_MIN_10_EXP = -37.0f;
const float REAL_MAX_EXP = 128.0f;
const float REAL_MAX_10_EXP = 38.0f;
const float REAL_MAX = FLT_MAX;
const float REAL_EPSILON = FLT_EPSILON;
const float REAL_EPSILON2 = 2.0f * FLT_EPSILON;
const float REAL_MIN = FLT_MIN;
// HUGE_VAL is positive infinity on IEEE doubles, and it stays infinite when converted to float.
const float REAL_INF = static_cast<float>(HUGE_VAL);
const float REAL_MINF = static_cast<float>(-HUGE_VAL);

const double LREAL_ROUNDS = 1.0;
const double LREAL_RADIX = 2.0;
const double LREAL_MANT_DIG = 53.0;
const double LREAL_DIG = 15.0;
const double LREAL_MIN_EXP = -1021.0;
const double LREAL_MIN_10_EXP = -307.0;
const double LREAL_MAX_EXP = 1024.0;
const double LREAL_MAX_10_EXP = 308.0;
const double LREAL_MAX = DBL_MAX;
const double LREAL_EPSILON = DBL_EPSILON;
const double LREAL_EPSILON2 = 2.0 * DBL_EPSILON;
const double LREAL_MIN = DBL_MIN;
const double LREAL_INF = HUGE_VAL;
const double LREAL_MINF = -HUGE_VAL;

const double CMath::pi_ = 3.141592653589793;
const float CMath::pir_ = 3.1415927f;
const double CMath::_2pi_ = 6.283185307179586;
const float CMath::_2pir_ = 6.2831855f;

// ---------------------------------------------------------------------------------------------
// Tables.
CMath::SSinRecord CMath::fsintab_[256];
double CMath::dsintab_[256];
// One entry per fine step of 1/16384 turn: 64 steps span one coarse step of the 256-entry tables.
CMath::SSinCosStep CMath::sincosstep_[64];
// [0] is the remembered root r, and [1] to [4] hold (r-1)^2, r^2, (r+1)^2 and (r+2)^2. The start
// values describe r = 2.
uint64_t CMath::isqrtmemo_[5] = {2, 1, 4, 9, 16};

// 2^(j/64).
const double CMath::exp2tab_[64] = {
    1.0, 1.0108892860517005, 1.0218971486541166, 1.0330248790212284,
    1.0442737824274138, 1.0556451783605572, 1.0671404006768237, 1.0787607977571199,
    1.0905077326652577, 1.102382583307841, 1.1143867425958924, 1.1265216186082418,
    1.1387886347566916, 1.1511892299529827, 1.1637248587775775, 1.1763969916502812,
    1.189207115002721, 1.202156731452703, 1.215247359980469, 1.22848053610687,
    1.241857812073484, 1.255380757024691, 1.2690509571917332, 1.2828700160787783,
    1.2968395546510096, 1.3109612115247644, 1.3252366431597413, 1.339667524053303,
    1.3542555469368927, 1.3690024229745905, 1.383909881963832, 1.3989796725383112,
    1.4142135623730951, 1.42961333839197, 1.4451808069770467, 1.460917794180647,
    1.4768261459394993, 1.4929077282912648, 1.5091644275934228, 1.5255981507445384,
    1.5422108254079407, 1.559004400237837, 1.5759808451078865, 1.593142151342267,
    1.6104903319492543, 1.6280274218573478, 1.645755478153965, 1.6636765803267364,
    1.681792830507429, 1.7001063537185235, 1.718619298122478, 1.7373338352737062,
    1.7562521603732995, 1.7753764925265212, 1.7947090750031072, 1.8142521755003989,
    1.8340080864093424, 1.8539791250833855, 1.8741676341103, 1.8945759815869656,
    1.9152065613971474, 1.9360617934922943, 1.9571441241754002, 1.978456026387951,
};

// 64 / (64 + i).
const double CMath::log2rcptab_[64] = {
    1.0, 0.9846153846153847, 0.9696969696969697, 0.9552238805970149,
    0.9411764705882353, 0.927536231884058, 0.9142857142857143, 0.9014084507042254,
    0.8888888888888888, 0.8767123287671232, 0.8648648648648649, 0.8533333333333334,
    0.8421052631578947, 0.8311688311688312, 0.8205128205128205, 0.810126582278481,
    0.8, 0.7901234567901234, 0.7804878048780488, 0.7710843373493976,
    0.7619047619047619, 0.7529411764705882, 0.7441860465116279, 0.735632183908046,
    0.7272727272727273, 0.7191011235955056, 0.7111111111111111, 0.7032967032967034,
    0.6956521739130435, 0.6881720430107527, 0.6808510638297872, 0.6736842105263158,
    0.6666666666666666, 0.6597938144329897, 0.6530612244897959, 0.6464646464646465,
    0.64, 0.6336633663366337, 0.6274509803921569, 0.6213592233009708,
    0.6153846153846154, 0.6095238095238096, 0.6037735849056604, 0.5981308411214953,
    0.5925925925925926, 0.5871559633027523, 0.5818181818181818, 0.5765765765765766,
    0.5714285714285714, 0.5663716814159292, 0.5614035087719298, 0.5565217391304348,
    0.5517241379310345, 0.5470085470085471, 0.5423728813559322, 0.5378151260504201,
    0.5333333333333333, 0.5289256198347108, 0.5245901639344263, 0.5203252032520326,
    0.5161290322580645, 0.512, 0.5079365079365079, 0.5039370078740157,
};

// log2(1 + i/64).
const double CMath::log2tab_[64] = {
    0.0, 0.02236781302845451, 0.044394119358453436, 0.06608919045777244,
    0.0874628412503394, 0.10852445677816905, 0.12928301694496647, 0.14974711950468206,
    0.16992500144231237, 0.18982455888001723, 0.20945336562894978, 0.22881869049588088,
    0.2479275134435855, 0.2667865406949014, 0.28540221886224837, 0.30378074817710293,
    0.32192809488736235, 0.33985000288462475, 0.3575520046180837, 0.37503943134692475,
    0.3923174227787603, 0.4093909361377018, 0.42626475470209796, 0.4429434958487283,
    0.45943161863729726, 0.47573343096639775, 0.4918530963296747, 0.5077946401986962,
    0.5235619560570128, 0.5391588111080314, 0.5545888516776374, 0.5698556083309478,
    0.5849625007211562, 0.5999128421871277, 0.6147098441152082, 0.6293566200796096,
    0.6438561897747247, 0.6582114827517948, 0.6724253419714956, 0.6865005271832184,
    0.7004397181410922, 0.7142455176661227, 0.7279204545631992, 0.7414669864011469,
    0.7548875021634686, 0.7681843247769263, 0.7813597135246596, 0.794415866350106,
    0.8073549220576041, 0.8201789624151877, 0.8328900141647416, 0.8454900509443752,
    0.8579809951275721, 0.8703647195834046, 0.8826430493618412, 0.8948177633079435,
    0.9068905956085185, 0.9188632372745945, 0.9307373375628862, 0.9425145053392399,
    0.9541963103868752, 0.965784284662087, 0.9772799234999164, 0.9886846867721658,
};

// ---------------------------------------------------------------------------------------------
// Rounding and bit access to IEEE numbers (CorvixBitCast_).
namespace {

// The nearest integer, ties to even, for |t| < 2^51. Adding and subtracting 1.5 * 2^52 does it
// in two operations where doubles are evaluated in double precision; with extended (x87)
// evaluation the sum would keep its fraction, so that build takes the library call.
inline double RoundToInteger(double t) {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
  // Adding 1.5 * 2^52 pushes every fraction bit out of the significand, so the sum is already
  // rounded, and subtracting restores the size. For example, 2.5 becomes 2 and 3.5 becomes 4.
  return (t + 6755399441055744.0) - 6755399441055744.0;
#else
  // Rounds in the current rounding mode, which is ties-to-even by default.
  return std::nearbyint(t);
#endif
}

// The upper word of a double holds the sign, the exponent and the top 20 significand bits.
inline uint32_t HighWord(double d) { return static_cast<uint32_t>(CorvixBitCast_<uint64_t>(d) >> 32); }

// d with its upper 32 bits replaced, the lower 32 bits kept.
inline double WithHighWord(double d, uint32_t high) {
  return CorvixBitCast_<double>((static_cast<uint64_t>(high) << 32) | (CorvixBitCast_<uint64_t>(d) & 0xFFFFFFFFu));
}

// First estimates of 1/x and 1/sqrt(x) on the upper word of a double.
inline double ReciprocalEstimate(double x) { return WithHighWord(x, 0x7FDE61EEu - HighWord(x)); }
// Halving the upper word halves the exponent, and subtracting it from a constant negates that
// exponent. The result is a rough 1/sqrt that callers refine with Newton steps.
inline double InverseRootEstimate(double x) {
  return WithHighWord(x, 0x5FE732F7u - ((HighWord(x) >> 1) & 0x3FFFFFFFu));
}

// The angle of a float in fixed-point turns, for the single-precision table.
enum ETurnKind { kTinyAngle, kHugeAngle, kTableAngle };

struct STurn {
  ETurnKind kind;
  uint32_t fixed;  // counts 2^-23 turns; its low 23 bits are the fraction of a turn
  // The sign of x; fixed holds only the magnitude.
  bool negative;
};

inline STurn FixedTurn(float x) {
  // t is the angle x measured in turns.
  const float t = x * 0.15915494f;
  const uint32_t bits = CorvixBitCast_<uint32_t>(t);
  // e is the biased exponent of t.
  const int e = static_cast<int>((bits >> 23) & 0xFF);
  STurn turn = {kTableAngle, 0, (bits >> 31) != 0};
  // Below exponent 104, |t| is under 2^-23 turns, smaller than one unit of fixed. Callers then use
  // sin x ≈ x.
  if (e < 104) {
    turn.kind = kTinyAngle;
  } else if (e > 150) {
    turn.kind = kHugeAngle;  // no fraction left, or not a number
  } else {
    // Restores the implicit leading 1, so the significand stands for 1.m times 2^23.
    const uint32_t significand = (bits & 0x7FFFFFu) | 0x800000u;
    // The shift makes one unit equal 2^-23 turns. For t = 0.25, e is 125, and 0x800000 >> 2 gives
    // 0x200000, which is kQuarterTurn. Bits shifted past bit 31 are whole turns, and losing them
    // leaves the angle unchanged.
    turn.fixed = e >= 127 ? significand << (e - 127) : significand >> (127 - e);
  }
  return turn;
}

// Makes up for the sag of the linear interpolation between table points.
inline float ChordFactor(float u) { return 1.0f + 0.0003011964f * u * (1.0f - u); }

// The low 15 bits give the position between two table points in [0,1), and the next 8 bits (f >>
// 15) pick one of 256 entries, so 23 bits cover one turn.
inline float StepPosition(uint32_t fixed) {
  return static_cast<float>(fixed & 0x7FFFu) * (1.0f / 32768.0f);
}

// A quarter of 2^23, that is a quarter turn. Adding it turns a sine lookup into a cosine lookup,
// since cos t = sin(t + 1/4 turn).
const uint32_t kQuarterTurn = 0x200000u;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start.
unsigned char CMath::Initialize() {
  const double phase = 4.768380676995615e-7;  // keeps table points off the exact zeros
  // 256 table points per turn.
  const double coarseStep = _2pi_ / 256.0;
  for (int i = 0; i < 256; ++i) {
    const double theta = i * coarseStep + phase;
    const double value = std::sin(theta);
    fsintab_[i].value = static_cast<float>(value);
    // The slope is the difference to the next point, so value + slope * u interpolates linearly
    // across one step.
    fsintab_[i].slope = static_cast<float>(std::sin(theta + coarseStep) - value);
    // The half-turn offset matches the reduction of the double sincos_.
    dsintab_[i] = std::sin((i ^ 128) * coarseStep);
  }
  // 16384 = 256 * 64 fine steps per turn.
  const double fineStep = _2pi_ / 16384.0;
  for (int k = 0; k < 64; ++k) {
    const double phi = k * fineStep;
    sincosstep_[k].cosine = std::cos(phi);
    sincosstep_[k].sine = std::sin(phi);
    sincosstep_[k].cosineSlope = std::cos(phi + fineStep) - std::cos(phi);
    sincosstep_[k].sineSlope = std::sin(phi + fineStep) - std::sin(phi);
  }
  // Always reports success.
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Single-precision table trigonometry.
float CMath::sin_(float x) {
  STurn turn = FixedTurn(x);
  if (turn.kind == kTinyAngle) return x;
  // Huge or not-a-number angles give 0.
  if (turn.kind == kHugeAngle) return 0.0f;
  // For a negative angle, ~fixed is 2^32 - 1 - fixed. Because 2^32 units are whole turns, this is
  // minus the angle, off by one unit of 2^-23 turn.
  const uint32_t f = turn.negative ? ~turn.fixed : turn.fixed;
  // & 255 wraps whole turns back into the table.
  const SSinRecord& r = fsintab_[(f >> 15) & 255];
  const float u = StepPosition(f);
  return (r.value + r.slope * u) * ChordFactor(u);
}

float CMath::cos_(float x) {
  STurn turn = FixedTurn(x);
  // Both tiny and huge or not-a-number angles give 1.
  if (turn.kind != kTableAngle) return 1.0f;
  const uint32_t f = turn.fixed;  // the cosine is even: the sign does not matter
  const SSinRecord& r = fsintab_[((f + kQuarterTurn) >> 15) & 255];
  const float u = StepPosition(f);
  return (r.value + r.slope * u) * ChordFactor(u);
}

float CMath::tan_(float x) {
  STurn turn = FixedTurn(x);
  if (turn.kind == kTinyAngle) return x;
  if (turn.kind == kHugeAngle) return 0.0f;
  const uint32_t f = turn.negative ? ~turn.fixed : turn.fixed;
  const SSinRecord& rs = fsintab_[(f >> 15) & 255];
  const SSinRecord& rc = fsintab_[((f + kQuarterTurn) >> 15) & 255];
  const float u = StepPosition(f);
  // The ratio leaves out the chord factor, because it would cancel between the two interpolations.
  return (rs.value + rs.slope * u) / (rc.value + rc.slope * u);
}

void CMath::sincos_(float x, float& s, float& c) {
  STurn turn = FixedTurn(x);
  if (turn.kind != kTableAngle) {
    s = turn.kind == kTinyAngle ? x : 0.0f;
    c = 1.0f;
    return;
  }
  const uint32_t f = turn.negative ? ~turn.fixed : turn.fixed;
  const SSinRecord& rs = fsintab_[(f >> 15) & 255];
  const SSinRecord& rc = fsintab_[((f + kQuarterTurn) >> 15) & 255];
  const float u = StepPosition(f);
  // One factor serves both results because they share u.
  const float k = ChordFactor(u);
  s = (rs.value + rs.slope * u) * k;
  c = (rc.value + rc.slope * u) * k;
}

// ---------------------------------------------------------------------------------------------
// Double-precision two-level table.
void CMath::sincos_(double x, double& s, double& c) {
  // t is the angle in turns.
  const double t = x * 0.15915494309189535;
  // r is the angle's fraction of a turn plus 1.5 turns.
  const double r = (t + 1.5) - RoundToInteger(t);
  const double v = r - 1.0;  // reduced angle plus half a turn, in [0, 1]
  // Written as !(...) so that not-a-number, which fails every comparison, also takes this branch.
  if (!(v >= 0.0 && v <= 1.0)) {
    // Beyond 2^51 turns (or not a number) the fraction is lost: the angle counts as 0.
    s = 0.0;
    c = 1.0;
    return;
  }
  // At 16384 fine steps per turn, the upper 8 bits of n pick the coarse entry, the low 6 bits pick
  // the fine step, and w is the fraction within that step.
  const double scaled = v * 16384.0;
  const int n = static_cast<int>(scaled);
  const double w = scaled - n;
  const int i = (n >> 6) & 255;
  // j is 64 coarse entries, a quarter turn, after i, so dsintab_[j] serves as the cosine of the
  // coarse angle.
  const int j = ((n >> 6) + 64) & 255;
  const SSinCosStep& fine = sincosstep_[n & 63];

  const double sA = dsintab_[i];
  const double cA = dsintab_[j];
  const double cf = fine.cosine + fine.cosineSlope * w;
  const double sf = fine.sine + fine.sineSlope * w;
  // The angle-addition formulas combine the coarse angle with the interpolated fine one.
  const double cc = cA * cf - sA * sf;
  const double ss = sA * cf + cA * sf;

  // Second- and third-order corrections of the linear step.
  const double q = w * (1.0 - w);
  const double p = q * (1.0 - 2.0 * w);
  const double a = 1.0 + 7.353428305007039e-8 * q;
  const double b = 9.400014787479394e-12 * p;
  s = ss * a + cc * b;
  c = cc * a - ss * b;
}

double CMath::tan_(double x) {
  double s, c;
  sincos_(x, s, c);
  return s / c;
}

// The double sin_ and cos_ call the standard library and do not read the tables.
double CMath::sin_(double x) { return std::sin(x); }
double CMath::cos_(double x) { return std::cos(x); }
float CMath::asin_(float x) { return static_cast<float>(std::asin(static_cast<double>(x))); }
double CMath::asin_(double x) { return std::asin(x); }
float CMath::acos_(float x) { return static_cast<float>(std::acos(static_cast<double>(x))); }
double CMath::acos_(double x) { return std::acos(x); }
float CMath::atan_(float x) { return std::atan(x); }
double CMath::atan_(double x) { return std::atan(x); }
float CMath::atan2_(float y, float x) { return std::atan2(y, x); }
double CMath::atan2_(double y, double x) { return std::atan2(y, x); }

// ---------------------------------------------------------------------------------------------
// Logarithms and exponentials.
double CMath::log2_(double x) {
  if (!(x > 1e-307)) return LREAL_MINF;  // also for not-a-number
  const uint64_t bits = CorvixBitCast_<uint64_t>(x);
  // e is the unbiased exponent.
  const int e = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  // Forcing the exponent to 0 gives m in [1,2) with x = m * 2^e.
  const double m = CorvixBitCast_<double>((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
  // The top 6 significand bits pick i, so m lies in [1 + i/64, 1 + (i+1)/64).
  const int i = static_cast<int>((bits >> 46) & 63);
  // Multiplying by 64/(64 + i) divides out 1 + i/64, so log2 m = log2(1 + i/64) + log2(1 + z).
  const double z = m * log2rcptab_[i] - 1.0;  // in [0, 1/64)
  const double z2 = z * z;
  // z * poly stands for log2(1 + z) in the sum returned below.
  const double poly = ((0.2883070248990067 - 0.22949900023246153 * z) * z2 +
                       (0.48089833404997356 - 0.36067132973951144 * z)) * z2 +
                      (1.442695040888937 - 0.7213475204127876 * z);
  // For x = 8, e is 3, m is 1, i is 0 and z is 0, so the result is exactly 3.
  return e + log2tab_[i] + z * poly;
}

double CMath::exp2_(double x) {
  // y is x plus the exponent bias.
  const double y = x + 1023.0;
  // Clamp before converting to an integer: huge and not-a-number arguments stay defined.
  if (!(y < 2049.0)) return y != y ? y : LREAL_INF;
  if (y < 0.0) return 0.0;
  // n is the whole part of y minus 1, so f = y - n lies in [1,2), and the result is 2^(n-1023) *
  // 2^f = 2^x.
  const int32_t n = static_cast<int32_t>(y) - 1;
  // A y in [0,1) truncates to 0, which leaves n at -1.
  if (n < 0) return 0.0;
  const double f = y - n;  // in [1, 2)
  const uint64_t fbits = CorvixBitCast_<uint64_t>(f);
  // j is the six significand bits after the leading one, the j/64 part of f.
  const int j = static_cast<int>((fbits >> 46) & 63);
  // Clearing those bits gives g = f - j/64, so 2^f = 2^(j/64) * 2^g.
  const double g = CorvixBitCast_<double>(fbits & ~(63ull << 46));  // in [1, 1 + 1/64)
  // n << 52 writes 2^(n-1023) straight into the exponent field. When n is 0 the pattern is zero,
  // so arguments near -1022 and below return 0.
  const double scale = CorvixBitCast_<double>(static_cast<uint64_t>(n) << 52) * exp2tab_[j];
  const double g2 = g * g;
  const double poly = ((0.0026811946517564956 * g + 0.005830032491308937) * g2 +
                       (0.06087614283854009 * g + 0.23603244393034895)) * g2 +
                      (0.6948749415195616 * g + 0.9997052445684839);
  return scale * poly;
}

float CMath::log2_(float x) { return static_cast<float>(log2_(static_cast<double>(x))); }
float CMath::exp2_(float x) { return static_cast<float>(exp2_(static_cast<double>(x))); }
// These rescale log2_, so arguments at or below 1e-307 keep the minus infinity.
double CMath::log_(double x) { return log2_(x) * 0.6931471805599453; }
float CMath::log_(float x) { return log2_(x) * 0.6931472f; }
double CMath::log10_(double x) { return log2_(x) * 0.3010299956639812; }
float CMath::log10_(float x) { return log2_(x) * 0.30103f; }
// exp is formed as exp2 of the rescaled argument.
double CMath::exp_(double x) { return exp2_(x * 1.4426950408889634); }
float CMath::exp_(float x) { return exp2_(x * 1.442695f); }
double CMath::pow_(double x, double y) { return std::pow(x, y); }
float CMath::pow_(float x, float y) {
  return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
}
double CMath::gammai_(double x, double g) { return std::pow(x, g); }

double CMath::cbrt_(double x) {
  const double ax = std::fabs(x);
  if (!(ax >= 1e-150)) return 0.0;  // also for not-a-number
  // Works through log2 and exp2 of |x| and restores the sign afterwards, so cbrt_(-8) is close to
  // -2.
  const double root = exp2_(log2_(ax) * (1.0 / 3.0));
  return x < 0.0 ? -root : root;
}

float CMath::cbrt_(float x) {
  const float ax = std::fabs(x);
  if (!(ax >= 1e-18f)) return 0.0f;
  const float root = exp2_(log2_(ax) * 0.33333334f);
  return x < 0.0f ? -root : root;
}

// ---------------------------------------------------------------------------------------------
// Roots.
float CMath::sqrt_(float a, float b) {
  // The result is a / sqrt(a*b): with b = 1 this is sqrt(a), and with a and b both positive it is
  // sqrt(a/b).
  const float p = a * b;
  if (p > 1e-38f) {
    float r = CorvixBitCast_<float>(0x5F3997BBu - ((CorvixBitCast_<uint32_t>(p) >> 1) & 0x3FFFFFFFu));
    const float h = 0.5f * p;
    // Each step r * (1.5 - h r^2) is a Newton step for 1/sqrt(p); the third step is folded into
    // the return.
    r = r * (1.5f - h * r * r);
    r = r * (1.5f - h * r * r);
    return a * r * (1.5f - h * r * r);
  }
  // Zero, negative and not-a-number products give 0.
  if (!(p > 0.0f)) return 0.0f;
  // Tiny product: scale it into the range of the estimate and scale the answer back.
  const float r0 = CorvixBitCast_<float>(0x5F3997BBu - ((CorvixBitCast_<uint32_t>(p * 16777216.0f) >> 1) & 0x3FFFFFFFu));
  return r0 * 4096.0f * a;
}

double CMath::sqrt_(double a, double b) {
  const double p = a * b;
  // The double form takes four Newton steps, the last folded into the return.
  if (p > 1e-307) {
    double r = InverseRootEstimate(p);
    const double h = 0.5 * p;
    r = r * (1.5 - h * r * r);
    r = r * (1.5 - h * r * r);
    r = r * (1.5 - h * r * r);
    return a * r * (1.5 - h * r * r);
  }
  if (!(p > 0.0)) return 0.0;
  // The same lift as the float form: p * 2^52, with the root scaled back by 2^26.
  const double r0 = InverseRootEstimate(p * 4503599627370496.0);  // 2^52
  return r0 * 67108864.0 * a;                                        // 2^26
}

// Every 32-bit value is exact in a double and the square root is correctly rounded, so the
// truncated root is the integer root: the root of k^2 - 1 stays further below k than one unit
// in the last place.
unsigned long CMath::IsqrtExact_(unsigned long v) {
  return static_cast<unsigned long>(std::sqrt(static_cast<double>(static_cast<uint32_t>(v))));
}

void CMath::RememberIsqrt_(unsigned long r) {
  // Signed 64-bit arithmetic, so root 0 stores (-1)^2 = 1 instead of wrapping.
  const int64_t root = r;
  isqrtmemo_[0] = static_cast<uint64_t>(root);
  for (int k = 0; k < 4; ++k) {
    const int64_t base = root - 1 + k;
    isqrtmemo_[1 + k] = static_cast<uint64_t>(base * base);
  }
}

unsigned long CMath::isqrt_(unsigned long v, unsigned char remember) {
  if (remember) {
    const uint64_t value = v;
    const uint64_t low = isqrtmemo_[1];
    // The unsigned difference makes one compare test both bounds, because a value below (r-1)^2
    // wraps to a huge difference. With r = 2, v = 5 returns 2, and v = 10 returns 3 and moves the
    // memory to r = 3.
    if (value - low < isqrtmemo_[4] - low) {  // (r-1)^2 <= v < (r+2)^2
      const int64_t r = static_cast<int64_t>(isqrtmemo_[0]);
      if (value < isqrtmemo_[2]) {  // one below: shift the memory down
        isqrtmemo_[0] = static_cast<uint64_t>(r - 1);
        isqrtmemo_[4] = isqrtmemo_[3];
        isqrtmemo_[3] = isqrtmemo_[2];
        isqrtmemo_[2] = isqrtmemo_[1];
        isqrtmemo_[1] = static_cast<uint64_t>((r - 2) * (r - 2));
        return static_cast<unsigned long>(r - 1);
      }
      if (value >= isqrtmemo_[3]) {  // one above: shift the memory up
        isqrtmemo_[0] = static_cast<uint64_t>(r + 1);
        isqrtmemo_[1] = isqrtmemo_[2];
        isqrtmemo_[2] = isqrtmemo_[3];
        isqrtmemo_[3] = isqrtmemo_[4];
        isqrtmemo_[4] = static_cast<uint64_t>((r + 3) * (r + 3));
        return static_cast<unsigned long>(r + 1);
      }
      return static_cast<unsigned long>(r);
    }
  }
  // Taken when remembering is off or v falls outside the window. The exact root is computed, and
  // when remembering, the memory is rebuilt around it.
  const unsigned long root = IsqrtExact_(v);
  if (remember) RememberIsqrt_(root);
  return root;
}

// The squares are summed in the argument's type and then rooted by the one-argument sqrt_.
float CMath::hypot_(float x, float y) { return sqrt_(x * x + y * y); }
double CMath::hypot_(double x, double y) { return sqrt_(x * x + y * y); }
float CMath::hypot_(float x, float y, float z) { return sqrt_(x * x + y * y + z * z); }
double CMath::hypot_(double x, double y, double z) { return sqrt_(x * x + y * y + z * z); }
float CMath::hypotinv_(float x, float y) { return sqrtinv_(x * x + y * y); }
double CMath::hypotinv_(double x, double y) { return sqrtinv_(x * x + y * y); }
float CMath::hypotinv_(float x, float y, float z) { return sqrtinv_(x * x + y * y + z * z); }
double CMath::hypotinv_(double x, double y, double z) { return sqrtinv_(x * x + y * y + z * z); }

// The array forms run three independent Newton chains side by side and avoid division; the one
// or two elements left over after the whole groups take the exact operation.
void CMath::invertarray_(double* a, unsigned long n) {
  const unsigned long groups = n / 3;
  for (unsigned long g = 0; g < groups; ++g, a += 3) {
    const double x0 = a[0], x1 = a[1], x2 = a[2];
    // The same exponent-negating estimate as InverseRootEstimate, applied to 1/x.
    double r0 = ReciprocalEstimate(x0), r1 = ReciprocalEstimate(x1), r2 = ReciprocalEstimate(x2);
    for (int step = 0; step < 4; ++step) {
      // A Newton step for 1/x; each step squares the relative error.
      r0 = r0 * (2.0 - x0 * r0);
      r1 = r1 * (2.0 - x1 * r1);
      r2 = r2 * (2.0 - x2 * r2);
    }
    a[0] = r0, a[1] = r1, a[2] = r2;
  }
  // a has already moved past the groups, so these are the last n % 3 elements. n = 0 does nothing.
  for (unsigned long k = 0; k < n % 3; ++k) a[k] = 1.0 / a[k];
}

namespace {

// Three inverse roots by four Newton steps each.
inline void InverseRoots3(const double* x, double* r) {
  double r0 = InverseRootEstimate(x[0]), r1 = InverseRootEstimate(x[1]), r2 = InverseRootEstimate(x[2]);
  const double h0 = 0.5 * x[0], h1 = 0.5 * x[1], h2 = 0.5 * x[2];
  for (int step = 0; step < 4; ++step) {
    r0 = r0 * (1.5 - h0 * r0 * r0);
    r1 = r1 * (1.5 - h1 * r1 * r1);
    r2 = r2 * (1.5 - h2 * r2 * r2);
  }
  // The writes come after every read of x, so r may be the same array as x, as in sqrtinvarray_.
  r[0] = r0, r[1] = r1, r[2] = r2;
}

}  // namespace

void CMath::sqrtarray_(double* a, unsigned long n) {
  const unsigned long groups = n / 3;
  for (unsigned long g = 0; g < groups; ++g, a += 3) {
    double r[3];
    InverseRoots3(a, r);
    // x * (1/sqrt(x)) is sqrt(x).
    a[0] *= r[0], a[1] *= r[1], a[2] *= r[2];
  }
  for (unsigned long k = 0; k < n % 3; ++k) a[k] = sqrt_(a[k]);
}

void CMath::sqrtinvarray_(double* a, unsigned long n) {
  const unsigned long groups = n / 3;
  // Passes the same pointer as input and output, so the inverse roots replace the elements in
  // place.
  for (unsigned long g = 0; g < groups; ++g, a += 3) InverseRoots3(a, a);
  for (unsigned long k = 0; k < n % 3; ++k) a[k] = sqrtinv_(a[k]);
}

// ---------------------------------------------------------------------------------------------
// Bit-trick estimates.
float CMath::frsqrte_(float x, unsigned long k) {
  // The caller supplies the constant k, which takes the place of the fixed constant in
  // InverseRootEstimate.
  return CorvixBitCast_<float>(static_cast<uint32_t>(k) - ((CorvixBitCast_<uint32_t>(x) >> 1) & 0x3FFFFFFFu));
}

double CMath::frsqrte_(double x, unsigned long k) {
  return WithHighWord(x, static_cast<uint32_t>(k) - ((HighWord(x) >> 1) & 0x3FFFFFFFu));
}

// Subtracting the bits from k negates the exponent, which gives a rough reciprocal.
float CMath::fres_(float x, unsigned long k) { return CorvixBitCast_<float>(static_cast<uint32_t>(k) - CorvixBitCast_<uint32_t>(x)); }

double CMath::fres_(double x, unsigned long k) {
  return WithHighWord(x, static_cast<uint32_t>(k) - HighWord(x));
}

// The pointer forms store the estimate back through p and also return it.
float CMath::frsqrte_(float* p, unsigned long k) { return *p = frsqrte_(*p, k); }
double CMath::frsqrte_(double* p, unsigned long k) { return *p = frsqrte_(*p, k); }
float CMath::fres_(float* p, unsigned long k) { return *p = fres_(*p, k); }
double CMath::fres_(double* p, unsigned long k) { return *p = fres_(*p, k); }

// ---------------------------------------------------------------------------------------------
// Polynomial shapes.
namespace {

// Splits u into a whole part k (truncated, one less for negative u) and the rest f; answers
// whether k is odd. Works in doubles, so huge arguments stay defined.
inline bool SplitPeriod(double u, double& f) {
  // For u = 2.25, k is 2 and f is 0.25. For u = -0.5, k is -1 and f is 0.5.
  double k = std::trunc(u);
  if (u < 0.0) k -= 1.0;
  f = u - k;
  // fmod keeps the sign, so fmod(-1, 2) = -1 is nonzero and counts as odd.
  return std::fmod(k, 2.0) != 0.0;
}

}  // namespace

double CMath::sinoid_(double x, float c0, float c1, float c2, float c3) {
  double f;
  // Each period of length 1/c3 gets the same cubic in f, and the sign flips on odd periods.
  const bool odd = SplitPeriod(c3 * x - c0, f);
  const double v = 2.0 * c0 - (c2 - c1 * f) * f * f;
  return odd ? -v : v;
}

double CMath::cosoid_(double x, float c0, float c1, float c2, float c3) {
  double f;
  const bool odd = SplitPeriod(c3 * x, f);
  const double v = c0 - (c2 - c1 * f) * f * f;
  return odd ? -v : v;
}

double CMath::atanoid_(double x, double c0, double c1, double c2, double c3, double c4, float t) {
  double y = std::fabs(x);
  // Arguments above t are folded by y = t / y, and the polynomial result is then reflected as c4 -
  // r. The sign of x is restored at the end.
  const bool inverted = y > t;
  if (inverted) y = t / y;
  const double y2 = y * y;
  double r = y + ((c0 * y + c1) * y2 + (c2 * y + c3)) * y2;
  if (inverted) r = c4 - r;
  return x < 0.0 ? -r : r;
}

double CMath::logoid2_(double x, double c0, double c1, double c2, double c3) {
  // Zero, negative, tiny and not-a-number arguments give 0 here, unlike the minus infinity from
  // log2_.
  if (!(x > 1e-307)) return 0.0;
  const uint64_t bits = CorvixBitCast_<uint64_t>(x);
  const int e = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  const double m = CorvixBitCast_<double>((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
  // The result is the exponent plus a cubic in the mantissa m, which lies in [1,2).
  return e + (c0 * m + c1) * m * m + (c2 * m + c3);
}

double CMath::logoid_(double x, double c0, double c1, double c2, double c3, double s) {
  return logoid2_(x, c0, c1, c2, c3) * s;
}

// Same body as logoid_: only the caller's s decides the base.
double CMath::logoid10_(double x, double c0, double c1, double c2, double c3, double s) {
  return logoid2_(x, c0, c1, c2, c3) * s;
}
