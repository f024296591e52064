/*
 * Makes a uniquely named folder under the system's temporary path for a test, and deletes it with
 * everything in it when the CTestFolder is destroyed. Static helpers list folders, check for
 * files, and write and read whole files by full path.
 */
#pragma once
// A fresh folder in the system's temporary folder for tests that touch files, removed with
// everything in it when the object goes; and small helpers to plant and read files there.
#include <windows.h>

#include <string>
#include <vector>

class CTestFolder {
 public:
  CTestFolder() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // Names combine the process id, the tick count and a counter, trying up to 1000 names; if none
    // can be created, path stays empty and IsValid is false.
    for (unsigned n = 0; n < 1000 && path.empty(); ++n) {
      std::string candidate = std::string(temp) + "qelv_files_" + std::to_string(GetCurrentProcessId()) + "_" +
                              std::to_string(GetTickCount()) + "_" + std::to_string(n);
      if (CreateDirectoryA(candidate.c_str(), nullptr)) path = candidate;
    }
  }
  ~CTestFolder() {
    if (!path.empty()) RemoveTree(path);
  }
  CTestFolder(const CTestFolder&) = delete;
  CTestFolder& operator=(const CTestFolder&) = delete;

  bool IsValid() const { return !path.empty(); }
  const std::string& Path() const { return path; }
  // Full path of a name inside the folder.
  std::string operator/(const std::string& name) const { return path + "\\" + name; }

  // Names in the folder (not recursive), without "." and "..".
  std::vector<std::string> Names() const { return NamesIn(path); }
  // The same for any folder; empty when it does not exist.
  static std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      std::string name = found.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return names;
  }

  static bool Exists(const std::string& file) { return GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES; }

  static bool Write(const std::string& file, const std::string& contents) {
    // CREATE_ALWAYS replaces an existing file; success needs every byte written.
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(h, contents.data(), (DWORD)contents.size(), &written, nullptr);
    CloseHandle(h);
    return ok && written == contents.size();
  }

  static std::string Read(const std::string& file) {
    HANDLE h = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file that cannot be opened reads as the text "<missing>", which a test can compare
    // against.
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string contents;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got) contents.append(buffer, got);
    CloseHandle(h);
    return contents;
  }

 private:
  // Depth first, so subfolders are emptied and removed before their parent. Read-only attributes
  // are cleared before DeleteFileA, and failures are ignored, so a locked file can leave the
  // folder behind.
  static void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string full = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(full);
        } else {
          SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileA(full.c_str());
        }
      } while (FindNextFileA(h, &found));
      FindClose(h);
    }
    // Runs after the search handle is closed, once the folder's contents have been deleted.
    RemoveDirectoryA(folder.c_str());
  }

  std::string path;
};
