#pragma once
// The records file of the element tests (written by the data program beside the test program)
// and the fixture fragment, copied into a folder "code" of an application folder.
#include <string>

class CResourceEnv;

// The folder of the test program, with its trailing separator.
std::string TestProgramFolder();
// The records file opened read-only (check IsValid); the caller deletes it.
CResourceEnv* OpenTestRecords();
// Copies the fixture fragment into <folder>\code; false when that fails.
bool CopyTestFragment(const std::string& folder);
