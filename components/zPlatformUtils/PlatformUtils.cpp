/*
 * Provides zPlatformUtils' stateless services. FormatTypeString sends codes that carry a pointer
 * to FormatAt and codes held in the value word to FormatWord, formats into a stack buffer, and
 * copies the text out only when it fits. DuplicateFile opens the source, refuses a target that is
 * the same file by identity, recreates the target and streams the bytes through CopyContents in
 * kCopyPiece blocks. FillFileList walks a folder with the platform's find calls into an FSSpec
 * table, and ScaleActiveRect fits one rectangle into another with a single scale factor.
 */
#include "components/zPlatformUtils/PlatformUtils.h"

#include <cstdio>
#include <cstring>

#include "core/runtime/files/File.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {

// Longest text of any code: four floats of "%f" (up to 47 characters each) and three blanks.
const unsigned long kLongestTypeText = 4 * 48 + 4;

// Writes the text of a pointer code; -1 for a code that is not one.
int FormatAt(zEParmTypes type, const char* p, char* out, size_t size) {
  switch (type) {
    // The value is one byte, and any non-zero byte is true.
    case kParmFlagAt: return std::snprintf(out, size, "%s", *p ? "true" : "false");
    case kParmInt8At: return std::snprintf(out, size, "%ld", (long)CorvixGet_<int8_t>(p));
    case kParmInt16At: return std::snprintf(out, size, "%ld", (long)CorvixGet_<int16_t>(p));
    case kParmInt32At: return std::snprintf(out, size, "%ld", (long)CorvixGet_<int32_t>(p));
    case kParmUInt8At: return std::snprintf(out, size, "%lu", (unsigned long)CorvixGet_<uint8_t>(p));
    case kParmUInt16At: return std::snprintf(out, size, "%lu", (unsigned long)CorvixGet_<uint16_t>(p));
    case kParmUInt32At: return std::snprintf(out, size, "%lu", (unsigned long)CorvixGet_<uint32_t>(p));
    case kParmRealAt: return std::snprintf(out, size, "%f", (double)CorvixGet_<float>(p));
    case kParmDoubleAt: return std::snprintf(out, size, "%lf", CorvixGet_<double>(p));
    case kParm2iVector:
      // The second 32-bit integer follows the first 4 bytes on; the four-value codes below step in
      // the same way.
      return std::snprintf(out, size, "%ld %ld", (long)CorvixGet_<int32_t>(p), (long)CorvixGet_<int32_t>(p + 4));
    case kParm2rVector:
      return std::snprintf(out, size, "%f %f", (double)CorvixGet_<float>(p), (double)CorvixGet_<float>(p + 4));
    case kParm4iVector:
    case kParmIntRect:
      return std::snprintf(out, size, "%ld %ld %ld %ld", (long)CorvixGet_<int32_t>(p), (long)CorvixGet_<int32_t>(p + 4),
                           (long)CorvixGet_<int32_t>(p + 8), (long)CorvixGet_<int32_t>(p + 12));
    case kParm4rVector:
    case kParmRealRect:
      return std::snprintf(out, size, "%f %f %f %f", (double)CorvixGet_<float>(p), (double)CorvixGet_<float>(p + 4),
                           (double)CorvixGet_<float>(p + 8), (double)CorvixGet_<float>(p + 12));
    default: return -1;
  }
}

// Writes the text of a code that carries its value in the word; -1 for a code that is not one.
int FormatWord(zEParmTypes type, intptr_t word, char* out, size_t size) {
  switch (type) {
    case kParmFlag: return std::snprintf(out, size, "%s", word ? "true" : "false");
    case kParmInt8:
    case kParmInt16:
    // The whole word is printed, so an 8- or 16-bit code with a larger value is shown in full, not
    // truncated.
    case kParmInt32: return std::snprintf(out, size, "%lld", (long long)word);
    case kParmUInt8:
    case kParmUInt16:
    // Going through uintptr_t prints a negative word as a large unsigned value, for example -1 on
    // a 64-bit build as 18446744073709551615.
    case kParmUInt32: return std::snprintf(out, size, "%llu", (unsigned long long)(uintptr_t)word);
    // Only the low 32 bits of the word are taken as the float's bit pattern.
    case kParmReal: return std::snprintf(out, size, "%f", (double)CorvixBitCast_<float>((uint32_t)word));
    case kParmColour:
      // Only red, green and blue are printed; alpha is left out.
      return std::snprintf(out, size, "%ld %ld %ld", (long)CImVector::R_((unsigned long)word),
                           (long)CImVector::G_((unsigned long)word), (long)CImVector::B_((unsigned long)word));
    default: return -1;
  }
}

