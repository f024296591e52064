// qelvhost as a user runs it: its command line, what it tells on the terminal, its exit code and
// the files it leaves. Every file lies in a temporary folder.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "examples/TestHost/DeliveryBuffer.h"
#include "examples/TestHost/HostProgram.h"
#include "examples/TestHost/WicImage.h"
#include "examples/TintEffect/TintEffect.h"
#include "examples/tests/TempPrefs.h"
#include "examples/tests/TestImages.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TintRunSupport.h"

namespace {
using TintRun::Block;

class HostProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.IsValid());
    ASSERT_TRUE(prefs.IsValid());
    SHostImage image = PatternImage(40, 30, 3);
    std::string error;
    ASSERT_TRUE(wic.Save(In(), In(), image, error)) << error;
  }

  std::string In() const { return folder / "in.png"; }
  std::string Out() const { return folder / "out.png"; }

  // Runs qelvhost with the words given; its terminal is kept in out and err.
  int Run(const std::vector<std::string>& args) {
    std::ostringstream o, e;
    int exit = CHostProgram(o, e).Run(args);
    out = o.str();
    err = e.str();
    return exit;
  }
  bool ErrSays(const std::string& words) const { return err.find(words) != std::string::npos; }
  // The files of the folder besides the input.
  std::vector<std::string> Written() const {
    std::vector<std::string> names;
    for (const std::string& name : folder.Names())
      if (name != "in.png") names.push_back(name);
    return names;
  }
  SHostImage Read(const std::string& path) {
    SHostImage image;
    std::string error;
    EXPECT_TRUE(wic.Load(path, image, error)) << error;
    return image;
  }

  CTestFolder folder;
  CTempPrefs prefs;
  CWicSession wic;
  std::string out, err;
};
}  // namespace

// The README's two commands: a run that saves its parameters, and a repeat from them that gives
// the same pixels. Progress reaches 100 % and saving has its own line; the image is written
// before the parameters.
TEST_F(HostProgram, ARunAndItsRepeat) {
  ASSERT_EQ(0, Run({In(), Out(), "--save-parms", folder / "tinted.parms"})) << err;
  EXPECT_EQ(Block(50, "FF8020"), CTestFolder::Read(folder / "tinted.parms"));
  EXPECT_TRUE(ErrSays("filtering 100%")) << err;
  EXPECT_TRUE(ErrSays("saving 100%")) << err;
  EXPECT_LT(out.find("wrote " + Out()), out.find("wrote " + folder / "tinted.parms")) << out;
  ASSERT_EQ(0, Run({In(), folder / "again.png", "--repeat", folder / "tinted.parms"})) << err;
  EXPECT_EQ(Read(Out()).pixels, Read(folder / "again.png").pixels);
  EXPECT_NE(Read(In()).pixels, Read(Out()).pixels);
  std::vector<std::string> expected = {"again.png", "out.png", "tinted.parms"};
  EXPECT_EQ(expected, Written());
}

// Where the results go is checked before the filter runs; nothing at all is written when it
// cannot be written.
TEST_F(HostProgram, AnOutputThatCannotBeWrittenStopsTheRunFirst) {
  struct SCase {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{In(), folder / "no folder\\out.png"}, "cannot write beside it"},
      {{In(), folder / "out.gif"}, "unknown image file extension"},
      {{In(), Out(), "--save-parms", folder / "no folder\\p.parms"}, "cannot write beside it"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_EQ(CHostProgram::kNotWritten, Run(c.args));
    EXPECT_TRUE(ErrSays(c.says)) << err;
    EXPECT_FALSE(ErrSays("filtering")) << err;
    EXPECT_TRUE(Written().empty());
  }
}

// A run that ends on the spot (as the editor's stop for a kept pointer or a crash ends it) leaves
// nothing beside the target: the proof that the folder is writable went by itself. The run goes
// on in a child copy of this program, in this test's folder.
const char kEndedRunFolder[] = "QELV_HOST_ENDED_RUN_FOLDER";

