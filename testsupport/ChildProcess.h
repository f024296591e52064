#pragma once
// Runs one disabled test of this test program in a child copy of it, for tests of code that ends
// the process (the fatal end). The child is told it is the child through an environment variable
// and starts in the program's own folder, because an earlier test may have left the current folder
// in a temporary tree that no longer exists. A child that does not end in time is killed.
#include <windows.h>

// Exit code of a child that could not be started or had to be killed.
const DWORD kChildFailed = 0xFFFFFFFF;

// Runs the tests matching filter in a child with variable set to value (cleared again in this
// process), waits at most timeoutMs and answers the child's exit code.
DWORD RunChildTest(const char* filter, const char* variable, const char* value = "1", DWORD timeoutMs = 60000);

// Whether this process is a child started for variable.
bool IsChildTest(const char* variable);
