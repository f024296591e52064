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
#include "testsupport/TempFolder.h"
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

// Works in another folder for its lifetime.
class CWorkingFolder {
 public:
  explicit CWorkingFolder(const std::string& folder) : before(WorkingFolder()) { SetCurrentDirectoryA(folder.c_str()); }
  ~CWorkingFolder() { SetCurrentDirectoryA(before.c_str()); }
  CWorkingFolder(const CWorkingFolder&) = delete;
  CWorkingFolder& operator=(const CWorkingFolder&) = delete;

 private:
  std::string before;
};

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
  EXPECT_EQ("folder=" + before + " tlnd:init tlnd:poit", Log());
  EXPECT_NE(nullptr, GetModuleHandleA("loaderdep.dll"));
  EXPECT_EQ(before, WorkingFolder());
  EXPECT_EQ(kErrNone, loader->zCompLoaderUnloadAll());
  EXPECT_EQ(nullptr, GetModuleHandleA("loaderneeds.zcm"));
}

// The library that a module needs may lie beside the program instead, as a library shipped with
// the editor does; it is found there whatever folder the process works in.
TEST_F(CompLoader, LibrariesBesideTheProgramAreFound) {
  CTestFolder elsewhere;
  ASSERT_TRUE(elsewhere.IsValid());
  {
    CWorkingFolder moved(elsewhere.Path());
    EXPECT_EQ(kErrNone, Load("loaderneedsprog", kFixtures));
    EXPECT_EQ(elsewhere.Path(), WorkingFolder());
  }
  EXPECT_TRUE(boxes.empty()) << boxes[0].text;
  EXPECT_NE(nullptr, GetModuleHandleA("loaderprogdep.dll"));
  EXPECT_EQ(kErrNone, loader->zCompLoaderUnloadAll());
}

// Unloading ends the modules newest first, each with 'prit' to every class and then 'term' to
// its own, and frees their libraries only after every module has ended, newest first again.
TEST_F(CompLoader, UnloadingEndsTheModulesNewestFirstThenFreesThem) {
  ASSERT_EQ(kErrNone, Load("loaderneeds", kFixtures));
  ASSERT_EQ(kErrNone, Load("loaderneedsprog", kFixtures));
  SetEnvironmentVariableA(QELV_LOADER_LOG, nullptr);
  EXPECT_EQ(kErrNone, loader->zCompLoaderUnloadAll());
  EXPECT_EQ("tlnp:prit tlnp:term tlnd:prit tlnd:term tlnp:unloaded tlnd:unloaded", Log());
  EXPECT_EQ(0u, loader->Count());
}

// A module whose class started but refused the message after the start is ended ('term') before
// its library goes, and leaves no record.
TEST_F(CompLoader, AModuleThatRefusesThePostStartIsEndedBeforeItGoes) {
  EXPECT_EQ(kErrUnexpectedStatus, Load("loaderpoit", kFixtures));
  EXPECT_EQ("tlpf:init tlpf:poit tlpf:term tlpf:unloaded", Log());
  EXPECT_EQ(nullptr, GetModuleHandleA("loaderpoit.zcm"));
  EXPECT_EQ(0u, loader->Count());
}

namespace {
// What the system's message box showed, read from its window when it was activated.
struct SShownBox {
  int count = 0;
  std::string caption, text;
  bool owned = false;
  HICON icon = nullptr;
};
SShownBox shown;
HHOOK boxHook = nullptr;

BOOL CALLBACK FindIcon(HWND child, LPARAM data) {
  if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return TRUE;
  *reinterpret_cast<HICON*>(data) = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
  return FALSE;
}

// Reads the box as the user sees it, then answers it OK.
LRESULT CALLBACK ReadBox(int code, WPARAM wParam, LPARAM lParam) {
  HWND box = reinterpret_cast<HWND>(wParam);
  char name[16] = "";
  if (code == HCBT_ACTIVATE && GetClassNameA(box, name, sizeof name) && std::string(name) == "#32770") {
    char text[512] = "";
    ++shown.count;
    GetWindowTextA(box, text, sizeof text);
    shown.caption = text;
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the message's static text
    shown.text = text;
    shown.owned = GetWindow(box, GW_OWNER) != nullptr;
    EnumChildWindows(box, FindIcon, reinterpret_cast<LPARAM>(&shown.icon));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  }
  return CallNextHookEx(boxHook, code, wParam, lParam);
}

// Should the box never be seen, it is closed after a while, so that the test fails instead of
// waiting for a user.
BOOL CALLBACK AnswerOK(HWND window, LPARAM) {
  PostMessageA(window, WM_COMMAND, IDOK, 0);
  return TRUE;
}

void CALLBACK CloseForgottenBoxes(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), AnswerOK, 0); }
}  // namespace

// The failure is shown in the system's own box: without owner, captioned with the module's path,
// with the error icon and the system's text for the error.
TEST_F(CompLoader, AFailedLoadShowsTheSystemsBox) {
  CPlatform::SetMessageBoxProc(nullptr);
  shown = SShownBox();
  boxHook = SetWindowsHookExA(WH_CBT, ReadBox, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, boxHook);
  UINT_PTR guard = SetTimer(nullptr, 0, 20000, CloseForgottenBoxes);
  EXPECT_EQ(kErrFailedCreation, Load("NoSuchModule"));
  KillTimer(nullptr, guard);
  UnhookWindowsHookEx(boxHook);
  ASSERT_EQ(1, shown.count);
  EXPECT_STRCASEEQ((ProgramFolder() + "NoSuchModule.zcm").c_str(), shown.caption.c_str());
  EXPECT_FALSE(shown.owned);
  EXPECT_EQ(LoadIconA(nullptr, IDI_ERROR), shown.icon);
  char expected[512] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_MOD_NOT_FOUND,
                 MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), expected, sizeof expected, nullptr);
  EXPECT_EQ(std::string(expected), shown.text);
  EXPECT_FALSE(shown.text.empty());
}

TEST_F(CompLoader, NamesNameFilesInTheFolderOnly) {
  for (const char* name : {"..\\QelvTint", "sub/QelvTint", "C:QelvTint", ""}) {
    EXPECT_EQ(kErrInvalidParameter, Load(name)) << name;
  }
  zCCompMsg wrongType(kMsgGetAttribute, kCompLoaderClass, kCompClass, reinterpret_cast<intptr_t>("QelvTint"), 'ut32');
  EXPECT_EQ(kErrNone, loader->MessageProc(wrongType));
  EXPECT_EQ(0u, loader->Count());
}
