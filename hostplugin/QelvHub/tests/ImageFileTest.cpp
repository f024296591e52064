// The test host's image files go through the platform's imaging component: a lossless round trip
// keeps every byte, in colour and in grey.
#include <gtest/gtest.h>

#include "examples/TestHost/WicImage.h"
#include "testsupport/TempFolder.h"

TEST(ImageFiles, LosslessRoundTrips) {
  CTestFolder folder;
  CWicSession wic;
  for (long channels : {3L, 1L}) {
    for (const char* name : {"round.png", "round.bmp", "round.tif"}) {
      if (channels == 1 && std::string(name) == "round.bmp") continue;  // bitmaps keep no grey form
      SCOPED_TRACE(name);
      SHostImage image;
      image.width = 5;
      image.height = 3;
      image.channels = channels;
      for (long i = 0; i < 5 * 3 * channels; ++i) image.pixels.push_back((unsigned char)(i * 17));
      std::string error;
      ASSERT_TRUE(wic.Save(folder / name, image, error)) << error;
      SHostImage back;
      ASSERT_TRUE(wic.Load(folder / name, back, error)) << error;
      EXPECT_EQ(5, back.width);
      EXPECT_EQ(3, back.height);
      EXPECT_EQ(image.channels, back.channels);
      EXPECT_EQ(image.pixels, back.pixels);
    }
  }
  SHostImage image;
  std::string error;
  EXPECT_FALSE(wic.Load(folder / "missing.png", image, error));
  EXPECT_FALSE(error.empty());
}
