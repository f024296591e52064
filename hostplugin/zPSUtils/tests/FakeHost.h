/*
 * Builds one editor record whose procedure tables point at static functions, since the editor's
 * tables hold plain function pointers with no context. The constructor fixes the image geometry
 * and the handle table, and makes current point at this record so that Advance can fill it.
 * UseDescriptors adds the scripting tables on request. Both descriptor tokens share the one stored
 * list: writes append pairs to it, and reads walk it with the readAt cursor. All of this state is
 * static, so building a new host reconfigures the host built before it.
 */
#pragma once
// A small editor record for the tests of the record's services: memory handles on the C heap,
// an advance procedure with a scripted answer, and a scripting descriptor that keeps texts by key.
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "hostplugin/zPSUtils/zCPSFilter.h"

// The instance members are the tables and structures that the record points at. The procedures and
// the scripted answers are static members.
struct SFakeHost {
  FilterRecord record = {};
  HandleProcs handles = {};
  ReadDescriptorProcs read = {};
  WriteDescriptorProcs write = {};
  PIDescriptorParameters descriptors = {};
  ReadImageDocumentDesc document = {};
  PlatformData platform = {};

  static short advanceAnswer;
  static int advanceCalls;
  static int handlesOut;
  // The descriptor's contents: key and text pairs, in order.
  static std::vector<std::pair<uint32_t, std::string>> stored;
  // Index of the next pair that GetKey hands out. OpenRead sets it to zero, and GetText reads the
  // pair just before it.
  static size_t readAt;
  // When false, both open procedures return a null token.
  static bool giveTokens;

  // handlesOut, readAt and the delivered buffers are not reset here, so they carry over from
  // earlier hosts.
  SFakeHost() {
    advanceAnswer = 0;
    advanceCalls = 0;
    deliver = false;
    // Advance fills whichever record was built last, through this pointer.
    current = &record;
    stored.clear();
    giveTokens = true;
    // The image is 100 rows by 200 columns. The filter rectangle covers rows 10 to 90 and columns
    // 20 to 180, that is 80 by 160. No buffer procedures are set.
    record.imageSize = HostPoint16{100, 200};
    record.planes = 3;
    record.filterRect = HostRect16{10, 20, 90, 180};
    record.imageMode = kHostModeRGB;
    record.supportsDummyChannels = 1;
    record.advanceState = Advance;
    record.platformData = &platform;
    // The count of seven includes the recovery slot, which stays null.
    handles = HandleProcs{kHandleProcsVersion, kHandleProcsCount, New, Dispose, Size, SetSize, Lock, Unlock, nullptr};
    record.handleProcs = &handles;
  }

  void UseDescriptors(short playInfo) {
    // Both tables are given version 0 and the full procedure counts.
    read = ReadDescriptorProcs{0, kReadDescriptorProcsCount, OpenRead, CloseRead, GetKey, GetText, {}};
    write = WriteDescriptorProcs{0, kWriteDescriptorProcsCount, OpenWrite, CloseWrite, PutText, {}};
    // The procedures for other value types are never called: one stand-in serves them all.
    for (HostDescriptorProc& other : read.otherProcs) other = OtherValueProc;
    for (HostDescriptorProc& other : write.otherProcs) other = OtherValueProc;
    descriptors.playInfo = playInfo;
    descriptors.readDescriptorProcs = &read;
    descriptors.writeDescriptorProcs = &write;
    record.descriptorParameters = &descriptors;
  }

  // With a pattern the advance delivers the requested input planes and mask of a made-up
  // document: plane p of pixel (x, y) is Pattern(x, y, p), the mask is Pattern(x, y, 9).
  static bool deliver;
  static std::vector<unsigned char> delivered, deliveredMask;
  static FilterRecord* current;
  // The cast keeps only the low eight bits. For plane 1 at column 20, row 10: 20 + 20 + 50 = 90.
  static unsigned char Pattern(long x, long y, long plane) { return (unsigned char)(x + 2 * y + 50 * plane); }

