// Loading an image through the image component: the messages, the hand-over and the clean-up.
#include "filtershell/presets/zCImageIOLoad.h"

#include <gtest/gtest.h>

#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/tests/support/FakeComponents.h"
#include "filtershell/tests/support/ShellFixtures.h"

namespace {

// Each test starts from zeroed fake-component counters and an empty message log.
class ImageIOLoad : public ::testing::Test {
 protected:
  void SetUp() override { CFakeComponents::Reset(); }
  CShellTestAppl appl;
};

TEST_F(ImageIOLoad, SuccessHandsTheImageOverAndEndsTheComponent) {
  // Two loads in a row: after each, no component is alive and created equals the call number, so
  // each load makes its own component and ends it.
  for (int call = 1; call <= 2; ++call) {
    CImage* image = nullptr;
    ASSERT_EQ(kErrNone, zCImageIOLoad::LoadImageA(image));
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(4ul, image->Width());
    EXPECT_EQ(3ul, image->Rows());
    delete image;
    EXPECT_EQ(0, CFakeComponents::alive);
    EXPECT_EQ(call, CFakeComponents::created);  // a fresh component every call
  }
  // Two messages per load: first the "cldr" loader is asked for the class attribute with the text
  // "qelimageio", then the created zCImageIO is given the image under 'ulim' with the image data
  // type.
  ASSERT_EQ(4u, CFakeComponents::seen.size());  // the loader is asked again every call
  const SSeenMessage& load = CFakeComponents::seen[0];
  EXPECT_EQ("cldr", load.who);
  EXPECT_EQ(kMsgGetAttribute, load.code);
  EXPECT_EQ(kCompClass, load.attribute);
  EXPECT_EQ("qelimageio", load.text);
  const SSeenMessage& hand = CFakeComponents::seen[1];
  EXPECT_EQ("zCImageIO", hand.who);
  EXPECT_EQ(kMsgSetAttribute, hand.code);
  EXPECT_EQ('ulim', hand.attribute);
  EXPECT_EQ(kCImageDataType, hand.dataType);
}

TEST_F(ImageIOLoad, FailuresLeaveTheCallersPointerAlone) {
  struct Case {
    long loader, component;
  } cases[] = {{0, 24}, {13, 0}};
  // A loader answering 13 stops before any component exists; a component answering 24 is created
  // once and still ended. The failing status is returned either way.
  for (const Case& c : cases) {
    CFakeComponents::Reset();
    CFakeComponents::loaderAnswer = c.loader;
    CFakeComponents::answers['ulim'] = c.component;
    // A marker pointer shows that the caller's variable is left as it was on failure.
    CImage* image = reinterpret_cast<CImage*>(0x10);
    EXPECT_EQ(c.loader ? c.loader : c.component, zCImageIOLoad::LoadImageA(image));
    EXPECT_EQ(reinterpret_cast<CImage*>(0x10), image);
    EXPECT_EQ(0, CFakeComponents::alive);
    EXPECT_EQ(c.loader ? 0 : 1, CFakeComponents::created);
  }
}

}  // namespace