// This must list exactly the codes that FormatAt handles. A pointer code missing here would be
// formatted as a word, get -1 and answer kErrNotFound.
bool IsPointerCode(zEParmTypes type) {
  switch (type) {
    case kParmFlagAt: case kParmInt8At: case kParmInt16At: case kParmInt32At: case kParmUInt8At:
    case kParmUInt16At: case kParmUInt32At: case kParmRealAt: case kParmDoubleAt: case kParm2iVector:
    case kParm2rVector: case kParm4iVector: case kParmIntRect: case kParm4rVector: case kParmRealRect:
      return true;
    default:
      return false;
  }
}

// Volume and file index of an open file: the file's identity whatever its spelling.
bool FileIdentity(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
  return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info);
}

bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  // The volume serial and the file index together identify one file, whatever path or link was
  // used to reach it.
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// Whether the file at path (when it exists) is the open source file.
bool IsSameFile(HANDLE source, const char* path) {
  BY_HANDLE_FILE_INFORMATION a, b;
  if (!FileIdentity(source, a)) return false;
  // Access 0 opens for attributes only, and the full sharing avoids clashing with the open source;
  // backup semantics lets a folder open too.
  HANDLE other = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A target that does not exist cannot be the source.
  if (other == INVALID_HANDLE_VALUE) return false;
  bool same = FileIdentity(other, b) && SameIdentity(a, b);
  CloseHandle(other);
  return same;
}

long CopyContents(CFile& from, CFile& to, char* buffer) {
  unsigned long size;
  // When the size cannot be read, the loop never runs and that status is returned.
  long status = from.GetSize(size);
  for (unsigned long done = 0; status == 0 && done < size;) {
    // Each piece is the smaller of what remains and kCopyPiece: 600000 bytes go as 262144, 262144
    // and 75712.
    unsigned long count = size - done < zPlatformUtils::kCopyPiece ? size - done : zPlatformUtils::kCopyPiece;
    status = from.Read(count, buffer, 1);
    if (status == 0) status = to.Write(count, buffer);
    // done moves on even after a failure, but the loop condition stops at the first non-zero
    // status.
    done += count;
  }
  return status;
}

// Frames or fills area with a solid brush of the colour's red, green and blue.
long PaintWithBrush(HDC dc, const CiRect& area, CImVector colour, int(WINAPI* paint)(HDC, const RECT*, HBRUSH)) {
  HBRUSH brush = CreateSolidBrush(colour.To());
  if (!brush) return kErrOutOfMemory;
  RECT r = area;
  // The paint call's result is not checked; once the brush exists the answer is 0.
  paint(dc, &r, brush);
  DeleteObject(brush);
  return 0;
}

}  // namespace

long zPlatformUtils::LoadStringA(intptr_t instance, long id, char* buffer, unsigned long size) {
  if (!buffer || size == 0) return kErrInvalidParameter;
  // The platform call takes an int, so a larger size is capped at the largest int.
  int length = ::LoadStringA((HINSTANCE)instance, (UINT)id, buffer, size > 0x7FFFFFFF ? 0x7FFFFFFF : (int)size);
  // A length of 0, whether the string is missing or empty, maps to kErrNotFound.
  return length > 0 ? 0L : (long)kErrNotFound;
}

long zPlatformUtils::FormatTypeString(zEParmTypes type, char* value, char* buffer, unsigned long size) {
  if (!buffer || size == 0) return kErrInvalidParameter;
  // The stack buffer is larger than the longest text, so snprintf does not truncate it and the
  // length it answers is the real length.
  char text[kLongestTypeText + 64];
  int length;
  if (IsPointerCode(type)) {
    if (!value) return kErrInvalidParameter;
    length = FormatAt(type, value, text, sizeof text);
  } else {
    // For word codes the pointer argument itself is taken as the value.
    length = FormatWord(type, (intptr_t)value, text, sizeof text);
  }
  if (length <= 0) return kErrNotFound;
  // The text must fit with its terminator. For size 5, "true" (4 characters) fits, while "false"
  // (5 characters) gives kErrBufferSize.
  if ((unsigned long)length >= size || (size_t)length >= sizeof text) return kErrBufferSize;
  std::memcpy(buffer, text, (size_t)length + 1);
  return 0;
}

// The width argument is ignored.
long zPlatformUtils::FrameInRect(HDC dc, const CiRect& area, CImVector colour, unsigned long) {
  return PaintWithBrush(dc, area, colour, ::FrameRect);
}

