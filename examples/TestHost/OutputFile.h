#pragma once
// A file that the host writes without ever leaving it half-written: it is written under a
// temporary name beside its target (same folder, so the move cannot cross volumes) and moved
// into place only when it is whole. Before any work is done the target's folder is proved
// writable with a file that goes again by itself, so that a run which ends early, however it
// ends, leaves nothing beside the target. The temporary file is made only when the file is
// written, and removed again when it is never put in place.
#include <string>

class COutputFile {
 public:
  explicit COutputFile(const std::string& target) : target(target) {}
  ~COutputFile();
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  // Whether a new file can be made beside the target; false with the reason in error. Leaves
  // no file, even when the process ends while the proof is made.
  bool ProveWritable(std::string& error) const;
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
