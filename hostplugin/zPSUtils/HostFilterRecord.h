#pragma once
// The image editor's filter interface as this system sees it: the record that the editor hands to
// every call of a filter plug-in, the procedure tables it carries and the answers it expects.
// Only what the plug-in reads or calls is declared; the layout is our own, so the plug-in, the
// per-effect plug-ins and the test host must all be built from this header.
#include <cstdint>

#include "core/runtime/memory/MemPool.h"

// Selectors of one filter run, in the order the editor calls them.
enum EFilterSelector : short {
  kSelectorAbout = 0,
  kSelectorParameters = 1,
  kSelectorPrepare = 2,
  kSelectorStart = 3,
  kSelectorContinue = 4,
  kSelectorFinish = 5
};

// Answers of the plug-in to the editor, and of the editor's procedures to the plug-in.
enum : short {
  kHostNoError = 0,
  kHostUserCanceled = -128,
  kHostMemFull = -108,
  kHostMissingService = -30900
};

// Image modes of the editor (the ones that matter here).
enum : short {
  kHostModeBitmap = 0,
  kHostModeGrey = 1,
  kHostModeIndexed = 2,
  kHostModeRGB = 3,
  kHostModeCMYK = 4,
  kHostModeLab = 9
};

// The editor's signature that keeps the core on its own raw memory.
const uint32_t kHostSigOwnMemory = 'ZQX7';
// The descriptor key under which the repeat parameters are stored.
const uint32_t kRepeatParmsKey = 'Dt  ';

struct VRect {
  int32_t top, left, bottom, right;
};

struct HostPoint16 {
  int16_t v, h;  // rows, columns
};

struct HostRect16 {
  int16_t top, left, bottom, right;
};

// A host memory handle: a pointer to the pointer to its bytes.
typedef char** HostHandle;
struct PSBuffer;  // a host buffer, known only by its identity

typedef unsigned char (*TestAbortProc)();
typedef void (*ProgressProc)(int32_t done, int32_t total);
typedef short (*AdvanceStateProc)();
typedef void (*ProcessEventProc)(void* event);

// Buffer procedures share the core's forms, so that they can feed its heap and pools directly.
struct BufferProcs {
  short version;
  short numProcs;
  CBufferAllocProc allocateProc;
  CBufferLockProc lockProc;
  CBufferUnlockProc unlockProc;
  CBufferFreeProc freeProc;
  CBufferSpaceProc spaceProc;
};

struct HandleProcs {
  short version;  // kHandleProcsVersion
  short numProcs;
  HostHandle (*newProc)(int32_t size);
  void (*disposeProc)(HostHandle handle);
  int32_t (*getSizeProc)(HostHandle handle);
  short (*setSizeProc)(HostHandle handle, int32_t size);
  char* (*lockProc)(HostHandle handle, unsigned char moveHigh);
  void (*unlockProc)(HostHandle handle);
  void (*recoverSpaceProc)(int32_t size);
};
enum : short { kHandleProcsVersion = 1, kHandleProcsCount = 7 };

// Scripting: the editor's descriptors. A read descriptor hands out keys one by one. The tables
// hold more procedures (other value types) than the repeat parameters call; those are kept as
// untyped slots, since only their presence is asked.
typedef struct HostDescriptorToken* ReadDescriptorToken;
typedef struct HostDescriptorToken* WriteDescriptorToken;
typedef HostHandle HostDescriptor;
typedef void (*HostDescriptorProc)();

enum : short { kReadDescriptorProcsCount = 18, kWriteDescriptorProcsCount = 16 };

struct ReadDescriptorProcs {
  short version;
  short numProcs;
  ReadDescriptorToken (*openReadDescriptorProc)(HostDescriptor descriptor, const uint32_t* keys);
  short (*closeReadDescriptorProc)(ReadDescriptorToken token);
  unsigned char (*getKeyProc)(ReadDescriptorToken token, uint32_t* key, uint32_t* type, int32_t* flags);
  short (*getTextProc)(ReadDescriptorToken token, HostHandle* text);
  HostDescriptorProc otherProcs[kReadDescriptorProcsCount - 4];
};