long zPlatformUtils::FillRect(HDC dc, const CiRect& area, CImVector colour) {
  return PaintWithBrush(dc, area, colour, ::FillRect);
}

long zPlatformUtils::DuplicateFile(CFileSp& source, CFileSp& target) {
  // The byte comparison catches the identical spec before anything is opened; other spellings of
  // the same file are caught after the source is open.
  if (std::memcmp(&source.Fss(), &target.Fss(), sizeof(FSSpec)) == 0) return kErrInvalidParameter;
  CFile from(source);
  long status = from.Open(CFile::kPermRead, 1);
  if (status) return status;
  // This check comes before the target is deleted, so the source can never be deleted as the
  // target.
  if (IsSameFile((HANDLE)from.FileRef(), target.Path())) return kErrInvalidParameter;
  CMemBlock buffer(kCopyPiece, CMemPool::Data());
  if (!buffer.IsValid()) return kErrOutOfMemory;
  CFile to(target);
  // When Exists answers 0, the target is deleted first, and a failed delete stops the copy.
  if (to.Exists(0) == 0) {
    status = to.Delete(0);
    if (status) return status;
  }
  status = to.Create();
  if (status == 0) status = to.Open(CFile::kPermReadWrite, 0);
  // A failure partway through leaves the partly written target in place.
  if (status == 0) status = CopyContents(from, to, buffer.Get());
  return status;
}

long zPlatformUtils::FillFileList(const CFileSp& folder, CDynTable<FSSpec>& list) {
  // The list is cleared first, so after an error it holds the entries found up to that point.
  list.RemoveAllEntries();
  const char* base = folder.Path();
  size_t baseLength = std::strlen(base);
  char pattern[CFileSp::kPathSize];
  // The folder path is used directly before the wildcard, so it must already end with the
  // separator. A pattern that would be truncated gives kErrTooManyEntries.
  if (std::snprintf(pattern, sizeof pattern, "%s*.*", base) >= (int)sizeof pattern) return kErrTooManyEntries;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return CorvixWinError_();
  long status = 0;
  do {
    // In a do-while loop, continue jumps to the condition, so FindNextFileA still runs for a
    // skipped folder.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    FSSpec entry = {};
    // The folder path plus the name must leave room for the terminator in entry.path.
    if (baseLength + std::strlen(found.cFileName) >= sizeof entry.path) {
      status = kErrTooManyEntries;
      break;
    }
    std::snprintf(entry.path, sizeof entry.path, "%s%s", base, found.cFileName);
    if (!list.InsertEntries(&entry, 1)) {
      status = kErrOutOfMemory;
      break;
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return status;
}

long zPlatformUtils::FindFileInList(const FSSpec& file, CDynTable<FSSpec>& list, unsigned long& index) {
  for (unsigned long i = 0; i < list.Count(); ++i) {
    const FSSpec* entry = list.Entry(i);
    // The path is compared over the field's full size, so both paths must match up to their
    // terminators.
    if (entry->word0 == file.word0 && entry->word1 == file.word1 &&
        std::strncmp(entry->path, file.path, sizeof entry->path) == 0) {
      index = i;
      return 0;
    }
  }
  return kErrNotFound;
}

CiRect zPlatformUtils::ScaleActiveRect(const CiRect& frame, const CiRect& content) {
  long fw = frame.right - frame.left, fh = frame.bottom - frame.top;
  long cw = content.right - content.left, ch = content.bottom - content.top;
  // Content that fits in both directions is returned as it is, without centring.
  if (cw <= fw && ch <= fh) return content;
  float scale;
  if (cw > fw && ch <= fh) {
    scale = (float)fw / (float)cw;
  } else if (cw <= fw) {
    scale = (float)fh / (float)ch;
  } else {
    // When both sides are too large, the longer content side sets the scale. For a 100 x 50 frame
    // and 200 x 150 content, the scale is 0.5 and gives 100 x 75, which is still taller than the
    // frame.
    scale = cw > ch ? (float)fw / (float)cw : (float)fh / (float)ch;
  }
  long w = (long)(scale * (float)cw), h = (long)(scale * (float)ch);
  // For a 100 x 100 frame at the origin and a 100 x 50 result, top = 50 - 25 = 25 and left = 50 -
  // 50 = 0.
  long top = frame.top + fh / 2 - h / 2, left = frame.left + fw / 2 - w / 2;
  // CiRect takes top, left, bottom, right, and each side is at least 1 pixel.
  return CiRect(top, left, top + (h > 0 ? h : 1), left + (w > 0 ? w : 1));
}
