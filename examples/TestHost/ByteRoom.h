#pragma once
// Room for the host's bytes without exceptions: an image or an area that the memory cannot hold
// is answered as a failure, never thrown through the plug-in's calls or out of the program.
#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

// Sets bytes to size copies of value; false, with bytes as they were, when the memory cannot be
// had or is more than the process can address.
inline bool AssignBytes(std::vector<unsigned char>& bytes, size_t size, unsigned char value) {
  try {
    bytes.assign(size, value);
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return false;
}