struct WriteDescriptorProcs {
  short version;
  short numProcs;
  WriteDescriptorToken (*openWriteDescriptorProc)();
  short (*closeWriteDescriptorProc)(WriteDescriptorToken token, HostDescriptor* descriptor);
  short (*putTextProc)(WriteDescriptorToken token, uint32_t key, HostHandle text);
  HostDescriptorProc otherProcs[kWriteDescriptorProcsCount - 3];
};

struct PIDescriptorParameters {
  short descriptorParametersVersion;
  short playInfo;    // 1: the editor asks to show the dialog
  short recordInfo;
  HostDescriptor descriptor;
  WriteDescriptorProcs* writeDescriptorProcs;
  ReadDescriptorProcs* readDescriptorProcs;
};

// Channel ports: direct reads of a document channel.
typedef struct HostChannelPort* PIChannelPortDesc;

struct PSScaling {
  VRect sourceRect;
  VRect destinationRect;
};

struct PixelMemoryDesc {
  void* data;
  int32_t rowBits;
  int32_t colBits;
  int32_t bitOffset;
  int32_t depth;
};

struct ReadChannelDesc {
  ReadChannelDesc* next;
  PIChannelPortDesc port;
  VRect bounds;
  int32_t depth;        // bits per sample
  VRect tileSize;       // bottom and right: the size of the editor's tiles
  short channelType;    // 1 red, 2 green, 3 blue, 16 transparency, ...
  const char* name;
};

struct ReadImageDocumentDesc {
  ReadChannelDesc* targetCompositeChannels;
  ReadChannelDesc* targetTransparency;
  ReadChannelDesc* targetLayerMask;
  ReadChannelDesc* mergedCompositeChannels;
  ReadChannelDesc* mergedTransparency;
  ReadChannelDesc* alphaChannels;
  ReadChannelDesc* selection;
};

struct ChannelPortProcs {
  short version;
  short numProcs;
  short (*readPixelsProc)(PIChannelPortDesc port, const PSScaling* scaling, const VRect* area,
                          const PixelMemoryDesc* destination, VRect* wrote);
  short (*writeBasePixelsProc)(PIChannelPortDesc port, const VRect* area, const PixelMemoryDesc* source);
};

// The platform data: the editor's main window.
struct PlatformData {
  void* hwnd;
};

struct FilterRecord {
  TestAbortProc abortProc;
  ProgressProc progressProc;
  HostHandle parameters;

  HostPoint16 imageSize;
  int16_t planes;
  HostRect16 filterRect;
  int32_t bufferSpace;

  VRect inRect;
  int16_t inLoPlane, inHiPlane;
  VRect outRect;
  int16_t outLoPlane, outHiPlane;
  VRect maskRect;
  void* inData;
  int32_t inRowBytes;
  void* outData;
  int32_t outRowBytes;
  void* maskData;
  int32_t maskRowBytes;

  unsigned char haveMask;
  int16_t imageMode;
  unsigned char supportsDummyChannels;
  int16_t filterCase;

  uint32_t hostSig;
  BufferProcs* bufferProcs;
  unsigned char supportsAbsolute;
  unsigned char wantsAbsolute;

  PlatformData* platformData;
  ProcessEventProc processEvent;
  AdvanceStateProc advanceState;
  HandleProcs* handleProcs;

  unsigned char dummyPlaneValue;
  int16_t inPreDummyPlanes, inPostDummyPlanes;
  int16_t outPreDummyPlanes, outPostDummyPlanes;
  int16_t inLayerPlanes, inTransparencyMask, inLayerMasks, inInvertedLayerMasks, inNonLayerPlanes;
  int16_t outLayerPlanes, outTransparencyMask, outLayerMasks, outInvertedLayerMasks, outNonLayerPlanes;
  int16_t absLayerPlanes, absTransparencyMask, absLayerMasks, absInvertedLayerMasks, absNonLayerPlanes;

  PIDescriptorParameters* descriptorParameters;
  ChannelPortProcs* channelPortProcs;
  ReadImageDocumentDesc* documentInfo;
};

// The plug-in module's entry points.
typedef void (*HostEntryProc)(short selector, FilterRecord* record, intptr_t* data, short* result);
typedef void (*SetEntryNameProc)(const char* name);
