#pragma once
// CPlatform: the Win32 form of the application object. It registers the window class
// "corvix dispatcher [win32]", makes two windows off the screen (the application window and the
// menu-bar window) and serves one window procedure for them and for every canvas window. The
// message pump never waits; each window message is offered raw to OCF and then sent as a receiver
// event over RCF by ascending priority.
//
// What it changes of the host's process it gives back: the process priority class (switched on
// activation) when it ends, the current directory right after each path resolution, and a WM_QUIT
// that its pump took is posted again when the running loop ends.
#include <windows.h>
#include <commdlg.h>

#include "core/application/Appl.h"
#include "core/application/ReceiverData.h"
#include "core/qelcorvix_export.h"

class QELCORVIX_API CPlatformParms : public CApplParms {
 public:
  CPlatformParms(const char* name, unsigned long objPool, unsigned long spObjPool, unsigned long dataPool,
                 HINSTANCE instance, HWND owner, long iconId, unsigned char installMenu)
      : CApplParms(name, objPool, spObjPool, dataPool),
        instance(instance),
        owner(owner),
        iconId(iconId),
        installMenu(installMenu) {}
  CPlatformParms(const CPlatformParms&) = default;

  HINSTANCE Instance() const { return instance; }
  HWND Owner() const { return owner; }
  long IconId() const { return iconId; }
  unsigned char InstallMenu() const { return installMenu; }
  void SetInstance(HINSTANCE v) { instance = v; }
  void SetOwner(HWND v) { owner = v; }
  void SetIconId(long v) { iconId = v; }
  void SetInstallMenu(unsigned char v) { installMenu = v; }

 private:
  HINSTANCE instance;
  HWND owner;
  long iconId;
  unsigned char installMenu;
};

class QELCORVIX_API CPlatform : public CAppl {
 public:
  static const char classname[];  // "corvix dispatcher [win32]"

  // The first form always initialises; the second only when initialize is 1 (the caller then
  // checks IsValid, calls Initialize itself and deletes the object when it answers 0).
  explicit CPlatform(const CPlatformParms& parms);
  CPlatform(const CPlatformParms& parms, unsigned char initialize);
  CPlatform(const CPlatform&);             // ends the program
  CPlatform& operator=(const CPlatform&);  // ends the program
  ~CPlatform() override;

  static CAppl* Appl() { return CAppl::Appl(); }
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static WNDPROC AppWindowProc() { return WindowProc; }

  unsigned char Initialize(const CApplParms& parms) override;
  unsigned char Terminate() override;
  void Run() override;
  void Dispatch() override;

  virtual void SetAppWindow(HWND window) { appWindow = window; }
  virtual unsigned char SwitchingTask() const { return switchingTask; }
  virtual unsigned char InterceptAlt() const { return interceptAlt; }
  virtual void SetInterceptAlt(unsigned char v) { interceptAlt = v; }
  virtual HINSTANCE AppInstance() const { return instance; }
  virtual HWND AppOwner() const { return owner; }
  virtual HWND AppWindow() const { return appWindow; }
  virtual HWND AppMenuBar() const { return menuBarWindow; }

  // Message dispatch; each answers whether the message was consumed (the window procedure then
  // returns the record's result).
  virtual unsigned char Dispatcher(CPlatformData& data);
  virtual long DispatchButtonDown(CPlatformData& data);
  virtual long DispatchKeyDown(CPlatformData& data);
  virtual long DispatchUpdate(CPlatformData& data);
  virtual long DispatchSuspendResume(CPlatformData& data);
  virtual long DispatchWindowsMessage(CPlatformData& data);
  virtual long HandleClose(CPlatformData* data);
  virtual long HandleQuit(CPlatformData* data);
  virtual long HandleMouseActivate(CPlatformData* data);
  virtual long HandleWinSock(CPlatformData*) { return 0; }
  virtual long HandleGetDlgCode(CPlatformData* data);
  virtual long HandleCut(CPlatformData*) { return 0; }
  virtual long HandleCopy(CPlatformData*) { return 0; }
  virtual long HandlePaste(CPlatformData*) { return 0; }
  virtual long HandleClear(CPlatformData*) { return 0; }
  virtual long HandleUndo(CPlatformData*) { return 0; }
  virtual long HandleCommand(CPlatformData*) { return 0; }
  virtual long HandleMenuSelect(CPlatformData*) { return 0; }
  virtual unsigned char AppDispatcher(CPlatformData& data);
  virtual unsigned char MenuBarDispatcher(CPlatformData& data);

