// Multiply and Screen in all three forms against a channel-by-channel reference, run the way
// callers run them: over whole lines, where the compiler vectorises the loop. Every source
// alpha meets every pair of source and destination channel values, then a random sample of
// whole pixel pairs follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/imaging/BlendModes.h"

namespace {

typedef unsigned long (*ModeFn)(unsigned long s, unsigned long d);
typedef long (*ChannelRule)(long sc, long dc, long a);

long Channel(unsigned long v, int shift) { return static_cast<long>((v >> shift) & 0xFF); }

// The modes written channel by channel, one branch per case.
long MultiplyFSRule(long sc, long dc, long) { return (sc * dc) >> 8; }
long MultiplyUnderscoreRule(long sc, long dc, long a) {
  const long whitened = 255 - (((255 - sc) * a) >> 8);
  return (whitened * dc) >> 8;
}
long ScreenFSRule(long sc, long dc, long) { return 255 - (((255 - sc) * (255 - dc)) >> 8); }
long ScreenUnderscoreRule(long sc, long dc, long a) { return ScreenFSRule((sc * a) >> 8, dc, a); }

unsigned long ApplyRule(ChannelRule rule, unsigned long s, unsigned long d) {
  const long a = Channel(s, 24);
  unsigned long out = d & 0xFF000000;
  for (int shift = 0; shift <= 16; shift += 8)
    out |= static_cast<unsigned long>(rule(Channel(s, shift), Channel(d, shift), a)) << shift;
  return out;
}

// The plain form: d at alpha 0, the full-strength form at 255, the underscore form between.
unsigned long ApplyPlain(ChannelRule fullStrength, ChannelRule underscore, unsigned long s, unsigned long d) {
  const long a = Channel(s, 24);
  if (a == 0) return d;
  return ApplyRule(a == 255 ? fullStrength : underscore, s, d);
}

struct ModeCase {
  const char* name;
  ModeFn mode;
  ChannelRule fullStrength;
  ChannelRule underscore;
  bool plain;  // with the shortcuts of the plain form
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

unsigned long Reference(const ModeCase& c, unsigned long s, unsigned long d) {
  return c.plain ? ApplyPlain(c.fullStrength, c.underscore, s, d) : ApplyRule(c.underscore, s, d);
}

// The mode over a line, as a caller's loop runs it.
[[gnu::noinline]] void RunLine(ModeFn mode, const std::vector<unsigned long>& s, std::vector<unsigned long>& d) {
  if (mode == IVMultiply) {
    for (size_t x = 0; x < d.size(); ++x) d[x] = IVMultiply(s[x], d[x]);
  } else if (mode == IVMultiply_) {
    for (size_t x = 0; x < d.size(); ++x) d[x] = IVMultiply_(s[x], d[x]);
  } else if (mode == IVMultiplyFS) {
    for (size_t x = 0; x < d.size(); ++x) d[x] = IVMultiplyFS(s[x], d[x]);
  } else if (mode == IVScreen) {
    for (size_t x = 0; x < d.size(); ++x) d[x] = IVScreen(s[x], d[x]);
  } else if (mode == IVScreen_) {
    for (size_t x = 0; x < d.size(); ++x) d[x] = IVScreen_(s[x], d[x]);
  } else {
    for (size_t x = 0; x < d.size(); ++x) d[x] = IVScreenFS(s[x], d[x]);
  }
}

class MultiplyScreenExact : public ::testing::TestWithParam<ModeCase> {
 protected:
  // Compares a line against the reference; reports the first difference only.
  void Check(const std::vector<unsigned long>& s, const std::vector<unsigned long>& d) {
    const ModeCase& c = GetParam();
    std::vector<unsigned long> out = d;
    RunLine(c.mode, s, out);
    for (size_t x = 0; x < d.size(); ++x) {
      const unsigned long expected = Reference(c, s[x], d[x]);
      const unsigned long single = c.mode(s[x], d[x]);  // a single call, outside any loop
      if (out[x] != expected || single != expected) {
        ADD_FAILURE() << c.name << std::hex << std::showbase << " s=" << s[x] << " d=" << d[x] << ": line " << out[x] << ", call "
                      << single << ", expected " << expected;
        ++failures;
        return;
      }
    }
  }
  int failures = 0;
};

// Every (alpha, source channel, destination channel): one line per alpha and source value, with
// the destination value running along the line. Each channel holds a different mapping of the
// two values, and the destination alphas vary, so that no channel or alpha is favoured.
TEST_P(MultiplyScreenExact, EveryAlphaAndChannelPair) {
  std::vector<unsigned long> s(256), d(256);
  for (unsigned long a = 0; a < 256 && failures == 0; ++a) {
    for (unsigned long sc = 0; sc < 256 && failures == 0; ++sc) {
      for (unsigned long dc = 0; dc < 256; ++dc) {
        s[dc] = (a << 24) | (sc << 16) | ((255 - sc) << 8) | ((sc * 37 + 11) & 0xFF);
        d[dc] = (((dc * 53) & 0xFF) << 24) | (dc << 16) | ((dc * 97 + 5) & 0xFF) << 8 | (255 - dc);
      }
      Check(s, d);
      // The same pairs with the channels' roles turned round.
      for (unsigned long dc = 0; dc < 256; ++dc) {
        s[dc] = (a << 24) | (((sc * 37 + 11) & 0xFF) << 16) | (sc << 8) | (255 - sc);
        d[dc] = (((dc * 53) & 0xFF) << 24) | (((dc * 97 + 5) & 0xFF) << 16) | (255 - dc) << 8 | dc;
      }
      Check(s, d);
    }
  }
}

// Random whole pixels, every source alpha equally often, in lines of odd length so that the
// vectorised loop's tail runs too.
TEST_P(MultiplyScreenExact, RandomPixelPairs) {
  unsigned long seed = 0x2545F491;
  auto next = [&seed]() {
    seed = seed * 1664525UL + 1013904223UL;
    return (seed >> 16) | (seed << 16);
  };
  std::vector<unsigned long> s(1021), d(1021);
  for (int line = 0; line < 1024 && failures == 0; ++line) {
    for (size_t x = 0; x < s.size(); ++x) {
      s[x] = (next() & 0x00FFFFFF) | (((x + line) & 0xFF) << 24);
      d[x] = next();
    }
    Check(s, d);
  }
}

const ModeCase kModes[] = {
    {"IVMultiply", IVMultiply, MultiplyFSRule, MultiplyUnderscoreRule, true},
    {"IVMultiply_", IVMultiply_, MultiplyFSRule, MultiplyUnderscoreRule, false},
    {"IVMultiplyFS", IVMultiplyFS, MultiplyFSRule, MultiplyFSRule, false},
    {"IVScreen", IVScreen, ScreenFSRule, ScreenUnderscoreRule, true},
    {"IVScreen_", IVScreen_, ScreenFSRule, ScreenUnderscoreRule, false},
    {"IVScreenFS", IVScreenFS, ScreenFSRule, ScreenFSRule, false},
};

INSTANTIATE_TEST_SUITE_P(Modes, MultiplyScreenExact, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == '_') ch = 'U';
                           return name;
                         });

}  // namespace
