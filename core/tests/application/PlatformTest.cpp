// The Win32 application layer with real windows under Wine: the whole run with the shared data
// folder beside the test program, message dispatch into receiver events, the key path, task
// switching, path resolution, and the host's process state given back after a run.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <float.h>
#include <locale.h>
#include <mbctype.h>
#include <dlgs.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/application/Platform.h"
#include "core/application/WindowsEnv.h"
#include "core/runtime/code/Fragment.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/TempFolder.h"

namespace {

std::vector<std::string> boxes;

int RecordBox(const char* text, const char*, unsigned int) {
  boxes.push_back(text);
  return IDOK;
}

class CTestPlatform : public CPlatform {
 public:
  CTestPlatform() : CPlatform(CPlatformParms("Qelv platform tests", 0, 0, 0, GetModuleHandleA(nullptr), nullptr, 0, 0)) {
    SetMessageBoxProc(RecordBox);
  }
  ~CTestPlatform() override { SetMessageBoxProc(nullptr); }

  std::vector<std::string> trace;
  void (*onRunBegin)(CTestPlatform*) = nullptr;
  bool hadEnvironments = false;
  int passes = 0;

  void RunBegin() override {
    hadEnvironments = SpoolEnv() && ResEnv() && ResEnv()->IsValid() && FragmentSys() && CorvixCover();
    if (onRunBegin) onRunBegin(this);
  }
  void RunningLoop() override {
    ++passes;
    CPlatform::RunningLoop();
    if (passes > 1000) StopNow();  // a test that fails must not hang
  }
};

// Records "<name>:<code>:<message>" for every event; consumes what `consume` names.
struct SRecorder {
  const char* name;
  std::vector<std::string>* trace;
  long consumeCode = -1;
  unsigned char keepChar = 0;
};

long RecorderP(intptr_t identity, const CCFEntryParms* message, CCFEntryData*) {
  SRecorder* r = reinterpret_cast<SRecorder*>(identity);
  CPlatformData* data = reinterpret_cast<CPlatformData*>(message->Par0());
  long code = message->Value();
  if (code == kEvPointer || code == kEvModality || code == kEvOsModality) return 0;  // no window message
  r->trace->push_back(std::string(r->name) + ":" + std::to_string(message->Value()) + ":" +
                      std::to_string(data->Message()));
  if (message->Value() != r->consumeCode) return 0;
  if (r->keepChar) data->SetRemoveWmChar(0);
  return 1;
}

intptr_t Id(SRecorder& r) { return reinterpret_cast<intptr_t>(&r); }

class Platform : public ::testing::Test {
 protected:
  void SetUp() override {
    boxes.clear();
    appl = new CTestPlatform;
    ASSERT_TRUE(appl->IsValid());
    ASSERT_NE(nullptr, appl->AppWindow());
    ASSERT_NE(nullptr, appl->AppMenuBar());
    MSG drop;
    while (PeekMessageA(&drop, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // The tests' recorders live on their stacks: they leave the lists before the windows go.
  void TearDown() override {
    appl->ReceiversCF().RemoveAllMembers();
    appl->OperSysCF().RemoveAllMembers();
    delete appl;
  }

  CTestPlatform* appl = nullptr;
  std::vector<std::string> trace;
};

const long kMsg = kEvWindowsMessage;

TEST_F(Platform, PostedMessagesArriveAsEventsByPriorityAfterTheSystemList) {
  SRecorder ten{"ten", &trace}, five{"five", &trace}, os{"os", &trace};
  appl->SubscribeToRCF(Id(ten), RecorderP, 10);
  appl->SubscribeToRCF(Id(five), RecorderP, 5);
  appl->SubscribeToOCF(Id(os), RecorderP, 0);
  PostMessageA(appl->AppWindow(), WM_APP + 5, 0, 0);
  appl->Dispatch();
  const std::string app = std::to_string(WM_APP + 5);
  EXPECT_EQ((std::vector<std::string>{"os:0:" + app, "five:" + std::to_string(kMsg + WM_APP + 5) + ":" + app,
                                      "ten:" + std::to_string(kMsg + WM_APP + 5) + ":" + app,
                                      "five:5:" + app, "ten:5:" + app}),
            trace);
  trace.clear();
  os.consumeCode = 0;  // the raw list consumes: no receiver event
  PostMessageA(appl->AppMenuBar(), WM_APP + 6, 0, 0);
  appl->Dispatch();
  EXPECT_EQ(std::vector<std::string>{"os:0:" + std::to_string(WM_APP + 6)}, trace);
}

// A consumed key-down drops the character message with the same lParam, unless the receiver
// cleared Message2; Alt alone is consumed only while intercepted; buttons under OS modality go
// to the last offer.
TEST_F(Platform, KeyPathAndButtonDowns) {
  SRecorder keys{"k", &trace};
  keys.consumeCode = kEvKey;
  appl->SubscribeToRCF(Id(keys), RecorderP, 0);
  const std::string down = std::to_string(WM_KEYDOWN), chr = std::to_string(WM_CHAR);
  for (unsigned char keepChar = 0; keepChar < 2; ++keepChar) {
    trace.clear();
    keys.keepChar = keepChar;
    PostMessageA(appl->AppWindow(), WM_KEYDOWN, VK_F5, 0x3F0001);
    PostMessageA(appl->AppWindow(), WM_CHAR, 'x', 0x3F0001);
    appl->Dispatch();
    std::vector<std::string> expected = {"k:1:" + down};
    if (keepChar) expected.push_back("k:1:" + chr);
    EXPECT_EQ(expected, trace) << "keepChar " << (int)keepChar;
  }

  keys.consumeCode = -1;
  const std::string sys = std::to_string(WM_SYSKEYDOWN);
  trace.clear();
  PostMessageA(appl->AppWindow(), WM_SYSKEYDOWN, VK_MENU, 0x20380001);
  appl->Dispatch();
  EXPECT_EQ(std::vector<std::string>{"k:1:" + sys}, trace);
  appl->SetInterceptAlt(0);
  trace.clear();
  PostMessageA(appl->AppWindow(), WM_SYSKEYDOWN, VK_MENU, 0x20380001);
  appl->Dispatch();
  EXPECT_EQ((std::vector<std::string>{"k:1:" + sys, "k:5:" + sys}), trace);

  const std::string button = std::to_string(WM_LBUTTONDOWN);
  trace.clear();
  PostMessageA(appl->AppWindow(), WM_LBUTTONDOWN, 0, MAKELPARAM(3, 4));
  appl->Dispatch();
  EXPECT_EQ((std::vector<std::string>{"k:0:" + button, "k:5:" + button}), trace);
  appl->BeginOsModality();
  trace.clear();
  PostMessageA(appl->AppWindow(), WM_LBUTTONDOWN, 0, MAKELPARAM(3, 4));
  appl->Dispatch();
  appl->EndOsModality();
  EXPECT_EQ(std::vector<std::string>{"k:5:" + button}, trace);
}

TEST_F(Platform, SuspendAndResumeAreSentOncePerChange) {
  SRecorder r{"r", &trace};
  appl->SubscribeToRCF(Id(r), RecorderP, 0);
  const std::string activate = std::to_string(WM_ACTIVATEAPP);
  SendMessageA(appl->AppWindow(), WM_ACTIVATEAPP, 0, 0);
  SendMessageA(appl->AppWindow(), WM_ACTIVATEAPP, 0, 0);
  EXPECT_FALSE(appl->IsFrontProcess());
  EXPECT_FALSE(appl->ShiftDown());  // keys read false in the background
  SendMessageA(appl->AppWindow(), WM_ACTIVATEAPP, 1, 0);
  SendMessageA(appl->AppWindow(), WM_ACTIVATEAPP, 1, 0);
  EXPECT_TRUE(appl->IsFrontProcess());
  EXPECT_EQ((std::vector<std::string>{"r:3:" + activate, "r:4:" + activate}), trace);
}

TEST_F(Platform, RecordsAnswerKeyAndCharacterCodes) {
  CPlatformData down(appl->AppWindow(), WM_KEYDOWN, VK_F2, 0, 0), chr(appl->AppWindow(), WM_CHAR, 'q', 0, 0);
  down.SetMessage0(VK_F2), down.SetMessage1(VK_F2);
  chr.SetMessage0('q'), chr.SetMessage1('q');
  EXPECT_EQ((unsigned long)VK_F2, down.CharCode());
  EXPECT_EQ((unsigned long)VK_F2, down.KeyCode());
  EXPECT_EQ((unsigned long)'q', chr.CharCode());
  EXPECT_EQ(0ul, chr.KeyCode());
  CReceiverData plain;
  EXPECT_FALSE(plain.ShiftWasDown() || plain.ControlWasDown() || plain.OptionWasDown() || plain.CommandWasDown());
}

// The click that WaitClick waits for is eaten; in the background it does not wait at all.
TEST_F(Platform, WaitClickEatsTheClickAndGivesUpInTheBackground) {
  SRecorder r{"r", &trace};
  appl->SubscribeToRCF(Id(r), RecorderP, 0);
  PostMessageA(appl->AppWindow(), WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
  appl->WaitClick(1, 1, 0);
  const std::string button = std::to_string(WM_LBUTTONDOWN);
  EXPECT_EQ(std::vector<std::string>{"r:5:" + button}, trace);  // not sent as a button event
  SendMessageA(appl->AppWindow(), WM_ACTIVATEAPP, 0, 0);
  appl->WaitClick(0, 1, 1);
  appl->WaitClick(1, 1, 1);
  SendMessageA(appl->AppWindow(), WM_ACTIVATEAPP, 1, 0);
}

long CountBeats(intptr_t identity, const CCFEntryParms*, CCFEntryData*) {
  ++*reinterpret_cast<int*>(identity);
  return 0;
}

// A click of the primary button through the system's input, a moment after the wait began.
DWORD WINAPI ClickSoon(void*) {
  const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
  INPUT input = {};
  input.type = INPUT_MOUSE;
  Sleep(200);
  input.mi.dwFlags = swapped ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  SendInput(1, &input, sizeof input);
  Sleep(200);
  input.mi.dwFlags = swapped ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof input);
  return 0;
}

// Without beat the wait only watches the button; with beat and without dispatch its heartbeats
// leave the messages in the queue.
TEST_F(Platform, WaitClickBeatsOnlyWhenAskedTo) {
  struct SCase {
    unsigned char beat, dispatch;
    bool beats;
  } cases[] = {{0, 0, false}, {0, 1, false}, {1, 0, true}};
  int beats = 0;
  ASSERT_TRUE(appl->SubscribeToHCF(reinterpret_cast<intptr_t>(&beats), CountBeats));
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.beat << (int)c.dispatch);
    beats = 0;
    SendMessageA(appl->AppWindow(), WM_ACTIVATEAPP, 1, 0);  // a click elsewhere may have taken it
    PostMessageA(appl->AppWindow(), WM_APP + 7, 0, 0);
    HANDLE clicker = CreateThread(nullptr, 0, ClickSoon, nullptr, 0, nullptr);
    const DWORD started = GetTickCount();
    appl->WaitClick(c.beat, c.dispatch, 0);
    const DWORD waited = GetTickCount() - started;
    WaitForSingleObject(clicker, 5000);
    CloseHandle(clicker);
    EXPECT_EQ(c.beats, beats > 0);
    EXPECT_GE(waited, 150u);  // it waited for the click
    MSG message;
    EXPECT_TRUE(PeekMessageA(&message, appl->AppWindow(), WM_APP + 7, WM_APP + 7, PM_REMOVE));
    while (PeekMessageA(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
  }
  appl->RemoveFromHCF(reinterpret_cast<intptr_t>(&beats));
}

TEST_F(Platform, MenuBarShowsAtTheTopAndHidesOffTheScreen) {
  EXPECT_TRUE(appl->MenuBarHidden());
  RECT frame;
  appl->ShowMenuBar();
  appl->ShowMenuBar();
  GetWindowRect(appl->AppMenuBar(), &frame);
  EXPECT_EQ(-GetSystemMetrics(SM_CXDLGFRAME), frame.left);
  EXPECT_EQ(-GetSystemMetrics(SM_CYDLGFRAME), frame.top);
  EXPECT_FALSE(appl->MenuBarHidden());
  EXPECT_EQ(0, appl->MenuBarRect().top);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), appl->MenuBarRect().right);
  appl->HideMenuBar();
  GetWindowRect(appl->AppMenuBar(), &frame);
  EXPECT_EQ(-5000, frame.left);
  EXPECT_TRUE(appl->MenuBarHidden());
  CiRect desktop = appl->CorvixDesktop();
  EXPECT_GE(desktop.right - desktop.left, 640);
  EXPECT_GE(desktop.bottom - desktop.top, 480);
}

// The file dialogs, driven from a second thread as a user would: it waits for each dialog of the
// test thread, then types the name and confirms, confirms a replacement, or cancels.
struct SDialogScript {
  const char* name;        // null: cancel
  bool confirmReplace;     // answer yes when the dialog asks whether to replace the file
  const char* selection;   // with an empty name: confirm once the folder tree shows this folder
  const char* path;        // ... whose full path is this
  bool centred = false;    // what the driver saw: the dialog in the middle of the screen
  bool classic = false;    // ... the classic file dialog (with its folder list)
};

// One dialog run: the driver's script, the test thread that shows the dialog, an event that the
// test thread sets when its dialog call has come back, and what the driver could not do.
struct SDialogRun {
  SDialogScript script;
  DWORD thread;
  HANDLE returned;
  std::string failure;
};

// How long the driver waits for a dialog to show, for the folder tree to show its folder, and for
// the dialog call to come back once the script is played.
const DWORD kDialogWaitMs = 10000;

struct SDialogSearch {
  HWND* found;
  HWND except;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM data) {
  SDialogSearch* s = reinterpret_cast<SDialogSearch*>(data);
  char name[16];
  GetClassNameA(window, name, sizeof name);
  if (window == s->except || !IsWindowVisible(window) || std::string(name) != "#32770") return TRUE;
  *s->found = window;
  return FALSE;
}

// A visible dialog of the run's thread other than except; null when none showed in time or the
// dialog call came back without one.
HWND FindDialog(const SDialogRun& run, HWND except) {
  for (DWORD waited = 0; waited < kDialogWaitMs; waited += 20) {
    HWND found = nullptr;
    SDialogSearch search = {&found, except};
    EnumThreadWindows(run.thread, MatchDialog, reinterpret_cast<LPARAM>(&search));
    if (found) return found;
    if (WaitForSingleObject(run.returned, 20) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

// The name of the folder tree's selected item, or "" while there is none.
std::string TreeSelection(HWND dialog) {
  HWND tree = FindWindowExA(dialog, nullptr, "SysTreeView32", nullptr);
  HTREEITEM item = tree ? reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)) : nullptr;
  char text[MAX_PATH] = "";
  TVITEMA query = {};
  query.mask = TVIF_TEXT;
  query.hItem = item;
  query.pszText = text;
  query.cchTextMax = sizeof text;
  if (!item || !SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&query))) return "";
  return text;
}

// The folder browser selects its first folder after it opens; on a loaded machine that takes a
// while, and Wine's browser now and then drops that first selection while it is still filling its
// tree. The driver waits until the tree shows the folder and asks for the selection again, as the
// dialog's own start did, when it has not come after 2 s. False when it never came.
bool WaitForTreeSelection(HWND dialog, const char* name, const char* path) {
  for (DWORD waited = 0; waited < kDialogWaitMs; waited += 20) {
    if (!lstrcmpiA(TreeSelection(dialog).c_str(), name)) return true;
    if (waited == 2000 && path) SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(path));
    Sleep(20);
  }
  return false;
}

