// The component-module loader: modules in the application's folder, loaded once by their path,
// nothing kept of a module that could not be loaded, the libraries beside a module found without
// moving the working folder, and a module ended before it goes.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "components/zCComponent/zCComponent.h"
#include "core/application/Platform.h"
#include "core/runtime/status/CorvixStatus.h"
#include "hostplugin/QelvHub/tests/fixtures/LoaderLog.h"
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

// The fixture modules' folder, relative to the application's folder.
const char kFixtures[] = "..\\fixtures\\loader";

std::string WorkingFolder() {
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof folder, folder);
  return folder;
}

class CompLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    boxes.clear();
    CPlatform::SetMessageBoxProc(RecordBox);
    ASSERT_EQ(kErrNone, zCComponent::Initialize());
    loader = new zCCompLoader;
    SetEnvironmentVariableA(QELV_LOADER_LOG, nullptr);
  }
  void TearDown() override {
    CPlatform::SetMessageBoxProc(nullptr);
    delete loader;
    zCComponent::Terminate();
    SetEnvironmentVariableA(QELV_LOADER_LOG, nullptr);
  }
  long Load(const char* name, const char* folder = "") {
    zEClass cls = 0;
    long type = 0;
    return loader->zCompLoaderLoadPlugin(folder, name, cls, type);
  }
  static std::string Log() {
    char log[4096] = "";
    GetEnvironmentVariableA(QELV_LOADER_LOG, log, sizeof log);
    return log;
  }

  CLoaderAppl appl;
  zCCompLoader* loader = nullptr;
};
}  // namespace

TEST_F(CompLoader, LoadsAModuleOnceByItsPath) {
  zEClass cls = 0;
  long type = 0;
  ASSERT_EQ(kErrNone, loader->zCompLoaderLoadPlugin("", "QelvTint", cls, type));
  EXPECT_EQ(kEffectClass, cls);
  EXPECT_EQ('tint', type);
  EXPECT_EQ(kErrNone, Load("qelvtint"));  // the same file
  zCCompMsg request(kMsgGetAttribute, kCompLoaderClass, kCompClass, reinterpret_cast<intptr_t>("QelvTint"), kTypeCString);
  EXPECT_EQ(kErrNone, loader->MessageProc(request));
  EXPECT_EQ(1u, loader->Count());
  EXPECT_NE(nullptr, GetModuleHandleA("QelvTint.zcm"));
  // The effect module started its filter system; it ends before the module goes, as in a run.
  char* scratch = nullptr;
  zCComponent::SendMessageToTarget(zCCompMsg(kMsgTerm, kFilterSysClass, kFilterSysClass), scratch);
  EXPECT_EQ(kErrNone, loader->zCompLoaderUnloadAll());
  EXPECT_EQ(0u, loader->Count());
  EXPECT_EQ(nullptr, GetModuleHandleA("QelvTint.zcm"));
}

// A module that could not be loaded leaves no record: a later request tries again. A library
// that does not load is shown in a box of its own, captioned with the module's path; a library
// without a type procedure is not shown.
TEST_F(CompLoader, FailedLoadsLeaveNothing) {
  const std::string before = WorkingFolder();
  EXPECT_EQ(kErrFailedCreation, Load("NoSuchModule"));
  ASSERT_EQ(1u, boxes.size());
  EXPECT_STRCASEEQ((ProgramFolder() + "NoSuchModule.zcm").c_str(), boxes[0].caption.c_str());
  EXPECT_FALSE(boxes[0].text.empty());
  EXPECT_EQ((unsigned)(MB_OK | MB_ICONERROR), boxes[0].style);
  EXPECT_EQ(kErrFailedCreation, Load("loadernotype", kFixtures));  // no type procedure
  EXPECT_EQ(nullptr, GetModuleHandleA("loadernotype.zcm"));
  EXPECT_EQ(0u, loader->Count());
  EXPECT_EQ(before, WorkingFolder());
  EXPECT_EQ(kErrFailedCreation, Load("NoSuchModule"));
  EXPECT_EQ(2u, boxes.size());
  EXPECT_TRUE(appl.messages.empty());  // not the application's error box
}

// The library that a module needs lies beside it and nowhere else: it is found there, and the
// process's working folder is the same while the module loads as before and after.
TEST_F(CompLoader, LibrariesBesideTheModuleAreFoundWithoutMovingTheWorkingFolder) {
  const std::string before = WorkingFolder();
  ASSERT_EQ(kErrNone, Load("loaderneeds", kFixtures));
  EXPECT_EQ("folder=" + before, Log());
  EXPECT_NE(nullptr, GetModuleHandleA("loaderdep.dll"));
  EXPECT_EQ(before, WorkingFolder());
  EXPECT_EQ(kErrNone, loader->zCompLoaderUnloadAll());
  EXPECT_EQ(nullptr, GetModuleHandleA("loaderneeds.zcm"));
}

// A module whose class started but refused the message after the start is ended ('term') before
// its library goes, and leaves no record.
TEST_F(CompLoader, AModuleThatRefusesThePostStartIsEndedBeforeItGoes) {
  EXPECT_EQ(kErrUnexpectedStatus, Load("loaderpoit", kFixtures));
  EXPECT_EQ("init poit term unloaded", Log());
  EXPECT_EQ(nullptr, GetModuleHandleA("loaderpoit.zcm"));
  EXPECT_EQ(0u, loader->Count());
}

TEST_F(CompLoader, NamesNameFilesInTheFolderOnly) {
  for (const char* name : {"..\\QelvTint", "sub/QelvTint", "C:QelvTint", ""}) {
    EXPECT_EQ(kErrInvalidParameter, Load(name)) << name;
  }
  zCCompMsg wrongType(kMsgGetAttribute, kCompLoaderClass, kCompClass, reinterpret_cast<intptr_t>("QelvTint"), 'ut32');
  EXPECT_EQ(kErrNone, loader->MessageProc(wrongType));
  EXPECT_EQ(0u, loader->Count());
}
