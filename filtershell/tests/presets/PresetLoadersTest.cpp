// The preset part loaders: round trips in temporary preset files, what each loader writes and
// deletes, and how the parameter-image loader hands its image to the server.
#include "filtershell/presets/zCPresetLoaders.h"

#include <gtest/gtest.h>

#include <string>

#include "components/zCParmServer/zCGridCImage.h"
#include "core/imaging/Image.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/Subscriber.h"
#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/tests/support/ShellFixtures.h"
#include "testsupport/TempFolder.h"

namespace {

// Builds an image in the application's spool environment and fills every pixel with the given word
// only when it is valid; an invalid image is returned as it is.
CImage* NewImage(unsigned long width, unsigned long height, unsigned long pixel) {
  CImage* image = new CImage(CImCreation(CAppl::Appl()->SpoolEnv(), width, height), CImParms());
  if (image && image->IsValid()) image->SetIVs(pixel);
  return image;
}

// The first pixel's word, or a marker word when the navigator finds no pixels.
unsigned long FirstPixel(CImage* image) {
  CImNavigator nav(image);
  return nav.Pixels() ? nav.Pixels()->Word : 0xDEADBEEF;
}

// An image parameter of the server under the loader's name.
zCGridCImage* AddImageParm(zCParmServer& server, unsigned long pixel) {
  // A 3 x 3 image filled with the pixel is set on the parameter, which is added under the name the
  // parameter-image loader looks for.
  zCGridCImage* parm = new zCGridCImage;
  parm->SetImage(NewImage(3, 3, pixel), 1);
  EXPECT_EQ(kErrNone, server.AddParm(parm, zCDefParmImageLoader::DefParmImName(), ""));
  return parm;
}

class PresetLoaders : public ::testing::Test {
 protected:
  // Each test gets a fresh presets.qel in the temporary folder, created with the preset file's
  // creator and type; TearDown closes it.
  void SetUp() override {
    ASSERT_TRUE(folder.IsValid());
    appl.persFolder = folder.Path();
    CFileSp fsp;
    fsp.Set((folder / "presets.qel").c_str(), 0, 0);
    ASSERT_EQ(kErrNone, file.CreatePresetFile(fsp, (char*)zCPresetFile::Creator(), (char*)zCPresetFile::Type()));
  }
  void TearDown() override { file.CloseFile(0, 0); }

  // The bytes of a resource of the file, or "<none>".
  std::string Resource(const char* type, long id) {
    CSubscriber block(CSuCreation(CAppl::Appl()->SpoolEnv(), 0, 0));
    CSuParms parms(1, CResRef(type, id, 0));
    // A nonzero Load status means the resource is absent.
    if (file.Load(block, parms)) return "<none>";
    std::string bytes;
    {
      // The holder lives in its own scope, so the block is no longer held when it is unsubscribed.
      CHolder holder(&block, 0, 0, nullptr, 1);
      bytes = holder.IsHeld() ? std::string(block.Get(), block.Size()) : "<not held>";
    }
    block.Unsubscribe();
    return bytes;
  }
  bool Has(const char* type, long id) {
    unsigned long bytes = 0;
    // A nonzero answer from ResEntryDataSize is taken as the resource being present.
    return file.Environment()->ResEntryDataSize(CResRef(type, id, 0), bytes) != 0;
  }