TEST(HostProgramChild, DISABLED_ARunThatEndsOnTheSpot) {
  if (!IsChildTest(kEndedRunFolder)) GTEST_SKIP() << "runs only in the child of ARunThatEndsEarlyLeavesNothing";
  char folder[MAX_PATH] = "";
  GetEnvironmentVariableA(kEndedRunFolder, folder, sizeof folder);
  std::ostringstream out, err;
  const std::string in = std::string(folder) + "\\in.png";
  CHostProgram(out, err).Run({in, std::string(folder) + "\\out.png", "--plugin", "qelvendingplugin.dll",
                              "--save-parms", std::string(folder) + "\\p.parms"});
  ADD_FAILURE() << "the run came back: " << err.str();
}

TEST_F(HostProgram, ARunThatEndsEarlyLeavesNothing) {
  EXPECT_EQ(86u, RunChildTest("HostProgramChild.DISABLED_ARunThatEndsOnTheSpot", kEndedRunFolder, folder.Path().c_str()));
  EXPECT_TRUE(Written().empty());
}

// The editor serves only what its image has: a plug-in that asks for rows, columns or planes
// beyond it, or for more dummy planes than the editor pads with, is refused at the advance, while
// the requests within it are served; the run ends with the refusal, writing nothing. The plug-in
// answers 100 + the row of its table that went otherwise. An image with a transparency plane has
// one plane more to serve.
TEST_F(HostProgram, RequestsBeyondTheImageAreRefused) {
  SHostImage clear = PatternImage(256, 256, 3);
  clear.transparency.assign(256 * 256, 128);
  const struct SCase {
    const char* name;
    SHostImage image;
    const char* kind;
  } cases[] = {
      {"opaque.png", PatternImage(256, 256, 3), "256 x 256, RGB\n"},
      {"clear.png", clear, "256 x 256, RGB with transparency"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    ASSERT_TRUE(wic.Save(folder / c.name, c.image, error)) << error;
    EXPECT_EQ(CHostProgram::kNotWritten, Run({folder / c.name, Out(), "--plugin", "qelvstrayingplugin.dll"}));
    EXPECT_TRUE(out.find(c.kind) != std::string::npos) << out;
    EXPECT_TRUE(ErrSays("the filter answered -30100 (not applied)")) << err;
    EXPECT_FALSE(CTestFolder::Exists(Out()));
  }
}

// A target as long as the system lets a path be is written, though its temporary name beside it
// would be longer.
TEST_F(HostProgram, ATargetAtThePathLimitIsWritten) {
  const std::string deep = folder / std::string(200 - folder.Path().size(), 'd');
  ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr));
  const std::string target = deep + "\\" + std::string(MAX_PATH - 1 - deep.size() - 5, 'o') + ".png";
  ASSERT_EQ(MAX_PATH - 1u, target.size());
  ASSERT_EQ(0, Run({In(), target, "--save-parms", deep + "\\" + std::string(MAX_PATH - 1 - deep.size() - 7, 'p') + ".parms"}))
      << err;
  EXPECT_EQ(40, Read(target).width);
  EXPECT_EQ(2u, CTestFolder::NamesIn(deep).size());
}

// An image within the editor's sizes that the memory cannot hold is told in words, and nothing is
// written: one that the free memory cannot hold, and one larger than the process can address.
// Only a 32-bit process runs out of room before the machine does.
TEST_F(HostProgram, AnImageThatTheMemoryCannotHoldIsTold) {
  if (sizeof(void*) > 4) GTEST_SKIP() << "a 64-bit process would take the machine's memory";
  for (long side : {26000L, 32767L}) {
    SCOPED_TRACE(side);
    // The header of a 24-bit bitmap: the pixels are read only once there is room for them.
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42;
    file.bfOffBits = file.bfSize = sizeof file + sizeof info;
    info.biSize = sizeof info;
    info.biWidth = info.biHeight = side;
    info.biPlanes = 1;
    info.biBitCount = 24;
    CTestFolder::Write(folder / "large.bmp", std::string(reinterpret_cast<const char*>(&file), sizeof file) +
                                                 std::string(reinterpret_cast<const char*>(&info), sizeof info));
    EXPECT_EQ(CHostProgram::kNotWritten, Run({folder / "large.bmp", Out()}));
    const std::string size = std::to_string(side) + " x " + std::to_string(side);
    EXPECT_TRUE(ErrSays(folder / "large.bmp: not enough memory for a " + size + " image")) << err;
  }
  std::vector<std::string> left = {"large.bmp"};
  EXPECT_EQ(left, Written());
}

