// The component-module loader: modules in the application's folder, loaded once by their path,
// nothing kept of a module that could not be loaded, the working folder given back.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "components/zCComponent/zCComponent.h"
#include "core/application/Platform.h"
#include "core/runtime/status/CorvixStatus.h"
#include "hostplugin/QelvHub/zCCompLoader.h"
#include "testsupport/TestAppl.h"

namespace {
struct SBox {
  std::string text, caption;
  unsigned style;
};
std::vector<SBox> boxes;

int RecordBox(const char* text, const char* caption, unsigned int style) {
  boxes.push_back({text ? text : "", caption ? caption : "", style});
  return IDOK;
}

std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

// Application-relative paths lead into the test program's folder, where the modules lie.
class CLoaderAppl : public CTestAppl {
 public:
  long ResolveApplRelative(char* const path, CFileSp& out) override {
    return CFileSp::ResolveRelativeTo(ProgramFolder().c_str(), path, out);
  }
};

class CompLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    boxes.clear();
    CPlatform::SetMessageBoxProc(RecordBox);
    ASSERT_EQ(0, zCComponent::Initialize());
    loader = new zCCompLoader;
    // A library that is no component module: it has no type procedure.
    std::string folder = ProgramFolder();
    CopyFileA((folder + "zCEffect.dll").c_str(), (folder + "NoTypeProc.zcm").c_str(), FALSE);
  }
  void TearDown() override {
    CPlatform::SetMessageBoxProc(nullptr);
    delete loader;
    zCComponent::Terminate();
  }
  long Load(const char* name) {
    zEClass cls = 0;
    long type = 0;
    return loader->zCompLoaderLoadPlugin("", name, cls, type);
  }

  CLoaderAppl appl;
  zCCompLoader* loader = nullptr;
};
}  // namespace

TEST_F(CompLoader, LoadsAModuleOnceByItsPath) {
  zEClass cls = 0;
  long type = 0;
  ASSERT_EQ(0, loader->zCompLoaderLoadPlugin("", "QelvTint", cls, type));
  EXPECT_EQ(kEffectClass, cls);
  EXPECT_EQ('tint', type);
  EXPECT_EQ(0, Load("qelvtint"));  // the same file
  zCCompMsg request(kMsgGetAttribute, kCompLoaderClass, kCompClass, reinterpret_cast<intptr_t>("QelvTint"), kTypeCString);
  EXPECT_EQ(0, loader->MessageProc(request));
  EXPECT_EQ(1u, loader->Count());
  EXPECT_NE(nullptr, GetModuleHandleA("QelvTint.zcm"));
  // The effect module started its filter system; it ends before the module goes, as in a run.
  char* scratch = nullptr;
  zCComponent::SendMessageToTarget(zCCompMsg(kMsgTerm, kFilterSysClass, kFilterSysClass), scratch);
  EXPECT_EQ(0, loader->zCompLoaderUnloadAll());
  EXPECT_EQ(0u, loader->Count());
  EXPECT_EQ(nullptr, GetModuleHandleA("QelvTint.zcm"));
}

// A module that could not be loaded leaves no record: a later request tries again. A library
// that does not load is shown in a box of its own, captioned with the module's path; a library
// without a type procedure is not shown.
TEST_F(CompLoader, FailedLoadsLeaveNothing) {
  char before[MAX_PATH];
  GetCurrentDirectoryA(sizeof before, before);
  EXPECT_EQ(kErrFailedCreation, Load("NoSuchModule"));
  ASSERT_EQ(1u, boxes.size());
  EXPECT_STRCASEEQ((ProgramFolder() + "NoSuchModule.zcm").c_str(), boxes[0].caption.c_str());
  EXPECT_FALSE(boxes[0].text.empty());
  EXPECT_EQ((unsigned)(MB_OK | MB_ICONERROR), boxes[0].style);
  EXPECT_EQ(kErrFailedCreation, Load("NoTypeProc"));
  EXPECT_EQ(0u, loader->Count());
  char after[MAX_PATH];
  GetCurrentDirectoryA(sizeof after, after);
  EXPECT_STREQ(before, after);
  EXPECT_EQ(kErrFailedCreation, Load("NoSuchModule"));
  EXPECT_EQ(2u, boxes.size());
  EXPECT_TRUE(appl.messages.empty());  // not the application's error box
}

TEST_F(CompLoader, NamesNameFilesInTheFolderOnly) {
  for (const char* name : {"..\\QelvTint", "sub/QelvTint", "C:QelvTint", ""}) {
    EXPECT_EQ(kErrInvalidParameter, Load(name)) << name;
  }
  zCCompMsg wrongType(kMsgGetAttribute, kCompLoaderClass, kCompClass, reinterpret_cast<intptr_t>("QelvTint"), 'ut32');
  EXPECT_EQ(0, loader->MessageProc(wrongType));
  EXPECT_EQ(0u, loader->Count());
}
