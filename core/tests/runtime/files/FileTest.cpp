/*
 * Runs CFile against real files in a temporary folder that each test gets fresh. The tests cover
 * status codes for open, create and delete; reads and writes with position and size;
 * permission-driven access and sharing; and redirect chains through a "$" companion file. They
 * also cover read-only and free-space queries, folder existence, and Exchange of two files,
 * including injected rename failures. CTmpFile scratch files are checked to exist only while their
 * object lives. ResizeThroughFile is checked resizing a pool block through a scratch file, using a
 * local block type whose fields it updates by reference.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/runtime/files/File.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/TempFolder.h"

namespace {

// Each test gets its own CTestFolder, so short names like a.dat never collide between tests. SetUp
// fails fatally if the folder could not be made.
class FileFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.IsValid()); }

  // The joined path serves both for building file specs and for the folder's own read and exists
  // checks, so both sides name the same file.
  std::string In(const std::string& name) const { return folder / name; }
  // Every spec built here passes zero for both trailing arguments, so tests differ only in the
  // file name.
  CFileSp FileAt(const std::string& name) const { return CFileSp(In(name).c_str(), 0, 0); }

  CTestFolder folder;
};

// Last-write time of a file, or 0 when it cannot be read.
unsigned long long WriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // A missing or unreadable file gives 0, which never equals the nonzero times the tests set.
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  // The two 32-bit halves are joined into one count: a high word of 1 and a low word of 2 give
  // 4294967298.
  return ((unsigned long long)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
}

bool SetWriteTime(const std::string& path, unsigned long long time) {
  // Write-attributes access is all SetFileTime needs here; share mode 0 means no other handle may
  // be open at this moment.
  HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILETIME ft;
  // The value is split back into the same halves WriteTime joins, so setting and then reading
  // returns the same number.
  ft.dwLowDateTime = (DWORD)time;
  ft.dwHighDateTime = (DWORD)(time >> 32);
  // Null creation and access times are left unchanged; only the last-write time is set.
  BOOL ok = SetFileTime(h, nullptr, nullptr, &ft);
  // The handle is closed before returning, so it cannot block later opens or renames of the file.
  CloseHandle(h);
  return ok;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening, creating, closing

TEST_F(FileFiles, MissingAndExistingFilesAnswerTheirStatuses) {
  // Building the object touches nothing on disk; the file stays missing until Create.
  CFile file(FileAt("f.dat"));
  EXPECT_EQ(kErrFileNotFound, file.Open(CFile::kPermRead, 0));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(INVALID_HANDLE_VALUE, file.FileRef());
  EXPECT_EQ(kErrFileNotFound, file.Exists(0));

  // Create makes the file but leaves the object closed, as the IsOpen check below confirms.
  EXPECT_EQ(kErrNone, file.Create());
  EXPECT_EQ(kErrInUse, file.Create());  // exclusive creation
  EXPECT_EQ(kErrNone, file.Exists(0));
  EXPECT_FALSE(file.IsOpen());

  EXPECT_EQ(kErrNone, file.Open(CFile::kPermReadWrite, 0));
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(CFile::kPermReadWrite, file.Permission());
  // A second Open on an already open object is refused, and the first handle and its permission
  // stay in force.
  EXPECT_EQ(kErrInUse, file.Open(CFile::kPermRead, 0));  // the open handle is kept
  EXPECT_EQ(CFile::kPermReadWrite, file.Permission());
  EXPECT_EQ(kErrNone, file.Close());
  EXPECT_FALSE(file.IsOpen());
  // Closing an already closed object still answers kErrNone.
  EXPECT_EQ(kErrNone, file.Close());

  EXPECT_EQ(kErrNone, file.Delete(0));
  EXPECT_FALSE(CTestFolder::Exists(In("f.dat")));
  EXPECT_EQ(kErrFileNotFound, file.Delete(0));
}

TEST_F(FileFiles, TheDestructorClosesTheFile) {
  {
    CFile file(FileAt("d.dat"));
    ASSERT_EQ(kErrNone, file.Create());
    ASSERT_EQ(kErrNone, file.Open(CFile::kPermReadWrite, 0));
    unsigned long count = 3;
    ASSERT_EQ(kErrNone, file.Write(count, "abc"));
  }
  // The contents are on disk once the scope ends, so the destructor closed the file without
  // explicit Close.
  EXPECT_EQ("abc", CTestFolder::Read(In("d.dat")));
  EXPECT_TRUE(DeleteFileA(In("d.dat").c_str()));  // no handle left behind
}

// ---------------------------------------------------------------------------------------------
// Reading, writing, size and position

TEST_F(FileFiles, ReadWriteSizeAndPosition) {
  CFile file(FileAt("rw.dat"));
  ASSERT_EQ(kErrNone, file.Create());
  ASSERT_EQ(kErrNone, file.Open(CFile::kPermReadWrite, 0));
  // count is in and out: the number of bytes asked for, then the number actually transferred.
  unsigned long count = 11;
  ASSERT_EQ(kErrNone, file.Write(count, "hello world"));
  EXPECT_EQ(11u, count);
  unsigned long size = 0;
  EXPECT_EQ(kErrNone, file.GetSize(size));
  EXPECT_EQ(11u, size);
  long pos = -1;
  EXPECT_EQ(kErrNone, file.GetFilePos(pos));
  EXPECT_EQ(11, pos);

  char buffer[32] = {};
  // From offset 6 of "hello world" only "world", 5 bytes, remains.
  ASSERT_EQ(kErrNone, file.SetFilePos(CFile::kPosStart, 6));
  count = 20;
  EXPECT_EQ(kErrNone, file.Read(count, buffer, 0));  // fewer bytes than asked: not an error
  EXPECT_EQ(5u, count);
  EXPECT_STREQ("world", buffer);

  // Five bytes back from the end of an 11-byte file is offset 6 again.
  ASSERT_EQ(kErrNone, file.SetFilePos(CFile::kPosEnd, -5));
  count = 20;
  // With last argument 1 a short read is an error: asking 20 with 5 left gives kErrEndOfFile, yet
  // count still reports the 5 bytes read.
  EXPECT_EQ(kErrEndOfFile, file.Read(count, buffer, 1));
  EXPECT_EQ(5u, count);
  count = 5;
  // Stepping back 5 from offset 11 lands on 6, so exactly 5 bytes remain and the strict read
  // succeeds.
  ASSERT_EQ(kErrNone, file.SetFilePos(CFile::kPosCurrent, -5));
  EXPECT_EQ(kErrNone, file.Read(count, buffer, 1));  // exactly the bytes that remain

  // Truncating to 5 while the position is 11 pulls the position back to the new end, 5.
  EXPECT_EQ(kErrNone, file.SetSize(5));
  EXPECT_EQ(kErrNone, file.GetFilePos(pos));
  EXPECT_EQ(5, pos);
  EXPECT_EQ(kErrNone, file.GetSize(size));
  EXPECT_EQ(5u, size);
  EXPECT_EQ(kErrNone, file.SetSize(100000));
  EXPECT_EQ(kErrNone, file.GetSize(size));
  EXPECT_EQ(100000u, size);
  EXPECT_EQ(kErrNone, file.Flush());
  EXPECT_EQ(kErrNone, file.Close());

  EXPECT_EQ(kErrNone, file.GetFSize(size, 0));  // opens and closes for the question
  EXPECT_EQ(100000u, size);
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileFiles, BlockFormsUseTheCallersCountWithinTheBlock) {
  CFile file(FileAt("blk.dat"));
  ASSERT_EQ(kErrNone, file.Create());
  ASSERT_EQ(kErrNone, file.Open(CFile::kPermReadWrite, 0));
  // Judging by the copies below, Get_ is the start of all 12 bytes and Get the 8 data bytes after
  // a 4-byte prologue.
  CMemBlock block(8, CMemPool::Data(), 4);
  ASSERT_TRUE(block.IsValid());
  std::memcpy(block.Get_(), "PPPPdddddddd", 12);

  unsigned long count = 9;
  // Write checks count against the 8 data bytes and Write_ against all 12; going past either gives
  // kErrBufferSize with nothing written.
  EXPECT_EQ(kErrBufferSize, file.Write(count, block));  // more than the data
  count = 13;
  EXPECT_EQ(kErrBufferSize, file.Write_(count, block));  // more than the whole memory
  count = 8;
  EXPECT_EQ(kErrNone, file.Write(count, block));
  count = 12;
  EXPECT_EQ(kErrNone, file.Write_(count, block));
  EXPECT_EQ(kErrNone, file.Flush());
  // The file holds the 8 data bytes from Write, then the whole 12 bytes from Write_, 20 in total.
  EXPECT_EQ("ddddddddPPPPdddddddd", CTestFolder::Read(In("blk.dat")));

  CMemBlock into(8, CMemPool::Data(), 4);
  ASSERT_EQ(kErrNone, file.SetFilePos(CFile::kPosStart, 0));
  count = 9;
  // Reads apply the same limits as writes: 9 exceeds the 8 data bytes.
  EXPECT_EQ(kErrBufferSize, file.Read(count, into, 0));
  count = 12;
  // Read_ fills from the start of the whole memory, so the first 12 file bytes "ddddddddPPPP"
  // cover the prologue as well.
  EXPECT_EQ(kErrNone, file.Read_(count, into, 0));
  EXPECT_EQ(0, std::memcmp(into.Get_(), "ddddddddPPPP", 12));
  count = 8;
  // The position is now 12, so the last 8 bytes land in the data area only.
  EXPECT_EQ(kErrNone, file.Read(count, into, 0));
  EXPECT_EQ(0, std::memcmp(into.Get(), "dddddddd", 8));
}

// ---------------------------------------------------------------------------------------------
// Permissions and sharing

TEST_F(FileFiles, PermissionsGrantTheirAccessAndSharing) {
  // Each case opens a first handle on the file, then tries a second one while the first is still
  // held.
  struct Case {
    CFile::EPermission first;
    CFile::EPermission second;
    // 0 means the second open succeeds.
    long status;  // of the second open while the first is held
  };
  // Only the pairs read then read, write then write, and shared then shared succeed; every other
  // pair listed is refused with kErrPermission.
  const Case cases[] = {
      {CFile::kPermRead, CFile::kPermRead, 0},
      {CFile::kPermRead, CFile::kPermWrite, kErrPermission},
      {CFile::kPermRead, CFile::kPermReadWriteShared, kErrPermission},
      {CFile::kPermWrite, CFile::kPermWrite, 0},
      {CFile::kPermWrite, CFile::kPermRead, kErrPermission},
      {CFile::kPermReadWrite, CFile::kPermRead, kErrPermission},  // the second would not share writing
      {CFile::kPermReadWrite, CFile::kPermReadWrite, kErrPermission},
      {CFile::kPermReadWriteShared, CFile::kPermReadWriteShared, 0},
      {CFile::kPermReadWriteShared, CFile::kPermRead, kErrPermission},
  };
  ASSERT_TRUE(CTestFolder::Write(In("s.dat"), "shared"));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first << " then " << c.second);
    // Both objects are made anew on each pass, and their destructors close the handles before the
    // next case opens the file.
    CFile first(FileAt("s.dat")), second(FileAt("s.dat"));
    ASSERT_EQ(kErrNone, first.Open(c.first, 0));
    EXPECT_EQ(c.status, second.Open(c.second, 0));
    // A refused open must leave the second object closed, and an accepted one open.
    EXPECT_EQ(c.status == 0, second.IsOpen() != 0);
  }
}

TEST_F(FileFiles, AccessFollowsThePermission) {
  ASSERT_TRUE(CTestFolder::Write(In("a.dat"), "abc"));
  char buffer[4];
  unsigned long count = 3;
  CFile reader(FileAt("a.dat"));
  ASSERT_EQ(kErrNone, reader.Open(CFile::kPermRead, 0));
  // A read-only handle refuses writes with the runtime's own kErrPermission status.
  EXPECT_EQ(kErrPermission, reader.Write(count, "xyz"));
  EXPECT_EQ(kErrNone, reader.Close());

  CFile writer(FileAt("a.dat"));
  ASSERT_EQ(kErrNone, writer.Open(CFile::kPermWrite, 0));
  count = 3;
  // Likewise a write-only handle refuses reads.
  EXPECT_EQ(kErrPermission, writer.Read(count, buffer, 0));
  count = 3;
  EXPECT_EQ(kErrNone, writer.Write(count, "xyz"));
  EXPECT_EQ(kErrNone, writer.Close());
  // The three bytes written from offset 0 replaced the old three.
  EXPECT_EQ("xyz", CTestFolder::Read(In("a.dat")));
}

// ---------------------------------------------------------------------------------------------
// Redirects

TEST_F(FileFiles, ResolvingOperationsWorkOnTheFileTheChainNames) {
  ASSERT_TRUE(CTestFolder::Write(In("name.dat"), "own"));
  // A redirect is a companion file with "$" before the extension, holding the target's path, so
  // name.dat leads to target.dat.
  ASSERT_TRUE(CTestFolder::Write(In("name$.dat"), In("target.dat")));
  ASSERT_TRUE(CTestFolder::Write(In("target.dat"), "redirected"));
  CFile file(FileAt("name.dat"));
  unsigned long size = 0;
  // With last argument 1 the size is the target's, the 10 bytes of "redirected"; with 0 it is
  // name.dat's own 3 bytes.
  EXPECT_EQ(kErrNone, file.GetFSize(size, 1));
  EXPECT_EQ(10u, size);
  EXPECT_EQ(kErrNone, file.GetFSize(size, 0));
  EXPECT_EQ(3u, size);

  ASSERT_EQ(kErrNone, file.Open(CFile::kPermRead, 1));
  char buffer[16] = {};
  unsigned long count = sizeof buffer - 1;
  EXPECT_EQ(kErrNone, file.Read(count, buffer, 0));
  EXPECT_STREQ("redirected", buffer);
  EXPECT_STREQ(In("name.dat").c_str(), file.FileSp().Path());  // the object's name is kept
  EXPECT_EQ(kErrNone, file.Close());

  // A resolving Delete removes only the target; the named file keeps its contents.
  EXPECT_EQ(kErrNone, file.Delete(1));
  EXPECT_FALSE(CTestFolder::Exists(In("target.dat")));
  EXPECT_EQ("own", CTestFolder::Read(In("name.dat")));
}

TEST_F(FileFiles, ARedirectLoopIsAnsweredBeforeTheFileIsTouched) {
  ASSERT_TRUE(CTestFolder::Write(In("a.dat"), "a"));
  // a$ names b, and b$ names a again, so following the chain would never end.
  ASSERT_TRUE(CTestFolder::Write(In("a$.dat"), In("b.dat")));
  ASSERT_TRUE(CTestFolder::Write(In("b$.dat"), In("a.dat")));
  CFile file(FileAt("a.dat"));
  // Both Open and Delete detect the cycle and answer kErrInvalidNesting; the check below shows
  // a.dat was not deleted.
  EXPECT_EQ(kErrInvalidNesting, file.Open(CFile::kPermRead, 1));
  EXPECT_EQ(kErrInvalidNesting, file.Delete(1));
  EXPECT_TRUE(CTestFolder::Exists(In("a.dat")));
}

// ---------------------------------------------------------------------------------------------
// Read-only tests and free space

TEST_F(FileFiles, ReadOnlyTests) {
  ASSERT_TRUE(CTestFolder::Write(In("w.dat"), "w"));
  ASSERT_TRUE(CTestFolder::Write(In("r.dat"), "r"));
  ASSERT_TRUE(SetFileAttributesA(In("r.dat").c_str(), FILE_ATTRIBUTE_READONLY));
  // 9 is neither 0 nor 1, so each check proves the call actually wrote the flag.
  unsigned char flag = 9;

  CFile writable(FileAt("w.dat")), locked(FileAt("r.dat")), missing(FileAt("none.dat"));
  EXPECT_EQ(kErrNone, writable.IsLocked(flag, 0));
  EXPECT_EQ(0, flag);
  EXPECT_EQ(kErrNone, writable.IsReadOnly(flag, 0));  // attribute clear, folder writable
  EXPECT_EQ(0, flag);
  EXPECT_EQ(kErrNone, writable.IsOnReadOnlyVolume(flag, 0));
  EXPECT_EQ(0, flag);
  EXPECT_EQ(kErrNone, locked.IsLocked(flag, 0));
  EXPECT_EQ(1, flag);
  EXPECT_EQ(kErrNone, locked.IsReadOnly(flag, 0));
  EXPECT_EQ(1, flag);
  // A missing file gives kErrFileNotFound rather than a flag.
  EXPECT_EQ(kErrFileNotFound, missing.IsLocked(flag, 0));
  EXPECT_EQ(kErrFileNotFound, missing.IsReadOnly(flag, 0));

  ASSERT_EQ(kErrNone, writable.Open(CFile::kPermRead, 0));
  EXPECT_EQ(kErrNone, writable.IsReadOnly(flag, 0));  // open for reading only
  EXPECT_EQ(1, flag);
  EXPECT_EQ(kErrNone, writable.Close());
  // Reopened for read and write, the same file reports 0, so an open object's answer follows its
  // open permission.
  ASSERT_EQ(kErrNone, writable.Open(CFile::kPermReadWrite, 0));
  EXPECT_EQ(kErrNone, writable.IsReadOnly(flag, 0));
  EXPECT_EQ(0, flag);
  EXPECT_TRUE(folder.Names().size() == 2);  // the volume probe left nothing behind
}

TEST(FileVolume, AFolderThatRefusesNewFilesIsReadOnly) {
  // Under Wine, Z:\sys is the host's sysfs, where no file can be created.
  if (GetFileAttributesA("Z:\\sys\\kernel") == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no read-only folder at hand";
  // The probe file is never created; the question is whether a file could be made in that folder.
  CFile file(CFileSp("Z:\\sys\\kernel\\probe.dat", 0, 0));
  unsigned char flag = 0;
  EXPECT_EQ(kErrNone, file.IsOnReadOnlyVolume(flag, 0));
  EXPECT_EQ(1, flag);
}

TEST_F(FileFiles, FreeSpaceIsClampedNotWrapped) {
  CFile file(FileAt("any.dat"));
  unsigned long bytes = 0;
  ASSERT_EQ(kErrNone, file.FreeSpaceOnVolume(bytes, 0));
  ULARGE_INTEGER available, total, totalFree;
  // The first three characters of the folder path, a drive letter, colon and backslash, are taken
  // as the volume root.
  ASSERT_TRUE(GetDiskFreeSpaceExA(folder.Path().substr(0, 3).c_str(), &available, &total, &totalFree));
  // Free space above 32 bits must be clamped to 0xFFFFFFFF, not reduced to its low 32 bits.
  if (available.QuadPart > 0xFFFFFFFFull) {
    EXPECT_EQ(0xFFFFFFFFul, bytes);
  } else {
    EXPECT_GT(bytes, 0u);
    // The bound adds 64 << 20 = 67108864 bytes of slack over the system's figure, since the two
    // readings are taken at different moments.
    EXPECT_LE(bytes, (unsigned long)available.QuadPart + (64ul << 20));
  }
}

// ---------------------------------------------------------------------------------------------
// Folders

TEST_F(FileFiles, ExistsDirectoryKeepsACreatedFolderOnlyWhenAsked) {
  CFile sub(FileAt("sub"));
  EXPECT_EQ(kErrFileNotFound, sub.ExistsDirectory(0));
  EXPECT_FALSE(CTestFolder::Exists(In("sub")));
  // With 1 the missing folder is created, yet the answer is still kErrFileNotFound, telling the
  // caller it was not there before.
  EXPECT_EQ(kErrFileNotFound, sub.ExistsDirectory(1));
  EXPECT_TRUE(CTestFolder::Exists(In("sub")));
  EXPECT_EQ(kErrNone, sub.ExistsDirectory(0));
  // Creating a folder that exists gives kErrDuplicated; deleting a missing one below gives
  // kErrFileNotFound.
  EXPECT_EQ(kErrDuplicated, sub.CreateDirectoryA());
  EXPECT_EQ(kErrNone, sub.DeleteDirectory());
  EXPECT_EQ(kErrFileNotFound, sub.DeleteDirectory());
  EXPECT_EQ(kErrNone, sub.CreateDirectoryA());
  EXPECT_TRUE(CTestFolder::Exists(In("sub")));
}

// ---------------------------------------------------------------------------------------------
// Exchange

TEST_F(FileFiles, ExchangeSwapsContentsAndKeepsEachNamesTime) {
  ASSERT_TRUE(CTestFolder::Write(In("a.dat"), "AAAA"));
  ASSERT_TRUE(CTestFolder::Write(In("b.dat"), "BB"));
  // Two different write times, so each file's time can be traced after the swap.
  const unsigned long long timeA = 130000000000000000ull, timeB = 131000000000000000ull;
  ASSERT_TRUE(SetWriteTime(In("a.dat"), timeA));
  ASSERT_TRUE(SetWriteTime(In("b.dat"), timeB));
  CFile a(FileAt("a.dat")), b(FileAt("b.dat"));
  // Exchange is called with CFile objects here and with file specs in the tests below.
  ASSERT_EQ(kErrNone, CFile::Exchange(a, b));
  EXPECT_EQ("BB", CTestFolder::Read(In("a.dat")));
  EXPECT_EQ("AAAA", CTestFolder::Read(In("b.dat")));
  // The contents changed names, but each name kept its own write time: a.dat still carries timeA.
  EXPECT_EQ(timeA, WriteTime(In("a.dat")));
  EXPECT_EQ(timeB, WriteTime(In("b.dat")));
  EXPECT_EQ(2u, folder.Names().size());  // nothing left under a temporary name
}

namespace {

// A rename service that fails its n-th call (counting from 1) and works otherwise.
int failingCall = 0;
// Counts rename calls since the test last reset it.
int moveCalls = 0;
int MoveFailingOnce(const char* from, const char* to) {
  // The pre-increment numbers calls from 1: with failingCall 2 the second call fails and the first
  // and third go to MoveFileA.
  if (++moveCalls == failingCall) {
    // The failure sets ERROR_ACCESS_DENIED, which the test expects Exchange to report as
    // kErrPermission.
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  return MoveFileA(from, to);
}

}  // namespace

TEST_F(FileFiles, AFailedExchangeLeavesBothFilesAsTheyWere) {
  // Steps 1 to 3 fail each of the first three renames in turn, and every one must be rolled back.
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(CTestFolder::Write(In("a.dat"), "AAAA"));
    ASSERT_TRUE(CTestFolder::Write(In("b.dat"), "BB"));
    CFileSp a = FileAt("a.dat"), b = FileAt("b.dat");
    failingCall = step;
    moveCalls = 0;
    // The previous procedure is put back right after the call, before any check, so later steps
    // and tests rename normally.
    CFile::CMoveProc previous = CFile::SetExchangeMoveProc(MoveFailingOnce);
    long status = CFile::Exchange(a, b);
    CFile::SetExchangeMoveProc(previous);
    EXPECT_EQ(kErrPermission, status);
    EXPECT_EQ("AAAA", CTestFolder::Read(In("a.dat")));
    EXPECT_EQ("BB", CTestFolder::Read(In("b.dat")));
    EXPECT_EQ(2u, folder.Names().size());
  }
}

TEST_F(FileFiles, ExchangeWithAMissingFileRestoresTheOther) {
  ASSERT_TRUE(CTestFolder::Write(In("a.dat"), "AAAA"));
  CFileSp a = FileAt("a.dat"), b = FileAt("missing.dat");
  // Exchange reports the missing second file, and a.dat is back under its own name with no extra
  // file left.
  EXPECT_EQ(kErrFileNotFound, CFile::Exchange(a, b));
  EXPECT_EQ("AAAA", CTestFolder::Read(In("a.dat")));
  EXPECT_EQ(1u, folder.Names().size());
}

TEST_F(FileFiles, ExchangeWithAFileHeldOpenFailsWithoutLoss) {
  ASSERT_TRUE(CTestFolder::Write(In("a.dat"), "AAAA"));
  ASSERT_TRUE(CTestFolder::Write(In("b.dat"), "BB"));
  CFile held(FileAt("b.dat"));
  ASSERT_EQ(kErrNone, held.Open(CFile::kPermRead, 0));  // not shared for deletion: b cannot be renamed
  CFileSp a = FileAt("a.dat"), b = FileAt("b.dat");
  // Only some failure is required here; the exact status is not checked.
  EXPECT_NE(kErrNone, CFile::Exchange(a, b));
  EXPECT_EQ(kErrNone, held.Close());
  EXPECT_EQ("AAAA", CTestFolder::Read(In("a.dat")));
  EXPECT_EQ("BB", CTestFolder::Read(In("b.dat")));
  EXPECT_EQ(2u, folder.Names().size());
}

// ---------------------------------------------------------------------------------------------
// Scratch files

TEST(FileTmp, AScratchFileLivesAsLongAsItsObject) {
  std::string path;
  {
    // Construction alone makes and opens the scratch file for reading and writing.
    CTmpFile file;
    ASSERT_TRUE(file.IsValid());
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(CFile::kPermReadWrite, file.Permission());
    // The path is saved so its existence can be checked after the object is gone.
    path = file.FileSp().Path();
    EXPECT_TRUE(CTestFolder::Exists(path));
    unsigned long count = 4;
    EXPECT_EQ(kErrNone, file.Write(count, "temp"));
    char buffer[5] = {};
    ASSERT_EQ(kErrNone, file.SetFilePos(CFile::kPosStart, 0));
    count = 4;
    EXPECT_EQ(kErrNone, file.Read(count, buffer, 1));
    EXPECT_STREQ("temp", buffer);
  }
  // Destroying the object removed the file.
  EXPECT_FALSE(CTestFolder::Exists(path));
}

TEST_F(FileFiles, AScratchFileThatCannotBeMadeIsInvalidAndLeavesNothing) {
  char tmp[MAX_PATH] = {}, temp[MAX_PATH] = {};
  // A return of 0 means the variable was unset, which decides below whether to restore it or
  // remove it.
  DWORD hadTmp = GetEnvironmentVariableA("TMP", tmp, sizeof tmp);
  DWORD hadTemp = GetEnvironmentVariableA("TEMP", temp, sizeof temp);
  // Both variables point into a folder that does not exist, so no scratch file can be made there.
  std::string missing = In("missing") + "\\";
  SetEnvironmentVariableA("TMP", missing.c_str());
  SetEnvironmentVariableA("TEMP", missing.c_str());
  {
    CTmpFile file;
    EXPECT_FALSE(file.IsValid());
    EXPECT_FALSE(file.IsOpen());
  }
  // Passing nullptr removes the variable, restoring one that was unset at the start.
  SetEnvironmentVariableA("TMP", hadTmp ? tmp : nullptr);
  SetEnvironmentVariableA("TEMP", hadTemp ? temp : nullptr);
  // The failed attempt left neither the folder nor a file behind.
  EXPECT_TRUE(folder.Names().empty());
}

// ---------------------------------------------------------------------------------------------
// Spilling a memory block through a scratch file

namespace {

// A block's fields as the spill sees them, allocated from a pool of a given size.
struct SSpillBlock {
  // Allocates prologue plus data from the pool and points data past the prologue, giving the four
  // fields ResizeThroughFile updates by reference.
  SSpillBlock(CMemPool& pool, unsigned long prologue, unsigned long dataSize) : pool(pool) {
    totalSize = prologue + dataSize;
    base = static_cast<char*>(pool.Allocate(totalSize));
    data = base + prologue;
    this->dataSize = dataSize;
    // Byte i holds i*7+1 as a char, so bytes 0, 1, 2 hold 1, 8, 15, and any moved or lost byte
    // breaks the pattern.
    for (unsigned long i = 0; i < totalSize; ++i) base[i] = (char)(i * 7 + 1);
  }
  // base may have been replaced by the resize, so the current block is the one disposed.
  ~SSpillBlock() { pool.Dispose(base); }
  bool HoldsPattern(unsigned long count) const {
    for (unsigned long i = 0; i < count; ++i)
      if (base[i] != (char)(i * 7 + 1)) return false;
    return true;
  }
  bool ZeroFrom(unsigned long from) const {
    for (unsigned long i = from; i < totalSize; ++i)
      if (base[i]) return false;
    return true;
  }

  CMemPool& pool;
  char* base;
  unsigned long totalSize;
  char* data;
  unsigned long dataSize;
};

}  // namespace

TEST(FileSpill, GrowingKeepsTheContentsAndZeroesTheRest) {
  CMemPool pool(1 << 16, nullptr, 0);
  SSpillBlock block(pool, 16, 1000);
  ASSERT_NE(nullptr, block.base);
  // The total grows to 3016 with 3000 data bytes and the keep flag 1; 1 means success, with all
  // four fields updated.
  EXPECT_EQ(1, CTmpFile::ResizeThroughFile(&pool, block.base, block.totalSize, block.data, block.dataSize, 3016, 3000, 1));
  EXPECT_EQ(3016u, block.totalSize);
  EXPECT_EQ(3000u, block.dataSize);
  EXPECT_EQ(block.base + 16, block.data);
  // The old 16 + 1000 = 1016 bytes are kept, and bytes 1016 to 3015 are zero.
  EXPECT_TRUE(block.HoldsPattern(1016));
  EXPECT_TRUE(block.ZeroFrom(1016));
}

TEST(FileSpill, ShrinkingKeepsTheFrontAndWithoutKeepOnlyThePrologue) {
  CMemPool pool(1 << 16, nullptr, 0);
  SSpillBlock shrunk(pool, 16, 1000);
  // Shrinking with keep 1 keeps the first 116 bytes, the 16-byte prologue plus 100 data bytes.
  EXPECT_EQ(1, CTmpFile::ResizeThroughFile(&pool, shrunk.base, shrunk.totalSize, shrunk.data, shrunk.dataSize, 116, 100, 1));
  EXPECT_EQ(116u, shrunk.totalSize);
  EXPECT_TRUE(shrunk.HoldsPattern(116));

  SSpillBlock cleared(pool, 16, 1000);
  // With keep 0 only the 16-byte prologue survives, and everything after it is zeroed.
  EXPECT_EQ(1, CTmpFile::ResizeThroughFile(&pool, cleared.base, cleared.totalSize, cleared.data, cleared.dataSize, 516, 500, 0));
  EXPECT_TRUE(cleared.HoldsPattern(16));
  EXPECT_TRUE(cleared.ZeroFrom(16));
}

TEST(FileSpill, ANewSizeThePoolCannotGiveLeavesTheBlockAsItWas) {
  // A 4096-byte pool cannot give 8008 bytes, so the call answers 0 and every field and byte stays
  // as it was.
  CMemPool pool(4096, nullptr, 0);
  SSpillBlock block(pool, 8, 2000);
  EXPECT_EQ(0, CTmpFile::ResizeThroughFile(&pool, block.base, block.totalSize, block.data, block.dataSize, 8008, 8000, 1));
  ASSERT_NE(nullptr, block.base);
  EXPECT_EQ(2008u, block.totalSize);
  EXPECT_EQ(2000u, block.dataSize);
  EXPECT_EQ(block.base + 8, block.data);
  EXPECT_TRUE(block.HoldsPattern(2008));
}
