#pragma once
// The memory in which the editor's stand-in hands one area (input, output or mask) to the plug-in.
// It is kept from advance to advance and only grows, or, in the mode that moves the editor's
// buffers, made anew at every advance: the block handed out before is then decommitted (its
// addresses stay reserved until the run ends, so they are never handed out again), and a pointer
// that a plug-in kept across an advance faults at its first use instead of reading stale pixels.
// Such a fault ends the process at once with a message that says so (exit code
// kStalePointerExit), rather than leaving it to the system's crash handling.
#include <cstddef>
#include <utility>
#include <vector>

class CDeliveryBuffer {
 public:
  static const unsigned kStalePointerExit = 86;

  CDeliveryBuffer() = default;
  ~CDeliveryBuffer() { Clear(); }
  CDeliveryBuffer(const CDeliveryBuffer&) = delete;
  CDeliveryBuffer& operator=(const CDeliveryBuffer&) = delete;

  // At least size bytes (size > 0), at a new address when move is set; null when no memory.
  unsigned char* Make(size_t size, bool move);
  // Takes the block away from the plug-in (moving mode only: a kept block stays).
  void Retire();
  // Gives everything back, the retired blocks included.
  void Clear();
  // Bytes held for the plug-in now.
  size_t Bytes() const { return moving ? movingSize : kept.capacity(); }

 private:
  std::vector<unsigned char> kept;
  unsigned char* moving = nullptr;
  size_t movingSize = 0;
  std::vector<std::pair<unsigned char*, size_t>> retired;
};
