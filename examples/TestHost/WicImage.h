#pragma once
// Image files through the platform's imaging component: PNG, JPEG, TIFF and BMP are read into an
// 8-bit RGB or grey image and written from one (the format follows the file's extension).
#include <string>

#include "examples/TestHost/HostEditor.h"

class CWicSession {
 public:
  CWicSession();
  ~CWicSession();
  CWicSession(const CWicSession&) = delete;
  CWicSession& operator=(const CWicSession&) = delete;

  bool Load(const std::string& path, SHostImage& image, std::string& error);
  bool Save(const std::string& path, const SHostImage& image, std::string& error);

 private:
  struct IWICImagingFactory* factory = nullptr;
  bool comStarted = false;
};
