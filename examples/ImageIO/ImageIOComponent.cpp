/*
 * Answers the filter shell's image component messages, loading an image file into a caller's
 * CImage. The static registrar hands ClassProc to the component system, which makes a fresh
 * instance for each request. MessageProc either stores a path in the static nextFile or calls
 * LoadInto. LoadInto uses that path once, or else asks through the open dialog, reads the file
 * with CWicSession and copies it opaque through CopyPixels. Because nextFile is static, a path set
 * on one instance reaches the next load.
 */
#include "examples/ImageIO/ImageIOComponent.h"

#include <windows.h>

#include <commdlg.h>

#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "examples/common/NewInstanceClassProc.h"
#include "examples/TestHost/WicImage.h"

const char zCImageIOComponent::kClassName[] = "zCImageIO";
std::string zCImageIOComponent::nextFile;

namespace {
zCComponent::zCRegistrar registrar(kImageIOClass, kImageIOClass, zCImageIOComponent::ClassProc);

// Returned when no path was stored and the user dismisses the dialog.
const long kCancelled = 24;

// The file's pixels into the image, opaque; grey files give grey pixels.
long CopyPixels(SHostImage& from, CImage* to) {
  // The image is resized to the file's size first; a failed resize or navigator is reported as out
  // of memory.
  if (!to->Resize((unsigned long)from.width, (unsigned long)from.height, 0, 0, 0)) return kErrOutOfMemory;
  CImNavigator navigator(to, nullptr, 1);
  if (!navigator.IsValid()) return kErrOutOfMemory;
  for (long y = 0; y < from.height; ++y) {
    CImVector* row = navigator.Row((unsigned long)y);
    for (long x = 0; x < from.width; ++x) {
      const unsigned char* p = from.Pixel(x, y);
      // One-channel files repeat their single byte into red, green and blue; other files take
      // their first three bytes.
      unsigned char r = p[0], g = from.channels == 1 ? p[0] : p[1], b = from.channels == 1 ? p[0] : p[2];
      row[x] = CImVector(255, r, g, b);
    }
  }
  return 0;
}
}  // namespace

bool zCImageIOComponent::AskForFile(std::string& path) {
  char name[MAX_PATH] = {0};
  OPENFILENAMEA open = {};
  open.lStructSize = sizeof open;
  open.hwndOwner = GetActiveWindow();
  open.lpstrFilter = "Images\0*.png;*.jpg;*.jpeg;*.tif;*.tiff;*.bmp\0All files\0*.*\0";
  open.lpstrFile = name;
  open.nMaxFile = sizeof name;
  open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  // False on cancel or error; LoadInto then answers kCancelled.
  if (!GetOpenFileNameA(&open)) return false;
  path = name;
  return true;
}

long zCImageIOComponent::LoadInto(CImage* image) {
  std::string path = nextFile;
  // Cleared before loading, so a stored path is used exactly once, even when the load fails.
  nextFile.clear();
  if (path.empty() && !AskForFile(path)) return kCancelled;
  CWicSession wic;
  SHostImage read;
  std::string error;
  if (!wic.Load(path, read, error)) return kErrFileNotFound;
  return CopyPixels(read, image);
}

long zCImageIOComponent::MessageProc(zCCompMsg& message) {
  // Messages with another code or class, and unknown attributes, answer 0 and do nothing.
  if (message.msgCode != kMsgSetAttribute || message.msgClass != kImageIOClass) return 0;
  if (message.msgType == kAttrNextFile && message.msgDataType == kTypeCString) {
    const char* path = reinterpret_cast<const char*>(message.msgData);
    // A null path stores the empty string, so the next load asks the user again.
    nextFile = path ? path : "";
    return 0;
  }
  if (message.msgType != kAttrLoadImage) return 0;
  // The image pointer is checked for type and then for null before any file is touched.
  if (message.msgDataType != kCImageType) return kErrUnexpectedType;
  CImage* image = reinterpret_cast<CImage*>(message.msgData);
  if (!image) return kErrInvalidParameter;
  return LoadInto(image);
}

long zCImageIOComponent::ClassProc(const zCCompMsg& message, char*& result) {
  return NewInstanceClassProc<zCImageIOComponent>(message, result, kImageIOClass, kClassName);
}

// Writes the component class into both outputs and returns the class pointer.
extern "C" __declspec(dllexport) long* GETTYPEPROC(long* cls, long* type) {
  *cls = kImageIOClass;
  *type = kImageIOClass;
  return cls;
}
