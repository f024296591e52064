#pragma once
// A file that the host writes without ever leaving it half-written: it is written under a
// temporary name beside its target (same folder, so the move cannot cross volumes) and moved
// into place only when it is whole. Reserving the temporary name first also proves, before any
// work is done, that the target's folder exists and can be written. A file that is never put
// in place is removed again.
#include <string>

class COutputFile {
 public:
  explicit COutputFile(const std::string& target) : target(target) {}
  ~COutputFile();
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  // Creates the (empty) temporary file; false with the reason in error.
  bool Reserve(std::string& error);
  const std::string& Temporary() const { return temporary; }
  const std::string& Target() const { return target; }
  // Writes bytes into the temporary file (replacing what it held).
  bool Write(const std::string& bytes, std::string& error);
  // Moves the temporary file over the target; false with the reason in error.
  bool PutInPlace(std::string& error);

 private:
  std::string target;
  std::string temporary;
  bool placed = false;
};