// Plays the script on the dialog and notes where it showed and which kind it is; answers what it
// could not do, or "".
std::string PlayScript(SDialogRun& run) {
  SDialogScript& script = run.script;
  HWND dialog = FindDialog(run, nullptr);
  if (!dialog) return "no dialog showed";
  RECT frame;
  GetWindowRect(dialog, &frame);
  script.centred = std::abs((frame.left + frame.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2) <= 1 &&
                   std::abs((frame.top + frame.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2) <= 1;
  script.classic = GetDlgItem(dialog, lst2) != nullptr;
  if (!script.name) {
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return "";
  }
  if (!*script.name) {  // confirm what the dialog shows, once it shows the expected folder
    if (!WaitForTreeSelection(dialog, script.selection, script.path))
      return std::string("the folder tree never showed ") + script.selection;
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    return "";
  }
  SetDlgItemTextA(dialog, edt1, script.name);
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  // Wine's classic save dialog may take an existing name without asking; a question that shows is
  // answered yes.
  if (script.confirmReplace) {
    if (HWND box = FindDialog(run, dialog)) PostMessageA(box, WM_COMMAND, IDYES, 0);
  }
  return "";
}

BOOL CALLBACK CancelDialog(HWND window, LPARAM) {
  char name[16];
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) == "#32770") {
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    PostMessageA(window, WM_CLOSE, 0, 0);
  }
  return TRUE;
}

