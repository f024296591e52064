#pragma once
// A stand-in for the image editor: it holds an 8-bit image (grey or RGB, with an optional
// transparency plane and an optional selection mask), offers the editor's record with its
// buffer, handle, progress and abort procedures, delivers and takes back the requested areas when
// the plug-in asks it to advance, and calls a filter plug-in's selectors in the editor's order.
// Tests and the host program use it.
//
// A pointer that the editor hands out is good only until its next advance. The stand-in can
// prove that a plug-in keeps to this: with moveBuffers every advance hands out new buffers and
// takes the old ones away (a pointer kept across an advance faults). The environment variable
// QELV_HOST_MOVES_BUFFERS=1 makes that the default, so that every test of the host runs both ways.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "examples/TestHost/DeliveryBuffer.h"
#include "hostplugin/zPSUtils/HostFilterRecord.h"

struct SHostImage {
  long width = 0;
  long height = 0;
  long channels = 3;            // 1 grey, 3 RGB (interleaved, R first)
  std::vector<unsigned char> pixels;
  std::vector<unsigned char> transparency;  // one byte per pixel (255 opaque) when the image has one
  std::vector<unsigned char> mask;  // one byte per pixel when the editor has a selection mask

  unsigned char* Pixel(long x, long y) { return &pixels[((size_t)y * (size_t)width + (size_t)x) * (size_t)channels]; }
  bool HasTransparency() const { return !transparency.empty(); }
};

class CHostEditor {
 public:
  struct SRunOptions {
    bool dialog = false;          // call the parameters selector first (the run shows its dialog)
    HWND window = nullptr;        // the editor's main window, owner of the plug-in's windows
    long abortAfterCalls = -1;    // the abort procedure answers 1 from this call on (-1: never)
    long cancelAdvanceAfter = -1; // the advance procedure answers the cancel code from this call on
    // Told of every progress report (done of total); null: the progress is only counted.
    void (*progress)(void* data, int32_t done, int32_t total) = nullptr;
    void* progressData = nullptr;
    bool moveBuffers = MovesBuffersByDefault();  // new buffers at every advance
    uint32_t hostSig = 'QTHS';
  };
  // Whether QELV_HOST_MOVES_BUFFERS asks for moving buffers.
  static bool MovesBuffersByDefault();

  CHostEditor();
  ~CHostEditor();
  CHostEditor(const CHostEditor&) = delete;
  CHostEditor& operator=(const CHostEditor&) = delete;

  // Loads the per-effect plug-in (a DLL exporting PluginMain, or the entry given).
  bool LoadPlugin(const std::string& path, const char* entryName = "PluginMain");
  // One filter run over image (changed in place); the answer of the start selector, or the
  // first non-zero answer of the others.
  short Run(SHostImage& image, const SRunOptions& options);

  // The repeat parameters the editor keeps between runs.
  const std::string& Parameters() const { return parameters; }
  void SetParameters(const std::string& text) { parameters = text; }

  // What the last run did.
  long ProgressCalls() const { return progressCalls; }
  long AbortCalls() const { return abortCalls; }
  long AdvanceCalls() const { return advanceCalls; }
  int32_t LastProgressDone() const { return lastDone; }
  int32_t LastProgressTotal() const { return lastTotal; }
  // Bytes of the plug-in's buffers: the most at one time in the last run, and those still out.
  size_t PeakBufferBytes() const { return peakBufferBytes; }
  size_t OpenBufferBytes() const { return bufferBytes; }
  size_t OpenHandles() const { return openHandles; }
  // The most bytes of delivered areas (input, output and mask) at one time in the last run.
  size_t PeakDeliveredBytes() const { return peakDelivered; }
  void ResetPeak() { peakBufferBytes = bufferBytes; }

 private:
  struct SDelivered {
    VRect rect = {0, 0, 0, 0};
    int16_t lo = 0, hi = 0, pre = 0, post = 0;
    CDeliveryBuffer bytes;
    unsigned char* data = nullptr;
    long stride = 0;
    bool valid = false;

    // Bytes of one row of the area; Servable keeps them within the record's int32.
    int32_t RowBytes() const { return (int32_t)((int64_t)stride * (rect.right - rect.left)); }
    void Reset() {
      bytes.Clear();
      data = nullptr;
      valid = false;
    }
  };

  static CHostEditor* current;
  static short AllocateBuffer(long size, intptr_t* id);
  static char* LockBuffer(intptr_t id, unsigned char moveHigh);
  static void UnlockBuffer(intptr_t id);
  static void FreeBuffer(intptr_t id);
  static unsigned long BufferSpace();
  static HostHandle NewHandle(int32_t size);
  static void DisposeHandle(HostHandle handle);
  static int32_t GetHandleSize(HostHandle handle);
  static short SetHandleSize(HostHandle handle, int32_t size);
  static char* LockHandle(HostHandle handle, unsigned char moveHigh);
  static void UnlockHandle(HostHandle handle);
  static unsigned char TestAbort();
  static void UpdateProgress(int32_t done, int32_t total);
  static short AdvanceState();

  void SetUpRecord(SHostImage& image, const SRunOptions& options);
  short Advance();
  bool Deliver(SDelivered& side, const VRect& rect, int16_t lo, int16_t hi, int16_t pre, int16_t post,
               void*& data, int32_t& rowBytes);
  bool DeliverMask();
  bool Servable(const VRect& rect, int16_t lo, int16_t hi, int16_t pre, int16_t post) const;
  void Withhold();
  void CommitOutput();
  unsigned char PlaneByte(long x, long y, long plane) const;
  void SetPlaneByte(long x, long y, long plane, unsigned char value);
  bool Plain(const SDelivered& side) const;
  short Call(short selector);
  void TakeParameters();

  HMODULE plugin = nullptr;
  HostEntryProc entry = nullptr;
  FilterRecord record = {};
  BufferProcs bufferProcs = {};
  HandleProcs handleProcs = {};
  PlatformData platform = {};
  SHostImage* image = nullptr;
  SRunOptions options;
  SDelivered in, out;
  CDeliveryBuffer maskBytes;
  std::string parameters;

  long progressCalls = 0, abortCalls = 0, advanceCalls = 0;
  int32_t lastDone = 0, lastTotal = 0;
  size_t bufferBytes = 0, peakBufferBytes = 0, openHandles = 0, peakDelivered = 0;
};
