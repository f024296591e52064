// The dialog driver's questions to the dialog's thread: one that the thread takes in time runs
// there; one that it does not take in time never runs afterwards, so it cannot touch the stack
// of an asker that has gone.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <thread>

#include "examples/tests/DialogDriver.h"

namespace {
// Takes the messages of this thread until done is set.
void PumpUntil(const std::shared_ptr<bool>& done) {
  while (!*done) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
}
}  // namespace

TEST(DialogDriver, AQuestionThatTimedOutNeverRuns) {
  HWND window = CreateWindowExA(0, "STATIC", "editor", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);
  {
    CDialogDriver driver(window, [] { return static_cast<CHoElement*>(nullptr); });
    // This thread takes no messages while the asker waits: the question times out.
    std::shared_ptr<int> ran = std::make_shared<int>(0);
    bool answered = true;
    std::thread asker([&] {
      int onAskersStack = 0;
      answered = driver.OnDialogThread([&onAskersStack, ran] {
        ++onAskersStack;
        ++*ran;
      }, 100);
    });
    asker.join();
    EXPECT_FALSE(answered);
    // The late message reaches the thread now, and the work stays undone.
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
    PostMessageA(window, WM_NULL, 0, 0);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    EXPECT_EQ(0, *ran);

    // A question that this thread takes runs here and is answered.
    bool onThisThread = false;
    std::thread second([&] {
      answered = driver.OnDialogThread([&] { onThisThread = GetCurrentThreadId() == GetWindowThreadProcessId(window, nullptr); });
      *done = true;
    });
    PumpUntil(done);
    second.join();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(onThisThread);
  }
  DestroyWindow(window);
}