// The watchdog: after the script, the dialog call must come back in time. When a step failed or
// it does not come back, the driver cancels every dialog of the test thread until it does, so
// that the test fails by itself instead of blocking the whole program.
DWORD WINAPI DriveDialog(void* data) {
  SDialogRun* run = static_cast<SDialogRun*>(data);
  run->failure = PlayScript(*run);
  if (run->failure.empty() && WaitForSingleObject(run->returned, kDialogWaitMs) != WAIT_OBJECT_0)
    run->failure = "the dialog stayed open after the script";
  for (DWORD waited = 0; !run->failure.empty() && waited < 3 * kDialogWaitMs; waited += 100) {
    EnumThreadWindows(run->thread, CancelDialog, 0);
    if (WaitForSingleObject(run->returned, 100) == WAIT_OBJECT_0) break;
  }
  return 0;
}

long RunDialog(SDialogScript& script, long (*dialog)(CPlatform*, CFileSp&, unsigned char&), CPlatform* appl,
               CFileSp& out, unsigned char& replacing) {
  SDialogRun run = {script, GetCurrentThreadId(), CreateEventA(nullptr, TRUE, FALSE, nullptr), ""};
  HANDLE driver = CreateThread(nullptr, 0, DriveDialog, &run, 0, nullptr);
  long status = dialog(appl, out, replacing);
  SetEvent(run.returned);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(driver, 4 * kDialogWaitMs));
  CloseHandle(driver);
  CloseHandle(run.returned);
  EXPECT_EQ("", run.failure);
  script = run.script;
  return status;
}