  static short Advance() {
    ++advanceCalls;
    // When the answer is an error, nothing is delivered and the earlier data pointers stay as they
    // were.
    if (deliver && advanceAnswer == 0) Deliver(*current);
    return advanceAnswer;
  }
  static void Deliver(FilterRecord& r) {
    const VRect& in = r.inRect;
    // Both plane bounds are inclusive. With inLoPlane 0 and inHiPlane 2 there are three planes.
    long planes = r.inHiPlane - r.inLoPlane + 1, columns = in.right - in.left, rows = in.bottom - in.top;
    // An empty or inverted rectangle gives an empty buffer and a null data pointer.
    delivered.assign(columns > 0 && rows > 0 ? (size_t)(planes * columns * rows) : 0, 0);
    // Samples are interleaved. The sample of plane p at (x, y) sits at (y * columns + x) * planes
    // + p, so each row spans planes * columns bytes.
    for (long y = 0; y < rows && columns > 0; ++y)
      for (long x = 0; x < columns; ++x)
        for (long p = 0; p < planes; ++p)
          delivered[(size_t)((y * columns + x) * planes + p)] = Pattern(in.left + x, in.top + y, r.inLoPlane + p);
    r.inData = delivered.empty() ? nullptr : delivered.data();
    r.inRowBytes = (int32_t)(planes * columns);
    const VRect& m = r.maskRect;
    // The mask has one byte per pixel, so its row bytes equal its column count.
    columns = m.right - m.left, rows = m.bottom - m.top;
    deliveredMask.assign(columns > 0 && rows > 0 ? (size_t)(columns * rows) : 0, 0);
    for (long y = 0; y < rows && columns > 0; ++y)
      for (long x = 0; x < columns; ++x) deliveredMask[(size_t)(y * columns + x)] = Pattern(m.left + x, m.top + y, 9);
    r.maskData = deliveredMask.empty() ? nullptr : deliveredMask.data();
    r.maskRowBytes = (int32_t)columns;
  }

  // The handle is the address of data, the first member. This is why Dispose, Size and SetSize can
  // cast the handle back to the whole record.
  struct SHandle {
    char* data;
    int32_t size;
  };
  static HostHandle New(int32_t size) {
    // One extra zeroed byte is allocated beyond the size, so even a zero-size handle gets a real
    // block. calloc leaves all of the contents zero.
    SHandle* h = new SHandle{static_cast<char*>(std::calloc(1, (size_t)size + 1)), size};
    // Counts the live handles; the tests expect it to return to zero once they dispose what they
    // made.
    ++handlesOut;
    return &h->data;
  }
  static HostHandle Make(const std::string& text) {
    HostHandle h = New((int32_t)text.size());
    std::memcpy(*h, text.data(), text.size());
    return h;
  }
  // A null handle gives an empty string.
  static std::string Text(HostHandle h) { return h ? std::string(*h, (size_t)Size(h)) : std::string(); }
  static void Dispose(HostHandle h) {
    SHandle* handle = reinterpret_cast<SHandle*>(h);
    std::free(handle->data);
    delete handle;
    --handlesOut;
  }
  static int32_t Size(HostHandle h) { return reinterpret_cast<SHandle*>(h)->size; }
  static short SetSize(HostHandle h, int32_t size) {
    SHandle* handle = reinterpret_cast<SHandle*>(h);
    // The block may move, but the handle still holds data, so anything reading through *h sees the
    // new block. The grown bytes are not zeroed.
    handle->data = static_cast<char*>(std::realloc(handle->data, (size_t)size + 1));
    handle->size = size;
    return 0;
  }
  // moveHigh is ignored, and locking just returns the current bytes.
  static char* Lock(HostHandle h, unsigned char) { return *h; }
  static void Unlock(HostHandle) {}

  // The descriptor: a token is any non-null address; the descriptor handle is a marker.
  static void OtherValueProc() {}
  // The token is only compared against null and is never dereferenced.
  static WriteDescriptorToken OpenWrite() { return giveTokens ? reinterpret_cast<WriteDescriptorToken>(&stored) : nullptr; }
  static short PutText(WriteDescriptorToken, uint32_t key, HostHandle text) {
    // Every put appends a pair, so two texts under one key are both kept, in order.
    stored.emplace_back(key, Text(text));
    return 0;
  }
  // Hands back a fresh, empty handle as the descriptor. It counts in handlesOut until someone
  // disposes of it.
  static short CloseWrite(WriteDescriptorToken, HostDescriptor* descriptor) {
    *descriptor = New(0);
    return 0;
  }
  // Each open restarts the reading from the first pair. The descriptor and the key list are
  // ignored.
  static ReadDescriptorToken OpenRead(HostDescriptor, const uint32_t*) {
    readAt = 0;
    return giveTokens ? reinterpret_cast<ReadDescriptorToken>(&stored) : nullptr;
  }
  static short CloseRead(ReadDescriptorToken) { return 0; }
  static unsigned char GetKey(ReadDescriptorToken, uint32_t* key, uint32_t*, int32_t*) {
    // Answers 0 once every pair has been handed out.
    if (readAt >= stored.size()) return 0;
    *key = stored[readAt++].first;
    return 1;
  }
  // Valid only after GetKey has answered 1. It returns a new handle holding a copy of that pair's
  // text, and the caller owns it.
  static short GetText(ReadDescriptorToken, HostHandle* text) {
    *text = Make(stored[readAt - 1].second);
    return 0;
  }
};
