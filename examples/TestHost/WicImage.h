#pragma once
// Image files through the platform's imaging component. Reading goes through 32-bit BGRA, the
// form that the component reaches from every format it reads (palette, 1 to 16 bits a sample,
// grey, with or without alpha), and from there into the editor's modes: grey when the file's
// format is grey, else RGB; alpha becomes the image's transparency plane when the file's format
// carries alpha or the file has pixels that are not fully opaque. Writing follows the file name's
// extension (PNG, JPEG, TIFF, BMP) and writes the transparency plane as alpha where the format
// keeps one. Failures are told in words, with the component's code after them.
#include <windows.h>

#include <cstdint>
#include <string>

#include "examples/TestHost/HostEditor.h"

class CWicSession {
 public:
  // The largest side the editor takes: its record keeps sizes in 16 bits.
  static const long kLargestSide = 32767;
  // Called while a file is written, with the share written so far.
  typedef void (*CSaveProgress)(void* data, int percent);

  CWicSession();
  ~CWicSession();
  CWicSession(const CWicSession&) = delete;
  CWicSession& operator=(const CWicSession&) = delete;

  bool Load(const std::string& path, SHostImage& image, std::string& error);
  // Writes image into path in the format that formatName's extension names (formatName is path
  // itself unless the file is written under a temporary name). note tells what the format could
  // not keep (the transparency of a JPEG); empty when it kept everything.
  bool Save(const std::string& path, const std::string& formatName, const SHostImage& image, std::string& error,
            std::string* note = nullptr, CSaveProgress progress = nullptr, void* progressData = nullptr);
  bool Save(const std::string& path, const SHostImage& image, std::string& error) { return Save(path, path, image, error); }
  // Whether formatName's extension names a format that Save writes.
  static bool KnownOutputFormat(const std::string& formatName);

  // "<step> failed: <what the code means> (0x........)".
  static std::string Failure(const char* step, HRESULT code);

 private:
  struct IWICImagingFactory* factory = nullptr;
  bool comStarted = false;
};