// Notes the kind and the flags of the record of every file dialog, which then shows as it would.
// Wine's classic dialogs act on few of the flags, so they are read from the record itself.
class CFileDialogRecorder {
 public:
  CFileDialogRecorder() { next = CPlatform::SetFileDialogProc(Record); }
  ~CFileDialogRecorder() { CPlatform::SetFileDialogProc(next); }
  CFileDialogRecorder(const CFileDialogRecorder&) = delete;
  CFileDialogRecorder& operator=(const CFileDialogRecorder&) = delete;

  struct SShown {
    unsigned char save;
    DWORD flags;
  };
  static std::vector<SShown> shown;

 private:
  static BOOL Record(OPENFILENAMEA* record, unsigned char save) {
    shown.push_back({save, record->Flags});
    return next(record, save);
  }
  static CPlatform::CFileDialogProc next;
};
std::vector<CFileDialogRecorder::SShown> CFileDialogRecorder::shown;
CPlatform::CFileDialogProc CFileDialogRecorder::next = nullptr;

// The classic open and save dialogs, centred on the screen; a long name with a blank comes back
// as typed. Both hide the read-only box and want an existing folder; the open dialog wants an
// existing file, the save dialog asks before it replaces one.
TEST_F(Platform, FileDialogsAnswerTheChosenNameOrCancelled) {
  CTestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  const std::string existing = folder / "qelv dialog existing.txt", fresh = folder / "qelv dialog fresh.txt";
  ASSERT_TRUE(CTestFolder::Write(existing, ""));
  typedef long (*CDialog)(CPlatform*, CFileSp&, unsigned char&);
  CDialog put = [](CPlatform* a, CFileSp& out, unsigned char& replacing) {
    return a->PutFile(out, replacing, "Text\0*.txt\0", "Save", "initial.txt");
  };
  CDialog get = [](CPlatform* a, CFileSp& out, unsigned char& replacing) {
    replacing = 0;
    return a->GetFile(out, "Text\0*.txt\0", "Open", nullptr);
  };
  const DWORD both = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK;
  const DWORD putFlags = both | OFN_OVERWRITEPROMPT, getFlags = both | OFN_FILEMUSTEXIST;
  struct SCase {
    CDialog dialog;
    const char* name;  // null: cancel
    bool confirmReplace;
    long status;
    unsigned char replacing;
    unsigned char save;  // the dialog shown: 1 save, 0 open
    DWORD flags;         // the flags of its record
  } cases[] = {{put, existing.c_str(), true, kErrNone, 1, 1, putFlags},
               {put, fresh.c_str(), false, kErrNone, 0, 1, putFlags},
               {get, existing.c_str(), false, kErrNone, 0, 0, getFlags},
               {get, nullptr, false, kErrCancelled, 0, 0, getFlags}};
  CFileDialogRecorder recorder;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "cancel");
    SDialogScript script = {c.name, c.confirmReplace, nullptr, nullptr};
    CFileSp out;
    unsigned char replacing = 2;
    CFileDialogRecorder::shown.clear();
    EXPECT_EQ(c.status, RunDialog(script, c.dialog, appl, out, replacing));
    ASSERT_EQ(1u, CFileDialogRecorder::shown.size());
    const CFileDialogRecorder::SShown& shown = CFileDialogRecorder::shown[0];
    EXPECT_EQ(c.save, shown.save);
    EXPECT_EQ(c.flags, shown.flags) << std::hex << "wanted 0x" << c.flags << ", given 0x" << shown.flags;
    EXPECT_EQ(c.replacing, replacing);
    if (c.name) {
      EXPECT_STRCASEEQ(c.name, out.Path());
    }
    EXPECT_TRUE(script.classic);
    EXPECT_TRUE(script.centred);
  }
  EXPECT_EQ(0u, appl->OsModality());  // the dialogs ran inside the operating system's modality
}

