#pragma once
// The preview navigator: a frame element (class "navigator") on an overview panel marks the part
// of the editor's picture that a full-size preview image shows. Dragging the frame reads that
// part of the picture (and, when asked, the selection mask) again and hands it to the effect's
// procedures. The geometry is zCPreviewNavLayout's, the reading zCPreviewNavReader's.
#include "core/geometry/FloatVector.h"
#include "core/geometry/IntRect.h"
#include "core/geometry/IntVector.h"
#include "core/runtime/memory/BaseRecord.h"
#include "filtershell/zCPSFilterSys_export.h"

class CCoElement;
class CImElement;
class CImage;

class ZCPSFILTERSYS_API zCPreviewNav : public CBaseObject {
 public:
  // Called with the image just read, the procedure's data and the area read in document pixels.
  typedef void (*CProcessProc)(CImage* image, void* data, const CiRect& area);

  zCPreviewNav();
  zCPreviewNav(const zCPreviewNav&) = delete;
  zCPreviewNav& operator=(const zCPreviewNav&) = delete;
  ~zCPreviewNav() override;  // the frame element stays in the panel's tree

  unsigned char IsValid() const { return valid; }
  const CiRect& Rect() const { return frame; }
  CCoElement* Navigator() const { return navigator; }
  const C2Vector& Scale() const { return scale; }
  const C2iVector& EdgeBuffer() const { return edgeBuffer; }
  void SetProcess(CProcessProc proc, void* data) {
    processProc = proc;
    processData = data;
  }
  void SetRealtime(unsigned char on) { realtime = on; }
  void SetMask(CImage* image, CProcessProc proc, void* data) {
    maskImage = image;
    maskProc = proc;
    maskData = data;
  }
  void SetEdgeBuffer(const C2iVector& edge) { edgeBuffer = edge; }

  // Sizes and centres the frame on panel for the preview image (made on the first call);
  // kErrOutOfMemory when an element is missing or the frame cannot be made.
  long Setup(CImElement* panel, CImElement* image, const char* group, unsigned char selectionOnly);
  // Setup again after the panel or the image changed size; the frame goes back to where it was
  // (kept inside the panel) unless keepSetupPlace keeps the centred place. Answers 0.
  long UpdateData(unsigned char keepSetupPlace);
  // The modal drag of the frame from the press at start: 0 when nothing is set up or the
  // gesture was a click, kErrHandled after a drag.
  long DragNavigator(const C2iVector& start);
  // Reads the shown part again and processes it whatever the realtime setting. Answers 0.
  long Invalidate(unsigned char invalidate);

 protected:
  long MoveNavigator(unsigned char withMask, unsigned char invalidate);
  long UpdatePreview(const CiRect& area, unsigned char process, unsigned char invalidate);
  long UpdateMask(const CiRect& area, unsigned char process, unsigned char invalidate);
  static long PanelRender(CCoElement* frameElement, unsigned long layer, CImage* target);

 private:
  static void Moved(const C2iVector& topLeft, void* data);

  unsigned char valid;
  CCoElement* navigator;  // owned by the panel's tree once added
  CiRect frame;           // offset (top, left) and size (bottom, right) in panel pixels
  CiRect docRect;         // document pixels: the whole picture, or the filter rectangle
  C2Vector scale;         // panel pixels per document pixel
  CiRect imageLocation;
  CImElement* panelElement;
  CImElement* imageElement;
  unsigned char realtime;
  CProcessProc processProc;
  void* processData;
  CImage* maskImage;
  CProcessProc maskProc;
  void* maskData;
  C2iVector edgeBuffer;
  unsigned char selectionOnly;
};
