#pragma once
// zCPSFilter: one call of the image editor. All state is static (one filter run per process at a
// time): the record of the current call, the effect module's name, whether the run shows its
// dialog, which image areas are requested and the answer the editor gets. Besides the dispatch of
// the selector it offers the services of the record: buffers, tile and plane requests, progress
// and abort, the document area, channel ports and the repeat parameters.
#include <cstdint>

#include "hostplugin/zPSUtils/HostFilterRecord.h"
#include "hostplugin/zPSUtils/zPSUtils_export.h"

class ZPSUTILS_API zCPSFilter {
 public:
  enum : unsigned long { kEntryNameSize = 260 };
  enum : int32_t { kPrepareBufferSpace = 0x800000 };
  // Tile formats of LockImageTile; any other value is a plane number.
  enum EFormat : uint32_t { kFormatARGB = 'argb', kFormatRGB = 'rgb ' };
  // Words of a plane request (LockReadPlanes, LockWritePlanes).
  enum EPlaneRequest {
    kReqPreDummy = 0,
    kReqLoPlane,
    kReqHiPlane,
    kReqPostDummy,
    kReqTransparency,
    kReqLayerMasks,
    kReqInvertedLayerMasks,
    kReqNonLayerPlanes,
    kPlaneRequestWords
  };

  explicit zCPSFilter(FilterRecord* record);
  zCPSFilter(const zCPSFilter&) = delete;
  zCPSFilter& operator=(const zCPSFilter&) = delete;
  virtual ~zCPSFilter();

  // Runs the handler of selector; the editor's answer.
  virtual long Selector(short selector);
  virtual long DoAbout() { return 0; }
  virtual long DoParameters();
  virtual long DoPrepare();
  virtual long DoStart();
  virtual long DoContinue() { return 0; }
  virtual long DoFinish();

  // Entry name: at most 259 characters; a longer name is refused (kErrTooManyEntries) and the name
  // cleared.
  static long SetEntryName(const char* name);
  static const char* GetEntryName() { return entryname; }

  static zCPSFilter* CurFilter() { return curfilter; }
  static unsigned char UseUI() { return useui; }
  static long Result() { return result; }
  static void SetResult(long value) { result = value; }

  // Record and editor procedures.
  static BufferProcs* BufferProcs_();
  static HandleProcs* HandleProcs_();
  static PIDescriptorParameters* DescriptorParameters();
  static ReadImageDocumentDesc* ReadImageDocDesc_();
  static char* GetOwnerWindow();
  static unsigned char HostEventProc(char* event);
  static void UpdateProgress(long done, long total);
  static unsigned char TestAbort();
  static long AdvanceState();

  // Host buffers.
  static long AllocateBuffer(long size, PSBuffer** buffer);
  static void FreeBuffer(PSBuffer* buffer);
  static char* LockBuffer(PSBuffer* buffer);
  static void UnlockBuffer(PSBuffer* buffer);
  static char* AllocLock(unsigned long size, PSBuffer** buffer);

  // Areas.
  static long GetDocArea(VRect* selection, VRect* document);
  static long GetImageArea(VRect* in, VRect* out, VRect* mask);

  // Requests and releases.
  static long LockImageTile(uint32_t format, const VRect* in, const VRect* out, const VRect* mask);
  static long LockReadPlanes(const VRect& area, const unsigned long* request);
  static long LockWritePlanes(const VRect& area, const unsigned long* request);
  static long LockRead() { readpixlocked = 1; return 0; }
  static long LockWrite() { writepixlocked = 1; return 0; }
  static long LockMask() { maskpixlocked = 1; return 0; }
  static long ReleaseRead();
  static long ReleaseWrite();
  static long ReleaseMask();
  static unsigned char ReadLocked() { return readpixlocked; }
  static unsigned char WriteLocked() { return writepixlocked; }
  static unsigned char MaskLocked() { return maskpixlocked; }
  static unsigned char AnyLock() { return readpixlocked || writepixlocked || maskpixlocked; }

  // Delivered data and facts of the image.
  static void* InData();
  static long InRowBytes();
  static void* OutData();
  static long OutRowBytes();
  static void* MaskData();
  static long MaskRowBytes();
  static long ImagePlanes();
  static long ImageMode();
  static unsigned char SupportsDummyChannels();
  static unsigned char HasMask();
  static long LayerPlanes();
  static long TransMasks();
  static long LayerMasks();
  static long InvLayerMasks();
  static long AlphaChannels();
  // Swap the colour bytes of every delivered pixel between the editor's order and the core's.
  static void FlipReadImage();
  static void FlipWriteImage();

  // Channel ports.
  static ReadChannelDesc* GetChannelType(ReadChannelDesc* first, short type);
  static ReadChannelDesc* TargetCompositeChannelDesc();
  static ReadChannelDesc* TargetTransparencyChannelDesc();
  static ReadChannelDesc* TargetLayerMaskChannelDesc();
  static ReadChannelDesc* MergedCompositeChannelDesc();
  static ReadChannelDesc* MergedTransparencyChannelDesc();
  static ReadChannelDesc* AlphaChannelDesc();
  static ReadChannelDesc* SelectionChannelDesc();
  static long ReadPixels(PIChannelPortDesc port, const PSScaling* scaling, const VRect* area,
                         const PixelMemoryDesc* destination, VRect* wrote);
  static long WritePixels(PIChannelPortDesc port, const VRect* area, const PixelMemoryDesc* source);

  // Repeat parameters.
  static long SetParmHandle(HostHandle handle);
  static HostHandle GetParmHandle(long unused);
  // The record's parameter handle as it stands, without asking the editor's descriptor.
  static HostHandle ParmHandle() { return filterrec ? filterrec->parameters : nullptr; }
  // Whether the editor's scripting and handle procedures can be called.
  static unsigned char DescriptorsUsable();
  static unsigned char HandleProcsUsable(unsigned char* newer);

 protected:
  static FilterRecord* FilterRecord_() { return filterrec; }

 private:
  static VRect ClampToImage(const VRect& area);
  static void FlipPixels(void* data, int32_t rowBytes, const VRect& area);
  static void ReadParmsFromDescriptor();

  static FilterRecord* filterrec;
  static zCPSFilter* curfilter;
  static char entryname[kEntryNameSize];
  static unsigned char useui;
  static unsigned char readpixlocked;
  static unsigned char writepixlocked;
  static unsigned char maskpixlocked;
  static long result;
};