// The folder browser starts at the current directory; confirming it answers that folder with a
// trailing backslash.
TEST_F(Platform, FolderBrowserAnswersThePreselectedFolder) {
  CTestFolder folder;
  char before[MAX_PATH];
  GetCurrentDirectoryA(sizeof before, before);
  SetCurrentDirectoryA(folder.Path().c_str());
  auto browse = [](CPlatform* a, CFileSp& out, unsigned char&) { return a->GetDirectory(out, "Folder"); };
  CFileSp out;
  unsigned char unused;
  const std::string leaf = folder.Path().substr(folder.Path().find_last_of('\\') + 1);
  SDialogScript confirm = {"", false, leaf.c_str(), folder.Path().c_str()};
  EXPECT_EQ(kErrNone, RunDialog(confirm, browse, appl, out, unused));
  EXPECT_STRCASEEQ((folder.Path() + "\\").c_str(), out.Path());
  SDialogScript cancel = {nullptr, false, nullptr, nullptr};
  EXPECT_EQ(kErrCancelled, RunDialog(cancel, browse, appl, out, unused));
  SetCurrentDirectoryA(before);
}

std::string Folder(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

// Paths resolve against the test program's folder, which the process keeps as it was.
TEST_F(Platform, PathResolution) {
  char module[MAX_PATH];
  GetModuleFileNameA(nullptr, module, sizeof module);
  std::string folder = Folder(module);
  std::string parent = Folder(folder.substr(0, folder.size() - 1));
  char before[MAX_PATH], after[MAX_PATH];
  GetCurrentDirectoryA(sizeof before, before);

  struct SCase {
    const char* path;
    long (CAppl::*resolve)(char* const, CFileSp&);
    std::string expected;
  } cases[] = {
      {"a.dat", &CAppl::ResolveApplRelative, folder + "a.dat"},
      {"|x|a.dat", &CAppl::ResolveApplRelative, folder + "x\\a.dat"},
      {"||a.dat", &CAppl::ResolveApplRelative, parent + "a.dat"},
      {"|images|a.dat", &CAppl::ResolveDataRelative, folder + "vexaos\\data\\images\\a.dat"},
      {"system.dat", &CAppl::ResolveVexaOSRelative, folder + "vexaos\\system.dat"},
      {"t.dat", &CAppl::ResolveTarnRelative, folder + "vexaos\\tarn\\t.dat"},
      {"f.dll", &CAppl::ResolveFragmentRelative, folder + "vexaos\\fragment\\f.dll"},
  };
  for (const SCase& c : cases) {
    CFileSp out;
    EXPECT_EQ(kErrNone, (appl->*c.resolve)(const_cast<char*>(c.path), out)) << c.path;
    EXPECT_STRCASEEQ(c.expected.c_str(), out.Path()) << c.path;
  }
  CFileSp out;
  std::string tooLong(300, 'n');
  EXPECT_EQ(kErrTooManyEntries, appl->ResolveApplRelative(const_cast<char*>(tooLong.c_str()), out));
  GetCurrentDirectoryA(sizeof after, after);
  EXPECT_STREQ(before, after);
}

// The whole run with the data folder beside the test program, twice in one process; WM_CLOSE on
// the application window stops it. The host's priority class, C run-time locale, floating-point
// control word, current directory and a WM_QUIT taken by the pump are given back.
TEST(PlatformRun, RunsTwiceAndGivesBackTheProcessState) {
  HANDLE process = GetCurrentProcess();
  DWORD hostClass = ABOVE_NORMAL_PRIORITY_CLASS;
  SetPriorityClass(process, hostClass);
  setlocale(LC_ALL, "C");
  int codePage = _getmbcp();
  unsigned int hostFp = _controlfp(0, 0);
  _controlfp(hostFp & ~(unsigned)_EM_ZERODIVIDE, _MCW_EM);
  unsigned int setFp = _controlfp(0, 0) & 0x8001F;
  char before[MAX_PATH], after[MAX_PATH];
  GetCurrentDirectoryA(sizeof before, before);

  for (int run = 0; run < 2; ++run) {
    boxes.clear();
    CTestPlatform* appl = new CTestPlatform;
    ASSERT_TRUE(appl->IsValid());
    appl->onRunBegin = [](CTestPlatform* a) {
      SendMessageA(a->AppWindow(), WM_ACTIVATEAPP, 0, 0);  // the host goes to the idle class meanwhile
      EXPECT_EQ((DWORD)IDLE_PRIORITY_CLASS, GetPriorityClass(GetCurrentProcess()));
      PostQuitMessage(7);
      PostMessageA(a->AppWindow(), WM_CLOSE, 0, 0);
    };
    appl->Run();
    EXPECT_TRUE(appl->hadEnvironments) << "run " << run;
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
    EXPECT_GE(appl->passes, 1);
    EXPECT_LT(appl->passes, 1000);
    EXPECT_EQ(nullptr, appl->ResEnv());
    EXPECT_EQ(nullptr, appl->CorvixCover());

    MSG quit;
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "run " << run;
    EXPECT_EQ(7u, quit.wParam);
    EXPECT_STREQ("C", setlocale(LC_ALL, nullptr));
    EXPECT_EQ(codePage, _getmbcp());
    EXPECT_EQ(setFp, _controlfp(0, 0) & 0x8001F);
    GetCurrentDirectoryA(sizeof after, after);
    EXPECT_STREQ(before, after);
    delete appl;
    EXPECT_EQ(hostClass, GetPriorityClass(process));
  }
  _controlfp(hostFp, _MCW_EM);
  SetPriorityClass(process, NORMAL_PRIORITY_CLASS);
}

// A class and a resource-module entry left behind by an earlier run in this process (one that
// never ended cleanly) are replaced, not fatal.
TEST(PlatformRun, LeftoversOfAnEarlierRunAreReplaced) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA leftover = {};
  leftover.lpfnWndProc = DefWindowProcA;
  leftover.hInstance = instance;
  leftover.lpszClassName = CPlatform::classname;
  ASSERT_TRUE(RegisterClassA(&leftover));
  ASSERT_TRUE(CWindowsEnv::AddResReference(reinterpret_cast<intptr_t>(instance)));
  CTestPlatform* appl = new CTestPlatform;
  EXPECT_TRUE(appl->IsValid());
  EXPECT_NE(nullptr, appl->AppWindow());
  EXPECT_EQ((LONG_PTR)CPlatform::WindowProc, GetClassLongPtrA(appl->AppWindow(), GCLP_WNDPROC));
  delete appl;
  EXPECT_FALSE(CWindowsEnv::RemoveResReference(reinterpret_cast<intptr_t>(instance)));
}

}  // namespace
