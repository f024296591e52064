#pragma once
// CImCanvas: a window canvas that shows one image. The image is drawn at an adjustable origin
// (the local position of its pixel (0, 0)); the rest of the window shows the background colour.
// The image may be the canvas's own, shared through a resource environment's table of shared
// images, or only lent (auto-destroy 0). RasterizeOnto renders the same picture into an image.
//
// "imca" records (72 bytes, big-endian; words at 24, 60, 64 and 68 swapped):
//   0 'imca' | 4 "0100" | 8..23 not read | 24 image resource id | 28 image name (32 bytes, not
//   necessarily terminated) | 60 origin x | 64 origin y | 68 options (EImcaOptions)
#include "core/application/canvas/Canvas.h"

class CImage;

extern QELCORVIX_API const char kCImCanvasResType[];  // "imca"

class QELCORVIX_API CImCanvas : public CCanvas {
 public:
  enum : unsigned long { kRecordSize = 72 };
  enum EImcaOptions : unsigned long {
    kImcaShowImage = 0x1,
    kImcaByName = 0x2,
    kImcaShared = 0x4,
    kImcaLocal = 0x8,
    kImcaAutoDestroy = 0x10,
    kImcaSameRef = 0x20
  };

  CImCanvas(const CiRect& destination, unsigned char visible, EStyle style, const CImVector* background,
            long priority);
  ~CImCanvas() override;

  // Valid as a canvas, and the image (when one is shown) valid.
  unsigned char IsValid() const;

  CImage* Image() const { return image; }
  const C2iVector& ImLogicalOrigin() const { return origin; }
  unsigned char ImAutoDestroy() const { return autoDestroy; }
  unsigned char ImIsSharedRes() const { return shared; }
  long SetImAutoDestroy(unsigned char value) {
    autoDestroy = value;
    return 0;
  }

  long SetImage(CImage* image, unsigned char shared, unsigned char releaseOld, unsigned char repaint);
  long SetImage(CResourceEnv& env, long id, unsigned char shared, unsigned char local, unsigned char releaseOld,
                unsigned char repaint);
  long SetImage(CResourceEnv& env, const char* name, unsigned char shared, unsigned char local,
                unsigned char releaseOld, unsigned char repaint);
  long SetImLogicalOrigin(const C2iVector& origin, unsigned char repaint);

  unsigned char Repaint(const CiRect* area) override;
  virtual long RasterizeOnto(CImage* target);

  long SetupFromRes(CResourceEnv& env, long id, const char* name);
  long SetupFromRes(CResourceEnv& env, const char* name) { return SetupFromRes(env, 0, name); }
  static long CreateFromRes(CImCanvas*& canvas, CResourceEnv& env, long id);
  static long CreateFromRes(CImCanvas*& canvas, CResourceEnv& env, const char* name);

  static bool ImCanvasStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

 protected:
  // Drops the image; with release an own image is deleted and a shared one released first.
  void ResetImage(unsigned char release);

 private:
  long LoadImage(CResourceEnv& env, long id, const char* name, unsigned char shared, unsigned char local,
                 unsigned char releaseOld, unsigned char repaint);
  // Where the image is drawn with a canvas origin.
  CiRect ImageArea(const C2iVector& at) const;
  // Repaints (or invalidates) an area; 0 when a repaint failed.
  unsigned char Update(const CiRect& area, unsigned char repaint);

  CImage* image;
  C2iVector origin;
  unsigned char autoDestroy;
  unsigned char shared;
};