// An area that the memory cannot hold is answered with no block, never thrown through the
// plug-in's call.
TEST(HostDeliveryBuffer, AnAreaThatTheMemoryCannotHoldGetsNoBlock) {
  for (bool move : {false, true}) {
    SCOPED_TRACE(move);
    CDeliveryBuffer buffer;
    EXPECT_EQ(nullptr, buffer.Make((size_t)-1 / 2, move));
    EXPECT_NE(nullptr, buffer.Make(16, move));
  }
}

// An image that cannot be put in place (its name is taken by a folder) leaves neither a part
// of it nor the parameters behind.
TEST_F(HostProgram, AFailedSaveLeavesNothingHalfWritten) {
  ASSERT_TRUE(CreateDirectoryA(Out().c_str(), nullptr));
  EXPECT_EQ(CHostProgram::kNotWritten, Run({In(), Out(), "--save-parms", folder / "tinted.parms"}));
  EXPECT_TRUE(ErrSays("cannot put the file in place")) << err;
  std::vector<std::string> left = {"out.png"};
  EXPECT_EQ(left, Written());  // the folder, as it was
}

// A damaged parameter file is refused, naming the file and the line; nothing is written.
TEST_F(HostProgram, DamagedParameterFilesAreRefused) {
  const std::string good = Block(70, "2050FF");
  struct SCase {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"empty", "", "the file is empty"},
      {"noise", std::string("\x8f\x03\xfe random bytes \x00\x11", 20), "line 1: byte 1 is 0x8F, not text"},
      {"text", "amount=70\n", "line 1: byte 10 is 0x0A"},
      {"no begin", "QelvTint::amount::70;;!!!End!" + std::string(1, '\0'), "line 1: does not begin with \"!Begin!\""},
      {"cut short", good.substr(0, 30), "line 1: has no end marker"},
      {"second cut", good + good.substr(0, good.size() - 8), "line 2: has no end marker"},
      {"no NUL", good.substr(0, good.size() - 1), "line 1: is not ended by a NUL byte"},
      {"no effect", "!Begin!nothing here!End!" + std::string(1, '\0'), "line 1: names no effect"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string parms = folder / "damaged.parms";
    CTestFolder::Write(parms, c.bytes);
    EXPECT_EQ(CHostProgram::kNotWritten, Run({In(), Out(), "--repeat", parms}));
    EXPECT_TRUE(ErrSays(parms + ": not a parameter file: ")) << err;
    EXPECT_TRUE(ErrSays(c.says)) << err;
    EXPECT_FALSE(CTestFolder::Exists(Out()));
  }
  EXPECT_EQ(CHostProgram::kNotWritten, Run({In(), Out(), "--repeat", folder / "missing.parms"}));
  EXPECT_TRUE(ErrSays("missing.parms: cannot read the parameters")) << err;
}

// A value out of the effect's range is clamped by the effect, and the user is told.
TEST_F(HostProgram, ClampedValuesAreTold) {
  CTestFolder::Write(folder / "wild.parms", Block(150, "2050FF"));
  ASSERT_EQ(0, Run({In(), Out(), "--repeat", folder / "wild.parms"})) << err;
  EXPECT_TRUE(ErrSays("wild.parms, line 1: QelvTint amount 150 became 100")) << err;
  CTestFolder::Write(folder / "tame.parms", Block(70, "2050ff"));
  ASSERT_EQ(0, Run({In(), Out(), "--repeat", folder / "tame.parms"})) << err;
  EXPECT_FALSE(ErrSays("became")) << err;
}

