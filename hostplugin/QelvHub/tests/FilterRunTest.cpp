// One filter run end to end: the editor's stand-in calls the sample effect's plug-in, which runs
// the plug-in module, loads the effect module and applies the effect without a dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/application/Platform.h"
#include "examples/TestHost/HostEditor.h"
#include "examples/tests/TempPrefs.h"
#include "hostplugin/QelvHub/zCPSApplFilter.h"
#include "testsupport/TintRunSupport.h"

namespace {
using namespace TintRun;

SHostImage MakeImage(long width, long height, long channels, unsigned char value) {
  SHostImage image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  image.pixels.assign((size_t)(width * height * channels), value);
  return image;
}

class FilterRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(prefs.IsValid());
    shownMessages.clear();
    CPlatform::SetMessageBoxProc(RecordMessage);
    ASSERT_TRUE(editor.LoadPlugin("QelvTintFilter.dll"));
  }
  void TearDown() override { CPlatform::SetMessageBoxProc(nullptr); }

  short Run(SHostImage& image) { return editor.Run(image, options); }

  CTempPrefs prefs;  // the plug-in's settings stay out of the program folder
  CHostEditor editor;
  CHostEditor::SRunOptions options;
};
}  // namespace

// Black and white pixels tinted halfway towards FF8020: each channel moves half the way, the
// halves cut toward zero.
TEST_F(FilterRun, AppliesTheDefaultTintAndSavesItsParameters) {
  SHostImage image = MakeImage(5, 4, 3, 0);
  for (long x = 0; x < 5; ++x) std::memset(image.Pixel(x, 3), 255, 3);
  ASSERT_EQ(0, Run(image));
  const unsigned char* black = image.Pixel(2, 1);
  const unsigned char* white = image.Pixel(4, 3);
  EXPECT_EQ(127, black[0]);
  EXPECT_EQ(64, black[1]);
  EXPECT_EQ(16, black[2]);
  EXPECT_EQ(255, white[0]);
  EXPECT_EQ(192, white[1]);
  EXPECT_EQ(144, white[2]);
  EXPECT_EQ(Block(50, "FF8020"), editor.Parameters());
  EXPECT_TRUE(shownMessages.empty());
  EXPECT_EQ(0u, editor.OpenHandles());
  EXPECT_GT(editor.ProgressCalls(), 0);
}

// The parameters decide the result; a repeat from the saved text gives the same pixels.
TEST_F(FilterRun, RepeatsFromSavedParametersWithoutADialog) {
  struct SCase {
    long amount;
    const char* color;
    unsigned char expected[3];  // for a pixel of 100, 100, 100
  } cases[] = {
      {0, "FF8020", {100, 100, 100}},
      {100, "0000FF", {0, 0, 255}},
      {25, "FFFFFF", {138, 138, 138}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.amount);
    editor.SetParameters(Block(c.amount, c.color));
    SHostImage first = MakeImage(7, 3, 3, 100);
    ASSERT_EQ(0, Run(first));
    EXPECT_EQ(0, std::memcmp(c.expected, first.Pixel(6, 2), 3));
    EXPECT_EQ(Block(c.amount, c.color), editor.Parameters());
    SHostImage again = MakeImage(7, 3, 3, 100);
    ASSERT_EQ(0, Run(again));
    EXPECT_EQ(first.pixels, again.pixels);
  }
}

// Every block of the parameter text is an effect of its own: two halfway tints to black leave a
// quarter.
TEST_F(FilterRun, RestoresEveryEffectOfTheParameterText) {
  editor.SetParameters(Block(50, "000000") + Block(50, "000000"));
  SHostImage image = MakeImage(4, 4, 3, 200);
  ASSERT_EQ(0, Run(image));
  EXPECT_EQ(50, image.Pixel(1, 1)[0]);
  EXPECT_EQ(Block(50, "000000") + Block(50, "000000"), editor.Parameters());
}

TEST_F(FilterRun, GreyImagesAndMasks) {
  editor.SetParameters(Block(100, "FFFFFF"));
  SHostImage grey = MakeImage(6, 4, 1, 10);
  ASSERT_EQ(0, Run(grey));
  EXPECT_EQ(255, grey.pixels[0]);

  SHostImage masked = MakeImage(6, 4, 3, 0);
  masked.mask.assign(24, 0);
  for (long x = 0; x < 6; ++x) masked.mask[(size_t)(2 * 6 + x)] = 255;
  ASSERT_EQ(0, Run(masked));
  EXPECT_EQ(0, masked.Pixel(3, 1)[1]);    // outside the selection
  EXPECT_EQ(255, masked.Pixel(3, 2)[1]);  // inside
}

// What the tint gives for one byte: amount percent of the way to target, weighted by the mask's
// byte, cut toward zero.
unsigned char Tinted(unsigned char from, unsigned char target, long amount, unsigned char mask) {
  return (unsigned char)(from + (target - from) * amount * mask / 25500);
}