  CTestFolder folder;
  CShellTestAppl appl;
  zCPresetFile file;
};

// Saving twice under id 3 leaves only the second text in the data resource.
TEST_F(PresetLoaders, ComponentTextRoundTripEndsWithItsZeroByte) {
  CValueEffect saved;
  saved.value = "first";
  zCDefCompLoader saver(&saved);
  ASSERT_EQ(kErrNone, saver.Save(&file, 3));
  saved.value = "second";
  ASSERT_EQ(kErrNone, saver.Save(&file, 3));  // replaces the first text

  // The saved text wraps each attribute as class::name::value;; between begin and end markers, and
  // the resource also stores the terminating zero byte, hence the push_back.
  std::string expected = "!Begin!zCValueEffect::value::second;;zCComponent::oid::0;;!!!End!";
  expected.push_back('\0');
  EXPECT_EQ(expected, Resource(zCPresetFile::DataResType(), 3));

  CValueEffect loaded;
  zCDefCompLoader reader(&loaded);
  EXPECT_EQ(kErrNone, reader.Load(&file, 3));
  EXPECT_EQ("second", loaded.value);
  EXPECT_NE(kErrNone, reader.Load(&file, 4));  // no such preset
}

// Loaders built without an effect, image or server answer kErrNone to save and load, and leave no
// resource of any of the three types at id 0.
TEST_F(PresetLoaders, LoadersWithoutTheirObjectDoNothing) {
  zCDefCompLoader comp;
  zCDefImageLoader image;
  zCDefParmImageLoader parmImage;
  for (zCPresetLoader* loader : std::initializer_list<zCPresetLoader*>{&comp, &image, &parmImage}) {
    EXPECT_EQ(kErrNone, loader->Save(&file, 0));
    EXPECT_EQ(kErrNone, loader->Load(&file, 0));
  }
  EXPECT_FALSE(Has(zCPresetFile::DataResType(), 0));
  EXPECT_FALSE(Has("DefImLoader", 0));
  EXPECT_FALSE(Has("defparmtype", 0));
}

// The image loader's resource type is "DefImLoader"; loading into a 1 x 1 image gives it the saved
// 5 x 4 size and pixels.
TEST_F(PresetLoaders, ImageRoundTripGivesAPrivateCopy) {
  CImage* original = NewImage(5, 4, 0xFF102030);
  zCDefImageLoader saver(original);
  ASSERT_STREQ("DefImLoader", saver.ImageResType());
  ASSERT_EQ(kErrNone, saver.Save(&file, 1));
  // Changing the original after the save must not reach the loaded copy.
  original->SetIVs(0xFF000000ul);

  CImage* copy = NewImage(1, 1, 0);
  zCDefImageLoader reader(copy);
  ASSERT_EQ(kErrNone, reader.Load(&file, 1));
  file.CloseFile(0, 0);  // the copy no longer needs the file
  EXPECT_EQ(5ul, copy->Width());
  EXPECT_EQ(0xFF102030ul, FirstPixel(copy));
  delete copy;
  delete original;
}

TEST_F(PresetLoaders, ParmImageLoaderKeepsTheFirstImageAndCreatesTheParameter) {
  CValueEffect effect;
  effect.value = "one";
  zCParmServer server;
  zCGridCImage* parm = AddImageParm(server, 0xFF0000FF);
  zCDefParmImageLoader saver(&effect, &server);
  ASSERT_EQ(kErrNone, saver.Save(&file, 2));
  effect.value = "two";
  parm->SetImage(NewImage(3, 3, 0xFF00FF00), 1);
  ASSERT_EQ(kErrNone, saver.Save(&file, 2));  // the text changes, the first image stays

  CValueEffect loadedEffect;
  zCParmServer loadedServer;
  zCDefParmImageLoader reader(&loadedEffect, &loadedServer);
  // Loading into an empty server creates a grid image parameter under the loader's name, holding
  // the first saved image.
  ASSERT_EQ(kErrNone, reader.Load(&file, 2));
  EXPECT_EQ("two", loadedEffect.value);
  zCParm* made = loadedServer.ParmRequest(zCDefParmImageLoader::DefParmImName());
  ASSERT_NE(nullptr, made);
  ASSERT_EQ(kGridCImageType, made->Type());
  CImage* image = static_cast<zCGridCImage*>(made)->Image();
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(0xFF0000FFul, FirstPixel(image));

  // A second load hands the image to the existing parameter.
  ASSERT_EQ(kErrNone, reader.Load(&file, 2));
  // After the second load the server still has one parameter, and it is the same one.
  EXPECT_EQ(1ul, loadedServer.Count());
  EXPECT_EQ(made, loadedServer.ParmRequest(zCDefParmImageLoader::DefParmImName()));
}

TEST_F(PresetLoaders, ParmImageLoaderOverAPresetWithoutImageOrWithAnotherParameter) {
  CValueEffect effect;
  effect.value = "plain";
  zCDefCompLoader comp(&effect);
  ASSERT_EQ(kErrNone, comp.Save(&file, 0));

  CValueEffect loaded;
  zCParmServer server;
  zCGridCImage* parm = AddImageParm(server, 0xFFABCDEF);
  zCDefParmImageLoader reader(&loaded, &server);
  // A preset saved by the component loader alone has no image: the text loads and the existing
  // parameter keeps its own pixel.
  EXPECT_EQ(kErrNone, reader.Load(&file, 0));
  EXPECT_EQ("plain", loaded.value);
  EXPECT_EQ(0xFFABCDEFul, FirstPixel(parm->Image()));

  // A parameter of another kind under the name is never taken for an image.
  zCDefParmImageLoader imageSaver(&effect, &server);
  ASSERT_EQ(kErrNone, imageSaver.Save(&file, 1));
  zCParmServer otherServer;
  ASSERT_EQ(kErrNone, otherServer.AddParm(new CPlainParm, zCDefParmImageLoader::DefParmImName(), ""));
  zCDefParmImageLoader otherReader(&loaded, &otherServer);
  // The load still answers kErrNone, and the server keeps its single parameter.
  EXPECT_EQ(kErrNone, otherReader.Load(&file, 1));
  EXPECT_EQ(1ul, otherServer.Count());
}

// Each loader deletes only its own type: the component loader the data resource, the
// parameter-image loader the "defparmtype" one, and the image loader "DefImLoader".
TEST_F(PresetLoaders, DeleteRemovesOnlyItsOwnResources) {
  CValueEffect effect;
  effect.value = "v";
  zCParmServer server;
  AddImageParm(server, 0xFF000000);
  CImage* image = NewImage(2, 2, 0xFF111111);
  zCDefParmImageLoader parmImage(&effect, &server);
  zCDefImageLoader imageLoader(image);
  zCDefCompLoader comp(&effect);
  ASSERT_EQ(kErrNone, parmImage.Save(&file, 0));
  ASSERT_EQ(kErrNone, imageLoader.Save(&file, 0));

  EXPECT_EQ(kErrNone, comp.Delete(&file, 0));
  EXPECT_FALSE(Has(zCPresetFile::DataResType(), 0));
  EXPECT_TRUE(Has("defparmtype", 0));
  EXPECT_TRUE(Has("DefImLoader", 0));
  EXPECT_EQ(kErrNone, parmImage.Delete(&file, 0));
  EXPECT_FALSE(Has("defparmtype", 0));
  EXPECT_TRUE(Has("DefImLoader", 0));
  EXPECT_EQ(kErrNone, imageLoader.Delete(&file, 0));
  EXPECT_FALSE(Has("DefImLoader", 0));
  EXPECT_EQ(kErrNone, imageLoader.Delete(&file, 0));  // nothing left: still 0
  delete image;
}

}  // namespace