// --abort-after takes only a count; a cancel writes nothing and shows no full progress line.
TEST_F(HostProgram, AbortAfter) {
  for (const char* bad : {"abc", "", "4294967296", "2147483648", "-1", "+3", "1e3", "3 "}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(CHostProgram::kUsage, Run({In(), Out(), "--abort-after", bad}));
    EXPECT_TRUE(ErrSays("is not a count")) << err;
  }
  long count = 0;
  EXPECT_TRUE(CHostProgram::ParseCount("2147483647", count));
  EXPECT_EQ(2147483647, count);

  // Three strips of the sample effect: the abort test is asked after each.
  const long rowsPerStrip = (long)(zCTintEffect::kStripBytes / (1024 * 3));
  SHostImage large = PatternImage(1024, 3 * rowsPerStrip - 10, 3);
  std::string error;
  ASSERT_TRUE(wic.Save(folder / "large.bmp", folder / "large.bmp", large, error)) << error;
  for (const char* after : {"0", "1", "2"}) {
    SCOPED_TRACE(after);
    EXPECT_EQ(CHostProgram::kNotWritten, Run({folder / "large.bmp", Out(), "--abort-after", after}));
    EXPECT_TRUE(ErrSays("cancelled: nothing written")) << err;
    EXPECT_FALSE(ErrSays("100%")) << err;
    EXPECT_FALSE(CTestFolder::Exists(Out()));
  }
  EXPECT_EQ(0, Run({folder / "large.bmp", Out(), "--abort-after", "1000"})) << err;
}

// Errors say what failed in words, with the code after.
TEST_F(HostProgram, ErrorsInWords) {
  CTestFolder::Write(folder / "text.png", "just some text, not a picture");
  struct SCase {
    std::vector<std::string> args;
    const char* says;
    int exit;
  } cases[] = {
      {{folder / "missing.png", Out()}, "opening the image failed: no such file (0x80070002)", 1},
      {{folder / "text.png", Out()}, "opening the image failed: not an image", 1},
      {{In(), Out(), "--plugin", folder / "none.dll"}, "none.dll: not a filter plug-in", 1},
      {{In()}, "usage: qelvhost", 2},
      {{In(), Out(), "--colour"}, "--colour: unknown option", 2},
      {{In(), Out(), "--repeat"}, "--repeat: a value must follow", 2},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_EQ(c.exit, Run(c.args));
    EXPECT_TRUE(ErrSays(c.says)) << err;
  }
  std::vector<std::string> left = {"text.png"};
  EXPECT_EQ(left, Written());
}

// The forms that tools write go through the whole run; an RGBA image keeps its alpha, which the
// plug-in got as the editor's transparency plane.
TEST_F(HostProgram, TransparencyGoesThroughTheRun) {
  SHostImage image = PatternImage(9, 7, 3);
  for (long i = 0; i < 63; ++i) image.transparency.push_back((unsigned char)(i * 4));
  std::string error;
  ASSERT_TRUE(wic.Save(folder / "rgba.png", folder / "rgba.png", image, error)) << error;
  ASSERT_EQ(0, Run({folder / "rgba.png", Out()})) << err;
  EXPECT_TRUE(out.find("9 x 7, RGB with transparency") != std::string::npos) << out;
  SHostImage back = Read(Out());
  EXPECT_EQ(image.transparency, back.transparency);
  EXPECT_NE(image.pixels, back.pixels);

  ASSERT_EQ(0, Run({folder / "rgba.png", folder / "out.jpg"})) << err;
  EXPECT_TRUE(ErrSays("out.jpg: this format keeps no transparency")) << err;
}

// The smallest image the filter takes is 2 x 2; a smaller one is refused by the plug-in, in words.
TEST_F(HostProgram, TheSmallestImages) {
  std::string error;
  ASSERT_TRUE(wic.Save(folder / "two.png", folder / "two.png", PatternImage(2, 2, 3), error)) << error;
  ASSERT_TRUE(wic.Save(folder / "one.png", folder / "one.png", PatternImage(1, 5, 1), error)) << error;
  EXPECT_EQ(0, Run({folder / "two.png", Out()})) << err;
  EXPECT_EQ(CHostProgram::kNotWritten, Run({folder / "one.png", folder / "one-out.png"}));
  EXPECT_TRUE(ErrSays("not applied")) << err;
  EXPECT_FALSE(CTestFolder::Exists(folder / "one-out.png"));
}
