// The outside components as component modules: the filter shell's own roads to the image
// component and to the preset manager load the real modules through the real module loader.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "core/imaging/Image.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "examples/PresetManager/PresetManagerComponent.h"
#include "examples/TestHost/WicImage.h"
#include "filtershell/presets/zCImageIOLoad.h"
#include "filtershell/presets/zCPSPresets.h"
#include "filtershell/system/zCModuleComponent.h"
#include "filtershell/tests/support/ShellFixtures.h"
#include "hostplugin/QelvHub/zCCompLoader.h"
#include "testsupport/ResTestSupport.h"
#include "testsupport/TempFolder.h"
#include "uicore/messages/UIMsgSys.h"

namespace {
std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\'));
}

const char kManagerWindow[] = "QelvPresetManager";  // the manager's window class

struct CResources : ResFixture {
  using ResFixture::Put;
};

// Modules come from the program's folder; the persistent folder is the test's.
class OutsideComponents : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.IsValid());
    appl.SetApplFolder(ProgramFolder());
    appl.persFolder = folder.Path();
    ASSERT_EQ(kErrNone, zCComponent::Initialize());
  }
  void TearDown() override {
    zCComponent* loader = nullptr;
    if (zCComponent::CreateComponent(kCompLoaderClass, kCompLoaderClass, loader) == 0 && loader)
      static_cast<zCCompLoader*>(loader)->zCompLoaderUnloadAll();
    zCComponent::Terminate();
  }
  long NextImageFile(const std::string& path) {
    zCComponent* io = nullptr;
    long status = zCModuleComponent::Create("qelimageio", "zCImageIO", io);
    if (status) return status;
    zCCompMsg message(kMsgSetAttribute, kImageIOClass, 'file', reinterpret_cast<intptr_t>(path.c_str()), kTypeCString);
    status = io->MessageProc(message);
    zCSharedBase::Delete(io);
    return status;
  }

  CTestFolder folder;
  CShellTestAppl appl;
};
}  // namespace

// The image of a file, pixel for pixel and opaque; a file that cannot be read leaves the
// caller's pointer alone.
TEST_F(OutsideComponents, ImageComponentLoadsTheFileIntoANewImage) {
  SHostImage file;
  file.width = 3;
  file.height = 2;
  file.channels = 3;
  file.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
  CWicSession wic;
  std::string error;
  ASSERT_TRUE(wic.Save(folder / "small.png", file, error)) << error;

  ASSERT_EQ(kErrNone, NextImageFile(folder / "small.png"));
  CImage* image = nullptr;
  ASSERT_EQ(kErrNone, zCImageIOLoad::LoadImageA(image));
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(3u, image->Width());
  EXPECT_EQ(2u, image->Rows());
  {
    CImNavigator navigator(image);
    ASSERT_TRUE(navigator.IsValid());
    EXPECT_EQ(0xFFFF0000ul, navigator.Row(0)[0].Word);
    EXPECT_EQ(0xFF0000FFul, navigator.Row(0)[2].Word);
    EXPECT_EQ(0xFF28323Cul, navigator.Row(1)[1].Word);
  }
  delete image;

  ASSERT_EQ(kErrNone, NextImageFile(folder / "missing.png"));
  CImage* untouched = reinterpret_cast<CImage*>(0x1);
  EXPECT_NE(kErrNone, zCImageIOLoad::LoadImageA(untouched));
  EXPECT_EQ(reinterpret_cast<CImage*>(0x1), untouched);
}

// "favorites" leads to the manager's window; Save keeps the effect's state under a name, Load
// brings it back into the effect and reports to the canvas that a preset was applied.
TEST_F(OutsideComponents, PresetManagerSavesAndLoadsTheEffectThroughItsWindow) {
  ASSERT_EQ(kErrNone, zCUIMsgSys::Create());
  CFileSp file;
  ASSERT_EQ(kErrNone, file.Set((folder / "canvas.res").c_str(), 0, 0));
  CResourceEnv* env = new CResourceEnv(file, CFile::kPermReadWrite, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                                       CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 1,
                                       CSpoolSys::MRCFProc, CSpoolSys::kDefaultPriority, 0);
  ASSERT_TRUE(env->IsValid());
  ASSERT_TRUE(CResources::Put(env, "ixtx", 1, "preset pathnames", IxTextBlock(0, {"tint last.qel", "presets"})));
  CValueEffect effect;
  effect.value = "warm";
  zCProgressivePreview preview;
  preview.SetEffect(&effect);
  CImage previewImage(CImCreation(appl.SpoolEnv(), 4, 3), CImParms());
  {
    zCPSEffectHistory history(preview);
    zCPSPresets presets(preview, history);
    presets.SetCanvas(env, "pscanvas", 0x1234);
    presets.SetPreviewImage(&previewImage);
    ASSERT_EQ(kErrNone, presets.EngagePresetManager());
    HWND window = FindWindowA(kManagerWindow, nullptr);
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(IsWindowVisible(window));

    // A name that would leave the preset folder is refused.
    for (const char* name : {"..\\up", "a/b", "", "c:x"}) {
      SetDlgItemTextA(window, zCPresetManagerComponent::kNameField, name);
      SendMessageA(window, WM_COMMAND, zCPresetManagerComponent::kSave, 0);
    }
    EXPECT_EQ(0u, zCUIMsgSys::MsgSys()->Outstanding());
    SetDlgItemTextA(window, zCPresetManagerComponent::kNameField, "sunset");
    SendMessageA(window, WM_COMMAND, zCPresetManagerComponent::kSave, 0);
    EXPECT_EQ(0, GetFileAttributesA((folder / "presets\\sunset.qpf").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    HWND list = GetDlgItem(window, zCPresetManagerComponent::kPresetList);
    EXPECT_EQ(1, SendMessageA(list, LB_GETCOUNT, 0, 0));
    EXPECT_EQ(1u, zCUIMsgSys::MsgSys()->Outstanding());  // the report: nothing applied

    effect.value = "cold";
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    SendMessageA(window, WM_COMMAND, zCPresetManagerComponent::kLoad, 0);
    EXPECT_EQ("warm", effect.value);
    EXPECT_EQ(2u, zCUIMsgSys::MsgSys()->Outstanding());

    // Engaging again finds the same window; Close only hides it.
    SendMessageA(window, WM_COMMAND, zCPresetManagerComponent::kClose, 0);
    EXPECT_FALSE(IsWindowVisible(window));
    ASSERT_EQ(kErrNone, presets.EngagePresetManager());
    EXPECT_EQ(window, FindWindowA(kManagerWindow, nullptr));
    EXPECT_TRUE(IsWindowVisible(window));
  }
  // The canvas let go of the manager: its window is gone.
  EXPECT_EQ(nullptr, FindWindowA(kManagerWindow, nullptr));
  delete env;
  zCUIMsgSys::Dispose();
}