// A pointer that the editor hands out is good only until its next advance: with an editor that
// moves its buffers at every advance the result is the same as with one that keeps them, with a
// mask and without, in colour and in grey (and the transparency plane stays as it was).
TEST_F(FilterRun, TheSameResultWhenTheEditorMovesItsBuffers) {
  const unsigned char target[3] = {0x20, 0xC0, 0xFF};
  const unsigned char grey = (unsigned char)((77 * 0x20 + 151 * 0xC0 + 28 * 0xFF) >> 8);
  for (bool move : {false, true}) {
    for (long channels : {3L, 1L}) {
      for (bool masked : {false, true}) {
        SCOPED_TRACE(testing::Message() << "moving " << move << ", channels " << channels << ", mask " << masked);
        options.moveBuffers = move;
        editor.SetParameters(Block(60, "20C0FF"));
        SHostImage image = MakeImage(37, 23, channels, 0);
        for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = (unsigned char)(i * 7);
        if (masked)
          for (long i = 0; i < 37 * 23; ++i) image.mask.push_back((unsigned char)(i % 3 == 0 ? 0 : i * 5));
        for (long i = 0; i < 37 * 23; ++i) image.transparency.push_back((unsigned char)(255 - i));
        const SHostImage before = image;
        ASSERT_EQ(0, Run(image));
        for (long i = 0; i < 37 * 23; ++i) {
          const unsigned char m = masked ? before.mask[(size_t)i] : 255;
          for (long c = 0; c < channels; ++c) {
            const size_t at = (size_t)(i * channels + c);
            ASSERT_EQ(Tinted(before.pixels[at], channels == 1 ? grey : target[c], 60, m), image.pixels[at]) << "pixel " << i;
          }
        }
        EXPECT_EQ(before.transparency, image.transparency);
        EXPECT_EQ(0u, editor.OpenHandles());
      }
    }
  }
}

// A cancel reaches the editor as its own cancel answer, wherever it happens.
TEST_F(FilterRun, CancelAtSeveralPoints) {
  struct SCase {
    long abortAfter;
    long cancelAdvanceAfter;
  } cases[] = {{-1, 0}, {-1, 1}, {-1, 2}, {0, -1}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.abortAfter << " " << c.cancelAdvanceAfter);
    options.abortAfterCalls = c.abortAfter;
    options.cancelAdvanceAfter = c.cancelAdvanceAfter;
    SHostImage image = MakeImage(64, 64, 3, 0);
    EXPECT_EQ(kHostUserCanceled, Run(image));
    EXPECT_EQ(0u, editor.OpenHandles());
    EXPECT_TRUE(shownMessages.empty());
  }
  options = CHostEditor::SRunOptions();
  SHostImage image = MakeImage(8, 8, 3, 0);
  EXPECT_EQ(0, Run(image));
  EXPECT_EQ(127, image.Pixel(0, 0)[0]);
}

// A run that fails before the framework started leaves the next run in the same process intact.
TEST_F(FilterRun, AFailedRunThenAGoodOne) {
  SHostImage thin = MakeImage(1, 5, 3, 0);
  EXPECT_EQ(1, Run(thin));
  EXPECT_EQ(1u, shownMessages.size());
  EXPECT_EQ(0, thin.pixels[0]);
  SHostImage image = MakeImage(4, 4, 3, 0);
  EXPECT_EQ(0, Run(image));
  EXPECT_EQ(127, image.Pixel(3, 3)[0]);
}

// The editor calls the plug-in module directly, after a name of a module that is not there: the
// run fails with a message, and a later run loads its module as usual.
TEST_F(FilterRun, AMissingEffectModuleIsReportedAndTheNextRunLoadsItsOwn) {
  CHostEditor direct;
  ASSERT_TRUE(direct.LoadPlugin("QelvHub.dll", "ENTRYPOINT"));
  SETENTRYNAME("NoSuchEffect");
  SHostImage image = MakeImage(4, 4, 3, 9);
  EXPECT_EQ(1, direct.Run(image, options));
  EXPECT_EQ(9, image.pixels[0]);
  EXPECT_FALSE(shownMessages.empty());
  SETENTRYNAME("QelvTint");
  EXPECT_EQ(0, direct.Run(image, options));
  EXPECT_NE(9, image.pixels[0]);
}

// A run with the dialog shows the sample effect's dialog: examples/tests/DialogRunTest.cpp.

// An editor with the signature that keeps the core on its own memory: the run is the same.
TEST_F(FilterRun, AnEditorWhoseMemoryTheCoreDoesNotUse) {
  options.hostSig = kHostSigOwnMemory;
  SHostImage image = MakeImage(4, 4, 3, 0);
  EXPECT_EQ(0, Run(image));
  EXPECT_EQ(127, image.Pixel(1, 2)[0]);
  EXPECT_EQ(0u, editor.OpenHandles());
}