  // Platform queries, pointer and keys.
  const char* Platform() const override;
  unsigned char IsFrontProcess() const override { return frontProcess; }
  void WaitClick(unsigned char beat, unsigned char dispatch, unsigned char removeClick) override;
  unsigned char ButtonDown() override;
  unsigned char ButtonStillDown() override { return ButtonDown(); }
  unsigned char EitherButtonDown() override;
  unsigned char EitherButtonStillDown() override;
  C2iVector PointerLoc() override;
  void SetPointerLoc(const C2iVector& p, unsigned long) override;
  unsigned char IsKeyDown(unsigned long virtualKey) override;
  unsigned char ProcessingPending() override;
  unsigned char ButtonDownsInQueue() override;
  unsigned char KeyDownsInQueue() override;
  unsigned char InterruptionInQueue() override;
  unsigned char UpdatesInQueue() override;
  void FlushQueue() override;
  CiRect CorvixDesktop() override;
  void NotifyError(const char* text) override;

  // Menu bar.
  CiRect MenuBarRect() override;
  unsigned char HideMenuBar() override;
  unsigned char ShowMenuBar() override;
  unsigned char Minimized() override;

  // Dialogs (0 chosen, 24 cancelled, else the mapped error) and paths.
  long GetDirectory(CFileSp& out, const char* title) override;
  long GetFile(CFileSp& out, const char* filter, const char* title, const char* initialName) override;
  long PutFile(CFileSp& out, unsigned char& replacing, const char* filter, const char* title,
               const char* initialName) override;
  long ResolveApplRelative(char* const path, CFileSp& out) override;
  long ResolvePersRelative(char* const path, CFileSp& out) override;

  // The message box behind NotifyError and the other boxes of the system; tests replace it (the
  // box would wait for a click).
  typedef int (*CMessageBoxProc)(const char* text, const char* caption, unsigned int style);
  static void SetMessageBoxProc(CMessageBoxProc proc) { messageBoxProc = proc ? proc : DefaultMessageBox; }
  static int ShowMessageBox(const char* text, const char* caption, unsigned int style);
  // The call that shows the open (save 0) or the save dialog (save 1) of a record; null restores
  // GetOpenFileNameA and GetSaveFileNameA. Answers the previous one. Lets tests see the record a
  // dialog is given before they call on.
  typedef BOOL (*CFileDialogProc)(OPENFILENAMEA* record, unsigned char save);
  static CFileDialogProc SetFileDialogProc(CFileDialogProc proc);

 protected:
  void reset_p() override { show_p(); }
  void show_p() override;
  void hide_p() override;
  void setready_p() override;
  void setbusy_p() override;
  long heart_p() override;

  static int CALLBACK BrowseProc(HWND window, UINT message, LPARAM lParam, LPARAM data);

 private:
  void ClearFields();
  unsigned char RegisterDispatcherClass(long iconId);
  unsigned char CreateAppWindows(unsigned char withMenu);
  void DestroyAppWindows();
  long KeyPath(CPlatformData& data);
  unsigned char LastOffer(CPlatformData& data);
  void GreySystemMenu();
  void RestorePriorityClass();
  static int DefaultMessageBox(const char* text, const char* caption, unsigned int style);
  static BOOL DefaultFileDialog(OPENFILENAMEA* record, unsigned char save);

  static CMessageBoxProc messageBoxProc;
  static CFileDialogProc fileDialogProc;

  HINSTANCE instance = nullptr;
  HWND owner = nullptr;
  HWND appWindow = nullptr;
  HWND menuBarWindow = nullptr;
  HMENU menu = nullptr;
  unsigned char eatNextClick = 0;
  unsigned char switchingTask = 0;
  unsigned char interceptAlt = 0;
  unsigned char sysCursorHidden = 0;
  unsigned char busyCursor = 0;
  unsigned char frontProcess = 0;
  unsigned char initialized = 0;
  unsigned char resReferenced = 0;
  // The host's priority class before the first switch (0: not switched yet).
  DWORD savedPriorityClass = 0;
  // A WM_QUIT that the pump took, posted again when the running loop ends.
  unsigned char quitTaken = 0;
  WPARAM quitCode = 0;
};
